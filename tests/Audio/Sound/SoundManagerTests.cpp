// The sound manager: finding and opening sounds of resources (sample banks
// from the writer, WAV files), background opens over updates, channels made
// while a sound opens, disposal and destruction, the manager's tear-down.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Audio/banks/SampleBank.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "tests/Audio/Sound/SoundTestFixture.h"

// The clip as the manager sees it: an ID for its messages, its format and
// its link in the modified-clip list (the clip class lives above this layer).
class SampleClip
{
public:
    // Checked against the ID passed to the log entry hook, which ties a warning to its clip.
    int32_t instanceID = 0;
    // Handed to the manager with the length and rate through the getClipFormat seam; they matter
    // to the loop points set on an opened sound.
    int32_t format = 0;
    float lengthSeconds = 0.0f;
    int32_t frequency = 0;
    // Chooses what leaving play mode does with a modified clip: unload when true, reload when
    // false.
    bool loadedOnDemand = false;
    // A counted reference of the clip's own. The getClipSoundInstance seam reads the instance
    // through it, so once the sound is gone the manager sees a clip without one.
    SoundHandle handle;
    ListNode<SampleClip> node{this};
    // Borrowed from the test. The unload and reload seams write through it unchecked, so it must
    // be set before a registered clip meets the end of play mode.
    std::vector<std::string>* calls = nullptr;
};

namespace
{
// Builds a bank in memory whose samples all hold the same constant level; only their number and
// length matter to these tests. With 1000 frames each sample takes 2000 bytes of 16-bit data.
std::vector<unsigned char> MakeBank(int sampleCount, uint32_t frames)
{
    std::vector<SampleBanks::BankSample> samples(static_cast<size_t>(sampleCount));
    for (SampleBanks::BankSample& sample : samples)
    {
        std::vector<int16_t> pcm(frames, 500);
        sample.rate = 22050;
        // The end pointer is advanced in 16-bit units before the cast, so the range covers both
        // bytes of every frame. The bytes are copied because pcm dies at the end of each pass.
        sample.data.assign(reinterpret_cast<const unsigned char*>(pcm.data()),
                           reinterpret_cast<const unsigned char*>(pcm.data() + pcm.size()));
    }
    std::vector<unsigned char> bank;
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(SampleBanks::WriteSampleBank(SampleBanks::BankOptions(), samples, &bank));
    return bank;
}

// A mono 16-bit PCM file: a 44-byte header, then two bytes a frame. 2205 frames give 4410 data
// bytes and a file of 4454.
std::string MakeWav(uint32_t frames)
{
    // Appends the low bytes of value, lowest first, as RIFF stores its numbers: 22050 (0x5622) in
    // four bytes becomes 22 56 00 00.
    auto put = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string out = "RIFF";
    // The RIFF size leaves out its own eight leading bytes: 4 for WAVE, 24 for the fmt chunk and 8
    // for the data chunk's header make 36, plus the samples.
    put(out, 36 + frames * 2, 4);
    out += "WAVEfmt ";
    // The fmt fields must keep this order: body size 16, PCM, one channel, 22050 frames a second,
    // 44100 bytes a second (22050 * 2), 2 bytes a frame, 16 bits a sample.
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, 22050, 4);
    put(out, 44100, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    out += "data";
    put(out, frames * 2, 4);
    out.append(frames * 2, '\x10');
    return out;
}

size_t Count(const List<SoundHandle::Instance>& list) { return list.size_slow(); }

// Adds to the sound fixture what opening files needs: a file system, the bank codec, a temporary
// directory with a bank in it, and seams that answer for SampleClip.
class SoundManagerTest : public SoundFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it creates m_System, which the codec is registered with, and the
        // manager under test.
        SoundFixture::SetUp();
        CreateFileSystem();
        ASSERT_EQ(FMOD_OK, m_System->registerCodec(SampleBanks::SampleBankCodec(), nullptr, 100));
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tavix_soundmgr_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
        m_Bank = MakeBank(2, 1000);
        // The bank twice: the second copy is another resource of the same file.
        std::string bytes(m_Bank.begin(), m_Bank.end());
        m_BankPath = WriteFile("sounds.bank", bytes + bytes);
        // Path, offset and size: only the first copy. The second copy begins at offset
        // m_Bank.size() of the same file.
        m_Resource = {m_BankPath, 0, m_Bank.size()};

