/*
 * Keeps the names of skipped start-up steps in static storage and prints them on one console line
 * with the seam entries still empty. NoteSkippedEngineStep adds a name, ReportSkippedEngineSteps
 * prints and resets the list, and ClearSkippedEngineSteps drops it unprinted.
 */
#include "Runtime/Player/EngineServices.h"

#include <cstring>
#include <vector>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// Steps noted since the last report (fixed storage: start-up may run
// before the memory manager routes).
enum { kMaxSkippedSteps = 32 };
// Holds the callers' pointers and not copies, so a name must stay valid until the report, as a
// string literal does.
const char* s_SkippedSteps[kMaxSkippedSteps];
int32_t s_SkippedCount = 0;
}

void NoteSkippedEngineStep(const char* step)
{
    for (int32_t i = 0; i < s_SkippedCount; ++i)
    {
        if (std::strcmp(s_SkippedSteps[i], step) == 0)
            return;
    }
    // Once 32 names are held, further ones are dropped without a message.
    if (s_SkippedCount < kMaxSkippedSteps)
        s_SkippedSteps[s_SkippedCount++] = step;
}

void ReportSkippedEngineSteps(const char* stage)
{
    std::vector<std::string> emptyEntries;
    CollectEmptySeamEntries(emptyEntries);
    if (s_SkippedCount == 0 && emptyEntries.empty())
        return;
    std::string line;
    for (int32_t i = 0; i < s_SkippedCount; ++i)
    {
        if (i > 0)
            line += ", ";
        line += s_SkippedSteps[i];
    }
    if (!emptyEntries.empty())
    {
        line += s_SkippedCount > 0 ? "; empty seam entries: " : "empty seam entries: ";
        for (size_t i = 0; i < emptyEntries.size(); ++i)
        {
            if (i > 0)
                line += ", ";
            line += emptyEntries[i];
        }
    }
    PrintConsoleMessage("%s: skipped (subsystem not present): %s\n", stage, line.c_str());
    s_SkippedCount = 0;
}

void ClearSkippedEngineSteps()
{
    s_SkippedCount = 0;
}
