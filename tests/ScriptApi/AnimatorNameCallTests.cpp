// The Animator's calls by name from C# (AnimatorNameCalls in
// Support/StateMachineBehaviourFixtures.cs), frame by frame on the driven
// clock: names hashed as the controller's parameter and state IDs are,
// parameters that take a transition at the next frame, Play by a state's
// hash, and Rebind binding the controller's curves again (to a child added
// since: every change of the controller itself rebinds on its own).
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Director/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Director/PlayableConnectionsPool.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Transform/Transform.h"
#include "tools/DataBuilder/ControllerBuilder.h"
#include "tests/ScriptApi/ScriptFramesTest.h"

namespace
{
// The controller's parameters, its states and the expected values all get their IDs here, so they
// agree with each other by construction; the test of the managed hash ties them to the C# side.
uint32_t NameCallID(const char* name)
{
    return uint32_t(Animator::StringToHash(name, std::strlen(name)));
}

// A 1 s clip; with a height, its one binding holds the local position of
// the child "Panel" at (0, height, 0).
AnimationClip* NameCallClip(float height = -1.0f)
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
    kinovar::memory::ChainedAllocator& blocks = clip->GetClipAllocator();
    kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&blocks);
    muscle.m_Clip.Set(data);
    muscle.m_StopTime = 1.0f;
    muscle.m_LoopTime = true;
    clip->SetMuscleClipSize(1);
    // The default of -1 leaves the clip without curves or bindings, while a height of 0 still
    // makes a binding.
    if (height >= 0.0f)
    {
        kinovar::DenseClip& dense = data->m_DenseClip;
        // Three curves (x, y, z) over two frames need 3 * 2 = 6 samples, stored frame by frame.
        // Height 2 gives 0 2 0 0 2 0: i % 3 == 1 picks y in both frames, so the position is the
        // same at any time in the clip.
        dense.m_CurveCount = 3;
        dense.m_FrameCount = 2;
        dense.m_SampleRate = 1.0f;
        kinovar::ResizeBlobArray(dense.m_SampleArray, 6, &blocks);
        for (uint32_t i = 0; i < 6; ++i)
            dense.m_SampleArray[i] = i % 3 == 1 ? height : 0.0f;
        GenericBinding binding;
        // The path is relative to the animator's object, so only a child named "Panel" directly
        // below it matches.
        binding.path = ComputeNameHash("Panel");
        binding.attribute = 1;  // local position
        binding.classID = kClassTransform;
        clip->GetGenericBindings().push_back(binding);
    }
    // Called last, once the curves, the sizes and the binding are all in place.
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}

class AnimatorNameCallTest : public ScriptFramesTest
{
protected:
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        PlayableConnectionsPool::Purge();
    }
    void TearDown() override
    {
        // The pool is purged while the base fixture is still up, the reverse of the order in
        // SetUp.
        PlayableConnectionsPool::Purge();
        ScriptFramesTest::TearDown();
    }

    // Idle (state 0), Show (1) when bool "show" is set, Tint (2) when int
    // "tinter" equals 3; every state plays clip 0 (holding "Panel" at
    // height 2) of two.
    static AnimatorController* NameController()
    {
        namespace cb = controller_builder;
        cb::Controller description;
        cb::Parameter show;
        show.id = NameCallID("show");
        show.type = kinovar::kValueBool;
        cb::Parameter tinter;
        tinter.id = NameCallID("tinter");
        tinter.type = kinovar::kValueInt;
        description.parameters = {show, tinter};
        cb::StateMachine machine;
        for (const char* name : {"Idle", "Show", "Tint"})
        {
            cb::State state;
            // All three IDs are the hash of the bare name, so a lookup by any of them finds the
            // state from "Show" alone.
            state.nameID = state.pathID = state.fullPathID = NameCallID(name);
            state.treeIndices = {0};
            cb::BlendNode leaf;
            // An index into the controller's clip list, where slot 0 gets the clip with the
            // height.
            leaf.clipID = 0;
            leaf.duration = 1.0f;
            state.trees = {{leaf}};
            state.loop = true;
            machine.states.push_back(state);
        }
        cb::Condition ifShow;
        // Only the event is named here; mode and threshold stay at the builder's defaults, unlike
        // the equality test below.
        ifShow.eventID = show.id;
        cb::Condition tintIsThree;
        tintIsThree.mode = kinovar::kConditionEquals;
        tintIsThree.eventID = tinter.id;
        tintIsThree.threshold = 3.0f;
        cb::Transition toShow;
        toShow.conditions = {ifShow};
        // Destinations are indices into machine.states, so they depend on the order of the names
        // in the loop above.
        toShow.destination = 1;
        cb::Transition toTint;
        toTint.conditions = {tintIsThree};
        toTint.destination = 2;
        // Only Idle has ways out. An animator that reached Show or Tint stays there, which lets
        // the test below run more frames without the state changing.
        machine.states[0].transitions = {toShow, toTint};
        description.stateMachines = {machine};
        description.layers = {cb::Layer{}};
        AnimatorController* controller = cb::NewAnimatorController(description, "ByName", 2);
        // Both slots are filled before AwakeFromLoad. The second clip has no curves and no state
        // plays it.
        controller->GetAnimationClips()[0] = PPtr<AnimationClip>(NameCallClip(2.0f));
        controller->GetAnimationClips()[1] = PPtr<AnimationClip>(NameCallClip());
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
    static Animator* NameAnimator(AnimatorController* controller)
    {
        GameObject* go = CreateGameObjectWithComponents("Named", "Transform", nullptr);
        Animator* animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
        animator->SetRuntimeAnimatorController(controller);
        return animator;
    }
    static kinovar::StateMachineMemory& NameMachine(Animator& animator)
    {
        // Nothing is checked for null, so the animator must have its controller playable by now.
        // The tests ask again for each check instead of keeping the reference over a frame.
        return *animator.GetControllerPlayable()->GetLayerStateMachineMemory(0);
    }
    static void Call(const char* method, Animator& animator, int32_t value = -1)
    {
        ScriptingInvocation invocation(ManagedTestClass("AnimatorNameCalls"), method);
        invocation.Arguments().AddObject(GetOrCreateScriptingWrapper(&animator));
        // A negative value means the managed method takes the animator alone, so a negative number
        // can't be passed through here.
        if (value >= 0)
            invocation.Arguments().AddInt(value);
        invocation.Invoke();
    }
    static int32_t Hash(const char* name)
    {
        ScriptingInvocation invocation(ManagedTestClass("AnimatorNameCalls"), "Hash");
        invocation.Arguments().AddObject(name != nullptr ? ScriptingStringNew(name) : nullptr);
        ScriptingObject* boxed = invocation.Invoke();
        // The managed int comes back boxed. -1 stands for no result, which differs from the 0
        // expected for empty and null names.
        return boxed != nullptr ? *static_cast<int32_t*>(ScriptingObjectUnbox(boxed)) : -1;
    }
};

