#pragma once
// LoadOperation: loads a list of objects on the preload thread and
// integrates them on the main thread a few at a time while the load still
// runs. Objects that must be integrated early (textures, meshes, animation
// clips) are handed over through the object queue as soon as they are read;
// textures whose upload was started go through the upload queue and are
// integrated once the upload finished. The base of the scene load.
//
// Threads: Perform and QueueForIntegration run on the preload thread (the
// queues' producer); IntegrateTimeSliced and IntegrateMainThread on the main
// thread (their consumer). The only lock the main thread takes is a
// try-lock of the persistent manager's threaded-object mutex: when the
// preload thread holds it, the step ends and resumes on the next one.

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Preload/ChainedRingQueue.h"
#include "Runtime/Preload/PreloadManagerOperation.h"

class Object;
struct LoadProgress;

class LoadOperation : public PreloadManagerOperation
{
public:
    typedef std::vector<InstanceID, StlAllocator<InstanceID, kMemSerialization>> InstanceIDList;

    // Loads the listed objects (IDs of objects in serialized files).
    LoadOperation(const InstanceID* instanceIDs, int32_t count);

    void Perform() override;
    bool IntegrateTimeSliced(int32_t timeBudgetMs) override;
    void IntegrateMainThread() override;

    // The entry of the upload queue.
    struct UploadEntry
    {
        void* command;
        uint64_t fence;
        InstanceID instanceID;
    };

protected:
    LoadOperation();

    // Per-object callback of the threaded loads (preload thread).
    static void QueueForIntegration(Object* object, void* operation);
    // Adds this operation's callback to a progress record.
    void AddIntegrationCallback(LoadProgress& progress);
    // Pushes every object read in the background and not yet integrated.
    void QueueBackgroundObjects();
    void FreeQueueBlocks();

    // Written by the threaded loads after each object (preload thread
    // only); published through SetProgress.
    float m_ThreadProgress = 0.0f;
    InstanceIDList m_InstanceIDs;

private:
    bool IntegrateQueues(int32_t timeBudgetMs);

    ChainedRingQueue m_ObjectQueue;
    ChainedRingQueue m_UploadQueue;
};
