// Engine messages to script behaviours, calls by name with a value, and
// SendMessage / BroadcastMessage over game objects: the fixtures of
// MessageFixtures.cs record what they receive.
#include "tests/ScriptApi/ScriptFramesTest.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Resolves a managed component to the native game object that carries it, through the native
// pointer the managed object caches. The result is null when that pointer yields no Component, so
// both natives below test it before they go on.
GameObject* OwnerOf(ScriptingObject* component)
{
    Component* native = dynamic_object_cast<Component>(ScriptingObjectGetCachedPtr(component));
    return native != nullptr ? native->GetGameObjectPtr() : nullptr;
}

// Runs inside a script's message handler, so the hierarchy changes while a message is still being
// delivered. With siblingOfOwner set the child goes under the owner's parent, next to the owner;
// otherwise it goes under the owner itself.
void AddChild(ScriptingObject* component, ScriptingSystemType* receiver, bool siblingOfOwner)
{
    GameObject* owner = OwnerOf(component);
    if (owner == nullptr)
        return;
    Transform* parent = &owner->GetTransform();
    if (siblingOfOwner)
        parent = parent->GetParent();
    GameObject* child = CreateGameObjectWithComponents("child", "Transform", nullptr);
    // The child joins the hierarchy before it gets its behaviour, so the receiver is already at
    // its final place when it is created.
    child->GetTransform().SetParent(parent);
    AddComponent(*child, kClassMonoBehaviour, ScriptingClassFromSystemType(receiver));
}

// The calling component goes down together with its game object, so a handler that calls this has
// lost its native side by the time the message call returns.
void DestroyGameObjectOf(ScriptingObject* component)
{
    if (GameObject* owner = OwnerOf(component))
        DestroyObjectHighLevel(owner);
}

// Adds to the frame fixture the two natives that let a receiver change the hierarchy from inside
// its own handler, and helpers that call a method by name with a boxed value.
class ScriptMessageTest : public ScriptFramesTest
{
protected:
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        // The casts to const void* drop the signatures, so the compiler can't compare them with
        // the C# declarations: a change to the parameters on one side has to be made on the other
        // too.
        ScriptingAddInternalCall("TavixEngine.Tests.MessageProbe::AddChild", reinterpret_cast<const void*>(&AddChild));
        ScriptingAddInternalCall("TavixEngine.Tests.MessageProbe::DestroyGameObjectOf",
                                 reinterpret_cast<const void*>(&DestroyGameObjectOf));
    }

    // The value is read through an untyped pointer, so the variable must have exactly the native
    // type of the class: an int32_t for int32, a double for doubleType, a float for single.
    static ScriptingObject* Box(ScriptingClass* klass, const void* value) { return ScriptingValueBox(klass, value); }
    static const CommonScriptingClasses& Common() { return GetScriptingManager().GetCommonScriptingClasses(); }

    // Calls the receiver's method by name with the value; the exception is kept.
    static ScriptingException* CallByName(MonoBehaviour* behaviour, const char* name, ScriptingObject* value)
    {
        // A null result says only that no exception came back. A call refused for its parameter
        // count returns null as well, so the tests also look at the recorded calls.
        ScriptingException* exception = nullptr;
        behaviour->InvokeMethodWithValue(behaviour->FindMethod(name), value, &exception);
        return exception;
    }
};
}

