#pragma once
// Base of reference-counted blocks shared between threads: an atomic count,
// 1 at construction; the Release that drops it to zero destroys the block
// through DeleteSelf (which frees it under the block's memory label).

#include <atomic>
#include <cstdint>

class ThreadSharedObject
{
public:
    ThreadSharedObject() : m_RefCount(1) {}
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            DeleteSelf();
    }
    // Several references at once (count above 0): one atomic step for a
    // run of holders.
    void AddRef(int32_t count) { m_RefCount.fetch_add(count, std::memory_order_relaxed); }
    void Release(int32_t count)
    {
        if (m_RefCount.fetch_sub(count, std::memory_order_acq_rel) == count)
            DeleteSelf();
    }
    // Acquire: a count of 1 seen here also shows every read the other
    // holders made before their Release, so the sole holder may write.
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

protected:
    virtual ~ThreadSharedObject() {}
    // Runs the destructor and frees the storage.
    virtual void DeleteSelf() = 0;

private:
    std::atomic<int32_t> m_RefCount;
};
