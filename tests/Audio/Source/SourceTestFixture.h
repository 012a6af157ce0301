/*
 * Gives audio source tests a running engine around real sample banks, and a way to capture log
 * entries. SetUp builds the surroundings in a fixed order: folder, clock, audio manager, banks,
 * and last a list of the live objects, which TearDown uses to destroy what came later. The bank
 * sizes noted there feed MakeClip, whose clips go into MakeSource. A test then drives time with
 * AdvanceTime, the managers with Frame and the mixer with Pull; none of these does the work of the
 * others.
 */
#pragma once
// A pull-mode audio manager at 48 kHz (System and sound manager running), a
// time manager on a fake clock, a fresh persistent manager and a scratch
// folder made the current directory, holding "tone.bank" (PCM16 mono 48 kHz,
// kFrames frames of 0.25) and "blip.bank" (kBlipFrames frames of 0.25).
// Everything a test makes is destroyed before the managers go.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Modules/NativePluginRegistry.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Settings/SettingsTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

// What the engine logged, with each entry's mode and object.
class LoggedEntries
{
public:
    struct Entry
    {
        std::string message;
        uint32_t mode;
        int32_t instanceID;
    };
    LoggedEntries()
    {
        // The hook has no captures and so no object to write to, which is why the entries are
        // static. They are shared by all instances: making a second one clears what the first had
        // gathered.
        s_Entries.clear();
        m_Previous = GetLogEntryHook();
        SetLogEntryHook([](const std::string& message, std::string&, std::string&, int32_t, std::string&, int32_t&,
                           uint32_t mode, int32_t instanceID) { s_Entries.push_back({message, mode, instanceID}); });
    }
    // Puts back the hook found at construction, so nested instances must end in the reverse order
    // of their making.
    ~LoggedEntries() { SetLogEntryHook(m_Previous); }
    // Entries whose message starts with the text.
    static std::vector<Entry> Matching(const std::string& text)
    {
        std::vector<Entry> found;
        // A message shorter than the text does not match, and an empty text matches every entry.
        for (const Entry& entry : s_Entries)
            if (entry.message.compare(0, text.size(), text) == 0)
                found.push_back(entry);
        return found;
    }

private:
    LogEntryHook m_Previous;
    static inline std::vector<Entry> s_Entries;
};

class SourceTest : public testing::Test
{
protected:
    static constexpr uint32_t kFrames = 48000;
    static constexpr uint32_t kBlipFrames = 600;

    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/tavix_source_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        char cwd[4096];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
        m_PreviousDirectory = cwd;
        ASSERT_EQ(0, chdir(m_Folder.c_str()));

        // The clock is static and keeps its value from one test to the next, so it is set back
        // before the time manager is reset against it.
        s_Clock = 0.0;
        SetTimeSinceStartupSource(&FakeClock);
        m_Time->Reset();
        m_Time->SetMaximumTimestep(1.0f);
        m_Time->ResetTime(true);
        m_Time->Update();
        m_Time->Update();

