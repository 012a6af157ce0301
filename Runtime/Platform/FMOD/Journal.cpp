// The journal of channel and group calls that tests switch on.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"
#include "Runtime/Platform/FMOD/SoundLibraryJournal.h"

namespace SoundLibrary
{
// Keeps formatted lines in one list behind a mutex; the atomic flag says whether the journal is
// on, but JournalRecord does not test it, so callers do.
std::atomic<bool> g_JournalOn{false};
}

using SoundLibrary::g_JournalOn;

namespace
{
std::mutex g_JournalLock;
std::vector<std::string>& JournalLines()
{
    // Built on first use, so it exists even for calls during static initialisation.
    static std::vector<std::string> lines;
    return lines;
}
}

namespace SoundLibrary
{
void JournalRecord(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // Longer lines are cut to 255 characters.
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::lock_guard<std::mutex> guard(g_JournalLock);
    JournalLines().emplace_back(line);
}
}

void FMOD_Journal_Start()
{
    std::lock_guard<std::mutex> guard(g_JournalLock);
    JournalLines().clear();
    g_JournalOn.store(true);
}

void FMOD_Journal_Stop()
{
    // Recorded lines stay until taken or until the next start.
    g_JournalOn.store(false);
}

std::vector<std::string> FMOD_Journal_Take()
{
    std::lock_guard<std::mutex> guard(g_JournalLock);
    std::vector<std::string> lines;
    lines.swap(JournalLines());
    return lines;
}
