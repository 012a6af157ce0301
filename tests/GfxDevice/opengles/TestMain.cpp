// The scripted GL suites run with the memory manager initialised, as the
// player does.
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
