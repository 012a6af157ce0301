#include "Runtime/VirtualFileSystem/MappedReadGuard.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <mutex>

namespace
{
// The guarded call running on this thread, if any.
thread_local sigjmp_buf* t_Jump = nullptr;

// The handler each install of the guard replaced, oldest first. Each later
// install sits in front of a handler that was installed after the one
// before, and may forward back to it.
constexpr int kMaxInstalls = 8;
struct sigaction g_Replaced[kMaxInstalls];
std::atomic<int> g_Installs{0};
std::mutex g_InstallMutex;
// How many times this thread's bus error has come back to the guard through
// the handlers it forwarded to.
thread_local int t_ForwardDepth = 0;

void OnBusError(int number, siginfo_t* info, void* context);

bool IsGuardHandler(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == OnBusError;
}

// Calls the handler; false for the default action (or an ignored signal,
// which a fault would raise again at once).
bool Forward(const struct sigaction& handler, int number, siginfo_t* info, void* context)
{
    if ((handler.sa_flags & SA_SIGINFO) != 0)
    {
        if (handler.sa_sigaction == nullptr)
            return false;
        handler.sa_sigaction(number, info, context);
        return true;
    }
    if (handler.sa_handler == SIG_DFL || handler.sa_handler == SIG_IGN)
        return false;
    handler.sa_handler(number);
    return true;
}

void OnBusError(int number, siginfo_t* info, void* context)
{
    if (sigjmp_buf* jump = t_Jump)
    {
        t_Jump = nullptr;
        // Not deferred when the guard's handler is called by the kernel; a
        // handler in front of it that forwards may have the signal blocked,
        // and the jump restores no saved mask.
        sigset_t busError;
        sigemptyset(&busError);
        sigaddset(&busError, SIGBUS);
        pthread_sigmask(SIG_UNBLOCK, &busError, nullptr);
        siglongjmp(*jump, 1);
    }
    const int installs = g_Installs.load(std::memory_order_acquire);
    const int depth = t_ForwardDepth;
    if (depth < installs)
    {
        ++t_ForwardDepth;
        const bool handled = Forward(g_Replaced[installs - 1 - depth], number, info, context);
        --t_ForwardDepth;
        if (handled)
            return;
    }
    // The default action: the faulting access repeats and ends the process.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
}

std::once_flag g_FirstInstall;
} // namespace

void InstallMappedReadGuard()
{
    std::lock_guard<std::mutex> lock(g_InstallMutex);
    struct sigaction current;
    sigaction(SIGBUS, nullptr, &current);
    const int installs = g_Installs.load(std::memory_order_relaxed);
    if (IsGuardHandler(current) || installs == kMaxInstalls)
        return;
    g_Replaced[installs] = current;
    g_Installs.store(installs + 1, std::memory_order_release);
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    // Not deferred: a jump out of the handler leaves the signal unblocked
    // without restoring a saved mask.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
}

bool CallWithMappedReadGuard(void (*function)(void* context), void* context)
{
    std::call_once(g_FirstInstall, InstallMappedReadGuard);
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0)
        return false; // the handler cleared t_Jump
    t_Jump = &jump;
    function(context);
    t_Jump = nullptr;
    return true;
}
