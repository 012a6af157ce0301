// The device tests run with the memory manager initialised, as the player
// does, so job workers attach to a live manager.
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    InitializeMemory();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CleanupMemory();
    return result;
}
