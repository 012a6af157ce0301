/*
 * Drives managed enumerators through a loop of native calls. Run performs one MoveNext,
 * ProcessCurrent fetches the yielded value, and ProcessYieldValue picks what resumes the record: a
 * delayed call, a download, an asynchronous operation or another coroutine. The resuming party
 * comes back through ContinueCoroutine, or straight into Run when one coroutine ends and wakes its
 * waiter. Whoever is due to resume a record owns one reference to it, so a step that registers
 * nothing lets the record finish as soon as its caller lets go. The finaliser's queue is the one
 * structure shared between threads, under its own lock.
 */
#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Preload/AsyncOperation.h"
#include "Runtime/WebRequest/WWW.h"

namespace
{
const char kAlreadyWaiting[] =
    "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another "
    "coroutine!";
const char kOperationAlreadyYielded[] = "This asynchronous operation is already being yielded from another coroutine. "
                                        "An asynchronous operation can only be yielded once.";

// Relaxed order is enough because the number guards no other data.
std::atomic<int32_t> s_LiveRecords{0};

// Records whose managed handle the finaliser thread let go.
std::mutex s_FinalizedLock;
// Both users take s_FinalizedLock before calling this, since the returned vector has no protection
// of its own.
std::vector<Coroutine*>& FinalizedRecords()
{
    static std::vector<Coroutine*> records;
    return records;
}

// The managed bool comes back as a single byte, hence the comparison with 0 in Run. A managed
// exception arrives through the out-parameter, so it has to be checked after every call.
typedef uint8_t (*MoveNextThunk)(ScriptingObject* target, ScriptingException** exception);
typedef ScriptingObject* (*CurrentThunk)(ScriptingObject* target, ScriptingException** exception);

// The registration is cleared before the hold is dropped, because Release may end the operation's
// life. Once cleared, the operation can no longer call back with this record, which may be about
// to be freed.
void ReleaseAsyncOperation(Coroutine* coroutine)
{
    AsyncOperation* operation = coroutine->m_AsyncOperation;
    if (operation == nullptr)
        return;
    coroutine->m_AsyncOperation = nullptr;
    operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    operation->Release();
}

// A class that was not found at start-up matches nothing, so its values fall through to the later
// tests and finally to the next-frame default.
bool IsOfClass(ScriptingClass* klass, ScriptingClass* candidate)
{
    return candidate != nullptr && ScriptingClassIsSubclassOf(klass, candidate);
}
}

Coroutine* Coroutine::Create(MonoBehaviour* behaviour, ScriptingObject* enumerator, ScriptingMethod* startingMethod,
                             ScriptingMethod* moveNext, ScriptingMethod* current)
{
    Coroutine* coroutine = TAVIX_NEW(Coroutine, kMemMono)();
    s_LiveRecords.fetch_add(1, std::memory_order_relaxed);
    coroutine->m_Enumerator = enumerator;
    // The handle keeps the enumerator alive for the collector; m_Enumerator is only a raw pointer
    // and is cleared together with the handle in Release.
    coroutine->m_EnumeratorHandle = ScriptingGCHandleNew(enumerator);
    coroutine->m_StartingMethod = startingMethod;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_MoveNextThunk = ScriptingMethodGetUnmanagedThunk(moveNext);
    coroutine->m_CurrentThunk = ScriptingMethodGetUnmanagedThunk(current);
    coroutine->m_Behaviour = behaviour;
    // This first reference belongs to the caller, who has to drop it with Release after the first
    // step.
    coroutine->m_RefCount = 1;
    behaviour->AppendCoroutine(coroutine);
    return coroutine;
}

void Coroutine::RemoveFromList()
{
    if (m_Owner != nullptr)
        m_Owner->RemoveCoroutine(this);
}

