// Blend trees and the state machine step over controllers laid out by the
// test builder: the step is driven as the controller node drives it (one
// memory, output and workspace per machine, two-port motion-set mixers,
// consumed triggers cleared after every machine ran), with a message target
// that records what it is sent. Frames of 0.1 s.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Director/Memory/ControllerMemory.h"
#include "Runtime/Director/PlayableConnectionsPool.h"
#include "Runtime/Director/Playables/AnimationClipPlayable.h"
#include "Runtime/Director/Playables/AnimationMixerPlayable.h"
#include "Runtime/Director/Playables/AnimationPosePlayable.h"
#include "Runtime/Director/StateMachine/StateMachine.h"
#include "tools/DataBuilder/ControllerBuilder.h"

namespace
{
namespace smt = controller_builder;

// The parameter IDs, then two state IDs. The tests use 999 and 0xDEAD as IDs that no parameter or
// state has, so a new entry must not take either value.
enum : uint32_t
{
    kSmtShow = 101,
    kSmtHit = 102,
    kSmtTint = 103,
    kSmtX = 104,
    kSmtY = 105,
    kSmtB = 106,
    kSmtC = 107,
    kSmtZ = 108,
    kSmtIdleID = 0x1D1E,
    kSmtShowID = 0x5E0,
};

// Counts what goes through the allocator the step gets.
class SmtCountingAllocator final : public kinovar::memory::Allocator
{
public:
    // Counts the call before passing it on, so a request counts even if the inner allocator cannot
    // serve it.
    void* Allocate(size_t size, size_t alignment) override
    {
        ++allocations;
        return m_Inner.Allocate(size, alignment);
    }
    void Deallocate(void* pointer) override
    {
        ++deallocations;
        m_Inner.Deallocate(pointer);
    }
    // Read before and after a run of frames: an unchanged count shows that stepping a settled
    // state takes no memory.
    int allocations = 0;
    int deallocations = 0;

private:
    kinovar::memory::KinovarAllocator m_Inner{kMemAnimation};
};

// Stands in for the controller node as the receiver of state machine messages. It owns no
// behaviours, so its list stays empty and its description null; the flags below decide what it
// answers, and a test sets them before it steps or resolves.
class SmtSender final : public IStateMachineBehaviourSender
{
public:
    struct Sent
    {
        uint32_t hash;
        int32_t layer;
        uint32_t message;
    };
    bool HasStateMachineBehaviours() const override { return behaviours; }
    const dynamic_array<int32_t>& GetStateMachineBehaviours() const override { return m_None; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourDescription() const override { return nullptr; }
    bool IsBound() const override { return bound; }
    // Records the message first, so a test still sees the one that unbound the node.
    bool SendStateMachineMessage(uint32_t hash, int32_t layer, uint32_t message) override
    {
        sent.push_back({hash, layer, message});
        // Recomputed by each send: with unbindOnSend false, a message also sets bound back to
        // true.
        bound = !unbindOnSend;
        return true;
    }

    bool behaviours = false;
    bool bound = true;
    bool unbindOnSend = false;
    // In the order of sending and never cleared by the fixture, so after several calls in one test
    // look at back() rather than at a fixed index.
    std::vector<Sent> sent;

private:
    dynamic_array<int32_t> m_None;
};

smt::Parameter SmtParameter(uint32_t id, uint32_t type)
{
    smt::Parameter parameter;
    parameter.id = id;
    parameter.type = type;
    return parameter;
}

// The threshold can be left out for the If and IfNot modes, which the tests use on bools and
// triggers without one.
smt::Condition SmtCondition(uint32_t mode, uint32_t id, float threshold = 0.0f)
{
    smt::Condition condition;
    condition.mode = mode;
    condition.eventID = id;
    condition.threshold = threshold;
    return condition;
}

// clip is a position in the fixture's clips list, not an instance ID. It may name an empty entry
// or lie past the end, which is how the tests make a leaf whose clip is missing.
smt::BlendNode SmtLeaf(uint32_t clip, float duration = 1.0f)
{
    smt::BlendNode node;
    node.clipID = clip;
    node.duration = duration;
    return node;
}

// A state playing one clip (a one-leaf tree on motion set 0).
smt::State SmtClipState(uint32_t id, uint32_t clip)
{
    smt::State state;
    // One ID serves as all three names, so a request or a state info can be compared with it
    // whichever of the names it carries.
    state.nameID = state.pathID = state.fullPathID = id;
    // One entry per motion set, each an index into trees. A machine with three motion sets needs
    // three entries, which may all name the same tree.
    state.treeIndices = {0};
    state.trees = {{SmtLeaf(clip)}};
    return state;
}

// The controller and the records the controller node would keep.
class StateMachineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool is reached through static calls and outlives a fixture. Emptying it here and in
        // TearDown keeps one test from starting with connections another one left.
        PlayableConnectionsPool::Purge();
        // Every test gets the same parameters, bools, a trigger, an int and floats mixed, so a
        // parameter's place in this list differs from its place among the values of its type.
        description.parameters = {SmtParameter(kSmtShow, kinovar::kValueBool), SmtParameter(kSmtHit, kinovar::kValueTrigger),
                                  SmtParameter(kSmtTint, kinovar::kValueInt), SmtParameter(kSmtX, kinovar::kValueFloat),
                                  SmtParameter(kSmtY, kinovar::kValueFloat), SmtParameter(kSmtB, kinovar::kValueBool),
                                  SmtParameter(kSmtC, kinovar::kValueBool), SmtParameter(kSmtZ, kinovar::kValueFloat)};
    }
    // The order matters: the playables go first because they refer to the clips, then the clips,
    // and the connection pool last, when no tree is left to use it.
    void TearDown() override
    {
        Release();
        for (InstanceID id : m_Clips)
        {
            // Looked up by ID because a test may have destroyed a clip itself; the lookup then
            // finds nothing and the clip is not destroyed twice.
            if (Object* clip = InstanceIDToObject(id))
                Object::DestroySingleObject(clip);
        }
        PlayableConnectionsPool::Purge();
    }

