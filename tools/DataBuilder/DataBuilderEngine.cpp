#include "tools/DataBuilder/DataBuilderEngine.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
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
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
}

void CleanupDataBuilderEngine()
{
    CleanupAllClasses();
    ClearConversions();
    ExecuteRuntimeCleanups();
    CleanupMemory();
}
