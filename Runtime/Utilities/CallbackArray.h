#pragma once
// Fixed list of plain function pointers through which one part of the engine
// lets others react to an event without knowing them. The capacity is fixed
// (kMaxCallback) so that lists can live in zero-initialised static storage
// and be registered into during static initialisation.
//
// Threads: lists are registered into during start-up and module
// initialisation on the main thread and called by their owner; they have no
// lock.

#include <cstdint>

#include "Runtime/Logging/LogAssert.h"

enum { kMaxCallback = 64 };

template<class Function>
class CallbackArray
{
public:
    constexpr CallbackArray() = default;

    // Appends the function. A full list logs an error and registers nothing
    // (the result is then false).
    bool Register(Function function)
    {
        if (m_Count >= kMaxCallback)
        {
            LogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", __LINE__,
                       kLogFatal | kLogError, 0);
            return false;
        }
        m_Callbacks[m_Count++] = function;
        return true;
    }

    // Removes the first entry equal to the function, keeping the order of the
    // others. An absent function is ignored.
    void Unregister(Function function)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_Callbacks[i] != function)
                continue;
            for (uint32_t j = i + 1; j < m_Count; ++j)
                m_Callbacks[j - 1] = m_Callbacks[j];
            m_Callbacks[--m_Count] = nullptr;
            return;
        }
    }

    // Calls every function in registration order. The count is read again
    // after each call, so a callback may unregister itself or add another:
    // when the entry just called is no longer in its place, the ones after
    // it moved down one, and the next to call is already there.
    template<class... Args>
    void Invoke(Args&&... args) const
    {
        for (uint32_t i = 0; i < m_Count;)
        {
            const Function called = m_Callbacks[i];
            called(args...);
            if (i < m_Count && m_Callbacks[i] == called)
                ++i;
        }
    }

    uint32_t GetCount() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }
    Function operator[](uint32_t index) const { return m_Callbacks[index]; }
    void Clear() { *this = CallbackArray(); }

private:
    Function m_Callbacks[kMaxCallback] = {};
    uint32_t m_Count = 0;
};
