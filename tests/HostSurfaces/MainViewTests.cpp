// The game's view on a real main display (Mesa, headless): launch lays it
// out under its root controller, a device rotation or a script's request
// rebuilds the main surface, and the frame run into a rebuilt surface is not
// presented.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Classes/Tavix/EngineEntries.h"
#include "Classes/Tavix/GlesHelper.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostInput.h"
#include "Classes/Tavix/RenderPluginDelegate.h"
#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/RotationHooks.h"
#include "Classes/UI/SplashScreenController.h"
#include "Classes/UI/TavixView.h"
#include "Classes/UI/ViewControllerNotifications.h"
#include "Classes/UI/ViewControllers.h"
#include "Classes/iPhone_Sensors.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/BundleInfo.h"
#include "tests/GfxDevice/opengles/support/HeadlessContextGLES.h"
#include "tests/GfxDevice/opengles/support/TargetDeviceGLES.h"

namespace
{
// Frames the shell ran, and how many of them with presentation suppressed.
int32_t s_Frames = 0;
int32_t s_UnpresentedFrames = 0;

// Installed as the engine's player loop in SetUp, so it runs once for each frame the shell drives.
// It reads skipPresent while the frame is running, which is what lets a test see a flag that is
// raised for one frame and lowered again before control returns.
bool CountFrame()
{
    ++s_Frames;
    if (GetShellFrameFlags().skipPresent)
        ++s_UnpresentedFrames;
    return false;
}

// The engine's start: every orientation allowed, automatic rotation asked.
bool StartWithAutoRotation(const char*)
{
    // The four orientations are enabled before the automatic one is requested, so every test
    // starts from the widest choice; a test that needs a forbidden orientation disables it again
    // itself.
    ScreenManager& screen = GetScreenManager();
    for (int32_t bit : {kAutorotateToPortrait, kAutorotateToPortraitUpsideDown, kAutorotateToLandscapeLeft,
                        kAutorotateToLandscapeRight})
        screen.SetIsOrientationEnabled(bit, true);
    screen.RequestOrientation(kAutoRotation);
    return true;
}

// Hears every rebuild of the main surface.
class RebuildCounter : public RenderPluginDelegate
{
public:
    // The two bits match the two overrides below. A delegate gets just the messages it declares
    // here, so a new override stays silent until its bit is added.
    uint32_t RespondsTo() const override { return kOnBeforeMainDisplaySurfaceRecreate | kOnAfterMainDisplaySurfaceRecreate; }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        // The size is copied out of params during the call because the tests look at it after the
        // rebuild has ended. For a request of 32 x 16 on the 64 x 32 screen, lastWidth and
        // lastHeight become 32 and 16.
        ++before;
        lastWidth = params->renderWidth;
        lastHeight = params->renderHeight;
    }
    void onAfterMainDisplaySurfaceRecreate() override { ++after; }

    // The two counters are kept apart so that a rebuild which begins but does not reach its end
    // shows up as before 1 and after 0.
    int32_t before = 0, after = 0, lastWidth = 0, lastHeight = 0;
};