void Coroutine::Run(Coroutine* coroutine)
{
    // Holds the record through the step, since the script may stop its own coroutine inside
    // MoveNext.
    ++coroutine->m_RefCount;
    MonoBehaviour* behaviour = coroutine->m_Behaviour;
    // Read before the step, because a stop during MoveNext clears m_Behaviour and the exception
    // log still needs the ID.
    const InstanceID instanceID = behaviour != nullptr ? behaviour->GetInstanceID() : kInstanceIDNone;
    ScriptingException* exception = nullptr;
    const bool more =
        reinterpret_cast<MoveNextThunk>(coroutine->m_MoveNextThunk)(coroutine->m_Enumerator, &exception) != 0;
    if (exception != nullptr)
        LogScriptingException(exception, instanceID, "");

    // The count is copied before Release, which may free the record. Normally the caller's
    // reference plus this one gives 2; a copy of 1 means the step lost every other reference, so
    // the record has just finished and must not be touched again. After an exception nothing is
    // queued either, and the final Release lets a waiter go without resuming it.
    const int32_t count = coroutine->m_RefCount;
    Release(coroutine);
    if (count == 1 || exception != nullptr)
        return;
    if (more)
    {
        if (coroutine->m_Behaviour != nullptr)
            ProcessCurrent(coroutine);
        return;
    }
    if (Coroutine* waiter = coroutine->m_Waiter)
    {
        // Both links go before the waiter runs. Otherwise a stop inside its step would find
        // m_WaitingFor set and drop the link's reference, which is dropped again below.
        waiter->m_WaitingFor = nullptr;
        coroutine->m_Waiter = nullptr;
        // The waiter may have been stopped before the link was made, during the first step of this
        // coroutine; it is then released without a step.
        if (waiter->m_Behaviour != nullptr)
            Run(waiter);
        Release(waiter);
    }
}

void Coroutine::ProcessCurrent(Coroutine* coroutine)
{
    ScriptingException* exception = nullptr;
    ScriptingObject* value =
        reinterpret_cast<CurrentThunk>(coroutine->m_CurrentThunk)(coroutine->m_Enumerator, &exception);
    MonoBehaviour* behaviour = coroutine->m_Behaviour;
    if (exception != nullptr)
    {
        LogScriptingException(exception, behaviour != nullptr ? behaviour->GetInstanceID() : kInstanceIDNone, "");
        return;
    }
    // Stopped by its own Current: nothing more happens.
    if (behaviour == nullptr)
        return;
    if (value == nullptr)
    {
        Queue(coroutine, DelayedCallManager::kNextFrameMode, 0.0f);
        return;
    }
    ProcessYieldValue(coroutine, value);
}

void Coroutine::Queue(Coroutine* coroutine, int32_t mode, float delay)
{
    ++coroutine->m_RefCount;
    QueueHoldingReference(coroutine, mode, delay);
}

// Takes over a reference the caller already added: it passes to the delayed call, whose clean-up
// is Release, or is dropped here when nothing can be scheduled.
void Coroutine::QueueHoldingReference(Coroutine* coroutine, int32_t mode, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    // Without a behaviour (stopped meanwhile, e.g. by a nested coroutine's
    // first step) there is nothing to continue.
    if (manager == nullptr || coroutine->m_Behaviour == nullptr)
    {
        Release(coroutine);
        return;
    }
    manager->CallDelayed(&ContinueCoroutine, coroutine->m_Behaviour->GetInstanceID(), coroutine, &Release, mode, delay,
                         0.0f);
}

