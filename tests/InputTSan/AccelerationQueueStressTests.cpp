#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Input/SensorInput.h"
#include "Runtime/Input/TouchInput.h"

// Samples arrive on a sensor thread while the main thread advances input
// frames, reads the queue and clears it: every read sees whole samples
// (x, y = 2x, z = 3x written together) and never more than the cap.
TEST(AccelerationQueueStress, SamplesFromASensorThreadAreReadWhole)
{
    TavixResetSensorState();
    TavixInputInit();
    std::atomic<bool> stop{false};
    std::thread sensor([&stop] {
        for (int32_t i = 1; !stop.load(std::memory_order_relaxed); ++i)
            TavixDidAccelerate(float(i), float(2 * i), float(3 * i), 0.001 * i);
    });
    AccelerationSample samples[kMaxAccelerationSamples];
    for (int32_t frame = 0; frame < 2000; ++frame)
    {
        TavixUpdateTouches();
        const int32_t count = TavixGetAccelerationSamples(samples, kMaxAccelerationSamples);
        ASSERT_LE(count, int32_t(kMaxAccelerationSamples));
        for (int32_t i = 0; i < count; ++i)
        {
            ASSERT_EQ(samples[i].y, 2 * samples[i].x);
            ASSERT_EQ(samples[i].z, 3 * samples[i].x);
        }
        if (frame % 7 == 0)
            TavixClearAccelerationQueue();
    }
    stop = true;
    sensor.join();
    TavixInputShutdown();
}
