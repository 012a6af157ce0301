#pragma once
// A pull-mode audio manager (System and sound manager running), a fresh
// persistent manager, and a scratch folder made the current directory, so
// clips name their banks by relative paths as stored clips do. The bank
// "clip.bank" holds one PCM16 mono 44.1 kHz sample: kFrames frames of 0.25,
// then kFrames of 0.5.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "tests/Settings/SettingsTestSupport.h"
#include "tests/Support/LogCapture.h"

class ClipTest : public testing::Test
{
protected:
    static constexpr uint32_t kFrames = 2205;

    void SetUp() override
    {
        char pattern[] = "/tmp/tavix_clip_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        char cwd[4096];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
        m_PreviousDirectory = cwd;
        ASSERT_EQ(0, chdir(m_Folder.c_str()));

        AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
        AudioManager::SetConfigurationChangedHandler([](bool) {});
        m_Audio->AwakeFromLoad(0);
        ASSERT_NE(nullptr, GetSoundManager());
        CreatePersistentManager();

        std::vector<int16_t> samples(2 * kFrames, 8192);
        for (uint32_t i = kFrames; i < 2 * kFrames; ++i)
            samples[i] = 16384;
        m_BankSize = WriteBank("clip.bank", samples, 1, 44100);
    }

    void TearDown() override
    {
        std::vector<Object*> clips;
        Object::FindAllDerivedObjects(kClassSampleClip, clips, false);
        for (Object* clip : clips)
            Object::DestroySingleObject(clip);
        CleanupPersistentManager();
        m_Audio.Destroy();
        AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_AUTODETECT);
        AudioManager::SetConfigurationChangedHandler(nullptr);
        EXPECT_EQ(0, chdir(m_PreviousDirectory.c_str()));
        std::system(("rm -rf '" + m_Folder + "'").c_str());
    }

    // A bank of one PCM16 sample; its size.
    static uint64_t WriteBank(const char* name, const std::vector<int16_t>& samples, int channels, int rate)
    {
        SampleBanks::BankSample sample;
        sample.channels = channels;
        sample.rate = rate;
        sample.data.resize(samples.size() * 2);
        std::memcpy(sample.data.data(), samples.data(), sample.data.size());
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(SampleBanks::WriteSampleBank(SampleBanks::BankOptions(), {sample}, &bytes));
        FILE* file = std::fopen(name, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return bytes.size();
    }

    // A clip made at run time naming the bank (not stored in any file).
    AudioClip* MakeClip(bool preload)
    {
        AudioClip* clip = static_cast<AudioClip*>(
            Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        clip->m_Frequency = 44100;
        clip->m_Channels = 1;
        clip->m_BitsPerSample = 16;
        clip->m_Length = 2 * kFrames / 44100.0f;
        clip->m_PreloadAudioData = preload;
        clip->m_Resource = {"clip.bank", 0, m_BankSize};
        return clip;
    }

    FMOD::System* System() { return m_Audio->GetFMODSystem(); }

    // Runs the sound manager's frame update n times.
    static void UpdateSounds(int n)
    {
        for (int i = 0; i < n; ++i)
            GetSoundManager()->Update();
    }

    std::string m_Folder;
    std::string m_PreviousDirectory;
    uint64_t m_BankSize = 0;
    ManagerHandle<AudioManager> m_Audio{ManagerContext::kAudioManager};
};
