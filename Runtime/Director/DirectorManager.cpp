/*
 * Drives played playable trees: registered bindings have their clocks advanced, their trees
 * prepared and their phase callbacks run. The player loop calls plain hook functions, which look
 * up the manager and forward to it. A binding sits in one clock list, has one entry per root in
 * the lists of its phase, and has further copies of those entries in the callback lists its
 * players ask for. Stopped bindings wait in an atomic stack that is emptied at the start of a
 * phase, before its entries are walked.
 */
#include "Runtime/Director/DirectorManager.h"

#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<DirectorManager> s_DirectorManager(kMemDirector, 16, "DirectorManager", "Director",
                                                 kRuntimeStaticCreateAtInitialize);

// Built on first use and separate from the manager, so a binding can be queued whether or not a
// manager exists.
AtomicStack& DirectorStopQueue()
{
    static AtomicStack s_Queue;
    return s_Queue;
}

// The traversal of one phase entry; a changed shape is told to the player.
void RunDirectorEntryStep(BindingEntry& entry)
{
    PlayerFrameInfo& info = entry.binding->frameInfo;
    bool threadSafe = true;
    const uint64_t hash = TraversePrepareFrame(entry.playable, info, threadSafe);
    // PrepareFrame has already run on the tree by now; an unchanged shape only skips the
    // notification.
    if (hash == entry.shapeHash)
        return;
    // Set before the call so that the player sees the flag in the info it is handed. It stays set
    // until the next clock advance clears the flags.
    info.flags |= kPlayerFrameGraphChanged;
    entry.player->OnGraphChanged(info, entry.playable, entry.outputPort);
    entry.shapeHash = hash;
}

void DirectorThreadedEntryJob(void* userData, uint32_t index)
{
    RunDirectorEntryStep((*static_cast<dynamic_array<BindingEntry>*>(userData))[index]);
}

// Shared input of one parallel advance. It lives on the stack of AdvanceBindings, which waits for
// the jobs before it returns.
struct DirectorAdvanceJobData
{
    PlayerBinding** bindings;
    float deltaTime;
    float unscaledDeltaTime;
    float timeScale;
    bool fixedStep;
};

// Moves one clock a step on. The upper half of the counter is kept while the lower half wraps:
// 0x1FFFFFFFF becomes 0x100000000. A delta of 0 still counts as an update, leaving previousTime
// equal to time.
void AdvancePlayerBinding(PlayerBinding& binding, float deltaTime, float timeScale)
{
    PlayerFrameInfo& info = binding.frameInfo;
    info.flags = 0;
    info.timeScale = timeScale;
    // Only the low 32 bits count, wrapping at 2^32.
    info.updateCounter = (info.updateCounter & ~uint64_t(0xFFFFFFFFu)) | uint32_t(uint32_t(info.updateCounter) + 1u);
    info.previousTime = info.time;
    info.time += double(deltaTime);
}

void DirectorAdvanceJob(void* userData, uint32_t index)
{
    const DirectorAdvanceJobData& data = *static_cast<const DirectorAdvanceJobData*>(userData);
    PlayerBinding& binding = *data.bindings[index];
    float delta = data.deltaTime;
    // The time mode matters only for frame updates. With a delta of 0.01 and an unscaled delta of
    // 0.02, mode 2 advances by 0.02, mode 3 by 0 and the others by 0.01. A fixed step gives every
    // binding the same delta.
    if (!data.fixedStep)
    {
        if (binding.timeUpdateMode == kDirectorTimeUnscaled)
            delta = data.unscaledDeltaTime;
        else if (binding.timeUpdateMode == kDirectorTimeManual)
            delta = 0.0f;
    }
    AdvancePlayerBinding(binding, delta, data.timeScale);
}

// Removes matches without keeping the order. The index stays put after a swap because the element
// moved in is still untested: removing x from [x, y, x] first gives [x, y], then [y].
template<class T, class Match>
void SwapRemoveMatching(dynamic_array<T>& array, Match&& match)
{
    size_t i = 0;
    while (i < array.size())
    {
        if (!match(array[i]))
        {
            ++i;
            continue;
        }
        array[i] = array.back();
        array.resize_uninitialized(array.size() - 1);
    }
}

// Removes the first occurrence only and tells whether there was one, which UnregisterBinding uses
// to learn whether the binding was listed at all.
bool SwapRemoveBinding(dynamic_array<PlayerBinding*>& list, PlayerBinding* binding)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] != binding)
            continue;
        list[i] = list.back();
        list.resize_uninitialized(list.size() - 1);
        return true;
    }
    return false;
}

// Out-of-range phases fall back to 2, so 9 or -1 gives 2. Registering and unregistering both go
// through here and so agree on the lists to use.
int32_t DirectorPhaseOf(const PlayerBinding& binding)
{
    return binding.updatePhase >= 0 && binding.updatePhase < kDirectorPhaseCount ? binding.updatePhase : 2;
}