// Fractions are cut off, not rounded, on the way to an int: 2.9 arrives as 2 and 1.5 as 1. The
// receiver logs the type it was called with, which shows that the parameter decides the conversion
// and not the boxed value.
TEST_F(ScriptMessageTest, ACallByNameConvertsNumbersToTheParameterAndFallsBackToReflection)
{
    MonoBehaviour* receiver = AddBehaviour("ByNameReceiver");
    const int32_t three = 3;
    const double twoPointNine = 2.9;
    const float onePointFive = 1.5f;
    EXPECT_EQ(CallByName(receiver, "TakesFloat", Box(Common().int32, &three)), nullptr);
    EXPECT_EQ(CallByName(receiver, "TakesInt", Box(Common().doubleType, &twoPointNine)), nullptr);
    EXPECT_EQ(CallByName(receiver, "TakesFloat", Box(Common().doubleType, &twoPointNine)), nullptr);
    EXPECT_EQ(CallByName(receiver, "TakesInt", Box(Common().single, &onePointFive)), nullptr);
    // int to long does not convert natively: the managed InvokeMember does it.
    EXPECT_EQ(CallByName(receiver, "TakesLong", Box(Common().int32, &three)), nullptr);
    EXPECT_EQ(TakeCalls(), "float 3.0 int 2 float 2.9 int 1 long 3");

    // A string for an integer goes to InvokeMember too, whose binder refuses
    // it: the exception comes back, unlogged, and nothing is called.
    LogCapture log;
    EXPECT_NE(CallByName(receiver, "TakesInt", reinterpret_cast<ScriptingObject*>(ScriptingStringNew("7"))), nullptr);
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_TRUE(log.Messages().empty());
}

// A count mismatch is reported through the log and not as an exception, the opposite of the
// refused string in the test above.
TEST_F(ScriptMessageTest, ACallByNameWithAWrongValueCountLogsAndCallsNothing)
{
    MonoBehaviour* receiver = AddBehaviour("ByNameReceiver");
    LogCapture log;
    // A null value counts as no argument at all, not as one null argument, hence "with no
    // parameters" in the message.
    EXPECT_EQ(CallByName(receiver, "TakesInt", nullptr), nullptr);
    const int32_t one = 1;
    // A boxed value is always one argument, so a method with two parameters can't be satisfied
    // this way.
    EXPECT_EQ(CallByName(receiver, "TakesTwo", Box(Common().int32, &one)), nullptr);
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_EQ(log.CountMessages("Failed to call function TakesInt of class ByNameReceiver\nCalling function TakesInt "
                                "with no parameters but the function requires 1."),
              1);
    EXPECT_EQ(log.CountMessages("Failed to call function TakesTwo of class ByNameReceiver\nCalling function TakesTwo "
                                "with 1 parameter but the function requires 2."),
              1);
    // A method with no parameters ignores the value.
    EXPECT_EQ(CallByName(receiver, "NoArguments", Box(Common().int32, &one)), nullptr);
    EXPECT_EQ(TakeCalls(), "none");
    // Only parameterless methods are found by InvokeMethodByName.
    EXPECT_FALSE(receiver->InvokeMethodByName("TakesInt"));
    EXPECT_TRUE(receiver->InvokeMethodByName("NoArguments"));
    EXPECT_EQ(TakeCalls(), "none");
}

TEST_F(ScriptMessageTest, StartCoroutineByNamePassesItsValueAndRunsTheEnumerator)
{
    MonoBehaviour* receiver = AddBehaviour("ByNameReceiver");
    const int32_t two = 2;
    // The enumerator runs up to its first yield inside this call, so "step 0" is there before any
    // frame has run.
    EXPECT_NE(receiver->StartCoroutineByName("Routine", Box(Common().int32, &two)), nullptr);
    EXPECT_EQ(TakeCalls(), "step 0");
    // With the value 2 the routine has two steps. The second resumes ahead of rendering in the
    // next frame, and the frames after it show that nothing is left to resume.
    EXPECT_EQ(Frames(3, 0.005), (std::vector<std::string>{"step 1 Render", "Render", "Render"}));
    // A method that is no coroutine is called once; null comes back.
    EXPECT_EQ(receiver->StartCoroutineByName("NoArguments", nullptr), nullptr);
    EXPECT_EQ(TakeCalls(), "none");
}

