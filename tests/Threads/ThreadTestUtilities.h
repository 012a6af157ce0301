#pragma once
// Helpers shared by the thread tests.

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs body in a forked child and waits up to seconds for it: the child's
// exit code (body's result, 0 meaning success), or -1 when it had not ended
// by then (it is killed) or did not exit normally. For tests of things that
// would otherwise hang the suite, and of behaviour seen only by a process
// that changes its own privileges.
inline int RunInChildWithin(double seconds, int (*body)())
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    if (child < 0)
        return -1;
    for (double waited = 0; waited < seconds; waited += 0.01)
    {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}
