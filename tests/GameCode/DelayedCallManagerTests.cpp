/*
 * Queues calls on a DelayedCallManager and runs its passes by hand on a clock the tests move.
 * Callbacks, clean-ups and pass labels all write to one shared journal, so comparing the journal
 * checks which calls ran, in which pass and in what order. Frame plays one player-loop frame in a
 * fixed order: start, time update, fixed steps, update, late update, end. Tests that need a finer
 * cut call Pass or the managers directly. Callbacks reach the manager through its context slot, so
 * the fixture must fill that slot before any pass.
 */
#include "GameCodeTestSupport.h"

#include <cmath>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// The clock source is a plain function, so its value lives at namespace scope. Tests only move it
// forward.
double s_Now = 0.0;
double FakeClock() { return s_Now; }

// The callback and clean-up record the call's name (its user data).
void Record(Object*, void* userData) { Journal().push_back(static_cast<const char*>(userData)); }
void RecordCleanup(void* userData) { Journal().push_back(std::string("cleanup:") + static_cast<const char*>(userData)); }
void Other(Object*, void* userData) { Journal().push_back(std::string("other:") + static_cast<const char*>(userData)); }
// The first argument is the user data stored with a queued call, the second the value given to the
// query or cancel. Text is compared, not addresses, and both must be non-null strings.
bool SameName(void* callUserData, void* matchData)
{
    return std::string(static_cast<const char*>(callUserData)) == static_cast<const char*>(matchData);
}

// A time manager on a clock the test drives and a delayed-call manager, in
// their context slots; an object the calls belong to.
class DelayedCallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        Seam<DelayedDestroySeams>() = DelayedDestroySeams{};
        // Frame time counts from the reset, not from this value: after two frames the clock reads
        // 100.04 while the frame time is 0.02.
        s_Now = 100.0;
        // Set before the time manager is made and reset, so that its start time comes from s_Now.
        SetTimeSinceStartupSource(&FakeClock);
        time = Produce<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->ResetTime(true);
        manager = Produce<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, manager);
        owner = Produce<TestAsset>();
        // Kept apart from the object so that tests and TearDown can still look the owner up by ID
        // after it has been destroyed.
        m_OwnerID = owner->GetInstanceID();
    }
    void TearDown() override
    {
        // One test destroys the manager itself and sets the pointer to null. Elsewhere the manager
        // goes first, because destroying it runs pending destroys, which may take the owner along;
        // the owner is therefore looked up by ID afterwards.
        if (manager != nullptr)
            Object::DestroySingleObject(manager);
        Object::DestroySingleObject(time);
        if (FindLiveObject(ownerID()) != nullptr)
            Object::DestroySingleObject(owner);
        SetTimeSinceStartupSource(nullptr);
        Seam<DelayedDestroySeams>() = DelayedDestroySeams{};
    }

    InstanceID ownerID() const { return m_OwnerID; }
    // The name is stored as a bare pointer and read when the call runs or is cleaned up, so it
    // must outlive the queue; string literals do. The defaults give a call that is due at once and
    // runs a single time.
    void Call(const char* name, int32_t mode, float delay = 0.0f, float rate = 0.0f, DelayedCall* callback = &Record)
    {
        manager->CallDelayed(callback, ownerID(), const_cast<char*>(name), &RecordCleanup, mode, delay, rate);
    }
    void Pass(int32_t mask, const char* label)
    {
        // The label is written before the pass, so the entries after it, up to the next label,
        // belong to that pass.
        Journal().push_back(label);
        manager->Update(mask);
    }
    // One frame of the player loop, `seconds` of real time after the last.
    void Frame(double seconds = 0.02)
    {
        s_Now += seconds;
        // Runs before the time update, so calls in this pass are still judged by the previous
        // frame's time.
        Pass(4, "[start]");
        time->Update();
        while (time->StepFixedTime())
            Pass(1, "[fixed]");
        Pass(2, "[update]");
        // The same mask as the update pass, so a plain mode 2 call has two chances to run in each
        // frame.
        Pass(2, "[late]");
        Pass(32, "[end]");
    }
    std::vector<std::string> TakeJournal()
    {
        std::vector<std::string> journal;
        // Swapping empties the shared journal, so the next expectation sees only what happened
        // since.
        journal.swap(Journal());
        return journal;
    }

    TimeManager* time = nullptr;
    DelayedCallManager* manager = nullptr;
    TestAsset* owner = nullptr;
    InstanceID m_OwnerID = 0;
};

