// Render plug-in delegates: what reaches a delegate is what it declares; the
// array delegate fans messages out in order, over the array as it was when
// the message started.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/Tavix/RenderPluginDelegate.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Overrides each message but declares a mask chosen by the test. An entry in the journal therefore
// proves that the sender looked at the mask, not merely that a method was overridden. Several
// delegates share one journal, which makes the order between them visible.
class RecordingDelegate : public RenderPluginDelegate
{
public:
    RecordingDelegate(std::string name, uint32_t declared, std::string* journal)
        : m_Name(std::move(name)), m_Declared(declared), m_Journal(journal)
    {
    }
    uint32_t RespondsTo() const override { return m_Declared; }
    void mainDisplayInited(TavixDisplaySurfaceBase* surface) override
    {
        Note("inited");
        // The base method keeps the surface and registers the delegate for the life-cycle
        // notifications it declares. Without this call the later posts would not reach a delegate
        // that is set directly.
        RenderPluginDelegate::mainDisplayInited(surface);
    }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) override { Note("before"); }
    void onAfterMainDisplaySurfaceRecreate() override { Note("after"); }
    void onFrameResolved() override
    {
        // The entry is written before the callback runs, so whatever the callback causes comes
        // after it in the journal.
        Note("resolved");
        if (onResolved)
            onResolved();
    }
    void didFinishLaunching(const HostNotification&) override { Note("launched"); }
    void didBecomeActive(const HostNotification&) override { Note("active"); }
    void willResignActive(const HostNotification&) override { Note("resign"); }
    void didEnterBackground(const HostNotification&) override { Note("background"); }
    void willEnterForeground(const HostNotification&) override { Note("foreground"); }
    void willTerminate(const HostNotification&) override { Note("terminate"); }

    // Empty by default; a test fills it to act in the middle of a fan-out.
    std::function<void()> onResolved;

private:
    void Note(const char* what) { *m_Journal += m_Name + ":" + what + ";"; }
    std::string m_Name;
    uint32_t m_Declared;
    std::string* m_Journal;
};

// PostLifeCycle goes through these names from first to last, so the expected journals depend on
// this order.
const char* const kLifeCycle[] = {
    kHostApplicationDidFinishLaunchingNotification,  kHostApplicationDidBecomeActiveNotification,
    kHostApplicationWillResignActiveNotification,    kHostApplicationDidEnterBackgroundNotification,
    kHostApplicationWillEnterForegroundNotification, kHostApplicationWillTerminateNotification,
};

class RenderPluginDelegateTest : public testing::Test
{
protected:
    // Delegate and observers are cleared on both sides of a test because they are global, while
    // the delegates in the tests are local objects that end with the test body.
    void SetUp() override
    {
        GetDefaultNotificationCenter().RemoveAllObservers();
        TavixSetRenderDelegate(nullptr);
    }
    void TearDown() override
    {
        TavixSetRenderDelegate(nullptr);
        GetDefaultNotificationCenter().RemoveAllObservers();
    }
    static void PostLifeCycle()
    {
        for (const char* name : kLifeCycle)
            GetDefaultNotificationCenter().Post(name, nullptr, HostNotificationInfo());
    }
    std::string journal;
};

// The element declares one bit out of the mask, so two resolved frames leave two entries while the
// life cycle and both recreate messages leave none.
TEST_F(RenderPluginDelegateTest, AnElementDeclaringOnlyFrameResolvedGetsOnlyThatEachFrame)
{
    RecordingDelegate only("only", LifeCycleListener::kOnFrameResolved, &journal);
    RenderPluginArrayDelegate array;
    array.setDelegateArray({&only});
    TavixSetRenderDelegate(&array);
    // The address of a local int serves as the surface pointer; the test compares it and does not
    // read through it.
    int surface = 0;
    TavixSendMainDisplayInited(reinterpret_cast<TavixDisplaySurfaceBase*>(&surface));
    EXPECT_EQ(array.mainDisplaySurface, reinterpret_cast<TavixDisplaySurfaceBase*>(&surface));
    EXPECT_EQ(only.mainDisplaySurface, nullptr) << "it did not declare mainDisplayInited";
    PostLifeCycle();
    array.onBeforeMainDisplaySurfaceRecreate(nullptr);
    array.onAfterMainDisplaySurfaceRecreate();
    TavixSendFrameResolved();
    TavixSendFrameResolved();
    EXPECT_EQ(journal, "only:resolved;only:resolved;");
}

