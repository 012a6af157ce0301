// State machine behaviours of a controller node and an Animator's event
// handlers, in the script host: the
// look-up rule of their messages, clones and shared behaviours, messages
// sent by the node (a throwing method logged, the next behaviour still
// called), the node's managed shell for four-parameter methods. The
// behaviour classes are tests/ScriptApi/Support/StateMachineBehaviourFixtures.cs.
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Director/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/AvatarMemory.h"
#include "Runtime/Director/PlayableConnectionsPool.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tools/DataBuilder/ControllerBuilder.h"
#include "tests/Animator/Support/RigBuilder.h"
#include "tests/ScriptApi/ScriptFramesTest.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Serves as name, path and full path ID of the state, as the key of its behaviour range and as the
// hashes in Info(). These must agree, or a message finds no behaviours. Scripts log it in decimal,
// as 334462.
constexpr uint32_t kBehaviourStateID = 0x51A7E;

// Drives controller nodes directly, without an Animator or an evaluation pass: a test builds a
// controller, makes nodes from it and sends them messages by hand. The fixture destroys the nodes
// at the end.
class StateMachineBehaviourTest : public ScriptFramesTest
{
protected:
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        // Purged before and after each test so that connections pooled by one test are not carried
        // into the next.
        PlayableConnectionsPool::Purge();
    }
    void TearDown() override
    {
        // The behaviours and the scripting handle go first because both calls need a live node,
        // which DestroyTree then frees. A test may already have destroyed a node's behaviours, so
        // the first call also has to accept a node that has none left.
        for (AnimatorControllerPlayable* node : m_Nodes)
        {
            node->DestroyStateMachineBehaviours();
            node->ReleaseScriptingHandle();
            node->DestroyTree(m_Allocator);
        }
        PlayableConnectionsPool::Purge();
        ScriptFramesTest::TearDown();
    }

    // A persistent behaviour asset of the class.
    MonoBehaviour* Behaviour(const char* className)
    {
        // Builds the object the way a load from disk would: produced, marked persistent, given its
        // script instance, and only then awakened. The instance has to exist by the time
        // AwakeFromLoad runs.
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetIsPersistent(true);
        behaviour->CreateInstanceForClass(ManagedTestClass(className), nullptr);
        behaviour->AwakeFromLoad(kDidLoadFromDisk);
        return behaviour;
    }
    // One state whose behaviours are the given ones, in order (a null entry is
    // a reference that does not resolve).
    AnimatorController* Controller(const std::vector<MonoBehaviour*>& behaviours)
    {
        controller_builder::Controller description;
        controller_builder::StateMachine machine;
        controller_builder::State state;
        state.nameID = state.pathID = state.fullPathID = kBehaviourStateID;
        // The description holds no blend trees, so the state plays no motion; EventController
        // below uses index 0 for its one tree.
        state.treeIndices = {-1};
        machine.states = {state};
        description.stateMachines = {machine};
        description.layers = {controller_builder::Layer{}};
        AnimatorController* controller = controller_builder::NewAnimatorController(description);
        // A message finds its behaviours in two steps: the state's key gives a range of the index
        // list, and each index there selects an entry of the behaviour list. With three behaviours
        // the range is {0, 3} and the indices are 0, 1, 2.
        StateMachineBehaviourVectorDescription& ranges = controller->GetBehaviourDescriptionForEditing();
        ranges.m_StateMachineBehaviourRanges.entries.push_back(
            {StateKey{kBehaviourStateID, 0}, StateRange{0, uint32_t(behaviours.size())}});
        for (uint32_t i = 0; i < behaviours.size(); ++i)
        {
            ranges.m_StateMachineBehaviourIndices.push_back(i);
            // The unresolvable reference still takes a slot, so the indices of the behaviours
            // after it stay right.
            controller->GetStateMachineBehaviours().push_back(
                behaviours[i] != nullptr ? PPtr<MonoBehaviour>(behaviours[i]) : PPtr<MonoBehaviour>::FromInstanceID(-999999));
        }
        return controller;
    }
    AnimatorControllerPlayable* Node(AnimatorController* controller)
    {
        AnimatorControllerPlayable* node = AnimationPlayable::Create<AnimatorControllerPlayable>(m_Allocator);
        // The controller has to be set first, since the node creates its behaviours from the
        // controller's list.
        node->SetController(controller);
        node->CreateStateMachineBehaviours(nullptr);
        m_Nodes.push_back(node);
        return node;
    }
    static AnimatorStateInfo Info()
    {
        AnimatorStateInfo info;
        // All three hashes carry the same ID, so the look-up succeeds whichever of them it uses.
        info.shortNameHash = info.nameHash = info.fullPathHash = int32_t(kBehaviourStateID);
        return info;
    }

