// Texture uploads of the OpenGL ES device over stub GL entry points (the
// tests' scripted driver, which answers every call with zero): whole
// uploads and sub-images of any format, size, level count, face stride and
// data length, with the format either sampled natively or converted and
// decoded on the CPU. The data is the input's tail, exactly its length, so
// a read past the given byte count is caught by the address sanitizer.
//
// Input: 12 bytes of header, then the texture data.
//   0      format (any value: invalid ones must be refused)
//   1      bits 0-1 dimension (2D, 3D, cube, sub-image), bit 2 native
//          sampling of the format, bit 3 sRGB, bit 4 swizzles
//   2-3    width, 4-5 height (little-endian, 0-511)
//   6      depth (0-15), 7 level count
//   8-9    face stride (little-endian)
//   10-11  sub-image x and y

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/GfxDevice/opengles/support/ScriptedDriverGLES.h"

namespace
{
int QuietConsole(int32_t, const char*, va_list) { return 0; }

struct UploadHarness
{
    UploadHarness()
    {
        InitializeMemory();
        SetConsoleHook(&QuietConsole);
        caps.gles.featureLevel = 2;
        caps.maxTexImageUnits = 8;
        caps.has3DTexture = true;
        caps.gles.hasTextureStorage = true;
        caps.gles.textureSwizzleMode = 2;
        // Every compressed format has its GL row; each input says whether
        // the driver samples its format or the device converts it.
        for (int32_t format = 0; format < kGraphicsCapsTextureFormatCount; ++format)
            caps.supportsTextureFormat[format] = IsValidTextureFormat(format);
        api.LoadEntryPoints(2);
        api.GetTranslate().Init(caps, 2);
        state.Init(0, vertexArray, true);
        driver.calls.clear();
    }

    ScriptedDriverGLES driver;
    GraphicsCaps caps;
    ApiGLES api{caps};
    DeviceStateGLES state{api};
    GLuint vertexArray = 0;
};

uint32_t Read16(const uint8_t* bytes) { return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static UploadHarness* harness = new UploadHarness();
    if (size < 12)
        return 0;
    const int32_t format = data[0];
    const uint8_t flags = data[1];
    const int32_t width = int32_t(Read16(data + 2) & 511u);
    const int32_t height = int32_t(Read16(data + 4) & 511u);
    const int32_t depth = data[6] & 15;
    const int32_t levels = data[7];
    const size_t faceStride = Read16(data + 8);
    const int32_t x = data[10];
    const int32_t y = data[11];
    const uint8_t* pixels = data + 12;
    const size_t pixelBytes = size - 12;

    GraphicsCaps& caps = harness->caps;
    const bool valid = format >= 0 && format < kGraphicsCapsTextureFormatCount && IsValidTextureFormat(format);
    if (valid)
        caps.supportsTextureFormat[format] = (flags & 4) != 0;
    caps.gles.textureSwizzleMode = (flags & 16) != 0 ? 2 : 0;
    const int32_t colorSpace = (flags & 8) != 0 ? 1 : 0;

    const GLuint texture = 1;
    switch (flags & 3)
    {
        case 0:
            UploadTextureGLES(harness->state, texture, kTexDim2D, format, pixels, pixelBytes, 0, width, height, 1,
                              levels, colorSpace);
            break;
        case 1:
            UploadTextureGLES(harness->state, texture, kTexDim3D, format, pixels, pixelBytes, 0, width, height, depth,
                              levels, colorSpace);
            break;
        case 2:
            UploadTextureGLES(harness->state, texture, kTexDimCube, format, pixels, pixelBytes, faceStride, width,
                              width, 1, levels, colorSpace);
            break;
        default:
            UploadTextureSubImageGLES(harness->state, texture, format, pixels, pixelBytes, levels & 7, x, y, width,
                                      height, colorSpace);
            break;
    }
    if (valid)
        caps.supportsTextureFormat[format] = true;
    harness->driver.calls.clear();
    return 0;
}