    // Makes a clip that has a length but no curves, and appends it to clips. The order of the
    // calls therefore decides which index a leaf must use: the first clip made is 0, the second 1.
    AnimationClip* Clip(float length)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
        // An empty clip record, taken from the clip's own allocator so that it belongs to the
        // clip.
        muscle.m_Clip.Set(kinovar::CreateBlobRecord<kinovar::Clip>(&clip->GetClipAllocator()));
        // The stop time is what gives the state its length: a clip of 1.0 makes a frame of 0.1 s a
        // tenth of normalized time.
        muscle.m_StopTime = length;
        clip->SetMuscleClipSize(1);
        // Kept apart from clips, which a test may empty between cases; TearDown still finds every
        // clip made.
        m_Clips.push_back(clip->GetInstanceID());
        clips.push_back(PPtr<AnimationClip>(clip));
        return clip;
    }

    // Lays the description out and makes every machine's records.
    void Bind()
    {
        // Reads description as it is now; later changes to it do not reach the controller until
        // the next Bind. A failed ASSERT here leaves only Bind, not the test that called it.
        constant = smt::LayOutController(description, m_Constant);
        ASSERT_NE(constant, nullptr);
        memory = kinovar::CreateControllerMemory(*constant, allocator);
        ASSERT_NE(memory, nullptr);
        const kinovar::ValueArray& values = *memory->m_Values;
        // One entry per bool value, because triggers are stored among the bools. Index i of the
        // mask and index i of m_BoolValues are the same parameter, which Step relies on.
        triggerMask.assign(values.m_BoolValues.count, 0);
        for (uint32_t s = 0; s < constant->m_StateMachineArray.count; ++s)
        {
            const kinovar::StateMachineConstant& machine = *constant->m_StateMachineArray[s];
            Machine& records = m_Machines.emplace_back();
            records.output = kinovar::CreateStateMachineOutput(allocator);
            // Sized for the largest tree of the machine, so that one workspace serves whichever of
            // its states is evaluated.
            records.workspace = kinovar::CreateStateMachineWorkspace(machine.m_MotionSetCount,
                                                                     kinovar::GetLargestBlendTreeNodeCount(machine), allocator);
            for (uint32_t ms = 0; ms < machine.m_MotionSetCount; ++ms)
            {
                AnimationMixerPlayable* mixer = AnimationPlayable::Create<AnimationMixerPlayable>(allocator);
                // Two empty inputs: port 0 is for the current state and port 1 for the next one.
                mixer->SetInputConnection(nullptr, -1);
                mixer->SetInputConnection(nullptr, -1);
                records.mixers.push_back(mixer);
            }
            // Taken after the last push_back, since growth would move the array. When m_Machines
            // grows later, the vector inside each record is moved, which keeps its buffer, so the
            // pointer stays good. The output and records.mixers share this one array: an entry
            // changed through either changes for both.
            records.output->m_MotionSetMixers = records.mixers.data();
            records.output->m_MotionSetCount = uint32_t(records.mixers.size());
            records.workspace->m_ValueArrayConstant = constant->m_Values.Get();
            // All machines write to the same mask, so a trigger consumed by any of them shows
            // there. The pointer holds because the mask gets its size above and Step only
            // overwrites its entries.
            records.workspace->m_TriggerMask = triggerMask.data();
            records.workspace->m_TriggerMaskCount = uint32_t(triggerMask.size());
        }
    }
    // Gives back what Bind made, through the same allocator. It also runs before a first Bind,
    // when there are no machines and memory is null, so tests with many cases can call it at the
    // top of their loop. The laid-out constant is not touched here.
    void Release()
    {
        for (Machine& records : m_Machines)
        {
            // Walks the array the output also points to, so each entry must be a mixer again by
            // now; a test that nulled one has to put it back first.
            for (AnimationPlayable* mixer : records.mixers)
                mixer->DestroyTree(allocator);
            kinovar::DestroyStateMachineOutput(records.output, allocator);
            kinovar::DestroyStateMachineWorkspace(records.workspace, allocator);
        }
        m_Machines.clear();
        kinovar::DestroyControllerMemory(memory, allocator);
        // Cleared so that TearDown, which calls Release again after a test has done so, does not
        // destroy the same memory twice.
        memory = nullptr;
    }

    // Made anew for each machine and frame, so a test changes speed, firstEval or a request simply
    // by setting the member between steps. Fields not set here, such as the layer index and the
    // clip overrides, keep their defaults.
    kinovar::StateMachineInput Input(uint32_t machine, float dt)
    {
        kinovar::StateMachineInput input;
        input.m_DeltaTime = dt;
        input.m_Clips = &clips;
        input.m_Speed = speed;
        input.m_Values = memory->m_Values.Get();
        // requests has four entries, so a test can have at most four machines.
        input.m_GotoState = &requests[machine];
        input.m_FirstEval = firstEval;
        input.m_Sender = &sender;
        input.m_Allocator = &allocator;
        return input;
    }
    // One frame: every machine stepped, then the consumed triggers cleared.
    void Step(float dt = 0.1f)
    {
        // Starts each frame with no trigger consumed; a mark left from the frame before would
        // clear a trigger that was set again since.
        std::fill(triggerMask.begin(), triggerMask.end(), 0);
        for (uint32_t s = 0; s < m_Machines.size(); ++s)
            kinovar::EvaluateStateMachine(*constant->m_StateMachineArray[s], Input(s, dt), *m_Machines[s].output,
                                          *memory->m_StateMachineMemory[s], *m_Machines[s].workspace);
        // Runs only after the loop over the machines. Cleared inside it, a trigger consumed by
        // machine 0 would already read false when machine 1 tests it.
        for (uint32_t i = 0; i < triggerMask.size(); ++i)
        {
            if (triggerMask[i] != 0)
                memory->m_Values->m_BoolValues[i] = false;
        }
        // From now on frames count as later ones. A test that binds again and expects the messages
        // of a first evaluation has to set the member back itself.
        firstEval = kinovar::kControllerSteppedBefore;
    }

    kinovar::StateMachineMemory& Memory(uint32_t machine = 0) { return *memory->m_StateMachineMemory[machine]; }
    kinovar::StateMachineOutput& Output(uint32_t machine = 0) { return *m_Machines[machine].output; }
    kinovar::StateMachineWorkspace& Workspace(uint32_t machine = 0) { return *m_Machines[machine].workspace; }
    AnimationPlayable* MotionSet(uint32_t machine = 0, uint32_t ms = 0) { return m_Machines[machine].mixers[ms]; }
    // The state playable at a port of motion set 0, or null while the port is empty, as port 1 is
    // when no transition runs.
    AnimationPlayable* Port(int32_t port, uint32_t machine = 0) { return MotionSet(machine)->GetAnimationInput(port); }
    // The clip node of one leaf of the state at a port. Null when the port is empty, the leaf has
    // no input or the input is no clip node, so tests check it before using it.
    AnimationClipPlayable* ClipAt(int32_t port, int32_t leaf, uint32_t machine = 0)
    {
        AnimationPlayable* state = Port(port, machine);
        AnimationPlayable* node = state != nullptr ? state->GetAnimationInput(leaf) : nullptr;
        return node != nullptr && node->IsClipNode() ? static_cast<AnimationClipPlayable*>(node) : nullptr;
    }
    // The parameter's element in its part of the values.
    uint32_t Element(uint32_t id)
    {
        // The ID must be one of description.parameters, as the result is used as an index without
        // a check. The first lookup gives the place among all parameters, its m_Index the place
        // among those of one type: kSmtX is the fourth parameter but the first float.
        const int32_t index = kinovar::FindValueIndex(*constant->m_Values, id);
        return constant->m_Values->m_ValueArray[uint32_t(index)].m_Index;
    }
    // Serves triggers as well, which live among the bools: a test fires kSmtHit by setting it to
    // true. Works only after Bind, which makes the memory.
    void SetBool(uint32_t id, bool value) { memory->m_Values->m_BoolValues[Element(id)] = value; }
    bool GetBool(uint32_t id) { return memory->m_Values->m_BoolValues[Element(id)]; }
    void SetFloat(uint32_t id, float value) { memory->m_Values->m_FloatValues[Element(id)] = value; }
    void SetInt(uint32_t id, int32_t value) { memory->m_Values->m_IntValues[Element(id)] = value; }

    // Idle (clip 0) and Show (clip 1, 1 s) with one transition Idle -> Show.
    void IdleAndShow(const smt::Transition& transition)
    {
        // Each call adds two more clips while the leaves keep naming clips 0 and 1. Calling it
        // again in a loop therefore still plays the first pair.
        Clip(1.0f);
        Clip(1.0f);
        smt::StateMachine machine;
        machine.states = {SmtClipState(kSmtIdleID, 0), SmtClipState(kSmtShowID, 1)};
        machine.states[0].loop = machine.states[1].loop = true;
        // Only Idle gets the transition; Show has none and so stays current once reached. A
        // default Transition has neither an exit time nor a condition and never fires, which tests
        // use to keep Idle playing.
        machine.states[0].transitions = {transition};
        // Replaces whatever machines the description held. A test may still edit them, for example
        // add a second machine, until it calls Bind.
        description.stateMachines = {machine};
        description.layers = {smt::Layer{}};
    }

    smt::Controller description;
    // The list that the leaves' clip indices refer to. Steps get a pointer to it, so entries added
    // after Bind are seen too.
    AnimationClipVector clips;
    SmtCountingAllocator allocator;
    SmtSender sender;
    kinovar::ControllerConstant* constant = nullptr;
    kinovar::ControllerMemory* memory = nullptr;
    std::vector<uint8_t> triggerMask;
    // One request per machine. Filling one does nothing alone: m_ActiveGotoState in the machine's
    // memory has to be set as well.
    kinovar::GotoStateRequest requests[4]{};
    float speed = 1.0f;
    int32_t firstEval = kinovar::kControllerFirstStepThisFrame;

