// Opens on a second thread (blocking and in the background, through the
// loading thread) while the main thread plays, updates and releases, with
// the null output's mixer thread running. Runs in the sound library suite
// (AddressSanitizer) and in the ThreadSanitizer suite.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Platform/FMOD/SoundLibrary.h"

namespace
{
// Builds a mono PCM16 file at 48 kHz in memory, a 44-byte header and then the samples. 2000 frames
// give 4000 data bytes, 4036 as the size after RIFF and 4044 bytes in all.
std::string SmallWav(int frames)
{
    std::string data(static_cast<size_t>(frames) * 2, '\x10');
    // Appends the lowest byte first, as WAV files store numbers.
    auto put32 = [](std::string& out, unsigned int v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string out = "RIFF";
    put32(out, static_cast<unsigned int>(36 + data.size()));
    out += "WAVEfmt ";
    put32(out, 16);
    // The length is given because the zero bytes would otherwise end the string early. The fields
    // are format 1 and 1 channel.
    out += std::string("\x01\x00\x01\x00", 4);
    put32(out, 48000);
    // Bytes per second: 48000 frames of 2 bytes.
    put32(out, 96000);
    out += std::string("\x02\x00\x10\x00", 4);
    out += "data";
    put32(out, static_cast<unsigned int>(data.size()));
    return out + data;
}
}

TEST(SoundOpenThreads, OpensOnAnotherThreadWhilePlayingAndReleasing)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    ASSERT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
    ASSERT_EQ(FMOD_OK, system->setDSPBufferSize(64, 4));
    ASSERT_EQ(FMOD_OK, system->init(64, FMOD_INIT_NORMAL, nullptr));
    // Shared by all opens and not changed afterwards; it outlives the opener thread and the
    // System.
    const std::string wav = SmallWav(2000);

    // Guards only the queue between the two threads; the waiting list belongs to the main thread.
    std::mutex queueLock;
    std::deque<FMOD::Sound*> opened;
    const int kOpens = 60;
    std::thread opener([&] {
        for (int i = 0; i < kOpens; ++i)
        {
            FMOD_CREATESOUNDEXINFO info{};
            info.cbsize = sizeof(info);
            info.length = static_cast<unsigned int>(wav.size());
            FMOD::Sound* sound = nullptr;
            // Even turns block until the sound is open, odd ones return while it may still be
            // loading: 30 of each.
            const FMOD_MODE mode = FMOD_OPENMEMORY | FMOD_CREATESAMPLE | ((i & 1) ? FMOD_NONBLOCKING : 0u);
            // A failed ASSERT leaves only this lambda. The main loop then runs into its deadline
            // and the count of released sounds falls short.
            ASSERT_EQ(FMOD_OK, system->createSound(wav.data(), mode, &info, &sound));
            std::lock_guard<std::mutex> guard(queueLock);
            opened.push_back(sound);
        }
    });

    int played = 0, released = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<FMOD::Sound*> waiting;
    while (released < kOpens && std::chrono::steady_clock::now() < deadline)
    {
        {
            // The queue is emptied into the local list under the lock, so the opener is not held
            // up while sounds are played and released.
            std::lock_guard<std::mutex> guard(queueLock);
            while (!opened.empty())
            {
                waiting.push_back(opened.front());
                opened.pop_front();
            }
        }
        // Every third sound still loading is released before its open ends.
        for (size_t i = 0; i < waiting.size();)
        {
            FMOD::Sound* sound = waiting[i];
            FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
            ASSERT_EQ(FMOD_OK, sound->getOpenState(&state, nullptr, nullptr));
            // A loading sound is kept for a later pass unless the count of released sounds is a
            // multiple of 3. At 0 the first one is released while it loads; at 1 and 2 loading
            // sounds wait until finished ones bring the count to 3.
            if (state == FMOD_OPENSTATE_LOADING && (released % 3) != 0)
            {
                ++i;
                continue;
            }
            // Only a ready sound is played. One that is loading or has failed goes straight to its
            // release.
            if (state == FMOD_OPENSTATE_READY)
            {
                FMOD::Channel* channel = nullptr;
                if (system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) == FMOD_OK)
                    ++played;
            }
            // Follows the play directly, so the sound goes away while the mixer may be using its
            // channel.
            ASSERT_EQ(FMOD_OK, sound->release());
            ++released;
            // The next sound moves into this index, so i is not advanced here.
            waiting.erase(waiting.begin() + static_cast<long>(i));
        }
        system->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread uses locals of this function and has to end before they do.
    opener.join();
    EXPECT_EQ(kOpens, released);
    EXPECT_GT(played, 0);
    EXPECT_EQ(FMOD_OK, system->release());
}