private:
    // DestroyTree must be given the allocator the nodes were created from, so both live in the
    // fixture for the length of a test. The node list holds plain pointers, and TearDown does the
    // freeing.
    kinovar::memory::KinovarAllocator m_Allocator{kMemAnimation};
    std::vector<AnimatorControllerPlayable*> m_Nodes;
};

TEST_F(StateMachineBehaviourTest, BothFormsOfAMessageRunTheLongOneWithTheNode)
{
    AnimatorControllerPlayable* node = Node(Controller({Behaviour("EnterRecorder"), Behaviour("EnterWithNodeRecorder"),
                                                        Behaviour("WrongEnter")}));
    // The log has one entry for EnterRecorder, one for EnterWithNodeRecorder and none for
    // WrongEnter, and the send still counts as handled. The ID and the 0 in the first entry are
    // the hash from Info() and the layer passed here.
    EXPECT_TRUE(node->SendStateMessage(Info(), 0, kStateMessageEnter));
    EXPECT_EQ(TakeCalls(), "enter three " + std::to_string(int32_t(kBehaviourStateID)) + " 0 enter four node");
}

TEST_F(StateMachineBehaviourTest, AThrowingBehaviourIsLoggedAndTheNextOneRuns)
{
    AnimatorControllerPlayable* node = Node(Controller({Behaviour("ThrowingUpdate"), Behaviour("UpdateRecorder")}));
    // The capture has to exist before the send, or the logged exception would be missed.
    LogCapture log;
    EXPECT_TRUE(node->SendStateMessage(Info(), 0, kStateMessageUpdate));
    EXPECT_EQ(TakeCalls(), "update throws update");
    EXPECT_EQ(LogCapture::Count("update failed"), 1);
    // An ID that names no message makes the send return false, yet both behaviours are still
    // visited, which gives the two log lines counted below.
    EXPECT_TRUE(node->SendStateMessage(Info(), 0, 3) == false);
    EXPECT_EQ(LogCapture::CountMessages("Unknow Message ID: 3"), 2);  // once per behaviour
}

TEST_F(StateMachineBehaviourTest, SharedBehavioursAreTheAssetAndPlainOnesAreClonedPerNode)
{
    MonoBehaviour* shared = Behaviour("SharedEnter");
    MonoBehaviour* plain = Behaviour("EnterRecorder");
    // The unresolved entry sits in the middle: slot 0 is the shared asset, slot 1 is empty and
    // slot 2 is the clone. Were the empty slot dropped, the clone would move to slot 1.
    AnimatorController* controller = Controller({shared, nullptr, plain});
    AnimatorControllerPlayable* first = Node(controller);
    AnimatorControllerPlayable* second = Node(controller);
    // These are references to the nodes' own arrays, not copies, so they follow whatever happens
    // to the node.
    const dynamic_array<int32_t>& a = first->GetStateMachineBehaviours();
    const dynamic_array<int32_t>& b = second->GetStateMachineBehaviours();
    ASSERT_EQ(a.size(), 3u) << "a reference that does not resolve keeps its place";
    EXPECT_EQ(a[0], shared->GetInstanceID());
    EXPECT_EQ(b[0], shared->GetInstanceID());
    EXPECT_EQ(a[1], kInstanceIDNone);
    EXPECT_NE(a[2], plain->GetInstanceID());
    // Each node has its own clone, so state kept in a plain behaviour is not shared between two
    // nodes on one controller.
    EXPECT_NE(a[2], b[2]);
    Object* clone = InstanceIDToObject(a[2]);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetHideFlags(), 61);
    // The empty slot is passed over during the send, and the behaviour after it still gets its
    // message.
    EXPECT_TRUE(first->SendStateMessage(Info(), 0, kStateMessageEnter));
    EXPECT_EQ(TakeCalls(), "shared enter enter three " + std::to_string(int32_t(kBehaviourStateID)) + " 0");

    // Copied out first, because destroying the behaviours may change the array that a refers to.
    const InstanceID cloneID = a[2];
    first->DestroyStateMachineBehaviours();
    EXPECT_EQ(InstanceIDToObject(cloneID), nullptr);
    // Only the clone belongs to the node. The shared asset must survive, since the second node
    // still refers to it.
    EXPECT_NE(InstanceIDToObject(shared->GetInstanceID()), nullptr);
}
}

