// The resource tests run inside the object core's start-up (class list,
// manager context, conversions) with a file system, so the persistent
// manager can be created where a test needs real files.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    CreateFileSystem();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();

    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    CleanupAllClasses();
    ClearConversions();
    DestroyFileSystem();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
