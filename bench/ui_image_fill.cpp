// An animated Radial360 fill's geometry rebuild (its amount moving every
// pass, the sweep's amounts spread over 500 images) against a simple
// image's rebuild of the same sprite, in one run. Goal: the fill within
// 1.5x of the simple image and nothing allocated once warm ("bytes" counts
// what the managed thread allocated over the timed loop).
//
// The images are 64 x 64 under one canvas (ImageFillBench.cs), their 64 x
// 64 sprite made here (scripts cannot make sprites); the cases run
// interleaved and repeated (InterleavedMain.h).
#include <cstdlib>

#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

#include "bench/InterleavedMain.h"
#include "bench/ManagedBenchLoop.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kImages = 500;

typedef int32_t (*Count)(int32_t count, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

// A square sprite over a whole RGBA32 texture of the size.
ScriptingObject* NewSprite(int32_t size)
{
    Texture2D* texture = CreateTexture2DObject(kMemBaseObject, kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1, -1, 0);
    Sprite* sprite =
        static_cast<Sprite*>(Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    sprite->Reset();
    const Rectf rect(0.0f, 0.0f, float(size), float(size));
    sprite->SetRect(rect);
    sprite->SetPixelsToUnits(100.0f);
    sprite->GetRenderData().textureRect = rect;
    sprite->GetRenderData().texture = PPtr<Texture2D>(texture);
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetOrCreateScriptingWrapper(sprite);
}

struct Engine
{
    ScriptingClass* benchClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] {
            RegisterAllInternalCalls();
            ScriptingAddInternalCall("TavixBench.ImageFillBench::NewSprite", reinterpret_cast<const void*>(&NewSprite));
        };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixUIBench.dll"});
        Engine* engine = new Engine;
        engine->benchClass = FindScriptingClass("TavixUIBench.dll", "TavixBench", "ImageFillBench");
        engine->allocatedBytes = bench_managed::Thunk<AllocatedBytes>(engine->benchClass, "AllocatedBytes", 0);
        Count setup = bench_managed::Thunk<Count>(engine->benchClass, "Setup", 1);
        ScriptingException* exception = nullptr;
        if (setup(kImages, &exception) != kImages || exception != nullptr)
            std::abort();
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method)
{
    Engine& engine = GetEngine();
    bench_managed::TimeCountedLoop(state, engine.benchClass, engine.allocatedBytes, method, 1, 1, kImages,
                                   "the managed loop threw or missed images");
}

void BM_SimpleImageRebuild_Baseline(benchmark::State& state) { RunLoop(state, "RunSimple"); }
void BM_Radial360FillRebuild(benchmark::State& state) { RunLoop(state, "RunRadialFill"); }
}

BENCHMARK(BM_SimpleImageRebuild_Baseline);
BENCHMARK(BM_Radial360FillRebuild);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
