/*
 * Checks how audio clips are fed from outside, either by a download read through FMOD file
 * callbacks or by bytes queued for a movie. The download tests set the received bytes, progress
 * and done flag by hand, so each stage of a transfer is fixed when the module or a callback looks
 * at it. The movie tests queue samples on the clip and take them back, first by calling the PCM
 * callback directly and then by pulling mixed output. FeedTest keeps the downloads until TearDown,
 * where it also checks that none was read without its lock.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Audio/AudioModule.h"
#include "tests/Audio/Clip/ClipTestFixture.h"
#include "tests/Audio/Clip/FakeDownload.h"

namespace
{
// A mono 16-bit WAV file of the given frames (value 0x1010).
std::vector<uint8_t> MakeWav(uint32_t frames, uint32_t rate)
{
    // The helpers append fixed-width fields: text takes exactly four characters, and put writes
    // the low byte first.
    std::vector<uint8_t> out;
    auto text = [&out](const char* s) { out.insert(out.end(), s, s + 4); };
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t((value >> (8 * i)) & 0xFF));
    };
    text("RIFF");
    // The RIFF size leaves out its own 8-byte prefix. For 4410 frames the data is 8820 bytes, this
    // field 8856 and the whole file 8864.
    put(36 + frames * 2, 4);
    text("WAVE");
    text("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    text("data");
    put(frames * 2, 4);
    out.insert(out.end(), frames * 2, 0x10);
    return out;
}

// Looks at live clip objects everywhere, not just those of one test, so a clip left over from
// earlier would be counted too.
size_t CountClips()
{
    std::vector<Object*> clips;
    Object::FindAllDerivedObjects(kClassAudioClip, clips, false);
    return clips.size();
}

class FeedTest : public ClipTest
{
protected:
    // Drops the references held in m_Downloads before the base fixture shuts down. Tests can
    // therefore use the raw pointers from Download up to their end without releasing them.
    void TearDown() override
    {
        for (FakeDownload* download : m_Downloads)
        {
            EXPECT_EQ(0, download->unlockedReads);
            download->Release();
        }
        ClipTest::TearDown();
    }

    FakeDownload* Download(const std::string& url)
    {
        m_Downloads.push_back(FakeDownload::Make(url));
        return m_Downloads.back();
    }

    std::vector<FakeDownload*> m_Downloads;
    AudioModule m_Module;
};

// The extension is matched without regard to case and only in the part after the last slash, so
// "host.wav/music" has none. Type 0 means nothing was recognised. Recognised does not mean
// playable: "a.ogg" has type 14 but IsURLPlayable refuses it.
TEST_F(FeedTest, URLTypesComeFromTheLastComponentsExtension)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"http://host/music.MP3", 13}, {"a.mp2", 13}, {"a.wav", 20}, {"a.it", 10},  {"a.xm", 21},
        {"a.s3m", 17},                 {"a.mod", 12}, {"a.ogg", 14}, {"a.flac", 0}, {"http://host/music", 0},
        {"http://host.wav/music", 0},  {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, GetAudioTypeFromURL(c.first)) << c.first;
    EXPECT_EQ(0, GetAudioTypeFromURL(nullptr));

    EXPECT_TRUE(m_Module.IsURLPlayable("a.wav"));
    EXPECT_TRUE(m_Module.IsURLPlayable("http://host/music.MP3"));
    EXPECT_FALSE(m_Module.IsURLPlayable("a.ogg"));
    EXPECT_FALSE(m_Module.IsURLPlayable("http://host/music"));
}

TEST_F(FeedTest, RefusedURLsLeaveNoClip)
{
    struct Case { const char* url; bool stream; const char* message; };
    const Case cases[] = {
        {"http://host/a.ogg", false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/A.OGG", true, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/music", false,
         "Unable to determine the audio type from the URL (http://host/music) . Please specify the type."},
        {"http://host/song.xm", true,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can "
         "play."},
    };
    for (const Case& c : cases)
    {
        FakeDownload* download = Download(c.url);
        LogCapture log;
        // The final 0 gives no audio type, so it has to come from the URL. Each refusal must log
        // its message once and leave neither a clip object nor a link from the download.
        EXPECT_EQ(nullptr, m_Module.CreateAudioClipFromWWW(download, nullptr, c.stream, false, 0)) << c.url;
        EXPECT_EQ(1, log.CountMessages(c.message)) << c.url;
        EXPECT_EQ(0u, CountClips()) << c.url;
        EXPECT_EQ(nullptr, download->GetAudioClip()) << c.url;
    }
    // A tracker that is downloaded whole is accepted (its sound waits for the end).
    AudioClip* clip = m_Module.CreateAudioClipFromWWW(Download("http://host/song.xm"), nullptr, false, false, 0);
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(21, clip->GetLegacyData()->audioType);
    EXPECT_FALSE(clip->m_Sound.IsValid());
}

TEST_F(FeedTest, DownloadCallbacksReadWhatHasArrived)
{
    FakeDownload* download = Download("http://host/a.wav");
    download->bytes.resize(20000);
    // Neighbouring bytes differ in this pattern, so a read from a wrong nearby offset shows up in
    // the comparison.
    for (size_t i = 0; i < download->bytes.size(); ++i)
        download->bytes[i] = uint8_t(i * 7);
    const char* name = reinterpret_cast<const char*>(static_cast<WWW*>(download));
    unsigned int size = 0;
    void* handle = nullptr;
    void* cursor = nullptr;

    // Nothing yet: ask again later.
    EXPECT_EQ(FMOD_ERR_NOTREADY, AudioClipDownloadOpen(name, 0, &size, &handle, &cursor));

    // The total is estimated as received / progress: 10000 / 0.5 = 20000.
    download->received = 10000;
    download->progress = 0.5f;
    ASSERT_EQ(FMOD_OK, AudioClipDownloadOpen(name, 0, &size, &handle, &cursor));
    EXPECT_EQ(20000u, size);
    EXPECT_EQ(static_cast<WWW*>(download), handle);

    std::vector<uint8_t> buffer(4096, 0xEE);
    unsigned int read = 0;
    ASSERT_EQ(FMOD_OK, AudioClipDownloadSeek(handle, 8000, cursor));
    // From offset 8000 only 2000 bytes have arrived, so the read delivers those, reports end of
    // file and leaves the rest of the buffer alone.
    EXPECT_EQ(FMOD_ERR_FILE_EOF, AudioClipDownloadRead(handle, buffer.data(), 4096, &read, cursor));
    EXPECT_EQ(2000u, read);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 2000, download->bytes.begin() + 8000));
    EXPECT_EQ(0xEE, buffer[2000]);
    // 15000 lies beyond the 10000 received. The failed seek must not move the cursor, because the
    // next read is expected to start at 10000.
    EXPECT_EQ(FMOD_ERR_FILE_COULDNOTSEEK, AudioClipDownloadSeek(handle, 15000, cursor));
    // More arrives: the read goes on where it stopped.
    download->received = 16000;
    ASSERT_EQ(FMOD_OK, AudioClipDownloadRead(handle, buffer.data(), 4096, &read, cursor));
    EXPECT_EQ(4096u, read);
    EXPECT_EQ(download->bytes[10000], buffer[0]);
    ASSERT_EQ(FMOD_OK, AudioClipDownloadSeek(handle, 15000, cursor));
    // One byte past the full 20000.
    EXPECT_EQ(FMOD_ERR_FILE_COULDNOTSEEK, AudioClipDownloadSeek(handle, 20001, cursor));

    // Without a handle (or cursor) nothing is touched.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, AudioClipDownloadRead(nullptr, buffer.data(), 16, &read, cursor));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, AudioClipDownloadSeek(nullptr, 0, cursor));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, AudioClipDownloadClose(nullptr, cursor));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, AudioClipDownloadOpen(nullptr, 0, &size, &handle, &cursor));
    EXPECT_EQ(FMOD_OK, AudioClipDownloadClose(handle, cursor));
}

TEST_F(FeedTest, EstimatedSizeNeverDividesByAProgressThatCannotSay)
{
    FakeDownload* download = Download("http://host/a.wav");
    const char* name = reinterpret_cast<const char*>(static_cast<WWW*>(download));
    struct Case { uint64_t received; float progress; unsigned int size; };
    // A progress of zero, below zero, infinity or NaN cannot give an estimate, so the received
    // count is used as it is. Results too large for 32 bits are clamped: 3e9 / 0.25 = 12e9 becomes
    // 0xFFFFFFFF.
    const Case cases[] = {
        {10000, 0.0f, 10000},
        {10000, -1.0f, 10000},
        {10000, std::numeric_limits<float>::quiet_NaN(), 10000},
        {10000, std::numeric_limits<float>::infinity(), 10000},
        {10000, 1.0f, 10000},
        {3000000000ull, 0.25f, 0xFFFFFFFFu},   // 12e9: saturated
        {5000000000ull, 1.0f, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        download->received = c.received;
        download->progress = c.progress;
        unsigned int size = 0;
        void* handle = nullptr;
        void* cursor = nullptr;
        ASSERT_EQ(FMOD_OK, AudioClipDownloadOpen(name, 0, &size, &handle, &cursor)) << c.progress;
        EXPECT_EQ(c.size, size) << c.received << " " << c.progress;
        // Every successful open hands out a cursor, so each pass closes its own.
        AudioClipDownloadClose(handle, cursor);
    }
}

TEST_F(FeedTest, DownloadedSampleGetsItsSoundOnceTheDownloadFinished)
{
    FakeDownload* download = Download("http://host/tone.wav");
    download->bytes = MakeWav(4410, 44100);
    download->received = 100;
    download->progress = 0.1f;
    AudioClip* clip = m_Module.CreateAudioClipFromWWW(download, nullptr, false, false, 0);
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(clip, download->GetAudioClip());
    EXPECT_EQ(20, clip->GetLegacyData()->audioType);
    EXPECT_FALSE(clip->m_Sound.IsValid()); // a sample waits for the whole download

    // Nothing asks again when it ends: the first play makes the sound.
    download->received = download->bytes.size();
    download->progress = 1.0f;
    download->done = true;
    SoundChannel channel = clip->CreateChannel(true);
    EXPECT_TRUE(channel.IsValid());
    EXPECT_EQ(SoundHandle::Loaded, clip->GetLoadState());
    // 4410 frames at 44100 Hz last 0.1 s.
    EXPECT_NEAR(0.1f, clip->GetLength(), 0.0015f);

    Object::DestroySingleObject(clip);
    // Destroying the clip must clear the download's pointer to it, as the download lives on until
    // TearDown.
    EXPECT_EQ(nullptr, download->GetAudioClip());
}

TEST_F(FeedTest, StreamedDownloadGetsItsSoundWhileArriving)
{
    FakeDownload* download = Download("http://host/tone.wav");
    download->bytes = MakeWav(4410, 44100);
    // Half of the 8864-byte file is 4432 bytes, which already includes the 44-byte header, so the
    // format is known before the rest arrives.
    download->received = download->bytes.size() / 2;
    download->progress = 0.5f;
    AudioClip* clip = m_Module.CreateAudioClipFromWWW(download, nullptr, true, false, 0);
    ASSERT_NE(nullptr, clip);
    EXPECT_TRUE(clip->m_Sound.IsValid());
    EXPECT_TRUE(clip->CreateChannel(false).IsValid());
}

TEST_F(FeedTest, MovieReadTakesQueuedBytesInOrder)
{
    AudioClip* clip = MakeClip(false);
    int movie = 0;
    EXPECT_TRUE(clip->InitStream(nullptr, &movie, true, false, 0));
    // The movie clip reports length 0 after InitStream, before anything has been queued.
    EXPECT_EQ(0.0f, clip->GetLength());
    std::vector<uint8_t> queued(8192);
    for (size_t i = 0; i < queued.size(); ++i)
        queued[i] = uint8_t(i * 13 + 1);
    clip->QueueAudioData(queued.data(), queued.size());

    // The library's sound names the clip through its instance's tagged user data.
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = 64;
    info.numchannels = 1;
    info.defaultfrequency = 22050;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    std::vector<int16_t> silence(32);
    FMOD::Sound* sound = nullptr;
    // This small raw sound is never played. It gives the callback a real FMOD handle whose user
    // data can be switched between cases.
    ASSERT_EQ(FMOD_OK, System()->createSound(reinterpret_cast<const char*>(silence.data()),
                                             FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
    SoundHandle::Instance* instance = TAVIX_NEW(SoundHandle::Instance, kMemAudio)(FMOD_DEFAULT, clip);
    instance->m_Sound = sound;
    // The callback finds its clip through this pointer, so it must address the instance's
    // m_UserData and not the instance or the clip.
    ASSERT_EQ(FMOD_OK, sound->setUserData(&instance->m_UserData));
    FMOD_SOUND* handle = reinterpret_cast<FMOD_SOUND*>(sound);

    std::vector<uint8_t> buffer(8192);
    ASSERT_EQ(FMOD_OK, AudioClip::moviepcmread(handle, buffer.data(), 4096));
    EXPECT_TRUE(std::equal(queued.begin(), queued.begin() + 4096, buffer.begin()));
    // A request larger than the queue is refused as a whole and takes nothing; the 4096-byte read
    // that follows still gets the remaining bytes.
    EXPECT_EQ(FMOD_ERR_NOTREADY, AudioClip::moviepcmread(handle, buffer.data(), 4097)); // only 4096 left
    ASSERT_EQ(FMOD_OK, AudioClip::moviepcmread(handle, buffer.data(), 4096));
    EXPECT_TRUE(std::equal(queued.begin() + 4096, queued.end(), buffer.begin()));
    EXPECT_EQ(FMOD_ERR_NOTREADY, AudioClip::moviepcmread(handle, buffer.data(), 1));

    // User data of any other kind names no clip.
    int foreign = 0;
    sound->setUserData(&foreign);
    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, AudioClip::moviepcmread(handle, buffer.data(), 16));
    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, AudioClip::moviepcmread(nullptr, buffer.data(), 16));

    // A clip without a legacy record refuses, by name.
    AudioClip* asset = MakeClip(false);
    SoundHandle::Instance* other = TAVIX_NEW(SoundHandle::Instance, kMemAudio)(FMOD_DEFAULT, asset);
    sound->setUserData(&other->m_UserData);
    LogCapture log;
    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, AudioClip::moviepcmread(handle, buffer.data(), 16));
    void* destination = buffer.data();
    EXPECT_FALSE(asset->GetQueuedAudioData(&destination, 16));
    EXPECT_EQ(1, log.CountMessages("Trying to call static FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, "
                                   "unsigned int) on non-legacy AudioClip!"));
    EXPECT_EQ(1, log.CountMessages("Trying to call bool AudioClip::GetQueuedAudioData(void **, unsigned int) on "
                                   "non-legacy AudioClip!"));
    // `other` was never given an m_Sound, so the sound belongs to `instance` alone.
    TAVIX_DELETE(other, kMemAudio);
    TAVIX_DELETE(instance, kMemAudio); // releases the sound
}
} // namespace

TEST_F(FeedTest, MovieClipStreamsItsQueuedSamplesAndFallsSilentWhenTheyRunOut)
{
    AudioClip* clip = MakeClip(false);
    int movie = 0;
    {
        // The capture covers InitStream alone: setting up a movie clip must not log anything.
        LogCapture log;
        ASSERT_TRUE(clip->InitStream(nullptr, &movie, true, false, 0));
        EXPECT_TRUE(log.Messages().empty());
    }
    ASSERT_TRUE(clip->m_Sound.IsValid());
    // Room for 16384 stereo frames, interleaved, so out[2 * n] is the first channel of frame n.
    std::vector<float> out(2 * 16384);

    // The stream's first piece (4096 frames) is read inside the pull.
    const std::vector<int16_t> queued(4096, 8192);
    clip->QueueAudioData(queued.data(), queued.size() * 2);
    ASSERT_EQ(FMOD_OK, System()->pull(out.data(), 16));
    SoundChannel channel = clip->CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    ASSERT_EQ(FMOD_OK, System()->pull(out.data(), 16384)); // 4096 frames at 22,050 Hz last ~8,900 mixed frames
    // Frame 100 serves as the reference. Frame 8000 is still inside the roughly 8,900 frames of
    // queued sound and must match it, while frame 16383 is well past them. The level is compared
    // with itself, so the exact mixer gain does not matter.
    const float level = out[2 * 100];
    EXPECT_GT(std::fabs(level), 0.01f);
    EXPECT_FLOAT_EQ(level, out[2 * 8000]);
    EXPECT_EQ(0.0f, out[2 * 16383]); // nothing queued: silence

    // More data: it plays on.
    clip->QueueAudioData(queued.data(), queued.size() * 2);
    ASSERT_EQ(FMOD_OK, System()->pull(out.data(), 1024));
    // The channel created earlier is still the one playing: running out of data silenced it but
    // did not end it, and the old level returns.
    EXPECT_FLOAT_EQ(level, out[2 * 1000]);
}
