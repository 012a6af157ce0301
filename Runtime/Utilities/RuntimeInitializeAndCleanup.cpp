#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cstdlib>

namespace
{
struct Entry
{
    int32_t order;
    void* userData;
    RuntimeInitializeFunction initialize;
    RuntimeCleanupFunction cleanup;
    bool done;
};

// Plain zero-initialised storage: registration happens during static
// initialisation, so the table must not depend on a constructor having run.
Entry s_Entries[kMaxRuntimeInitializeAndCleanupEntries];
int32_t s_Count;
}

void RegisterRuntimeInitializeAndCleanup(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup,
                                         int32_t order, void* userData)
{
    if (s_Count >= kMaxRuntimeInitializeAndCleanupEntries)
        std::abort();
    s_Entries[s_Count++] = Entry{order, userData, initialize, cleanup, false};
}

void ExecuteRuntimeInitializations()
{
    // Unstable on purpose: equal orders carry no promise.
    std::sort(s_Entries, s_Entries + s_Count,
              [](const Entry& a, const Entry& b) { return a.order < b.order; });
    // The count is read again each turn: initialise functions may register.
    for (int32_t i = 0; i < s_Count; ++i)
    {
        Entry& entry = s_Entries[i];
        if (entry.initialize == nullptr || entry.done)
            continue;
        entry.initialize(entry.userData);
        s_Entries[i].done = true;
    }
}

void ExecuteRuntimeCleanups()
{
    ExecuteRuntimeCleanupsDownTo(0);
}

void ExecuteRuntimeCleanupsDownTo(int32_t firstEntry)
{
    for (int32_t i = s_Count - 1; i >= firstEntry && i >= 0; --i)
    {
        if (s_Entries[i].cleanup != nullptr)
            s_Entries[i].cleanup(s_Entries[i].userData);
        // A later start-up in the same process initialises it again.
        s_Entries[i].done = false;
    }
}

int32_t GetRuntimeInitializeAndCleanupCount() { return s_Count; }

void TruncateRuntimeInitializeAndCleanup(int32_t count)
{
    if (count >= 0 && count < s_Count)
        s_Count = count;
}
