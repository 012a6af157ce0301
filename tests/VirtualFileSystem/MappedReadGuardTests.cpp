// The read guard among other SIGBUS handlers: one installed before it, and
// one installed after it that forwards to the handler it replaced (as the
// script runtime's does), the guard then put in front again. Each case runs
// in a fresh process of its own, since handlers are process-wide.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "Runtime/VirtualFileSystem/MappedReadGuard.h"

namespace
{
volatile sig_atomic_t s_BeforeCalls = 0;
volatile sig_atomic_t s_AfterCalls = 0;
struct sigaction s_ReplacedByAfter;

void Before(int, siginfo_t*, void*) { s_BeforeCalls = s_BeforeCalls + 1; }

void After(int number, siginfo_t* info, void* context)
{
    s_AfterCalls = s_AfterCalls + 1;
    if ((s_ReplacedByAfter.sa_flags & SA_SIGINFO) != 0 && s_ReplacedByAfter.sa_sigaction != nullptr)
        s_ReplacedByAfter.sa_sigaction(number, info, context);
}

void Install(void (*handler)(int, siginfo_t*, void*), struct sigaction* replaced)
{
    struct sigaction action = {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, replaced);
}

bool GuardedBusError()
{
    return CallWithMappedReadGuard([](void*) { raise(SIGBUS); }, nullptr);
}

// Exits with 0 when every check holds, else with the failed check's number.
void RunHandlersAroundTheGuard()
{
    Install(&Before, nullptr);
    if (!CallWithMappedReadGuard([](void*) {}, nullptr))
        std::_Exit(1);
    Install(&After, &s_ReplacedByAfter);
    InstallMappedReadGuard();
    // A guarded fault ends the guarded call and reaches no other handler.
    if (GuardedBusError() || s_AfterCalls != 0 || s_BeforeCalls != 0)
        std::_Exit(2);
    // Outside a guarded call: the handler after the guard, then (through the
    // guard it forwards to) the one before it, each once.
    raise(SIGBUS);
    if (s_AfterCalls != 1 || s_BeforeCalls != 1)
        std::_Exit(3);
    if (GuardedBusError() || s_AfterCalls != 1)
        std::_Exit(4);
    std::_Exit(0);
}
} // namespace

TEST(MappedReadGuardDeathTest, HandlersInstalledBeforeAndAfterTheGuardEachSeeABusErrorOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunHandlersAroundTheGuard(), testing::ExitedWithCode(0), "");
}