namespace
{
std::atomic<int> g_FeedCalls{0};
std::atomic<bool> g_FeedOnMainThread{false};
// Not atomic: the test writes it before the System and its threads exist, and afterwards it is
// only read.
std::thread::id g_MainThread;

// A user feed that is not ready one time in four.
FMOD_RESULT StressFeed(FMOD_SOUND*, void* data, unsigned int size)
{
    if (std::this_thread::get_id() == g_MainThread)
        g_FeedOnMainThread = true;
    // fetch_add returns the count before the call, so calls 0, 1 and 2 fill the buffer and call 3
    // is not ready. Counting and choosing in one atomic step keeps the pattern intact if several
    // threads call.
    if (g_FeedCalls.fetch_add(1) % 4 == 3)
        return FMOD_ERR_NOTREADY;
    memset(data, 0x11, size);
    return FMOD_OK;
}
}

// Each round opens a user-fed stream, a looping stream from memory and a compressed sample, works
// them for 20 steps of at least 0.5 ms, and releases them while they may be playing.
TEST(SoundOpenThreads, StreamThreadFillsWhileChannelsPlaySeekAndRelease)
{
    g_FeedCalls = 0;
    g_FeedOnMainThread = false;
    g_MainThread = std::this_thread::get_id();
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    ASSERT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
    ASSERT_EQ(FMOD_OK, system->setDSPBufferSize(64, 4));
    ASSERT_EQ(FMOD_OK, system->init(64, FMOD_INIT_NORMAL, nullptr));
    const std::string wav = SmallWav(48000);

    int played = 0;
    for (int round = 0; round < 40; ++round)
    {
        FMOD_CREATESOUNDEXINFO user{};
        user.cbsize = sizeof(user);
        // The length is in bytes: one second of mono PCM16.
        user.length = 2 * 48000;
        user.format = FMOD_SOUND_FORMAT_PCM16;
        user.numchannels = 1;
        user.defaultfrequency = 48000;
        // A small decode buffer of 256 frames, about 5 ms, makes the feed run often.
        user.decodebuffersize = 256;
        user.pcmreadcallback = StressFeed;
        FMOD::Sound* feed = nullptr;
        ASSERT_EQ(FMOD_OK, system->createStream(nullptr, FMOD_OPENUSER, &user, &feed));
        FMOD_CREATESOUNDEXINFO memory{};
        memory.cbsize = sizeof(memory);
        memory.length = static_cast<unsigned int>(wav.size());
        FMOD::Sound* file = nullptr;
        ASSERT_EQ(FMOD_OK, system->createStream(wav.data(), FMOD_OPENMEMORY | FMOD_LOOP_NORMAL, &memory, &file));

        FMOD::Sound* compressed = nullptr;
        ASSERT_EQ(FMOD_OK, system->createSound(wav.data(), FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE, &memory,
                                               &compressed));
        FMOD::Channel* channels[2] = {};
        FMOD::Sound* sounds[2] = {feed, file};
        for (int step = 0; step < 20; ++step)
        {
            // Channels of a compressed sample decode on the mixer thread.
            FMOD::Channel* voice = nullptr;
            // A new channel is started in every step; only the seek is limited to every third. The
            // last one goes to 18 * 500 = 9000, well inside the 48000 frames.
            if (system->playSound(FMOD_CHANNEL_FREE, compressed, false, &voice) == FMOD_OK && step % 3 == 0)
                voice->setPosition(static_cast<unsigned int>(step * 500), FMOD_TIMEUNIT_PCM);
            for (int i = 0; i < 2; ++i)
            {
                // A stream's channel is started once per round and tried again in the next step if
                // that fails. Later steps 5, 10 and 15 seek to 5000, 10000 and 15000; the results
                // are not checked, so a refused seek does not fail the test.
                if (channels[i] == nullptr)
                {
                    if (system->playSound(FMOD_CHANNEL_FREE, sounds[i], false, &channels[i]) == FMOD_OK)
                        ++played;
                    else
                        channels[i] = nullptr;
                }
                else if (step % 5 == 0)
                {
                    channels[i]->setPosition(static_cast<unsigned int>(step * 1000), FMOD_TIMEUNIT_PCM);
                }
            }
            system->update();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // Released while the stream thread may be reading either.
        ASSERT_EQ(FMOD_OK, feed->release());
        ASSERT_EQ(FMOD_OK, file->release());
        ASSERT_EQ(FMOD_OK, compressed->release());
    }
    EXPECT_GT(played, 0);
    EXPECT_GT(g_FeedCalls.load(), 0);
    // The main thread creates, seeks, updates and releases the stream, and none of these calls may
    // run the feed on it.
    EXPECT_FALSE(g_FeedOnMainThread.load()); // the stream thread reads
    EXPECT_EQ(FMOD_OK, system->release());
}
