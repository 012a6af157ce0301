// The game's data set tests: the engine's classes, the script runtime over
// the shipped assemblies and the tests' checking assembly, a script manager
// and a tag manager that live for the whole run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "tests/GameData/GameDataTestHost.h"
#include "tests/Support/TestEngine.h"
#include "BuildPaths.h"

// LeakSanitizer finds this hook by its name, hence the C linkage, and the attribute keeps it
// although nothing here calls it. Leaks whose stack passes through the Mono library are left out
// of the report.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}

namespace
{
// Kept here because the start hook takes no parameters, so main stores both before the run begins.
int s_GameDataArgc;
char** s_GameDataArgv;
MonoManager* s_GameDataScripts;
TagManager* s_GameDataTags;

void StartGameDataHost()
{
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    // Without the runtime no test could say anything useful, so the whole run ends here.
    if (!InitializeScriptRuntime(TAVIX_GAMEDATA_TEST_MANAGED, TAVIX_GAMEDATA_TEST_MANAGED, s_GameDataArgc, s_GameDataArgv))
        std::abort();
    s_GameDataTags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemManager, kCreateObjectDefault));
    s_GameDataTags->Reset();
    SetManagerPtrInContext(ManagerContext::kTagManager, s_GameDataTags);
    s_GameDataScripts =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    // The names have to be in place before AwakeFromLoad, which is called as if the list had come
    // from disk.
    s_GameDataScripts->m_AssemblyNames = {"TavixEngine.dll",   "TavixEngine.UI.dll", "TavixTween.dll",
                                          "TavixGestures.dll", "TavixGame.dll",      "TavixGameDataChecks.dll"};
    s_GameDataScripts->AwakeFromLoad(kDidLoadFromDisk);
}

void StopGameDataHost()
{
    // A test may have left another manager in the slot. Ours goes back for its own destruction,
    // which comes before the runtime shuts down, and the slot is then cleared so that it does not
    // keep a dangling pointer.
    SetManagerPtrInContext(ManagerContext::kMonoManager, s_GameDataScripts);
    Object::DestroySingleObject(s_GameDataScripts);
    SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
    ShutdownScriptRuntime();
    SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
    Object::DestroySingleObject(s_GameDataTags);
}
}

MonoManager* GetGameDataTestScripts() { return s_GameDataScripts; }

int main(int argc, char** argv)
{
    s_GameDataArgc = argc;
    s_GameDataArgv = argv;
    TestEngineSetup engine;
    engine.mainThread = true;
    engine.serializationTables = true;
    engine.fileSystem = true;
    engine.beforeTests = &StartGameDataHost;
    engine.afterTests = &StopGameDataHost;
    return RunTestsInEngine(argc, argv, engine);
}