namespace
{
// An Animator whose only state plays a 1 s clip with one event at 0.05 s.
class AnimatorEventTest : public ScriptFramesTest
{
protected:
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        PlayableConnectionsPool::Purge();
    }
    void TearDown() override
    {
        PlayableConnectionsPool::Purge();
        ScriptFramesTest::TearDown();
    }
    static AnimationClip* EventClip()
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
        // The clip record stays empty, so this clip animates nothing; it supplies only a length
        // and an event.
        muscle.m_Clip.Set(kinovar::CreateBlobRecord<kinovar::Clip>(&clip->GetClipAllocator()));
        muscle.m_StopTime = 1.0f;
        clip->SetMuscleClipSize(1);
        AnimationEvent event;
        // A first frame of 0.1 s steps the state from 0 past 0.05, so the event fires in that very
        // frame.
        event.time = 0.05f;
        event.functionName = "OnStep";
        // The event is added before AwakeFromLoad so that the clip wakes with its events complete.
        clip->GetEvents().push_back(event);
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        return clip;
    }
    static AnimatorController* EventController(AnimationClip* clip, bool ikLayer = false)
    {
        controller_builder::Controller description;
        controller_builder::StateMachine machine;
        controller_builder::State state;
        // The ID 7 is what behaviours log and what a behaviour range for this state has to be
        // keyed by.
        state.nameID = state.pathID = state.fullPathID = 7;
        state.treeIndices = {0};
        controller_builder::BlendNode leaf;
        // Index into the controller's clip list, whose slot 0 is filled further down. The leaf's
        // duration matches the clip's stop time of 1 s.
        leaf.clipID = 0;
        leaf.duration = 1.0f;
        state.trees = {{leaf}};
        machine.states = {state};
        description.stateMachines = {machine};
        description.layers = {controller_builder::Layer{}};
        // Replaces the single default layer with two. Only the second, index 1, has an IK pass,
        // and it has full weight, so a script should see "ik 1" and not "ik 0".
        if (ikLayer)
            description.layers = {controller_builder::Layer{.ikPass = false},
                                  controller_builder::Layer{.defaultWeight = 1.0f, .ikPass = true}};
        AnimatorController* controller = controller_builder::NewAnimatorController(description, "Events", 1);
        // The builder was asked for one clip slot; it must hold the clip before AwakeFromLoad runs
        // on the controller.
        controller->GetAnimationClips()[0] = PPtr<AnimationClip>(clip);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
};

// The evaluation pass sends the playing state's behaviours their messages
// (enter once, then update every frame), while an Animator beside it whose
// controller has no behaviours sends none.
TEST_F(AnimatorEventTest, ThePassSendsThePlayingStatesBehavioursTheirMessages)
{
    AnimationClip* clip = EventClip();
    // No object in this test handles OnStep, so the event is removed and the log holds just the
    // behaviours' messages.
    clip->GetEvents().clear();
    AnimatorController* plain = EventController(clip);
    AnimatorController* withBehaviours = EventController(clip);
    StateMachineBehaviourVectorDescription& ranges = withBehaviours->GetBehaviourDescriptionForEditing();
    // The range is written before the behaviours are added, so its 2 has to match the number of
    // class names in the loop below.
    ranges.m_StateMachineBehaviourRanges.entries.push_back({StateKey{7, 0}, StateRange{0, 2}});
    for (const char* className : {"EnterRecorder", "UpdateRecorder"})
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetIsPersistent(true);
        behaviour->CreateInstanceForClass(ManagedTestClass(className), nullptr);
        behaviour->AwakeFromLoad(kDidLoadFromDisk);
        // The index is the list's size before the push, so the two behaviours get 0 and 1.
        ranges.m_StateMachineBehaviourIndices.push_back(uint32_t(withBehaviours->GetStateMachineBehaviours().size()));
        withBehaviours->GetStateMachineBehaviours().push_back(PPtr<MonoBehaviour>(behaviour));
    }
    // Both Animators play the same clip through separate controllers. The exact counts below would
    // be exceeded if the plain one also sent messages.
    for (AnimatorController* controller : {plain, withBehaviours})
    {
        GameObject* go = CreateGameObjectWithComponents("Stepper", "Transform", nullptr);
        Animator* animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
        animator->SetRuntimeAnimatorController(controller);
    }
    auto count = [](const std::string& calls, const std::string& call) {
        size_t found = 0;
        // Restarts one character after each match, so repeated calls are counted and the loop ends
        // when find returns npos.
        for (size_t at = calls.find(call); at != std::string::npos; at = calls.find(call, at + 1))
            ++found;
        return found;
    };
    const std::vector<std::string> frames = Frames(3, 0.1);
    EXPECT_EQ(count(frames[0], "enter three 7 0"), 1u) << frames[0];
    // Enter belongs to the first frame alone; a state entered anew each frame would show up here
    // as a non-zero count.
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ(count(frames[size_t(i)], "update"), 1u) << frames[size_t(i)];
        EXPECT_EQ(count(frames[size_t(i)], "enter"), 0u) << frames[size_t(i)];
    }
}

