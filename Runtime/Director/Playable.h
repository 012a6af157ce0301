#pragma once
// Playable: a node of a playable graph, a tree of time-driven nodes. A node
// has numbered inputs, each with a weight, and numbered outputs (one at
// creation); what it produces from its inputs is its class's business. The
// animation nodes derive from it; scripts create plain nodes through the
// managed TavixEngine.Experimental.Director.Playable and may override its
// four callbacks ("PrepareFrame", "ProcessFrame", "OnSetTime",
// "OnSetPlayState"), which the node invokes on its managed wrapper.
//
// Index
//   PlayerFrameInfo      the frame record every frame callback receives
//   Playable             the node: connections, weights, time, play state
//   PlayableTraverser    the weighted walk every per-frame pass uses
//
// Connections live in a pooled block (PlayableConnectionsPool.h). An output
// slot holds null (free), the player-output marker (the output feeds a
// player) or a node; a slot read through the queries gives the marker as no
// node. Connect refuses a link that would close a cycle, so every graph is a
// tree or at least acyclic, and the traversal ends.
//
// Life: a node enters the registry's live list at the next registry
// processing and is destroyed only there, after Release
// (PlayableRegistry.h), never inside a script call. Every node is also on
// one list of all nodes, so that destruction can clear every slot that
// still points at a dying node, including the entries a refused or
// replacing connection left without a link back.
//
// Threads: creation, connection changes and the script callbacks belong to
// the main thread; traversals of trees without script callbacks may run on
// job workers, where they only read connections. Memory label "Director".

#include <cstdint>

#include "Runtime/Director/PlayableConnectionsPool.h"
#include "Runtime/Mono/ScriptingTypes.h"

// The value an output slot holds while that output feeds a player.
#define PLAYABLE_PLAYER_OUTPUT_MARKER (reinterpret_cast<Playable*>(uintptr_t(2)))

enum PlayablePlayState : int32_t
{
    kPlayablePaused = 0,
    kPlayablePlaying = 1,
};

// What a frame callback is told: the binding's clock (Runtime/Director
// DirectorManager.h keeps one per binding). The user data is the handle of
// the object given to Play (0 for none): only the handle is kept, so a
// moving collector cannot leave a stale reference here.
struct PlayerFrameInfo
{
    uint64_t updateCounter;   // low 32 bits count the clock advances (wrapping)
    double time;
    double previousTime;
    float timeScale;
    uint32_t flags;           // bit 0: the bound graph changed shape this frame
    ScriptingGCHandle userData;
};

enum PlayerFrameFlags : uint32_t
{
    kPlayerFrameGraphChanged = 1,
};

class Playable
{
public:
    // A node for a managed wrapper (null: a node without one). A non-null
    // wrapper gets a strong scripting handle and its class's callback entry,
    // and the node is queued for the live list. The caller stores the node
    // in the wrapper's native-pointer field.
    explicit Playable(ScriptingObject* wrapper);
    // A node whose wrapper is a new managed object of the class (the
    // animation nodes); the wrapper's native pointer is set to the node.
    explicit Playable(ScriptingClass* wrapperClass);
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // Returns the connection block to the pool. Slots pointing at the node
    // must have been emptied first (DestroyPlayables does it).
    virtual ~Playable();

