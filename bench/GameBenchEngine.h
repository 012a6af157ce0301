#pragma once
// What the game's frame benchmarks share: the engine with the game's
// assemblies, a save folder of the run's own, the time and delayed-call
// managers on a driven clock, a 2D world without gravity, an input manager,
// a resource manager, the game's tags, a blank UI shader, the Animator's
// natives doing nothing, and the player loop's script steps. Whole frames of
// 0.01 s (the game's frame rate). Call once, from the benchmark's first use.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

#include "bench/ScriptBenchEngine.h"

namespace game_bench
{
inline double& Now()
{
    static double s_Now = 100.0;
    return s_Now;
}

inline std::string& SaveFolder()
{
    static std::string s_Folder;
    return s_Folder;
}

inline double Clock() { return Now(); }
inline const char* Documents() { return SaveFolder().c_str(); }

template<class T>
T* ProduceManager(int32_t slot)
{
    T* manager = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(slot, manager);
    return manager;
}

// The game's tags, as the data builder declares them.
inline void DeclareTags()
{
    TagManager* tags = ProduceManager<TagManager>(ManagerContext::kTagManager);
    tags->Reset();
    uint32_t next = 20000;
    for (const char* name : {"Red", "Yellow", "Rainbow"})
    {
        while (!tags->TagToString(next).empty())
            ++next;
        if (tags->StringToTag(name) == -1)
            tags->RegisterTag(next, name);
    }
}

// Canvases build their graphics with the default canvas material: a blank
// shader under its name (nothing is drawn).
inline void AddUIShader()
{
    Shader* shader = static_cast<Shader*>(Object::Produce(kClassShader, 0, kMemShader, kCreateObjectDefault));
    shader->Reset();
    ScriptMapper* mapper = ProduceManager<ScriptMapper>(ManagerContext::kScriptMapper);
    mapper->Reset();
    mapper->AddShader(shader, "UI/Default");
}

inline void Frame()
{
    Now() += 0.01;
    PlayerLoop();
}

// The Animator's natives the game's scripts call, doing nothing (the
// animator is not part of this build yet).
inline int32_t AnimatorStringToHash(ScriptingString*) { return 0; }
inline void AnimatorPlay(ScriptingObject*, int32_t, int32_t, float) {}
inline void AnimatorRebind(ScriptingObject*) {}
inline void AnimatorSetBool(ScriptingObject*, ScriptingString*, ScriptingBool) {}
inline void AnimatorSetInteger(ScriptingObject*, ScriptingString*, int32_t) {}

inline void RegisterAnimatorStandIns()
{
    ScriptingAddInternalCall("TavixEngine.Animator::StringToHash", reinterpret_cast<const void*>(&AnimatorStringToHash));
    ScriptingAddInternalCall("TavixEngine.Animator::Play", reinterpret_cast<const void*>(&AnimatorPlay));
    ScriptingAddInternalCall("TavixEngine.Animator::Rebind", reinterpret_cast<const void*>(&AnimatorRebind));
    ScriptingAddInternalCall("TavixEngine.Animator::SetBoolString", reinterpret_cast<const void*>(&AnimatorSetBool));
    ScriptingAddInternalCall("TavixEngine.Animator::SetIntegerString",
                             reinterpret_cast<const void*>(&AnimatorSetInteger));
}

inline void Start()
{
    std::error_code error;
    std::string folder = (std::filesystem::temp_directory_path(error) / "tavix-game-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        std::abort();
    SaveFolder() = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(SaveFolder(), ignored);
    });
    setenv("TAVIX_SAVE_KEY", "GameBench-Key-16", 1);
    Seam<ScriptRuntimeSeams>().registerInternalCalls = [] {
        RegisterAllInternalCalls();
        RegisterAnimatorStandIns();
    };
    StartScriptBenchEngine({"TavixEngine.dll", "TavixEngine.UI.dll", "TavixTween.dll", "TavixGestures.dll",
                            "TavixGame.dll", "TavixGameBench.dll"});
    CreateFileSystem();
    DeclareTags();
    AddUIShader();
    Seam<PlayerFolderSeams>().getDocumentsPath = &Documents;
    SetTimeSinceStartupSource(&Clock);
    ProduceManager<TimeManager>(ManagerContext::kTimeManager)->ResetTime(true);
    ProduceManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
    Physics2DSettings* settings = ProduceManager<Physics2DSettings>(ManagerContext::kPhysics2DSettings);
    settings->Reset();
    settings->SetGravity(Vector2f(0.0f, 0.0f));
    if (GetPhysics2DManagerPtr() == nullptr)
    {
        Physics2DManager* physics = new Physics2DManager();
        SetPhysics2DManager(physics);
        SetIPhysics2D(physics);
    }
    ProduceManager<InputManager>(ManagerContext::kInputManager)->GetAxes().clear();
    ProduceManager<ResourceManager>(ManagerContext::kResourceManager);
    PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    loop.fixedBehaviourUpdate = [] { GetFixedBehaviourManager().Update(); };
    loop.behaviourUpdate = [] { GetBehaviourManager().Update(); };
    loop.lateBehaviourUpdate = [] { GetLateBehaviourManager().Update(); };
    loop.delayedCallUpdate = [](int32_t mask) {
        ReleaseCoroutinesFinalizedByScripts();
        GetDelayedCallManager().Update(mask);
    };
}
} // namespace game_bench