TEST_F(AnimatorEventTest, AnEventHandlerCannotDestroyItsGameObjectDuringThePass)
{
    AnimatorController* controller = EventController(EventClip());
    GameObject* go = nullptr;
    AddBehaviour("EventDestroyer", &go);
    Animator* animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
    animator->SetRuntimeAnimatorController(controller);
    // The ID is taken now because go no longer points to a live object once the frame is over.
    const InstanceID id = go->GetInstanceID();
    LogCapture log;
    Frame(0.1);
    // The immediate destroy is refused during the pass and the handler goes on with a live object.
    // The object still goes, but only after Render, so the pass never works on freed components.
    EXPECT_EQ(TakeCalls(), "immediate refused step alive Render");
    EXPECT_EQ(log.Count("Destroying GameObjects immediately is not permitted"), 1);
    EXPECT_EQ(InstanceIDToObject(id), nullptr) << "gone at the end of the frame";
}
}

namespace
{
// Every method takes the Animator first, and a null one is passed on as a null argument. The flag
// withValue decides whether a float follows, because 0 is itself a valid value. A method that
// returns nothing gives an empty string.
std::string AnimatorScriptCall(const char* method, Animator* animator, float value = 0.0f, bool withValue = false)
{
    ScriptingInvocation invocation(ManagedTestClass("AnimatorScriptCalls"), method);
    invocation.Arguments().AddObject(animator != nullptr ? GetOrCreateScriptingWrapper(animator) : nullptr);
    if (withValue)
        invocation.Arguments().AddFloat(value);
    ScriptingObject* result = invocation.Invoke();
    return result != nullptr ? ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(result)) : std::string();
}

kinovar::StateMachineMemory& ScriptedMachine(Animator& animator)
{
    // Nothing is checked for null, so the Animator needs a controller and a frame behind it. The
    // tests fetch the memory anew for each reading instead of keeping the reference.
    return *animator.GetControllerPlayable()->GetLayerStateMachineMemory(0);
}

