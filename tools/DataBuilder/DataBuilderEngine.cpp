#include "tools/DataBuilder/DataBuilderEngine.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

void InitializeDataBuilderEngine()
{
    SetCurrentThreadAsMain();
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();
    // Component classes register their message handlers while they
    // initialise: the handler exists first and builds its tables after.
    CreateMessageHandler();
    ManagerContext::Initialize();
    // As in the player, the animation module exists before the classes
    // initialise: the renderers register their bindings with it there, and
    // the clip builder asks them for the codes of the properties it keys.
    CreateAnimationModule();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
}

void CleanupDataBuilderEngine()
{
    DestroyMessageHandler();
    CleanupAllClasses();
    DestroyAnimationModule();
    ClearConversions();
    ExecuteRuntimeCleanups();
    CleanupMemory();
}
