/*
 * Drives the audio manager against an FMOD system whose output is pulled by the test, so no sound
 * device is needed and the mix clock moves when a test asks for frames. A test fills in the
 * manager's settings, starts it with AwakeFromLoad or InitFMOD, then asks the library which
 * volume, rate or speaker mode arrived. The output override and the configuration handler are
 * process-wide, so the fixture sets both before a test and clears them after it. The tests of
 * clamping, transfer, start clocks and file callbacks start no system.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Platform/FMOD/SoundLibraryJournal.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// The counters sit at namespace scope because the handler is a plain function pointer with no
// context of its own. SetUp clears them, so a count refers to the running test alone.
int s_ConfigChanges = 0;
bool s_LastDeviceWasChanged = false;
void CountConfigChange(bool deviceWasChanged)
{
    ++s_ConfigChanges;
    s_LastDeviceWasChanged = deviceWasChanged;
}

// An audio manager in the context slot, mixing in pull mode at 48 kHz.
class AudioManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_ConfigChanges = 0;
        s_LastDeviceWasChanged = false;
        AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
        AudioManager::SetConfigurationChangedHandler(&CountConfigChange);
    }
    // Destroying the manager here, not in the handle's destructor after TearDown, ends it while
    // the override and handler it ran with are still in place. Both are static, so a value left
    // behind would reach the next test.
    void TearDown() override
    {
        manager.Destroy();
        AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_AUTODETECT);
        AudioManager::SetConfigurationChangedHandler(nullptr);
    }
    FMOD::System* System() { return manager->GetFMODSystem(); }
    void Pull(unsigned frames, std::vector<float>* out = nullptr)
    {
        std::vector<float> scratch(frames * 2);
        // An ASSERT leaves this helper but not the test that called it: after a failed pull the
        // test runs on and out keeps its old contents.
        ASSERT_EQ(FMOD_OK, System()->pull(scratch.data(), frames));
        if (out != nullptr)
            *out = scratch;
    }
    std::string GroupName(FMOD::ChannelGroup* group)
    {
        char name[64] = {};
        group->getName(name, sizeof(name));
        return name;
    }
    float Volume(FMOD::ChannelGroup* group)
    {
        float volume = -1;
        group->getVolume(&volume);
        return volume;
    }

    ManagerHandle<AudioManager> manager{ManagerContext::kAudioManager};
};

TEST_F(AudioManagerTest, StartBuildsTheGroupTreeAndOnlyTheUseVolPairFollowsTheVolume)
{
    manager->m_Volume = 0.5f;
    manager->AwakeFromLoad(0);
    ASSERT_NE(nullptr, System());
    ASSERT_NE(nullptr, manager->GetSoundManager());
    EXPECT_EQ(manager->GetSoundManager(), GetSoundManager());

    FMOD::ChannelGroup* master = manager->GetChannelGroup_FMODMaster();
    struct Link { FMOD::ChannelGroup* group; FMOD::ChannelGroup* parent; const char* name; float volume; };
    // The volume sits on the lower group of each pair. A use-volume source passes 0.5, then 1.0 at
    // its parent and at the master, and comes out at 0.5. Were the parent scaled too, it would
    // come out at 0.25, and sources that ignore the volume would drop as well.
    const Link links[] = {
        {manager->GetChannelGroup_FX_IgnoreVolume(), master, "FX_IgnoreVol", 1.0f},
        {manager->GetChannelGroup_FX_UseVolume(), manager->GetChannelGroup_FX_IgnoreVolume(), "FX_UseVol", 0.5f},
        {manager->GetChannelGroup_NoFX_IgnoreVolume(), master, "NoFX_IgnoreVol", 1.0f},
        {manager->GetChannelGroup_NoFX_UseVolume(), manager->GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_UseVol", 0.5f},
    };
    for (const Link& link : links)
    {
        ASSERT_NE(nullptr, link.group) << link.name;
        FMOD::ChannelGroup* parent = nullptr;
        link.group->getParentGroup(&parent);
        EXPECT_EQ(link.parent, parent) << link.name;
        EXPECT_EQ(link.name, GroupName(link.group));
        EXPECT_EQ(link.volume, Volume(link.group)) << link.name;
    }
    EXPECT_EQ(1.0f, Volume(master));

    // The master unit heads the master group.
    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    FMOD::DSP* below = nullptr;
    head->getInput(0, &below, nullptr);
    EXPECT_EQ(manager->GetMasterDSP(), below);

    // Listener 0 follows the listener's vectors.
    manager->UpdateListenerAttributes(Vector3f(1, 2, 3), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 1, 0));
    FMOD_VECTOR position{}, velocity{}, forward{}, up{};
    System()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_EQ(3.0f, position.z);
    EXPECT_EQ(1.0f, velocity.z);
    EXPECT_EQ(1.0f, up.y);
}

TEST_F(AudioManagerTest, DisabledAudioCreatesNoSystemAndAFailingInitDisablesAudio)
{
    manager->m_DisableAudio = true;
    manager->AwakeFromLoad(0);
    EXPECT_EQ(nullptr, System());
    EXPECT_FALSE(manager->InitFMOD());

    // A sample rate the output never accepts twice over: 4000 falls back to
    // the device rate, so make the init itself fail with too many voices.
    ManagerHandle<AudioManager> other;
    // The voice count is refused whatever the output is, so the second attempt, on the null
    // output, fails as well. InitFMOD then leaves no system behind and sets m_DisableAudio itself.
    other->m_VirtualVoiceCount = 5000;  // the library refuses more than 4095
    LogCapture log;
    EXPECT_FALSE(other->InitFMOD());
    EXPECT_EQ(nullptr, other->GetFMODSystem());
    EXPECT_TRUE(other->m_DisableAudio);
    EXPECT_NE(std::string::npos,
              log.Stop().find("FMOD failed to initialize the output device, attempting to initialize the null output."));
}

TEST_F(AudioManagerTest, WithoutADriverTheNoSoundOutputIsUsed)
{
    // Detection finds no device on a headless machine.
    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_AUTODETECT);
    // The -1 stays if the query fails, and as it is not 0 the test is then skipped too.
    int drivers = -1;
    FMOD::System* probe = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&probe));
    probe->getNumDrivers(&drivers);
    probe->release();
    if (drivers != 0)
        GTEST_SKIP() << "this machine lists an audio device";
    EXPECT_TRUE(manager->InitFMOD());
    FMOD_OUTPUTTYPE output;
    System()->getOutput(&output);
    EXPECT_EQ(FMOD_OUTPUTTYPE_NOSOUND, output);
}

TEST(AudioManagerSettings, ConsistencyClampsAndNonFiniteValuesTakeTheirDefaults)
{
    ManagerHandle<AudioManager> manager;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each value lies beyond one end of its range and must come back as that end: 2 becomes 1, 11
    // becomes 10, 100000 Hz becomes 96000. The two voice counts are clamped separately, so 1
    // virtual voice beside 255 real ones is accepted.
    manager->m_Volume = 2;
    manager->m_RolloffScale = -1;
    manager->m_DopplerFactor = 11;
    manager->m_DefaultSpeakerMode = 0;
    manager->m_SampleRate = 100000;
    manager->m_DSPBufferSize = 10000;
    manager->m_VirtualVoiceCount = 0;
    manager->m_RealVoiceCount = 300;
    manager->CheckConsistency();
    EXPECT_EQ(1.0f, manager->m_Volume);
    EXPECT_EQ(0.0f, manager->m_RolloffScale);
    EXPECT_EQ(10.0f, manager->m_DopplerFactor);
    EXPECT_EQ(1, manager->m_DefaultSpeakerMode);
    EXPECT_EQ(96000, manager->m_SampleRate);
    EXPECT_EQ(8192, manager->m_DSPBufferSize);
    EXPECT_EQ(1, manager->m_VirtualVoiceCount);
    EXPECT_EQ(255, manager->m_RealVoiceCount);

    manager->m_SampleRate = -5;
    manager->m_DSPBufferSize = -5;
    // NaN compares false with both bounds, so a clamp by comparisons alone could let it through.
    // Infinity is treated alike: the rolloff takes its default 1 and is not moved to an end of its
    // range.
    manager->m_Volume = nan;
    manager->m_RolloffScale = std::numeric_limits<float>::infinity();
    manager->m_DopplerFactor = -nan;
    manager->CheckConsistency();
    EXPECT_EQ(0, manager->m_SampleRate);
    EXPECT_EQ(0, manager->m_DSPBufferSize);
    EXPECT_EQ(1.0f, manager->m_Volume);
    EXPECT_EQ(1.0f, manager->m_RolloffScale);
    EXPECT_EQ(1.0f, manager->m_DopplerFactor);
}

TEST(AudioManagerSettings, TransfersRoundTripInBothByteOrders)
{
    ManagerHandle<AudioManager> manager;
    manager->m_Volume = 0.25f;
    manager->m_DefaultSpeakerMode = 5;
    manager->m_VirtualVoiceCount = 100;
    manager->m_SpatializerPlugin = "Room";
    manager->m_DisableAudio = true;
    std::vector<uint8_t> bytes = WriteObject(*manager);
    // Eight 4-byte values, the string (length + 4 characters), the bool aligned.
    ASSERT_EQ(32u + 8u + 4u, bytes.size());

    ManagerHandle<AudioManager> read;
    ReadBytes<BinaryRead>(bytes, *read);
    EXPECT_EQ(0.25f, read->m_Volume);
    EXPECT_EQ(5, read->m_DefaultSpeakerMode);
    EXPECT_EQ(100, read->m_VirtualVoiceCount);
    EXPECT_EQ("Room", read->m_SpatializerPlugin);
    EXPECT_TRUE(read->m_DisableAudio);
    EXPECT_EQ(bytes, WriteObject(*read));

    std::vector<uint8_t> swapped = bytes;
    // Reverses nine words: eight values at 0 to 31 and the string's length at 32. The four
    // characters at 36 and the bool after them are single bytes without an order, so they stay.
    for (size_t i = 0; i < 36; i += 4)
        std::reverse(swapped.begin() + long(i), swapped.begin() + long(i) + 4);
    ManagerHandle<AudioManager> swappedRead;
    ReadBytes<BinaryReadSwapped>(swapped, *swappedRead);
    EXPECT_EQ(bytes, WriteObject(*swappedRead));
}

TEST_F(AudioManagerTest, OutputSettingsReachTheLibrary)
{
    struct Case { int32_t speakerMode; int32_t sampleRate; int32_t librarySpeakerMode; int librarySampleRate; };
    const Case cases[] = {
        {5, 22050, 2, 22050},  // a stereo driver gets stereo
        {7, 4000, 7, 48000},   // 7 is passed on; 4000 is refused (37): the device rate
        {2, 0, 2, 48000},      // 0 keeps the device rate
    };
    for (const Case& c : cases)
    {
        ManagerHandle<AudioManager> one{ManagerContext::kAudioManager};
        one->m_DefaultSpeakerMode = c.speakerMode;
        one->m_SampleRate = c.sampleRate;
        one->AwakeFromLoad(0);
        ASSERT_NE(nullptr, one->GetFMODSystem());
        FMOD_SPEAKERMODE mode;
        one->GetFMODSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(c.librarySpeakerMode, int(mode)) << c.speakerMode;
        int rate = 0;
        FMOD_SOUND_FORMAT format;
        int outputs, inputs, bits;
        FMOD_DSP_RESAMPLER resampler;
        one->GetFMODSystem()->getSoftwareFormat(&rate, &format, &outputs, &inputs, &resampler, &bits);
        EXPECT_EQ(c.librarySampleRate, rate) << c.sampleRate;
        // The active output equals the settings again: nothing restarted.
        EXPECT_EQ(one->GetOutputSettings(), one->GetActiveOutput());
        // What the library makes of a setting is no configuration change: 5 was asked for and 2
        // was given, yet the handler stays silent.
        EXPECT_EQ(0, s_ConfigChanges);
    }
}

TEST_F(AudioManagerTest, AnOutputSettingChangeRestartsOnceAVolumeChangeDoesNot)
{
    manager->AwakeFromLoad(0);
    FMOD::System* system = System();
    manager->m_Volume = 0.3f;
    manager->AwakeFromLoad(0);
    EXPECT_EQ(0, s_ConfigChanges);
    EXPECT_EQ(0.3f, Volume(manager->GetChannelGroup_NoFX_UseVolume()));

    // The voice count is one of the values the library takes at init, so AwakeFromLoad has to
    // close the system and start it again. The volume above could be written straight to the
    // groups.
    manager->m_VirtualVoiceCount = 64;
    manager->AwakeFromLoad(0);
    EXPECT_EQ(1, s_ConfigChanges);
    EXPECT_FALSE(s_LastDeviceWasChanged);
    EXPECT_EQ(system, System());  // the closed System is started again
    EXPECT_EQ(manager->GetOutputSettings(), manager->GetActiveOutput());
    EXPECT_EQ(0.3f, Volume(manager->GetChannelGroup_FX_UseVolume()));
    manager->AwakeFromLoad(0);
    EXPECT_EQ(1, s_ConfigChanges);
}

TEST_F(AudioManagerTest, DeviceListChangeFromAnotherThreadIsRaisedByTheNextUpdate)
{
    manager->AwakeFromLoad(0);
    std::thread notifier([&] { FMOD_Test_NotifyDeviceListChanged(System()); });
    notifier.join();
    // The other thread has finished by now, so a count of 0 shows the change was merely noted. The
    // handler runs inside Update, on the calling thread, and that call uses the note up.
    EXPECT_EQ(0, s_ConfigChanges);
    manager->Update();
    EXPECT_EQ(1, s_ConfigChanges);
    EXPECT_TRUE(s_LastDeviceWasChanged);
    manager->Update();
    EXPECT_EQ(1, s_ConfigChanges);
}

TEST_F(AudioManagerTest, ConfigurationChangesNestedPastTwoAreRefused)
{
    manager->AwakeFromLoad(0);
    static AudioManager* s_Manager;
    static int s_Calls;
    s_Manager = manager.get();
    s_Calls = 0;
    AudioManager::SetConfigurationChangedHandler([](bool) {
        ++s_Calls;
        // Setting the flag again gives the nested call work to do. The outer call runs the handler
        // once, the nested call runs it a second time, and the third level is refused with the
        // logged message, so s_Calls ends at 2.
        s_Manager->m_ConfigChangedPending.store(true);
        s_Manager->ProcessConfigurationChanged();
    });
    LogCapture log;
    manager->m_ConfigChangedPending.store(true);
    manager->ProcessConfigurationChanged();
    EXPECT_EQ(2, s_Calls);
    EXPECT_NE(std::string::npos, log.Stop().find("It appears that OnAudioConfigurationChanged is being called "
                                                 "recursively"));
}

TEST_F(AudioManagerTest, OutputDeviceSelection)
{
    manager->AwakeFromLoad(0);
    EXPECT_TRUE(manager->SetOutputDevice(nullptr));
    const uint8_t unknown[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_FALSE(manager->SetOutputDevice(unknown));
    FMOD_GUID guid;
    char name[64];
    ASSERT_EQ(FMOD_OK, System()->getDriverInfo(0, name, sizeof(name), &guid));
    uint8_t known[16];
    // The id is passed as the 16 bytes of FMOD_GUID in memory order, so a plain copy of the
    // structure will do.
    memcpy(known, &guid, sizeof(known));
    EXPECT_TRUE(manager->SetOutputDevice(known));
}

TEST_F(AudioManagerTest, PausedTicksLeaveTheTimeLineAndScriptPauseSparesSourcesIgnoringIt)
{
    manager->AwakeFromLoad(0);
    // A pause starting at clock 0 counts too.
    manager->SetPlayerPause(true);
    Pull(1200);
    manager->SetPlayerPause(false);
    EXPECT_EQ(1200u, manager->GetPausedDSPTicks());

    // These 3600 frames run unpaused and take the clock from 1200 to 4800; they must not count as
    // paused ticks.
    Pull(4800 - 1200);
    manager->SetPlayerPause(true);
    EXPECT_TRUE(manager->ShouldPause(1));
    Pull(24000);
    manager->SetPause(true);  // a second pause inside the first changes nothing
    // The player pause ends while the script pause still holds, so the paused stretch runs on
    // until SetPause(false). It is counted once, from clock 4800 to 28800.
    manager->SetPlayerPause(false);
    manager->SetPause(false);
    EXPECT_EQ(1200u + 24000u, manager->GetPausedDSPTicks());

    manager->SetPause(true);
    EXPECT_TRUE(manager->ShouldPause(0));
    EXPECT_FALSE(manager->ShouldPause(1));
    manager->SetPause(false);
    EXPECT_FALSE(manager->ShouldPause(0));
}

TEST(AudioManagerSchedule, StartClocksAreComputedWithoutWrapping)
{
    // A positive time is a point on the time line: 2 s is 96000 ticks, plus the 500 paused ticks
    // the clock ran through. A negative one is a delay from now: 0.5 s is 24000 ticks on top of
    // 1000. Converting a double beyond 64 bits to an integer is undefined, so such results have to
    // be held at UINT64_MAX first.
    struct Case { double t; uint64_t expected; };
    const uint64_t now = 1000, paused = 500;
    const Case cases[] = {
        {2.0, 96000 + paused},
        {-0.5, now + 24000},
        {-18446744073709551615.0, UINT64_MAX},  // a script's largest delay saturates
        {1e300, UINT64_MAX},
        {std::numeric_limits<double>::quiet_NaN(), now},
        {-std::numeric_limits<double>::infinity(), UINT64_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AudioManager::ComputeScheduledStartClock(c.t, 48000, paused, now)) << c.t;
}

TEST_F(AudioManagerTest, MasterUnitCountsPulledFramesAndLeavesSamplesAlone)
{
    manager->AwakeFromLoad(0);
    const float samples[2048 * 2] = {};
    std::vector<float> data(2048 * 2, 0.25f);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.numchannels = 2;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    info.length = unsigned(data.size() * sizeof(float));
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, System()->createSound(reinterpret_cast<const char*>(data.data()),
                                             FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_LOOP_NORMAL, &info, &sound));
    FMOD::Channel* channel = nullptr;
    // The channel starts paused so that it is in its group before the first frame is mixed. That
    // group keeps volume 1, so 0.25 must come out as 0.25.
    ASSERT_EQ(FMOD_OK, System()->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
    channel->setChannelGroup(manager->GetChannelGroup_NoFX_IgnoreVolume());
    channel->setPaused(false);
    (void)samples;

    // The tick is shared by the process and earlier tests may have moved it, so the difference is
    // checked: 3 pulls of 1024 add 3072, counted in frames and not in the 6144 samples.
    const uint64_t before = GetAudioSharedState().dspTick.load();
    std::vector<float> out;
    for (int i = 0; i < 3; ++i)
        Pull(1024, &out);
    EXPECT_EQ(before + 3072, GetAudioSharedState().dspTick.load());
    // Pull replaces out each time, which leaves the third block: frames 2048 to 3071, the start of
    // the loop's second pass over the 2048-frame sound.
    for (float value : out)
        ASSERT_EQ(0.25f, value);
    sound->release();
}

TEST(AudioFileCallbacks, PathsOutsideTheDataAreRefused)
{
    unsigned int size = 0;
    void* handle = nullptr;
    // Absolute paths, the empty path and paths with a .. part are refused, even a/.. which ends
    // where it began. The result is the one a missing file gives.
    for (const char* path : {"/etc/passwd", "../secret", "data/../../x", "a/..", ""})
        EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, AudioFileOpen(path, 0, &size, &handle, nullptr)) << path;
    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, AudioFileOpen("missing.bank", 0, &size, &handle, nullptr));
    char buffer[4];
    EXPECT_EQ(FMOD_RESULT(33), AudioFileRead(nullptr, buffer, 4, nullptr, nullptr));
    EXPECT_EQ(FMOD_RESULT(33), AudioFileSeek(nullptr, 0, nullptr));
}
}
