// The controller node over controllers from the test builder: parameters and
// their result codes, layers and their weights, goto requests, triggers
// consumed by two machines, state queries, rebinding. Frames of 0.1 s
// through StepStateMachines, as an Animator drives the node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Director/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Director/PlayableConnectionsPool.h"
#include "Runtime/Director/Playables/AnimationClipPlayable.h"
#include "Runtime/Director/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Director/StateMachine/StateMachine.h"
#include "tools/DataBuilder/ControllerBuilder.h"
#include "tests/Support/LogCapture.h"

namespace
{
namespace cpt = controller_builder;

// The first four are parameter IDs, the other three state name IDs. CptState also takes the two
// values after a state's ID, so a new state needs three consecutive values that no other state
// uses.
enum : uint32_t
{
    kCptSpeed = 201,
    kCptTinter = 202,
    kCptShow = 203,
    kCptHit = 204,
    kCptIdle = 0x1D1E,
    kCptShowState = 0x5E0,
    kCptTinted = 0x717,
};

cpt::Parameter CptParameter(uint32_t id, uint32_t type)
{
    cpt::Parameter parameter;
    parameter.id = id;
    parameter.type = type;
    return parameter;
}

// Builds a looping state whose only tree is a single leaf. Its name, path and full path IDs are
// id, id + 1 and id + 2, three different values, so a test can tell which of them a call matched
// or returned. For kCptIdle the full path ID is kCptIdle + 2.
cpt::State CptState(uint32_t id, uint32_t clip, std::vector<cpt::Transition> transitions = {})
{
    cpt::State state;
    state.nameID = id;
    state.pathID = id + 1;
    state.fullPathID = id + 2;
    state.loop = true;
    // Indexed by motion set, with an index into trees as the value: motion set 0 plays tree 0. A
    // test that raises motionSetCount has to extend this list for every state.
    state.treeIndices = {0};
    cpt::BlendNode leaf;
    leaf.clipID = clip;
    // Not the clip's length in seconds: the leaves that play the 4 s clip use 1.0 too, and the
    // layer test expects a state of 4 s from one of them.
    leaf.duration = 1.0f;
    state.trees = {{leaf}};
    state.transitions = std::move(transitions);
    return state;
}

// Makes a transition with a single condition. The destination is an index into the machine's
// states, not a state ID. The threshold matters to comparing conditions such as Equals; the If
// conditions leave it at 0.
cpt::Transition CptOn(uint32_t mode, uint32_t id, uint32_t destination, float threshold = 0.0f)
{
    cpt::Transition transition;
    cpt::Condition condition;
    condition.mode = mode;
    condition.eventID = id;
    condition.threshold = threshold;
    transition.conditions = {condition};
    transition.destination = destination;
    return transition;
}

// Idle -> Show on "show", Idle -> Tinted on "tinter" == 3, Idle -> Show on
// the trigger "hit"; clips 0 (1 s), 1 (1 s), 2 (4 s).
cpt::StateMachine CptMachine()
{
    cpt::StateMachine machine;
    // The order counts: the destinations 1 and 2 are positions in this list, and tests expect the
    // same numbers in m_CurrentStateIndex. Tests also edit states[0].transitions[0], the one on
    // "show". The last two states have no transitions, so a machine that reaches them stays until
    // a goto request.
    machine.states = {CptState(kCptIdle, 0,
                               {CptOn(kinovar::kConditionIf, kCptShow, 1), CptOn(kinovar::kConditionEquals, kCptTinter, 2, 3.0f),
                                CptOn(kinovar::kConditionIf, kCptHit, 1)}),
                      CptState(kCptShowState, 1), CptState(kCptTinted, 2)};
    return machine;
}

// Holds a controller description, the node under test and every object made for them. SetUp leaves
// the node unbound so that a test can edit the description first; Controller() lays it out as it
// stands at that moment. Edits made after Bind() reach the node only through another Bind() or a
// new controller constant.
class ControllerPlayableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayableConnectionsPool::Purge();
        // The position in m_Clips is the clip ID that the blend leaves use, so the order of these
        // lengths has to match the clips named in CptMachine.
        for (float length : {1.0f, 1.0f, 4.0f})
            m_Clips.push_back(NewClip(length));
        description.parameters = {CptParameter(kCptSpeed, kinovar::kValueFloat), CptParameter(kCptTinter, kinovar::kValueInt),
                                  CptParameter(kCptShow, kinovar::kValueBool), CptParameter(kCptHit, kinovar::kValueTrigger)};
        description.stateMachines = {CptMachine()};
        description.layers = {cpt::Layer{}};
        node = AnimationPlayable::Create<AnimatorControllerPlayable>(m_Allocator);
    }
    void TearDown() override
    {
        // The node goes first, as it may still be bound to one of the controllers, and the
        // controllers go before the clips they refer to. Controllers that a later Bind() replaced
        // are still in the list and are destroyed here as well.
        node->ReleaseScriptingHandle();
        node->DestroyTree(m_Allocator);
        for (AnimatorController* controller : m_Controllers)
            Object::DestroySingleObject(controller);
        for (AnimationClip* clip : m_Clips)
            Object::DestroySingleObject(clip);
        PlayableConnectionsPool::Purge();
    }

    // Makes a clip with just enough muscle data to have a length, which is set through the stop
    // time. The clip record comes from the clip's own allocator. The caller takes the clip over;
    // the fixture keeps its clips in m_Clips.
    static AnimationClip* NewClip(float length)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
        muscle.m_Clip.Set(kinovar::CreateBlobRecord<kinovar::Clip>(&clip->GetClipAllocator()));
        muscle.m_StopTime = length;
        clip->SetMuscleClipSize(1);
        return clip;
    }
    // A clip the test destroyed gives its place to a new one of its length.
    void ReplaceClip(AnimationClip* gone, float length)
    {
        // Only compares the pointer and never reads through it, so it may run after the clip was
        // destroyed. Without the replacement, TearDown would destroy the same clip twice and the
        // next Controller() would refer to a dead object.
        for (AnimationClip*& clip : m_Clips)
        {
            if (clip == gone)
                clip = NewClip(length);
        }
    }
    // Lays out a new controller from the current description and fills clip slot i with
    // m_Clips[i], which is how a leaf's clipID finds its clip. The fixture keeps ownership, so
    // tests must not destroy the result.
    AnimatorController* Controller()
    {
        AnimatorController* controller = cpt::NewAnimatorController(description, "Controller", uint32_t(m_Clips.size()));
        for (size_t i = 0; i < m_Clips.size(); ++i)
            controller->GetAnimationClips()[i] = PPtr<AnimationClip>(m_Clips[i]);
        m_Controllers.push_back(controller);
        return controller;
    }
    void Bind() { node->SetController(Controller()); }
    // One whole frame: what a test reads afterwards is the state after both the step and FrameEnd.
    // Neither PrepareFrame nor PrepareEvaluation runs here; tests that depend on them call them
    // directly.
    void Step(float dt = 0.1f)
    {
        node->StepStateMachines(dt);
        node->FrameEnd();
    }
    // Dereferences the result unchecked, so the node must be bound and the layer must exist. Tests
    // call it anew each time instead of keeping the reference, since rebinding can replace the
    // memory.
    kinovar::StateMachineMemory& Machine(int32_t layer = 0) { return *node->GetLayerStateMachineMemory(layer); }

    cpt::Controller description;
    AnimatorControllerPlayable* node = nullptr;

