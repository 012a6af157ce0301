// Animation events fired on script behaviours (AnimationEventFixtures.cs):
// which events a span of clip time covers, the argument each parameter kind
// gets, the failure message, component order, the managed event record, the
// immediate-destruction guard, coroutines, exceptions, and handlers that
// change the clip being fired.
#include "tests/ScriptApi/ScriptFramesTest.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorInfo.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Returns what the handlers logged since the last call and empties the log. Entries are joined
// with "|", so the expected strings also fix the order of the calls.
std::string TakeEvents()
{
    ScriptingInvocation take(ManagedTestClass("EventLog"), "Take");
    return ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(take.Invoke()));
}

// The time is copied into the float parameter so that a handler taking a float, such as OnTime,
// logs which event reached it. Tests that need another float overwrite it afterwards.
AnimationEvent Event(float time, const char* function)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    event.floatParameter = time;
    return event;
}

// Provides a Probe behaviour to receive events and an empty clip to hold them. Tests either send a
// single event with Fire or fill the clip and let FireAnimationEvents choose by time.
class AnimationEventTest : public ScriptFramesTest
{
protected:
    // Turns off the frame's "Render" entry. It is set in the constructor so that it already holds
    // when the base class's SetUp runs.
    AnimationEventTest() { m_RecordRender = false; }
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        // Throws away anything an earlier test left in the log.
        TakeEvents();
        probe = AddBehaviour("Probe", &go);
        // Produced as a full object because tests pass its instance ID on, in AnimatorClipInfo and
        // to the OnClearEvents handler, which has to find the clip by it.
        clip = static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    void Fire(AnimationEvent event, AnimatorStateInfo* state = nullptr, AnimatorClipInfo* clipInfo = nullptr)
    {
        FireAnimationEvent(event, go->GetTransform(), nullptr, state, clipInfo);
    }

    GameObject* go = nullptr;
    MonoBehaviour* probe = nullptr;
    AnimationClip* clip = nullptr;
};
}

TEST_F(AnimationEventTest, ASpanFiresTheEventsPlaybackCovered)
{
    // A plain span leaves out its start and includes its end: 0.2 to 0.5 fires only 0.5, and 0.5
    // back to 0.2 fires 0.3 and then 0.2. Across the loop the part up to the clip's edge comes
    // first: 0.9 to 0.1 fires 0.95 and then 0.05, and the events lying exactly on 0.9 and 0.1 stay
    // silent.
    const struct
    {
        const char* what;
        // The direction has to be given, as the times alone do not settle it: from 0.9 to 0.1 is a
        // loop when playing forward but a plain span when playing backward.
        bool reverse;
        float from, to;
        std::vector<float> times;
        const char* fired;
    } cases[] = {
        {"no time passed", false, 0.5f, 0.5f, {0.5f}, ""},
        {"forward", false, 0.2f, 0.5f, {0.2f, 0.5f}, "0.5"},
        {"backward", true, 0.5f, 0.2f, {0.2f, 0.3f, 0.5f}, "0.3|0.2"},
        {"forward across the loop", false, 0.9f, 0.1f, {0.05f, 0.1f, 0.9f, 0.95f}, "0.95|0.05"},
        {"backward across the loop", true, 0.1f, 0.9f, {0.05f, 0.95f}, "0.05|0.95"},
    };
    for (const auto& c : cases)
    {
        // The clip is shared by the rows, so the events of the row before must go first.
        clip->GetEvents().clear();
        for (float time : c.times)
            clip->GetEvents().push_back(Event(time, "OnTime"));
        clip->FireAnimationEvents(go->GetTransform(), nullptr, nullptr, c.reverse, c.from, c.to);
        EXPECT_EQ(TakeEvents(), c.fired) << c.what;
    }
}

