#pragma once
// Helpers shared by the thread tests.

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "tests/Support/LogCapture.h"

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

