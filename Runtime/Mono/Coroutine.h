#pragma once
// Coroutine: the native record of a managed enumerator that a script
// behaviour steps one element at a time. Each yielded element says when the
// next step runs: null and unknown values after Update of the next frame,
// WaitForSeconds after its game time, WaitForFixedUpdate at the end of the
// next fixed step, WaitForEndOfFrame after rendering, a nested enumerator or
// a Coroutine handle when that one finishes, an asynchronous operation or a
// download when it completes.
//
// The reference count counts what will still touch the record: a scheduled
// continuation (a delayed call, an operation's or a download's callback), the
// link from the coroutine it waits for, a step in progress. At 0 the
// coroutine is finished: unlinked, its enumerator let go, and the record
// freed unless a managed Coroutine handle still points at it (the handle's
// finaliser frees it then).
//
// Threads: main thread only. The managed handle's finaliser runs on the
// runtime's finaliser thread: it only queues the record, which the main
// thread frees at its next coroutine pass (ReleaseCoroutinesFinalizedByScripts).

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Mono/ScriptingTypes.h"

class AsyncOperation;
class MonoBehaviour;
class Object;

class Coroutine
{
public:
    // The delayed-call, operation and download continuation: runs the next
    // step when the object is still the record's behaviour.
    static void ContinueCoroutine(Object* object, void* userData);
    // The asynchronous operation's continuation: the operation has fired and
    // is done with the record, so the link to it goes before the step (a
    // stop inside the step must not count the reference the operation's
    // clean-up drops after it).
    static void ContinueAfterOperation(Object* object, void* userData);
    // The clean-up handed with it: drops one reference.
    static void Release(void* userData);
    // The managed handle was finalised (any thread): queued for the main thread.
    static void ReleaseFromManaged(Coroutine* coroutine);
    // One step: MoveNext, then the yielded value decides the next.
    static void Run(Coroutine* coroutine);
    // The stop operations' common part: unlinks the record, clears its
    // behaviour, and drops the reference of the coroutine it waits for or of
    // the operation it waits on. A finished record is left alone.
    static void CleanupCoroutine(Coroutine* coroutine);

    // Made by MonoBehaviour::StartCoroutineManaged with one reference.
    static Coroutine* Create(MonoBehaviour* behaviour, ScriptingObject* enumerator, ScriptingMethod* startingMethod,
                             ScriptingMethod* moveNext, ScriptingMethod* current);

    // Frees the record itself (nothing else is released).
    static void Free(Coroutine* coroutine);

    bool IsInList() const { return m_Owner != nullptr; }
    void RemoveFromList();

    // Delayed-call filters of the stop operations (user data = record).
    static bool MatchesName(void* callUserData, void* name);
    static bool MatchesEnumerator(void* callUserData, void* enumerator);
    static bool MatchesRecord(void* callUserData, void* record);

    Coroutine* m_Previous = nullptr;
    Coroutine* m_Next = nullptr;
    ScriptingObject* m_Enumerator = nullptr;
    ScriptingGCHandle m_EnumeratorHandle = 0;
    ScriptingMethod* m_StartingMethod = nullptr;
    ScriptingMethod* m_MoveNext = nullptr;
    ScriptingMethod* m_Current = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    int32_t m_RefCount = 0;
    int32_t m_HasManagedHandle = 0;
    bool m_Finished = false;
    Coroutine* m_Waiter = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr;
    // The behaviour whose list holds the record (null when unlinked).
    MonoBehaviour* m_Owner = nullptr;
    // MoveNext and get_Current as plain functions (no boxing per step).
    void* m_MoveNextThunk = nullptr;
    void* m_CurrentThunk = nullptr;

private:
    static void ProcessCurrent(Coroutine* coroutine);
    static void ProcessYieldValue(Coroutine* coroutine, ScriptingObject* value);
    // Adds a reference and queues the continuation.
    static void Queue(Coroutine* coroutine, int32_t mode, float delay);
    static void QueueHoldingReference(Coroutine* coroutine, int32_t mode, float delay);
};

// Frees the records whose managed handles were finalised since the last call
// (main thread: the coroutine entry points and the player's delayed-call passes).
void ReleaseCoroutinesFinalizedByScripts();

// Records allocated and not yet freed (tests and diagnostics).
int32_t GetLiveCoroutineRecordCount();

// A managed Coroutine handle for the record (null for null); the record is
// freed only once the handle is finalised.
ScriptingObject* CreateManagedCoroutine(Coroutine* coroutine);
