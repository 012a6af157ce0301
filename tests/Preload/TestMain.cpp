// The preload tests run inside the object core's start-up, as the player
// does, so that completion callbacks can resolve the objects they are bound to.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();

    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    ReleasePreloadManager();
    DestroyMessageHandler();
    CleanupAllClasses();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
