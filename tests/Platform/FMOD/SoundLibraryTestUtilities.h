/*
 * Takes a test from plain samples to mixed output: a vector becomes a sound, the sound starts on a
 * channel, and the test pulls the mixed frames itself. Calls are checked with EXPECT because
 * gtest's fatal checks do not compile in functions that return a value, so a failed step is
 * recorded and the helper runs on. Nothing here releases the System or the sounds; that stays with
 * the caller.
 */
#pragma once
// Helpers of the sound library suites: a System in pull mode and raw sounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Platform/FMOD/SoundLibrary.h"

// A pull-mode System at 48 kHz, started with the given virtual voices.
inline FMOD::System* MakePullSystem(int virtualVoices = 64, int softwareChannels = 32)
{
    FMOD::System* system = nullptr;
    EXPECT_EQ(FMOD_OK, FMOD::System_Create(&system));
    EXPECT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_PULL));
    EXPECT_EQ(FMOD_OK, system->setSoftwareChannels(softwareChannels));
    EXPECT_EQ(FMOD_OK, system->init(virtualVoices, FMOD_INIT_NORMAL, nullptr));
    return system;
}

template<class T>
FMOD::Sound* MakeRawSound(FMOD::System* system, const std::vector<T>& samples, int channels, int rate,
                          FMOD_SOUND_FORMAT format, FMOD_MODE extraMode = FMOD_LOOP_OFF)
{
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(samples.size() * sizeof(T));
    info.numchannels = channels;
    info.defaultfrequency = rate;
    info.format = format;
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(FMOD_OK, system->createSound(reinterpret_cast<const char*>(samples.data()),
                                           FMOD_OPENMEMORY | FMOD_OPENRAW | extraMode, &info, &sound));
    return sound;
}

// frames frames of one constant PCM16 value on every channel.
inline FMOD::Sound* MakeConstantSound(FMOD::System* system, int16_t value, int frames, int channels,
                                      FMOD_MODE extraMode = FMOD_LOOP_OFF)
{
    // This vector dies on return, so the open must copy it: extraMode must not ask for memory used
    // in place.
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels, value);
    return MakeRawSound(system, samples, channels, 48000, FMOD_SOUND_FORMAT_PCM16, extraMode);
}

inline std::vector<float> Pull(FMOD::System* system, unsigned int frames)
{
    // Two floats per frame; the -99 filler exposes samples the mix left unwritten.
    std::vector<float> out(2 * frames, -99.0f);
    EXPECT_EQ(FMOD_OK, system->pull(out.data(), frames));
    return out;
}

inline FMOD::Channel* PlayNow(FMOD::System* system, FMOD::Sound* sound, FMOD::ChannelGroup* group = nullptr)
{
    FMOD::Channel* channel = nullptr;
    // Started paused so that the group is set before the first sample is mixed.
    EXPECT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
    if (group != nullptr)
    {
        EXPECT_EQ(FMOD_OK, channel->setChannelGroup(group));
    }
    EXPECT_EQ(FMOD_OK, channel->setPaused(false));
    return channel;
}
