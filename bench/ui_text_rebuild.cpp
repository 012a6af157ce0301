// A Text's geometry rebuild alternating two 100-character strings (the
// text set, its generator, the quads in UI units, the mesh handed to the
// canvas renderer) against the text generator's Populate of the same
// strings and settings, in one run. Goal: the rebuild within 1.5x of
// Populate and 0 bytes per rebuild ("bytes" counts what the managed thread
// allocated over the timed loop).
//
// The font is fixed-size (16 px, 8 x 16 glyphs advancing 9) so that no
// glyph atlas or device takes part; the text is 300 x 200 under one canvas
// (TextRebuildBench.cs). The cases run interleaved and repeated
// (InterleavedMain.h).
#include <cstdlib>

#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/TextRendering/Font.h"

#include "bench/InterleavedMain.h"
#include "bench/ManagedBenchLoop.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kRebuilds = 64;

typedef int32_t (*Setup)(ScriptingObject* font, ScriptingException** exception);
typedef int32_t (*Count)(int32_t count, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

struct Engine
{
    ScriptingClass* benchClass = nullptr;
    AllocatedBytes allocatedBytes = nullptr;
};

Font* MakeFixedFont()
{
    Font* font = static_cast<Font*>(Object::Produce(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetFontSize(16);
    font->SetLineSpacing(18.0f);
    font->SetAscent(13.0f);
    for (uint32_t c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        info.uv = Rectf(float(c & 15) / 16.0f, float(c >> 4) / 8.0f, 1.0f / 16.0f, 1.0f / 8.0f);
        info.vert = Rectf(0.0f, 13.0f, c == ' ' ? 0.0f : 8.0f, -16.0f);
        info.advance = c == ' ' ? 4.0f : 9.0f;
        font->GetCharacterRects().push_back(info);
    }
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return font;
}

Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixUITextBench.dll"});
        Engine* engine = new Engine;
        engine->benchClass = FindScriptingClass("TavixUITextBench.dll", "TavixBench", "TextRebuildBench");
        engine->allocatedBytes = bench_managed::Thunk<AllocatedBytes>(engine->benchClass, "AllocatedBytes", 0);
        Setup setup =
            reinterpret_cast<Setup>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine->benchClass, "Setup", 1)));
        ScriptingException* exception = nullptr;
        // 100 characters and the end quad.
        if (setup(GetOrCreateScriptingWrapper(MakeFixedFont()), &exception) != 404 || exception != nullptr)
            std::abort();
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method)
{
    Engine& engine = GetEngine();
    bench_managed::TimeCountedLoop(state, engine.benchClass, engine.allocatedBytes, method, 2, kRebuilds, kRebuilds,
                                   "the managed loop threw");
}

void BM_GeneratorPopulate_Baseline(benchmark::State& state) { RunLoop(state, "RunGeneratorPopulate"); }
void BM_TextRebuild(benchmark::State& state) { RunLoop(state, "RunTextRebuilds"); }
}

BENCHMARK(BM_GeneratorPopulate_Baseline);
BENCHMARK(BM_TextRebuild);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
