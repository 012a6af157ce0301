#pragma once
// Helpers shared by the thread tests.

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

// Runs body(index) on count engine threads and joins them all.
inline void RunOnThreads(int count, const std::function<void(int)>& body)
{
    struct Context
    {
        const std::function<void(int)>* body;
        int index;
    };
    std::vector<std::unique_ptr<Thread>> threads;
    std::vector<Context> contexts(count);
    for (int i = 0; i < count; ++i)
    {
        contexts[i] = { &body, i };
        threads.emplace_back(new Thread());
        threads.back()->SetName("Test Worker");
        ASSERT_TRUE(threads.back()->Run(
            [](void* data) -> void* {
                Context* context = static_cast<Context*>(data);
                (*context->body)(context->index);
                return nullptr;
            },
            &contexts[i]));
    }
    for (auto& thread : threads)
        thread->WaitForExit();
}

// Collects every console line the log routine and PrintConsoleMessage write
// while alive, from any thread, through the console hook (nothing is
// printed meanwhile).
class CapturedLog
{
public:
    CapturedLog()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Buffer().clear();
        m_Previous = GetConsoleHook();
        SetConsoleHook(&Hook);
    }
    ~CapturedLog() { SetConsoleHook(m_Previous); }
    std::string Text()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Buffer();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex s_Mutex;
        return s_Mutex;
    }
    static std::string& Buffer()
    {
        static std::string s_Text;
        return s_Text;
    }
    static int Hook(int32_t, const char* format, va_list args)
    {
        char line[4096];
        std::vsnprintf(line, sizeof(line), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Buffer() += line;
        return 0;
    }

    LogConsoleHook m_Previous = nullptr;
};
