/*
 * Queues an unload on the preload manager and does the work in two steps, closing unused
 * serialized files first and running the collection afterwards.
 */
#include "Runtime/GarbageCollector/UnloadUnusedAssetsOperation.h"

#include "Runtime/GarbageCollector/GarbageCollector.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Preload/PreloadManager.h"

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create(bool includeScriptHeap)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(includeScriptHeap);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::Perform()
{
    // Without a persistent manager this step does nothing.
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->UnloadUnusedSerializedFiles();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(m_IncludeScriptHeap);
    // Set last, so progress 1 means the collection has returned.
    SetProgress(1.0f);
}