// ---- Player-loop hooks ----
void DirectorFrameBeginHook()
{
    if (DirectorManager* manager = GetDirectorManagerPtr())
        manager->FrameTimeUpdate();
}
void DirectorFixedFrameBeginHook()
{
    if (DirectorManager* manager = GetDirectorManagerPtr())
        manager->FixedTimeUpdate();
}
// The hooks take no arguments, so the phase number is baked into a separate function for each
// slot.
template<int32_t kPhase>
void DirectorPhaseHook()
{
    if (DirectorManager* manager = GetDirectorManagerPtr())
        manager->RunPhase(kPhase);
}
void DirectorResetCallback()
{
    if (DirectorManager* manager = GetDirectorManagerPtr())
        manager->Reset();
}

// Pairs a member of PlayerLoopHooks with the function to put there. The constructor and destructor
// walk the same table, so a new hook needs only a new row.
struct DirectorHookSlot
{
    PlayerLoopHooks::Hook PlayerLoopHooks::*slot;
    PlayerLoopHooks::Hook hook;
};
const DirectorHookSlot kDirectorHookSlots[] = {
    {&PlayerLoopHooks::DirectorFrameBegin, &DirectorFrameBeginHook},
    {&PlayerLoopHooks::DirectorFixedFrameBegin, &DirectorFixedFrameBeginHook},
    {&PlayerLoopHooks::DirectorStage0, &DirectorPhaseHook<0>},
    {&PlayerLoopHooks::DirectorStage1, &DirectorPhaseHook<1>},
    {&PlayerLoopHooks::DirectorStage2, &DirectorPhaseHook<2>},
    {&PlayerLoopHooks::DirectorStage3, &DirectorPhaseHook<3>},
    {&PlayerLoopHooks::DirectorStage4, &DirectorPhaseHook<4>},
    {&PlayerLoopHooks::DirectorStage5, &DirectorPhaseHook<5>},
    {&PlayerLoopHooks::DirectorStage6, &DirectorPhaseHook<6>},
};
}

// Left as it is, a new binding runs on the main thread in phase 2 and follows game time.
PlayerBinding::PlayerBinding()
    : timeUpdateMode(kDirectorTimeGameTime), players(kMemDirector), playables(kMemDirector),
      shapeHashes(kMemDirector), outputPorts(kMemDirector), frameInfo(), threadSafe(false), updatePhase(2),
      started(false), destroyRequested(false), userDataHandle(0)
{
}

DirectorManager::DirectorManager() : m_FrameTimeBindings(kMemDirector), m_FixedTimeBindings(kMemDirector)
{
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        // Elements of a member array cannot be given a label in the initialiser list, so each is
        // replaced by one that allocates under the director label.
        m_ThreadedEntries[phase] = dynamic_array<BindingEntry>(kMemDirector);
        m_MainThreadEntries[phase] = dynamic_array<BindingEntry>(kMemDirector);
    }
    SetPlayableRegistry(&m_Registry);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    for (const DirectorHookSlot& slot : kDirectorHookSlots)
        hooks.*slot.slot = slot.hook;
    GlobalCallbacks::Get().worldDestroyed.Register(&DirectorResetCallback);
    GlobalCallbacks::Get().exitPlayMode.Register(&DirectorResetCallback);
}

DirectorManager::~DirectorManager()
{
    // Pending stops and the reset come first, while the lists and the registry are still whole.
    ProcessStopQueue();
    Reset();
    GlobalCallbacks::Get().worldDestroyed.Unregister(&DirectorResetCallback);
    GlobalCallbacks::Get().exitPlayMode.Unregister(&DirectorResetCallback);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    for (const DirectorHookSlot& slot : kDirectorHookSlots)
    {
        // A slot that something else has since taken over is left alone; the registry pointer
        // below gets the same check.
        if (hooks.*slot.slot == slot.hook)
            hooks.*slot.slot = nullptr;
    }
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        // The callback lists are owned here through raw pointers. Their entries only refer to
        // bindings and players, which are not freed with them.
        for (PhaseCallbackList* list : m_PhaseCallbacks[phase])
            TAVIX_DELETE(list, kMemDirector);
    }
    if (GetPlayableRegistry() == &m_Registry)
        SetPlayableRegistry(nullptr);
    PlayableConnectionsPool::Purge();
}

