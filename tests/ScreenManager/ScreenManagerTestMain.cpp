// The screen manager tests run inside the object core's start-up (the player
// settings are a manager object): run-time initialisation, the class list,
// RegisterAllClasses, the manager context and the class passes.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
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
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
