// A focused input field whose on-screen keyboard changes one of its 100
// characters every frame: the field's frame work (the keyboard's text
// polled, rebuilt code unit by code unit and laid out for the shown window)
// against TextGenerator.Populate of those 100 characters with the field's
// own settings, in one run. Goal: the frame within 1.5x of the layout
// ("bytes" counts what the managed thread allocated over the timed loop).
//
// The keyboard is a stand-in answering two texts in turn; the text graphic's
// own redraw of the window (a layout of its 40 shown characters in the
// graphic pass) is not part of the field's frame and is not counted. The
// cases run interleaved and repeated (InterleavedMain.h).
#include <cstdlib>
#include <string>

#include <mono/metadata/object.h>

#include "Runtime/Input/KeyboardOnScreen.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/TextRendering/Font.h"

#include "bench/InterleavedMain.h"
#include "bench/ManagedBenchLoop.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kLength = 100;

typedef int32_t (*Count)(int32_t count, ScriptingException** exception);
typedef int32_t (*Setup)(ScriptingObject* font, ScriptingString* first, ScriptingString* second,
                         ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

// The stand-in keyboard: open and shown, its text one of two that differ in
// the middle character.
std::string s_Texts[2];
int s_Frame = 0;
bool s_Active = false;

void NextKeyboardText() { ++s_Frame; }

void InstallKeyboard()
{
    KeyboardSeams& seams = Seam<KeyboardSeams>();
    seams.setParams = [](int32_t, int32_t, bool, bool, int32_t, const char*, const char*) { s_Active = true; };
    seams.show = [] { s_Active = true; };
    seams.hide = [] { s_Active = false; };
    seams.setText = [](const char*) {};
    seams.getText = []() -> const char* { return s_Texts[s_Frame & 1].c_str(); };
    seams.isActive = [] { return s_Active; };
    seams.isDone = [] { return false; };
    seams.wasCanceled = [] { return false; };
}

// A fixed-size font whose printable ASCII glyphs advance 10 pixels.
Font* MakeFont()
{
    Font* font = static_cast<Font*>(Object::Produce(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetFontSize(16);
    font->SetLineSpacing(20.0f);
    font->SetAscent(16.0f);
    for (uint32_t c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        info.uv = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        info.vert = Rectf(0.0f, 16.0f, 8.0f, -16.0f);
        info.advance = 10.0f;
        font->GetCharacterRects().push_back(info);
    }
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return font;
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
            ScriptingAddInternalCall("TavixBench.InputFieldBench::NextKeyboardText",
                                     reinterpret_cast<const void*>(&NextKeyboardText));
        };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixUIBench.dll"});
        InstallKeyboard();
        for (int i = 0; i < kLength; ++i)
            s_Texts[0] += char('a' + i % 26);
        s_Texts[1] = s_Texts[0];
        s_Texts[1][kLength / 2] = 'Z';
        Engine* engine = new Engine;
        engine->benchClass = FindScriptingClass("TavixUIBench.dll", "TavixBench", "InputFieldBench");
        engine->allocatedBytes = reinterpret_cast<AllocatedBytes>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine->benchClass, "AllocatedBytes", 0)));
        Setup setup =
            reinterpret_cast<Setup>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(engine->benchClass, "Setup", 3)));
        ScriptingException* exception = nullptr;
        if (setup(GetOrCreateScriptingWrapper(MakeFont()), ScriptingStringNew(s_Texts[0].c_str()),
                  ScriptingStringNew(s_Texts[1].c_str()), &exception) != 1 ||
            exception != nullptr)
            std::abort();
        return engine;
    }();
    return *s_Engine;
}

void RunLoop(benchmark::State& state, const char* method)
{
    Engine& engine = GetEngine();
    const bench_managed::LoopRun run =
        bench_managed::TimeLoop(state, engine.benchClass, engine.allocatedBytes, method, 2, 1);
    state.SetItemsProcessed(run.answered);
    state.counters["bytes"] = double(run.bytes) / double(state.iterations());
    if (run.threw || run.answered != int64_t(state.iterations()))
        state.SkipWithError("the managed loop threw or a frame lost the text");
}

void BM_Populate100Characters_Baseline(benchmark::State& state) { RunLoop(state, "RunPopulate"); }
void BM_InputFieldKeyboardFrame(benchmark::State& state) { RunLoop(state, "RunFieldFrames"); }
}

BENCHMARK(BM_Populate100Characters_Baseline);
BENCHMARK(BM_InputFieldKeyboardFrame);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