    // ---- Virtual operations, in slot order ----
    // True when the node has no script callbacks.
    virtual bool IsThreadSafe() const;
    // Invokes the wrapper's "PrepareFrame" (FrameData); no recursion.
    virtual void PrepareFrame(const PlayerFrameInfo& info);
    // Invokes "OnSetTime" (float), then passes the time to every input. A
    // class with callbacks but without "OnSetTime" stops here.
    virtual void SetTime(double time);
    virtual double GetTime() const;
    // Stores the state, then the same pattern with "OnSetPlayState".
    virtual void SetPlayState(int32_t state);
    virtual int32_t GetPlayState() const;
    // Forwards both values to every input; no class gives them a meaning.
    virtual void NotifyInputs(intptr_t first, intptr_t second);
    // Invokes "ProcessFrame" (FrameData, the player's user-data object),
    // looking the callbacks up first when not done yet.
    virtual void ProcessFrame(const PlayerFrameInfo& info);
    // Frees the scripting handle (the wrapper is then unreachable from here).
    virtual void ReleaseScriptingHandle();
    // Port -1 appends an input {1.0, node}; 0 .. count - 1 replaces the node
    // of that input (its weight stays), unless it feeds a player.
    virtual bool SetInputConnection(Playable* node, int32_t port);
    // Port -1 means 0. A free slot takes the node; an occupied slot or a
    // port out of range refuses with a logged error.
    virtual bool SetOutputConnection(Playable* node, int32_t port);

    // ---- Graph operations ----
    // Links source's output to target's input. A null or marker target
    // skips the input side; a null source the output side. A source that is
    // the target or feeds it already (through any path) is refused with a
    // logged error before anything changes. A refused output step leaves the
    // input step in place.
    static bool Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);
    // Empties input `port` (its weight stays, so numbering does not shift)
    // and frees the former input's output 0.
    void DisconnectInput(int32_t port);
    // Disconnects every input and starts over in a fresh class-0 block with
    // no inputs; the outputs stay connected.
    void ClearInputs();
    // Stores a weight that is not negative for an input in range.
    void SetInputWeight(int32_t port, float weight)
    {
        if (weight >= 0.0f && uint32_t(port) < uint32_t(m_InputCount))
            const_cast<PlayableInput*>(m_InputEntries)[port].weight = weight;
    }
    // The weight, -1.0 for a port out of range.
    float GetInputWeight(int32_t port) const
    {
        return uint32_t(port) < uint32_t(m_InputCount) ? m_InputEntries[port].weight : -1.0f;
    }

    int32_t GetInputCount() const { return m_InputCount; }
    int32_t GetOutputCount() const { return int32_t(m_Connections->outputs.size()); }
    // The node in a slot (the marker and a port out of range give null).
    Playable* GetInput(int32_t port) const
    {
        if (uint32_t(port) >= uint32_t(m_InputCount))
            return nullptr;
        Playable* node = m_InputEntries[port].node;
        return node != PLAYABLE_PLAYER_OUTPUT_MARKER ? node : nullptr;
    }
    Playable* GetOutput(int32_t port) const;
    // The raw slot value (may be the marker); the port must be in range.
    Playable* GetOutputSlot(int32_t port) const { return m_Connections->outputs[size_t(port)].node; }
    // The input entries (GetInputCount of them). The node keeps where they
    // are and how many, so a walk reads a leaf without touching its block.
    const PlayableInput* GetInputEntries() const { return m_InputEntries; }

    // Empties this node's slots that hold a node marked dying (input
    // entries keep their weights). The destruction's sweep over all nodes.
    void ClearSlotsOfDyingNodes();
    void MarkDying() { m_Dying = true; }
    bool IsDying() const { return m_Dying; }

    // The managed wrapper, read through the handle; null without one.
    ScriptingObject* GetWrapper() const;
    ScriptingGCHandle GetScriptingHandle() const { return m_ScriptingHandle; }
    // A process-unique identity for scripts' equality (never 0).
    int32_t GetIdentity() const { return m_Identity; }
    int16_t GetScriptCallbackIndex() const { return m_ScriptCallbackIndex; }

    // The managed wrapper's native node (null for null or released).
    static Playable* FromWrapper(ScriptingObject* wrapper);

    // True for the first call only (the destruction queue takes a node once).
    bool MarkQueuedForDestruction() { return !__atomic_exchange_n(&m_QueuedForDestruction, true, __ATOMIC_ACQ_REL); }

    // An animation node (Playables/AnimationPlayable.h): its walks reach its
    // inputs without a dynamic type test per input per frame.
    bool IsAnimationNode() const { return m_AnimationNode; }