        // Each lambda reaches a clip only through its argument, so a test can use clips of its own
        // beside m_Clip.
        SoundManagerSeams& seams = Seam<SoundManagerSeams>();
        seams.getClipInstanceID = [](const SampleClip* clip) { return clip->instanceID; };
        seams.getClipFormat = [](const SampleClip* clip, int32_t* format, float* seconds, int32_t* frequency) {
            *format = clip->format;
            *seconds = clip->lengthSeconds;
            *frequency = clip->frequency;
        };
        seams.getModifiedClipNode = [](SampleClip* clip) { return &clip->node; };
        seams.getClipSoundInstance = [](SampleClip* clip) { return clip->handle.GetInstance(); };
        seams.isClipLoadedOnDemand = [](SampleClip* clip) { return clip->loadedOnDemand; };
        // Calls back into the manager, so an unload started by the manager runs the real
        // UnloadDynamicClip while the manager is still handling its modified clips.
        seams.unloadClipAudioData = [](SampleClip* clip) {
            clip->calls->push_back("unload");
            GetSoundManager()->UnloadDynamicClip(clip);
        };
        // Records the call and nothing else; the clip's handle stays as it was.
        seams.reloadClip = [](SampleClip* clip) { clip->calls->push_back("reload"); };
        m_Clip.instanceID = 4242;
    }

    void TearDown() override
    {
        // Let go while the manager still exists, as the base TearDown deletes it.
        m_Clip.handle.Release();
        SoundFixture::TearDown();
        // Cleared only after the base TearDown, so the clip seams still answer while the manager
        // is being deleted. Assigning a fresh struct resets all of them for the next test.
        Seam<SoundManagerSeams>() = SoundManagerSeams();
        SetTimeSinceStartupSource(nullptr);
        DeleteFileOrDirectory(m_Dir.c_str());
        DestroyFileSystem();
    }

    // Writes the bytes unchanged, zeros included, replacing a file of that name, and returns the
    // full path. The file is closed before the return, so a following open finds all of its data.
    std::string WriteFile(const char* name, const std::string& bytes)
    {
        const std::string path = m_Dir + "/" + name;
        FILE* file = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        return path;
    }

    // Sounds the manager holds besides the fixture's own, and every record.
    void ExpectNothingLeft()
    {
        // The counts are absolute: a test has to let go of its own sounds and update the manager
        // before it calls this, and the fixture's instance must still be loaded.
        EXPECT_EQ(0u, Count(m_Manager->m_LoadingInstances));
        EXPECT_EQ(1u, Count(m_Manager->m_LoadedInstances)); // the fixture's
        EXPECT_EQ(0u, Count(m_Manager->m_DisposedInstances));
        EXPECT_TRUE(m_Manager->m_ChannelInstances.empty());
    }

    // Updates the manager with the library's background opens run first.
    void Frame()
    {
        // The order makes one frame advance an open by one stage: the library finishes its pending
        // open here and the manager sees the result just after. A sub-sound of a bank thus needs
        // two frames, one for the container and one for itself.
        m_System->update();
        m_Manager->Update();
    }

    // Made anew for each test and deleted with its files in TearDown.
    std::string m_Dir;
    // Kept after writing because its size is the length of one copy and the offset of the second.
    std::vector<unsigned char> m_Bank;
    std::string m_BankPath;
    StreamedResource m_Resource;
    // Shared by the tests that need a clip; those that give it a handle may leave the release to
    // TearDown.
    SampleClip m_Clip;
};

