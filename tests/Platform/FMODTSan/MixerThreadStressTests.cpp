// The null output's mixer thread mixes while other threads play, change,
// stop and release. Runs in the sound library suite (AddressSanitizer) and
// in the ThreadSanitizer suite.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/Platform/FMOD/SoundLibrary.h"

namespace
{
std::atomic<int> g_StressEnds{0};
// Fetches the user data only to call back into the library from inside a callback; the value is
// not used. Every callback counts as an end, whatever its type.
FMOD_RESULT StressEnd(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE, void*, void*)
{
    void* userData = nullptr;
    reinterpret_cast<FMOD::Channel*>(channel)->getUserData(&userData);
    ++g_StressEnds;
    return FMOD_OK;
}

// The same gain of 0.5 at every distance. It comes into play because the test switches its
// channels to 3D.
float StressRolloff(FMOD_CHANNEL* channel, float)
{
    void* userData = nullptr;
    reinterpret_cast<FMOD::Channel*>(channel)->getUserData(&userData);
    return 0.5f;
}

FMOD_RESULT StressRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int channels, int)
{
    void* userData = nullptr;
    reinterpret_cast<FMOD::DSP*>(state->instance)->getUserData(&userData);
    // Passes the signal through unchanged; the samples are interleaved, so 64 frames of 2 channels
    // make 128 floats.
    for (unsigned int i = 0; i < length * static_cast<unsigned int>(channels); ++i)
        out[i] = in[i];
    return FMOD_OK;
}
}

TEST(SoundMixerThread, StressPlayStopAndChangeWhileMixing)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    ASSERT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
    // Small blocks of 64 frames make the mixer run often, which gives more chances to meet the
    // other threads' calls.
    ASSERT_EQ(FMOD_OK, system->setDSPBufferSize(64, 4));
    ASSERT_EQ(FMOD_OK, system->init(64, FMOD_INIT_NORMAL, nullptr));
    ASSERT_EQ(FMOD_OK, system->set3DRolloffCallback(StressRolloff));
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(FMOD_OK, system->createChannelGroup("stress", &group));
    FMOD_DSP_DESCRIPTION description{};
    description.read = StressRead;
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(FMOD_OK, system->createDSP(&description, &unit));
    ASSERT_EQ(FMOD_OK, group->addDSP(unit, nullptr));

    // 10 ms of sound. The open uses this memory in place, so the vector must outlive the sound and
    // stay unchanged until the System is released.
    std::vector<int16_t> samples(480, 1000);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(samples.size() * 2);
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, system->createSound(reinterpret_cast<const char*>(samples.data()),
                                           FMOD_OPENMEMORY_POINT | FMOD_OPENRAW, &info, &sound));
    g_StressEnds = 0;
    std::atomic<bool> done{false};
    std::thread other([&] {
        // Another thread only reads user data and the clock, as callbacks may.
        while (!done)
        {
            unsigned int hi = 0, lo = 0;
            system->getDSPClock(&hi, &lo);
            void* userData = nullptr;
            unit->getUserData(&userData);
        }
    });
    // A plain int is enough: only this thread reads or writes it. Callbacks receive its address as
    // user data but must not read through it.
    int played = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until)
    {
        FMOD::Channel* channel = nullptr;
        // Started paused, so the callback is attached before the channel can end. Plays that are
        // refused are not counted, which keeps the two totals comparable.
        if (system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel) == FMOD_OK)
        {
            ++played;
            channel->setCallback(StressEnd);
            channel->setUserData(&played);
            channel->setChannelGroup(group);
            channel->setMode(FMOD_3D);
            channel->set3DPanLevel(1.0f);
            channel->setVolume(0.5f);
            channel->setPaused(false);
            // Every third channel ends through stop, the others by running out or at close.
            if (played % 3 == 0)
                channel->stop();
        }
        group->setVolume(played % 2 ? 1.0f : 0.5f);
        system->update();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done = true;
    // Joined before close and release, because the thread uses both the System and the unit.
    other.join();
    ASSERT_EQ(FMOD_OK, system->close()); // the rest end here
    // Each channel that started must report its end exactly once, whichever way it ended.
    EXPECT_EQ(played, g_StressEnds.load());
    unsigned int hi = 0, lo = 0;
    // The clock must still answer after close.
    ASSERT_EQ(FMOD_OK, system->getDSPClock(&hi, &lo));
    ASSERT_EQ(FMOD_OK, system->release());
}
