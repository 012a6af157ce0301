/*
 * Keeps deferred calls in a set ordered by due time and runs them as the passes reach them.
 * CallDelayed turns a delay into an absolute time and stamps the record with the current pass
 * number; Update walks from the earliest record and stops at the first one not yet due. Records
 * leave the set through Extract, which keeps the cursor m_NextIterator valid while callbacks
 * queue, cancel or clear calls. Update and ClearAll copy a record before running its callback,
 * since its node may by then hold another call.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// Finished nodes kept for reuse; beyond this they are freed.
constexpr size_t kMaxFreeNodes = 1024;
}

IMPLEMENT_OBJECT_CLASS(DelayedCallManager, false)

DelayedCallManager::DelayedCallManager(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode), m_PassCounter(0), m_InUpdate(false)
{
    m_NextIterator = m_Calls.end();
}

// Runs no clean-ups, so CleanupBeforeDestroy must have emptied the set first.
DelayedCallManager::~DelayedCallManager()
{
}

void DelayedCallManager::CleanupBeforeDestroy()
{
    ClearAll();
    Super::CleanupBeforeDestroy();
}

DelayedCallManager::Container::node_type DelayedCallManager::Extract(iterator it)
{
    // Outside a pass the cursor rests at end(), which no record's iterator equals, so this step
    // matters only during Update.
    if (it == m_NextIterator)
        ++m_NextIterator;
    return m_Calls.extract(it);
}

void DelayedCallManager::Recycle(Container::node_type&& node)
{
    // At the limit the node stays with the caller's handle, which frees it when it goes out of
    // scope.
    if (m_FreeNodes.size() < kMaxFreeNodes)
        m_FreeNodes.push_back(std::move(node));
}

void DelayedCallManager::Insert(const Callback& record)
{
    if (m_FreeNodes.empty())
    {
        m_Calls.insert(record);
        return;
    }
    Container::node_type node = std::move(m_FreeNodes.back());
    m_FreeNodes.pop_back();
    node.value() = record;
    m_Calls.insert(std::move(node));
}

void DelayedCallManager::CallDelayed(DelayedCall* callback, InstanceID object, void* userData,
                                     CleanupUserData* cleanup, int32_t mode, float delay, float repeatRate)
{
    // A NaN due time would break the ordering of the set.
    if (std::isnan(delay) || std::isnan(repeatRate))
    {
        LogMessage("CallDelayed: the delay and the repeat rate must be numbers; the call is not queued.", 0, "",
                   __LINE__, kLogError, object);
        // The user data is released before this returns, so the caller must not touch it after a
        // refused call.
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }

    const TimeManager* time = GetTimeManagerPtr();
    // DBL_MAX lets the frame clock win the min when it is the only one picked. With both bits,
    // fixed time 1.98 and frame time 2.00 give base 1.98; from 2.00, a zero-delay call would be
    // held back in a pass whose current time is 1.98.
    double base = DBL_MAX;
    if (time != nullptr)
    {
        if (mode & kRunFixedFrameRate)
            base = time->GetFixedTime().m_CurFrameTime;
        if (mode & kRunDynamicFrameRate)
            base = std::min(base, time->GetFrameTime().m_CurFrameTime);
        if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
            base = time->GetCurTime();
    }
    else
    {
        base = 0.0;
    }

    Callback record;
    record.time = base + double(delay);
    record.frame = -1;
    // Queued in frame 10, the record gets 11, and Update skips it while the frame count is below
    // that.
    if (mode & kWaitForNextFrame)
        record.frame = (time != nullptr ? time->GetFrameCount() : 0) + 1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.call = callback;
    record.cleanup = cleanup;
    record.object = object;
    record.mode = mode;
    record.pass = m_PassCounter;
    Insert(record);
}

void DelayedCallManager::Update(int32_t mask)
{
    // A pass started from inside a callback would move the running pass's
    // cursor under it.
    if (m_InUpdate)
    {
        ErrorString("DelayedCallManager::Update called from inside a delayed call; the nested pass is skipped.");
        return;
    }

    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;
    // Must advance before the walk. A call queued between passes 7 and 8 carries 7 and may run in
    // pass 8; one queued by a callback of pass 8 carries 8 and waits. The unsigned addition keeps
    // the wrap-around defined.
    m_PassCounter = int32_t(uint32_t(m_PassCounter) + 1u);
    if (m_Calls.empty())
        return;

    m_InUpdate = true;
    iterator it = m_Calls.begin();
    while (it != m_Calls.end())
    {
        if (it->time > now)
            break;
        m_NextIterator = std::next(it);

        const Callback& record = *it;
        // A rejected record stays in place, so an overdue call runs in the first later pass that
        // accepts it.
        if ((record.mode & mask) == 0 || record.pass == m_PassCounter || record.frame > frame)
        {
            it = m_NextIterator;
            continue;
        }

        Object* object = FindLiveObject(record.object);
        const Callback run = record;
        // A repeating call whose object is gone takes the other branch, which ends it and releases
        // its user data.
        if (object != nullptr && run.repeat)
        {
            // The repeated record keeps its node and its pass field; it runs
            // again in this pass only when it lands after the cursor and is due.
            Container::node_type node = Extract(it);
            // The time is the sort key, so it may change only while the node is outside the set.
            // With time 1.0, rate 0.5 and now 2.0, the record returns at 1.5: if the next record
            // is at 1.2 it runs again in this pass, if the next is at 1.8 it lands before the
            // cursor and waits.
            node.value().time += double(run.repeatRate);
            if (run.mode & kWaitForNextFrame)
                node.value().frame = frame + 1;
            // Back in the set before the callback runs, so the callback can find and cancel its
            // own repetition.
            m_Calls.insert(std::move(node));
            run.call(object, run.userData);
        }
        else
        {
            Recycle(Extract(it));
            if (object != nullptr)
                run.call(object, run.userData);
            if (run.cleanup != nullptr)
                run.cleanup(run.userData);
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_Calls.end();
    m_InUpdate = false;
}

template<class Matches>
void DelayedCallManager::RemoveMatching(Matches matches)
{
    // The matching records move into a set of their own (their nodes move,
    // nothing is allocated) before any clean-up runs, so a clean-up may queue
    // or cancel calls freely.
    Container removed;
    for (iterator it = m_Calls.begin(); it != m_Calls.end();)
    {
        // Steps on before the extraction, which would leave the iterator unusable for the walk.
        // The match function must not remove records itself, as this iterator is not adjusted by
        // Extract.
        iterator current = it++;
        if (matches(*current))
        {
            // Extract may step the running pass's cursor, never `it`.
            removed.insert(removed.end(), Extract(current));
        }
    }
    while (!removed.empty())
    {
        Container::node_type node = removed.extract(removed.begin());
        CleanupUserData* cleanup = node.value().cleanup;
        void* userData = node.value().userData;
        // Both fields are read first because the recycled node may be refilled by a call the
        // clean-up queues.
        Recycle(std::move(node));
        if (cleanup != nullptr)
            cleanup(userData);
    }
}

void DelayedCallManager::CancelCallDelayed(InstanceID object, DelayedCall* callback, ShouldCancelCall* match,
                                           void* matchData)
{
    RemoveMatching([&](const Callback& record) {
        return record.object == object && record.call == callback &&
               (match == nullptr || match(record.userData, matchData));
    });
}

void DelayedCallManager::CancelAllCallDelayed(InstanceID object, DelayedCall* callbackA, DelayedCall* callbackB)
{
    RemoveMatching([&](const Callback& record) {
        return record.object == object && (record.call == callbackA || record.call == callbackB);
    });
}

// Scans the whole set, which is sorted by time and not by object. Asked from inside its own
// callback, a one-shot call is no longer found, while a repeating one is.
bool DelayedCallManager::HasDelayedCall(InstanceID object, DelayedCall* callback, ShouldCancelCall* match,
                                        void* matchData) const
{
    for (const Callback& record : m_Calls)
    {
        if (record.object == object && record.call == callback &&
            (match == nullptr || match(record.userData, matchData)))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearAll()
{
    // Calls queued by the callbacks below carry the new pass number: they
    // are cleaned up without running, so clearing always ends.
    m_PassCounter = int32_t(uint32_t(m_PassCounter) + 1u);
    const int32_t pass = m_PassCounter;
    while (!m_Calls.empty())
    {
        Container::node_type node = Extract(m_Calls.begin());
        const Callback run = node.value();
        Recycle(std::move(node));
        // Due time, frame and repeat are ignored here: a repeating call runs at most once, since
        // its node is not put back.
        if ((run.mode & kRunOnClearAll) && run.pass != pass)
        {
            Object* object = FindLiveObject(run.object);
            if (object != nullptr)
                run.call(object, run.userData);
        }
        if (run.cleanup != nullptr)
            run.cleanup(run.userData);
    }
}

// ---------------------------------------------------------------------------

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return dynamic_object_cast<DelayedCallManager>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager()
{
    // Dereferences without a check, so call it only while the manager exists.
    return *GetDelayedCallManagerPtr();
}

namespace
{
void DestroyObjectCallback(Object* object, void*)
{
    if (Seam<DelayedDestroySeams>().destroyObject != nullptr)
        Seam<DelayedDestroySeams>().destroyObject(object);
    else
        DestroyObjectWithChecks(object);
}
}

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
    {
        ErrorString("DestroyObjectDelayed: there is no delayed-call manager; the object is not destroyed.");
        return;
    }
    // Queues the instance ID and not the pointer, so an object destroyed earlier by other means
    // just lets the call lapse.
    manager->CallDelayed(&DestroyObjectCallback, object != nullptr ? object->GetInstanceID() : kInstanceIDNone,
                         nullptr, nullptr, DelayedCallManager::kDestroyObjectMode, delay, 0.0f);
}
