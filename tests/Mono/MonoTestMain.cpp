// Starts the engine with the build's class list, installs the archive read
// guard, and then starts the script runtime with the build's internal calls,
// once for the whole process (it cannot start twice), on this suite's Managed folder, with a script manager in context slot 5 that lists the
// engine assembly and the two fixture assemblies.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/VirtualFileSystem/MappedReadGuard.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Support/TestEngine.h"
#include "BuildPaths.h"

namespace
{
int s_Argc;
char** s_Argv;
MonoManager* s_Manager;

// Test discovery only lists: no runtime to start.
bool OnlyListing()
{
    for (int i = 1; i < s_Argc; ++i)
    {
        if (std::strcmp(s_Argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

void StartScriptRuntime()
{
    if (OnlyListing())
        return;
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    // The archive read guard is in place before the runtime starts, as in a
    // player that reads archives first.
    CallWithMappedReadGuard([](void*) {}, nullptr);
    if (!InitializeScriptRuntime(TAVIX_TEST_MANAGED_FOLDER, TAVIX_TEST_MANAGED_FOLDER, s_Argc, s_Argv))
        std::abort();
    RegisterTestInternalCalls();
    s_Manager = static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    s_Manager->m_AssemblyNames = {"TavixEngine.dll", "TavixTests.dll", "TavixTestsB.dll"};
    s_Manager->AwakeFromLoad(kDidLoadFromDisk);
}

void StopScriptRuntime()
{
    if (s_Manager == nullptr)
        return;
    SetManagerPtrInContext(ManagerContext::kMonoManager, s_Manager);
    Object::DestroySingleObject(s_Manager);
    SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
    ShutdownScriptRuntime();
}
}

int main(int argc, char** argv)
{
    s_Argc = argc;
    s_Argv = argv;
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.serializationTables = true;
    setup.beforeTests = &StartScriptRuntime;
    setup.afterTests = &StopScriptRuntime;
    return RunTestsInEngine(argc, argv, setup);
}