private:
    kinovar::memory::KinovarAllocator m_Allocator{kMemAnimation};
    std::vector<AnimationClip*> m_Clips;
    std::vector<AnimatorController*> m_Controllers;
};

TEST_F(ControllerPlayableTest, ParameterCallsAnswerTheirResultCodes)
{
    // These start away from the defaults, so the checks below show that a getter writes false or 0
    // even when it reports that nothing is bound.
    bool flag = true;
    float number = 5.0f;
    int32_t integer = 5;
    EXPECT_EQ(node->SetBool(kCptShow, true), uint32_t(kParameterNotBound));  // unbound
    EXPECT_EQ(node->GetBool(kCptShow, flag), uint32_t(kParameterNotBound));
    EXPECT_FALSE(flag);
    EXPECT_EQ(node->GetFloat(kCptSpeed, number), uint32_t(kParameterNotBound));
    EXPECT_EQ(number, 0.0f);
    EXPECT_EQ(node->GetInteger(kCptTinter, integer), uint32_t(kParameterNotBound));
    EXPECT_EQ(integer, 0);

    Bind();
    EXPECT_EQ(node->SetBool(kCptShow, true), uint32_t(kParameterDone));
    EXPECT_EQ(node->GetBool(kCptShow, flag), uint32_t(kParameterDone));
    EXPECT_TRUE(flag);
    // The ID exists but belongs to a float, which gives a different code from an ID the controller
    // doesn't have, as on the next line.
    EXPECT_EQ(node->SetBool(kCptSpeed, true), uint32_t(kParameterWrongType));
    EXPECT_EQ(node->SetInteger(0xDEAD, 1), uint32_t(kParameterMissing));
    EXPECT_EQ(node->SetFloat(kCptSpeed, 2.5f), uint32_t(kParameterDone));
    EXPECT_EQ(node->GetFloat(kCptSpeed, number), uint32_t(kParameterDone));
    EXPECT_EQ(number, 2.5f);
    // Numbers aren't converted between types: a float for an int parameter is refused, and the
    // parameter can still be set as an integer afterwards.
    EXPECT_EQ(node->SetFloat(kCptTinter, 1.0f), uint32_t(kParameterWrongType));
    EXPECT_EQ(node->SetInteger(kCptTinter, 7), uint32_t(kParameterDone));
    EXPECT_EQ(node->GetInteger(kCptTinter, integer), uint32_t(kParameterDone));
    EXPECT_EQ(integer, 7);
    EXPECT_EQ(node->SetTrigger(kCptHit), uint32_t(kParameterDone));
    EXPECT_EQ(node->ResetTrigger(kCptHit), uint32_t(kParameterDone));
    // A trigger can be read as a bool. The flag is still true from the earlier read, so false here
    // has to come from the reset trigger.
    EXPECT_EQ(node->GetBool(kCptHit, flag), uint32_t(kParameterDone));
    EXPECT_FALSE(flag);
    EXPECT_EQ(node->SetTrigger(kCptTinter), uint32_t(kParameterWrongType));
}