TEST_F(AnimatorNameCallTest, NamesHashAsTheControllersIDs)
{
    // The fixed number pins the managed hash by itself; the last line compares it with the native
    // one, cast because the managed hash is signed.
    EXPECT_EQ(Hash("abc"), 891568578);
    EXPECT_EQ(Hash(""), 0);
    EXPECT_EQ(Hash(nullptr), 0);
    EXPECT_EQ(Hash("Show"), int32_t(NameCallID("Show")));
}

TEST_F(AnimatorNameCallTest, ParametersSetByNameTakeTheirTransitionsAtTheNextFrame)
{
    AnimatorController* controller = NameController();
    Animator* shown = NameAnimator(controller);
    Animator* tinted = NameAnimator(controller);
    // One frame before any call, so both animators have been evaluated and rest in Idle.
    Frame(0.1);
    TakeCalls();

    Call("Show", *shown);
    // 2 is set first to show that the transition tests for equality with 3, not merely for a
    // changed parameter.
    Call("Tint", *tinted, 2);
    EXPECT_EQ(NameMachine(*shown).m_CurrentStateIndex, 0u) << "nothing moves before the frame";
    Frame(0.1);
    EXPECT_EQ(NameMachine(*shown).m_CurrentStateIndex, 1u);
    EXPECT_EQ(NameMachine(*tinted).m_CurrentStateIndex, 0u) << "2 is not 3";
    Call("Tint", *tinted, 3);
    Frame(0.1);
    EXPECT_EQ(NameMachine(*tinted).m_CurrentStateIndex, 2u);

    // Play by the state's hash restarts Show from its start.
    Frame(0.1);
    Frame(0.1);
    // Three frames of 0.1 s have run since Show was entered, about 0.3 of its 1 s clip. Without
    // that head start the time near 0 after the restart would prove nothing.
    EXPECT_GT(NameMachine(*shown).m_CurrentStatePreviousTime, 0.25f);
    Call("RestartShow", *shown);
    Frame(0.1);
    EXPECT_EQ(NameMachine(*shown).m_CurrentStateIndex, 1u);
    // The state index is 1 before and after the restart, so only the time shows that Play did
    // anything.
    EXPECT_NEAR(NameMachine(*shown).m_CurrentStatePreviousTime, 0.0f, 1e-5f);
    TakeCalls();
}

TEST_F(AnimatorNameCallTest, RebindBindsTheCurvesToAChildAddedSince)
{
    Animator* animator = NameAnimator(NameController());
    // This frame has to come before "Panel" exists, so that the curves are bound while there is
    // nothing to bind to.
    Frame(0.1);
    GameObject* panel = CreateGameObjectWithComponents("Panel", "Transform", nullptr);
    Transform& transform = panel->GetTransform();
    transform.SetParent(&animator->GetGameObject().GetTransform());
    Frame(0.1);
    // The clip would hold y at 2. It is still 0 after a full frame, so parenting the child didn't
    // bind the curves.
    EXPECT_FLOAT_EQ(transform.GetLocalPosition().y, 0.0f) << "bound before the child came";
    Call("Rebind", *animator);
    Frame(0.1);
    // Idle plays the clip with height 2, and both of its frames hold that value, so the time
    // reached doesn't matter.
    EXPECT_FLOAT_EQ(transform.GetLocalPosition().y, 2.0f);
    TakeCalls();
}
}
