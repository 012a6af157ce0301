// The main of suites that need only the memory manager, as the player starts
// it, so that label routing is live and engine threads attach to a live
// manager (tavix_add_test ... MEMORY_MAIN).
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CleanupMemory();
    return result;
}