typedef std::vector<std::string> Events;
}

TEST_F(DelayedCallTest, ModesChooseTheirPassesAndEqualTimesKeepQueueOrder)
{
    Call("m1", 1);
    Call("m2", 2);
    Call("m4", 4);
    Call("m10", 10);
    Call("m16", 16);
    Call("m32", 32);
    // Modes are bit masks: 7 is 4 + 2 + 1, so this call runs in the first of those passes to come,
    // the start pass. It follows m4 because both are due at the same time and m4 was queued first.
    Call("m7", 7);
    Frame();
    // No pass in Frame uses this mask, so m16 is still waiting after the whole frame.
    Pass(16, "[loaded]");
    EXPECT_EQ((Events{"[start]", "m4", "cleanup:m4", "m7", "cleanup:m7", "[fixed]", "m1", "cleanup:m1", "[update]",
                      "m2", "cleanup:m2", "m10", "cleanup:m10", "[late]", "[end]", "m32", "cleanup:m32", "[loaded]",
                      "m16", "cleanup:m16"}),
              TakeJournal());
    EXPECT_EQ(0u, manager->GetCallCount());
}

TEST_F(DelayedCallTest, CallsQueuedDuringAPassWaitForTheNextMatchingPass)
{
    Frame();
    TakeJournal();
    struct Case
    {
        int32_t mode;
        float delay;
        Events expected;  // over the rest of this frame and the next one
    };
    const Case cases[] = {
        // Delay 0 on the frame clock: the LateUpdate pass of the same frame.
        {2, 0.0f, {"[late]", "q", "cleanup:q", "[end]", "[start]", "[fixed]", "[update]", "[late]", "[end]"}},
        // Not before the next frame: skips the LateUpdate pass.
        {10, 0.0f, {"[late]", "[end]", "[start]", "[fixed]", "[update]", "q", "cleanup:q", "[late]", "[end]"}},
        // Due at once: the first pass of kind 4, 1 or 2 that comes.
        {7, -10.0f, {"[late]", "q", "cleanup:q", "[end]", "[start]", "[fixed]", "[update]", "[late]", "[end]"}},
        // End of frame, delay ignored by nothing: due now, runs in the end pass.
        {32, -1.0f, {"[late]", "[end]", "q", "cleanup:q", "[start]", "[fixed]", "[update]", "[late]", "[end]"}},
    };
    for (const Case& c : cases)
    {
        struct Queuer
        {
            static void Run(Object* object, void* userData)
            {
                const Case* queued = static_cast<const Case*>(userData);
                GetDelayedCallManager().CallDelayed(&Record, object->GetInstanceID(), const_cast<char*>("q"),
                                                    &RecordCleanup, queued->mode, queued->delay, 0.0f);
            }
        };
        // Queues from inside a pass, which is the case under test. The Case travels as user data
        // and outlives the call, which runs a few lines below.
        manager->CallDelayed(&Queuer::Run, ownerID(), const_cast<Case*>(&c), nullptr, 2, 0.0f, 0.0f);
        s_Now += 0.02;
        time->Update();
        // Uses up the fixed steps that are due without running their pass. Left over, they would
        // add further [fixed] labels to the Frame below.
        while (time->StepFixedTime())
        {
        }
        // Called directly rather than through Pass, so no label is written and the journal starts
        // at [late]. The new call must not run in this same pass, even when it is already due.
        manager->Update(2);  // the Update pass queues the call
        Pass(2, "[late]");
        Pass(32, "[end]");
        Frame();
        EXPECT_EQ(c.expected, TakeJournal()) << "mode " << c.mode;
        EXPECT_EQ(0u, manager->GetCallCount());
    }
}

