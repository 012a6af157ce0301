// The allocator tests run with the memory manager initialised, as the player
// does, so that label routing is live.
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#if defined(TAVIX_SANITIZE)
// The out-of-memory tests ask the system heap for more than exists and
// expect null back, not a sanitizer stop.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

int main(int argc, char** argv)
{
    InitializeMemory();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    CleanupMemory();
    return result;
}