TEST_F(SoundManagerTest, SharesOnlyShareableSoundsOfTheSameRequest)
{
    using I = SoundHandle::Instance;
    SoundHandle a = m_Manager->GetHandle(m_Resource, 1, FMOD_CREATESAMPLE, I::kShareable, nullptr);
    ASSERT_EQ(SoundHandle::Loaded, a.GetLoadState());
    // Blocking: the sub-sound is chosen at once, the container kept for release.
    EXPECT_NE(nullptr, a.GetInstance()->m_FSB);
    // m_FSB is the container and m_Sound the sub-sound picked from it, so they differ when an
    // index was chosen.
    EXPECT_NE(a.GetInstance()->m_FSB, a.GetInstance()->m_Sound);

    // Same resource, same index, same mode and a shareable sound: the request is answered without
    // a new open.
    SoundHandle same = m_Manager->GetHandle(m_Resource, 1, FMOD_CREATESAMPLE, I::kShareable, nullptr);
    EXPECT_EQ(a.GetInstance(), same.GetInstance());

    // Sharing asks the flags of the sound found: one opened without bit 0
    // is never given again.
    SoundHandle unshared1 = m_Manager->GetHandle(m_Resource, 0, FMOD_CREATESAMPLE, 0, nullptr);
    SoundHandle unshared2 = m_Manager->GetHandle(m_Resource, 0, FMOD_CREATESAMPLE, I::kShareable, nullptr);
    EXPECT_NE(unshared1.GetInstance(), unshared2.GetInstance());

    // Path and size equal those of m_Resource; the offset alone must be enough to keep the two
    // apart.
    const StreamedResource secondCopy{m_BankPath, m_Bank.size(), m_Bank.size()};
    SoundHandle other = m_Manager->GetHandle(secondCopy, 1, FMOD_CREATESAMPLE, I::kShareable, nullptr);
    SoundHandle otherSub = m_Manager->GetHandle(m_Resource, -1, FMOD_CREATESAMPLE, I::kShareable, nullptr);
    // The last argument forces a new open although the sound in a would match.
    SoundHandle forced = m_Manager->GetHandle(m_Resource, 1, FMOD_CREATESAMPLE, I::kShareable, nullptr, true);
    for (const SoundHandle* h : {&other, &otherSub, &forced})
    {
        EXPECT_EQ(SoundHandle::Loaded, h->GetLoadState());
        EXPECT_NE(a.GetInstance(), h->GetInstance());
    }
    // a, unshared1, unshared2, other, otherSub and forced were opened; same added none. Their
    // handles are still in scope, so none has been disposed.
    EXPECT_EQ(7u, Count(m_Manager->m_LoadedInstances)); // six opened and the fixture's
}

// Non-blocking: the container opens in the background, then the sub-sound;
// an index of no sub-sound plays the container itself.
TEST_F(SoundManagerTest, BackgroundOpenAdvancesOverUpdates)
{
    const FMOD_MODE mode = FMOD_CREATESAMPLE | FMOD_NONBLOCKING;
    SoundHandle sub = m_Manager->GetHandle(m_Resource, 1, mode, 0, nullptr);
    SoundHandle none = m_Manager->GetHandle(m_Resource, -1, mode, 0, nullptr);
    // The bank holds sub-sounds 0 and 1, so 2 is just past the end and must end up like -1.
    SoundHandle past = m_Manager->GetHandle(m_Resource, 2, mode, 0, nullptr);
    for (const SoundHandle* h : {&sub, &none, &past})
        EXPECT_EQ(SoundHandle::Opening, h->GetLoadState());
    m_Manager->Update(); // the library has not opened anything yet
    EXPECT_EQ(SoundHandle::Opening, sub.GetLoadState());
    // All three opening sounds were looked at in this update, though none could advance.
    EXPECT_EQ(3, m_Manager->m_LoadingVisited);

    Frame();
    // The container is open and the sub-sound was asked for, which takes the library another
    // update.
    EXPECT_EQ(SoundHandle::OpeningSubSound, sub.GetLoadState());
    for (const SoundHandle* h : {&none, &past})
    {
        EXPECT_EQ(SoundHandle::Loaded, h->GetLoadState());
        // No separate container is kept here: the opened sound itself became m_Sound, ready after
        // one frame instead of two.
        EXPECT_EQ(nullptr, h->GetInstance()->m_FSB);
        EXPECT_NE(nullptr, h->GetInstance()->m_Sound);
    }
    Frame();
    EXPECT_EQ(SoundHandle::Loaded, sub.GetLoadState());
    EXPECT_NE(nullptr, sub.GetInstance()->m_FSB);
    EXPECT_EQ(0u, Count(m_Manager->m_LoadingInstances));
    // The three opened here and the fixture's own.
    EXPECT_EQ(4, m_Manager->m_LoadedCount);
}

