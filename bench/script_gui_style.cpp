// The managed GUI style from a managed loop (GUIStyleCallsBench.cs): a
// style's fixedWidth read and written, and CalcSize of a cached label (the
// text mesh cache's hit, a baked font), each against a managed loop over
// internal calls of the same shape with the same arguments, same run: the
// fixed width against a getter and setter bound to natives that do nothing
// (what any internal-call property costs), CalcSize against the loop over
// GUIStyle.Internal_CalcSize with the style's raw pointer (goal: within
// 1.15x, no bytes allocated). One run; "bytes" counts what the managed
// thread allocated over the measured loops.
#include <cstdint>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "bench/InterleavedMain.h"
#include "bench/ManagedBenchLoop.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int32_t kGUIStyleCallsPerLoop = 10000;

// The fixed width's baseline: a getter and a setter of the same shape
// that touch nothing, so the difference is the property's own work.
float EmptyGUIStyleGet(ScriptingObject*)
{
    return 1.0f;
}
void EmptyGUIStyleSet(ScriptingObject*, float) {}

struct GUIStyleBench
{
    ScriptingClass* klass;
    ScriptingObject* style;
    TextRenderingModule text;
};

// A baked font whose printable ASCII glyphs are 6 x 10 quads advancing 6.
Font* NewGUIStyleBenchFont()
{
    Texture2D* atlas = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    atlas->Reset();
    atlas->InitTexture(256, 4, kTexFormatAlpha8, 0, 1, -1, 0);
    Font* font = static_cast<Font*>(Object::Produce(kClassFont, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetFontSize(10);
    font->SetLineSpacing(12.0f);
    font->SetAscent(8.0f);
    Font::CharacterInfos& rects = font->GetCharacterRects();
    for (uint32_t c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        info.uv = Rectf(float(c) / 256.0f, 0.5f, 1.0f / 256.0f, 0.25f);
        info.vert = Rectf(0.0f, 8.0f, c == ' ' ? 0.0f : 6.0f, -10.0f);
        info.advance = c == ' ' ? 4.0f : 6.0f;
        rects.push_back(info);
    }
    font->SetTexture(PPtr<Texture>(atlas));
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return font;
}

GUIStyleBench& GetGUIStyleBench()
{
    static GUIStyleBench s_Bench;
    static bool s_Built = [] {
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] {
            RegisterAllInternalCalls();
            ScriptingAddInternalCall("TavixBench.GUIStyleCallsBench::EmptyGet",
                                     reinterpret_cast<const void*>(&EmptyGUIStyleGet));
            ScriptingAddInternalCall("TavixBench.GUIStyleCallsBench::EmptySet",
                                     reinterpret_cast<const void*>(&EmptyGUIStyleSet));
        };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixGUIStyleBench.dll"});
        SetITextRendering(&s_Bench.text);
        SetGUIStyleDefaultFont(NewGUIStyleBenchFont()->GetInstanceID());
        s_Bench.klass = FindScriptingClass("TavixGUIStyleBench.dll", "TavixBench", "GUIStyleCallsBench");
        ScriptingException* exception = nullptr;
        bench_managed::Thunk<void (*)(ScriptingException**)>(s_Bench.klass, "Build", 0)(&exception);
        if (exception != nullptr)
        {
            LogScriptingException(exception, kInstanceIDNone, "GUI style benchmark");
            return false;
        }
        s_Bench.style =
            bench_managed::Thunk<ScriptingObject* (*)(ScriptingException**)>(s_Bench.klass, "get_style", 0)(&exception);
        return s_Bench.style != nullptr;
    }();
    (void)s_Built;
    return s_Bench;
}

void RunGUIStyleLoop(benchmark::State& state, const char* method)
{
    GUIStyleBench& bench = GetGUIStyleBench();
    const bench_managed::LoopRun run = bench_managed::TimeLoop(
        state, bench.klass, bench_managed::Thunk<bench_managed::AllocatedBytes>(bench.klass, "AllocatedBytes", 0),
        method, 1, kGUIStyleCallsPerLoop);
    state.SetItemsProcessed(state.iterations() * kGUIStyleCallsPerLoop);
    state.counters["bytes"] = double(run.bytes);
    if (run.threw)
        state.SkipWithError("the managed loop threw");
}

void BM_FixedWidthInternalCalls_Baseline(benchmark::State& state) { RunGUIStyleLoop(state, "FixedWidthEmpty"); }
void BM_GUIStyleFixedWidth(benchmark::State& state) { RunGUIStyleLoop(state, "FixedWidth"); }
void BM_CalcSizeInternalCall_Baseline(benchmark::State& state) { RunGUIStyleLoop(state, "CalcSizeInternal"); }
void BM_GUIStyleCalcSize(benchmark::State& state) { RunGUIStyleLoop(state, "CalcSize"); }
}

BENCHMARK(BM_FixedWidthInternalCalls_Baseline);
BENCHMARK(BM_GUIStyleFixedWidth);
BENCHMARK(BM_CalcSizeInternalCall_Baseline);
BENCHMARK(BM_GUIStyleCalcSize);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
