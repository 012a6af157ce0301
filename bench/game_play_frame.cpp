// A whole player-loop frame of the play scene with W and the up arrow held:
// the steering sends both characters a direction every frame (each restarts
// its flash and sets its velocity and heading), the characters run their
// speed ramp and the game flow its real-time step, their two dynamic bodies
// stepped in a 2D world without gravity; against the same frame with two
// bodies whose velocities one behaviour sets directly, in one run. Frames
// of 0.01 s (the game's frame rate). Goal: at most 3x; "bytes" is what the
// managed thread allocated per frame.
#include <cstdint>

#include <mono/metadata/object.h>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"

#include "bench/GameBenchEngine.h"
#include "bench/InterleavedMain.h"

namespace
{
typedef int64_t (*PlayFrameAllocatedBytes)(ScriptingException** exception);
typedef void (*PlayFrameActivate)(ScriptingBool game, ScriptingException** exception);

struct PlayFrameEngine
{
    PlayFrameAllocatedBytes allocatedBytes = nullptr;
    PlayFrameActivate activate = nullptr;
};

// The character prefabs the game flow loads by path (no selection: the
// third pair).
void AddPlayFrameCharacters()
{
    ResourceManager* resources = GetResourceManagerPtr();
    for (const char* path : {"characters/playerleftc", "characters/playerrightc"})
    {
        GameObject* prefab = CreateGameObjectWithComponents(path, "Transform", nullptr);
        prefab->Deactivate();
        resources->AddResource(path, PPtr<Object>::FromInstanceID(prefab->GetInstanceID()));
    }
}

PlayFrameEngine& GetPlayFrameEngine()
{
    static PlayFrameEngine* s_Engine = [] {
        game_bench::Start();
        InputManager& input = *static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
        input.SetKeyState(119, true);  // W
        input.SetKeyState(273, true);  // the up arrow
        AddPlayFrameCharacters();
        ScriptingClass* frames = FindScriptingClass("TavixGameBench.dll", "TavixGameBench", "PlayFrames");
        ScriptingInvocation make(ScriptingFindMethod(frames, "Make", 0));
        make.Invoke();
        // The scene starts (Start messages) in its first frames.
        game_bench::Frame();
        game_bench::Frame();
        PlayFrameEngine* engine = new PlayFrameEngine;
        engine->allocatedBytes = reinterpret_cast<PlayFrameAllocatedBytes>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(frames, "AllocatedBytes", 0)));
        engine->activate = reinterpret_cast<PlayFrameActivate>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(frames, "Activate", 1)));
        return engine;
    }();
    return *s_Engine;
}

void RunPlayFrames(benchmark::State& state, bool game)
{
    PlayFrameEngine& engine = GetPlayFrameEngine();
    ScriptingException* exception = nullptr;
    engine.activate(game, &exception);
    for (int i = 0; i < 10; ++i)  // the first calls compile
        game_bench::Frame();
    const int64_t allocatedBefore = engine.allocatedBytes(&exception);
    for (auto _ : state)
        game_bench::Frame();
    state.counters["bytes"] =
        double(engine.allocatedBytes(&exception) - allocatedBefore) / double(state.iterations());
    if (exception != nullptr)
        state.SkipWithError("the scripts raised");
}

void BM_DirectVelocities_Baseline(benchmark::State& state) { RunPlayFrames(state, false); }
void BM_PlayFrame(benchmark::State& state) { RunPlayFrames(state, true); }
}

BENCHMARK(BM_DirectVelocities_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