TEST_F(DelayedCallTest, DelayIsMeasuredOnTheClockOfTheMode)
{
    Frame();
    Frame();  // frame time 0.02
    Call("later", 2, 0.05f);
    TakeJournal();
    int frames = 0;
    // The limit of 10 frames ends the loop with a failed count instead of letting it run forever
    // if the call never comes due.
    while (manager->GetCallCount() > 0 && frames < 10)
    {
        Frame(0.02);
        ++frames;
    }
    // Due at 0.07: frame times 0.04, 0.06 are early, 0.08 runs it.
    EXPECT_EQ(3, frames);
    EXPECT_GE(time->GetCurTime(), 0.07);
}

TEST_F(DelayedCallTest, GoneObjectsOnlyGetTheirCleanUp)
{
    Call("destroyed", 2);
    manager->CallDelayed(&Record, kInstanceIDNone, const_cast<char*>("none"), &RecordCleanup, 2, 0.0f, 0.0f);
    // A call without a clean-up function is also accepted; with no object to run on, it leaves the
    // queue without a trace.
    manager->CallDelayed(&Record, kInstanceIDNone, const_cast<char*>("none-no-cleanup"), nullptr, 2, 0.0f, 0.0f);
    // Destroying the object does not take its calls out of the queue. The pass finds the ID dead,
    // skips the callback and still runs the clean-up, which is what releases the user data.
    Object::DestroySingleObject(owner);
    Pass(2, "[pass]");
    EXPECT_EQ((Events{"[pass]", "cleanup:destroyed", "cleanup:none"}), TakeJournal());
    EXPECT_EQ(0u, manager->GetCallCount());
}

TEST_F(DelayedCallTest, RepeatingCallsAdvanceByTheirRateAndKeepTheirPass)
{
    // A repeats every 0.001 s. After its run its copy lands behind B and is
    // due, so the pass reaches it again: the copy keeps A's queueing pass.
    Frame();
    Call("A", 2, 0.0f, 0.001f);
    Call("B", 2, 0.0005f);
    TakeJournal();
    s_Now += 0.02;
    time->Update();
    // With t as the queueing time, A is due at t and B at t + 0.0005. When A has run, its copy
    // goes in at t + 0.001, behind B, and is reached after B. The second copy, at t + 0.002, is
    // due too but goes in after the pass has moved past the last entry, so it waits for the next
    // pass.
    Pass(2, "[update]");
    EXPECT_EQ((Events{"[update]", "A", "B", "cleanup:B", "A"}), TakeJournal());
    EXPECT_TRUE(manager->HasDelayedCall(ownerID(), &Record, nullptr, nullptr));

    // The due time moved by exactly two rates: one more run catches up per
    // pass, since nothing due lies behind the cursor.
    Pass(2, "[late]");
    EXPECT_EQ((Events{"[late]", "A"}), TakeJournal());

    // A repeating call keeps its user data between runs, so its clean-up comes once, when it is
    // cancelled. The two null arguments match any user data.
    manager->CancelCallDelayed(ownerID(), &Record, nullptr, nullptr);
    EXPECT_EQ((Events{"cleanup:A"}), TakeJournal());
}

TEST_F(DelayedCallTest, NegativeRateWithNextFrameRunsOncePerFrameUntilCancelled)
{
    // A rate of zero means no repeat, but a negative one does repeat, and moves the due time back
    // so that the call is always due. Only the next-frame mode holds it to one run per frame;
    // otherwise the late pass would run it again.
    Call("poll", DelayedCallManager::kNextFrameMode, 0.0f, -1.0f);
    for (int i = 0; i < 3; ++i)
        Frame();
    const Events frame = {"[start]", "[fixed]", "[update]", "poll", "[late]", "[end]"};
    Events expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(expected, TakeJournal());
    manager->CancelCallDelayed(ownerID(), &Record, nullptr, nullptr);
    Frame();
    EXPECT_EQ((Events{"cleanup:poll", "[start]", "[fixed]", "[update]", "[late]", "[end]"}), TakeJournal());
}