void Coroutine::ProcessYieldValue(Coroutine* coroutine, ScriptingObject* value)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClass* klass = ScriptingObjectGetClass(value);
    MonoBehaviour* behaviour = coroutine->m_Behaviour;

    if (IsOfClass(klass, core.waitForSeconds))
    {
        float seconds = 0.0f;
        // Copies the float from the very start of the object's data, so the managed class must
        // keep the seconds as its first field.
        std::memcpy(&seconds, ScriptingObjectUnbox(value), sizeof(seconds));
        Queue(coroutine, DelayedCallManager::kNextFrameMode, seconds);
        return;
    }
    if (IsOfClass(klass, core.waitForFixedUpdate))
    {
        Queue(coroutine, DelayedCallManager::kRunFixedFrameRate, 0.0f);
        return;
    }
    if (IsOfClass(klass, core.waitForEndOfFrame))
    {
        Queue(coroutine, DelayedCallManager::kEndOfFrame, -1.0f);
        return;
    }
    if (IsOfClass(klass, GetScriptingManager().GetCommonScriptingClasses().iEnumerator))
    {
        // This reference is for the link from the nested coroutine, and is taken first because
        // StartCoroutineManaged already runs the nested first step. Traced: the outer record
        // enters with 1 from its caller, Run raises it to 2 and back to 1, the link makes it 2,
        // and the caller's Release leaves 1, held by the link alone.
        ++coroutine->m_RefCount;
        Coroutine* nested = behaviour->StartCoroutineManaged(value, nullptr);
        if (nested != nullptr)
        {
            nested->m_Waiter = coroutine;
            coroutine->m_WaitingFor = nested;
            return;
        }
        // Finished in its first step: the outer one goes on next frame.
        QueueHoldingReference(coroutine, DelayedCallManager::kNextFrameMode, 0.0f);
        return;
    }
    if (IsOfClass(klass, core.coroutine))
    {
        Coroutine* other = static_cast<Coroutine*>(ScriptingObjectGetNativeHandle(value));
        if (other == nullptr)
        {
            Queue(coroutine, DelayedCallManager::kNextFrameMode, 0.0f);
            return;
        }
        if (other->m_Finished)
        {
            // Nothing is left to wait for, so the next step runs at once, inside the current call,
            // rather than a frame later.
            ContinueCoroutine(behaviour, coroutine);
            return;
        }
        // A record has room for one waiter, and waiting for itself could never end. No reference
        // is added, so the yielding coroutine ends here.
        if (other->m_Waiter != nullptr || other == coroutine)
        {
            LogMessage(kAlreadyWaiting, 0, "", __LINE__, kLogLog, behaviour->GetInstanceID());
            return;
        }
        ++coroutine->m_RefCount;
        other->m_Waiter = coroutine;
        coroutine->m_WaitingFor = other;
        return;
    }
    if (IsOfClass(klass, core.www))
    {
        WWW* download = static_cast<WWW*>(ScriptingObjectGetNativeHandle(value));
        if (download == nullptr)
            return;
        ++coroutine->m_RefCount;
        WWW::CallWhenDone(download, &ContinueCoroutine, behaviour, coroutine, &Release);
        return;
    }
    if (IsOfClass(klass, core.asyncOperation))
    {
        ++coroutine->m_RefCount;
        AsyncOperation* operation = static_cast<AsyncOperation*>(ScriptingObjectGetNativeHandle(value));
        if (operation == nullptr || operation->IsDone())
        {
            QueueHoldingReference(coroutine, DelayedCallManager::kNextFrameMode, 0.0f);
            return;
        }
        if (operation->HasCompletionCallback())
        {
            ErrorStringObject(kOperationAlreadyYielded, behaviour->GetInstanceID());
            QueueHoldingReference(coroutine, DelayedCallManager::kNextFrameMode, 0.0f);
            return;
        }
        operation->SetCompletionCallback(&ContinueAfterOperation, behaviour, coroutine, &Release);
        // An operation that is already held is not retained twice; a different earlier one is let
        // go first.
        if (coroutine->m_AsyncOperation != operation)
        {
            ReleaseAsyncOperation(coroutine);
            operation->Retain();
            coroutine->m_AsyncOperation = operation;
        }
        return;
    }
    Queue(coroutine, DelayedCallManager::kNextFrameMode, 0.0f);
}

void Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // A stopped record has a null behaviour and fails this test. The reference is not dropped
    // here, as that is the job of the clean-up registered with the callback.
    if (object == nullptr || object != static_cast<Object*>(coroutine->m_Behaviour))
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    Run(coroutine);
}

void Coroutine::ContinueAfterOperation(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // The operation cleared its registration before calling: only our hold
    // on it is left to drop (whoever completes it holds it through the call).
    ReleaseAsyncOperation(coroutine);
    ContinueCoroutine(object, coroutine);
}

