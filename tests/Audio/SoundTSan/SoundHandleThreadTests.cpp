// Copies of one sound handle made on four threads at once keep an exact
// count; the last outside handle, dropped on the main thread, disposes the
// instance once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Audio/sound/SoundManager.h"

namespace
{
TEST(SoundHandleThreads, CopiesOnFourThreadsKeepAnExactCount)
{
    SoundManager manager;
    SetSoundManager(&manager);
    SoundHandle::Instance* instance = TAVIX_NEW(SoundHandle::Instance, kMemAudio)(FMOD_DEFAULT, nullptr);
    instance->m_LoadState = SoundHandle::Loaded;
    manager.m_LoadedInstances.push_back(instance->m_Node);
    SoundHandle::SharedData* block = instance->m_SharedData;

    constexpr int kThreads = 4;
    constexpr int kCopies = 20000;
    {
        SoundHandle handle(instance);
        // Made and destroyed here: only copying happens on the other threads.
        std::vector<std::vector<SoundHandle>> copies(kThreads);
        for (std::vector<SoundHandle>& list : copies)
            list.reserve(kCopies);
        std::atomic<int> waiting{kThreads};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0)
                {
                }
                for (int i = 0; i < kCopies; ++i)
                    copies[t].push_back(handle);
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(2 + kThreads * kCopies, block->GetRefCount());

        copies.clear();
        EXPECT_EQ(2, block->GetRefCount());
        EXPECT_FALSE(instance->m_Disposed);
    }
    EXPECT_TRUE(instance->m_Disposed);
    EXPECT_EQ(1u, manager.m_DisposedInstances.size_slow());
    EXPECT_EQ(instance, manager.m_DisposedInstances.front());
    SetSoundManager(nullptr);
}
}