TEST_F(DelayedCallTest, CancellingInsideAPassKeepsThePassOnTrack)
{
    struct Canceller
    {
        static void Run(Object* object, void*)
        {
            Journal().push_back("A");
            // While A runs, B is the entry the pass would visit next. Removing it must move the
            // pass on to C, or the pass would continue from an entry that no longer exists.
            GetDelayedCallManager().CancelCallDelayed(object->GetInstanceID(), &Record, &SameName,
                                                      const_cast<char*>("B"));
        }
    };
    manager->CallDelayed(&Canceller::Run, ownerID(), nullptr, nullptr, 2, 0.0f, 0.0f);
    Call("B", 2);
    Call("C", 2);
    // Not due for another second, yet cancelled as well, since cancelling looks at object,
    // callback and user data but not at the due time.
    Call("B", 2, 1.0f);  // a later B goes too
    Pass(2, "[pass]");
    EXPECT_EQ((Events{"[pass]", "A", "cleanup:B", "cleanup:B", "C", "cleanup:C"}), TakeJournal());
    EXPECT_EQ(0u, manager->GetCallCount());
}

TEST_F(DelayedCallTest, CancelAndQueryMatchObjectCallbackAndUserData)
{
    // The 5 second delays and the absence of any pass keep every call queued, so calls leave the
    // queue here only by being cancelled or cleared.
    Call("x", 2, 5.0f);
    Call("y", 2, 5.0f);
    Call("z", 2, 5.0f, 0.0f, &Other);
    TestAsset* stranger = Produce<TestAsset>();
    manager->CallDelayed(&Record, stranger->GetInstanceID(), const_cast<char*>("s"), &RecordCleanup, 2, 5.0f, 0.0f);

    EXPECT_TRUE(manager->HasDelayedCall(ownerID(), &Record, &SameName, const_cast<char*>("y")));
    // The name z is queued, but with Other as its callback, so asking for Record finds nothing:
    // object, callback and user data must all match.
    EXPECT_FALSE(manager->HasDelayedCall(ownerID(), &Record, &SameName, const_cast<char*>("z")));
    EXPECT_TRUE(manager->HasDelayedCall(ownerID(), &Other, nullptr, nullptr));

    manager->CancelCallDelayed(ownerID(), &Record, &SameName, const_cast<char*>("y"));
    EXPECT_EQ((Events{"cleanup:y"}), TakeJournal());
    // Takes two callbacks and removes the object's calls to either one, whatever their user data.
    // The stranger's call also uses Record but stays, as it belongs to another object.
    manager->CancelAllCallDelayed(ownerID(), &Record, &Other);
    EXPECT_EQ((Events{"cleanup:x", "cleanup:z"}), TakeJournal());
    EXPECT_EQ(1u, manager->GetCallCount());
    EXPECT_TRUE(manager->HasDelayedCall(stranger->GetInstanceID(), &Record, nullptr, nullptr));
    manager->ClearAll();
    Object::DestroySingleObject(stranger);
    TakeJournal();
}

