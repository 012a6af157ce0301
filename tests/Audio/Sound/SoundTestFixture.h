#pragma once
// A pull-mode System at 48 kHz with one 22050 Hz mono sound, an installed
// sound manager (whose System seam answers this System), a Loaded instance
// of the sound, and a recorder in the channel-ended seam.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"
#include "Runtime/Platform/FMOD/SoundLibraryJournal.h"
#include "tests/Support/LogCapture.h"

class SoundFixture : public ::testing::Test
{
protected:
    static inline std::vector<std::pair<AudioSource*, SoundChannel::SharedData*>> s_Told;
    static inline FMOD::System* s_System = nullptr;
    static void RecordChannelDestroyed(AudioSource* owner, SoundChannel::SharedData* channel)
    {
        s_Told.emplace_back(owner, channel);
    }

    void SetUp() override
    {
        s_Told.clear();
        Seam<SoundChannelSeams>().onChannelDestroyed = &RecordChannelDestroyed;
        ASSERT_EQ(FMOD_OK, FMOD::System_Create(&m_System));
        ASSERT_EQ(FMOD_OK, m_System->setOutput(FMOD_OUTPUTTYPE_PULL));
        ASSERT_EQ(FMOD_OK, m_System->init(64, FMOD_INIT_NORMAL, nullptr));
        s_System = m_System;
        Seam<SoundManagerSeams>().getSoundSystem = [] { return s_System; };
        m_Sound = MakeSound(m_Samples, 0);
        m_Manager = new SoundManager();
        SetSoundManager(m_Manager);
        m_Instance = MakeLoadedInstance(m_Sound);
    }

    void TearDown() override
    {
        FMOD_Journal_Stop();
        delete m_Manager;
        SetSoundManager(nullptr);
        m_System->release();
        Seam<SoundManagerSeams>().getSoundSystem = nullptr;
        s_System = nullptr;
        Seam<SoundChannelSeams>().onChannelDestroyed = nullptr;
    }

    FMOD::Sound* MakeSound(const std::vector<int16_t>& samples, FMOD_MODE extraMode)
    {
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(samples.size() * sizeof(int16_t));
        info.numchannels = 1;
        info.defaultfrequency = 22050;
        info.format = FMOD_SOUND_FORMAT_PCM16;
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, m_System->createSound(reinterpret_cast<const char*>(samples.data()),
                                                 FMOD_OPENMEMORY | FMOD_OPENRAW | extraMode, &info, &sound));
        return sound;
    }

    // As the manager's open leaves a sound that is ready: in the loaded list.
    SoundHandle::Instance* MakeLoadedInstance(FMOD::Sound* sound)
    {
        SoundHandle::Instance* instance = TAVIX_NEW(SoundHandle::Instance, kMemAudio)(FMOD_DEFAULT, nullptr);
        instance->m_Sound = sound;
        instance->m_LoadState = SoundHandle::Loaded;
        m_Manager->m_LoadedInstances.push_back(instance->m_Node);
        return instance;
    }

    // A record waiting for its sound, as a play of a sound still opening makes it.
    SoundChannel MakePending(SoundHandle::Instance* instance)
    {
        SoundChannel channel = SoundChannel::Create(SoundHandle(instance), true);
        instance->m_PendingChannels.push_back(channel->m_PendingNode);
        instance->m_Channels.push_back(channel->m_ChannelNode);
        return channel;
    }

    // A record playing (paused) on a library channel of the instance's sound.
    SoundChannel MakeAttached(SoundHandle::Instance* instance)
    {
        SoundChannel channel = SoundChannel::Create(SoundHandle(instance), true);
        instance->m_Channels.push_back(channel->m_ChannelNode);
        channel->SetFMODChannel(Play(instance->m_Sound));
        return channel;
    }

    FMOD::Channel* Play(FMOD::Sound* sound)
    {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
        return channel;
    }

    // The journal's calls without their "channel N: " prefix.
    static std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& line : FMOD_Journal_Take())
            calls.push_back(line.substr(line.find(": ") + 2));
        return calls;
    }

    std::vector<int16_t> m_Samples = std::vector<int16_t>(4410, 1000);
    FMOD::System* m_System = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    SoundManager* m_Manager = nullptr;
    SoundHandle::Instance* m_Instance = nullptr;
};
