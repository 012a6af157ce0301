// The video suite: the engine's memory manager, a quiet console and the
// test shell's GL context for the texture tests.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"

namespace
{
int VideoQuietConsole(int32_t, const char*, va_list) { return 0; }
}

int main(int argc, char** argv)
{
    InitializeMemory();
    ::testing::InitGoogleTest(&argc, argv);
    SetConsoleHook(&VideoQuietConsole);
    InitializeShaderPropertyNames();
    InstallTestShellGLES();
    const int result = RUN_ALL_TESTS();
    RemoveTestShellGLES();
    CleanupShaderPropertyNames();
    SetConsoleHook(nullptr);
    CleanupMemory();
    return result;
}
