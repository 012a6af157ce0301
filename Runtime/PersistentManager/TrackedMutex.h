#pragma once
// A recursive mutex that knows whether the calling thread holds it, so that
// code relying on a lock taken further up the call chain can check it, and
// code taking locks can check their order.

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Mutex.h"

class TrackedMutex
{
public:
    TrackedMutex() : m_Owner(0), m_Depth(0) {}
    TrackedMutex(const TrackedMutex&) = delete;
    TrackedMutex& operator=(const TrackedMutex&) = delete;

    void Lock()
    {
        m_Mutex.Lock();
        Acquired();
    }
    bool TryLock()
    {
        if (!m_Mutex.TryLock())
            return false;
        Acquired();
        return true;
    }
    // A thread that does not hold the mutex changes nothing (the depth is
    // the owner's and never goes below zero); false then.
    bool Unlock()
    {
        if (!IsHeldByCurrentThread())
            return false;
        if (--m_Depth == 0)
            m_Owner.store(0, std::memory_order_relaxed);
        m_Mutex.Unlock();
        return true;
    }
    // Only the owner stores its own identity, so a thread that reads its own
    // identity here holds the mutex; any other value means it does not.
    bool IsHeldByCurrentThread() const
    {
        return m_Owner.load(std::memory_order_relaxed) == uint64_t(GetCurrentThreadID());
    }

    class AutoLock
    {
    public:
        explicit AutoLock(TrackedMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        TrackedMutex& m_Mutex;
    };

private:
    void Acquired()
    {
        if (m_Depth++ == 0)
            m_Owner.store(uint64_t(GetCurrentThreadID()), std::memory_order_relaxed);
    }

    Mutex m_Mutex;
    std::atomic<uint64_t> m_Owner;
    int32_t m_Depth;
};
