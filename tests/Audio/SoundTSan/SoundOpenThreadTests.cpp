// Sounds opened on four loading threads at once (CreateSoundInstance, as a
// clip's loading does), half of them failing and destroyed where they were
// made, while the main thread adopts the others, plays them, updates and lets
// them go: everything ends destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Audio/sound/SoundManager.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Kept at namespace level because the getSoundSystem seam gets a lambda without captures, which
// can reach only variables of static storage.
FMOD::System* s_System = nullptr;

TEST(SoundOpenThreads, LoadingThreadsOpenWhileTheMainThreadPlays)
{
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&s_System));
    ASSERT_EQ(FMOD_OK, s_System->setOutput(FMOD_OUTPUTTYPE_PULL));
    ASSERT_EQ(FMOD_OK, s_System->init(64, FMOD_INIT_NORMAL, nullptr));
    Seam<SoundManagerSeams>().getSoundSystem = [] { return s_System; };
    SoundManager* manager = new SoundManager();
    SetSoundManager(manager);

    // Filled before the threads start and const, so the loaders share both buffers without a lock.
    // The 64 bytes of x are no sound header, so opening them as a file image fails.
    const std::vector<int16_t> samples(2000, 300);
    const std::vector<char> garbage(64, 'x');
    constexpr int kThreads = 4;
    constexpr int kOpens = 40;
    std::mutex lock;
    std::vector<SoundHandle::Instance*> made;
    std::atomic<int> failed{0};
    std::atomic<int> running{kThreads};
    LogCapture log;
    {
        std::vector<std::thread> loaders;
        for (int t = 0; t < kThreads; ++t)
            loaders.emplace_back([&] {
                // Even rounds open raw PCM and odd ones the garbage: 20 good and 20 failing opens
                // on each thread.
                for (int i = 0; i < kOpens; ++i)
                {
                    FMOD_CREATESOUNDEXINFO info{};
                    info.cbsize = sizeof(info);
                    const bool good = i % 2 == 0;
                    FMOD_MODE mode = FMOD_OPENMEMORY;
                    if (good)
                    {
                        // The length is in bytes: 2000 samples of 2 bytes make 4000. Raw data has
                        // no header, so channels, rate and format must be given here.
                        info.length = static_cast<unsigned int>(samples.size() * 2);
                        info.numchannels = 1;
                        info.defaultfrequency = 22050;
                        info.format = FMOD_SOUND_FORMAT_PCM16;
                        mode |= FMOD_OPENRAW;
                    }
                    else
                        info.length = static_cast<unsigned int>(garbage.size());
                    const char* data = good ? reinterpret_cast<const char*>(samples.data()) : garbage.data();
                    SoundHandle::Instance* instance = nullptr;
                    if (CreateSoundInstance(data, mode, nullptr, 0, 0, &info, &instance) != FMOD_OK)
                    {
                        failed.fetch_add(1);
                        continue;
                    }
                    // Taken only after the open, so the opens themselves overlap and just the push
                    // is serialised.
                    std::lock_guard<std::mutex> guard(lock);
                    made.push_back(instance);
                }
                // Comes after the last push, so a main thread that reads 0 finds the whole of this
                // loader's work handed over.
                running.fetch_sub(1);
            });

        // The main thread adopts what the loaders made, plays each once and
        // drops its handle; the records end by themselves.
        std::vector<SoundChannel> playing;
        for (;;)
        {
            // Read before the batch: whatever a finished loader made is in it.
            const bool loadersDone = running.load() == 0;
            std::vector<SoundHandle::Instance*> batch;
            {
                std::lock_guard<std::mutex> guard(lock);
                batch.swap(made);
            }
            for (SoundHandle::Instance* instance : batch)
            {
                SoundHandle handle = manager->GetHandleFromFMODSound(instance, 0, nullptr);
                playing.push_back(handle.CreateChannel(false));
            }
            manager->Update();
            s_System->update();
            // Both conditions are needed: an empty batch alone may only mean the loaders are slow,
            // and finished loaders may have left a last batch, which gets this pass and at least
            // one more Update.
            if (loadersDone && batch.empty())
                break;
            std::this_thread::yield();
        }
        for (std::thread& loader : loaders)
            loader.join();
        // A record that has already ended gives null here; the others are stopped so that the
        // Update below can clear the lists checked afterwards.
        for (SoundChannel& channel : playing)
            if (SoundChannelInstance* record = channel.operator->())
                record->Stop();
        manager->Update();
    }
    // 4 threads with 40 opens each, half of them bad, give 80.
    EXPECT_EQ(kThreads * kOpens / 2, failed.load());
    EXPECT_EQ(kThreads * kOpens / 2, log.Count("Error: Cannot create FMOD::Sound instance for resource <memory>, ("));
    EXPECT_TRUE(manager->m_LoadedInstances.empty());
    EXPECT_TRUE(manager->m_DisposedInstances.empty());
    EXPECT_TRUE(manager->m_ChannelInstances.empty());

    // The manager is deleted while the seam still answers a live System; the System is released
    // last.
    delete manager;
    SetSoundManager(nullptr);
    Seam<SoundManagerSeams>().getSoundSystem = nullptr;
    s_System->release();
}
} // namespace
