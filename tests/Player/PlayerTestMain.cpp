// The player tests run inside the object core's start-up (run-time
// initialisation, the class list and its passes, the manager context) and
// tear it down afterwards; the start-up tests bring up and take down the
// engine's own stages on top of that.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

int main(int argc, char** argv)
{
    SetCurrentThreadAsMain();
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();

    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    DestroyMessageHandler();
    CleanupAllClasses();
    ClearConversions();
    ExecuteRuntimeCleanups();
    GetMemoryManager().EndFrame(true);
    CleanupMemory();
    return result;
}
