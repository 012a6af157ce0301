// The shader tests run with the memory manager initialised, as the player
// does (the recording device's workers attach to a live manager).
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