TEST_F(AnimationEventTest, TheArgumentFollowsTheHandlersParameter)
{
    GameObject* target = CreateGameObjectWithComponents("Target", "Transform", nullptr);
    GameObject* gone = CreateGameObjectWithComponents("Gone", "Transform", nullptr);
    // Read while the transform still exists. After the destruction the ID leads to no object, and
    // the handler is expected to be called with null.
    const InstanceID goneTransform = gone->GetTransform().GetInstanceID();
    DestroyObjectHighLevel(gone, true);
    const struct
    {
        const char* function;
        InstanceID object;
        const char* received;
    } cases[] = {
        {"OnNothing", 0, "Probe:none"},
        {"OnFloat", 0, "float 0.25"},
        {"OnInt", 0, "int 7"},
        {"OnString", 0, "string text"},
        {"OnMode", 0, "enum Run"},
        {"OnTransform", 0, "transform null"},
        {"OnTransform", target->GetTransform().GetInstanceID(), "transform Target"},
        {"OnTransform", goneTransform, "transform null"},
    };
    for (const auto& c : cases)
    {
        // Every row carries a float, an int, a string and an object ID, so the handler's parameter
        // type alone decides which one arrives. The enum handler takes the int: 7 is logged as
        // Run.
        AnimationEvent event = Event(0.25f, c.function);
        event.intParameter = 7;
        event.data = "text";
        event.objectReferenceParameter.SetInstanceID(c.object);
        Fire(event);
        EXPECT_EQ(TakeEvents(), c.received) << c.function;
    }

    // An object of a class the parameter does not take: the failure message.
    AnimationEvent mismatch = Event(0.0f, "OnTransform");
    // This is the game object's ID, not its transform's. Unlike a destroyed object, which arrives
    // as null, an existing object of the wrong class stops the call and logs one message.
    mismatch.objectReferenceParameter.SetInstanceID(target->GetInstanceID());
    LogCapture log;
    Fire(mismatch);
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST_F(AnimationEventTest, AnUnsupportedHandlerIsReportedAndTheNextComponentStillCalled)
{
    GameObject* other = nullptr;
    // This Probe sits on a different game object. Events go to the components of the object whose
    // transform is passed, so it must add no entry below.
    AddBehaviour("Probe", &other);
    AddComponent(*go, kClassMonoBehaviour, ManagedTestClass("OtherProbe"));
    LogCapture log;
    Fire(Event(0.0f, "OnHit"));
    EXPECT_EQ(TakeEvents(), "");
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0],
              "Failed to call AnimationEvent OnHit of class Probe.\nThe function must have either 0 or 1 parameters "
              "and the parameter can only be: string, float, int, enum, Object and AnimationEvent.");

    // Every behaviour with the method, in component order, disabled ones too.
    probe->SetEnabled(false);
    Fire(Event(0.0f, "OnNothing"));
    EXPECT_EQ(TakeEvents(), "Probe:none|Probe:other");
    go->SetActive(false);
    Fire(Event(0.0f, "OnNothing"));
    EXPECT_EQ(TakeEvents(), "") << "an inactive game object calls none";
}

TEST_F(AnimationEventTest, AnEventHandlerGetsTheWholeRecordWithTheAnimatorsContext)
{
    // The fields get different values so that two swapped ones would show in the logged record.
    AnimatorStateInfo state;
    state.shortNameHash = 11;
    state.fullPathHash = 33;
    state.normalizedTime = 0.75f;
    state.loop = 1;
    AnimatorClipInfo clipInfo{clip->GetInstanceID(), 0.5f};
    AnimationEvent event = Event(1.25f, "OnEvent");
    event.data = "hello";
    // Replaces the 1.25 that Event copied from the time, so the record can tell the time and the
    // float parameter apart.
    event.floatParameter = 2.5f;
    event.intParameter = -4;
    event.messageOptions = 1;
    event.objectReferenceParameter.SetInstanceID(go->GetInstanceID());
    Fire(event, &state, &clipInfo);
    EXPECT_EQ(TakeEvents(), "event True False 1.25 OnEvent hello 2.5 -4 1 Probe state 11 33 0.75 True clip " +
                                std::to_string(clip->GetInstanceID()) + " 0.5");
    EXPECT_EQ(event.stateInfo, nullptr) << "the context is cleared after the call";

    AnimatorClipInfo noClip{-987654, 0.25f};
    Fire(event, &state, &noClip);
    EXPECT_NE(TakeEvents().find(" clip 0 0.25"), std::string::npos) << "a clip that cannot be found reads 0";
}