// The same message is sent twice with just the enabled flag changed, so the empty first result
// can't come from a missing handler.
TEST_F(ScriptMessageTest, AMessageNotForDisabledComponentsSkipsADisabledBehaviour)
{
    MonoBehaviour* recorder = AddBehaviour("MessageRecorder");
    MessageData data;
    recorder->SetEnabled(false);
    SendMessageToObject(*recorder, kOnWillRenderObject, data);
    EXPECT_EQ(TakeCalls(), "");
    recorder->SetEnabled(true);
    SendMessageToObject(*recorder, kOnWillRenderObject, data);
    EXPECT_EQ(TakeCalls(), "WillRender");
}

// Both coroutines run their first part during the send and are resumed side by side in the next
// frame; the second message neither replaces nor waits for the first one's coroutine.
TEST_F(ScriptMessageTest, AMessageMethodDeclaredAsACoroutineStartsOnePerMessage)
{
    MonoBehaviour* recorder = AddBehaviour("MessageRecorder");
    MessageData data;
    data.type = kMessageCollisionParameter;
    SendMessageToObject(*recorder, kOnCollisionEnter, data);
    SendMessageToObject(*recorder, kOnCollisionEnter, data);
    EXPECT_EQ(TakeCalls(), "Collision Collision");
    EXPECT_EQ(Frames(2, 0.005), (std::vector<std::string>{"CollisionResumed CollisionResumed Render", "Render"}));
}

TEST_F(ScriptMessageTest, AManagedObjectMessageChecksTheParameterClassUnlessTheObjectIsNull)
{
    MonoBehaviour* recorder = AddBehaviour("MessageRecorder");
    LogCapture log;
    MessageData data;
    // The message declares a GameObject parameter, so a string is stopped by the class check: one
    // log line and no call.
    data.SetManagedObject(ScriptingStringNew("not a game object"));
    SendMessageToObject(*recorder, kControllerColliderHit, data);
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_EQ(log.CountMessages("OnControllerColliderHit couldn't be called because the expected parameter GameObject "
                                "doesn't match String."),
              1);
    data.SetManagedObject(GetOrCreateScriptingWrapper(recorder->GetGameObjectPtr()));
    SendMessageToObject(*recorder, kControllerColliderHit, data);
    // Null has no class to compare, so the check is passed over and the method runs with null.
    data.SetManagedObject(nullptr);
    SendMessageToObject(*recorder, kControllerColliderHit, data);
    EXPECT_EQ(TakeCalls(), "HitObject HitNull");
}

TEST_F(ScriptMessageTest, SendMessageToAnInactiveGameObjectCallsNothing)
{
    MonoBehaviour* recorder = AddBehaviour("PingRecorder");
    GameObject& go = recorder->GetGameObject();
    go.SetActive(false);
    EXPECT_FALSE(SendMessageFromScript(go, "Ping", nullptr));
    go.SetActive(true);
    EXPECT_TRUE(SendMessageFromScript(go, "Ping", nullptr));
    // A method nobody has is reported through the false result alone; no log line is written at
    // this level.
    LogCapture log;
    EXPECT_FALSE(SendMessageFromScript(go, "NoSuchMethod", nullptr));
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(TakeCalls(), "Recorder");
}

TEST_F(ScriptMessageTest, AReceiverThatDestroysItsGameObjectEndsTheWalk)
{
    MonoBehaviour* destroyer = AddBehaviour("DestroysOwnGameObjectOnPing");
    GameObject& go = destroyer->GetGameObject();
    // The id is read before the send because go refers to a destroyed object afterwards; the
    // lookup by id is the way left to ask whether it is still alive.
    const InstanceID id = go.GetInstanceID();
    // Added after the destroyer, so it would be next in the walk. That "Recorder" is missing from
    // the calls shows that the walk stopped.
    AddComponent(go, kClassMonoBehaviour, ManagedTestClass("PingRecorder"));
    EXPECT_TRUE(SendMessageFromScript(go, "Ping", nullptr));
    EXPECT_EQ(TakeCalls(), "Destroyer");
    EXPECT_EQ(FindLiveObject(id), nullptr);
}

