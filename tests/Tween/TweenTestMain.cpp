// The tween library's test host: the engine with the build's class list and
// a scene manager, the script runtime with the engine's internal calls, the
// log recorder, the gizmo recorder, driven frames and recorded natives
// (TweenHost.h), and a script manager listing the
// engine assembly, the tween library and its tests; then every C# test
// becomes a test case (tests/ScriptApi/ManagedTests.h).
#include <gtest/gtest.h>

#include <cstdlib>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/ScriptApi/TestInternalCalls.h"
#include "tests/Support/TestEngine.h"
#include "tests/Tween/GizmoRecorder.h"
#include "tests/Tween/TweenHost.h"

// The runtime keeps what it allocates for the life of the process (see
// tests/ScriptApi/ScriptApiTestMain.cpp); the listing run starts it too.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}

namespace
{
int s_Argc;
char** s_Argv;
MonoManager* s_Manager;
TagManager* s_Tags;

void StartHost()
{
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    if (!InitializeScriptRuntime(TAVIX_TEST_MANAGED_FOLDER, TAVIX_TEST_MANAGED_FOLDER, s_Argc, s_Argv))
        std::abort();
    RegisterLogTestCalls();
    RegisterGizmoRecorder();
    RegisterTweenHost();
    CreateRuntimeSceneManager();
    s_Tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemManager, kCreateObjectDefault));
    s_Tags->Reset();
    SetManagerPtrInContext(ManagerContext::kTagManager, s_Tags);
    s_Manager = static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    s_Manager->m_AssemblyNames = {"TavixEngine.dll", "TavixTween.dll", "TavixTween.Tests.dll"};
    s_Manager->AwakeFromLoad(kDidLoadFromDisk);
    ManagedTestHooks hooks;
    hooks.setUp = [] {
        ClearGizmoRecord();
        SetUpTweenFrames();
    };
    hooks.tearDown = &TearDownTweenFrames;
    if (!RegisterManagedTests("TavixTween.Tests.dll", hooks))
        std::abort();
}

void StopHost()
{
    SetManagerPtrInContext(ManagerContext::kMonoManager, s_Manager);
    Object::DestroySingleObject(s_Manager);
    SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
    ShutdownScriptRuntime();
    SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
    Object::DestroySingleObject(s_Tags);
    DestroyRuntimeSceneManager();
}
}

int main(int argc, char** argv)
{
    s_Argc = argc;
    s_Argv = argv;
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.serializationTables = true;
    setup.fileSystem = true;
    setup.beforeTests = &StartHost;
    setup.afterTests = &StopHost;
    return RunTestsInEngine(argc, argv, setup);
}