private:
    // What the controller node would keep for one machine. The pointers are plain; Release
    // destroys what they point to.
    struct Machine
    {
        kinovar::StateMachineOutput* output = nullptr;
        kinovar::StateMachineWorkspace* workspace = nullptr;
        std::vector<AnimationPlayable*> mixers;
    };
    // Holds the memory of the laid-out controller, so constant points into it and is usable as
    // long as the fixture lives.
    kinovar::memory::ChainedAllocator m_Constant;
    std::vector<Machine> m_Machines;
    std::vector<InstanceID> m_Clips;
};

// ---- Blend trees ----

class BlendTreeTest : public StateMachineTest
{
protected:
    // One state whose tree is nodes; evaluates it with the parameters set.
    const kinovar::BlendTreeOutput& Evaluate(const std::vector<smt::BlendNode>& nodes)
    {
        {
            // Each call lays out a new controller, so the one before must go first. The reference
            // returned points into the workspace and is good only until the next call: read a
            // result before evaluating again.
            Release();
            smt::StateMachine machine;
            smt::State state;
            state.treeIndices = {0};
            state.trees = {nodes};
            machine.states = {state};
            description.stateMachines = {machine};
            description.layers = {smt::Layer{}};
            Bind();
            // Set after Bind, because Bind makes new memory and with it new values.
            for (const auto& [id, value] : floats)
                SetFloat(id, value);
        }
        const kinovar::BlendTreeConstant& tree = *constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0];
        kinovar::StateMachineMotionSetWorkspace& records = Workspace().m_MotionSets[0];
        // The tree is evaluated directly and not through the state machine step, so its input is
        // connected to the controller's parameters here.
        records.m_Input->m_Constant = constant->m_Values.Get();
        records.m_Input->m_Values = memory->m_Values.Get();
        kinovar::EvaluateBlendTree(tree, *records.m_Input, *records.m_Output, *records.m_Workspace, &clips);
        return *records.m_Output;
    }
    // Turns the output's list, which has entries only for leaves that carry weight, into one
    // weight per leaf. leaves must be larger than any leaf index the tree can report.
    std::vector<float> Weights(const kinovar::BlendTreeOutput& output, uint32_t leaves)
    {
        std::vector<float> weights(leaves, 0.0f);
        // The list ends at a clip index of -1, or at the capacity when it is full, in which case
        // there is no end mark.
        for (uint32_t j = 0; j < output.m_Capacity && output.m_Leaves[j].m_ClipIndex != -1; ++j)
            weights[uint32_t(output.m_Leaves[j].m_LeafIndex)] = output.m_Leaves[j].m_Weight;
        return weights;
    }
    // The children are indices into the node list the root is put in, where the root itself is
    // node 0 and its first leaf node 1. One-dimensional blends use kSmtX alone; direct blends take
    // a parameter per child instead.
    static smt::BlendNode Root(uint32_t type, std::vector<uint32_t> children)
    {
        smt::BlendNode node;
        node.blendType = type;
        node.eventID = kSmtX;
        node.eventYID = kSmtY;
        node.children = std::move(children);
        return node;
    }
    // Parameter values for the next Evaluate. They stay set from call to call, so a test replaces
    // or clears them when the next case needs others.
    std::vector<std::pair<uint32_t, float>> floats;
};


