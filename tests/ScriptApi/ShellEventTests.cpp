// The shell's events between frames reach scripts in the next frame: one
// call per raised flag in flag order, the pause messages to every active
// game object, and the display list rebuilt from the shell's screens.
#include "tests/ScriptApi/ScriptFramesTest.h"

#include "Runtime/Player/EngineSeams.h"
#include "Runtime/Player/ShellEvents.h"

namespace
{
// The shell's screens: their handles and whether the shell drives each.
struct FakeScreen
{
    void* handle;
    bool available;
};
// The seam lambdas set in SetUp capture nothing, so they read this file-level list. A test fills
// it first and then calls TavixUpdateDisplayList.
std::vector<FakeScreen> s_ShellEventScreens;

void InvokeShellEventProbe(const char* method)
{
    ScriptingInvocation(ManagedTestClass("ShellEventProbe"), method).Invoke();
}

// The cast relies on DisplayList returning a string. Its form is the screen count, a colon, the
// handles in hex separated by commas, and then a note on the main display.
std::string ShellEventDisplayList()
{
    ScriptingInvocation list(ManagedTestClass("ShellEventProbe"), "DisplayList");
    return ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(list.Invoke()));
}

class ShellEventTest : public ScriptFramesTest
{
protected:
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        ClearShellEventsForTests();
        Seam<PlayerLoopServices>().deliverApplicationEvents = &TavixDispatchShellEvents;
        s_ShellEventScreens.clear();
        ShellDisplaySeams& screens = Seam<ShellDisplaySeams>();
        screens.getScreenCount = [] { return int32_t(s_ShellEventScreens.size()); };
        // The index is not checked, so the caller has to stay below the count that getScreenCount
        // gives.
        screens.getScreen = [](int32_t index) { return s_ShellEventScreens[size_t(index)].handle; };
        // Looks the screen up by handle and not by index. A handle that is not in the list counts
        // as not available.
        screens.isDisplayAvailable = [](void* screen) {
            for (const FakeScreen& fake : s_ShellEventScreens)
                if (fake.handle == screen)
                    return fake.available;
            return false;
        };
        InvokeShellEventProbe("Subscribe");
    }
    // The probe is called before the base TearDown, while scripts can still run. Assigning default
    // seams drops the lambdas, so nothing reads this file's list afterwards.
    void TearDown() override
    {
        InvokeShellEventProbe("Unsubscribe");
        InvokeShellEventProbe("ResetDisplayList");
        Seam<ShellDisplaySeams>() = ShellDisplaySeams();
        ClearShellEventsForTests();
        ScriptFramesTest::TearDown();
    }
};
}

TEST_F(ShellEventTest, EachRaisedFlagGivesOneCallInTheNextFrameInFlagOrder)
{
    TavixADBannerLoaded(nullptr, nullptr);
    // The second call finds the flag already raised, so the frame delivers one BannerWasLoaded.
    // The second frame shows only Render because delivery lowered the flag.
    TavixADBannerLoaded(nullptr, nullptr);
    EXPECT_EQ(TakeCalls(), "") << "nothing runs inside the shell's call";
    EXPECT_EQ(Frames(2, 0.016), (std::vector<std::string>{"BannerWasLoaded Render", "Render"}));

    // Raised in reverse order, delivered in the flags' order.
    TavixADInterstitialActionBegins(nullptr, nullptr);
    TavixADInterstitialLoaded(nullptr, nullptr);
    TavixADBannerFailedToLoad(nullptr, nullptr);
    TavixADBannerLoaded(nullptr, nullptr);
    TavixADBannerActionFinished(nullptr, nullptr);
    // The address of the list serves merely as a non-null handle.
    s_ShellEventScreens = {{&s_ShellEventScreens, true}};
    TavixUpdateDisplayList(nullptr);
    EXPECT_EQ(Frames(2, 0.016), (std::vector<std::string>{"DisplaysUpdated BannerWasClicked BannerWasLoaded "
                                                          "BannerFailedToLoad InterstitialWasLoaded "
                                                          "InterstitialWasViewed Render",
                                                          "Render"}));
}

TEST_F(ShellEventTest, PauseMessagesReachActiveGameObjectsInTheNextFrame)
{
    AddBehaviour("PauseRecorder");
    GameObject* inactive = nullptr;
    AddBehaviour("PauseRecorder", &inactive);
    // The inactive object carries the same recorder, so a message that reached it would show as a
    // second Pause in the log.
    inactive->SetActive(false);

    // The shell's resign runs one frame at once: the message arrives in it.
    TavixWillResignActive();
    // This frame adds nothing while paused: the log holds a single Render, the one from the frame
    // run inside the resign call.
    Frame(0.016);
    EXPECT_EQ(TakeCalls(), "Pause(True) Render");
    // Paused frames do not run; the first frame after activation carries false.
    TavixDidBecomeActive();
    Frame(0.016);
    EXPECT_EQ(TakeCalls(), "Pause(False) Render");
    Frame(0.016);
    EXPECT_EQ(TakeCalls(), "Render");
}

TEST_F(ShellEventTest, TheDisplayListHoldsTheAvailableScreensInOrder)
{
    // Only the addresses of these locals matter, as distinct handles.
    int main = 0, external = 0, gone = 0;
    s_ShellEventScreens = {{&main, true}};
    TavixUpdateDisplayList(nullptr);
    // Two 64-bit handles take 32 hex digits, and with the count, separators and note the text
    // stays under 50 characters.
    char expected[64];
    std::snprintf(expected, sizeof(expected), "1:%llx main=first", static_cast<unsigned long long>(uintptr_t(&main)));
    EXPECT_EQ(ShellEventDisplayList(), expected) << "no external screen: the main screen alone";

    // The unavailable screen stands between the two available ones, so the test shows that it is
    // left out without disturbing the order.
    s_ShellEventScreens = {{&main, true}, {&gone, false}, {&external, true}};
    // The list is rebuilt inside this call and can be read at once; only the DisplaysUpdated event
    // waits for the next frame.
    TavixUpdateDisplayList(nullptr);
    std::snprintf(expected, sizeof(expected), "2:%llx,%llx main=first", static_cast<unsigned long long>(uintptr_t(&main)),
                  static_cast<unsigned long long>(uintptr_t(&external)));
    EXPECT_EQ(ShellEventDisplayList(), expected);
    EXPECT_EQ(Frames(1, 0.016), (std::vector<std::string>{"DisplaysUpdated Render"})) << "two rebuilds, one event";
}
