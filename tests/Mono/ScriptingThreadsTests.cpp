/*
 * Runs real threads against the scripting runtime's attach and detach calls, to check that four
 * workers can be attached at once, that a fifth gets null, and that attachment is counted per
 * thread. A Gate keeps the four workers attached while the fifth tries, and an atomic counter
 * tells the test when they are in place. The second test uses the thread gtest runs on, which must
 * already be attached.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingThreads.h"

namespace
{
// Holds worker threads attached until released.
class Gate
{
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The predicate covers spurious wake-ups and a worker that arrives after Open, which
        // passes without blocking.
        m_Condition.wait(lock, [this] { return m_Open; });
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Open = true;
        }
        m_Condition.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Open = false;
};
}

TEST(ScriptingThreads, FourSlotsAndCountedAttachment)
{
    ScriptingDomain* domain = GetScriptRuntimeRootDomain();
    Gate release;
    std::atomic<int> attached{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
    {
        workers.emplace_back([&] {
            EXPECT_EQ(ScriptingThreadCurrent(), nullptr);
            // EXPECT lets a failing worker go on to the increment; leaving the lambda early would
            // keep the main thread spinning below for ever.
            EXPECT_NE(ScriptingAttachCurrentThread(domain), nullptr);
            ++attached;
            release.Wait();
            EXPECT_TRUE(ScriptingDetachCurrentThread());
            EXPECT_EQ(ScriptingThreadCurrent(), nullptr);
        });
    }
    while (attached.load() < 4)
        std::this_thread::yield();

    // A fifth worker finds every slot taken by another thread.
    std::thread fifth([&] {
        EXPECT_EQ(ScriptingAttachCurrentThread(domain), nullptr);
        EXPECT_EQ(ScriptingThreadCurrent(), nullptr);
        EXPECT_FALSE(ScriptingDetachCurrentThread());
    });
    // Joined before the gate opens, so the four slots are still held while the fifth tries.
    fifth.join();
    release.Open();
    for (std::thread& worker : workers)
        worker.join();

    // Attaching twice needs two detaches; a third finds no slot.
    std::thread twice([&] {
        ScriptingThread* first = ScriptingAttachCurrentThread(domain);
        // The count goes 1, 2, then 1 after the first detach, with the same thread pointer, then 0
        // and null.
        EXPECT_EQ(ScriptingAttachCurrentThread(domain), first);
        EXPECT_TRUE(ScriptingDetachCurrentThread());
        EXPECT_EQ(ScriptingThreadCurrent(), first);
        EXPECT_TRUE(ScriptingDetachCurrentThread());
        EXPECT_EQ(ScriptingThreadCurrent(), nullptr);
        EXPECT_FALSE(ScriptingDetachCurrentThread());
    });
    twice.join();
}

TEST(ScriptingThreads, TheMainThreadStaysAttachedAfterCountedUse)
{
    ScriptingThread* main = ScriptingThreadCurrent();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ScriptingAttachCurrentThread(GetScriptRuntimeRootDomain()), main);
    EXPECT_TRUE(ScriptingDetachCurrentThread());
    EXPECT_EQ(ScriptingThreadCurrent(), main);
}
