#pragma once
// Helpers of the player tests: a trace the recording hooks write to, the
// messages the log routine hands to its callbacks, and managers made
// through the registry for one test.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/Support/LogCapture.h"

// Steps in the order they ran.
std::vector<std::string>& Trace();
inline void Record(const std::string& step)
{
    Trace().push_back(step);
}

// A manager produced by the registry and placed in its context slot,
// destroyed (and the slot emptied) at the end of the scope.
template<class T>
class ManagerInContext
{
public:
    explicit ManagerInContext(int32_t slot) : m_Slot(slot)
    {
        m_Object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(m_Slot, m_Object);
    }
    ~ManagerInContext()
    {
        SetManagerPtrInContext(m_Slot, nullptr);
        Object::DestroySingleObject(m_Object);
    }
    ManagerInContext(const ManagerInContext&) = delete;
    ManagerInContext& operator=(const ManagerInContext&) = delete;

    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }

private:
    T* m_Object;
    int32_t m_Slot;
};
