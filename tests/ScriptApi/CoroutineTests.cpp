// Coroutines over real player-loop frames: the fixtures of
// CoroutineFixtures.cs record their steps while the test drives the clock;
// rendering is a recording hook ("Render").
#include "tests/ScriptApi/ScriptFramesTest.h"

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Preload/AsyncOperation.h"
#include "tests/Support/LogCapture.h"

namespace
{
// An operation the test completes by hand.
class ManualOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return done; }
    float GetProgress() const override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

class CoroutineTest : public ScriptFramesTest
{
};
}

TEST_F(CoroutineTest, YieldNullInStartResumesAfterUpdateOfTheNextFrame)
{
    AddBehaviour("YieldNullInStart");
    EXPECT_EQ(Frames(3, 0.005),
              (std::vector<std::string>{"Start Update LateUpdate Render",
                                        "Update Resumed LateUpdate Render", "Update LateUpdate Render"}));
}

TEST_F(CoroutineTest, WaitForSecondsResumesAtTheFirstPassAfterUpdateOnceItsGameTimeHasPassed)
{
    AddBehaviour("WaitsHalfASecond");
    // Start runs in the first frame; 0.5 s of game time have passed four
    // frames of 0.125 s later.
    EXPECT_EQ(Frames(6, 0.125), (std::vector<std::string>{"Update Render", "Update Render", "Update Render",
                                                          "Update Render", "Update Waited Render", "Update Render"}));
}

TEST_F(CoroutineTest, WaitForFixedUpdateResumesAtTheEndOfTheNextFixedStep)
{
    AddBehaviour("WaitsForFixedUpdate");
    Frame(0.005);
    EXPECT_EQ(TakeCalls(), "Update Render");
    Frame(0.02);
    EXPECT_EQ(TakeCalls(), "FixedUpdate AfterFixed Update Render");
}

TEST_F(CoroutineTest, WaitForEndOfFrameYieldedInUpdateResumesAfterRenderingOfTheSameFrame)
{
    AddBehaviour("EndOfFrameFromUpdate");
    EXPECT_EQ(Frames(2, 0.005), (std::vector<std::string>{"Update Render EndOfFrame", "Update Render"}));
}

TEST_F(CoroutineTest, ANestedEnumeratorThatFinishesInItsFirstStepResumesTheOuterOneNextFrame)
{
    AddBehaviour("NestedFinishesAtOnce");
    EXPECT_EQ(Frames(2, 0.005), (std::vector<std::string>{"Outer Inner Update Render", "Update OuterResumed Render"}));
}

TEST_F(CoroutineTest, AnOperationYieldedByTwoCoroutinesLogsForTheSecondWhichResumesNextFrame)
{
    LogCapture log;
    ManualOperation* operation = new ManualOperation();
    ScriptingObject* wrapper = ScriptingObjectNew(GetCoreScriptingClasses().asyncOperation);
    ScriptingObjectSetNativeHandle(wrapper, operation);
    ScriptingInvocation set(ManagedTestClass("YieldsOperation"), "SetOperation");
    set.Arguments().AddObject(wrapper);
    set.Invoke();

    AddBehaviour("YieldsOperation");
    EXPECT_EQ(Frames(2, 0.005), (std::vector<std::string>{"Update Render", "Update Second Render"}));
    EXPECT_EQ(log.CountMessages("This asynchronous operation is already being yielded from another coroutine. An "
                                "asynchronous operation can only be yielded once."),
              1);
    EXPECT_EQ(operation->GetRefCount(), 2);

    operation->done = true;
    operation->InvokeCompletionCallbacks();
    EXPECT_EQ(TakeCalls(), "First");
    EXPECT_EQ(operation->GetRefCount(), 1);
    EXPECT_FALSE(operation->HasCompletionCallback());

    ScriptingInvocation clear(ManagedTestClass("YieldsOperation"), "SetOperation");
    clear.Arguments().AddObject(nullptr);
    clear.Invoke();
    // The holder owns no reference here: detached, its finaliser leaves the
    // operation alone (else it would queue a freed operation for a later
    // test's release pass).
    ScriptingObjectSetNativeHandle(wrapper, nullptr);
    operation->Release();
}

