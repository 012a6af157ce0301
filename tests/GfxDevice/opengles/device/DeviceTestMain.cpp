// The OpenGL ES device's suite on Mesa: a fresh device per test through the
// test shell; property names interned for the whole run.

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/CommandLine.h"
#include "tests/GfxDevice/opengles/device/DeviceTestSupport.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"

namespace
{
int QuietConsole(int32_t, const char*, va_list) { return 0; }
}

int main(int argc, char** argv)
{
    InitializeMemory();
    ::testing::InitGoogleTest(&argc, argv);
    ParseCommandLine(argc, argv);
    // Detection prints the driver texts and the extension list.
    SetConsoleHook(&QuietConsole);
    InitializeShaderPropertyNames();
    InstallTestShellGLES();
    const int result = RUN_ALL_TESTS();
    RemoveTestShellGLES();
    CleanupShaderPropertyNames();
    SetConsoleHook(nullptr);
    CleanupMemory();
    return result;
}