// Launches the app controller over a 64 x 32 main display with the engine's entries replaced, so
// that a test can turn, resize or repaint and then read the outcome from the view, the surface,
// the screen manager and the counters. Much of this state is global: whatever SetUp installs has
// to be undone in TearDown, or it reaches the next test.
class MainView : public testing::Test
{
protected:
    void SetUp() override
    {
        context = std::make_unique<HeadlessContextGLES>(3);
        // Skipping leaves SetUp here, yet googletest still calls TearDown. The device is then
        // still null, which is why TearDown tests it before touching the targets.
        if (!context->IsValid())
            GTEST_SKIP() << "no headless GLES context";
        CreateNativeTextureMaps();
        api = std::make_unique<ApiGLES>(caps);
        int32_t level = 2;
        ASSERT_TRUE(api->Init(level));
        device = std::make_unique<TargetDeviceGLES>(*api);
        device->Start();

        // The globals are reset before anything is installed, since a reset placed later would
        // wipe out the entries and flags set below.
        ResetAppControllerState();
        ResetRenderingAPIFactories();
        ResetScreenState();
        s_Frames = s_UnpresentedFrames = 0;
        // Installed before InitScreenManager; TearDown undoes the pair in the opposite order,
        // releasing the manager first and uninstalling afterwards.
        InstallIPhoneScreenManager();
        InitScreenManager();
        // The engine's entries become small functions without an engine behind them. The player
        // loop is the one with a visible effect on the tests: it counts frames.
        HostEngineEntries& engine = GetHostEngineEntries();
        engine.initApplication = &StartWithAutoRotation;
        engine.getAllowedRenderingAPIs = [](int32_t, int32_t* apis) { apis[0] = 2; return int32_t(1); };
        engine.isPaused = [] { return false; };
        engine.updateInput = [] {};
        engine.preFrameUpdate = [] {};
        engine.beginMainDisplayFrame = [] {};
        engine.playerLoop = &CountFrame;
        // Reports success without making a context, because the headless context above is the one
        // the whole test draws with.
        GetRenderingAPIFactories().createContextGLES = [](int32_t) { return true; };
        // The delegate is a member of the fixture and is registered by address, so TearDown has to
        // take it out before the fixture object is destroyed.
        TavixSetRenderDelegate(&rebuilds);
        // Clears an indicator or splash left by an earlier test, so that the ones found after
        // launch were made by this launch.
        StopLoadingIndicator();
        RemoveSplashScreen();
        // The style is stored as text; the splash test expects the indicator to carry it as the
        // number 2.
        BundleInfoEntries info;
        info["Tavix_LoadingActivityIndicatorStyle"] = "2";
        SetBundleInfo(info);

        // A landscape screen of 64 x 32 pixels with its surface, rendering
        // set up: the state launch finds once graphics started.
        ASSERT_TRUE(TavixCreateMainDisplaySurfaceGLES(*device, 64, 32));
        // The system flags are set before the controller exists, so that launch already sees them.
        // systemEight decides whether a rotation goes through the size transition or through the
        // will and did hooks.
        GetShellOSVersionFlags().ios70orNewer = true;
        GetShellOSVersionFlags().ios80orNewer = systemEight;
        controller = std::make_unique<TavixAppController>();
        ASSERT_TRUE(controller->applicationDidFinishLaunching("/tmp"));
        // The tests call repaint directly instead of waiting for the engine's start, so the flags
        // that say rendering and engine are up are raised by hand once launch has returned. The
        // splash test lowers engineReady again before it shows the game.
        GetShellFrameFlags().renderingInited = true;
        GetShellFrameFlags().engineReady = true;
        controller->viewControllers()->SetEngineReady(true);
    }

    void TearDown() override
    {
        // Taken out first, so that nothing done during the remaining steps can reach the counter.
        TavixSetRenderDelegate(nullptr);
        controller.reset();
        StopLoadingIndicator();
        RemoveSplashScreen();
        SetBundleInfo(BundleInfoEntries());
        if (device != nullptr)
        {
            // The active targets are left before the display surface is destroyed; the test device
            // does not move off destroyed records by itself.
            device->GetTargets().SetActive(RenderTargetsGLES::kSlotDefault, false);
            TavixDestroyMainDisplaySurfaceGLES(*device);
        }
        DisplayManager::Destroy();
        ReleaseScreenManager();
        UninstallIPhoneScreenManager();
        ResetScreenState();
        ResetAppControllerState();
        ResetRenderingAPIFactories();
        ResetRenderingCapsGLES();
        // The device holds a reference to the api, and the api was set up on the context, so they
        // go in the opposite order to their creation.
        device.reset();
        api.reset();
        context.reset();
    }

    // Looks the surface up anew at each call, so a test that calls it after a rebuild reads the
    // current one. It dereferences without a check: the main display and its surface have to
    // exist.
    const TavixDisplaySurfaceGLES& Surface() const
    {
        return *DisplayManager::Instance().mainDisplay()->surfaceGLES();
    }

    // Members are destroyed from the last to the first, so the declaration order keeps device
    // before api and api before context even where TearDown has not reset them.
    std::unique_ptr<HeadlessContextGLES> context;
    GraphicsCaps caps;
    std::unique_ptr<ApiGLES> api;
    std::unique_ptr<TargetDeviceGLES> device;
    std::unique_ptr<TavixAppController> controller;
    RebuildCounter rebuilds;
    // SetUp reads this, and a constructor runs before SetUp, so a derived fixture can change it in
    // its constructor.
    bool systemEight = true;
};

// Writes down what it hears, with the object posted.
class NotificationLog : public ViewControllerObserver
{
public:
    // One bit for each of the six overrides below; a notice without its bit would be missing from
    // the log.
    uint32_t RespondsTo() const override
    {
        return kViewWillAppear | kViewDidAppear | kViewWillDisappear | kViewDidDisappear |
               kInterfaceWillChangeOrientation | kInterfaceDidChangeOrientation;
    }
    void viewWillAppear(const HostNotification& n) override { Note("willAppear", n); }
    void viewDidAppear(const HostNotification& n) override { Note("didAppear", n); }
    void viewWillDisappear(const HostNotification& n) override { Note("willDisappear", n); }
    void viewDidDisappear(const HostNotification& n) override { Note("didDisappear", n); }
    void interfaceWillChangeOrientation(const HostNotification& n) override
    {
        // The animation state is written into the entry because it is off just while the rotation
        // is under way; by the time a test could ask, it is on again.
        Note(AreViewAnimationsEnabled() ? "willChange(animated)" : "willChange", n);
    }
    void interfaceDidChangeOrientation(const HostNotification& n) override { Note("didChange", n); }

