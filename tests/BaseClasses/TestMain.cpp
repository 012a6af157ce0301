// The object-core tests run inside the start-up sequence of the player:
// run-time initialisation, the class list, RegisterAllClasses, the message
// handler, the manager context and the class passes; and the matching
// shutdown afterwards.
#include "TestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

InstanceID gInitialInstanceIDCounter;

// AreaRegistrationTests.cpp
void RegisterTestAreaClasses();

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    gInitialInstanceIDCounter = GetLowestInstanceIDCounter();

    RegisterClassList();
    RegisterTestAreaClasses();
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