TEST_F(DelayedCallTest, ClearAllRunsPendingDestroysAndCleansUpEverything)
{
    struct Queuer
    {
        static void Run(Object* object, void*)
        {
            Journal().push_back("destroy-like");
            GetDelayedCallManager().CallDelayed(&Record, object->GetInstanceID(), const_cast<char*>("late"),
                                                &RecordCleanup, DelayedCallManager::kDestroyObjectMode, 0.0f, 0.0f);
        }
    };
    TestAsset* gone = Produce<TestAsset>();
    const InstanceID goneID = gone->GetInstanceID();
    Object::DestroySingleObject(gone);

    Call("plain", 2);
    manager->CallDelayed(&Queuer::Run, ownerID(), nullptr, nullptr, DelayedCallManager::kDestroyObjectMode, 1.0f, 0.0f);
    manager->CallDelayed(&Record, goneID, const_cast<char*>("gone"), &RecordCleanup,
                         DelayedCallManager::kDestroyObjectMode, 0.5f, 0.0f);
    // Delays are not waited for. The ordinary call is dropped with its clean-up alone, while
    // destroy-mode calls run if their object is still alive. The dead object's call at 0.5 s gets
    // only its clean-up; the one at 1 s runs and queues another, which is not run, so that
    // clearing comes to an end.
    manager->ClearAll();
    // In due-time order; the call queued while clearing is only cleaned up.
    EXPECT_EQ((Events{"cleanup:plain", "cleanup:gone", "destroy-like", "cleanup:late"}), TakeJournal());
    EXPECT_EQ(0u, manager->GetCallCount());

    // Destroying the manager clears it: pending destroys still happen.
    DestroyObjectDelayed(owner, 10.0f);
    Object::DestroySingleObject(manager);
    // Set to null so that TearDown does not destroy the manager a second time.
    manager = nullptr;
    EXPECT_EQ(nullptr, FindLiveObject(ownerID()));
    EXPECT_EQ(nullptr, GetDelayedCallManagerPtr());
}

TEST_F(DelayedCallTest, DestroyObjectDelayedDestroysInTheFirstPassAfterTheDelay)
{
    static std::vector<InstanceID> s_Destroyed;
    // The list is static because Run cannot capture locals, so it must be emptied in case the test
    // runs more than once in a process.
    s_Destroyed.clear();
    struct Destroyer
    {
        static void Run(Object* object)
        {
            s_Destroyed.push_back(object->GetInstanceID());
            Object::DestroySingleObject(object);
        }
    };
    Seam<DelayedDestroySeams>().destroyObject = &Destroyer::Run;
    Frame();
    const InstanceID id = ownerID();
    // One frame has passed, so the frame time is 0 and the destroy is due at 0.03. The next frame,
    // at 0.02, is too early; the one after, at 0.04, destroys the owner.
    DestroyObjectDelayed(owner, 0.03f);
    DestroyObjectDelayed(nullptr, 0.0f);  // a no-op call on ID 0
    Frame();
    EXPECT_NE(nullptr, FindLiveObject(id));
    Frame();
    EXPECT_EQ(nullptr, FindLiveObject(id));
    EXPECT_EQ(std::vector<InstanceID>{id}, s_Destroyed);
    EXPECT_EQ(0u, manager->GetCallCount());
}

TEST_F(DelayedCallTest, NotANumberAndNestedPassesAreRefused)
{
    struct Errors
    {
        static void Collect(const char* message, const char*, int32_t, bool) { Journal().push_back(message); }
    };
    GlobalCallbacks::Get().log.Register(&Errors::Collect);
    Call("nan-delay", 2, std::nanf(""));
    Call("nan-rate", 2, 0.0f, std::nanf(""));
    const std::string refused = "CallDelayed: the delay and the repeat rate must be numbers; the call is not queued.";
    // A refused call still gets its clean-up, at once, so the caller never has to release the user
    // data itself. NaN compares false with every number, so such a call could not be placed in
    // due-time order.
    EXPECT_EQ((Events{refused, "cleanup:nan-delay", refused, "cleanup:nan-rate"}), TakeJournal());
    EXPECT_EQ(0u, manager->GetCallCount());

    struct Nested
    {
        static void Run(Object*, void*)
        {
            Journal().push_back("outer");
            // The nested pass would otherwise run the call named after from within the outer one.
            // It is skipped with a message, and the outer pass goes on to run that call once.
            GetDelayedCallManager().Update(2);
        }
    };
    manager->CallDelayed(&Nested::Run, ownerID(), nullptr, nullptr, 2, 0.0f, 0.0f);
    Call("after", 2);
    Pass(2, "[pass]");
    // The log callback is global: left registered, it would write log messages into the journals
    // of later tests.
    GlobalCallbacks::Get().log.Unregister(&Errors::Collect);
    EXPECT_EQ((Events{"[pass]", "outer",
                      "DelayedCallManager::Update called from inside a delayed call; the nested pass is skipped.",
                      "after", "cleanup:after"}),
              TakeJournal());
}