TEST_F(SoundManagerTest, WavResourceOpensOnRetryAndMissingFileIsLogged)
{
    const std::string wav = MakeWav(2205);
    const std::string path = WriteFile("tone.wav", wav);
    // The bank type is suggested first; the WAV reader answers the retry.
    SoundHandle handle = m_Manager->GetHandle({path, 0, wav.size()}, -1, FMOD_CREATESAMPLE, 0, &m_Clip);
    ASSERT_EQ(SoundHandle::Loaded, handle.GetLoadState());
    // 2205 frames at 22050 Hz last 100 ms.
    EXPECT_FLOAT_EQ(100.0f, handle->GetLengthMS());

    LogCapture log;
    const std::string missing = m_Dir + "/missing.bank";
    SoundHandle none = m_Manager->GetHandle({missing, 0, 100}, 0, FMOD_CREATESAMPLE, 0, &m_Clip);
    // A blocking open reports its failure at once, through an empty handle and the log.
    EXPECT_FALSE(none.IsValid());
    EXPECT_TRUE(log.Contains("Error: Cannot create FMOD::Sound instance for resource " + missing + ", (" +
                             FMOD_ErrorString(FMOD_ERR_FILE_NOTFOUND) + ")"))
        << log.Text();
    // The WAV and the fixture's sound; the failed open left no instance behind.
    EXPECT_EQ(2u, Count(m_Manager->m_LoadedInstances));
}

TEST_F(SoundManagerTest, ChannelsAttachWhenLoadedAndStartWithTheirSettingsOnceOpened)
{
    // A blocking open, so the channel made next gets its library channel straight away.
    SoundHandle loaded = m_Manager->GetHandle(m_Resource, 0, FMOD_CREATESAMPLE, 0, nullptr);
    SoundChannel playing = loaded.CreateChannel(true);
    ASSERT_TRUE(playing.IsValid());
    ASSERT_NE(nullptr, playing->m_FMODChannel);
    EXPECT_FALSE(playing->IsPending());
    bool paused = false;
    EXPECT_EQ(FMOD_OK, playing->m_FMODChannel->getPaused(&paused));
    EXPECT_TRUE(paused);

    SoundHandle opening = m_Manager->GetHandle(m_Resource, 1, FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr);
    SoundChannel waiting = opening.CreateChannel(false);
    ASSERT_TRUE(waiting.IsValid());
    EXPECT_TRUE(waiting->IsPending());
    // There is no library channel to set yet: the value is held in the record and must reach the
    // channel when it starts, as checked below.
    EXPECT_EQ(FMOD_OK, waiting->setPan(-0.5f));
    Frame(); // OpeningSubSound
    EXPECT_TRUE(waiting->IsPending());
    Frame(); // Loaded: started
    ASSERT_FALSE(waiting->IsPending());
    ASSERT_NE(nullptr, waiting->m_FMODChannel);
    float pan = 0.0f;
    EXPECT_EQ(FMOD_OK, waiting->m_FMODChannel->getPan(&pan));
    EXPECT_FLOAT_EQ(-0.5f, pan);
    EXPECT_EQ(FMOD_OK, waiting->m_FMODChannel->getPaused(&paused));
    // The channel was asked for unpaused, and that request too has to survive the wait.
    EXPECT_FALSE(paused);
    EXPECT_EQ(0u, Count(m_Manager->m_LoadingInstances));
}