TEST_F(AnimatorEventTest, ScriptsSetSpeedUpdateModeAndReadTheController)
{
    AnimatorController* controller = EventController(EventClip());
    controller->SetName("Events");
    GameObject* normalObject = CreateGameObjectWithComponents("Normal", "Transform", nullptr);
    GameObject* unscaledObject = CreateGameObjectWithComponents("Unscaled", "Transform", nullptr);
    Animator* normal = static_cast<Animator*>(AddComponent(*normalObject, kClassAnimator, nullptr));
    Animator* unscaled = static_cast<Animator*>(AddComponent(*unscaledObject, kClassAnimator, nullptr));
    normal->SetRuntimeAnimatorController(controller);
    unscaled->SetRuntimeAnimatorController(controller);
    // One frame gives both Animators their state machine memory, which the readings below need;
    // the calls logged so far are then discarded.
    Frame(0.1);
    TakeCalls();

    EXPECT_EQ(AnimatorScriptCall("SetMissingTrigger", normal), "quiet");
    EXPECT_EQ(AnimatorScriptCall("ControllerName", normal), "Events");
    GameObject* bareObject = CreateGameObjectWithComponents("Bare", "Transform", nullptr);
    // This Animator has no controller, so the script gets null for it and answers "none".
    EXPECT_EQ(AnimatorScriptCall("ControllerName", static_cast<Animator*>(AddComponent(*bareObject, kClassAnimator, nullptr))),
              "none");

    // Speed -1 stops the clock, 2 doubles it.
    AnimatorScriptCall("SetSpeed", normal, -1.0f, true);
    // A negative speed is stored as 0, so the state stands still and does not play backwards.
    EXPECT_EQ(normal->GetSpeed(), 0.0f);
    const float stopped = ScriptedMachine(*normal).m_CurrentStatePreviousTime;
    Frame(0.1);
    EXPECT_NEAR(ScriptedMachine(*normal).m_CurrentStatePreviousTime, stopped, 1e-6f);
    AnimatorScriptCall("SetSpeed", normal, 2.0f, true);
    Frame(0.1);
    // A 0.1 s frame at speed 2 advances 0.2 s. The clip lasts 1 s, so seconds and fractions of the
    // clip are the same number.
    EXPECT_NEAR(ScriptedMachine(*normal).m_CurrentStatePreviousTime, stopped + 0.2f, 1e-5f);

    // Paused: only the Animator on unscaled time goes on.
    AnimatorScriptCall("UseUnscaledTime", unscaled);
    EXPECT_EQ(unscaled->GetUpdateMode(), kAnimatorUpdateUnscaledTime);
    GetTimeManager().SetTimeScale(0.0f);
    const float normalBefore = ScriptedMachine(*normal).m_CurrentStatePreviousTime;
    const float unscaledBefore = ScriptedMachine(*unscaled).m_CurrentStatePreviousTime;
    Frame(0.1);
    Frame(0.1);
    EXPECT_NEAR(ScriptedMachine(*normal).m_CurrentStatePreviousTime, normalBefore, 1e-6f);
    // Two frames of 0.1 s should add about 0.2; the bound of 0.15 leaves room for how the unscaled
    // clock counts them.
    EXPECT_GT(ScriptedMachine(*unscaled).m_CurrentStatePreviousTime, unscaledBefore + 0.15f);
    // The time manager is not owned by this test, so a scale left at 0 would stop scaled time for
    // whatever runs next.
    GetTimeManager().SetTimeScale(1.0f);

    // A destroyed Animator behind a live wrapper.
    ScriptingObject* wrapper = GetOrCreateScriptingWrapper(normal);
    // The handle keeps the managed wrapper alive while its native Animator is destroyed. The
    // wrapper is then read back through the handle, as the raw pointer should not be relied on
    // across a collection.
    ScriptingGCHandle kept = ScriptingGCHandleNew(wrapper);
    DestroyObjectWithChecks(normal, kDestroyWithChecks);
    ScriptingInvocation invocation(ManagedTestClass("AnimatorScriptCalls"), "RebindDestroyed");
    invocation.Arguments().AddObject(ScriptingGCHandleGetTarget(kept));
    ScriptingObject* result = invocation.Invoke();
    ScriptingGCHandleFree(kept);
    // The script hands back the exception's name as its result, so a missing native object shows
    // up as an ordinary managed exception and not as a crash.
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(result)), "NullReferenceException");
    TakeCalls();
}
}

namespace
{
// A looping 1 s clip whose motion curves move 1 unit along x per second
// (dense, 10 samples per second; the rotation stays the identity).
// Motion curves carrying the character 1 along x (along z when forward) a
// second.
AnimationClip* RootMotionClip(bool forward = false)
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
    kinovar::DenseClip& dense = data->m_DenseClip;
    // Three position curves followed by four rotation curves. Eleven frames at 10 per second cover
    // 0 to 1 s with both ends included, so the array needs 11 * 7 = 77 values.
    dense.m_CurveCount = 7;
    dense.m_FrameCount = 11;
    dense.m_SampleRate = 10.0f;
    kinovar::ResizeBlobArray(dense.m_SampleArray, 77, &blocks);
    // Samples are stored frame by frame. At frame 5 the row starts at 35: sample 35 (x), or 37 (z)
    // when forward, is 0.5, sample 41 is 1 as the rotation's w, and the rest are 0.
    for (uint32_t f = 0; f < 11; ++f)
        for (uint32_t c = 0; c < 7; ++c)
            dense.m_SampleArray[f * 7 + c] = c == (forward ? 2u : 0u) ? 0.1f * float(f) : c == 6 ? 1.0f : 0.0f;
    // Maps the first seven muscle values to the curves of the same number; without this the motion
    // would not be read from the dense samples.
    for (int32_t i = 0; i < 7; ++i)
        muscle.m_IndexArray[uint32_t(i)] = i;
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}

