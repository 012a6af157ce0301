/*
 * Carries out the end of an object's life: release destroys it at the last reference, while
 * autorelease parks a reference in a per-thread list until a drain or the thread's exit drops it.
 * Constructor and destructor keep one live count for all threads.
 */
#include "Runtime/Platform/Metal/MetalObject.h"

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
std::atomic<int64_t> s_MetalLiveObjects{0};

struct MetalAutoreleasePool
{
    std::vector<MTLObject*> objects;
    ~MetalAutoreleasePool()
    {
        // Thread exit: drop what is left.
        std::vector<MTLObject*> left;
        left.swap(objects);
        for (MTLObject* object : left)
            object->release();
    }
};

MetalAutoreleasePool& GetMetalPool()
{
    thread_local MetalAutoreleasePool pool;
    return pool;
}
}

MTLObject::MTLObject() { s_MetalLiveObjects.fetch_add(1, std::memory_order_relaxed); }

MTLObject::~MTLObject() { s_MetalLiveObjects.fetch_sub(1, std::memory_order_relaxed); }

void* MTLObject::operator new(std::size_t size)
{
    return OperatorNewWithLabel(size, kMemGfxDevice, 16, "", __LINE__);
}

void MTLObject::operator delete(void* pointer) { OperatorDeleteWithLabel(pointer, kMemGfxDevice); }

void MTLObject::release()
{
    // fetch_sub returns the count before the drop, so 1 means this was the last reference.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

MTLObject* MTLObject::autorelease()
{
    // The count does not change: the caller's reference passes to the pool.
    GetMetalPool().objects.push_back(this);
    return this;
}

void MetalDrainAutoreleasePool()
{
    MetalAutoreleasePool& pool = GetMetalPool();
    // Releasing may autorelease more: drain until empty.
    while (!pool.objects.empty())
    {
        std::vector<MTLObject*> batch;
        // Swapping the batch out keeps this loop's iterators valid when a release pushes into
        // pool.objects.
        batch.swap(pool.objects);
        for (MTLObject* object : batch)
            object->release();
    }
}

int64_t MetalLiveObjectCount() { return s_MetalLiveObjects.load(); }