TEST_F(AnimationEventTest, HandlersCannotDestroyComponentsAtOnceAndMayRunCoroutines)
{
    // The renderer belongs to another game object, which shows that the guard is not limited to
    // the object receiving the event.
    GameObject* other = CreateGameObjectWithComponents("Other", "Transform", "SpriteRenderer", nullptr);
    Component* renderer = other->QueryComponent(kClassSpriteRenderer);
    // The handler takes no target from the event, so the object to destroy is handed over through
    // EventLog beforehand.
    auto setTarget = [](ScriptingObject* target) {
        ScriptingInvocation set(ManagedTestClass("EventLog"), "SetDestroyTarget");
        set.Arguments().AddObject(target);
        set.Invoke();
    };
    setTarget(GetOrCreateScriptingWrapper(renderer));
    LogCapture log;
    Fire(Event(0.0f, "OnDestroyOther"));
    EXPECT_EQ(TakeEvents(), "destroyed no");
    EXPECT_TRUE(log.Contains("Destroying components immediately is not permitted during physics trigger/contact, "
                             "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_FALSE(GetDisableImmediateDestruction()) << "the guard is restored";
    // Lets go of the renderer's wrapper, which EventLog would otherwise keep after this test.
    setTarget(nullptr);

    // The coroutine runs up to its first yield inside the event call, which logs "routine 0";
    // after that each frame takes it one step further.
    Fire(Event(0.0f, "OnRoutine"));
    EXPECT_EQ(TakeEvents(), "routine 0");
    Frame(0.016);
    EXPECT_EQ(TakeEvents(), "routine 1");
    Frame(0.016);
    EXPECT_EQ(TakeEvents(), "routine 2");
}

TEST_F(AnimationEventTest, ExceptionsAndClipChangesInsideHandlersLeaveFiringSafe)
{
    clip->GetEvents() = {Event(0.1f, "OnThrow"), Event(0.2f, "OnTime")};
    LogCapture log;
    clip->FireAnimationEvents(go->GetTransform(), nullptr, nullptr, false, 0.0f, 1.0f);
    EXPECT_EQ(TakeEvents(), "throw|0.2") << "firing goes on after an exception";
    EXPECT_FALSE(log.Messages().empty());

    // The first handler empties the list: the scans stop at its new end.
    AnimationEvent clear = Event(0.1f, "OnClearEvents");
    // The handler finds the clip to empty through this ID. Because it empties the list, the events
    // are filled in again before each of the three runs.
    clear.intParameter = clip->GetInstanceID();
    clip->GetEvents() = {clear, Event(0.2f, "OnTime"), Event(0.3f, "OnTime")};
    clip->FireAnimationEvents(go->GetTransform(), nullptr, nullptr, false, 0.0f, 1.0f);
    EXPECT_EQ(TakeEvents(), "clear");
    // Playing backward, 0.3 fires first and the clearing handler second. The scan would go on to
    // index 0, but the list is empty by then, so 0.2 must not fire.
    clip->GetEvents() = {Event(0.2f, "OnTime"), clear, Event(0.3f, "OnTime")};
    clip->FireAnimationEvents(go->GetTransform(), nullptr, nullptr, true, 1.0f, 0.0f);
    EXPECT_EQ(TakeEvents(), "0.3|clear");
    // Forward from 0.5 to 0.2 crosses the loop and takes two scans: the first fires 0.9, the
    // second starts over at the front and reaches the clearing event at 0.1.
    clip->GetEvents() = {clear, Event(0.9f, "OnTime")};
    clip->FireAnimationEvents(go->GetTransform(), nullptr, nullptr, false, 0.5f, 0.2f);
    EXPECT_EQ(TakeEvents(), "0.9|clear");
}
