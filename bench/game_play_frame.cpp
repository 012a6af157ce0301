// A whole player-loop frame of the play scene with W and the up arrow held:
// the steering sends both characters a direction every frame (each restarts
// its flash and sets its velocity and heading), the characters run their
// speed ramp and the game flow its real-time step, their two dynamic bodies
// stepped in a 2D world without gravity; against the same frame with two
// bodies whose velocities one behaviour sets directly, in one run. Frames
// of 0.01 s (the game's frame rate). Goal: at most 3x; "bytes" is what the
// managed thread allocated per frame.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
typedef int64_t (*PlayFrameAllocatedBytes)(ScriptingException** exception);
typedef void (*PlayFrameActivate)(ScriptingBool game, ScriptingException** exception);

double s_PlayFrameNow = 100.0;
double PlayFrameClock() { return s_PlayFrameNow; }

std::string s_PlayFrameFolder;
const char* PlayFrameDocuments() { return s_PlayFrameFolder.c_str(); }

struct PlayFrameEngine
{
    PlayFrameAllocatedBytes allocatedBytes = nullptr;
    PlayFrameActivate activate = nullptr;
};

template<class T>
T* ProducePlayFrameManager(int32_t slot)
{
    T* manager = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(slot, manager);
    return manager;
}

void PlayFrame()
{
    s_PlayFrameNow += 0.01;
    PlayerLoop();
}

// The character prefabs the game flow loads by path (no selection: the
// third pair).
void AddPlayFrameCharacters()
{
    ResourceManager* resources = ProducePlayFrameManager<ResourceManager>(ManagerContext::kResourceManager);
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
        std::error_code error;
        std::string folder = (std::filesystem::temp_directory_path(error) / "tavix-play-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr)
            std::abort();
        s_PlayFrameFolder = folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(s_PlayFrameFolder, ignored);
        });
        setenv("TAVIX_SAVE_KEY", "PlayBench-Key-16", 1);
        Seam<ScriptRuntimeSeams>().registerInternalCalls = [] { RegisterAllInternalCalls(); };
        StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixTween.dll", "TavixGestures.dll",
                                "TavixGame.dll", "TavixGameBench.dll"});
        CreateFileSystem();
        Seam<PlayerFolderSeams>().getDocumentsPath = &PlayFrameDocuments;
        SetTimeSinceStartupSource(&PlayFrameClock);
        ProducePlayFrameManager<TimeManager>(ManagerContext::kTimeManager)->ResetTime(true);
        ProducePlayFrameManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
        Physics2DSettings* settings = ProducePlayFrameManager<Physics2DSettings>(ManagerContext::kPhysics2DSettings);
        settings->Reset();
        settings->SetGravity(Vector2f(0.0f, 0.0f));
        if (GetPhysics2DManagerPtr() == nullptr)
        {
            Physics2DManager* physics = new Physics2DManager();
            SetPhysics2DManager(physics);
            SetIPhysics2D(physics);
        }
        InputManager* input = ProducePlayFrameManager<InputManager>(ManagerContext::kInputManager);
        input->GetAxes().clear();
        input->SetKeyState(119, true);  // W
        input->SetKeyState(273, true);  // the up arrow
        AddPlayFrameCharacters();
        PlayerLoopServices& loop = Seam<PlayerLoopServices>();
        loop.fixedBehaviourUpdate = [] { GetFixedBehaviourManager().Update(); };
        loop.behaviourUpdate = [] { GetBehaviourManager().Update(); };
        loop.lateBehaviourUpdate = [] { GetLateBehaviourManager().Update(); };
        loop.delayedCallUpdate = [](int32_t mask) {
            ReleaseCoroutinesFinalizedByScripts();
            GetDelayedCallManager().Update(mask);
        };
        ScriptingClass* frames = FindScriptingClass("TavixGameBench.dll", "TavixGameBench", "PlayFrames");
        ScriptingInvocation make(ScriptingFindMethod(frames, "Make", 0));
        make.Invoke();
        // The scene starts (Start messages) in its first frames.
        PlayFrame();
        PlayFrame();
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
        PlayFrame();
    const int64_t allocatedBefore = engine.allocatedBytes(&exception);
    for (auto _ : state)
        PlayFrame();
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