TEST_F(AnimatorEventTest, RootMotionMovesTheObjectUnlessAScriptTakesItOver)
{
    AnimatorController* controller = EventController(RootMotionClip());
    GameObject* moved = CreateGameObjectWithComponents("Moved", "Transform", nullptr);
    GameObject* taken = nullptr;
    // This object has the same Animator settings as the other; its script is the only difference
    // between them.
    AddBehaviour("MoveTaker", &taken);
    for (GameObject* go : {moved, taken})
    {
        Animator* animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
        animator->SetApplyRootMotion(true);
        animator->SetRuntimeAnimatorController(controller);
    }
    for (int i = 0; i < 5; ++i)
        Frame(0.1);
    // Five frames cover up to 0.5 s and so about 0.5 units; the loose bound allows for a first
    // frame that adds no motion.
    EXPECT_GT(moved->GetTransform().GetPosition().x, 0.2f);
    EXPECT_FLOAT_EQ(taken->GetTransform().GetPosition().x, 0.0f);
    // Without this check, an Animator that did nothing at all would also leave the taken object at
    // 0.
    EXPECT_NE(TakeCalls().find("move"), std::string::npos);
}

TEST_F(AnimatorEventTest, AHumanoidAnimatorWalksForwardByTheClipsMotion)
{
    AnimatorController* controller = EventController(RootMotionClip(true));
    GameObject* go = CreateGameObjectWithComponents("Walker", "Transform", nullptr);
    Animator* animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
    rig_builder::HumanoidRig rig;
    // The avatar's memory comes from this allocator, so it has to outlive the avatar and be the
    // one passed when the avatar is destroyed.
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    kinovar::AvatarConstant* avatar = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), nullptr,
                                                                    &rig.human(), nullptr, -1, kinovar::xform(), allocator);
    animator->SetApplyRootMotion(true);
    animator->SetRuntimeAnimatorController(controller);
    animator->SetAvatarConstant(avatar);
    ASSERT_EQ(animator->GetAvatarConstant(), avatar);
    for (int i = 0; i < 5; ++i)
        Frame(0.1);
    const Vector3f position = go->GetTransform().GetPosition();
    EXPECT_GT(position.z, 0.2f) << "forward by the motion curves";
    // The clip moves only z, so drift on the other two axes would mean that the humanoid path
    // mixes up axes or adds motion of its own.
    EXPECT_NEAR(position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(position.y, 0.0f, 1e-4f);
    // The Animator must let go of the avatar before its memory is freed. The getter is called for
    // its effect, not its result, so that the Animator has taken up the null by then.
    animator->SetAvatarConstant(nullptr);
    animator->GetAvatarConstant();
    kinovar::DestroyAvatarConstant(avatar, allocator);
}

TEST_F(AnimatorEventTest, AScriptGetsOnAnimatorIKForTheLayerWithAnIKPass)
{
    AnimatorController* controller = EventController(EventClip(), true);
    GameObject* go = nullptr;
    AddBehaviour("IKLayerRecorder", &go);
    Animator* animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.1);
    // The second layer asks for an IK pass already, so the missing avatar alone accounts for the
    // silence here.
    EXPECT_EQ(TakeCalls().find("ik"), std::string::npos) << "not humanoid: no IK pass";

    rig_builder::HumanoidRig rig;
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    kinovar::AvatarConstant* avatar = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), nullptr,
                                                                    &rig.human(), nullptr, -1, kinovar::xform(), allocator);
    animator->SetAvatarConstant(avatar);
    Frame(0.1);
    Frame(0.1);
    const std::string calls = TakeCalls();
    const size_t first = calls.find("ik 1");
    ASSERT_NE(first, std::string::npos) << calls;
    // Searching on from just after the first match finds the second frame's call; a single call
    // over both frames would fail.
    EXPECT_NE(calls.find("ik 1", first + 1), std::string::npos) << "once a frame: " << calls;
    EXPECT_EQ(calls.find("ik 0"), std::string::npos) << "the first layer has no IK pass: " << calls;
    // Same order as in the walking test: detach, let the Animator take it up, then free.
    animator->SetAvatarConstant(nullptr);
    animator->GetAvatarConstant();
    kinovar::DestroyAvatarConstant(avatar, allocator);
}
}