protected:
    void MarkAnimationNode() { m_AnimationNode = true; }
    // Callbacks were looked up (or there are none) and the entry exists.
    bool HasScriptCallbacks() const { return m_ScriptCallbackIndex >= 1; }

private:
    void Initialize();
    void AttachWrapper(ScriptingObject* wrapper);
    void GrowForInput();
    bool FeedsTransitively(const Playable* target) const;
    void SyncInputView()
    {
        m_InputEntries = m_Connections->inputs.data();
        m_InputCount = int32_t(m_Connections->inputs.size());
    }

    PlayableConnections* m_Connections;
    const PlayableInput* m_InputEntries;
    int32_t m_InputCount;
    int32_t m_PlayState;
    int16_t m_ScriptCallbackIndex;
    ScriptingGCHandle m_ScriptingHandle;
    int32_t m_Identity;
    bool m_QueuedForDestruction;
    bool m_Dying;
    bool m_AnimationNode;
    // The list of all nodes (PlayableRegistry.cpp).
    Playable* m_PreviousNode;
    Playable* m_NextNode;
    friend struct PlayableNodeList;
};

// The weighted walk (from a root, with accumulated weight): at the root the
// hash is set to 0 and the thread-safe flag to true; every node visited
// while the flag holds clears it when it is not thread-safe; the visit
// function runs for a node whose weight is above 0; each input entry k
// (1-based) XORs the hash with rotl(input address * 0x106689D45497FDB5, k)
// and is visited with entry weight x weight when it plays and the walker
// follows playing inputs, otherwise only when its weight is above 0.
struct PlayableTraverser
{
    typedef void (*VisitFunc)(void* context, Playable* node, Playable* parent, float weight);

    VisitFunc visit = nullptr;
    bool threadSafe = true;
    uint64_t shapeHash = 0;
    bool followPlayingInputs = false;

    void Traverse(void* context, Playable* root, float weight);

    // The same walk with the visit inlined (the director's per-frame
    // passes): visitor(node, parent, weight).
    template<class Visitor>
    void TraverseWith(Visitor& visitor, Playable* root, float weight)
    {
        if (root == nullptr || root == PLAYABLE_PLAYER_OUTPUT_MARKER)
            return;
        shapeHash = 0;
        threadSafe = true;
        Visit(visitor, root, nullptr, weight);
    }

private:
    static uint64_t HashInput(const Playable* input, uint32_t position)
    {
        const uint64_t value = uint64_t(uintptr_t(input)) * 0x106689D45497FDB5ull;
        position &= 63u;
        return position == 0 ? value : (value << position) | (value >> (64u - position));
    }

    template<class Visitor>
    void Visit(Visitor& visitor, Playable* node, Playable* parent, float weight)
    {
        if (threadSafe && !node->IsThreadSafe())
            threadSafe = false;
        if (weight > 0.0f)
            visitor(node, parent, weight);
        const PlayableInput* inputs = node->GetInputEntries();
        const int32_t count = node->GetInputCount();
        for (int32_t i = 0; i < count; ++i)
        {
            Playable* input = inputs[i].node;
            if (input == nullptr)
                continue;  // a null input adds nothing and ends its visit
            shapeHash ^= HashInput(input, uint32_t(i + 1));
            if (input == PLAYABLE_PLAYER_OUTPUT_MARKER)
                continue;
            if (!(inputs[i].weight > 0.0f) && !(followPlayingInputs && input->GetPlayState() == kPlayablePlaying))
                continue;
            const float inputWeight = inputs[i].weight * weight;
            if (input->GetInputCount() != 0)
            {
                Visit(visitor, input, node, inputWeight);
                continue;
            }
            // A leaf (most nodes) is visited here, without a call.
            if (threadSafe && !input->IsThreadSafe())
                threadSafe = false;
            if (inputWeight > 0.0f)
                visitor(input, node, inputWeight);
        }
    }
};