TEST_F(BlendTreeTest, OneDimensionalWeightsInterpolateBetweenNeighbouringThresholds)
{
    // For x = 1.5 between the thresholds 1 and 2 the share of the upper child is (1.5 - 1) / (2 -
    // 1) = 0.5, the lower one gets the rest and the child at 0 nothing.
    struct Case
    {
        std::vector<float> thresholds;
        float x;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {{0.0f, 1.0f}, 0.25f, {0.75f, 0.25f}},
        {{0.0f, 1.0f}, -3.0f, {1.0f, 0.0f}},  // clamped to the first threshold
        {{0.0f, 1.0f}, 7.0f, {0.0f, 1.0f}},
        {{0.5f, 0.5f}, 0.5f, {1.0f, 1.0f}},   // equal thresholds: both at 1
        {{0.0f, 1.0f, 2.0f}, 1.5f, {0.0f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        smt::BlendNode root = Root(kinovar::kBlendSimple1D, {});
        root.thresholds = c.thresholds;
        std::vector<smt::BlendNode> nodes{root};
        for (uint32_t i = 0; i < c.thresholds.size(); ++i)
        {
            // Written to nodes[0] because root was copied into the list and no longer counts.
            // Indexed anew each time, as the push_back below may move the nodes. The + 1 skips the
            // root.
            nodes[0].children.push_back(i + 1);
            nodes.push_back(SmtLeaf(i));
        }
        floats = {{kSmtX, c.x}};
        const std::vector<float> weights = Weights(Evaluate(nodes), uint32_t(c.expected.size()));
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_FLOAT_EQ(weights[i], c.expected[i]) << "x " << c.x << " child " << i;
    }
}

TEST_F(BlendTreeTest, TwoDimensionalBlendsShareTheWeightWithoutNaN)
{
    // In the case between two directions, (0.5, 0.5) is half of (1, 0) plus half of (0, 1), which
    // leaves nothing for the centre. In the bands case the parameter lies a quarter of the way
    // from child 0 to child 1: 1 - 0.25 = 0.75 for the first and 1 - 0.75 = 0.25 for the second.
    struct Case
    {
        const char* what;
        uint32_t type;
        std::vector<Vector2f> positions;
        Vector2f parameter;
        std::vector<float> expected;
        // Used for every pair of children. 1 fits children one unit apart; 100 scales the distance
        // along each band so far, 0.25 to 25 and 0.75 to 75, that no child keeps a positive
        // weight.
        float pairMagnitudeInverse = 1.0f;
    };
    const Case cases[] = {
        {"centre at the origin", kinovar::kBlendSimpleDirectional2D, {{1, 0}, {0, 0}, {0, 1}}, {0, 0}, {0, 1, 0}},
        {"no centre", kinovar::kBlendSimpleDirectional2D, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, {0, 0}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"between two directions", kinovar::kBlendSimpleDirectional2D, {{0, 0}, {1, 0}, {0, 1}}, {0.5f, 0.5f}, {0, 0.5f, 0.5f}},
        // Both neighbours on one line through the centre: no triangle, the
        // weight stays with the centre share (here spread evenly).
        {"opposite directions", kinovar::kBlendSimpleDirectional2D, {{1, 0}, {-1, 0}}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"cartesian bands", kinovar::kBlendFreeformCartesian2D, {{0, 0}, {1, 0}}, {0.25f, 0}, {0.75f, 0.25f}},
        // Bands that exclude every child: an even share instead of 0 / 0.
        {"cartesian with no child left", kinovar::kBlendFreeformCartesian2D, {{0, 0}, {1, 0}}, {0.25f, 0}, {0.5f, 0.5f}, 100.0f},
    };
    for (const Case& c : cases)
    {
        const uint32_t n = uint32_t(c.positions.size());
        smt::BlendNode root = Root(c.type, {});
        root.positions = c.positions;
        // The tables a controller carries precomputed for its two-dimensional blends: one
        // magnitude and neighbour list per child, and n x n entries for the pairs.
        root.magnitudes.resize(n);
        root.pairVectors.resize(n * n);
        root.pairAverageMagnitudeInverses.assign(n * n, c.pairMagnitudeInverse);
        root.neighbours.resize(n);
        std::vector<smt::BlendNode> nodes{root};
        for (uint32_t i = 0; i < n; ++i)
        {
            nodes[0].magnitudes[i] = Magnitude(c.positions[i]);
            for (uint32_t j = 0; j < n; ++j)
            {
                // Row j, column i holds the vector from child i to child j. Swapping the indices
                // would flip the sign of every band. The entries with i equal to j are zero.
                nodes[0].pairVectors[j * n + i] = c.positions[j] - c.positions[i];
                // Every other child is a neighbour, so no band is left out of the weighting.
                if (j != i)
                    nodes[0].neighbours[i].push_back(j);
            }
            nodes[0].children.push_back(i + 1);
            nodes.push_back(SmtLeaf(i));
        }
        floats = {{kSmtX, c.parameter.x}, {kSmtY, c.parameter.y}};
        const std::vector<float> weights = Weights(Evaluate(nodes), n);
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_NEAR(weights[i], c.expected[i], 1e-6f) << c.what << ", child " << i;
    }
}

TEST_F(BlendTreeTest, DirectBlendingNormalizesOnlyATotalAboveOne)
{
    // With normalization, 0.8 and 0.6 add up to 1.4 and are divided by it, giving about 0.571 and
    // 0.429. Without it they stay as they are, although the total is above 1.
    struct Case
    {
        std::vector<float> parameters;
        bool normalized;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {{0.8f, 0.6f}, true, {0.8f / 1.4f, 0.6f / 1.4f}},
        {{0.8f, 0.6f}, false, {0.8f, 0.6f}},
        // The negative parameter counts in the total (1.0: not above 1).
        {{0.8f, 0.6f, -0.4f}, true, {0.8f, 0.6f, 0.0f}},
    };
    // One parameter per child in child order, so a case can have at most three.
    const uint32_t ids[] = {kSmtX, kSmtY, kSmtZ};
    for (const Case& c : cases)
    {
        smt::BlendNode root = Root(kinovar::kBlendDirect, {});
        root.normalizedBlendValues = c.normalized;
        std::vector<smt::BlendNode> nodes{root};
        // Filled again child by child below; without the clear, values of the case before would be
        // applied too.
        floats.clear();
        for (uint32_t i = 0; i < c.parameters.size(); ++i)
        {
            nodes[0].children.push_back(i + 1);
            // Runs parallel to children: entry i is the parameter that weighs child i.
            nodes[0].directEventIDs.push_back(ids[i]);
            nodes.push_back(SmtLeaf(i));
            floats.emplace_back(ids[i], c.parameters[i]);
        }
        const kinovar::BlendTreeOutput& output = Evaluate(nodes);
        const std::vector<float> weights = Weights(output, uint32_t(c.expected.size()));
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_FLOAT_EQ(weights[i], c.expected[i]);
    }
}

TEST_F(BlendTreeTest, LeavesReportDurationSpeedAndTheirPlaceAmongAllLeaves)
{
    Clip(2.0f);
    Clip(1.0f);
    smt::BlendNode root = Root(kinovar::kBlendSimple1D, {1, 2});
    root.thresholds = {0.0f, 1.0f};
    floats = {{kSmtX, 0.25f}};
    const kinovar::BlendTreeOutput& blended = Evaluate({root, SmtLeaf(0), SmtLeaf(1)});
    EXPECT_FLOAT_EQ(blended.m_Duration, 1.75f);  // 0.75 x 2 s + 0.25 x 1 s

    // A weightless first leaf has no entry; the second keeps leaf index 1.
    // "m_Duration" 0 plays at speed 1 (and adds no length: duration 1).
    floats = {{kSmtX, 1.0f}};
    const kinovar::BlendTreeOutput& last = Evaluate({root, SmtLeaf(0), SmtLeaf(1, 0.0f)});
    // The leaf index counts all leaves of the tree, while m_Leaves holds only weighted ones, so
    // entry 0 can belong to leaf 1. State playables need the leaf index to put a weight on the
    // right input.
    EXPECT_EQ(last.m_Leaves[0].m_LeafIndex, 1);
    EXPECT_EQ(last.m_Leaves[0].m_ClipIndex, 1);
    EXPECT_FLOAT_EQ(last.m_Leaves[0].m_SpeedFactor, 1.0f);
    // One leaf carries all the weight, so the end mark follows directly after its entry.
    EXPECT_EQ(last.m_Leaves[1].m_ClipIndex, -1);
    EXPECT_FLOAT_EQ(last.m_Duration, 0.0f);

    // kSmtX is still 1, so only the second leaf counts. Its 1 s clip stretched by 2 lasts 2 s and
    // so plays at speed 1 / 2.
    const kinovar::BlendTreeOutput& slow = Evaluate({root, SmtLeaf(0), SmtLeaf(1, 2.0f)});
    EXPECT_FLOAT_EQ(slow.m_Leaves[0].m_SpeedFactor, 0.5f);
    EXPECT_FLOAT_EQ(slow.m_Duration, 2.0f);
}

// ---- Transitions and conditions ----

TEST(StateMachineTransitionTest, ExitTimesFireWhenTheNormalizedTimeCrossesThem)
{
    // Times are normalized, 1 being one pass of the state. The overshoot is how far the current
    // time lies past the exit time: 0.6 - 0.5 = 0.1, and for 1.4 -> 1.6 the same once the whole
    // loop is taken off.
    struct Case
    {
        float exitTime;
        float previous, current;
        bool fires;
        float overshoot;
    };
    const Case cases[] = {
        {0.5f, 0.4f, 0.6f, true, 0.1f},
        {0.5f, 1.4f, 1.6f, true, 0.1f},   // every loop
        {0.5f, 0.6f, 0.8f, false, 0.0f},
        {1.0f, 0.9f, 1.1f, true, 0.1f},   // across the wrap (second test)
        {2.0f, 1.9f, 2.1f, true, 0.1f},
        {2.0f, 2.9f, 3.1f, false, 0.0f},  // above 1: once, no wrapping
    };
    // Empty, since none of these transitions has a condition that would read a value.
    kinovar::ValueArray values;
    for (const Case& c : cases)
    {
        kinovar::TransitionConstant transition;
        transition.m_HasExitTime = true;
        transition.m_ExitTime = c.exitTime;
        // Starts at -1 so that the 0 expected from the cases that do not fire must have been
        // written by the call.
        float overshoot = -1.0f;
        EXPECT_EQ(kinovar::TestTransition(transition, nullptr, values, c.current, c.previous, overshoot), c.fires)
            << c.exitTime << ": " << c.previous << " -> " << c.current;
        EXPECT_NEAR(overshoot, c.overshoot, 1e-5f);
    }
    // No exit time and no condition: such a transition never fires, even over a step that would
    // cross 0.5.
    kinovar::TransitionConstant never;
    float overshoot = 0.0f;
    EXPECT_FALSE(kinovar::TestTransition(never, nullptr, values, 0.6f, 0.4f, overshoot));
}

// Each case by itself (EvaluateCondition) and as the one condition of a
// transition the step searches, on the frame that builds the state and on
// the one-clip frames after it.
TEST_F(StateMachineTest, ConditionsTestTheirParameterByType)
{
    // holds is worked out for the values set in the loop: kSmtTint 3, kSmtShow true, kSmtX 0.5 and
    // kSmtB left false.
    struct Case
    {
        uint32_t mode, id;
        float threshold;
        bool holds;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A mode that does not belong to the parameter's type is false, not an error: If on an int of
    // 3, Greater on a bool, and both Equals and NotEqual on a float. An unknown parameter is false
    // too. Against NaN only NotEqual on the int holds, as every other comparison with NaN fails.
    const Case cases[] = {
        {kinovar::kConditionEquals, kSmtTint, 3.0f, true},     {kinovar::kConditionNotEqual, kSmtTint, 3.0f, false},
        {kinovar::kConditionNotEqual, kSmtTint, 4.0f, true},   {kinovar::kConditionGreater, kSmtTint, 2.5f, true},
        {kinovar::kConditionLess, kSmtTint, 3.5f, true},       {kinovar::kConditionLess, kSmtTint, 3.0f, false},
        {kinovar::kConditionNotEqual, kSmtTint, nan, true},    {kinovar::kConditionEquals, kSmtTint, nan, false},
        {kinovar::kConditionIf, kSmtTint, 0.0f, false},        {kinovar::kConditionIf, kSmtShow, 0.0f, true},
        {kinovar::kConditionIfNot, kSmtShow, 0.0f, false},     {kinovar::kConditionIfNot, kSmtB, 0.0f, true},
        {kinovar::kConditionGreater, kSmtShow, 0.0f, false},   {kinovar::kConditionIf, kSmtB, 0.0f, false},
        {kinovar::kConditionGreater, kSmtX, 0.2f, true},       {kinovar::kConditionLess, kSmtX, 0.2f, false},
        {kinovar::kConditionLess, kSmtX, 0.7f, true},          {kinovar::kConditionGreater, kSmtX, nan, false},
        {kinovar::kConditionEquals, kSmtX, 0.5f, false},       {kinovar::kConditionNotEqual, kSmtX, 0.2f, false},
        {kinovar::kConditionExitTime, kSmtShow, 0.0f, false},  {kinovar::kConditionIf, 0xDEAD, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " on " << c.id << " against " << c.threshold);
        // Frees the records of the case before; Bind below makes new ones for this case.
        Release();
        smt::Transition transition;
        transition.conditions = {SmtCondition(c.mode, c.id, c.threshold)};
        transition.destination = 1;
        // Half of the 1 s state, so the cross-fade still runs after three frames of 0.1 s. With a
        // length of 0 it would be over at once and m_InTransition would be false for conditions
        // that hold as well.
        transition.duration = 0.5f;
        IdleAndShow(transition);
        Bind();
        // After Bind, since the values live in the memory it makes.
        SetInt(kSmtTint, 3);
        SetBool(kSmtShow, true);
        SetFloat(kSmtX, 0.5f);
        kinovar::ConditionConstant condition;
        condition.m_ConditionMode = c.mode;
        condition.m_EventID = c.id;
        condition.m_EventThreshold = c.threshold;
        EXPECT_EQ(kinovar::EvaluateCondition(condition, constant->m_Values.Get(), *memory->m_Values), c.holds);
        for (int frame = 0; frame < 3; ++frame)
            Step();
        // The state has this one transition, so being in a transition means that its condition
        // held.
        EXPECT_EQ(Memory().m_InTransition, c.holds);
    }
}

TEST_F(StateMachineTest, ATriggerIsClearedOnlyAfterEveryMachineConsumedIt)
{
    smt::Transition onHit;
    onHit.conditions = {SmtCondition(kinovar::kConditionIf, kSmtHit)};
    onHit.destination = 1;
    IdleAndShow(onHit);
    // A copy of the first machine, so both wait for the same trigger and need it in the same
    // frame.
    description.stateMachines.push_back(description.stateMachines[0]);
    smt::Layer second;
    // Layer 1 runs machine 1; a default layer runs machine 0.
    second.stateMachine = 1;
    description.layers.push_back(second);
    Bind();
    SetBool(kSmtHit, true);
    Step();
    EXPECT_EQ(Memory(0).m_CurrentStateIndex, 1u);  // zero-length transitions complete at once
    EXPECT_EQ(Memory(1).m_CurrentStateIndex, 1u);
    EXPECT_FALSE(GetBool(kSmtHit));
}

TEST_F(StateMachineTest, ATriggerOfATransitionThatDidNotFireStaysSet)
{
    smt::Transition both;
    // All conditions must hold. The trigger is set but kSmtShow is false, so the first condition
    // passes and the second stops the transition; only a transition that fires may consume its
    // triggers.
    both.conditions = {SmtCondition(kinovar::kConditionIf, kSmtHit), SmtCondition(kinovar::kConditionIf, kSmtShow)};
    both.destination = 1;
    IdleAndShow(both);
    Bind();
    SetBool(kSmtHit, true);
    Step();
    EXPECT_FALSE(Memory().m_InTransition);
    EXPECT_TRUE(GetBool(kSmtHit));
}

// ---- Cross-fades ----

TEST_F(StateMachineTest, AFixedCrossFadeBlendsThePortsAndPromotesTheNextState)
{
    smt::Transition toShow;
    toShow.conditions = {SmtCondition(kinovar::kConditionIf, kSmtShow)};
    toShow.destination = 1;
    // In seconds, because the duration is fixed. Each frame adds 0.1 / 0.25 = 0.4 to the weight of
    // the next state: 0, 0.4, 0.8, and the fourth frame would reach 1.2, which completes the
    // transition.
    toShow.duration = 0.25f;
    toShow.hasFixedDuration = true;
    IdleAndShow(toShow);
    Bind();

    // The first step builds the current state's playables, so port 0 is empty before it.
    Step();
    EXPECT_EQ(Output().m_CurrentStateMessages, uint32_t(kStateMessagesEntered));  // the first evaluation
    ASSERT_NE(ClipAt(0, 0), nullptr);
    EXPECT_EQ(ClipAt(0, 0)->GetClip(), static_cast<AnimationClip*>(clips[0]));
    Step();
    EXPECT_EQ(Output().m_CurrentStateMessages, uint32_t(kStateMessagesUpdated));

    SetBool(kSmtShow, true);
    // The frame that fires builds the next state at port 1 but does not advance the blend yet, so
    // nothing jumps.
    Step();  // fires: the next state enters at weight 0
    EXPECT_TRUE(Memory().m_InTransition);
    EXPECT_EQ(Memory().m_NextStateIndex, 1u);
    EXPECT_FLOAT_EQ(MotionSet()->GetInputWeight(1), 0.0f);
    EXPECT_FLOAT_EQ(MotionSet()->GetInputWeight(0), 1.0f);
    EXPECT_EQ(Output().m_NextStateMessages, uint32_t(kStateMessagesEntered));
    ASSERT_NE(ClipAt(1, 0), nullptr);
    EXPECT_EQ(ClipAt(1, 0)->GetClip(), static_cast<AnimationClip*>(clips[1]));
    // The clip node carries the same messages as the output, as clips need them to tell when their
    // state enters or leaves.
    EXPECT_EQ(ClipAt(1, 0)->GetStateMessages(), uint32_t(kStateMessagesEntered));
    EXPECT_EQ(ClipAt(1, 0)->GetStateInfo().shortNameHash, int32_t(kSmtShowID));

    for (float expected : {0.4f, 0.8f})
    {
        Step();
        EXPECT_NEAR(MotionSet()->GetInputWeight(1), expected, 1e-5f);
        EXPECT_NEAR(MotionSet()->GetInputWeight(0), 1.0f - expected, 1e-5f);
        EXPECT_EQ(Output().m_NextStateMessages, uint32_t(kStateMessagesUpdated));
        EXPECT_TRUE(Memory().m_InTransition);
    }
    // Show is current in the memory from this frame on, while its playables stay at port 1 and
    // Idle's at port 0, so that Idle's clip nodes can still carry the message that the state was
    // left.
    Step();  // the transition completes
    EXPECT_FALSE(Memory().m_InTransition);
    EXPECT_EQ(Memory().m_CurrentStateIndex, 1u);
    EXPECT_EQ(Memory().m_ExitStateIndex, 0u);
    EXPECT_EQ(Output().m_CurrentStateMessages, uint32_t(kStateMessagesLeft));
    EXPECT_EQ(ClipAt(0, 0)->GetStateMessages(), uint32_t(kStateMessagesLeft));
    EXPECT_NEAR(Memory().m_CurrentStatePreviousTime, 0.3f, 1e-5f);  // Show's time, 3 frames on

    Step();  // Show moves to port 0
    EXPECT_EQ(ClipAt(0, 0)->GetClip(), static_cast<AnimationClip*>(clips[1]));
    // Port 1 is free again for the next transition.
    EXPECT_EQ(Port(1), nullptr);
    EXPECT_EQ(Output().m_CurrentStateMessages, uint32_t(kStateMessagesUpdated));
    EXPECT_NEAR(ClipAt(0, 0)->GetTime(), 0.4f, 1e-5f);

    // No state change, no allocation.
    const int allocations = allocator.allocations;
    // Show loops and has no transition, so these frames change nothing but times and must do with
    // the nodes and records already made.
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(allocator.allocations, allocations);
}

TEST_F(StateMachineTest, AnExitTimeOvershootCarriesIntoTheNextState)
{
    smt::Transition atExit;
    atExit.destination = 1;
    atExit.hasExitTime = true;
    // Chosen between two frames, so that the crossing leaves a rest: the fifth frame ends at 0.5,
    // which is 0.05 past it.
    atExit.exitTime = 0.45f;
    atExit.duration = 0.5f;
    IdleAndShow(atExit);
    Bind();
    // The clip lasts 1 s, so seconds and normalized time are the same here and four frames end at
    // 0.4.
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_FALSE(Memory().m_InTransition);
    Step();  // 0.4 -> 0.5 crosses 0.45
    EXPECT_TRUE(Memory().m_InTransition);
    // The next state starts with the rest of the frame and not with a whole frame or with 0;
    // otherwise its timing would depend on how the frames fall.
    EXPECT_NEAR(Memory().m_NextStatePreviousTime, 0.05f, 1e-5f);
    // The transition counts as started at the exit time, not at the end of the frame that noticed
    // it.
    EXPECT_FLOAT_EQ(Memory().m_TransitionStartTime, 0.45f);
}

// A, B, C: A's transitions 0 (-> C on "c") and 1 (-> B on "b"), each a long
// cross-fade interruptible from its source in list order.
class StateMachineInterruptionTest : public StateMachineTest
{
protected:
    // Leaves the machine bound and state A entered, so each test only sets parameters and steps.
    void SetUp() override
    {
        StateMachineTest::SetUp();
        for (float length : {1.0f, 1.0f, 1.0f})
            Clip(length);
        smt::StateMachine machine;
        machine.states = {SmtClipState(1, 0), SmtClipState(2, 1), SmtClipState(3, 2)};
        // The order is the point: C's transition comes first and so has index 0, B's has index 1.
        // The destinations are state indices, 2 for C and 1 for B.
        for (auto [destination, id] : {std::pair<uint32_t, uint32_t>{2, kSmtC}, {1, kSmtB}})
        {
            smt::Transition transition;
            transition.conditions = {SmtCondition(kinovar::kConditionIf, id)};
            transition.destination = destination;
            // Ten times the length of the clip, so no cross-fade completes within the few frames
            // of a test.
            transition.duration = 10.0f;
            transition.interruptionSource = kinovar::kInterruptionSource;
            // With ordered interruption only a transition listed before the running one may
            // interrupt it: 0 can interrupt 1, but 1 cannot interrupt 0.
            transition.orderedInterruption = true;
            machine.states[0].transitions.push_back(transition);
        }
        description.stateMachines = {machine};
        description.layers = {smt::Layer{}};
        Bind();
        Step();
    }
};

TEST_F(StateMachineInterruptionTest, AnEarlierTransitionOfTheSourceInterrupts)
{
    // Starts the later transition, index 1, so that index 0 is still free to interrupt it.
    SetBool(kSmtB, true);
    Step();
    ASSERT_EQ(Memory().m_TransitionIndex, 1);
    SetBool(kSmtC, true);
    Step();
    // Two flags with different lifetimes: m_Interrupted is true only in the frame of the
    // interruption, m_InInterruptedTransition for as long as the new transition runs.
    EXPECT_TRUE(Output().m_Interrupted);
    EXPECT_TRUE(Memory().m_InInterruptedTransition);
    EXPECT_EQ(Memory().m_NextStateIndex, 2u);
    EXPECT_EQ(Memory().m_TransitionIndex, 0);
    EXPECT_NE(dynamic_cast<AnimationPosePlayable*>(Port(0)), nullptr);  // the interrupted blend, frozen
    EXPECT_EQ(ClipAt(1, 0)->GetClip(), static_cast<AnimationClip*>(clips[2]));
    Step();
    EXPECT_FALSE(Output().m_Interrupted);
    EXPECT_TRUE(Memory().m_InInterruptedTransition);
}

TEST_F(StateMachineInterruptionTest, ALaterTransitionOfTheSourceDoesNotInterrupt)
{
    SetBool(kSmtC, true);
    Step();
    ASSERT_EQ(Memory().m_TransitionIndex, 0);
    SetBool(kSmtB, true);
    Step();
    EXPECT_FALSE(Output().m_Interrupted);
    EXPECT_EQ(Memory().m_NextStateIndex, 2u);
    // Port 0 still holds state A's own mixer. After an interruption there would be a pose playable
    // in its place.
    EXPECT_NE(dynamic_cast<AnimationMixerPlayable*>(Port(0)), nullptr);
}

// ---- Selectors ----

TEST_F(StateMachineTest, SelectorsLeadToAStateOrToStateZero)
{
    // All three states play the same clip, since only the index that the resolution returns
    // matters here.
    smt::StateMachine machine;
    machine.states = {SmtClipState(1, 0), SmtClipState(2, 0), SmtClipState(3, 0)};
    auto selector = [](bool entry, uint32_t path, std::vector<smt::SelectorTransition> transitions) {
        smt::Selector s;
        s.isEntry = entry;
        s.fullPathID = path;
        s.transitions = std::move(transitions);
        return s;
    };
    auto to = [](uint32_t destination, std::vector<smt::Condition> conditions) {
        smt::SelectorTransition t;
        t.destination = destination;
        t.conditions = std::move(conditions);
        return t;
    };
    // Destinations from 30000 on name selectors by position, so 30001 is the second one.
    // Transitions are tried in order and the first that holds wins, which is why the unconditional
    // one comes after the one on kSmtB.
    machine.selectors = {
        selector(true, 0xABC, {to(2, {SmtCondition(kinovar::kConditionIf, kSmtB)}), to(1, {})}),  // 30000
        selector(false, 0xDEF, {to(2, {SmtCondition(kinovar::kConditionIf, kSmtC)})}),            // 30001: fails
        selector(true, 0x111, {to(30003, {})}),                                                   // 30002 <-> 30003
        selector(true, 0x222, {to(30002, {})}),
    };
    description.stateMachines = {machine};
    description.layers = {smt::Layer{}};
    Clip(1.0f);
    Bind();
    // Without behaviours the sender would have no one to notify; the checks on sent below need
    // this.
    sender.behaviours = true;
    kinovar::StateMachineInput input = Input(0, 0.1f);
    // Any value other than the default shows that the layer is taken from the input and passed on.
    input.m_LayerIndex = 3;
    kinovar::StateMachineMemory& m = Memory();

    // The resolution changes this type on its way: from 1 to 3 through an entry selector, to 5
    // through an exit one. It is set back to 1 before the exit case, which would otherwise start
    // from the value left by the entry case.
    m.m_TransitionType = 1;
    EXPECT_EQ(kinovar::ResolveDestination(*constant->m_StateMachineArray[0], 30000, input, m, Workspace()), 1u);
    EXPECT_EQ(m.m_TransitionType, 3u);
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].hash, 0xABCu);
    EXPECT_EQ(sender.sent[0].layer, 3);
    EXPECT_EQ(sender.sent[0].message, uint32_t(kStateMessageStateMachineEnter));

    // Now the first transition holds and leads to state 2 before the unconditional one is reached.
    SetBool(kSmtB, true);
    EXPECT_EQ(kinovar::ResolveDestination(*constant->m_StateMachineArray[0], 30000, input, m, Workspace()), 2u);

    m.m_TransitionType = 1;
    // kSmtC is false, so no transition of the selector holds and the result is state 0.
    EXPECT_EQ(kinovar::ResolveDestination(*constant->m_StateMachineArray[0], 30001, input, m, Workspace()), 0u);
    EXPECT_EQ(m.m_TransitionType, 5u);
    EXPECT_EQ(sender.sent.back().message, uint32_t(kStateMessageStateMachineExit));

    // The two selectors lead only to each other, with no condition to stop them. The resolution
    // has to end by itself and falls back to state 0.
    EXPECT_EQ(kinovar::ResolveDestination(*constant->m_StateMachineArray[0], 30002, input, m, Workspace()), 0u);

    // A behaviour that unbinds the node ends the resolution.
    sender.unbindOnSend = true;
    // kSmtB is still true, so the same call gave 2 before. The 0 comes from the node being unbound
    // by the message of the first selector.
    EXPECT_EQ(kinovar::ResolveDestination(*constant->m_StateMachineArray[0], 30000, input, m, Workspace()), 0u);
}

// ---- Goto requests ----

TEST_F(StateMachineTest, AGotoRequestRestartsTheCurrentStateOrStaysPending)
{
    IdleAndShow(smt::Transition{});
    Bind();
    // Moves Idle to 0.5, so that a restart can be told from a state that just plays on.
    for (int i = 0; i < 5; ++i)
        Step();
    ASSERT_NEAR(Memory().m_CurrentStatePreviousTime, 0.5f, 1e-5f);

    requests[0] = kinovar::GotoStateRequest{0xDEAD, 0.0f, 0.0f, 0.0f, 0.0f, false};
    // Arms the request. The step clears the flag only when it has found the state, so a request
    // for an unknown one is looked up again every frame.
    Memory().m_ActiveGotoState = true;
    Step();
    EXPECT_TRUE(Memory().m_ActiveGotoState);  // no such state: still waiting
    EXPECT_FALSE(Memory().m_InTransition);

    // Only the request is replaced; the flag is still set from the failed one.
    requests[0] = kinovar::GotoStateRequest{kSmtIdleID, 0.0f, 0.0f, 0.0f, 0.0f, false};
    Step();
    EXPECT_FALSE(Memory().m_ActiveGotoState);
    EXPECT_FALSE(Memory().m_InTransition);  // a zero-length dynamic transition completes at once
    EXPECT_EQ(Memory().m_CurrentStateIndex, 0u);
    // The frame that takes the request puts the state at the requested time without advancing it;
    // the next frame adds the first 0.1.
    EXPECT_NEAR(Memory().m_CurrentStatePreviousTime, 0.0f, 1e-5f);
    Step();
    EXPECT_NEAR(Memory().m_CurrentStatePreviousTime, 0.1f, 1e-5f);
}

TEST_F(StateMachineTest, SpeedZeroHoldsTheStateWithAnInfiniteDuration)
{
    IdleAndShow(smt::Transition{});
    Bind();
    Step();
    // After one normal frame, so the state has a time of 0.1 to hold.
    speed = 0.0f;
    Step();
    Step();
    // The 1 s length divided by a speed of 0. Time must stand still all the same and not turn into
    // NaN.
    EXPECT_TRUE(std::isinf(Memory().m_CurrentStateDuration));
    EXPECT_NEAR(Memory().m_CurrentStatePreviousTime, 0.1f, 1e-6f);
}

// ---- State playables ----

TEST_F(StateMachineTest, EveryLeafGetsAClipNodeSoWeightsLandOnTheirOwnInputs)
{
    clips.push_back(PPtr<AnimationClip>());  // clip 0 is missing
    AnimationClip* present = Clip(1.0f);
    smt::BlendNode root;
    root.eventID = kSmtX;
    root.children = {1, 2};
    root.thresholds = {0.0f, 1.0f};
    smt::State state;
    state.nameID = 1;
    state.treeIndices = {0};
    state.trees = {{root, SmtLeaf(0), SmtLeaf(1)}};
    smt::StateMachine machine;
    machine.states = {state};
    description.stateMachines = {machine};
    description.layers = {smt::Layer{}};
    Bind();
    // All the weight goes to the second leaf, whose clip is present.
    SetFloat(kSmtX, 1.0f);
    Step();
    AnimationPlayable* mixer = Port(0);
    // The missing clip still takes up an input. If its leaf were passed over, the second clip
    // would sit at input 0 and the weight for leaf 1 would miss it.
    ASSERT_EQ(mixer->GetInputCount(), 2);
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(0), 0.0f);
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(1), 1.0f);
    EXPECT_EQ(ClipAt(0, 0)->GetClip(), nullptr);
    EXPECT_EQ(ClipAt(0, 1)->GetClip(), present);
}