// A coroutine resumed by an operation that stops itself in that step (or in
// a later one) in each stop form: the operation's clean-up after the step,
// and the delayed call's, must find the record alive and its count right
// (AddressSanitizer reports a release of a freed record).
TEST_F(CoroutineTest, ACoroutineResumedByAnOperationStopsItselfInEveryForm)
{
    const char* const kForms[] = {"StopAllCoroutines", "by name", "by enumerator", "SetActive(false)",
                                  "by handle", "by handle from Update"};
    ScriptingClass* fixture = ManagedTestClass("StopsAfterOperation");
    for (int form = 0; form < 6; ++form)
    {
        for (bool stepFirst : {false, true})
        {
            SCOPED_TRACE(std::string(kForms[form]) + (stepFirst ? ", one step later" : ", in the resumed step"));
            const int32_t before = GetLiveCoroutineRecordCount();
            ManualOperation* operation = new ManualOperation();
            ScriptingObject* wrapper = ScriptingObjectNew(GetCoreScriptingClasses().asyncOperation);
            ScriptingObjectSetNativeHandle(wrapper, operation);
            ScriptingInvocation set(fixture, "Set");
            set.Arguments().AddObject(wrapper);
            set.Arguments().AddInt(form);
            set.Arguments().AddBoolean(stepFirst);
            set.Invoke();

            MonoBehaviour* behaviour = AddBehaviour("StopsAfterOperation");
            Frames(2, 0.005);
            EXPECT_EQ(operation->GetRefCount(), 2);
            Coroutine* record = nullptr;
            if (form >= 4)
            {
                ScriptingInvocation handle(fixture, "Handle");
                record = static_cast<Coroutine*>(ScriptingObjectGetNativeHandle(handle.Invoke()));
                ASSERT_NE(record, nullptr);
            }
            else
            {
                // The dropped handle is finalised: only the operation holds the record.
                auto weakHandleAlive = [fixture] {
                    ScriptingInvocation alive(fixture, "WeakHandleAlive");
                    ScriptingObject* result = alive.Invoke();
                    return result != nullptr && *static_cast<bool*>(ScriptingObjectUnbox(result));
                };
                // At least one collection that waits for the finalisers: a
                // collection during the frames may already have cleared the
                // weak handle while the handle's finaliser had yet to run.
                for (int attempt = 0; attempt < 5; ++attempt)
                {
                    ScriptingInvocation collect(ManagedTestClass("HandleOutlivesCoroutine"), "Collect");
                    collect.Invoke();
                    if (!weakHandleAlive())
                        break;
                }
                ASSERT_FALSE(weakHandleAlive());
                ReleaseCoroutinesFinalizedByScripts();
            }

            operation->done = true;
            operation->InvokeCompletionCallbacks();
            // The record no longer holds the operation once it fired.
            EXPECT_EQ(operation->GetRefCount(), 1);
            std::string calls = TakeCalls();
            for (const std::string& frame : Frames(3, 0.005))
                calls += " " + frame;
            EXPECT_NE(calls.find("Resumed"), std::string::npos) << calls;
            EXPECT_NE(calls.find("Stopped"), std::string::npos) << calls;
            EXPECT_EQ(calls.find("NotStopped"), std::string::npos) << calls;
            EXPECT_EQ(behaviour->GetFirstCoroutine(), nullptr);
            EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);
            if (record != nullptr)
            {
                // Finished once; the handle keeps the record, with no reference left.
                EXPECT_TRUE(record->m_Finished);
                EXPECT_EQ(record->m_RefCount, 0);
                EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 1);
            }
            else
            {
                EXPECT_EQ(GetLiveCoroutineRecordCount(), before);
            }

            ScriptingInvocation clear(fixture, "Set");
            clear.Arguments().AddObject(nullptr);
            clear.Arguments().AddInt(0);
            clear.Arguments().AddBoolean(false);
            clear.Invoke();
            // Detached: the holder's finaliser leaves the freed operation alone.
            ScriptingObjectSetNativeHandle(wrapper, nullptr);
            operation->Release();
        }
    }
}

TEST_F(CoroutineTest, StoppingByNameAWaiterLetsTheCoroutineItWaitsForRunOn)
{
    AddBehaviour("StopsWaiterByName");
    const int32_t before = GetLiveCoroutineRecordCount();
    const std::vector<std::string> frames = Frames(6, 0.005);
    EXPECT_EQ(frames, (std::vector<std::string>{"Render", "Render", "Other1 Render", "Other2 Render", "Render", "Render"}));
    // Both ended; their handles (StartCoroutine's results) keep the records.
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 2);
}

TEST_F(CoroutineTest, StopAllCoroutinesInAStepEndsTheRunningOneAfterItAndTheOthers)
{
    MonoBehaviour* behaviour = AddBehaviour("StopsAllInAStep");
    EXPECT_EQ(Frames(4, 0.05), (std::vector<std::string>{"Render", "Stopping AfterStop Render", "Render", "Render"}));
    EXPECT_EQ(behaviour->GetFirstCoroutine(), nullptr);
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);
}

TEST_F(CoroutineTest, AHandleFinalisedAfterItsCoroutineEndedFreesTheRecordOnTheMainThread)
{
    const int32_t before = GetLiveCoroutineRecordCount();
    AddBehaviour("HandleOutlivesCoroutine");
    EXPECT_EQ(Frames(2, 0.005), (std::vector<std::string>{"Render", "ShortDone Render"}));
    // Finished, but the handle still points at the record.
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 1);
    for (int attempt = 0; attempt < 5 && GetLiveCoroutineRecordCount() != before; ++attempt)
    {
        ScriptingInvocation collect(ManagedTestClass("HandleOutlivesCoroutine"), "Collect");
        collect.Invoke();
        ReleaseCoroutinesFinalizedByScripts();
    }
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before);
}

TEST_F(CoroutineTest, ANestedCoroutineThrowsThenTheOuterHandleIsStopped)
{
    LogCapture log;
    const int32_t before = GetLiveCoroutineRecordCount();
    AddBehaviour("NestedThrowsThenOuterStopped");
    EXPECT_EQ(Frames(5, 0.005), (std::vector<std::string>{"Render", "Render", "Render", "Stopped Render", "Render"}));
    EXPECT_EQ(log.Count("inner failed on purpose"), 1);
    // Both records ended; their handles keep them until finalised.
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 2);
}

TEST_F(CoroutineTest, YieldingADownloadWhoseNativeObjectIsGoneEndsTheCoroutineSilently)
{
    // No engine download class exists yet: a stand-in takes its row.
    CoreScriptingClasses& core = const_cast<CoreScriptingClasses&>(GetCoreScriptingClasses());
    ScriptingClass* saved = core.www;
    core.www = ManagedTestClass("DownloadStandIn");
    LogCapture log;
    const int32_t before = GetLiveCoroutineRecordCount();
    MonoBehaviour* behaviour = AddBehaviour("YieldsGoneDownload");
    EXPECT_EQ(Frames(3, 0.005), (std::vector<std::string>{"Start Render", "Render", "Render"}));
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(behaviour->GetFirstCoroutine(), nullptr);
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before);
    core.www = saved;
}
