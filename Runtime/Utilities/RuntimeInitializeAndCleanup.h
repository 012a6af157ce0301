#pragma once
// Ordered run-time initialise/clean-up registry. Modules register from their
// static initialisers; engine start-up runs the initialise functions sorted by
// order, shutdown runs the clean-up functions in reverse. No engine service
// other than this registry may be used while registering.

#include <cstdint>

typedef void (*RuntimeInitializeFunction)(void* userData);
typedef void (*RuntimeCleanupFunction)(void* userData);

enum { kMaxRuntimeInitializeAndCleanupEntries = 350 };

// Appends an entry; a full table stops the process (a program error).
void RegisterRuntimeInitializeAndCleanup(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup,
                                         int32_t order, void* userData = nullptr);

// Runs every initialise function that has not run yet, in ascending order.
// Entries registered while running are visited too, in append position.
void ExecuteRuntimeInitializations();
// Runs every clean-up function, from the last entry to the first.
void ExecuteRuntimeCleanups();
// The same for the entries from index firstEntry on (those registered after
// a known point; tests use it to leave the program's own entries alone).
void ExecuteRuntimeCleanupsDownTo(int32_t firstEntry);

// Constructed by a static initialiser to register:
//   static RuntimeInitializeAndCleanup s_Init(Init, Cleanup, 10);
class RuntimeInitializeAndCleanup
{
public:
    RuntimeInitializeAndCleanup(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup,
                                int32_t order, void* userData = nullptr)
    {
        RegisterRuntimeInitializeAndCleanup(initialize, cleanup, order, userData);
    }
};

// For tests: the number of registered entries, and dropping entries
// registered after a given count (restores the table to an earlier state).
int32_t GetRuntimeInitializeAndCleanupCount();
void TruncateRuntimeInitializeAndCleanup(int32_t count);
