#pragma once
// The registry of playable nodes: the live list, the creation and
// destruction queues, the table of script callbacks per managed class and
// the process-wide unique-id counter.
//
// Nodes reach the main thread through two lock-free queues: a node with a
// wrapper is queued for the live list at creation, and for destruction at
// its release. ProcessPlayableQueues (the start of every director phase and
// the director's reset) moves the created nodes into the live list, then
// destroys the released ones (their neighbours' slots cleared, their
// scripting handle freed, their block returned to the pool). A node is
// therefore never destroyed inside a script call.
//
// The callback table: one entry per managed playable class that defines at
// least one of "PrepareFrame", "ProcessFrame", "OnSetTime" and
// "OnSetPlayState" below the managed Playable base class; classes are
// mapped to their 1-based entry, or to -1 when they define none.
//
// Threads: queue pushes and the unique-id counter from any thread; the rest
// on the main thread. Memory label "Director".

#include <cstdint>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Mono/ScriptingTypes.h"

class Playable;

struct PlayableScriptCallbacks
{
    ScriptingMethod* prepareFrame;
    ScriptingMethod* processFrame;
    ScriptingMethod* onSetTime;
    ScriptingMethod* onSetPlayState;
};

class PlayableRegistry
{
public:
    PlayableRegistry();
    ~PlayableRegistry();

    // The entry index of a managed class (1-based), -1 for a class defining
    // none of the four callbacks. Main thread.
    int16_t LookupScriptCallbacks(ScriptingClass* klass);
    // The entry, null for an index out of the table.
    const PlayableScriptCallbacks* GetScriptCallbacks(int16_t index) const;

    // Moves created nodes into the live list, then destroys released ones.
    void ProcessQueues();
    // Empties the callback table and queues every live node for destruction
    // (their wrappers' native pointers cleared), then processes the queues.
    void Reset();

    const dynamic_array<Playable*>& GetLiveNodes() const { return m_LiveNodes; }

private:
    void ClearScriptCallbacks();

    typedef std::map<ScriptingClass*, int16_t, std::less<ScriptingClass*>,
                     StlAllocator<std::pair<ScriptingClass* const, int16_t>, kMemDirector>>
        ClassMap;
    ClassMap m_ClassMap;
    dynamic_array<PlayableScriptCallbacks> m_ScriptCallbacks;
    dynamic_array<Playable*> m_LiveNodes;
};

// The registry of the director manager; null before it is made and after
// shut-down (callbacks are then never looked up).
PlayableRegistry* GetPlayableRegistry();
void SetPlayableRegistry(PlayableRegistry* registry);

// Queues a node for the live list (any thread).
void QueuePlayableForCreation(Playable* node);
// Queues a node for destruction once (any thread); a second request for
// the same node is ignored.
void QueuePlayableForDestruction(Playable* node);
// Processes the queues of the current registry; without a registry the
// released nodes are still destroyed.
void ProcessPlayableQueues();
// Destroys nodes at once: every slot of any node that points at one of
// them emptied, their handles freed, their memory freed under "Director".
// The queue processing's last step. Main thread.
void DestroyPlayables(Playable* const* nodes, size_t count);
inline void DestroyPlayableNow(Playable* node)
{
    DestroyPlayables(&node, node != nullptr ? 1 : 0);
}

// The list of all nodes, which the destruction sweeps (Playable's
// construction and destruction; any thread).
void LinkPlayableNode(Playable* node);
void UnlinkPlayableNode(Playable* node);

// The next process-wide unique id (the first is 1). Any thread.
int32_t GeneratePlayableUniqueId();
