#include "Classes/UI/ViewControllers.h"

#include <gtest/gtest.h>

#include <string>

#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "Runtime/Player/EngineServices.h"
#include "Runtime/Utilities/BundleInfo.h"

namespace
{
// What the switch asked of the shell, in order.
std::string s_Trace;

ViewControllerHooks TraceHooks()
{
    ViewControllerHooks hooks;
    hooks.willRotate = [](int32_t to, int32_t from) {
        s_Trace += "will(" + std::to_string(to) + "," + std::to_string(from) + ") ";
    };
    hooks.didRotate = [] { s_Trace += "did "; };
    hooks.startReorientation = [] { s_Trace += "start "; };
    hooks.finishReorientation = [] { s_Trace += "finish "; };
    hooks.attemptRotationToDeviceOrientation = [] { s_Trace += "attempt "; };
    return hooks;
}

// The device screen of a portrait phone, as the shell reports it.
class RootController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Trace.clear();
        SetBundleInfo(BundleInfoEntries());
        ResetScreenState();
        InstallIPhoneScreenManager();
        Seam<EngineServices>().createScreenManager();
        TavixUpdateScreenSize(640, 1136, 1);
    }
    void TearDown() override
    {
        Seam<EngineServices>().releaseScreenManager();
        UninstallIPhoneScreenManager();
        ResetScreenState();
        SetBundleInfo(BundleInfoEntries());
    }
};
} // namespace

TEST_F(RootController, TheFirstControllerFixesTheOrientationAndTheSameRequestChangesNothing)
{
    ViewControllerSwitch controllers(TraceHooks());
    TavixViewControllerBase* root = controllers.CreateRootViewController();
    ASSERT_NE(root, nullptr);
    controllers.TransitionToViewController(root);
    EXPECT_EQ(root->fixedOrientation, 1);
    EXPECT_EQ(SupportedInterfaceOrientations(*root), 2);
    EXPECT_EQ(controllers.GetCurrentOrientation(), 1);
    EXPECT_EQ(s_Trace, "will(1,0) did ");

    s_Trace.clear();
    controllers.CheckOrientationRequest();
    EXPECT_EQ(s_Trace, "");
    EXPECT_EQ(controllers.GetRootController(), root);
}

TEST_F(RootController, AFixedRequestTurnsTheInterfaceAndReusesItsController)
{
    ViewControllerSwitch controllers(TraceHooks());
    controllers.TransitionToViewController(controllers.CreateRootViewController());
    s_Trace.clear();

    GetScreenManager().RequestOrientation(4);
    controllers.CheckOrientationRequest();
    EXPECT_EQ(s_Trace, "start will(4,1) did finish ");
    EXPECT_EQ(controllers.GetRootController()->fixedOrientation, 4);
    EXPECT_EQ(SupportedInterfaceOrientations(*controllers.GetRootController()), 16);

    TavixViewControllerBase* portrait = controllers.CreateRootViewControllerForOrientation(1);
    GetScreenManager().RequestOrientation(1);
    controllers.CheckOrientationRequest();
    EXPECT_EQ(controllers.GetRootController(), portrait);
    EXPECT_EQ(controllers.CreateRootViewControllerForOrientation(0), nullptr);
    EXPECT_EQ(controllers.CreateRootViewControllerForOrientation(5), nullptr);
}

TEST_F(RootController, AutoRotationInstallsTheRotatingControllerOnceAndAsksForTheDeviceOrientation)
{
    ViewControllerSwitch controllers(TraceHooks());
    controllers.TransitionToViewController(controllers.CreateRootViewController());
    GetScreenManager().SetIsOrientationEnabled(1, true);
    GetScreenManager().SetIsOrientationEnabled(8, true);
    s_Trace.clear();

    GetScreenManager().RequestOrientation(5);
    controllers.CheckOrientationRequest();
    EXPECT_EQ(controllers.GetRootController(), controllers.GetAutorotatingController());
    EXPECT_EQ(s_Trace, "attempt ");
    EXPECT_EQ(SupportedInterfaceOrientations(*controllers.GetRootController()), 2 | 16);
    controllers.CheckOrientationRequest();
    EXPECT_EQ(s_Trace, "attempt ");

    // Asking for the orientation already shown puts its fixed controller
    // in the rotating one's place.
    GetScreenManager().RequestOrientation(1);
    controllers.CheckOrientationRequest();
    EXPECT_EQ(controllers.GetRootController()->fixedOrientation, 1);
    EXPECT_EQ(controllers.GetCurrentOrientation(), 1);
}

TEST_F(RootController, StatusBarAnswersComeFromTheInfoFile)
{
    EXPECT_TRUE(PrefersStatusBarHidden());
    EXPECT_EQ(PreferredStatusBarStyle(), 0);
    struct Case
    {
        const char* hidden;
        const char* style;
        bool expectHidden;
        int32_t expectStyle;
    };
    const Case cases[] = {
        {"NO", "UIStatusBarStyleBlackOpaque", false, 1},
        {"YES", "UIStatusBarStyleBlackTranslucent", true, 1},
        {"false", "UIStatusBarStyleDefault", false, 0},
    };
    for (const Case& c : cases)
    {
        BundleInfoEntries entries;
        entries["UIStatusBarHidden"] = c.hidden;
        entries["UIStatusBarStyle"] = c.style;
        SetBundleInfo(entries);
        EXPECT_EQ(PrefersStatusBarHidden(), c.expectHidden) << c.hidden;
        EXPECT_EQ(PreferredStatusBarStyle(), c.expectStyle) << c.style;
    }
}

TEST_F(RootController, ASizeTransitionTowardsAnUnsupportedOrientationIsIgnored)
{
    ViewControllerSwitch controllers(TraceHooks());
    GetScreenManager().SetIsOrientationEnabled(1, true);
    GetScreenManager().SetIsOrientationEnabled(4, true);
    GetScreenManager().RequestOrientation(5);
    controllers.CheckOrientationRequest();
    TavixViewControllerBase& root = *controllers.GetRootController();
    s_Trace.clear();

    // A half turn from portrait leads to upside down, which is not enabled.
    EXPECT_FALSE(controllers.ViewWillTransitionWithTransform(root, AffineTransformMakeRotation(3.14159265358979)));
    EXPECT_EQ(s_Trace, "");
    EXPECT_EQ(root.interfaceOrientation, 1);

    // A quarter turn leads to 3, which is enabled.
    EXPECT_TRUE(controllers.ViewWillTransitionWithTransform(root, AffineTransformMakeRotation(1.5707963267949)));
    EXPECT_EQ(s_Trace, "start will(3,1) did finish ");
    EXPECT_EQ(root.interfaceOrientation, 3);
    EXPECT_EQ(controllers.GetCurrentOrientation(), 3);
}
