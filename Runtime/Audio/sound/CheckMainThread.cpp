/*
 * Takes the calls whose thread-local flag is still 0: success sets it, so later checks on that
 * thread stay inline, while failure logs and never returns.
 */
#include "Runtime/Audio/sound/CheckMainThread.h"

#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/StringUtilities.h"

void CheckMainThreadSlow(const char* signature)
{
    if (CurrentThread::IsMainThread())
    {
        t_SoundMainThreadKnown = 1;
        return;
    }
    const std::string message = FormatString("Function %s may only be called from main thread!", signature);
    LogMessage(message.c_str(), 0, "", __LINE__, kLogError, 0);
    std::abort();
}
