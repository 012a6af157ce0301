#include "Runtime/GarbageCollector/BatchDelete.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
struct BatchDeleteThreadRecord
{
    Thread thread;
    ThreadedStreamBuffer stream;
};

// Written only by the main thread; the batch thread gets its record as its
// argument and never reads this.
BatchDeleteThreadRecord* s_BatchDelete = nullptr;
std::atomic<BatchDeleteRecordObserver> s_Observer{nullptr};

void NotifyObserver(uint32_t count)
{
    if (BatchDeleteRecordObserver observer = s_Observer.load(std::memory_order_acquire))
        observer(count);
}

void DeleteDetachedObjects(Object* const* objects, uint32_t count)
{
    NotifyObserver(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (objects[i] != nullptr)
            Object::DeleteDetachedObject(objects[i]);
    }
}

void* BatchDeleteThreadMain(void* userData)
{
    ThreadedStreamBuffer& stream = static_cast<BatchDeleteThreadRecord*>(userData)->stream;
    for (;;)
    {
        const uint32_t count = stream.ReadValueType<uint32_t>(alignof(uint32_t));
        if (count == 0)
        {
            stream.ReadReleaseData();
            break;
        }
        const void* pointers = stream.GetReadDataPointer(count * uint32_t(sizeof(Object*)), 8);
        if (pointers == nullptr)
            break;
        DeleteDetachedObjects(static_cast<Object* const*>(pointers), count);
        stream.ReadReleaseData();
    }
    return nullptr;
}
}

namespace
{
// Reserves a record for count (1-256) pointers: in the ring when the thread
// runs, else on the heap.
Object** ReserveRecord(uint32_t count)
{
    const uint32_t bytes = count * uint32_t(sizeof(Object*));
    if (s_BatchDelete == nullptr)
        return static_cast<Object**>(TAVIX_MALLOC(kMemGarbageCollector, bytes));
    ThreadedStreamBuffer& stream = s_BatchDelete->stream;
    stream.WriteValueType<uint32_t>(count, alignof(uint32_t));
    return static_cast<Object**>(stream.GetWriteDataPointer(bytes, 8));
}

// Hands a filled record of detached objects over for deletion.
void SubmitRecord(Object** objects, uint32_t count)
{
    if (s_BatchDelete != nullptr)
    {
        s_BatchDelete->stream.WriteSubmitData();
        return;
    }
    DeleteDetachedObjects(objects, count);
    TAVIX_FREE(kMemGarbageCollector, objects);
}

// Detaches the objects under the object mutex. Detaching clears the instance
// ID, so an object listed twice is detached once and its second slot nulled
// (it is deleted once).
void DetachObjects(Object** objects, size_t count)
{
    GetObjectMutexLocked();
    for (size_t i = 0; i < count; ++i)
    {
        Object* object = objects[i];
        if (object == nullptr)
            continue;
        if (object->GetInstanceID() == kInstanceIDNone)
            objects[i] = nullptr;
        else
            Object::DetachBeforeDelete(object);
    }
    ReleaseObjectMutex();
}
}

BatchDelete BatchDelete::Begin(int32_t count)
{
    BatchDelete batch;
    if (count <= 0)
        return batch;
    batch.capacity = count < kBatchDeleteMaxObjects ? uint32_t(count) : uint32_t(kBatchDeleteMaxObjects);
    batch.objects = ReserveRecord(batch.capacity);
    if (batch.objects == nullptr)
        batch.capacity = 0;
    return batch;
}

void BatchDelete::Commit(BatchDelete& batch)
{
    if (batch.objects == nullptr || batch.capacity == 0)
        return;
    if (batch.used > batch.capacity)
        batch.used = batch.capacity;
    DetachObjects(batch.objects, batch.used);
    for (uint32_t i = batch.used; i < batch.capacity; ++i)
        batch.objects[i] = nullptr;
    SubmitRecord(batch.objects, batch.capacity);
    batch = BatchDelete();
}

void BatchDeleteObjects(const InstanceID* instanceIDs, int32_t count)
{
    if (instanceIDs == nullptr || count <= 0)
        return;
    // Everything is detached before the first record goes out, so no
    // destructor on the batch thread runs while the main thread still detaches
    // a neighbour it may touch (a game object's destructor clears its
    // components' back pointers).
    std::vector<Object*, StlAllocator<Object*, kMemGarbageCollector>> objects(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i)
        objects[size_t(i)] = FindLiveObject(instanceIDs[i]);
    DetachObjects(objects.data(), objects.size());

    for (size_t start = 0; start < objects.size(); start += kBatchDeleteMaxObjects)
    {
        const size_t left = objects.size() - start;
        const uint32_t chunk = uint32_t(left < size_t(kBatchDeleteMaxObjects) ? left : size_t(kBatchDeleteMaxObjects));
        Object** record = ReserveRecord(chunk);
        if (record == nullptr)
        {
            // Cannot happen with a 1 MiB ring; never leak detached objects.
            DeleteDetachedObjects(&objects[start], chunk);
            continue;
        }
        std::memcpy(record, &objects[start], chunk * sizeof(Object*));
        SubmitRecord(record, chunk);
    }
}

void CreateBatchDeleteObjectsThread()
{
    if (s_BatchDelete != nullptr)
        return;
    BatchDeleteThreadRecord* record = TAVIX_NEW(BatchDeleteThreadRecord, kMemGarbageCollector)();
    record->stream.Create(ThreadedStreamBuffer::kModeThreaded, kBatchDeleteStreamSize);
    record->thread.SetName("BatchDeleteObjects");
    record->thread.SetPriority(kThreadPriorityBelowNormal);
    if (!record->thread.Run(&BatchDeleteThreadMain, record, 0, -1))
    {
        // Thread::Run logged why; commits delete on the main thread instead.
        record->stream.Destroy();
        TAVIX_DELETE(record, kMemGarbageCollector);
        return;
    }
    s_BatchDelete = record;
}

void ShutdownBatchDeleteObjectsThread()
{
    BatchDeleteThreadRecord* record = s_BatchDelete;
    if (record == nullptr)
        return;
    record->stream.WriteValueType<uint32_t>(0, alignof(uint32_t));
    record->stream.WriteSubmitData();
    record->thread.WaitForExit();
    s_BatchDelete = nullptr;
    record->stream.Destroy();
    TAVIX_DELETE(record, kMemGarbageCollector);
}

bool IsBatchDeleteObjectsThreadRunning()
{
    return s_BatchDelete != nullptr;
}

void SetBatchDeleteRecordObserver(BatchDeleteRecordObserver observer)
{
    s_Observer.store(observer, std::memory_order_release);
}
