/*
 * Carries playable nodes from creation to destruction and remembers which managed classes define
 * script callbacks. Nodes are pushed on two lock-free queues and handled later in ProcessQueues,
 * which adds created nodes to the live list before it removes and destroys released ones.
 * Destruction marks the dying nodes, sweeps the mutex-guarded list of nodes once to empty slots
 * that point at them, and then deletes them. Without a current registry the queues are still
 * drained, so released nodes do not pile up.
 */
#include "Runtime/Director/PlayableRegistry.h"

#include <atomic>

#include "Runtime/Director/Playable.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
PlayableRegistry* s_PlayableRegistry = nullptr;
std::atomic<int32_t> s_PlayableUniqueIds{0};

AtomicStack& PlayableCreationQueue()
{
    static AtomicStack s_Queue;
    return s_Queue;
}

AtomicStack& PlayableDestructionQueue()
{
    static AtomicStack s_Queue;
    return s_Queue;
}

// A queue record: data[0] holds the node.
void PushPlayableRecord(AtomicStack& queue, Playable* node)
{
    AtomicNode* record = static_cast<AtomicNode*>(TAVIX_MALLOC(kMemDirector, sizeof(AtomicNode)));
    record->_next = nullptr;
    record->data[0] = node;
    record->data[1] = nullptr;
    record->data[2] = nullptr;
    queue.Push(record);
}

// Takes the whole queue, oldest first, freeing the records.
template<class Function>
void DrainPlayableQueue(AtomicStack& queue, Function&& function)
{
    // Takes the whole chain in one step. Records pushed while the function below runs are left for
    // the next drain.
    AtomicNode* newest = queue.PopAll();
    // The chain is newest first: turn it round so nodes are handled in the
    // order they were queued.
    AtomicNode* oldest = nullptr;
    while (newest != nullptr)
    {
        // Pushing A, B, C leaves the chain C, B, A; relinking each record in front of the previous
        // one gives A, B, C.
        AtomicNode* next = newest->Next();
        newest->SetNext(oldest);
        oldest = newest;
        newest = next;
    }
    while (oldest != nullptr)
    {
        AtomicNode* next = oldest->Next();
        // The node and the next link are copied out first, since the record is freed before the
        // function is called.
        Playable* node = static_cast<Playable*>(oldest->data[0]);
        TAVIX_FREE(kMemDirector, oldest);
        function(node);
        oldest = next;
    }
}

Mutex& AllPlayablesMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

void RemoveLiveNode(dynamic_array<Playable*>& live, Playable* node)
{
    for (size_t i = 0; i < live.size(); ++i)
    {
        if (live[i] != node)
            continue;
        // The last node fills the gap, so removal does not keep the list's order. A node that is
        // not in the list changes nothing.
        live[i] = live.back();
        live.resize_uninitialized(live.size() - 1);
        return;
    }
}
}

PlayableRegistry::PlayableRegistry() : m_ScriptCallbacks(kMemDirector), m_LiveNodes(kMemDirector) {}

PlayableRegistry::~PlayableRegistry()
{
    if (s_PlayableRegistry == this)
        s_PlayableRegistry = nullptr;
}

int16_t PlayableRegistry::LookupScriptCallbacks(ScriptingClass* klass)
{
    if (klass == nullptr)
        return -1;
    // Classes without callbacks are cached as -1 too, so the method searches below run once per
    // class until the table is cleared.
    ClassMap::const_iterator found = m_ClassMap.find(klass);
    if (found != m_ClassMap.end())
        return found->second;

    // The runtime keeps no flag for classes to skip here, so the wrapper's
    // own class is looked up.
    ScriptingClass* stop = GetCoreScriptingClasses().playable;
    PlayableScriptCallbacks entry;
    entry.prepareFrame = ScriptingFindMethodUpToClass("PrepareFrame", klass, stop);
    entry.processFrame = ScriptingFindMethodUpToClass("ProcessFrame", klass, stop);
    entry.onSetTime = ScriptingFindMethodUpToClass("OnSetTime", klass, stop);
    entry.onSetPlayState = ScriptingFindMethodUpToClass("OnSetPlayState", klass, stop);
    const bool any = entry.prepareFrame != nullptr || entry.processFrame != nullptr ||
                     entry.onSetTime != nullptr || entry.onSetPlayState != nullptr;
    // An index must fit int16_t: the last entry gets 32767, and a class found after that is
    // treated as having no callbacks.
    if (!any || m_ScriptCallbacks.size() >= size_t(INT16_MAX))
    {
        m_ClassMap[klass] = -1;
        return -1;
    }
    m_ScriptCallbacks.push_back(entry);
    // The size after the push is the 1-based index: the first class gets 1, and GetScriptCallbacks
    // subtracts the 1 again. So 0 and -1 both mean no entry.
    const int16_t index = int16_t(m_ScriptCallbacks.size());
    m_ClassMap[klass] = index;
    return index;
}

// The result points into the table, so it must not be kept across a lookup that adds a class or
// across Reset.
const PlayableScriptCallbacks* PlayableRegistry::GetScriptCallbacks(int16_t index) const
{
    if (index < 1 || size_t(index) > m_ScriptCallbacks.size())
        return nullptr;
    return &m_ScriptCallbacks[size_t(index - 1)];
}

