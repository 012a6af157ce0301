#include "Runtime/Preload/AsyncOperation.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Logging/LogAssert.h"

AsyncOperation::~AsyncOperation() = default;

void AsyncOperation::Release()
{
    int32_t previous = m_RefCount.fetch_sub(1, std::memory_order_acq_rel);
    if (previous == 1)
    {
        delete this;
        return;
    }
    if (previous <= 0)
        ErrorString("AsyncOperation released more often than it was retained");
}

void AsyncOperation::SetCompletionCallback(CompletionCallback callback, Object* object, void* userData,
                                           CleanupCallback cleanup)
{
    m_CompletionCallback = callback;
    m_CallbackObject = object != nullptr ? object->GetInstanceID() : kInstanceIDNone;
    m_CallbackUserData = userData;
    m_CleanupCallback = cleanup;
}

void AsyncOperation::InvokeCompletionCallbacks()
{
    if (m_CompletionCallback == nullptr)
        return;
    // Cleared before anything runs: a callback that completes or cancels
    // again, or registers a new callback, sees a clean slate.
    CompletionCallback callback = m_CompletionCallback;
    CleanupCallback cleanup = m_CleanupCallback;
    void* userData = m_CallbackUserData;
    InstanceID objectID = m_CallbackObject;
    m_CompletionCallback = nullptr;
    m_CleanupCallback = nullptr;
    m_CallbackUserData = nullptr;
    m_CallbackObject = kInstanceIDNone;

    Object* object = InstanceIDToObject(objectID);
    if (object != nullptr)
        callback(object, userData);
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CancelCompletionCallbacks()
{
    if (m_CompletionCallback == nullptr)
        return;
    CleanupCallback cleanup = m_CleanupCallback;
    void* userData = m_CallbackUserData;
    m_CompletionCallback = nullptr;
    m_CleanupCallback = nullptr;
    m_CallbackUserData = nullptr;
    m_CallbackObject = kInstanceIDNone;
    if (cleanup != nullptr)
        cleanup(userData);
}

void* AsyncOperation::operator new(std::size_t size)
{
    return OperatorNewWithLabel(size, kMemSerialization, 16, "", __LINE__);
}

void AsyncOperation::operator delete(void* pointer)
{
    OperatorDeleteWithLabel(pointer, kMemSerialization);
}
