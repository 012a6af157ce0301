#include "Runtime/Settings/PlayerSettings.h"
#include "tests/HostInput/HostInputFixture.h"

namespace
{
int32_t s_Orientation = 1;
int32_t ContentOrientation() { return s_Orientation; }

// The motion source, started as the engine's graphics start does.
class MotionSensors : public HostInputTest
{
protected:
    void SetUp() override
    {
        HostInputTest::SetUp();
        ResetHostMotionSource();
        ResetSensorFeatureFlags();
        s_Orientation = 1;
        SetContentOrientationSource(&ContentOrientation);
    }
    void TearDown() override
    {
        TavixStopMotionSensors();
        SetAccelerometerFrequency(-1);
        HostInputTest::TearDown();
    }
    // -1: no player settings at all.
    void SetAccelerometerFrequency(int32_t frequency)
    {
        if (settings != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
            Object::DestroySingleObject(settings);
            settings = nullptr;
        }
        if (frequency < 0)
            return;
        settings = static_cast<PlayerSettings*>(
            Object::Produce(kClassPlayerSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->accelerometerFrequency = frequency;
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    }
    std::vector<AccelerationSample> Samples()
    {
        AccelerationSample samples[kMaxAccelerationSamples];
        const int32_t count = TavixGetAccelerationSamples(samples, kMaxAccelerationSamples);
        return std::vector<AccelerationSample>(samples, samples + count);
    }

    PlayerSettings* settings = nullptr;
};

TEST_F(MotionSensors, SamplesArriveOnTheSourceThreadTurnedToTheContent)
{
    SetAccelerometerFrequency(60);
    TavixStartMotionSensors();
    HostMotionManager* motion = TavixGetMotionManager();
    ASSERT_NE(motion, nullptr);
    EXPECT_TRUE(motion->isAccelerometerActive());
    EXPECT_FLOAT_EQ(float(motion->accelerometerUpdateInterval()), 1.0f / 60.0f);

    s_Orientation = 3;
    motion->pushAcceleration(1.0, 0.0, -1.0, 5.0);
    motion->pushAcceleration(1.0, 0.0, -1.0, 5.5);
    motion->waitUntilDelivered();
    const std::vector<AccelerationSample> samples = Samples();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].deltaTime, 0.0f);  // the first sample
    EXPECT_EQ(samples[1].deltaTime, 0.5f);
    EXPECT_EQ(samples[0].x, 0.0f);
    EXPECT_EQ(samples[0].y, 1.0f);
    EXPECT_EQ(samples[0].z, -1.0f);
}

TEST_F(MotionSensors, FrequencyZeroLeavesTheAccelerometerOff)
{
    SetAccelerometerFrequency(0);
    TavixStartMotionSensors();
    ASSERT_NE(TavixGetMotionManager(), nullptr);
    EXPECT_FALSE(TavixGetMotionManager()->isAccelerometerActive());
    TavixGetMotionManager()->pushAcceleration(1.0, 2.0, 3.0, 1.0);
    EXPECT_TRUE(Samples().empty());
}

TEST_F(MotionSensors, DeviceMotionIsTurnedAndTheAttitudeMultipliedByTheOrientation)
{
    HostMotionSource& source = GetHostMotionSource();
    source.hasGyroData = source.hasDeviceMotion = true;
    source.gyro.rotationRate = {1.0, 2.0, 3.0};
    source.deviceMotion.gravity = {0.0, -1.0, 0.0};
    TavixStartMotionSensors();
    s_Orientation = 2;
    TavixUpdateMotionSensors();
    const MotionState& state = TavixGetMotionState();
    EXPECT_EQ(state.rotationRate.x, -1.0f);
    EXPECT_EQ(state.rotationRate.y, -2.0f);
    EXPECT_EQ(state.rotationRate.z, 3.0f);
    EXPECT_EQ(state.gravity.y, 1.0f);
    // Identity turned by orientation 2's quaternion (0, 0, 1, 0).
    EXPECT_EQ(state.attitude[2], 1.0f);
    EXPECT_EQ(state.attitude[3], 0.0f);
}

TEST_F(MotionSensors, WithTheGyroscopeOffTheEngineGetsZerosAndTheTurnedIdentity)
{
    TavixSetFeatureFlags();  // as the process entry does
    HostMotionSource& source = GetHostMotionSource();
    source.hasGyroData = source.hasDeviceMotion = true;
    source.gyro.rotationRate = {1.0, 2.0, 3.0};
    TavixStartMotionSensors();
    EXPECT_FALSE(TavixGetMotionManager()->isGyroActive());
    s_Orientation = 3;
    TavixUpdateMotionSensors();
    const MotionState& state = TavixGetMotionState();
    EXPECT_EQ(state.rotationRate.x, 0.0f);
    EXPECT_EQ(state.rotationRate.y, 0.0f);
    EXPECT_EQ(state.gravity.x, 0.0f);
    EXPECT_EQ(state.attitude[0], 0.0f);
    EXPECT_EQ(state.attitude[2], 0.70710677f);
    EXPECT_EQ(state.attitude[3], -0.70710677f);
}

TEST_F(MotionSensors, HeadingsFollowTheContentAndLocationsKeepTheLast)
{
    LocationServiceDelegate delegate;
    s_Orientation = 4;
    delegate.didUpdateHeading({10.0, 350.0, 1.0, 0.0, 0.5, 1.7e9});
    const HeadingRecord heading = TavixGetLastHeading();
    EXPECT_FLOAT_EQ(heading.magneticHeading, 280.0f);
    EXPECT_FLOAT_EQ(heading.trueHeading, 260.0f);
    EXPECT_EQ(heading.rawX, 0.0f);
    EXPECT_EQ(heading.rawY, -1.0f);
    EXPECT_EQ(heading.timestamp, 1.7e9);
    const HostLocation locations[] = {{1.0, 1.0, 2.0, 3.0, 4.0, 5.0}, {2.0, 52.5, 13.25, 30.0, 8.0, 6.0}};
    delegate.didUpdateLocations(locations, 2);
    EXPECT_EQ(TavixGetLastLocation().latitude, 52.5f);
    EXPECT_EQ(TavixGetLastLocation().timestamp, 2.0);
    EXPECT_FALSE(delegate.locationManagerShouldDisplayHeadingCalibration());
}
}  // namespace
