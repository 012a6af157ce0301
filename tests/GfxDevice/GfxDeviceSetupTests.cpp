/*
 * Checks how a device is chosen, created, installed and torn down, with recording devices
 * registered as the back ends. A test sets s_API, InitializeGfxDevice reads it through the
 * selectedRenderingAPI seam, and the factory registered for the matching renderer makes the
 * device. Factories, seams, callbacks and the installed device are process-wide, so the fixture
 * sets them up and clears them around each of its tests. The ownership and ID tests at the end
 * work without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "tests/GfxDevice/GfxDeviceTestSupport.h"

namespace
{
// The API number the seam reports. It keeps its value between tests, so a test sets it before it
// initialises a device.
int32_t s_API = 0;
int32_t SelectedAPI() { return s_API; }

// Test back ends: recording devices that remember the renderer and level
// they were made for.
GfxDevice* MakeRecordingDevice(GfxDeviceRenderer renderer, int32_t level)
{
    // Renderer and level are passed on unchanged, so the tests can read from the device which
    // factory entry and level were chosen.
    return CreateRecordingGfxDevice(renderer, level);
}

class GfxDeviceSetupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore,
                                           kGfxRendererMetal})
            SetGfxDeviceFactory(renderer, &MakeRecordingDevice);
        Seam<GfxDeviceSetupSeams>().selectedRenderingAPI = &SelectedAPI;
    }
    void TearDown() override
    {
        // Runs after every test, including those that installed nothing or have already cleaned
        // up, so it has to accept having no device.
        CleanupGfxDevice();
        ClearGfxDeviceFactories();
        Seam<GfxDeviceSetupSeams>().selectedRenderingAPI = nullptr;
    }
};
}

TEST_F(GfxDeviceSetupTest, SelectedAPIPicksRendererAndGLLevel)
{
    const struct
    {
        int32_t api;
        GfxDeviceRenderer renderer;
        int32_t level;
    } cases[] = {{2, kGfxRendererOpenGLES20, 1}, {3, kGfxRendererOpenGLES3x, 2}, {4, kGfxRendererMetal, 0}};
    for (const auto& c : cases)
    {
        s_API = c.api;
        GfxDevice* device = InitializeGfxDevice(0);
        ASSERT_NE(device, nullptr) << c.api;
        EXPECT_EQ(&GetGfxDevice(), device);
        EXPECT_TRUE(IsGfxDevice());
        EXPECT_EQ(device->GetRenderer(), c.renderer) << c.api;
        EXPECT_EQ(device->GetDeviceLevel(), c.level) << c.api;
        EXPECT_NE(GetNativeTextureMap(), nullptr);
        // Each round has to begin without a device, so that the next one is really created for its
        // own API.
        CleanupGfxDevice();
        EXPECT_FALSE(IsGfxDevice());
    }
}

TEST_F(GfxDeviceSetupTest, UnmappedAPIOrMissingBackEndGivesNoDevice)
{
    for (int32_t api : {0, 1, 5, 7})
    {
        s_API = api;
        EXPECT_EQ(InitializeGfxDevice(0), nullptr) << api;
        EXPECT_FALSE(IsGfxDevice());
    }
    // Metal is unavailable: its table entry stays empty.
    SetGfxDeviceFactory(kGfxRendererMetal, nullptr);
    s_API = 4;
    EXPECT_EQ(InitializeGfxDevice(0), nullptr);
    // A GL level outside the OpenGL families has no factory.
    EXPECT_EQ(CreateGfxDeviceGLES(5), nullptr);
    EXPECT_EQ(CreateGfxDeviceGLES(0), nullptr);
}

TEST_F(GfxDeviceSetupTest, DesktopLevelsReachTheCoreFactoryAndLevelFourFollowsTheAPI)
{
    s_API = 3;
    // A level from the desktop range goes to the core factory even though the selected API is 3.
    GfxDevice* core = CreateGfxDeviceGLES(9);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetRenderer(), kGfxRendererOpenGLCore);
    DestroyGfxDevice(core);
    // Level 4 alone does not name a family; the selected API does. With API 3 it ends as an OpenGL
    // ES 3 device of level 2.
    GfxDevice* es3 = CreateGfxDeviceGLES(4);
    ASSERT_NE(es3, nullptr);
    EXPECT_EQ(es3->GetDeviceLevel(), 2);
    DestroyGfxDevice(es3);
}

TEST_F(GfxDeviceSetupTest, DontInstallFlagLeavesTheCurrentDevice)
{
    s_API = 2;
    GfxDevice* installed = InitializeGfxDevice(0);
    ASSERT_NE(installed, nullptr);
    // With this flag the new device is only returned. The caller owns it and has to destroy it, as
    // the installed one is all that the fixture cleans up.
    GfxDevice* other = InitializeGfxDevice(kGfxCreateDontInstall);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, installed);
    EXPECT_EQ(&GetGfxDevice(), installed);
    DestroyGfxDevice(other);
}

TEST_F(GfxDeviceSetupTest, BeforeCreationCallbacksRunFirstAndTheBackBufferBecomesActive)
{
    // Static because the lambdas are used as plain function pointers and can't capture. It
    // survives a repeated run, hence the clear.
    static std::vector<std::string> calls;
    calls.clear();
    // The recorded text depends on whether a device is installed at that moment, so the final
    // comparison checks the order of the calls and also the state each one sees.
    void (*before)() = [] { calls.push_back(IsGfxDevice() ? "before with device" : "before"); };
    void (*activate)() = [] { calls.push_back(IsGfxDevice() ? "back buffer" : "back buffer without device"); };
    GlobalCallbacks::Get().beforeGfxDeviceCreation.Register(before);
    Seam<GfxDeviceSetupSeams>().activateBackBuffer = activate;
    s_API = 2;
    EXPECT_NE(InitializeGfxDevice(0), nullptr);
    // Needs the same pointer that was registered; a callback left behind would run in later tests
    // too.
    GlobalCallbacks::Get().beforeGfxDeviceCreation.Unregister(before);
    Seam<GfxDeviceSetupSeams>().activateBackBuffer = nullptr;
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "back buffer"}));
}

TEST_F(GfxDeviceSetupTest, WithoutTheDirectBitTheClientIsReportedAndNoDeviceResults)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("GfxDevice: creating device client; threaded=1"), std::string::npos) << out;
    // The failed request must not leave the threading mode changed.
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
}

TEST(GfxDeviceOwnership, EveryThreadOwnsTheRealDeviceWhileNoneIsInstalled)
{
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    bool other = false;
    // The join comes before the read of other, so the thread has finished writing it.
    std::thread([&other] { other = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_TRUE(other);

    RecordingGfxDevice* real = static_cast<RecordingGfxDevice*>(CreateRecordingGfxDevice(kGfxRendererNull, 0));
    // Installing the real device makes the calling thread its owner, so the second thread now gets
    // false. Destroying it returns to the state where every thread counts as owner.
    SetRealGfxDevice(real);
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    std::thread([&other] { other = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_FALSE(other);
    DestroyRealGfxDevice();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
}

// The counters are process-wide: the check runs in a fresh process.
TEST(GfxDeviceIDs, FirstTextureIDIsElevenAndFirstUniqueIDIsOne)
{
    // In this style the death test starts the test program again, so the counters are at their
    // first values. A plain fork would inherit whatever earlier tests had already used up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto firstIDs = [] {
        RecordingGfxDevice device;
        const TextureID texture = device.CreateTextureID();
        const int32_t unique = device.AllocateUniqueID();
        // Goes to stderr because that is the output EXPECT_EXIT matches. The second texture ID is
        // 12 although a unique ID was taken in between, so the two counters are separate.
        std::fprintf(stderr, "ids %d %d %d\n", texture, unique, device.CreateTextureID());
        std::exit(0);
    };
    EXPECT_EXIT(firstIDs(), testing::ExitedWithCode(0), "ids 11 1 12");
}