// Every virtual voice taken: a warning with the clip's ID and no record
// left, as the play cannot be retried.
TEST_F(SoundManagerTest, RefusedPlayLeavesNoRecord)
{
    // The fixture initialises the System with 64 channels. Play starts them paused, so they do not
    // run out and free a voice during the test.
    std::vector<FMOD::Channel*> voices;
    for (int i = 0; i < 64; ++i)
        voices.push_back(Play(m_Sound));
    {
        SoundHandle handle = m_Manager->GetHandle(m_Resource, 0, FMOD_CREATESAMPLE, 0, &m_Clip);
        // A second reference, which keeps the sound loaded after the inner scope ends; it is
        // released before the final check.
        m_Clip.handle = handle;
        LogCapture log;
        // Static so that the hook's lambda, which captures nothing, can reach it; cleared below
        // because it would keep entries from an earlier run of the test.
        static std::vector<std::pair<uint32_t, int32_t>> s_Entries; // (mode, instance ID)
        s_Entries.clear();
        const LogEntryHook previous = GetLogEntryHook();
        SetLogEntryHook([](const std::string& message, std::string&, std::string&, int32_t, std::string&, int32_t&,
                           uint32_t mode, int32_t instanceID) {
            if (message == "Ran out of virtual channels. Sound will not be played.")
                s_Entries.emplace_back(mode, instanceID);
        });
        SoundChannel channel = handle.CreateChannel(false);
        // Put back right after the one call of interest, before any assertion can leave the test.
        SetLogEntryHook(previous);
        EXPECT_FALSE(channel.IsValid());
        EXPECT_EQ((std::vector<std::pair<uint32_t, int32_t>>{{kLogScriptingWarning, 4242}}), s_Entries);
        EXPECT_TRUE(m_Manager->m_ChannelInstances.empty());
    }
    // The same for a record waiting for its sound: its owner is told.
    SoundHandle opening = m_Manager->GetHandle(m_Resource, 1, FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, &m_Clip);
    SoundChannel waiting = opening.CreateChannel(false);
    // Any distinct address will do as an owner: the fixture's recorder stores the pointer and the
    // test compares it, without reading through it.
    AudioSource* owner = reinterpret_cast<AudioSource*>(&voices);
    waiting->m_Owner = owner;
    LogCapture log;
    // The first frame opens the container, the second loads the sub-sound and tries the waiting
    // play, which finds no free voice.
    Frame();
    Frame();
    EXPECT_FALSE(waiting.IsValid());
    EXPECT_EQ(1, log.CountMessages("Ran out of virtual channels. Sound will not be played."));
    ASSERT_EQ(1u, s_Told.size());
    EXPECT_EQ(owner, s_Told[0].first);
    // Both sounds need their last handle gone to be disposed; the update further down then
    // destroys them.
    m_Clip.handle.Release();
    opening.Release();
    for (FMOD::Channel* voice : voices)
        voice->stop();
    m_Manager->Update();
    ExpectNothingLeft();
}

// A sound the library cannot start yet (54): the record waits and plays once
// the library is ready, then the sound and its record go as usual.
TEST_F(SoundManagerTest, DeferredPlayStartsLater)
{
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    // In bytes: 4410 samples of two bytes make 8820. Raw data has no header, so the length,
    // channels, rate and format must all be given here.
    info.length = static_cast<unsigned int>(m_Samples.size() * 2);
    info.numchannels = 1;
    info.defaultfrequency = 22050;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    SoundHandle handle;
    ASSERT_EQ(FMOD_OK,
              m_Manager->CreateSoundInternal(reinterpret_cast<const char*>(m_Samples.data()),
                                             FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_NONBLOCKING, &info, handle, 0,
                                             &m_Clip));
    // The instance already counts as loaded although the library has not run the background open.
    // That gap is what makes the first play come back as not ready.
    ASSERT_EQ(SoundHandle::Loaded, handle.GetLoadState());
    EXPECT_EQ(-1, handle.GetInstance()->m_SubSoundIndex);

    LogCapture log;
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    EXPECT_TRUE(channel->IsPending());
    EXPECT_TRUE(log.Contains(std::string("Streaming system overload -- deferring playback. FMOD Error: ") +
                             FMOD_ErrorString(FMOD_ERR_NOTREADY)));
    // The library itself is not updated here, so its open cannot have finished.
    m_Manager->Update(); // still not open: tried again, still waiting
    EXPECT_TRUE(channel->IsPending());
    // Now the library's update completes the open and the manager's retry in the same frame starts
    // the channel.
    Frame();
    ASSERT_FALSE(channel->IsPending());
    bool playing = false;
    EXPECT_EQ(FMOD_OK, channel->isPlaying(&playing));
    EXPECT_TRUE(playing);

    // The handle goes first, so the playing channel is the last user of the sound; once it stops,
    // one update must clear both.
    handle.Release();
    channel->Stop();
    m_Manager->Update();
    ExpectNothingLeft();
}

