#pragma once
// The director manager: the one process-wide driver of every played
// playable tree. It is made at run-time initialisation (before any player
// loop hook can run) and destroyed at shut-down; its construction fills the
// nine director hooks of the player loop (PlayerLoopHooks: the frame and
// fixed time updates, phases 0-6) and registers its reset with the
// world-destroyed and exit-play-mode callback lists; its destruction undoes
// both.
//
// A DirectorPlayer's Play makes a PlayerBinding (the bound roots, the clock
// and frame info) and registers it here. Each hook then does:
//   frame time update  pool refill, then every frame-time binding advances
//                      by the delta of its mode (0, 1: the current delta;
//                      2: the unscaled real-time delta; 3 is never listed)
//   fixed time update  every phase-0 binding advances by the fixed delta
//   phase p            the stop queue (stopped bindings unregistered and
//                      freed), the node queues (PlayableRegistry.h), the
//                      PrepareFrame traversal of every binding of phase p
//                      (thread-safe trees in a parallel-for, the others on
//                      this thread), then the players' phase callbacks.
// A traversal whose shape hash differs from the last one sets bit 0 of the
// frame flags and calls the player's OnGraphChanged once.
//
// Threads: hooks, registration and callbacks on the main thread; clock
// advances and thread-safe traversals on job workers, each touching only
// its own binding. Per-phase work is a scan of flat arrays: nothing is
// allocated in steady state. Memory label "Director".

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Director/PlayableRegistry.h"

class DirectorPlayer;
struct PlayerBinding;

enum { kDirectorPhaseCount = 7 };

enum DirectorTimeUpdateMode : int32_t
{
    kDirectorTimeGameTime = 0,
    kDirectorTimeGameTimeScaled = 1,
    kDirectorTimeUnscaled = 2,
    kDirectorTimeManual = 3,
};

// One bound root of a binding, as the phase lists hold it.
struct BindingEntry
{
    PlayerBinding* binding;
    DirectorPlayer* player;
    int32_t outputPort;
    Playable* playable;
    uint64_t shapeHash;
};

struct PlayerBinding
{
    PlayerBinding();

    int32_t timeUpdateMode;
    dynamic_array<DirectorPlayer*> players;
    dynamic_array<Playable*> playables;
    dynamic_array<uint64_t> shapeHashes;
    dynamic_array<int32_t> outputPorts;
    PlayerFrameInfo frameInfo;
    bool threadSafe;
    int32_t updatePhase;
    bool started;
    bool destroyRequested;
    ScriptingGCHandle userDataHandle;
};

// A player's per-phase pass: called with every entry that asked for it.
typedef void (*DirectorPhaseCallback)(const dynamic_array<BindingEntry>& entries);

struct DirectorPhaseCallbackEntry
{
    DirectorPhaseCallback callback;
    int32_t phase;
};

class DirectorManager
{
public:
    DirectorManager();
    virtual ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    // ---- Bindings ----
    void RegisterBinding(PlayerBinding* binding);
    void UnregisterBinding(PlayerBinding* binding);
    // Unregisters at once every registered binding whose only player is
    // this one (the player is being destroyed).
    void RemovePlayer(DirectorPlayer* player);

    // ---- Hooks ----
    void FrameTimeUpdate();
    void FixedTimeUpdate();
    void RunPhase(int32_t phase);
    // The stop queue, then the registry's reset.
    void Reset();

    PlayableRegistry& GetRegistry() { return m_Registry; }

    // For tests and the phase passes: the lists a phase runs.
    const dynamic_array<BindingEntry>& GetThreadedEntries(int32_t phase) const { return m_ThreadedEntries[phase]; }
    const dynamic_array<BindingEntry>& GetMainThreadEntries(int32_t phase) const { return m_MainThreadEntries[phase]; }
    size_t GetFrameTimeBindingCount() const { return m_FrameTimeBindings.size(); }
    size_t GetFixedTimeBindingCount() const { return m_FixedTimeBindings.size(); }
    size_t GetPhaseCallbackEntryCount(int32_t phase, DirectorPhaseCallback callback) const;

private:
    // Held by pointer: a callback may register a binding, and the array it
    // was handed must stay where it is.
    struct PhaseCallbackList
    {
        DirectorPhaseCallback callback = nullptr;
        dynamic_array<BindingEntry> entries{kMemDirector};
    };
    typedef std::vector<PhaseCallbackList*, StlAllocator<PhaseCallbackList*, kMemDirector>> PhaseCallbackLists;

    void ProcessStopQueue();
    static void AdvanceBindings(dynamic_array<PlayerBinding*>& bindings, float deltaTime, float unscaledDeltaTime,
                                float timeScale, bool fixedStep);

    dynamic_array<BindingEntry> m_ThreadedEntries[kDirectorPhaseCount];
    dynamic_array<BindingEntry> m_MainThreadEntries[kDirectorPhaseCount];
    PhaseCallbackLists m_PhaseCallbacks[kDirectorPhaseCount];
    dynamic_array<PlayerBinding*> m_FrameTimeBindings;
    dynamic_array<PlayerBinding*> m_FixedTimeBindings;
    PlayableRegistry m_Registry;
};

// The manager; null before run-time initialisation and after shut-down.
DirectorManager* GetDirectorManagerPtr();

// Bindings stopped by their players wait here for the next phase.
void QueueStoppedBinding(PlayerBinding* binding);
// Frees a binding's arrays and memory.
void DestroyPlayerBinding(PlayerBinding* binding);

// One weighted traversal from a root with PrepareFrame and the frame info
// (the bind step and the phases' entry step): the new shape hash, and
// whether the whole tree was thread-safe.
inline uint64_t TraversePrepareFrame(Playable* root, const PlayerFrameInfo& info, bool& threadSafe)
{
    PlayableTraverser traverser;
    traverser.followPlayingInputs = true;
    auto prepare = [&info](Playable* node, Playable*, float) { node->PrepareFrame(info); };
    traverser.TraverseWith(prepare, root, 1.0f);
    threadSafe = traverser.threadSafe;
    return traverser.shapeHash;
}
// The base player's phase-2 pass: a traversal of each entry's root that
// skips zero-weight inputs, calling ProcessFrame with the binding's frame
// info.
void DirectorProcessFramePass(const dynamic_array<BindingEntry>& entries);