// The array is a plain list without a check for duplicates: the same pointer listed twice is
// called twice in a row, which gives "t:active;t:active;" rather than a second round at the end.
TEST_F(RenderPluginDelegateTest, AnElementListedTwiceGetsEveryEventTwiceAndLaunchingIsNotForwarded)
{
    // Everything but mainDisplayInited (whose base behaviour would register
    // the element itself).
    RecordingDelegate twice("t", ~uint32_t(LifeCycleListener::kMainDisplayInited), &journal);
    RenderPluginArrayDelegate array;
    array.setDelegateArray({&twice, &twice});
    TavixSetRenderDelegate(&array);
    TavixSendMainDisplayInited(nullptr);
    // Drops whatever the init message wrote, so that the comparison below covers the later events
    // alone.
    journal.clear();
    PostLifeCycle();
    array.onBeforeMainDisplaySurfaceRecreate(nullptr);
    array.onAfterMainDisplaySurfaceRecreate();
    TavixSendFrameResolved();
    // The elements are not registered themselves: each event arrives through
    // the array, which does not forward didFinishLaunching.
    EXPECT_EQ(journal, "t:active;t:active;t:resign;t:resign;t:background;t:background;t:foreground;"
                       "t:foreground;t:terminate;t:terminate;t:before;t:before;t:after;t:after;"
                       "t:resolved;t:resolved;");
}

// Six notifications are posted and two of them are declared, so launched and terminate appear and
// the four between them do not. The first post comes before the main display is announced and
// finds no observer.
TEST_F(RenderPluginDelegateTest, ADelegateIsRegisteredForTheLifeCycleHandlersItDeclaresOnly)
{
    RecordingDelegate plugin("p", LifeCycleListener::kMainDisplayInited | LifeCycleListener::kDidFinishLaunching |
                                      LifeCycleListener::kWillTerminate,
                             &journal);
    PostLifeCycle();
    EXPECT_EQ(journal, "") << "nothing registered before the main display";
    TavixSetRenderDelegate(&plugin);
    TavixSendMainDisplayInited(nullptr);
    PostLifeCycle();
    EXPECT_EQ(journal, "p:inited;p:launched;p:terminate;");
}

TEST_F(RenderPluginDelegateTest, WithoutARenderDelegateNothingIsSentOrRegistered)
{
    TavixSendMainDisplayInited(nullptr);
    TavixSendFrameResolved();
    // Declares every bit but is not set as the render delegate; creating a delegate must not
    // register it.
    RecordingDelegate stray("s", ~0u, &journal);
    PostLifeCycle();
    EXPECT_EQ(journal, "");
}

// The first element replaces the array while the message is on its way. The second still gets it,
// the third does not, and the new array counts from the next message on.
TEST_F(RenderPluginDelegateTest, ChangingTheArrayDuringAFanOutFinishesOnTheOldArrayAndIsLogged)
{
    RecordingDelegate first("a", LifeCycleListener::kOnFrameResolved, &journal);
    RecordingDelegate second("b", LifeCycleListener::kOnFrameResolved, &journal);
    RecordingDelegate third("c", LifeCycleListener::kOnFrameResolved, &journal);
    RenderPluginArrayDelegate array;
    array.setDelegateArray({&first, &second});
    first.onResolved = [&]() { array.setDelegateArray({&third}); };

    LogCapture log;
    array.onFrameResolved();
    EXPECT_EQ(journal, "a:resolved;b:resolved;");
    EXPECT_EQ(log.Messages().size(), 1u);
    // Without this the callback could replace the array again in a later pass; the second pass is
    // to show the new array alone.
    first.onResolved = nullptr;
    journal.clear();
    array.onFrameResolved();
    EXPECT_EQ(journal, "c:resolved;");
}
}