void Coroutine::Release(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;
    coroutine->m_Finished = true;
    // Both sides of each link are cleared: a later stop or release of either
    // record must not reach this one.
    if (Coroutine* waiter = coroutine->m_Waiter)
    {
        coroutine->m_Waiter = nullptr;
        if (waiter->m_WaitingFor == coroutine)
            waiter->m_WaitingFor = nullptr;
        // Drops the reference the link held. If it was the waiter's last, the waiter finishes too,
        // and so on up the chain.
        Release(waiter);
    }
    if (Coroutine* waitingFor = coroutine->m_WaitingFor)
    {
        coroutine->m_WaitingFor = nullptr;
        if (waitingFor->m_Waiter == coroutine)
            waitingFor->m_Waiter = nullptr;
    }
    coroutine->RemoveFromList();
    coroutine->m_Behaviour = nullptr;
    ReleaseAsyncOperation(coroutine);
    if (coroutine->m_EnumeratorHandle != 0)
    {
        ScriptingGCHandleFree(coroutine->m_EnumeratorHandle);
        coroutine->m_EnumeratorHandle = 0;
        coroutine->m_Enumerator = nullptr;
    }
    // With a managed handle still pointing here, the memory stays until
    // ReleaseCoroutinesFinalizedByScripts frees it.
    if (coroutine->m_HasManagedHandle == 0)
        Free(coroutine);
}

void Coroutine::Free(Coroutine* coroutine)
{
    s_LiveRecords.fetch_sub(1, std::memory_order_relaxed);
    TAVIX_DELETE(coroutine, kMemMono);
}

int32_t GetLiveCoroutineRecordCount() { return s_LiveRecords.load(std::memory_order_relaxed); }

void Coroutine::ReleaseFromManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_FinalizedLock);
    FinalizedRecords().push_back(coroutine);
}

void ReleaseCoroutinesFinalizedByScripts()
{
    std::vector<Coroutine*> records;
    {
        std::lock_guard<std::mutex> lock(s_FinalizedLock);
        if (FinalizedRecords().empty())
            return;
        // Swapping empties the shared queue in one move, so the finaliser thread is not held up
        // while records are freed.
        records.swap(FinalizedRecords());
    }
    for (Coroutine* coroutine : records)
    {
        if (coroutine->m_HasManagedHandle == 0)
            continue;
        if (coroutine->m_RefCount > 0)
        {
            // The coroutine is still running without its handle. Clearing the flag makes the last
            // Release free the record.
            coroutine->m_HasManagedHandle = 0;
            continue;
        }
        if (coroutine->IsInList())
        {
            ErrorString("coroutine->IsInList()");
            coroutine->RemoveFromList();
        }
        Coroutine::Free(coroutine);
    }
}

void Coroutine::CleanupCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr || coroutine->m_Finished)
        return;
    coroutine->RemoveFromList();
    coroutine->m_Behaviour = nullptr;
    if (Coroutine* waitingFor = coroutine->m_WaitingFor)
    {
        // The inner coroutine runs on without a waiter. Its link can no longer drop the reference,
        // so it is dropped here.
        waitingFor->m_Waiter = nullptr;
        coroutine->m_WaitingFor = nullptr;
        Release(coroutine);
    }
    else if (coroutine->m_AsyncOperation != nullptr)
    {
        Release(coroutine);
    }
}

bool Coroutine::MatchesName(void* callUserData, void* name)
{
    Coroutine* coroutine = static_cast<Coroutine*>(callUserData);
    // Nested enumerators are started without a method, so they never match by name.
    return coroutine->m_StartingMethod != nullptr &&
           std::strcmp(ScriptingMethodGetName(coroutine->m_StartingMethod), static_cast<const char*>(name)) == 0;
}

bool Coroutine::MatchesEnumerator(void* callUserData, void* enumerator)
{
    return static_cast<Coroutine*>(callUserData)->m_Enumerator == enumerator;
}

bool Coroutine::MatchesRecord(void* callUserData, void* record) { return callUserData == record; }

ScriptingObject* CreateManagedCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingObject* handle = ScriptingObjectNew(GetCoreScriptingClasses().coroutine);
    if (handle == nullptr)
        return nullptr;
    // Set only once the handle exists: after a failed creation no finaliser would come, and
    // Release would leave the record allocated.
    coroutine->m_HasManagedHandle = 1;
    ScriptingObjectSetNativeHandle(handle, coroutine);
    return handle;
}
