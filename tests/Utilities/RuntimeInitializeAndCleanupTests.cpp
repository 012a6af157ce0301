/*
 * Checks the registry of start-up and shut-down callbacks: the order they run in, that each
 * initialiser runs once, and what happens when entries are added late. The callbacks append a
 * letter and their tag to one shared string, so a whole sequence can be compared at once. The
 * registry is process-wide, so the fixture remembers its size and touches only the entries above
 * it.
 */
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string g_InitializeCleanupCalls;

void RecordInit(void* data) { g_InitializeCleanupCalls += "i" + std::to_string(reinterpret_cast<intptr_t>(data)); }
void RecordCleanup(void* data) { g_InitializeCleanupCalls += "c" + std::to_string(reinterpret_cast<intptr_t>(data)); }
// The number itself travels in the data pointer, which is never dereferenced.
void* Tag(intptr_t n) { return reinterpret_cast<void*>(n); }

void RegisterLate(void*)
{
    g_InitializeCleanupCalls += "late";
    RegisterRuntimeInitializeAndCleanup(RecordInit, nullptr, -100, Tag(9));
}

class RuntimeInitializeAndCleanupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Whatever the program registered statically has run already.
        ExecuteRuntimeInitializations();
        // The count is taken after the pending initialisers have run, so whatever they register
        // stays below the mark and their calls stay out of the record.
        m_Start = GetRuntimeInitializeAndCleanupCount();
        g_InitializeCleanupCalls.clear();
    }
    // Drops the test's entries, so that later runs do not call them.
    void TearDown() override { TruncateRuntimeInitializeAndCleanup(m_Start); }

    // Stopping at the mark leaves the program's own entries without a cleanup call.
    void RunOwnCleanups() { ExecuteRuntimeCleanupsDownTo(m_Start); }

    int32_t m_Start = 0;
};
}

TEST_F(RuntimeInitializeAndCleanupTest, InitialisesByOrderAndCleansUpInReverse)
{
    // Registered as 5, 1, 3, so that neither registration order nor its reverse can pass for the
    // sorted one.
    RegisterRuntimeInitializeAndCleanup(RecordInit, RecordCleanup, 1005, Tag(5));
    RegisterRuntimeInitializeAndCleanup(RecordInit, RecordCleanup, 1001, Tag(1));
    RegisterRuntimeInitializeAndCleanup(RecordInit, RecordCleanup, 1003, Tag(3));

    ExecuteRuntimeInitializations();
    EXPECT_EQ(g_InitializeCleanupCalls, "i1i3i5");

    g_InitializeCleanupCalls.clear();
    RunOwnCleanups();
    EXPECT_EQ(g_InitializeCleanupCalls, "c5c3c1");
}

TEST_F(RuntimeInitializeAndCleanupTest, CleanupOnlyEntryIsSkippedAtStartAndCalledAtShutdown)
{
    // A null callback is allowed on either side and is simply passed over.
    RegisterRuntimeInitializeAndCleanup(nullptr, RecordCleanup, 1000, Tag(7));
    ExecuteRuntimeInitializations();
    EXPECT_EQ(g_InitializeCleanupCalls, "");
    RunOwnCleanups();
    EXPECT_EQ(g_InitializeCleanupCalls, "c7");
}

TEST_F(RuntimeInitializeAndCleanupTest, SecondRunInitialisesEachEntryOnce)
{
    RegisterRuntimeInitializeAndCleanup(RecordInit, nullptr, 1000, Tag(2));
    ExecuteRuntimeInitializations();
    ExecuteRuntimeInitializations();
    EXPECT_EQ(g_InitializeCleanupCalls, "i2");

    // A module that starts later is picked up by the next run.
    RegisterRuntimeInitializeAndCleanup(RecordInit, nullptr, 999, Tag(4));
    // Order 999 sorts before the finished entry at 1000, yet only the new entry runs: "i2" becomes
    // "i2i4".
    ExecuteRuntimeInitializations();
    EXPECT_EQ(g_InitializeCleanupCalls, "i2i4");
}

TEST_F(RuntimeInitializeAndCleanupTest, EntryRegisteredDuringInitialisationRunsInAppendPosition)
{
    RegisterRuntimeInitializeAndCleanup(RegisterLate, nullptr, 1000);
    RegisterRuntimeInitializeAndCleanup(RecordInit, nullptr, 1001, Tag(1));
    // The list grows while it is being run, and the same run must still reach the added entry:
    // "late", then "i1", then "i9".
    ExecuteRuntimeInitializations();
    // The late entry's order (-100) is lower but it was appended after sorting.
    EXPECT_EQ(g_InitializeCleanupCalls, "latei1i9");
}