    // Appends the name and a space, as in "willAppear didAppear ", so one string comparison checks
    // both which notices came and their order. The object is compared with the root controller at
    // the moment of the notice; a different object, or no app controller, adds "(not the root)"
    // and makes the comparison fail.
    void Note(const char* what, const HostNotification& n)
    {
        const TavixAppController* app = GetAppController();
        const bool fromRoot = app != nullptr && n.object == app->viewControllers()->GetRootController();
        heard += std::string(what) + (fromRoot ? " " : "(not the root) ");
    }

    std::string heard;
};

// Runs the same launch with ios70orNewer set and ios80orNewer clear, which selects the older
// rotation path.
class MainViewBeforeSystemEight : public MainView
{
protected:
    MainViewBeforeSystemEight() { systemEight = false; }
};
} // namespace

// Checks that launch has brought view, shell and screen manager to the same size and orientation
// before any repaint. On a 64 x 32 screen that is landscape left with the autorotating controller
// as root.
TEST_F(MainView, LaunchReportsTheViewAndItsOrientationToTheScreen)
{
    TavixView* view = controller->tavixView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TavixGetMainView(), view);
    EXPECT_EQ(view->contentOrientation(), kLandscapeLeft) << "a landscape screen held the way it is shaped";
    EXPECT_EQ(TavixGetContentOrientation(), kLandscapeLeft);
    EXPECT_EQ(GetScreenManager().GetWidth(), 64);
    EXPECT_EQ(GetScreenManager().GetHeight(), 32);
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kLandscapeLeft);
    EXPECT_TRUE(TavixIsAutorotationRequested());
    EXPECT_EQ(controller->viewControllers()->GetRootController(),
              controller->viewControllers()->GetAutorotatingController());

    controller->repaint();
    EXPECT_EQ(rebuilds.before, 0) << "nothing changed: the surface stays";
    // The counter was cleared before launch, so 1 means that launch ran no frame and the repaint
    // ran exactly one.
    EXPECT_EQ(s_Frames, 1);
}

// The rotation arrives as a host input event and is complete when ApplyHostPlayerInput returns:
// the checks up to the repaint need no further frame. Bounds of 64 x 32 become 32 x 64, and
// surface and screen manager follow.
TEST_F(MainView, ARotationThatSwapsTheBoundsRebuildsTheSurfaceOnceWithOneUnpresentedFrame)
{
    HostInputEvent rotate;
    rotate.kind = kHostEventRotate;
    // For a rotate event the finger field carries the new orientation.
    rotate.finger = kPortrait;
    ApplyHostPlayerInput(rotate);

    TavixView& view = *controller->tavixView();
    EXPECT_EQ(view.boundsWidth(), 32.0f);
    EXPECT_EQ(view.boundsHeight(), 64.0f);
    EXPECT_EQ(view.contentOrientation(), kPortrait);
    EXPECT_EQ(rebuilds.before, 1);
    EXPECT_EQ(rebuilds.after, 1);
    EXPECT_EQ(Surface().renderWidth, 32u);
    EXPECT_EQ(Surface().renderHeight, 64u);
    EXPECT_EQ(Surface().screenWidth, 32u) << "the display's layer follows the view";
    EXPECT_EQ(GetScreenManager().GetWidth(), 32);
    EXPECT_EQ(GetScreenManager().GetHeight(), 64);
    EXPECT_EQ(s_UnpresentedFrames, 1) << "exactly one frame refreshes the new surface unseen";

    // A second repaint with nothing changed must leave both counters at 1; a rebuild request that
    // was not cleared would raise them here.
    controller->repaint();
    EXPECT_EQ(rebuilds.before, 1) << "the next repaint finds the surface as it must be";
    EXPECT_EQ(s_UnpresentedFrames, 1);
}

