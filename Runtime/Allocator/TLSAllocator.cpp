/*
 * Routes each call to the StackAllocator in the calling thread's slot, with a neutral result
 * (null, false or 0) when the slot is empty. AttachThread fills the slot and enters the allocator
 * in a shared table; DetachThread undoes both and destroys it. The request path reads only the
 * slot, while the statistics walk the table under the mutex. Slot and table belong to the process,
 * not to a TLSAllocator object.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// The calling thread's stack allocator. Constant-initialised, so it can be
// read from static initialisers of other files.
thread_local StackAllocator* t_ThreadAllocator = nullptr;

// A function-local static is constructed on first use, so the mutex is ready even for callers that
// run during static initialisation.
Mutex& TableMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}
// Zero-initialised; a null entry is free for the next thread to attach.
StackAllocator* s_Table[TLSAllocator<StackAllocator>::kMaxThreads];
int32_t s_InstanceCount = 0;
}

template<class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    // The error does not stop construction: a second instance would work on the same slots and
    // table as the first.
    if (s_InstanceCount != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
    ++s_InstanceCount;
}

template<class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::~TLSAllocator()
{
    --s_InstanceCount;
}

template<class UnderlyingAllocator>
UnderlyingAllocator* TLSAllocator<UnderlyingAllocator>::GetCurrentAllocator() const
{
    return t_ThreadAllocator;
}

template<class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Allocate(uint64_t size, int32_t alignment)
{
    UnderlyingAllocator* allocator = t_ThreadAllocator;
    return allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
}

template<class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Reallocate(void* ptr, uint64_t size, int32_t alignment)
{
    UnderlyingAllocator* allocator = t_ThreadAllocator;
    return allocator != nullptr ? allocator->Reallocate(ptr, size, alignment) : nullptr;
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::Deallocate(void* ptr)
{
    // On a thread without an allocator this does nothing; TryDeallocate is the call that reports
    // it.
    if (UnderlyingAllocator* allocator = t_ThreadAllocator)
        allocator->Deallocate(ptr);
}

template<class UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::TryDeallocate(void* ptr)
{
    UnderlyingAllocator* allocator = t_ThreadAllocator;
    return allocator != nullptr && allocator->TryDeallocate(ptr);
}

template<class UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::Contains(const void* ptr) const
{
    UnderlyingAllocator* allocator = t_ThreadAllocator;
    return allocator != nullptr && allocator->Contains(ptr);
}

template<class UnderlyingAllocator>
uint64_t TLSAllocator<UnderlyingAllocator>::BlockSize(const void* ptr) const
{
    UnderlyingAllocator* allocator = t_ThreadAllocator;
    return allocator != nullptr ? allocator->BlockSize(ptr) : 0;
}

template<class UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::IsReady() const
{
    return t_ThreadAllocator != nullptr;
}

template<class UnderlyingAllocator>
uint64_t TLSAllocator<UnderlyingAllocator>::UsedBytes() const
{
    // Holding the mutex keeps the listed allocators alive during the sum, since DetachThread must
    // clear its entry under the same mutex before it deletes.
    Mutex::AutoLock lock(TableMutex());
    uint64_t total = 0;
    for (StackAllocator* allocator : s_Table)
        total += allocator != nullptr ? allocator->UsedBytes() : 0;
    return total;
}

template<class UnderlyingAllocator>
uint64_t TLSAllocator<UnderlyingAllocator>::ReservedBytes() const
{
    Mutex::AutoLock lock(TableMutex());
    uint64_t total = 0;
    for (StackAllocator* allocator : s_Table)
        total += allocator != nullptr ? allocator->ReservedBytes() : 0;
    return total;
}

template<class UnderlyingAllocator>
uint64_t TLSAllocator<UnderlyingAllocator>::OverheadBytes() const
{
    Mutex::AutoLock lock(TableMutex());
    uint64_t total = 0;
    for (StackAllocator* allocator : s_Table)
        total += allocator != nullptr ? allocator->OverheadBytes() : 0;
    return total;
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::AttachThread(StackAllocator* allocator)
{
    t_ThreadAllocator = allocator;
    Mutex::AutoLock lock(TableMutex());
    // Takes the first free entry: if the second of three threads has detached, the next one to
    // attach gets its place. With the table full the thread can still allocate, but its bytes are
    // missing from the sums.
    for (StackAllocator*& entry : s_Table)
    {
        if (entry == nullptr)
        {
            entry = allocator;
            return;
        }
    }
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::DetachThread()
{
    StackAllocator* allocator = t_ThreadAllocator;
    // Cleared first, so that from here on this thread's requests find no allocator rather than one
    // being torn down.
    t_ThreadAllocator = nullptr;
    if (allocator == nullptr)
        return;
    {
        Mutex::AutoLock lock(TableMutex());
        for (StackAllocator*& entry : s_Table)
        {
            if (entry == allocator)
            {
                entry = nullptr;
                break;
            }
        }
    }
    // Runs after the entry is gone and the mutex released, so no statistics call can reach the
    // allocator and none waits for its destruction. An allocator that never got an entry is
    // destroyed here as well.
    TAVIX_DELETE(allocator, kMemManager);
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::EndFrame(bool cleanup)
{
    // Grows only the calling thread's block; every other thread has to make this call for its own.
    if (UnderlyingAllocator* allocator = t_ThreadAllocator)
        allocator->EndFrame(cleanup);
}

// The member definitions live in this source file, so using another underlying type elsewhere
// would fail to link without an instantiation here.
template class TLSAllocator<StackAllocator>;