void PlayableRegistry::ProcessQueues()
{
    // Creation goes first so that a node created and released since the last call enters the live
    // list before it is removed. The other way round, the list would keep a pointer to a deleted
    // node.
    DrainPlayableQueue(PlayableCreationQueue(), [this](Playable* node) { m_LiveNodes.push_back(node); });
    if (PlayableDestructionQueue().IsEmpty())
        return;
    // Dying nodes are gathered so that DestroyPlayables needs a single sweep over the nodes for
    // the whole batch.
    dynamic_array<Playable*> dying(kMemTempAlloc);
    DrainPlayableQueue(PlayableDestructionQueue(), [this, &dying](Playable* node) {
        RemoveLiveNode(m_LiveNodes, node);
        dying.push_back(node);
    });
    DestroyPlayables(dying.data(), dying.size());
}

void PlayableRegistry::ClearScriptCallbacks()
{
    // Both are emptied together, because the map's indices refer to positions in the table.
    m_ClassMap.clear();
    m_ScriptCallbacks.clear();
}

void PlayableRegistry::Reset()
{
    // Releases already asked for go first, so no node is queued twice.
    ProcessQueues();
    ClearScriptCallbacks();
    // The loop only queues nodes; the live list itself changes in the ProcessQueues call after it,
    // so iterating here is not disturbed.
    for (Playable* node : m_LiveNodes)
    {
        if (ScriptingObject* wrapper = node->GetWrapper())
        {
            // The handle is cleared just when it still names this node, so a wrapper that has
            // since been given another node keeps it.
            if (ScriptingObjectGetNativeHandle(wrapper) == node)
                ScriptingObjectSetNativeHandle(wrapper, nullptr);
        }
        QueuePlayableForDestruction(node);
    }
    ProcessQueues();
}

PlayableRegistry* GetPlayableRegistry()
{
    return s_PlayableRegistry;
}

void SetPlayableRegistry(PlayableRegistry* registry)
{
    s_PlayableRegistry = registry;
}

void QueuePlayableForCreation(Playable* node)
{
    PushPlayableRecord(PlayableCreationQueue(), node);
}

void QueuePlayableForDestruction(Playable* node)
{
    // The mark lets one request through per node. A second record would have the node deleted
    // twice.
    if (node == nullptr || !node->MarkQueuedForDestruction())
        return;
    PushPlayableRecord(PlayableDestructionQueue(), node);
}

void ProcessPlayableQueues()
{
    if (PlayableRegistry* registry = GetPlayableRegistry())
    {
        registry->ProcessQueues();
        return;
    }
    // Creation records are drained and dropped even without a registry. Left in the queue, they
    // would later put nodes into a live list that may be destroyed by then.
    DrainPlayableQueue(PlayableCreationQueue(), [](Playable*) {});
    dynamic_array<Playable*> dying(kMemTempAlloc);
    DrainPlayableQueue(PlayableDestructionQueue(), [&dying](Playable* node) { dying.push_back(node); });
    DestroyPlayables(dying.data(), dying.size());
}

// An intrusive doubly linked list threaded through the nodes themselves, so linking and unlinking
// allocate nothing and take constant time. The head and the links are touched under
// AllPlayablesMutex.
struct PlayableNodeList
{
    static Playable*& Head()
    {
        static Playable* s_Head = nullptr;
        return s_Head;
    }
    static void Link(Playable* node)
    {
        Mutex::AutoLock lock(AllPlayablesMutex());
        node->m_PreviousNode = nullptr;
        node->m_NextNode = Head();
        if (Head() != nullptr)
            Head()->m_PreviousNode = node;
        Head() = node;
    }
    static void Unlink(Playable* node)
    {
        Mutex::AutoLock lock(AllPlayablesMutex());
        if (node->m_PreviousNode != nullptr)
            node->m_PreviousNode->m_NextNode = node->m_NextNode;
        else if (Head() == node)
            Head() = node->m_NextNode;
        if (node->m_NextNode != nullptr)
            node->m_NextNode->m_PreviousNode = node->m_PreviousNode;
        node->m_PreviousNode = node->m_NextNode = nullptr;
    }
    // One sweep however many nodes die: every node drops its slots that
    // hold a dying one.
    static void ClearSlotsOfDyingNodes()
    {
        Mutex::AutoLock lock(AllPlayablesMutex());
        for (Playable* node = Head(); node != nullptr; node = node->m_NextNode)
            node->ClearSlotsOfDyingNodes();
    }
};

void LinkPlayableNode(Playable* node)
{
    PlayableNodeList::Link(node);
}

void UnlinkPlayableNode(Playable* node)
{
    PlayableNodeList::Unlink(node);
}

void DestroyPlayables(Playable* const* nodes, size_t count)
{
    if (count == 0)
        return;
    // Marking the whole batch before the sweep lets one pass clear the slots for every dying node,
    // and deleting after it means no slot in the list still points at freed memory.
    for (size_t i = 0; i < count; ++i)
        nodes[i]->MarkDying();
    PlayableNodeList::ClearSlotsOfDyingNodes();
    for (size_t i = 0; i < count; ++i)
    {
        // Called while the node is still whole, so that an override such as the clip node's runs;
        // from the base destructor it would no longer be reached.
        nodes[i]->ReleaseScriptingHandle();
        TAVIX_DELETE(nodes[i], kMemDirector);
    }
}

int32_t GeneratePlayableUniqueId()
{
    // fetch_add returns the old value, hence the + 1: the counter starts at 0 and the first id is
    // 1.
    return s_PlayableUniqueIds.fetch_add(1, std::memory_order_acq_rel) + 1;
}