// Rendering size and screen size are separate: the request changes the first to 32 x 16 while the
// layer stays at 64 wide, and the screen manager reports the rendering size to scripts.
TEST_F(MainView, ALowerRenderingResolutionRebuildsTheSurfaceAtTheNextRepaint)
{
    GetScreenManager().RequestResolution(32, 16, 1, 60);
    EXPECT_EQ(rebuilds.before, 0) << "a request waits for the repaint";
    controller->repaint();
    EXPECT_EQ(rebuilds.before, 1);
    EXPECT_EQ(rebuilds.lastWidth, 32);
    EXPECT_EQ(rebuilds.lastHeight, 16);
    EXPECT_EQ(Surface().renderWidth, 32u);
    EXPECT_EQ(Surface().renderHeight, 16u);
    EXPECT_EQ(Surface().screenWidth, 64u) << "the screen keeps its size; only the rendering is smaller";
    EXPECT_EQ(GetScreenManager().GetWidth(), 32);
    EXPECT_EQ(s_UnpresentedFrames, 1);
    controller->repaint();
    EXPECT_EQ(rebuilds.before, 1);
}

TEST_F(MainView, AFixedRequestTurnsTheViewAndAControllerIgnoresRotationsItDoesNotSupport)
{
    // A fixed orientation replaces the root controller with one that is not the autorotating
    // controller; the change is made in the repaint, not in the request.
    GetScreenManager().RequestOrientation(kPortraitUpsideDown);
    controller->repaint();
    TavixView& view = *controller->tavixView();
    EXPECT_NE(controller->viewControllers()->GetRootController(),
              controller->viewControllers()->GetAutorotatingController());
    EXPECT_EQ(view.boundsWidth(), 32.0f);
    EXPECT_EQ(view.boundsHeight(), 64.0f);
    EXPECT_EQ(view.contentOrientation(), kPortraitUpsideDown);
    EXPECT_EQ(Surface().renderHeight, 64u);
    EXPECT_EQ(rebuilds.before, 1);

    // The device turns; the upside-down controller keeps the interface.
    controller->deviceDidRotate(kLandscapeRight);
    // The device orientation has changed but the interface has not. The following repaint must not
    // take the difference for a pending change, so the rebuild count stays at 1.
    EXPECT_EQ(view.contentOrientation(), kPortraitUpsideDown);
    EXPECT_EQ(view.boundsWidth(), 32.0f);
    controller->repaint();
    EXPECT_EQ(rebuilds.before, 1);
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kPortraitUpsideDown);
}

// The screen manager tells the shell when scripts enable an orientation:
// the interface follows the device into it at once.
TEST_F(MainView, AnOrientationEnabledWhileTheDeviceHoldsItTurnsTheInterface)
{
    // The order matters: the orientation is disabled, a repaint applies that, and then the device
    // turns into it. Enabling it again is the single step left that can turn the interface, and no
    // repaint stands between it and the check.
    ScreenManager& screen = GetScreenManager();
    screen.SetIsOrientationEnabled(kAutorotateToPortraitUpsideDown, false);
    controller->repaint();
    controller->deviceDidRotate(kPortraitUpsideDown);
    TavixView& view = *controller->tavixView();
    ASSERT_NE(view.contentOrientation(), kPortraitUpsideDown) << "a disabled orientation is not taken";
    screen.SetIsOrientationEnabled(kAutorotateToPortraitUpsideDown, true);
    EXPECT_EQ(view.contentOrientation(), kPortraitUpsideDown);
}

// Covers two kinds of resize. From 64 x 32 to 40 x 80 the shape changes from wide to tall, which
// counts as a turn of the device and rebuilds at once. From 40 x 80 to 48 x 90 the shape stays
// tall, so the view just marks itself and the next repaint rebuilds.
TEST_F(MainView, AWindowResizedToTheOtherShapeTurnsTheDeviceAndAnotherSizeRebuildsAtTheRepaint)
{
    controller->windowDidResize(40, 80);
    TavixView& view = *controller->tavixView();
    EXPECT_EQ(controller->deviceOrientation(), kPortrait);
    EXPECT_EQ(view.contentOrientation(), kPortrait);
    // Swapping the old bounds would have given 32 x 64, so 40 shows that the window's own size was
    // taken.
    EXPECT_EQ(view.boundsWidth(), 40.0f) << "the window's size, not a swap of the old one";
    EXPECT_EQ(Surface().renderWidth, 40u);
    EXPECT_EQ(Surface().renderHeight, 80u);
    EXPECT_EQ(rebuilds.before, 1);

    controller->windowDidResize(48, 90);
    EXPECT_EQ(rebuilds.before, 1) << "a resize alone waits for the repaint";
    EXPECT_TRUE(view.needsRecreation());
    controller->repaint();
    EXPECT_EQ(rebuilds.before, 2);
    EXPECT_EQ(Surface().renderWidth, 48u);
    EXPECT_EQ(GetScreenManager().GetHeight(), 90);
}

