// The video suite: the engine's memory manager, a quiet console and the
// host's own GL context (the texture caches make their textures on the main
// display's context), with the texture-ID maps.
#include <gtest/gtest.h>

#include "Classes/Tavix/ContextGLES.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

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
    CreateNativeTextureMaps();
    InstallHostContextGLES();
    const int result = RUN_ALL_TESTS();
    DestroyNativeTextureMaps();
    CleanupShaderPropertyNames();
    SetConsoleHook(nullptr);
    CleanupMemory();
    return result;
}
