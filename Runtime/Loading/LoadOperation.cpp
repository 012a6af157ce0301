/*
 * Reads listed objects on the preload thread and passes their instance IDs through two ring queues
 * to the main thread, which integrates them within a time budget. The per-object callback sorts
 * objects as they are read: one with a started upload goes to the upload queue, one of an early
 * class to the object queue, and the rest wait for a bulk push after the read. A main-thread step
 * drains the object queue first, then the upload queue, and reports completion once both are empty
 * and no procedural work is pending. Progress travels through a float that the loader writes and
 * the callback publishes.
 */
#include "Runtime/Loading/LoadOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Loading/LoadingHooks.h"
#include "Runtime/PersistentManager/LoadProgress.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Preload/PreloadManagerHooks.h"
#include "Runtime/Time/TimeSinceStartup.h"

namespace
{
// Object queue: 4-byte instance IDs in 4 KB blocks. Upload queue: 24-byte
// entries, first block 16 KB, further blocks of 12 KB raised to 16 KB.
const uint32_t kObjectQueueBlockSize = 4096;
const uint32_t kUploadQueueFirstBlockSize = 16384;
const uint32_t kUploadQueueBlockSize = 12288;

static_assert(sizeof(LoadOperation::UploadEntry) == 24, "upload entries are 24 bytes");

void PushInstanceID(InstanceID instanceID, void* queue)
{
    static_cast<ChainedRingQueue*>(queue)->Push(&instanceID);
}

bool IsEarlyIntegratedClass(ClassID classID)
{
    return IsDerivedFrom(classID, kClassAnimationClip) || IsDerivedFrom(classID, kClassTexture) ||
           IsDerivedFrom(classID, kClassMesh);
}

// Takes a start in seconds and gives milliseconds: a start of 10.000 read at 10.004 gives 4.
double ElapsedMilliseconds(double start)
{
    return (GetTimeSinceStartup() - start) * 1000.0;
}
}

LoadOperation::LoadOperation()
    : m_ObjectQueue(sizeof(InstanceID), kObjectQueueBlockSize, kObjectQueueBlockSize, kMemSerialization)
    , m_UploadQueue(sizeof(UploadEntry), kUploadQueueFirstBlockSize, kUploadQueueBlockSize, kMemSerialization)
{
}

// A null pointer or a count of zero or less leaves the list empty, so Perform then requests no
// objects.
LoadOperation::LoadOperation(const InstanceID* instanceIDs, int32_t count) : LoadOperation()
{
    if (instanceIDs != nullptr && count > 0)
        m_InstanceIDs.assign(instanceIDs, instanceIDs + count);
}

void LoadOperation::QueueForIntegration(Object* object, void* userData)
{
    LoadOperation& operation = *static_cast<LoadOperation*>(userData);
    // Published before the null check, so a null object still brings the progress up to date.
    operation.SetProgress(operation.m_ThreadProgress);
    if (object == nullptr)
        return;

    const LoadingHooks& hooks = Seam<LoadingHooks>();
    UploadEntry upload = { nullptr, 0, object->GetInstanceID() };
    if (hooks.prepareUpload != nullptr)
        hooks.prepareUpload(*object, upload.command, upload.fence);
    // A fence of zero means no upload to wait for, which is also the result without a
    // prepareUpload hook; the object then goes on to the class test.
    if (upload.fence != 0)
    {
        operation.m_UploadQueue.Push(&upload);
        return;
    }
    if (IsEarlyIntegratedClass(object->GetClassID()))
    {
        InstanceID instanceID = object->GetInstanceID();
        operation.m_ObjectQueue.Push(&instanceID);
    }
    // Anything else is queued in bulk once its file is read.
}

void LoadOperation::AddIntegrationCallback(LoadProgress& progress)
{
    progress.output = &m_ThreadProgress;
    // The threaded load accounts for nine tenths of the progress; the rest is left for the final
    // SetProgress(1.0f).
    progress.weight = 0.9f;
    progress.callbacks.push_back({ &LoadOperation::QueueForIntegration, this });
}

void LoadOperation::QueueBackgroundObjects()
{
    GetPersistentManager().QueueThreadedObjectIDs(&PushInstanceID, &m_ObjectQueue);
}

void LoadOperation::Perform()
{
    const PreloadManagerHooks& preloadHooks = Seam<PreloadManagerHooks>();
    if (preloadHooks.proceduralAddPendingLoad != nullptr)
        preloadHooks.proceduralAddPendingLoad();

    PersistentManager& persistentManager = GetPersistentManager();
    LoadProgress progress;
    AddIntegrationCallback(progress);
    progress.totalObjectCount = int32_t(m_InstanceIDs.size());
    persistentManager.Lock();
    persistentManager.LoadObjectsThreaded(m_InstanceIDs.data(), int32_t(m_InstanceIDs.size()), &progress);
    persistentManager.Unlock();
    QueueBackgroundObjects();

    // Swapping with an empty temporary gives the memory back at once; clear() would keep the
    // capacity.
    InstanceIDList().swap(m_InstanceIDs);
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateQueues(int32_t timeBudgetMs)
{
    if (m_ObjectQueue.IsEmpty() && m_UploadQueue.IsEmpty())
        return true;

    PersistentManager& persistentManager = GetPersistentManager();
    const double start = GetTimeSinceStartup();

    InstanceID instanceID;
    // The budget is checked between objects, not during one, so a step can overrun by one
    // integration. A budget of zero integrates nothing.
    while (ElapsedMilliseconds(start) < double(timeBudgetMs) && m_ObjectQueue.CanRead())
    {
        // The lock comes before the Pop: when it is not available, the ID stays in the queue for
        // the next step.
        if (!persistentManager.TryLockThreadedObjects())
            return false;
        m_ObjectQueue.Pop(&instanceID);
        // Releases the mutex; an ID no longer pending gives null.
        persistentManager.IntegrateThreadedObject(instanceID);
    }

    const LoadingHooks& hooks = Seam<LoadingHooks>();
    UploadEntry upload;
    // Peek leaves the entry in place until its upload has finished and the lock is held. Only the
    // head is looked at, so one unfinished upload holds back the entries behind it.
    while (ElapsedMilliseconds(start) < double(timeBudgetMs) && m_UploadQueue.Peek(&upload))
    {
        if (hooks.isUploadFinished != nullptr && !hooks.isUploadFinished(upload.command, upload.fence))
            return false;
        if (!persistentManager.TryLockThreadedObjects())
            return false;
        m_UploadQueue.Pop(&upload);
        persistentManager.IntegrateThreadedObject(upload.instanceID);
    }
    // A spent budget also ends here, so both queues are tested again.
    return m_ObjectQueue.IsEmpty() && m_UploadQueue.IsEmpty();
}

bool LoadOperation::IntegrateTimeSliced(int32_t timeBudgetMs)
{
    if (!IntegrateQueues(timeBudgetMs))
        return false;
    const PreloadManagerHooks& preloadHooks = Seam<PreloadManagerHooks>();
    if (preloadHooks.proceduralHasPendingWork != nullptr)
        return !preloadHooks.proceduralHasPendingWork();
    return true;
}

void LoadOperation::IntegrateMainThread()
{
    FreeQueueBlocks();
}

void LoadOperation::FreeQueueBlocks()
{
    m_ObjectQueue.FreeBlocks();
    m_UploadQueue.FreeBlocks();
}
