#include "Runtime/VirtualFileSystem/MappedReadGuard.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace
{
// The guarded call running on this thread, if any.
thread_local sigjmp_buf* t_Jump = nullptr;
struct sigaction g_Previous;
std::once_flag g_Installed;

void OnBusError(int number, siginfo_t* info, void* context)
{
    if (sigjmp_buf* jump = t_Jump)
    {
        t_Jump = nullptr;
        siglongjmp(*jump, 1);
    }
    if ((g_Previous.sa_flags & SA_SIGINFO) != 0 && g_Previous.sa_sigaction != nullptr)
    {
        g_Previous.sa_sigaction(number, info, context);
        return;
    }
    if ((g_Previous.sa_flags & SA_SIGINFO) == 0 && g_Previous.sa_handler != SIG_DFL && g_Previous.sa_handler != SIG_IGN)
    {
        g_Previous.sa_handler(number);
        return;
    }
    // The default action: the faulting access repeats and ends the process.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
}

void InstallHandler()
{
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    // Not deferred: a jump out of the handler leaves the signal unblocked
    // without restoring a saved mask.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_Previous);
}
} // namespace

bool CallWithMappedReadGuard(void (*function)(void* context), void* context)
{
    std::call_once(g_Installed, InstallHandler);
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0)
        return false; // the handler cleared t_Jump
    t_Jump = &jump;
    function(context);
    t_Jump = nullptr;
    return true;
}
