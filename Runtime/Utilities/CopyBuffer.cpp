/*
 * Keeps one string behind a mutex; both entries reach it through the same accessor and hold the
 * lock while they copy.
 */
#include "Runtime/Utilities/CopyBuffer.h"

#include <mutex>

namespace
{
struct CopyBuffer
{
    std::mutex mutex;
    std::string text;
};

CopyBuffer& GetCopyBuffer()
{
    // Built on the first call, whichever entry makes it.
    static CopyBuffer s_Buffer;
    return s_Buffer;
}
}

void SetSystemCopyBuffer(const std::string& text)
{
    CopyBuffer& buffer = GetCopyBuffer();
    std::lock_guard<std::mutex> lock(buffer.mutex);
    buffer.text = text;
}

std::string GetSystemCopyBuffer()
{
    CopyBuffer& buffer = GetCopyBuffer();
    std::lock_guard<std::mutex> lock(buffer.mutex);
    return buffer.text;
}