// Uses no fixture, so there is no device, context or controller. The new bounds make
// layoutSubviews note a rebuild; recreateGLESSurface then clears the note without calling the
// delegate.
TEST(MainViewAlone, BeforeRenderingStartsARebuildOnlyForgetsTheRequest)
{
    ResetAppControllerState();
    ResetScreenState();
    RebuildCounter rebuilds;
    // The delegate is a local object, so it is taken out again before the test ends.
    TavixSetRenderDelegate(&rebuilds);
    TavixView view(100.0f, 50.0f, 2.0f);
    view.setBounds(50.0f, 100.0f);
    view.layoutSubviews();
    EXPECT_TRUE(view.needsRecreation());
    view.recreateGLESSurface();
    EXPECT_FALSE(view.needsRecreation());
    EXPECT_EQ(rebuilds.before, 0);
    TavixSetRenderDelegate(nullptr);
    ResetScreenState();
}

// Moving from the automatic to a fixed orientation exchanges controllers, and the log pins the
// nesting: the old one starts to leave, the new one arrives completely, then the old one is gone.
TEST_F(MainView, ControllersAppearAndDisappearAroundAFixedRequestAndTheRootIsTheObject)
{
    NotificationLog log;
    AddViewControllerObservers(&log);
    GetScreenManager().RequestOrientation(kPortrait);
    controller->repaint();
    EXPECT_EQ(log.heard, "willDisappear willAppear didAppear didDisappear ")
        << "the size transition of system 8.0 posts no orientation notices";
    EXPECT_EQ(GetTavixViewControllerBaseClass().GetOwnMethod(kSizeTransitionSelector) != nullptr, true);

    // The log lives on the stack and is registered by address, so it has to be removed before the
    // test returns. The switch back to automatic orientation then shows that a removed observer
    // hears nothing, although controllers change again.
    RemoveViewControllerObservers(&log);
    log.heard.clear();
    GetScreenManager().RequestOrientation(kAutoRotation);
    controller->repaint();
    EXPECT_EQ(log.heard, "");
}

// A half turn of the device is expected to reach the controller that is already shown, so the log
// holds no appear or disappear notices. The entry reads willChange without "(animated)", which
// means animations were already off when the notice was posted.
TEST_F(MainViewBeforeSystemEight, ARotationRunsTheWillAndDidHooksWithAnimationsOffInBetween)
{
    NotificationLog log;
    AddViewControllerObservers(&log);
    controller->deviceDidRotate(kPortraitUpsideDown);
    EXPECT_EQ(log.heard, "willChange didChange ");
    EXPECT_TRUE(AreViewAnimationsEnabled()) << "on again once the rotation is done";
    EXPECT_EQ(controller->tavixView()->contentOrientation(), kPortraitUpsideDown);
    EXPECT_EQ(controller->tavixView()->boundsHeight(), 64.0f);
    EXPECT_EQ(rebuilds.before, 1);
    EXPECT_EQ(s_UnpresentedFrames, 1);
    RemoveViewControllerObservers(&log);
}

// Looks at the splash as launch left it, then lets showGameUI take it away. The splash keeps its
// portrait size of 32 x 64 on the 64 x 32 screen, so the indicator's centre lies at 32 / 2 = 16 in
// the splash's own coordinates.
TEST_F(MainView, TheSplashAndItsIndicatorShowFromLaunchUntilTheGameShows)
{
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    // A phone keeps its splash in portrait: turned a quarter on the
    // landscape screen.
    EXPECT_FLOAT_EQ(SplashScreen::Instance()->boundsWidth(), 32.0f);
    EXPECT_FLOAT_EQ(SplashScreen::Instance()->boundsHeight(), 64.0f);
    ASSERT_NE(GetLoadingIndicator(), nullptr);
    EXPECT_EQ(GetLoadingIndicator()->style, 2);
    EXPECT_FLOAT_EQ(GetLoadingIndicator()->centerX, 16.0f);
    EXPECT_FALSE(AreViewAnimationsEnabled()) << "nothing animates while the engine starts";

    // SetUp raised this flag for the other tests; it is lowered so that showGameUI runs from the
    // state before the game shows.
    GetShellFrameFlags().engineReady = false;
    controller->showGameUI();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    EXPECT_EQ(GetLoadingIndicator(), nullptr);
    EXPECT_TRUE(AreViewAnimationsEnabled());
    EXPECT_EQ(s_UnpresentedFrames, 1) << "one frame before the repaint, not presented";
}
