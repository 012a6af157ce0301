#pragma once
// DelayedCallManager (class 98, manager-context slot 8): the engine's one
// scheduler for deferred work tied to an object - delayed and ordinary
// Destroy, script Invoke / InvokeRepeating, coroutine resumption, the
// deferred start of script behaviours, download polling.
//
// A call belongs to an object by instance ID. When the call comes due and the
// object is no longer alive, the call is dropped and only its clean-up runs;
// the clean-up also runs when a call is cancelled or finishes (a repeating
// call keeps its user data until it is cancelled or cleared).
//
// The player loop runs Update several times per frame with different masks:
//   4  at the start of the frame, before the time update
//   1  after every fixed step
//   2  after the Update pass and again after the LateUpdate pass
//   32 at the end of the frame, after rendering
//   16 once after a single-mode scene load (or the first scene) is integrated
// A call runs in a pass whose mask shares a bit with its mode, never in the
// pass that queued it, and - with kWaitForNextFrame - never before the next
// frame.
//
// Calls queued, cancelled or cleared from inside a callback (or a clean-up)
// are safe at any time: the running pass keeps its place in the ordered set.
//
// Threads: main thread only, no locks. Steady state allocates nothing: the
// nodes of finished calls are kept for the next calls.

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/Seam.h"

// The work of a call: the live object and the call's user data.
typedef void DelayedCall(Object* object, void* userData);
// Releases the user data of a call.
typedef void CleanupUserData(void* userData);
// Cancel / query filter: true when the call's user data matches.
typedef bool ShouldCancelCall(void* callUserData, void* matchData);

class DelayedCallManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager, kClassDelayedCallManager)
public:
    // Mode bits of a call; a call may carry several.
    enum ModeBits : int32_t
    {
        kRunFixedFrameRate = 1,      // fixed-step passes; due time on the fixed-step clock
        kRunDynamicFrameRate = 2,    // passes after Update / LateUpdate; due time on the frame clock
        kRunStartupFrame = 4,        // the pass at the start of the frame
        kWaitForNextFrame = 8,       // never in the frame that queued (or repeated) the call
        kAfterLoadingCompleted = 16, // the pass after a single-mode scene load
        kEndOfFrame = 32,            // the end-of-frame pass
        kRunOnClearAll = 64,         // ClearAll still calls it (for a live object)
    };
    // Modes of the engine's clients.
    enum ClientModes : int32_t
    {
        kDestroyObjectMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunOnClearAll,  // 67
        kInvokeMode = kRunFixedFrameRate | kRunDynamicFrameRate,                          // 3
        kNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame,                        // 10
        kDeferredStartMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame, // 7
    };

    DelayedCallManager(int32_t memoryLabel, int32_t creationMode);
    ~DelayedCallManager() override;

    // ClearAll (pending destroys still happen), then the manager's own clean-up.
    void CleanupBeforeDestroy() override;

    // One pass over the due calls whose mode shares a bit with the mask.
    virtual void Update(int32_t mask);

    // Queues a call due `delay` seconds from now on the clock the mode picks
    // (fixed-step clock for bit 0, frame clock for bit 1, the earlier of the
    // two for both, the active clock for neither); a repeat rate other than
    // 0 re-queues it after each run, due one rate later. A delay or rate
    // that is not a number is refused (logged; the clean-up runs at once).
    void CallDelayed(DelayedCall* callback, InstanceID object, void* userData, CleanupUserData* cleanup,
                     int32_t mode, float delay, float repeatRate);
    // Removes every call of the object with the callback that the match
    // function accepts (all of them without one); runs their clean-ups, never
    // their callbacks.
    void CancelCallDelayed(InstanceID object, DelayedCall* callback, ShouldCancelCall* match, void* matchData);
    // Removes every call of the object whose callback is A or B (clean-ups run).
    void CancelAllCallDelayed(InstanceID object, DelayedCall* callbackA, DelayedCall* callbackB);
    bool HasDelayedCall(InstanceID object, DelayedCall* callback, ShouldCancelCall* match, void* matchData) const;
    // Empties the manager in due-time order: calls with kRunOnClearAll run
    // for a live object, every clean-up runs. Calls queued meanwhile are
    // cleaned up too, without running.
    void ClearAll();

    size_t GetCallCount() const { return m_Calls.size(); }

private:
    struct Callback
    {
        double time;
        int32_t frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall* call;
        CleanupUserData* cleanup;
        InstanceID object;
        int32_t mode;
        int32_t pass;
    };
    struct EarlierTime
    {
        bool operator()(const Callback& a, const Callback& b) const { return a.time < b.time; }
    };
    // Equal times keep their queueing order: a multiset inserts after its equals.
    typedef std::multiset<Callback, EarlierTime, StlAllocator<Callback, kMemManager>> Container;
    typedef Container::iterator iterator;

    template<class Matches>
    void RemoveMatching(Matches matches);
    // Takes the record out of the set, first moving the running pass's cursor
    // past it when it is the record the pass visits next.
    Container::node_type Extract(iterator it);
    void Recycle(Container::node_type&& node);
    void Insert(const Callback& record);

    Container m_Calls;
    iterator m_NextIterator;
    int32_t m_PassCounter;
    bool m_InUpdate;
    // Nodes of finished calls, reused by the next calls.
    std::vector<Container::node_type, StlAllocator<Container::node_type, kMemManager>> m_FreeNodes;
};

// The manager of context slot 8, or null before the global managers exist.
DelayedCallManager* GetDelayedCallManagerPtr();
DelayedCallManager& GetDelayedCallManager();

// Destroys the object (by the engine's destroy rules) in the first
// fixed-step or frame pass at least `delay` seconds from now; pending
// destroys still happen when the manager is cleared. A null object queues a
// call on instance ID 0, which never finds an object.
void DestroyObjectDelayed(Object* object, float delay = 0.0f);

TAVIX_SEAMS(DelayedDestroySeams,
    // Destroys the live object whose DestroyObjectDelayed came due (the
    // player fills the engine's checked destroy); while null the callback
    // calls DestroyObjectWithChecks itself.
    void (*destroyObject)(Object* object);
)
