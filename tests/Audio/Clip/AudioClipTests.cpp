/*
 * Checks how an audio clip picks its open mode, is stored and read back, opens and drops its
 * sound, and behaves when audio is restarted, disabled or given a bad path. Tests on ClipTest
 * build clips in memory, while those on StoredClipTest first write two clips to a serialized file
 * and then load them through the persistent manager, reading on a worker thread and integrating on
 * the test thread. Output is pulled by hand and sounds advance through explicit sound manager
 * updates, so a test decides when an open may finish. Log captures are scoped around the calls
 * whose messages are counted.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/Audio/Clip/ClipTestFixture.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
// A mono 16-bit WAV file of the given frames.
std::string MakeWavText(uint32_t frames, uint32_t rate)
{
    std::string out = "RIFF";
    // Appends the low bytes of value, least significant first, as RIFF requires: put(16, 4) gives
    // 10 00 00 00 in hex.
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
    };
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36, plus 2 bytes per frame.
    put(36 + frames * 2, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    // Bytes per second, then bytes per frame below: one channel of 16 bits is 2 bytes, so 44100 Hz
    // gives 88200.
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    out += "data";
    put(frames * 2, 4);
    // Both bytes of a sample are 0x10, so each frame has the same value, 0x1010 or 4112.
    out.append(frames * 2, '\x10');
    return out;
}

// One row of the table: the clip fields to set, then the mode and stream kind expected from them.
struct ModeCase
{
    int32_t compression, channels, loadType;
    float length;
    bool background, tracker;
    FMOD_MODE mode;
    uint32_t streamKind;
};

TEST_F(ClipTest, ModeFollowsCompressionChannelsLoadTypeAndLength)
{
    // Neighbouring rows mostly change one input to isolate its effect. Background loading adds
    // 0x10000 to the 0x152 that the load type 7 row gets. The 0.3 and 0.5 second rows bracket the
    // length cutoff without pinning its exact value.
    const ModeCase cases[] = {
        {1, 6, 1, 10.0f, false, false, 0xD2, 2},    // many channels, compressed: streamed
        {0, 6, 1, 10.0f, false, false, 0x252, 0},   // ... unless PCM
        {0, 2, 2, 0.3f, false, false, 0x252, 0},    // a short stream is kept compressed
        {0, 2, 2, 0.5f, false, false, 0xD2, 2},
        {4, 2, 0, 1.0f, false, false, 0x132, 0},    // formats 4, 5, 8: hardware
        {5, 1, 0, 1.0f, false, false, 0x132, 0},
        {8, 1, 0, 1.0f, false, false, 0x132, 0},
        {0, 1, 0, 1.0f, true, false, 0x10152, 0},   // background loading
        {0, 1, 7, 1.0f, false, false, 0x152, 0},    // unknown load type reads as 0
        {0, 2, 1, 1.0f, false, true, 0x4252, 2},    // tracker compressed in memory: stream kind 2
    };
    for (const ModeCase& c : cases)
    {
        AudioClip* clip = MakeClip(true);
        clip->m_CompressionFormat = c.compression;
        clip->m_Channels = c.channels;
        clip->m_LoadType = c.loadType;
        clip->m_Length = c.length;
        clip->m_LoadInBackground = c.background;
        clip->m_IsTrackerFormat = c.tracker;
        EXPECT_EQ(c.mode, clip->GetMode()) << c.compression << " " << c.channels << " " << c.loadType;
        EXPECT_EQ(c.streamKind, clip->GetStreamKind()) << c.compression << " " << c.channels << " " << c.loadType;
    }

    // A tracker never loads in the background: it blocks, and says so.
    AudioClip* tracker = MakeClip(true);
    tracker->m_IsTrackerFormat = true;
    tracker->m_LoadInBackground = true;
    // The capture starts after the table loop and GetMode runs once inside it, because the warning
    // is expected exactly once.
    LogCapture log;
    const FMOD_MODE mode = tracker->GetMode();
    EXPECT_EQ(FMOD_ACCURATETIME, mode & FMOD_ACCURATETIME);
    EXPECT_EQ(0u, mode & FMOD_NONBLOCKING);
    EXPECT_EQ(1, log.CountMessages("At present background loading of tracked music files is not supported and will "
                                   "therefore block the system. Consider changing the load type of the AudioClip "
                                   "such that it is loaded when the scene is initialized."));
}

TEST_F(ClipTest, StoredFormKeepsFieldOrderAndAlignmentAndRefusesUnknownLoadTypes)
{
    AudioClip* clip = MakeClip(false);
    clip->m_LoadType = 2;
    clip->m_IsTrackerFormat = true;
    clip->m_SubsoundIndex = 3;
    clip->m_LoadInBackground = true;
    clip->m_Legacy3D = true;
    // The offset needs more than 32 bits and has eight different bytes, so a truncated or
    // reordered field would show when the resource is compared after reading.
    clip->m_Resource = {"res", 0x0102030405060708ull, 9};
    clip->m_CompressionFormat = 7;
    const std::vector<uint8_t> bytes = WriteBytes(*clip, "AudioClip");

    // name (empty), load type, channels, frequency, bits, length, tracker + 3
    // pad, sub-sound, three bools + pad, "res" + pad, offset, size, format.
    ASSERT_EQ(4u + 5 * 4 + 4 + 4 + 4 + 8 + 8 + 8 + 4, bytes.size());
    // Offsets follow from the layout above: the empty name is a 4-byte length, so the load type
    // starts at 4. Channels, frequency, bits and length fill 8 to 23, the tracker flag is at 24
    // and the sub-sound at 28 after padding.
    int32_t loadType = 0, subsound = 0, format = 0;
    std::memcpy(&loadType, &bytes[4], 4);
    EXPECT_EQ(2, loadType);
    EXPECT_EQ(1, bytes[24]);
    EXPECT_EQ(0, bytes[25]);
    std::memcpy(&subsound, &bytes[28], 4);
    EXPECT_EQ(3, subsound);
    // Preload is false, background and legacy 3D are true, and the last byte is padding that
    // brings the resource to offset 36.
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 1, 0}), std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 36));
    std::memcpy(&format, &bytes[bytes.size() - 4], 4);
    EXPECT_EQ(7, format);

    // Made with preload true, the opposite of the stored value, so the false checked below can
    // only come from the bytes.
    AudioClip* read = MakeClip(true);
    ASSERT_EQ(bytes.size(), ReadBytes<BinaryRead>(bytes, *read));
    EXPECT_EQ(clip->m_Resource, read->m_Resource);
    EXPECT_FALSE(read->m_PreloadAudioData);
    EXPECT_TRUE(read->m_Legacy3D);
    // Writing the read clip again covers the fields that are not compared one by one.
    EXPECT_EQ(bytes, WriteBytes(*read, "AudioClip"));

    // The type tree must name the fields in the order the bytes were laid out.
    TypeTree tree;
    GenerateTypeTree(*clip, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        names.push_back(field.GetName());
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_LoadType", "m_Channels", "m_Frequency", "m_BitsPerSample",
                                        "m_Length", "m_IsTrackerFormat", "m_SubsoundIndex", "m_PreloadAudioData",
                                        "m_LoadInBackground", "m_Legacy3D", "m_Resource", "m_CompressionFormat"}),
              names);

    // Stored data is untrusted: a load type outside 0-2 is repaired, logged.
    read->m_LoadType = -3;
    LogCapture log;
    read->CheckConsistency();
    EXPECT_EQ(0, read->m_LoadType);
    EXPECT_EQ(1, log.Count("unknown load type (-3)"));
}

// Clips stored in "clips.assets": path 1 preloaded, path 2 not.
class StoredClipTest : public ClipTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: it enters the scratch folder, creates the persistent
        // manager and writes the bank whose size MakeClip copies.
        ClipTest::SetUp();
        SerializedFileWriter writer;
        for (int64_t pathID : {1, 2})
        {
            AudioClip* clip = MakeClip(pathID == 1);
            writer.AddObject(pathID, *clip, kReadWriteFromSerializedFile);
            // The source clip is gone before any load, so what a test later looks up was built
            // from the file.
            Object::DestroySingleObject(clip);
        }
        ASSERT_TRUE(writer.WriteToFile("clips.assets"));
        GetPersistentManager().SetPathRemap("clips.assets", m_Folder + "/clips.assets");
    }

    InstanceID Lookup(int64_t pathID) { return GetPersistentManager().LookupInstanceID("clips.assets", pathID); }

    // Read on a loading thread, handed over and awakened on this one.
    AudioClip* LoadThreaded(int64_t pathID)
    {
        InstanceID id = Lookup(pathID);
        // The lambda borrows id by reference, which holds because the thread is joined before id
        // leaves scope.
        std::thread loader([&] { GetPersistentManager().LoadObjectsThreaded(&id, 1, nullptr); });
        loader.join();
        // The pending object must be inspected before integration: afterwards preloadedInstance is
        // null, as the preload test checks, and the proof that the worker opened the sound would
        // be lost.
        AudioClip* pending = static_cast<AudioClip*>(GetPersistentManager().FindCompletedThreadedObject(id));
        EXPECT_NE(nullptr, pending);
        if (pending != nullptr)
            m_ReadOnLoadingThread = pending->preloadedInstance != nullptr;
        GetPersistentManager().IntegrateAllThreadedObjects();
        return dynamic_object_cast<AudioClip>(InstanceIDToObject(id));
    }

    // Frames of the mix: the clip's channel playing alone.
    std::vector<float> Pull(unsigned frames)
    {
        // Two floats per frame, since the mix is interleaved stereo.
        std::vector<float> out(frames * 2);
        EXPECT_EQ(FMOD_OK, System()->pull(out.data(), frames));
        return out;
    }

    // Set by LoadThreaded from the latest pending clip: true if the worker thread had already
    // opened its sound.
    bool m_ReadOnLoadingThread = false;
};

TEST_F(StoredClipTest, PreloadedClipOpensOnTheLoadingThreadAndPlaysTheBanksSamples)
{
    AudioClip* clip = LoadThreaded(1);
    ASSERT_NE(nullptr, clip);
    EXPECT_TRUE(m_ReadOnLoadingThread);
    EXPECT_EQ(nullptr, clip->preloadedInstance);
    EXPECT_EQ(SoundHandle::Opening, clip->GetLoadState());
    // The open is still pending after integration; the sound manager's updates carry it to Loaded.
    UpdateSounds(2);
    ASSERT_EQ(SoundHandle::Loaded, clip->GetLoadState());

    SoundChannel channel = clip->CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    // 0.25 for the first 2205 source frames, then 0.5: the mix of the
    // first block is one level, and a later block twice that.
    const std::vector<float> first = Pull(256);
    // Rules out silence, for which the equality and doubling checks below would hold trivially.
    ASSERT_GT(std::fabs(first[0]), 0.01f);
    for (float sample : first)
        EXPECT_FLOAT_EQ(first[0], sample);
    // The level step at source frame 2205 falls at output frame 2400 and the sound ends at 4800.
    // After 256 + 3000 frames the next 64 lie well inside the louder half.
    Pull(3000); // to source frame ~2990 (48 kHz mix)
    const std::vector<float> later = Pull(64);
    EXPECT_FLOAT_EQ(2 * first[0], later[0]);
    EXPECT_FLOAT_EQ(later[0], later[1]);
}

TEST_F(StoredClipTest, ClipNotPreloadedLoadsAndUnloadsOnDemand)
{
    AudioClip* clip = LoadThreaded(2);
    ASSERT_NE(nullptr, clip);
    EXPECT_FALSE(m_ReadOnLoadingThread);
    EXPECT_EQ(SoundHandle::None, clip->GetLoadState());
    // Creating a channel does not load an on-demand clip; LoadAudioData has to come first.
    EXPECT_FALSE(clip->CreateChannel(false).IsValid());
    {
        LogCapture log;
        EXPECT_FALSE(clip->UnloadAudioData()); // never loaded: silently false
        EXPECT_TRUE(log.Messages().empty());
    }
    // The first call loads and the second reports false because the data is already there. Loaded
    // is reached with no sound manager update in between.
    EXPECT_TRUE(clip->LoadAudioData());
    EXPECT_FALSE(clip->LoadAudioData());
    EXPECT_EQ(SoundHandle::Loaded, clip->GetLoadState());
    EXPECT_TRUE(clip->UnloadAudioData());
    EXPECT_EQ(SoundHandle::None, clip->GetLoadState());
    EXPECT_FALSE(clip->IsDynamicallyLoaded());

    // A preloaded clip refuses both calls, but only the unload is expected to log a message here.
    AudioClip* preloaded = LoadThreaded(1);
    LogCapture log;
    EXPECT_FALSE(preloaded->UnloadAudioData());
    EXPECT_EQ(1, log.CountMessages("Currently only clips that are not pre-loaded can be unloaded via "
                                   "UnloadAudioData()."));
    EXPECT_FALSE(preloaded->LoadAudioData());
}

TEST_F(StoredClipTest, ChannelStartsAtTheGivenDSPClock)
{
    AudioClip* clip = LoadThreaded(1);
    UpdateSounds(2);
    SoundChannel channel = clip->CreateChannel(true, 96000);
    ASSERT_TRUE(channel.IsValid());
    // high starts at 1 so that the 0 expected below shows getDelay wrote it.
    unsigned int high = 1, low = 0;
    ASSERT_EQ(FMOD_OK, channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low));
    EXPECT_EQ(0u, high);
    EXPECT_EQ(96000u, low);

    // The 64-bit clock is split into two 32-bit halves: 3 in the high word and 7 in the low one.
    SoundChannel wide = clip->CreateChannel(true, (uint64_t(3) << 32) | 7);
    ASSERT_EQ(FMOD_OK, wide->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low));
    EXPECT_EQ(3u, high);
    EXPECT_EQ(7u, low);
}

TEST_F(StoredClipTest, ExitPlayModeUnloadsOnDemandClipsAndReloadsTheOthers)
{
    AudioClip* onDemand = LoadThreaded(2);
    AudioClip* preloaded = LoadThreaded(1);
    ASSERT_TRUE(onDemand->LoadAudioData());
    UpdateSounds(2);
    GetSoundManager()->RegisterModifiedClip(preloaded);
    preloaded->m_Length = 99.0f; // changed at run time: the reload restores it
    // Kept only to compare addresses: the reload must give the clip a different instance.
    const SoundHandle::Instance* before = preloaded->m_Sound.GetInstance();

    GlobalCallbacks::Get().exitPlayMode.Invoke();
    EXPECT_EQ(SoundHandle::None, onDemand->GetLoadState());
    EXPECT_FALSE(onDemand->IsDynamicallyLoaded());
    // The stored length, 4410 frames at 44100 Hz or 0.1 seconds, replaces the 99 set above.
    EXPECT_FLOAT_EQ(2 * kFrames / 44100.0f, preloaded->m_Length);
    EXPECT_TRUE(preloaded->m_Sound.IsValid());
    EXPECT_NE(before, preloaded->m_Sound.GetInstance());
    EXPECT_TRUE(GetSoundManager()->m_ModifiedClips.empty());
}

TEST_F(StoredClipTest, RestartReloadsEveryClipFromItsFile)
{
    AudioClip* stored = LoadThreaded(1);
    AudioClip* runtime = MakeClip(true);
    // Gives the run-time clip a working sound first, so that losing it in the restart is a real
    // change. Having no file to reload from, it causes the one message counted below.
    runtime->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_TRUE(runtime->m_Sound.IsValid());
    stored->m_Length = 99.0f;

    LogCapture log;
    m_Audio->ShutdownReinitialize();
    EXPECT_FLOAT_EQ(2 * kFrames / 44100.0f, stored->m_Length);
    EXPECT_TRUE(stored->m_Sound.IsValid());
    UpdateSounds(2);
    EXPECT_EQ(SoundHandle::Loaded, stored->GetLoadState());
    EXPECT_FALSE(runtime->m_Sound.IsValid());
    EXPECT_EQ(1, log.CountMessages("Trying to reload asset from disk that is not stored on disk"));
}

TEST_F(ClipTest, CompressionFormatSevenLoopsPastTheEncoderDelay)
{
    // One second at 44.1 kHz after the encoder's 2112 leading samples, in a
    // file that is its own playable sound (a bank's container takes no loop).
    const std::string wav = MakeWavText(48000, 44100);
    FILE* file = std::fopen("long.wav", "wb");
    std::fwrite(wav.data(), 1, wav.size(), file);
    std::fclose(file);
    AudioClip* clip = MakeClip(true);
    clip->m_Resource = {"long.wav", 0, wav.size()};
    clip->m_CompressionFormat = 7;
    clip->m_Length = 1.0f;
    clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    SoundHandle::Instance* instance = clip->m_Sound.GetInstance();
    ASSERT_NE(nullptr, instance);
    unsigned int start = 0, end = 0;
    ASSERT_EQ(FMOD_OK, instance->m_Sound->getLoopPoints(&start, FMOD_TIMEUNIT_PCM, &end, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(2112u, start);
    // 2112 leading samples plus 1.0 s at 44100 Hz. The end follows m_Length, not the file's own
    // 48000 frames.
    EXPECT_EQ(46212u, end);

    // Stored lengths and rates are untrusted: the loop end saturates (the
    // library refuses one past the sound, logged) and a length that is not
    // positive gives no loop past the delay, never a conversion out of range.
    struct Case { float length; int errors; };
    // 1e20 seconds times 44100 is far beyond 32 bits, hence the saturated end and one logged
    // error. NaN fails every ordered comparison, so it must take the same path as a negative
    // length.
    for (const Case& c : {Case{1e20f, 1}, Case{-1.0f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0}})
    {
        clip->m_Length = c.length;
        LogCapture log;
        clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_EQ(c.errors, log.Count("Error executing sound->setLoopPoints")) << c.length;
    }
}

TEST_F(ClipTest, SoundsOutlivingTheirClipForgetIt)
{
    // A background open with a channel waiting for it: the record keeps the
    // sound after the clip is gone.
    AudioClip* clip = MakeClip(true);
    clip->m_LoadInBackground = true;
    clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    SoundChannel channel = clip->CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    // A raw pointer, still readable after the clip is destroyed because the waiting channel keeps
    // the record alive.
    SoundHandle::Instance* instance = clip->m_Sound.GetInstance();
    ASSERT_NE(nullptr, instance);
    ASSERT_EQ(clip, instance->GetClip());
    Object::DestroySingleObject(clip);
    // The back pointer must be cleared, or the updates below could reach a destroyed clip when the
    // open completes.
    EXPECT_EQ(nullptr, instance->GetClip());
    UpdateSounds(3);
    EXPECT_TRUE(channel.IsValid());
}

TEST_F(ClipTest, DisabledAudioAnswersWithoutASound)
{
    AudioClip* clip = MakeClip(false);
    m_Audio->m_DisableAudio = true;
    // With audio disabled, load and unload both report success although no sound exists, and
    // GetLength falls back on the stored field.
    EXPECT_TRUE(clip->LoadAudioData());
    EXPECT_TRUE(clip->UnloadAudioData());
    EXPECT_EQ(SoundHandle::None, clip->GetLoadState());
    EXPECT_FALSE(clip->CreateChannel(false).IsValid());
    EXPECT_FALSE(clip->LoadSound());
    EXPECT_FLOAT_EQ(clip->m_Length, clip->GetLength());
    // Restored before TearDown, so the manager is destroyed in the state it was started in.
    m_Audio->m_DisableAudio = false;
}

TEST_F(ClipTest, MissingOrClimbingBankPathsGiveNoSound)
{
    // An absent file, a path climbing out of the scratch folder and an absolute path must all fail
    // the same way.
    for (const char* path : {"missing.bank", "../clip.bank", "/etc/passwd"})
    {
        AudioClip* clip = MakeClip(true);
        clip->m_Resource.m_Source = path;
        LogCapture log;
        // Runs both load phases in their usual order. The count of 1 spans the two, so the
        // main-thread phase must not repeat the worker phase's error.
        clip->AwakeFromLoadThreaded();
        clip->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FALSE(clip->m_Sound.IsValid()) << path;
        EXPECT_EQ(1, log.Count("Cannot create FMOD::Sound instance for resource")) << path;
        EXPECT_FALSE(clip->CreateChannel(false).IsValid()) << path; // tries again, logs again
    }
}
} // namespace