TEST_F(SoundManagerTest, StoppedPendingChannelsEndWithTheirSound)
{
    // The only pending record stopped: the sound goes in the update that loads it.
    {
        SoundHandle handle = m_Manager->GetHandle(m_Resource, 0, FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr);
        SoundChannel channel = handle.CreateChannel(false);
        channel->Stop();
        // The handle keeps its reference on this block, so it stays readable after the instance is
        // gone; a null target then shows the destruction directly.
        SoundHandle::SharedData* block = handle.GetSharedData();
        Frame(); // OpeningSubSound
        EXPECT_NE(nullptr, block->GetTarget());
        Frame();
        EXPECT_EQ(nullptr, block->GetTarget());
        EXPECT_FALSE(channel.IsValid());
        ExpectNothingLeft();
    }
    // A cancelled record beside a started one: the started one plays, and
    // once it ends nothing holds the sound.
    SoundHandle handle = m_Manager->GetHandle(m_Resource, 0, FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr);
    SoundChannel cancelled = handle.CreateChannel(false);
    SoundChannel started = handle.CreateChannel(false);
    cancelled->Stop();
    // From here only the two waiting channels stand for an interest in the sound, and it must
    // still finish opening for the started one.
    handle.Release();
    Frame();
    Frame();
    EXPECT_FALSE(cancelled.IsValid());
    ASSERT_TRUE(started.IsValid());
    EXPECT_NE(nullptr, started->m_FMODChannel);
    started->Stop();
    m_Manager->Update();
    ExpectNothingLeft();
}

TEST_F(SoundManagerTest, FailedOpenIsDestroyedAndPlaysNothing)
{
    SoundHandle handle =
        m_Manager->GetHandle({m_Dir + "/missing.bank", 0, 10}, 0, FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr);
    // In the background mode a missing file is not known yet at the call: the handle is valid and
    // the failure shows in the next frame.
    ASSERT_EQ(SoundHandle::Opening, handle.GetLoadState());
    Frame();
    EXPECT_FALSE(handle.IsValid());
    ExpectNothingLeft();
    LogCapture log;
    // Playing an empty handle gives an empty channel and writes nothing to the log.
    EXPECT_FALSE(handle.CreateChannel(false).IsValid());
    EXPECT_TRUE(log.Messages().empty());
}

// An open failing on a loading thread destroys its instance there.
TEST_F(SoundManagerTest, FailedOpenOnAnotherThread)
{
    FMOD_RESULT result = FMOD_OK;
    // Preset to a non-null address that is not an instance, so the null check below proves that a
    // failing call writes its output.
    SoundHandle::Instance* instance = reinterpret_cast<SoundHandle::Instance*>(&result);
    LogCapture log;
    std::thread loader([&] {
        result = CreateSoundInstance((m_Dir + "/missing.bank").c_str(), FMOD_CREATESAMPLE, nullptr, 10, 0, nullptr,
                                     &instance);
    });
    // The results may be read only after the join: the thread writes them through references to
    // these locals.
    loader.join();
    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, result);
    EXPECT_EQ(nullptr, instance);
    ExpectNothingLeft();
}

TEST_F(SoundManagerTest, DisposeStopsChannelsAndEmptiesHandles)
{
    SoundHandle handle = m_Manager->GetHandle(m_Resource, 0, FMOD_CREATESAMPLE, 0, nullptr);
    SoundHandle copy = handle;
    SoundChannel a = handle.CreateChannel(false);
    SoundChannel b = handle.CreateChannel(false);
    // Two distinct addresses serving as owners, so each channel has someone to be told of its end.
    AudioSource* owners[2] = {reinterpret_cast<AudioSource*>(&a), reinterpret_cast<AudioSource*>(&b)};
    a->m_Owner = owners[0];
    b->m_Owner = owners[1];
    // Disposing through the instance does not wait for the count: two handles still refer to it
    // and both must read as empty afterwards.
    handle.GetInstance()->Dispose();
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(2u, s_Told.size());
    EXPECT_FALSE(handle.IsValid());
    EXPECT_FALSE(copy.IsValid());
    // The handles are already empty, but the instance stays in the disposed list until the next
    // update destroys it.
    EXPECT_EQ(1u, Count(m_Manager->m_DisposedInstances));
    m_Manager->Update();
    ExpectNothingLeft();
}

