// The scene-loading tests run inside the engine's start-up, as the player
// does: run-time initialisation (which makes the runtime scene manager), the
// class list with the test listener, the message handler and the class
// passes; and the matching shutdown afterwards.
#include <gtest/gtest.h>

#include "LoadingTestSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    CreateFileSystem();
    const bool ownSceneManager = GetRuntimeSceneManager() == nullptr;
    if (ownSceneManager)
        CreateRuntimeSceneManager();

    RegisterClassList();
    RegisterLevelListener();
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
    if (ownSceneManager)
        DestroyRuntimeSceneManager();
    DestroyFileSystem();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