TEST_F(ControllerPlayableTest, BindingBuildsTheLayerTreeWithoutMarkingTheGraphChanged)
{
    // No step follows, so everything checked here is the work of binding alone. The motion set
    // mixer already has its two ports, 0 for the current state and 1 for the next one of a
    // cross-fade, but they stay empty until a step attaches state nodes.
    Bind();
    AnimationLayerMixerPlayable* layers = node->GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(node->GetAnimationInput(0), layers);
    ASSERT_EQ(layers->GetInputCount(), 1);
    AnimationPlayable* mixer = layers->GetAnimationInput(0);
    EXPECT_EQ(mixer, node->GetMotionSetMixer(0, 0));
    EXPECT_EQ(mixer->GetInputCount(), 2);
    EXPECT_EQ(mixer->GetInput(0), nullptr);
    EXPECT_EQ(mixer->GetInput(1), nullptr);
    EXPECT_FALSE(node->IsGraphChanged());
    EXPECT_TRUE(node->IsBound());
}

// Preparing the node clears the graph-changed flag of every node a step
// attached: the first state's, and a cross-fade's next state's some frames
// later, after preparations that had nothing to clear.
TEST_F(ControllerPlayableTest, PreparingClearsTheFlagsOfWhatEachStepAttached)
{
    // The transition on "show". At 0.5 s it outlasts a 0.1 s frame, so the node is still in
    // transition after the step and the next state's nodes are attached beside the first's.
    description.stateMachines[0].states[0].transitions[0].duration = 0.5f;
    Bind();
    AnimationPlayableEvaluationConstant constant;
    kinovar::AnimationPlayableOutput output;
    Step();
    EXPECT_TRUE(node->IsGraphChanged()) << "the first state's nodes";
    node->PrepareEvaluation(constant, output);
    EXPECT_FALSE(node->IsGraphChanged());
    for (int frame = 0; frame < 2; ++frame)
    {
        Step();
        node->PrepareEvaluation(constant, output);
        EXPECT_FALSE(node->IsGraphChanged());
    }
    ASSERT_EQ(node->SetBool(kCptShow, true), uint32_t(kParameterDone));
    Step();
    ASSERT_TRUE(node->IsInTransition(0));
    EXPECT_TRUE(node->IsGraphChanged()) << "the next state's nodes";
    node->PrepareEvaluation(constant, output);
    EXPECT_FALSE(node->IsGraphChanged());
}

