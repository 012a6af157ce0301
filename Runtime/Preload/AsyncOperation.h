#pragma once
// AsyncOperation: a reference-counted piece of background work (a load, a
// scene load, an unload of unused assets) that script code can poll, order by
// priority and hold back, and that runs one completion callback when done.
//
// Ownership: the creator holds the first reference (count 1 at
// construction); the preload manager holds one while the operation is queued
// or processing; a waiting coroutine holds one. Release deletes the
// operation when the count reaches 0. Operations are created with plain
// `new` (the class places them under the serialization memory label) and
// never deleted directly.
//
// Threads: Retain and Release may be called from any thread. The completion
// callback services are main-thread only.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"

class Object;

class AsyncOperation
{
public:
    // Runs when the operation completes, only while the bound object exists.
    typedef void (*CompletionCallback)(Object* object, void* userData);
    // Releases the user data: after the completion callback, or alone on
    // cancellation.
    typedef void (*CleanupCallback)(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    // ---- Virtual operations, in slot order ----
    virtual ~AsyncOperation();
    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int32_t GetPriority() const { return 0; }
    virtual void SetPriority(int32_t) {}
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // ---- Reference count (any thread) ----
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The caller whose release reaches 0 deletes the operation.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // ---- Completion callback (main thread) ----
    // Stores the callback bound to the object (null binds instance ID 0,
    // which never resolves, so only the clean-up runs). All nulls clear the
    // registration without running anything.
    void SetCompletionCallback(CompletionCallback callback, Object* object, void* userData, CleanupCallback cleanup);
    // With a callback registered: runs it when the bound object still exists,
    // then the clean-up callback; clears the registration. Otherwise nothing.
    void InvokeCompletionCallbacks();
    // With a callback registered: runs only the clean-up callback and clears
    // the registration (the owner goes away before completion).
    void CancelCompletionCallbacks();
    void CleanupCompletionCallback() { CancelCompletionCallbacks(); }
    bool HasCompletionCallback() const { return m_CompletionCallback != nullptr; }
    InstanceID GetCompletionCallbackObject() const { return m_CallbackObject; }

    // Storage under the serialization label. The placement form keeps
    // TAVIX_NEW usable for derived operations.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* pointer);
    static void operator delete(void*, void*) noexcept {}

private:
    std::atomic<int32_t> m_RefCount{1};
    CompletionCallback m_CompletionCallback = nullptr;
    CleanupCallback m_CleanupCallback = nullptr;
    void* m_CallbackUserData = nullptr;
    InstanceID m_CallbackObject = kInstanceIDNone;
};
