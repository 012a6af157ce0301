#include <gtest/gtest.h>

#include <string>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyboardOnScreen.h"
#include "Runtime/Input/SensorInput.h"
#include "Runtime/Input/TouchInput.h"

namespace
{
class SensorEntries : public testing::Test
{
protected:
    void SetUp() override
    {
        TavixResetSensorState();
        TavixInputInit();
        ManagerContext::Initialize();  // the slots' classes, from the class registry
        input = static_cast<InputManager*>(
            Object::Produce(kClassInputManager, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        Object::DestroySingleObject(input);
    }

    std::vector<AccelerationSample> Samples()
    {
        AccelerationSample samples[kMaxAccelerationSamples];
        const int32_t count = TavixGetAccelerationSamples(samples, kMaxAccelerationSamples);
        return std::vector<AccelerationSample>(samples, samples + count);
    }

    InputManager* input = nullptr;
};

TEST_F(SensorEntries, AccelerationSamplesOfAFrameReplaceThoseOfTheFrameBefore)
{
    TavixDidAccelerate(1, 2, 3, 10.0);
    TavixDidAccelerate(4, 5, 6, 10.25);
    std::vector<AccelerationSample> samples = Samples();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].deltaTime, 0.0f);  // the first sample ever
    EXPECT_EQ(samples[1].deltaTime, 0.25f);
    EXPECT_EQ(TavixGetLastAcceleration().z, 6.0f);

    // A new frame measures from the last sample of the frame before.
    TavixUpdateTouches();
    TavixDidAccelerate(7, 8, 9, 10.75);
    samples = Samples();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].x, 7.0f);
    EXPECT_EQ(samples[0].deltaTime, 0.5f);

    // The 121st sample of a frame is dropped but still the last acceleration.
    TavixUpdateTouches();
    for (int32_t i = 0; i < kMaxAccelerationSamples + 1; ++i)
        TavixDidAccelerate(float(i), 0, 0, 11.0 + i);
    samples = Samples();
    ASSERT_EQ(samples.size(), size_t(kMaxAccelerationSamples));
    EXPECT_EQ(samples.back().x, float(kMaxAccelerationSamples - 1));
    EXPECT_EQ(TavixGetLastAcceleration().x, float(kMaxAccelerationSamples));

    TavixClearAccelerationQueue();
    EXPECT_TRUE(Samples().empty());
    EXPECT_EQ(TavixGetLastAcceleration().x, 0.0f);
}

TEST_F(SensorEntries, MotionLocationAndHeadingAreStoredAsGiven)
{
    const MotionState& motion = TavixGetMotionState();
    EXPECT_EQ(motion.attitude[3], 1.0f);  // identity at start
    TavixSetGyroRotationRate(5, 1, 2, 3);  // the gyroscope index is ignored
    TavixSetAttitude(0, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(motion.rotationRate.y, 2.0f);
    EXPECT_EQ(motion.attitude[0], 0.5f);

    TavixSetLastLocation(1.5e9, 52.5f, 13.4f, 34.0f, 5.0f, 3.0f);
    TavixSetLastHeading(10.0f, 12.0f, 1, 2, 3, 1.5e9 + 1);
    EXPECT_EQ(TavixGetLastLocation().timestamp, 1.5e9);
    EXPECT_EQ(TavixGetLastLocation().verticalAccuracy, 3.0f);
    EXPECT_EQ(TavixGetLastHeading().trueHeading, 12.0f);
    EXPECT_EQ(TavixGetLastHeading().accuracy, 0.0f);
    EXPECT_EQ(TavixGetLastHeading().rawZ, 3.0f);
}

TEST_F(SensorEntries, PadEntriesReachTheInputManager)
{
    const int32_t button = TavixKeyCodeFromName("joystick 2 button 14");
    EXPECT_EQ(button, 350 + 20 + 14);
    for (const char* name : {"", "no such button"})
        EXPECT_EQ(TavixKeyCodeFromName(name), 0) << name;
    EXPECT_EQ(TavixKeyCodeFromName(nullptr), 0);

    TavixSetJoystickButton(button, true);
    EXPECT_TRUE(input->GetKeyDown(button));
    TavixSetJoystickButton(button, false);
    EXPECT_TRUE(input->GetKeyUp(button));
    TavixSetJoystickAxis(2, 3, -0.5f);
    EXPECT_EQ(input->GetJoystickPosition(2, 3), -0.5f);
    TavixSetJoystickAxis(12, 3, 1.0f);  // outside the table: nothing
}

std::string s_KeyboardCalls;
void RecordKeyboard(const std::string& call) { s_KeyboardCalls += call + ";"; }

class OnScreenKeyboard : public testing::Test
{
protected:
    void SetUp() override
    {
        s_KeyboardCalls.clear();
        ClearPendingOnScreenKeyboard();
        KeyboardSeams& host = Seam<KeyboardSeams>();
        host.setParams = [](int32_t type, int32_t autocorrection, bool multiline, bool secure, int32_t alert,
                            const char* text, const char* placeholder) {
            RecordKeyboard("params " + std::to_string(type) + std::to_string(autocorrection) +
                           std::to_string(multiline) + std::to_string(secure) + std::to_string(alert) + " " +
                           (text != nullptr ? text : "(null)") + " " + placeholder);
        };
        host.show = [] { RecordKeyboard("show"); };
        host.hide = [] { RecordKeyboard("hide"); };
        host.getText = [] { return "typed"; };
    }
    void TearDown() override
    {
        Seam<KeyboardSeams>() = KeyboardSeams();
        ClearPendingOnScreenKeyboard();
    }
};

TEST_F(OnScreenKeyboard, AScriptKeyboardShowsOnceBeforeTheNextFrameAndHidesAtOnce)
{
    KeyboardOnScreen keyboard(nullptr, 7, true, false, true, false, nullptr);
    EXPECT_EQ(s_KeyboardCalls, "params 71010 (null) ;");  // not shown during the script's call
    ShowPendingOnScreenKeyboard();
    ShowPendingOnScreenKeyboard();
    EXPECT_EQ(s_KeyboardCalls, "params 71010 (null) ;show;");
    keyboard.SetActive(false);
    EXPECT_EQ(s_KeyboardCalls, "params 71010 (null) ;show;hide;");
    EXPECT_EQ(keyboard.GetText(), "typed");
    // Without a host keyboard the queries answer false.
    Seam<KeyboardSeams>() = KeyboardSeams();
    EXPECT_FALSE(keyboard.IsActive());
    EXPECT_EQ(keyboard.GetText(), "");
}
}  // namespace