TEST_F(ControllerPlayableTest, AChangedConstantRebindsAtTheNextPrepareFrame)
{
    // The pointer is kept because the test later changes the constant of this same controller,
    // without another SetController. The node has to notice the change by itself in PrepareFrame.
    AnimatorController* controller = Controller();
    node->SetController(controller);
    Step();
    const kinovar::ControllerMemory* before = node->GetControllerMemory();
    description.layers.push_back(cpt::Layer{});
    controller->SetControllerConstant(cpt::LayOutController(description, controller->GetControllerAllocator()));
    PlayerFrameInfo frame{1, 0.1, 0.0, 1.0f, 0, 0};
    node->PrepareFrame(frame);
    EXPECT_NE(node->GetControllerMemory(), before);
    EXPECT_EQ(node->GetLayerCount(), 2);
    EXPECT_EQ(node->GetLayerMixer()->GetInputCount(), 2);
}

TEST_F(ControllerPlayableTest, LayersGetTheirWeightsBlendingAndTiming)
{
    // Three layers over two machines: layer 0 plays motion set 0 of machine 0, layer 1 is additive
    // on machine 1, and layer 2 is synchronized, playing motion set 1 of machine 0.
    description.stateMachines.push_back(CptMachine());
    description.stateMachines[0].motionSetCount = 2;
    for (cpt::State& state : description.stateMachines[0].states)
    {
        // The synchronized motion set plays the long clip.
        state.treeIndices = {0, 1};
        cpt::BlendNode leaf;
        leaf.clipID = 2;
        leaf.duration = 1.0f;
        state.trees.push_back({leaf});
    }
    // Zero on purpose: the weight of 1.0 expected for layer 0 below can't then come from its
    // default.
    description.layers[0].defaultWeight = 0.0f;
    cpt::Layer additive;
    additive.stateMachine = 1;
    additive.blendingMode = kinovar::kLayerBlendingAdditive;
    additive.defaultWeight = 0.5f;
    cpt::Layer synced;
    synced.motionSet = 1;
    synced.defaultWeight = 1.0f;
    description.layers.push_back(additive);
    description.layers.push_back(synced);
    Bind();
    Step();
    AnimationLayerMixerPlayable* layers = node->GetLayerMixer();
    EXPECT_FLOAT_EQ(layers->GetInputWeight(0), 1.0f);  // layer 0 whatever its default
    EXPECT_FLOAT_EQ(layers->GetInputWeight(1), 0.5f);
    EXPECT_FALSE(layers->GetLayerInfo(0).m_Additive);
    EXPECT_TRUE(layers->GetLayerInfo(1).m_Additive);
    // Without "affects timing" the synchronized 4 s clip does not stretch the
    // state: one second, as motion set 0 plays.
    EXPECT_FLOAT_EQ(Machine(0).m_CurrentStateDuration, 1.0f);

    // The edit takes effect through the second Bind(). The synchronized layer has weight 1.0, and
    // the state now lasts the full 4 s of its clip instead of 1 s.
    description.layers[2].syncedLayerAffectsTiming = true;
    Bind();
    Step();
    EXPECT_FLOAT_EQ(Machine(0).m_CurrentStateDuration, 4.0f);

    // The controller has three layers, so 2 is the last valid index and 5 is refused with a
    // message.
    LogCapture log;
    EXPECT_FALSE(node->ValidateLayerIndex(5));
    EXPECT_EQ(LogCapture::CountMessages("Invalid Layer Index '5'"), 1);
    EXPECT_TRUE(node->ValidateLayerIndex(2));
}

