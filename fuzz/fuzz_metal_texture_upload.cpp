// Texture uploads of the Metal device over the Metal stand-in (textures in
// CPU memory that refuse regions outside them): whole 2D, 3D and cube
// uploads and sub-rectangles of any format, size, level count and data
// length, with the format either sampled natively or decoded on the CPU.
// The data is the input's tail, exactly its length, so a read past the
// given byte count is caught by the address sanitizer; writes past a
// texture level are caught the same way.
//
// Input: 12 bytes of header, then the texture data.
//   0      format (any value: invalid ones must be refused)
//   1      bits 0-1 dimension (2D, 3D, cube, sub-rectangle), bit 2 the
//          format counts as sampled natively, bit 3 sRGB
//   2-3    width, 4-5 height (little-endian, 0-511)
//   6      depth (0-15), 7 level count
//   8-9    (unused here), 10-11 sub-rectangle x and y

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
int QuietMetalConsole(int32_t, const char*, va_list) { return 0; }

struct MetalUploadHarness
{
    MetalUploadHarness()
    {
        InitializeMemory();
        SetConsoleHook(&QuietMetalConsole);
        FillGraphicsCapsMetal("fuzz", 1024);
        device = new GfxDeviceMetal(GetMetalSystemDefaultDevice());
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    GfxDeviceMetal* device;
};

uint32_t ReadMetal16(const uint8_t* bytes) { return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MetalUploadHarness* harness = new MetalUploadHarness();
    if (size < 12)
        return 0;
    const int32_t format = data[0];
    const uint8_t flags = data[1];
    const int32_t width = int32_t(ReadMetal16(data + 2) & 511u);
    const int32_t height = int32_t(ReadMetal16(data + 4) & 511u);
    const int32_t depth = data[6] & 15;
    const int32_t levels = data[7];
    const int32_t x = data[10];
    const int32_t y = data[11];
    const uint8_t* pixels = data + 12;
    const size_t pixelBytes = size - 12;

    GraphicsCaps& caps = GetGraphicsCaps();
    const bool valid = format >= 0 && format < kGraphicsCapsTextureFormatCount;
    const bool saved = valid && caps.supportsTextureFormat[format];
    if (valid)
        caps.supportsTextureFormat[format] = (flags & 4) != 0;
    const int32_t colorSpace = (flags & 8) != 0 ? 1 : 0;

    GfxDeviceMetal& device = *harness->device;
    const TextureID texture = device.CreateTextureID();
    switch (flags & 3)
    {
    case 0:
        device.UploadTexture2D(texture, kTexDim2D, pixels, pixelBytes, width, height, format, levels, 0, 0, colorSpace);
        break;
    case 1:
        device.UploadTexture3D(texture, pixels, pixelBytes, width, height, depth, format, levels, 0);
        break;
    case 2:
        device.UploadTextureCube(texture, pixels, pixelBytes, 0, width, format, levels, 0, colorSpace);
        break;
    default:
    {
        // A small texture first, then the rectangle of any size into it.
        const uint8_t base[16 * 16 * 4] = {};
        device.UploadTexture2D(texture, kTexDim2D, base, sizeof(base), 16, 16, kTexFormatRGBA32, 1, 0, 0, 0);
        device.UploadTextureSubData2D(texture, pixels, pixelBytes, 0, x - 64, y - 64, width, height, format,
                                      colorSpace);
        break;
    }
    }
    device.DeleteTexture(texture);
    if (valid)
        caps.supportsTextureFormat[format] = saved;
    MetalDrainAutoreleasePool();
    return 0;
}
