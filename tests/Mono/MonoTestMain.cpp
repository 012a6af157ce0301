// Starts the script runtime once for the whole process (it cannot start
// twice) on this suite's Managed folder, with the object core's registry
// holding the script manager's classes and a script manager in context
// slot 5 that lists the engine assembly and the two fixture assemblies.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tests/Mono/MonoTestSupport.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery only lists: no runtime to start.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterMonoClasses();
    RegisterAllClasses();
    ManagerContext::Initialize();
    InitializeAllClasses();

    if (!InitializeScriptRuntime(TAVIX_TEST_MANAGED_FOLDER, TAVIX_TEST_MANAGED_FOLDER, argc, argv))
        return 1;
    RegisterTestInternalCalls();
    MonoManager* manager =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    manager->m_AssemblyNames = {"TavixEngine.dll", "TavixTests.dll", "TavixTestsB.dll"};
    manager->AwakeFromLoad(kDidLoadFromDisk);

    const int result = RUN_ALL_TESTS();

    Object::DestroySingleObject(manager);
    ShutdownScriptRuntime();
    CleanupAllClasses();
    ClearConversions();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