// One instance per playing channel: the second play opens another instance
// in the first one's ring; unloading the clip disposes both.
TEST_F(SoundManagerTest, PlaysOfOneInstancePerChannelShareARing)
{
    using I = SoundHandle::Instance;
    // The clip's handle stays on the first instance throughout, which is where the unload below
    // starts from.
    m_Clip.handle = m_Manager->GetHandle(m_Resource, 0, FMOD_CREATESAMPLE, I::kOneInstancePerChannel, &m_Clip);
    I* first = m_Clip.handle.GetInstance();
    SoundHandle play = m_Clip.handle;
    SoundChannel one = play.CreateChannel(false);
    EXPECT_EQ(first, play.GetInstance());
    // The first instance is busy, so CreateChannel opens another and moves the handle it was
    // called on to it: play now refers to second, m_Clip.handle still to first.
    SoundChannel two = play.CreateChannel(false);
    I* second = play.GetInstance();
    ASSERT_NE(first, second);
    // Each instance points to the other, a closed ring of two, so either one leads to both.
    EXPECT_EQ(second, first->m_RingNext);
    EXPECT_EQ(first, second->m_RingNext);
    EXPECT_NE(nullptr, two->m_FMODChannel);

    std::vector<std::string> calls;
    m_Clip.calls = &calls;
    m_Manager->RegisterModifiedClip(&m_Clip);
    // Registering a clip already in the list changes nothing; it must be given back only once.
    m_Manager->RegisterModifiedClip(&m_Clip);
    EXPECT_EQ(1u, m_Manager->m_ModifiedClips.size_slow());
    m_Manager->UnloadDynamicClip(&m_Clip);
    EXPECT_FALSE(one.IsValid());
    EXPECT_FALSE(two.IsValid());
    EXPECT_FALSE(m_Clip.handle.IsValid());
    EXPECT_FALSE(play.IsValid());
    EXPECT_EQ(2u, Count(m_Manager->m_DisposedInstances));
    EXPECT_TRUE(m_Manager->m_ModifiedClips.empty());
    // A null clip is accepted and has no effect.
    m_Manager->UnloadDynamicClip(nullptr);
    m_Manager->Update();
    ExpectNothingLeft();
}

// Leaving play mode gives every modified clip back: a clip loaded on demand
// is unloaded, any other reloaded.
TEST_F(SoundManagerTest, ExitPlayModeUnloadsOrReloadsModifiedClips)
{
    std::vector<std::string> calls;
    // other has no sound at all and must still be reloaded.
    SampleClip onDemand, other;
    onDemand.loadedOnDemand = true;
    onDemand.calls = other.calls = &calls;
    onDemand.handle = m_Manager->GetHandle(m_Resource, 0, FMOD_CREATESAMPLE, 0, &onDemand);
    m_Manager->RegisterModifiedClip(&onDemand);
    m_Manager->RegisterModifiedClip(&other);
    // The manager listens to this callback. The unload of onDemand takes the clip out of the list
    // during the pass, and other must still get its turn; the calls follow the order of
    // registration.
    GlobalCallbacks::Get().exitPlayMode.Invoke();
    EXPECT_EQ((std::vector<std::string>{"unload", "reload"}), calls);
    EXPECT_TRUE(m_Manager->m_ModifiedClips.empty());
    EXPECT_FALSE(onDemand.handle.IsValid());
    onDemand.handle.Release();
}

