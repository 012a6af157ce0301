/*
 * Brings the engine up in stages, runs the googletest suite between two optional hooks and takes
 * the stages down again, memory last. The setup decides which stages run, and the same flags are
 * tested on the way down, so a skipped stage is not cleaned up either. The test result waits in a
 * local, because the whole shut-down lies between the run and the return.
 */
#include "tests/Support/TestEngine.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

int RunTestsInEngine(int argc, char** argv, const TestEngineSetup& setup)
{
    const bool objects = setup.level >= TestEngineSetup::kObjects;

    if (setup.mainThread)
        SetCurrentThreadAsMain();
    InitializeMemory();
    ExecuteRuntimeInitializations();
    if (setup.fileSystem)
        CreateFileSystem();
    if (setup.serializationTables)
    {
        InitializeFieldRenames();
        RegisterBasicTypeConversions();
    }
    if (objects)
    {
        if (setup.registerClassList != nullptr)
            setup.registerClassList();
        else
            RegisterClassList();
        // The suite's classes must be known before RegisterAllClasses and the class passes below,
        // or those would not cover them.
        if (setup.registerTestClasses != nullptr)
            setup.registerTestClasses();
        RegisterAllClasses();
        CreateMessageHandler();
        ManagerContext::Initialize();
        InitializeAllClasses();
        PostInitializeAllClasses();
        BuildMessageHandlerClassTables();
    }
    if (setup.beforeTests != nullptr)
        setup.beforeTests();

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    // The classes, file system and memory manager are still up here, so the hook can still work
    // with objects.
    if (setup.afterTests != nullptr)
        setup.afterTests();
    if (objects)
    {
        ClearActiveGameObjectLists();
        DestroyMessageHandler();
        CleanupAllClasses();
    }
    if (setup.serializationTables)
        ClearConversions();
    if (setup.fileSystem)
        DestroyFileSystem();
    ExecuteRuntimeCleanups();
    GetMemoryManager().EndFrame(true);
    CleanupMemory();
    return result;
}