TEST_F(ControllerPlayableTest, GotoRequestsPlayRestartOrAreRefused)
{
    cpt::Layer synced;
    synced.motionSet = 1;
    description.stateMachines[0].motionSetCount = 2;
    // The -1 gives motion set 1 no tree. The second layer is here only to be a synchronized one,
    // which must refuse goto requests.
    for (cpt::State& state : description.stateMachines[0].states)
        state.treeIndices = {0, -1};
    description.layers.push_back(synced);
    Bind();
    // Moves the state's time away from 0, so that going on and restarting at 0 give different
    // times below.
    for (int i = 0; i < 5; ++i)
        Step();
    const float playing = Machine().m_CurrentStatePreviousTime;
    // Passed as the time, this means that the request names none.
    const float minusInfinity = -std::numeric_limits<float>::infinity();

    // The state that plays, without a time: it goes on.
    EXPECT_TRUE(node->GotoState(kCptIdle + 2, 0, minusInfinity, 0.0f, 0.0f));
    Step();
    EXPECT_NEAR(Machine().m_CurrentStatePreviousTime, playing + 0.1f, 1e-5f);
    // With a time: it restarts there.
    EXPECT_TRUE(node->GotoState(kCptIdle, 0, 0.0f, 0.0f, 0.0f));
    // The request is carried out in this step. The frame that restarts the state leaves it at the
    // requested time, 0, without adding its own 0.1 s.
    Step();
    EXPECT_NEAR(Machine().m_CurrentStatePreviousTime, 0.0f, 1e-5f);

    // Layer -1 finds the layer of the state; ID 0 is layer 0 without a search.
    EXPECT_TRUE(node->GotoState(kCptTinted, -1, 0.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(Machine().m_CurrentStateIndex, 2u);
    EXPECT_TRUE(node->GotoState(0, -1, 0.5f, 0.0f, 0.0f));
    // No step has run since the request, so it's still pending.
    EXPECT_TRUE(Machine().m_ActiveGotoState);

    LogCapture log;
    EXPECT_FALSE(node->GotoState(0xDEAD, -1, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(LogCapture::CountMessages("Animator.GotoState: State could not be found"), 1);
    // Drops the pending request from above, so the last check shows that a refused request leaves
    // none behind.
    Machine().m_ActiveGotoState = false;
    EXPECT_FALSE(node->GotoState(kCptShowState, 1, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(LogCapture::CountMessages("Calling Animator.GotoState on Synchronize layer"), 1);
    EXPECT_FALSE(Machine().m_ActiveGotoState);
}

TEST_F(ControllerPlayableTest, TwoMachinesConsumeOneTriggerInAFrame)
{
    // Both machines test the same trigger in their first state. The first one to take it must not
    // reset it before the second has seen it in the same frame.
    description.stateMachines.push_back(CptMachine());
    cpt::Layer second;
    second.stateMachine = 1;
    description.layers.push_back(second);
    Bind();
    Step();
    ASSERT_EQ(node->SetTrigger(kCptHit), uint32_t(kParameterDone));
    Step();
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 1u);
    EXPECT_EQ(Machine(1).m_CurrentStateIndex, 1u);
    bool hit = true;
    node->GetBool(kCptHit, hit);
    EXPECT_FALSE(hit);
}

TEST_F(ControllerPlayableTest, AnUnusedTriggerStaysSet)
{
    // Only a transition whose other condition fails tests the trigger.
    description.stateMachines[0].states[0].transitions = {CptOn(kinovar::kConditionIf, kCptHit, 1)};
    description.stateMachines[0].states[0].transitions[0].conditions.push_back(
        cpt::Condition{kinovar::kConditionIf, kCptShow, 0.0f, 0.0f});
    Bind();
    node->SetTrigger(kCptHit);
    Step();
    bool hit = false;
    node->GetBool(kCptHit, hit);
    EXPECT_TRUE(hit);
    EXPECT_EQ(Machine().m_CurrentStateIndex, 0u);
}

TEST_F(ControllerPlayableTest, StateInfoDescribesTheCurrentState)
{
    Bind();
    Step();
    Step();
    AnimatorStateInfo info;
    ASSERT_TRUE(node->GetStateInfo(0, 0, info));
    EXPECT_EQ(info.shortNameHash, int32_t(kCptIdle));
    EXPECT_EQ(info.nameHash, int32_t(kCptIdle + 1));
    EXPECT_EQ(info.fullPathHash, int32_t(kCptIdle + 2));
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_EQ(info.loop, 1);
    // Two frames of 0.1 s in a state of 1 s: 0.2 / 1.0 = 0.2. The first frame after binding
    // already counts.
    EXPECT_NEAR(info.normalizedTime, 0.2f, 1e-5f);
    EXPECT_FALSE(node->GetStateInfo(0, 1, info));  // no transition
    EXPECT_FALSE(node->IsInTransition(0));
}

TEST_F(ControllerPlayableTest, ADestroyedControllerLeavesTheNodeUnbound)
{
    AnimatorController* controller = Controller();
    node->SetController(controller);
    Step();
    ASSERT_TRUE(node->IsBound());
    // Null takes the layer tree down: input 0 loses its mixer and the layer count falls to 0.
    node->SetController(nullptr);
    EXPECT_FALSE(node->IsBound());
    EXPECT_EQ(node->GetInputCount(), 1);  // the emptied port stays
    EXPECT_EQ(node->GetAnimationInput(0), nullptr);
    Step();  // nothing to step
    EXPECT_EQ(node->GetLayerCount(), 0);
}
// The clip of the playing state is destroyed with nothing telling the node
// (its controller links no clips): the clip node finds it gone and the
// state plays on as one whose clip is missing, in both the one-clip frame
// and the cross-fade's.
TEST_F(ControllerPlayableTest, AClipDestroyedUnderItsPlayingNodeReadsAsMissing)
{
    // Both passes share the node and the description, so each sets the duration explicitly and
    // ends by unbinding. The next pass lays out a new controller, which picks up the replacement
    // clip.
    for (bool crossFade : {false, true})
    {
        SCOPED_TRACE(crossFade ? "cross-fading" : "one clip");
        description.stateMachines[0].states[0].transitions[0].duration = crossFade ? 0.5f : 0.0f;
        node->SetController(Controller());
        // The second frame plays on undisturbed, as the frames before a
        // destroy usually do.
        Step();
        Step();
        if (crossFade)
        {
            ASSERT_EQ(node->SetBool(kCptShow, true), uint32_t(kParameterDone));
            Step();
            ASSERT_TRUE(node->IsInTransition(0));
        }
        AnimationPlayable* mixer = node->GetMotionSetMixer(0, 0);
        // Port 1 holds the state being faded in, port 0 the current one. Input 0 of the state's
        // node is the clip node of its single leaf.
        const int32_t port = crossFade ? 1 : 0;
        AnimationClipPlayable* clipNode = static_cast<AnimationClipPlayable*>(mixer->GetAnimationInput(port)->GetAnimationInput(0));
        AnimationClip* playing = clipNode->GetClip();
        ASSERT_NE(playing, nullptr);
        const double before = clipNode->GetTime();
        Object::DestroySingleObject(playing);
        // Either pass destroys a 1 s clip: clip 0 of Idle, or clip 1 of Show when cross-fading.
        ReplaceClip(playing, 1.0f);
        // The cross-fade has run for at most 0.4 s of its 0.5 s after these frames, so the clip
        // node is still the next state's in port 1.
        for (int frame = 0; frame < 3; ++frame)
            Step();
        EXPECT_EQ(clipNode->GetClip(), nullptr);
        EXPECT_EQ(clipNode->GetTime(), before);  // no times placed
        EXPECT_EQ(clipNode->GetStateMessages(), uint32_t(kStateMessageNone));
        node->SetController(nullptr);
    }
}

// A recorded frame restored while the playing state's one clip ran
// undisturbed: the restore clears the state playables, and the step after
// playback builds them again and places the clip at the recorded time,
// although the machine's memory sits where it sat before.
TEST_F(ControllerPlayableTest, ARestoredFrameBuildsThePlayingStateAgain)
{
    Bind();
    // Done before recording, so that the controller memory is one block of m_FlatSize bytes that
    // memcpy can take whole.
    node->FlattenMemory();
    for (int frame = 0; frame < 2; ++frame)
        Step();
    const size_t size = size_t(node->GetMemory()->m_FlatSize);
    ASSERT_NE(size, 0u);
    // Words of 64 bits keep the copy aligned for the cast back to ControllerMemory. The size is
    // rounded up: 20 bytes would take (20 + 7) / 8 = 3 words.
    std::vector<uint64_t> recording((size + 7) / 8);
    std::memcpy(recording.data(), node->GetControllerMemory(), size);
    // Takes the live state on to 0.5 s, past the recorded 0.2 s. Had the restore not taken effect,
    // the step at the end would give 0.6 s instead of 0.3 s.
    for (int frame = 0; frame < 3; ++frame)
        Step();
    const kinovar::ControllerMemory* before = node->GetControllerMemory();

    ASSERT_TRUE(node->RestoreMemory(*reinterpret_cast<const kinovar::ControllerMemory*>(recording.data())));
    ASSERT_EQ(node->GetControllerMemory(), before);  // restored in place
    AnimationPlayable* mixer = node->GetMotionSetMixer(0, 0);
    EXPECT_EQ(mixer->GetAnimationInput(0), nullptr);
    // Ends playback by hand, so that the next step runs the machine from the restored memory.
    node->GetControllerMemory()->m_InPlayback = false;
    Step();
    AnimationPlayable* state = mixer->GetAnimationInput(0);
    ASSERT_NE(state, nullptr);
    AnimationClipPlayable* clipNode = static_cast<AnimationClipPlayable*>(state->GetAnimationInput(0));
    ASSERT_NE(clipNode, nullptr);
    EXPECT_NE(clipNode->GetClip(), nullptr);
    EXPECT_NEAR(clipNode->GetTime(), 0.3, 1e-5);  // the recorded 0.2 s and this frame's 0.1 s
    EXPECT_EQ(mixer->GetInputWeight(0), 1.0f);
}
}