// Lists a binding for its clock and its phase. The players, outputPorts, playables and shapeHashes
// arrays are read in parallel, so each needs an element for every playable. There is no check for
// duplicates: a binding registered twice would advance twice per update. Keep updatePhase
// unchanged while registered, since unregistering works out the phase from it again.
void DirectorManager::RegisterBinding(PlayerBinding* binding)
{
    const int32_t phase = DirectorPhaseOf(*binding);
    (phase == 0 ? m_FixedTimeBindings : m_FrameTimeBindings).push_back(binding);
    dynamic_array<DirectorPhaseCallbackEntry> callbacks(kMemTempAlloc);
    for (size_t j = 0; j < binding->playables.size(); ++j)
    {
        BindingEntry entry{binding, binding->players[j], binding->outputPorts[j], binding->playables[j],
                           binding->shapeHashes[j]};
        (binding->threadSafe ? m_ThreadedEntries[phase] : m_MainThreadEntries[phase]).push_back(entry);
        callbacks.clear();
        binding->players[j]->GetPhaseCallbacks(callbacks);
        for (const DirectorPhaseCallbackEntry& request : callbacks)
        {
            // Requests without a callback or with a phase outside 0 to 6 are dropped.
            if (request.callback == nullptr || request.phase < 0 || request.phase >= kDirectorPhaseCount)
                continue;
            PhaseCallbackLists& lists = m_PhaseCallbacks[request.phase];
            PhaseCallbackList* target = nullptr;
            // Players asking for the same function in the same phase share one list, so the
            // function runs once per phase with all their entries. Lists run in the order in which
            // their callbacks were first requested.
            for (PhaseCallbackList* list : lists)
            {
                if (list->callback == request.callback)
                {
                    target = list;
                    break;
                }
            }
            if (target == nullptr)
            {
                target = TAVIX_NEW(PhaseCallbackList, kMemDirector)();
                target->callback = request.callback;
                lists.push_back(target);
            }
            // This is a copy: a later change of shape updates the hash in the phase entry, not
            // here.
            target->entries.push_back(entry);
        }
    }
}

// Takes a binding out of every list but does not free it. A binding that is not listed is left
// alone, so a second call does nothing.
void DirectorManager::UnregisterBinding(PlayerBinding* binding)
{
    if (!SwapRemoveBinding(m_FrameTimeBindings, binding) && !SwapRemoveBinding(m_FixedTimeBindings, binding))
        return;
    const int32_t phase = DirectorPhaseOf(*binding);
    auto ofBinding = [binding](const BindingEntry& entry) { return entry.binding == binding; };
    SwapRemoveMatching(m_ThreadedEntries[phase], ofBinding);
    SwapRemoveMatching(m_MainThreadEntries[phase], ofBinding);
    // A player may ask for callbacks in phases other than the binding's own, so all of them are
    // searched.
    for (int32_t q = 0; q < kDirectorPhaseCount; ++q)
    {
        for (PhaseCallbackList* list : m_PhaseCallbacks[q])
            SwapRemoveMatching(list->entries, ofBinding);
    }
}

void DirectorManager::RemovePlayer(DirectorPlayer* player)
{
    for (dynamic_array<PlayerBinding*>* list : {&m_FrameTimeBindings, &m_FixedTimeBindings})
    {
        size_t i = 0;
        while (i < list->size())
        {
            PlayerBinding* binding = (*list)[i];
            // Bindings with several players stay, even if this player is among them.
            if (binding->players.size() == 1 && binding->players[0] == player)
                UnregisterBinding(binding);  // swaps another into slot i
            else
                ++i;
        }
    }
}

void DirectorManager::ProcessStopQueue()
{
    // Takes the whole chain at once; records pushed from here on wait for the next call.
    AtomicNode* record = DirectorStopQueue().PopAll();
    while (record != nullptr)
    {
        // Read before the record is freed, as the link is stored inside it.
        AtomicNode* next = record->Next();
        PlayerBinding* binding = static_cast<PlayerBinding*>(record->data[0]);
        TAVIX_FREE(kMemDirector, record);
        UnregisterBinding(binding);
        // Freed only after it has left the lists, whose entries point at it. Without the request
        // the binding is just unregistered.
        if (binding->destroyRequested)
            DestroyPlayerBinding(binding);
        record = next;
    }
}

void DirectorManager::AdvanceBindings(dynamic_array<PlayerBinding*>& bindings, float deltaTime,
                                      float unscaledDeltaTime, float timeScale, bool fixedStep)
{
    if (bindings.empty())
        return;
    DirectorAdvanceJobData data{bindings.data(), deltaTime, unscaledDeltaTime, timeScale, fixedStep};
    JobFence fence;
    ScheduleJobForEach(fence, &DirectorAdvanceJob, &data, uint32_t(bindings.size()));
    SyncJobFence(fence);
}