TEST_F(SoundManagerTest, AdoptedSoundsAndEncoderDelayLoops)
{
    SoundHandle::Instance* instance = nullptr;
    // Opened without the manager's GetHandle, as a loader would do it; the manager takes it over
    // in the next step.
    ASSERT_EQ(FMOD_OK, CreateSoundInstance(m_BankPath.c_str(), FMOD_CREATESAMPLE, nullptr, m_Bank.size(), 0, nullptr,
                                           &instance));
    SoundHandle adopted = m_Manager->GetHandleFromFMODSound(instance, 0, nullptr);
    ASSERT_EQ(instance, adopted.GetInstance());
    EXPECT_EQ(SoundHandle::Loaded, adopted.GetLoadState());
    EXPECT_EQ(nullptr, instance->m_FSB);
    // A sound already held is answered by its instance.
    SoundHandle::Instance* again = TAVIX_NEW(SoundHandle::Instance, kMemAudio)(FMOD_DEFAULT, nullptr);
    again->m_Sound = instance->m_Sound;
    EXPECT_EQ(instance, m_Manager->GetHandleFromFMODSound(again, 0, nullptr).GetInstance());
    // Detached before the delete, so that the sound stays with instance, which still uses it.
    again->m_Sound = nullptr;
    TAVIX_DELETE(again, kMemAudio);
    EXPECT_FALSE(m_Manager->GetHandleFromFMODSound(nullptr, 0, nullptr).IsValid());

    // Format 7 loops the clip's own length after the encoder's 2112 samples.
    SampleClip clip;
    clip.format = 7;
    // 0.02 s at 22050 Hz is 441 frames, so the loop runs from 2112 to 2553, well inside the 22050
    // frames of the file.
    clip.lengthSeconds = 0.02f;
    clip.frequency = 22050;
    const std::string wav = MakeWav(22050);
    const std::string path = WriteFile("tone.wav", wav);
    SoundHandle looped = m_Manager->GetHandle({path, 0, wav.size()}, -1, FMOD_CREATESAMPLE, 0, &clip);
    unsigned int start = 0, end = 0;
    ASSERT_EQ(FMOD_OK, looped.GetInstance()->m_Sound->getLoopPoints(&start, FMOD_TIMEUNIT_PCM, &end, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(2112u, start);
    EXPECT_EQ(2112u + 441u, end);
}

TEST_F(SoundManagerTest, DisposedWhileOpeningIsDestroyedOnceOpen)
{
    SoundHandle handle = m_Manager->GetHandle(m_Resource, 1, FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr);
    handle.GetInstance()->Dispose();
    // The library is not updated, so the open is still running and the sound cannot be destroyed
    // yet: it stays in the list and is counted as left.
    m_Manager->Update();
    EXPECT_EQ(1, m_Manager->m_DisposedLeft);
    EXPECT_EQ(1u, Count(m_Manager->m_DisposedInstances));
    // Has to get the open finished by itself, updating the library it gets from the getSoundSystem
    // seam, before it can destroy the sound.
    m_Manager->FlushDisposedSounds();
    ExpectNothingLeft();
    m_Manager->FlushDisposedSounds(); // nothing disposed: returns at once
}

TEST_F(SoundManagerTest, TearDownDestroysEverySound)
{
    // One sound for each of the manager's lists, loading, loaded and disposed, with a waiting and
    // a playing channel, so the tear-down meets every state.
    SoundHandle loading = m_Manager->GetHandle(m_Resource, 1, FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr);
    SoundChannel waiting = loading.CreateChannel(false);
    SoundHandle loaded = m_Manager->GetHandle(m_Resource, 0, FMOD_CREATESAMPLE, 0, nullptr);
    SoundChannel playing = loaded.CreateChannel(false);
    SoundHandle disposed = m_Manager->GetHandle(m_Resource, -1, FMOD_CREATESAMPLE, 0, nullptr);
    disposed.GetInstance()->Dispose();
    delete m_Manager;
    // The base TearDown deletes m_Manager, so a new one takes its place; the handles above now
    // outlive the manager that made their sounds.
    m_Manager = new SoundManager();
    SetSoundManager(m_Manager);
    for (const SoundHandle* h : {&loading, &loaded, &disposed})
        EXPECT_FALSE(h->IsValid());
    EXPECT_FALSE(waiting.IsValid());
    EXPECT_FALSE(playing.IsValid());
    // Starts at -1 so that the zero below must come from the library.
    int channels = -1;
    EXPECT_EQ(FMOD_OK, m_System->getChannelsPlaying(&channels));
    EXPECT_EQ(0, channels);
}

// Moves on by 1.0 at each reading, so a time limit is reached after a number of readings and
// without real waiting.
double AdvancingClock()
{
    static double now = 0.0;
    return now += 1.0;
}

TEST_F(SoundManagerTest, FlushOfAnOpenThatNeverEndsExits)
{
    // This style runs the test anew in a fresh process instead of only forking, which is the
    // dependable choice where threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, so the seam, clock and console hook it replaces stay
    // unchanged for the tests that follow.
    EXPECT_EXIT(
        {
            SoundHandle handle =
                m_Manager->GetHandle(m_Resource, 1, FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr);
            handle.GetInstance()->Dispose();
            // Nothing runs the pull-mode library's background opens any more.
            Seam<SoundManagerSeams>().getSoundSystem = nullptr;
            SetTimeSinceStartupSource(&AdvancingClock);
            SetConsoleHook([](int32_t, const char* format, va_list args) {
                // The expected text is looked for in the child's standard error, so console output
                // is sent there.
                std::vfprintf(stderr, format, args);
                return 1;
            });
            m_Manager->FlushDisposedSounds();
        },
        ::testing::ExitedWithCode(1), "Stuck in loop at Runtime/Audio/sound/SoundManager line 1197");
}
} // namespace
