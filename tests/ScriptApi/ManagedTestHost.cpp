#include "tests/ScriptApi/ManagedTestHost.h"

#include <cstdlib>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Player/EngineSeams.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "tests/Support/TestEngine.h"
#include "BuildPaths.h"

// The runtime keeps what it allocates for the life of the process. ctest
// passes the suppression file to each test's run, but not to the listing
// run that finds the C# tests, which starts the runtime too.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}

namespace
{
int s_Argc;
char** s_Argv;
const ManagedTestHostSetup* s_Setup;
MonoManager* s_Manager;
TagManager* s_Tags;

void StartHost()
{
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    if (!InitializeScriptRuntime(TAVIX_TEST_MANAGED_FOLDER, TAVIX_TEST_MANAGED_FOLDER, s_Argc, s_Argv))
        std::abort();
    if (s_Setup->start != nullptr && !s_Setup->start())
        std::abort();
    CreateRuntimeSceneManager();
    s_Tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemManager, kCreateObjectDefault));
    s_Tags->Reset();
    SetManagerPtrInContext(ManagerContext::kTagManager, s_Tags);
    s_Manager = static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    s_Manager->m_AssemblyNames = s_Setup->assemblies;
    s_Manager->AwakeFromLoad(kDidLoadFromDisk);
    if (!RegisterManagedTests(s_Setup->testAssembly, s_Setup->hooks))
        std::abort();
}

void StopHost()
{
    // The runtime does not finalize at shutdown: wrappers the tests dropped
    // (text generators, keyboards) free their native halves only here, on
    // this thread once their finalizers have queued them.
    if (s_Setup->dropStatics != nullptr)
        s_Setup->dropStatics();
    ScriptingGCCollect();
    ScriptingGCWaitForPendingFinalizers(5000);
    ReleaseObjectsFinalizedByScripts();
    SetManagerPtrInContext(ManagerContext::kMonoManager, s_Manager);
    Object::DestroySingleObject(s_Manager);
    SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
    if (s_Setup->stop != nullptr)
        s_Setup->stop();
    ShutdownScriptRuntime();
    SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
    Object::DestroySingleObject(s_Tags);
    DestroyRuntimeSceneManager();
}
}

int RunManagedTestHost(int argc, char** argv, const ManagedTestHostSetup& setup)
{
    s_Argc = argc;
    s_Argv = argv;
    s_Setup = &setup;
    TestEngineSetup engine;
    engine.mainThread = true;
    engine.serializationTables = true;
    engine.fileSystem = true;
    engine.beforeTests = &StartHost;
    engine.afterTests = &StopHost;
    return RunTestsInEngine(argc, argv, engine);
}