// The state's speed parameter reaches its clip nodes the same way whether
// the state is one clip or a blend of two; a parameter ID the controller
// lacks leaves the state's own speed.
TEST_F(StateMachineTest, StateParametersDriveTheClipNodesOfEveryTreeShape)
{
    // time is where one frame of 0.1 s leaves the 1 s state: 0.2 at speed 2, and 0.1 when the
    // speed parameter is unknown.
    struct Case
    {
        const char* name;
        bool blend;
        uint32_t speedID;
        float time;
    };
    const Case cases[] = {
        {"one clip", false, kSmtX, 0.2f},
        {"a blend of two", true, kSmtX, 0.2f},
        {"an unknown speed parameter", false, 999, 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Release();
        // The leaves name clips 0 and 1, which have to be the two made for this case. The older
        // clips are still destroyed in TearDown.
        clips.clear();
        // Step has changed this in the case before; without the reset the state would not count as
        // entered below.
        firstEval = kinovar::kControllerFirstStepThisFrame;
        Clip(1.0f);
        Clip(1.0f);
        smt::State state = SmtClipState(kSmtIdleID, 0);
        if (c.blend)
        {
            smt::BlendNode root;
            // kSmtY is 0, so the first leaf gets the full weight and ClipAt(0, 0) is the clip that
            // plays in both shapes.
            root.eventID = kSmtY;
            root.children = {1, 2};
            root.thresholds = {0.0f, 1.0f};
            state.trees = {{root, SmtLeaf(0), SmtLeaf(1)}};
        }
        state.speedParamID = c.speedID;
        smt::StateMachine machine;
        machine.states = {state};
        description.stateMachines = {machine};
        description.layers = {smt::Layer{}};
        Bind();
        SetFloat(kSmtX, 2.0f);
        SetFloat(kSmtY, 0.0f);
        Step();
        EXPECT_NEAR(Memory().m_CurrentStatePreviousTime, c.time, 1e-6f);
        AnimationClipPlayable* node = ClipAt(0, 0);
        ASSERT_NE(node, nullptr);
        EXPECT_NEAR(node->GetTime(), c.time, 1e-6f);
        EXPECT_EQ(node->GetStateInfo().speedMultiplier, c.speedID == kSmtX ? 2.0f : 1.0f);
        EXPECT_EQ(node->GetStateMessages(), uint32_t(kStateMessagesEntered));
        Step();
        // The same node as before the step: a frame without a state change moves the existing node
        // on and does not build a new one.
        EXPECT_NEAR(node->GetTime(), 2.0f * c.time, 1e-6f);
        EXPECT_EQ(node->GetStateMessages(), uint32_t(kStateMessagesUpdated));
    }
}

// A leaf whose clip is missing keeps its node, which gets no time and no
// state messages, while the state itself plays on.
TEST_F(StateMachineTest, AMissingClipsNodeGetsNoTimesOrMessages)
{
    Clip(1.0f);
    smt::StateMachine machine;
    // The list has one clip, so index 7 lies past its end.
    machine.states = {SmtClipState(kSmtIdleID, 7)};
    description.stateMachines = {machine};
    description.layers = {smt::Layer{}};
    Bind();
    Step();
    Step();
    AnimationClipPlayable* node = ClipAt(0, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetClip(), nullptr);
    EXPECT_EQ(node->GetStateMessages(), uint32_t(kStateMessageNone));
    EXPECT_EQ(node->GetTime(), 0.0);
    EXPECT_EQ(Output().m_CurrentStateMessages, uint32_t(kStateMessagesUpdated));
    // The state's own time does not depend on the node: two frames give 0.2.
    EXPECT_NEAR(Memory().m_CurrentStatePreviousTime, 0.2f, 1e-6f);
}

TEST_F(StateMachineTest, ALiveOverrideReplacesAClipOfTheList)
{
    IdleAndShow(smt::Transition{});
    AnimationClip* replacement = Clip(1.0f);
    AnimationClip* gone = Clip(1.0f);
    Bind();
    // Each entry pairs the ID of a listed clip with the clip to play in its place.
    const kinovar::ClipOverride overrides[] = {
        {clips[0].GetInstanceID(), PPtr<AnimationClip>(replacement)},
        {clips[1].GetInstanceID(), PPtr<AnimationClip>(gone)},
    };
    // Destroyed after the override was made, so the second entry names a clip that no longer
    // exists and has to be ignored.
    Object::DestroySingleObject(gone);
    kinovar::StateMachineInput input = Input(0, 0.1f);
    input.m_ClipOverrides = overrides;
    input.m_ClipOverrideCount = 2;
    const kinovar::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    // Built directly, without a step. The current state's slot is port 0 and the next state's is
    // port 1, which is where the checks look.
    kinovar::BuildStatePlayables(*machine.m_StateConstantArray[0], input, Output(), kinovar::kCurrentStateSlot);
    kinovar::BuildStatePlayables(*machine.m_StateConstantArray[1], input, Output(), kinovar::kNextStateSlot);
    EXPECT_EQ(ClipAt(0, 0)->GetClip(), replacement);
    EXPECT_EQ(ClipAt(1, 0)->GetClip(), static_cast<AnimationClip*>(clips[1]));
}

// A state keeps the pace of its listed clip while a live override plays
// another in its place: the override's node is placed at the state's
// normalized time in its own seconds.
TEST_F(StateMachineTest, AnOverriddenClipPlaysAtTheListedClipsPace)
{
    IdleAndShow(smt::Transition{});
    AnimationClip* longer = Clip(2.0f);
    Bind();
    const kinovar::ClipOverride overrides[] = {{clips[0].GetInstanceID(), PPtr<AnimationClip>(longer)}};
    const kinovar::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    // Stepped by hand because Step makes its own input, which has no overrides. firstEval
    // therefore has to be advanced here too.
    for (int frame = 0; frame < 2; ++frame)
    {
        kinovar::StateMachineInput input = Input(0, 0.1f);
        input.m_ClipOverrides = overrides;
        input.m_ClipOverrideCount = 1;
        kinovar::EvaluateStateMachine(machine, input, Output(), Memory(), Workspace());
        firstEval = kinovar::kControllerSteppedBefore;
    }
    ASSERT_EQ(ClipAt(0, 0)->GetClip(), longer);
    EXPECT_NEAR(Memory().m_CurrentStatePreviousTime, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(Memory().m_CurrentStateDuration, 1.0f);
    // Two frames put the 1 s state at 0.2 of its length, and 0.2 of the 2 s override is 0.4 s.
    // Taking the state's seconds as they are would give 0.2.
    EXPECT_NEAR(ClipAt(0, 0)->GetTime(), 0.4f, 1e-6f);
}
// A motion set without a mixer (a layer whose mixer could not be made) is
// passed over when a frame resets and marks the clip nodes: the motion sets
// after it get their messages as the first one does.
TEST_F(StateMachineTest, AMotionSetWithoutAMixerLeavesTheLaterOnesMarked)
{
    smt::Transition toShow;
    toShow.conditions = {SmtCondition(kinovar::kConditionIf, kSmtShow)};
    toShow.destination = 1;
    IdleAndShow(toShow);
    smt::StateMachine& machine = description.stateMachines[0];
    // Changed before Bind, which makes one mixer per motion set. The set without a mixer is the
    // middle one, so there is one before it and one after it to compare.
    machine.motionSetCount = 3;
    for (smt::State& state : machine.states)
        state.treeIndices = {0, 0, 0};
    Bind();
    // Kept to be put back at the end: the output's array is the fixture's own list of mixers, so
    // nulling the entry takes it out of both.
    AnimationPlayable* missing = MotionSet(0, 1);
    Output().m_MotionSetMixers[1] = nullptr;

    const struct
    {
        bool show;
        int32_t port;
        // What the clip node at the port must carry after the step of that frame. The third frame
        // still finds Idle at port 0, the fourth finds Show there.
        uint32_t messages;
    } frames[] = {
        {false, 0, kStateMessagesEntered},
        {false, 0, kStateMessagesUpdated},
        {true, 0, kStateMessagesLeft},  // the zero-length transition fires and completes
        {true, 0, kStateMessagesUpdated},  // Show, moved to port 0
    };
    for (const auto& frame : frames)
    {
        SetBool(kSmtShow, frame.show);
        Step();
        // Set 1 has no mixer to look at; set 2 is the one that would miss its messages if the walk
        // stopped at the gap.
        for (uint32_t ms : {0u, 2u})
        {
            AnimationPlayable* state = MotionSet(0, ms)->GetAnimationInput(frame.port);
            ASSERT_NE(state, nullptr);
            ASSERT_TRUE(state->GetAnimationInput(0)->IsClipNode());
            EXPECT_EQ(static_cast<AnimationClipPlayable*>(state->GetAnimationInput(0))->GetStateMessages(), frame.messages)
                << "motion set " << ms << ", frame " << (&frame - frames);
        }
    }
    // Release destroys every mixer in this array, so the entry has to be whole again before
    // TearDown; otherwise the call would go through a null pointer and the mixer would leak.
    Output().m_MotionSetMixers[1] = missing;
}
}