// Two children exist at the end but one "Child" is logged: the children are looked up after the
// parent's receivers have run, and one that appears while they are being visited has to wait for
// the next broadcast.
TEST_F(ScriptMessageTest, BroadcastReachesAChildAddedByTheParentsReceiversButNotOneAddedDuringTheChildren)
{
    MonoBehaviour* parent = AddBehaviour("AddsChildOnPing");
    EXPECT_TRUE(BroadcastMessageFromScript(parent->GetGameObject(), "Ping", nullptr));
    EXPECT_EQ(TakeCalls(), "Parent Child");
    EXPECT_EQ(parent->GetGameObject().GetTransform().GetChildrenCount(), 2);
}

TEST_F(ScriptMessageTest, SendMessageUpwardsVisitsTheAncestorsNearestFirst)
{
    MonoBehaviour* top = AddBehaviour("PingRecorder");
    MonoBehaviour* bottom = AddBehaviour("DestroysOwnGameObjectOnPing");
    MonoBehaviour* middle = AddBehaviour("ByNameReceiver");
    // Builds top, middle, bottom. The middle object logs nothing for Ping, so the expected calls
    // also show that an object without a receiver doesn't end the walk.
    middle->GetGameObject().GetTransform().SetParent(&top->GetGameObject().GetTransform());
    bottom->GetGameObject().GetTransform().SetParent(&middle->GetGameObject().GetTransform());
    // The bottom receiver destroys its own game object; its ancestors still get the call.
    EXPECT_TRUE(SendMessageUpwardsFromScript(bottom->GetGameObject(), "Ping", nullptr));
    EXPECT_EQ(TakeCalls(), "Destroyer Recorder");
}

TEST_F(ScriptMessageTest, InvokeRepeatingRefusesATinyRateAndTreatsZeroAsOnce)
{
    MonoBehaviour* target = AddBehaviour("InvokeTarget");
    // A refused rate queues nothing, not even a single call, which the next line confirms.
    EXPECT_FALSE(InvokeDelayedFromScript(*target, "Ping", 0.01f, 0.000001f));
    EXPECT_FALSE(IsInvokingAnyFromScript(*target));
    EXPECT_TRUE(InvokeDelayedFromScript(*target, "Ping", 0.01f, 0.0f));
    EXPECT_TRUE(IsInvokingFromScript(*target, "Ping"));
    EXPECT_EQ(Frames(3, 0.02), (std::vector<std::string>{"Ping Render", "Render", "Render"}));
    EXPECT_FALSE(IsInvokingAnyFromScript(*target));
}

TEST_F(ScriptMessageTest, CancelInvokeWithANameRemovesOnlyThatNameAndRepeatsKeepRunning)
{
    MonoBehaviour* target = AddBehaviour("InvokeTarget");
    // Two pending calls share a name but not a due time, so one cancel by name has to remove both.
    InvokeDelayedFromScript(*target, "Ping", 0.01f, 0.0f);
    InvokeDelayedFromScript(*target, "Ping", 0.02f, 0.0f);
    // The calls are due at 0.01, 0.04 and 0.07 s, and the frames end at 0.02, 0.04 and 0.06 s.
    // Each due time is counted from the previous one: counted from the frame that made the call,
    // the second would be due at 0.05 s and land in the third frame.
    InvokeDelayedFromScript(*target, "Other", 0.01f, 0.03f);
    // A method that takes parameters is not called by a delayed call.
    InvokeDelayedFromScript(*target, "Takes", 0.01f, 0.0f);
    CancelInvokeFromScript(*target, "Ping");
    EXPECT_FALSE(IsInvokingFromScript(*target, "Ping"));
    EXPECT_TRUE(IsInvokingFromScript(*target, "Other"));
    // Due at 0.01 s, then every 0.03 s: in the first two frames of 0.02 s, not the third.
    EXPECT_EQ(Frames(3, 0.02), (std::vector<std::string>{"Other Render", "Other Render", "Render"}));
    // A repeating call stays pending after it has run, so it has to be cancelled before the target
    // counts as idle.
    CancelAllInvokesFromScript(*target);
    EXPECT_FALSE(IsInvokingAnyFromScript(*target));
}