        ClearNativePlugins();
        // Has to come before AwakeFromLoad, which brings up the sound system with the output type
        // in force at that moment.
        AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
        AudioManager::SetConfigurationChangedHandler([](bool) {});
        m_Audio->AwakeFromLoad(0);
        ASSERT_NE(nullptr, GetSoundManager());
        CreatePersistentManager();
        m_ToneBankSize = WriteBank("tone.bank", kFrames);
        m_BlipBankSize = WriteBank("blip.bank", kBlipFrames);
        // Taken last, so that nothing made during set-up counts as a test's own object.
        m_Before = LiveInstanceIDs();
    }

    void TearDown() override
    {
        // Objects go first, while the managers they use still exist; the clock is released only
        // after the time manager is gone.
        DestroyObjectsCreatedSince(m_Before);
        CleanupPersistentManager();
        m_Audio.Destroy();
        m_Time.Destroy();
        SetTimeSinceStartupSource(nullptr);
        AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_AUTODETECT);
        AudioManager::SetConfigurationChangedHandler(nullptr);
        // The process leaves the folder before it is deleted. The folder's path is absolute, so
        // the removal works from any directory.
        EXPECT_EQ(0, chdir(m_PreviousDirectory.c_str()));
        std::system(("rm -rf '" + m_Folder + "'").c_str());
    }

    static double FakeClock() { return s_Clock; }

    // One frame of the given length on the time manager.
    void AdvanceTime(double seconds)
    {
        // The clock has to move before the update, which would otherwise see no time pass.
        s_Clock += seconds;
        m_Time->Update();
    }

    // Writes into the current directory, so it relies on SetUp having changed to the scratch
    // folder. The size returned is that of the whole bank file, not of the samples.
    static uint64_t WriteBank(const char* name, uint32_t frames)
    {
        SampleBanks::BankSample sample;
        sample.channels = 1;
        sample.rate = 48000;
        // 8192 of 32768 is 0.25 of full scale, so tests can compare peaks with a known level.
        std::vector<int16_t> samples(frames, 8192);
        sample.data.resize(samples.size() * 2);
        std::memcpy(sample.data.data(), samples.data(), sample.data.size());
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(SampleBanks::WriteSampleBank(SampleBanks::BankOptions(), {sample}, &bytes));
        FILE* file = std::fopen(name, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return bytes.size();
    }

    // A loaded run-time clip of one of the banks.
    AudioClip* MakeClip(bool blip = false)
    {
        AudioClip* clip = static_cast<AudioClip*>(
            Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        clip->m_Frequency = 48000;
        clip->m_Channels = 1;
        clip->m_BitsPerSample = 16;
        // 600 / 48000 = 0.0125 seconds for the short clip and one second for the long one.
        clip->m_Length = (blip ? kBlipFrames : kFrames) / 48000.0f;
        clip->m_Resource = {blip ? "blip.bank" : "tone.bank", 0, blip ? m_BlipBankSize : m_ToneBankSize};
        clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // Loading may need a few updates of the sound manager. The limit of four turns a load that
        // never finishes into a failed check instead of an endless loop.
        for (int i = 0; i < 4 && clip->GetLoadState() != SoundHandle::Loaded; ++i)
            GetSoundManager()->Update();
        EXPECT_EQ(SoundHandle::Loaded, clip->GetLoadState());
        return clip;
    }

    // An active game object with a Transform and the component.
    template<class T>
    static T* MakeComponent(const char* name, ClassID classID, Transform* parent = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        if (parent != nullptr)
            go->GetTransform().SetParent(parent, Transform::kWorldPositionStays);
        // The cast is unchecked: classID must name the class T or one derived from it.
        return static_cast<T*>(AddComponent(*go, classID));
    }

    AudioSource* MakeSource(AudioClip* clip = nullptr)
    {
        AudioSource* source = MakeComponent<AudioSource>("source", kClassAudioSource);
        // Turned off before a clip is given, so that playing starts when a test asks for it. A
        // test of this flag sets it again itself.
        source->SetPlayOnAwake(false);
        if (clip != nullptr)
            source->SetAudioClip(clip);
        return source;
    }

    // The manager's frame: its update, then the sound manager's.
    void Frame()
    {
        m_Audio->Update();
        GetSoundManager()->Update();
    }

    // Frames of the mix.
    std::vector<float> Pull(unsigned frames)
    {
        // Two floats for each frame: Pull(256) returns 512 values, left and right in turn.
        std::vector<float> out(frames * 2);
        EXPECT_EQ(FMOD_OK, System()->pull(out.data(), frames));
        return out;
    }
    static float Peak(const std::vector<float>& samples)
    {
        float peak = 0.0f;
        for (float sample : samples)
            peak = std::max(peak, std::fabs(sample));
        return peak;
    }

    FMOD::System* System() { return m_Audio->GetFMODSystem(); }
    static FMOD::Channel* Library(const SoundChannel& channel)
    {
        // An invalid handle gives null, which callers have to expect.
        return channel.IsValid() ? channel->m_FMODChannel : nullptr;
    }
    static uint64_t StartDelay(const SoundChannel& channel)
    {
        unsigned hi = 0, lo = 0;
        // The channel must be valid here, as the pointer is used without a check.
        EXPECT_EQ(FMOD_OK, Library(channel)->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo));
        // The cast comes before the shift, since shifting a 32-bit value by 32 is undefined. With
        // hi = 1 and lo = 2 the result is 4294967298.
        return (uint64_t(hi) << 32) | lo;
    }

    static inline double s_Clock = 0.0;
    std::string m_Folder;
    std::string m_PreviousDirectory;
    uint64_t m_ToneBankSize = 0;
    uint64_t m_BlipBankSize = 0;
    std::vector<InstanceID> m_Before;
    ManagerHandle<TimeManager> m_Time{ManagerContext::kTimeManager};
    ManagerHandle<AudioManager> m_Audio{ManagerContext::kAudioManager};
};