void DirectorManager::FrameTimeUpdate()
{
    // Done ahead of the early returns, so the pool is refilled even when nothing is playing.
    PlayableConnectionsPool::Refill();
    if (m_FrameTimeBindings.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    AdvanceBindings(m_FrameTimeBindings, time->GetDeltaTime(), float(time->GetUnscaledDeltaTime()),
                    time->GetTimeScale(), false);
}

void DirectorManager::FixedTimeUpdate()
{
    if (m_FixedTimeBindings.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    // The unscaled delta is passed as 0 because a fixed step never reads it.
    AdvanceBindings(m_FixedTimeBindings, time->GetFixedDeltaTime(), 0.0f, time->GetTimeScale(), true);
}

// Runs one phase. Stops and node queues are handled first so that the traversals see current
// lists. The callbacks come last, once every tree of the phase has been prepared.
void DirectorManager::RunPhase(int32_t phase)
{
    if (phase < 0 || phase >= kDirectorPhaseCount)
        return;
    ProcessStopQueue();
    m_Registry.ProcessQueues();

    dynamic_array<BindingEntry>& threaded = m_ThreadedEntries[phase];
    JobFence fence;
    const bool scheduled = !threaded.empty();
    if (scheduled)
        ScheduleJobForEach(fence, &DirectorThreadedEntryJob, &threaded, uint32_t(threaded.size()));
    // By index: a script callback may register another binding meanwhile.
    dynamic_array<BindingEntry>& main = m_MainThreadEntries[phase];
    // The size is read again on each pass, so an entry added meanwhile still runs in this phase.
    for (size_t i = 0; i < main.size(); ++i)
        RunDirectorEntryStep(main[i]);
    // Wait for the workers here: the callbacks may read frame info that the jobs are still
    // writing.
    if (scheduled)
        SyncJobFence(fence);

    PhaseCallbackLists& lists = m_PhaseCallbacks[phase];
    for (size_t i = 0; i < lists.size(); ++i)
    {
        PhaseCallbackList* list = lists[i];
        // A list whose bindings have all gone is kept and still called, so a callback must accept
        // an empty array.
        list->callback(list->entries);
    }
}

void DirectorManager::Reset()
{
    ProcessStopQueue();
    // A binding playing a node the reset destroys would read freed memory
    // at its next phase: it leaves the lists now (its player still owns it
    // and frees it when it stops).
    m_Registry.ProcessQueues();
    const dynamic_array<Playable*>& live = m_Registry.GetLiveNodes();
    // Tells whether any root of the binding is among the live nodes. One match is enough to unlist
    // the whole binding.
    auto playsLiveNode = [&live](const PlayerBinding* binding) {
        for (Playable* root : binding->playables)
        {
            for (Playable* node : live)
            {
                if (node == root)
                    return true;
            }
        }
        return false;
    };
    for (dynamic_array<PlayerBinding*>* list : {&m_FrameTimeBindings, &m_FixedTimeBindings})
    {
        size_t i = 0;
        while (i < list->size())
        {
            if (playsLiveNode((*list)[i]))
                UnregisterBinding((*list)[i]);
            else
                ++i;
        }
    }
    // Must stay last: the search above compares against live nodes, which this call destroys.
    m_Registry.Reset();
}

// The phase is not checked and must be 0 to 6. An unknown callback and an emptied list both give
// 0.
size_t DirectorManager::GetPhaseCallbackEntryCount(int32_t phase, DirectorPhaseCallback callback) const
{
    for (const PhaseCallbackList* list : m_PhaseCallbacks[phase])
    {
        if (list->callback == callback)
            return list->entries.size();
    }
    return 0;
}

DirectorManager* GetDirectorManagerPtr()
{
    return s_DirectorManager.Get();
}

// Hands a stopped binding to the next ProcessStopQueue. The binding must stay allocated until
// then, because the record holds only its pointer.
void QueueStoppedBinding(PlayerBinding* binding)
{
    AtomicNode* record = static_cast<AtomicNode*>(TAVIX_MALLOC(kMemDirector, sizeof(AtomicNode)));
    // The record is raw memory with no constructor run, so its fields are set by hand.
    // ProcessStopQueue reads the binding back from data[0] and frees the record under the same
    // label.
    record->_next = nullptr;
    record->data[0] = binding;
    record->data[1] = nullptr;
    record->data[2] = nullptr;
    DirectorStopQueue().Push(record);
}

// The binding must have left the manager's lists before this, since their entries hold plain
// pointers to it.
void DestroyPlayerBinding(PlayerBinding* binding)
{
    TAVIX_DELETE(binding, kMemDirector);
}


void DirectorProcessFramePass(const dynamic_array<BindingEntry>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const BindingEntry& entry = entries[i];
        // Read through the binding rather than copied into the entry, so the nodes get the clock
        // and flags as they stand after the prepare step.
        const PlayerFrameInfo& info = entry.binding->frameInfo;
        PlayableTraverser traverser;
        traverser.followPlayingInputs = false;
        auto process = [&info](Playable* node, Playable*, float) { node->ProcessFrame(info); };
        traverser.TraverseWith(process, entry.playable, 1.0f);
    }
}
