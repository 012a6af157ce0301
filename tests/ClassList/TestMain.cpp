// Starts the object core with the build's class list, as the player does,
// keeping what the list logged while registering.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tests/BaseClasses/TestSupport.h"

std::string gClassListRegistrationLog;
InstanceID gInitialInstanceIDCounter;

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    {
        LogCapture capture;
        RegisterClassList();
        gClassListRegistrationLog = capture.Stop();
    }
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
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
