/*
 * Turns pixel formats into storage sizes. One table gives the block shape and bytes of each
 * format; the row and image functions round pixel sizes up to whole blocks and multiply.
 * Uncompressed formats go through the same arithmetic as 1 x 1 blocks.
 */
#include "Runtime/Platform/Metal/MetalTypes.h"

MTLPixelFormatLayout GetMTLPixelFormatLayout(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatA8Unorm:
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB:
    case MTLPixelFormatStencil8: return {1, 1, 1, 1};
    case MTLPixelFormatR16Unorm:
    case MTLPixelFormatR16Float:
    case MTLPixelFormatB5G6R5Unorm:
    case MTLPixelFormatA1BGR5Unorm:
    case MTLPixelFormatABGR4Unorm: return {1, 1, 2, 1};
    case MTLPixelFormatR32Uint:
    case MTLPixelFormatR32Float:
    case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatRGB10A2Unorm:
    case MTLPixelFormatRG11B10Float:
    case MTLPixelFormatDepth32Float: return {1, 1, 4, 1};
    case MTLPixelFormatRG32Uint:
    case MTLPixelFormatRG32Float:
    case MTLPixelFormatRGBA16Float: return {1, 1, 8, 1};
    case MTLPixelFormatRGBA32Uint:
    case MTLPixelFormatRGBA32Float: return {1, 1, 16, 1};
    case MTLPixelFormatPVRTC_RGB_2BPP:
    case MTLPixelFormatPVRTC_RGB_2BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_2BPP:
    // 8 x 4 pixels at 2 bits are 64 bits, or 8 bytes. With the minimum of 2 blocks a side, even a
    // 4 x 4 image takes 2 x 2 x 8 = 32 bytes.
    case MTLPixelFormatPVRTC_RGBA_2BPP_sRGB: return {8, 4, 8, 2};
    case MTLPixelFormatPVRTC_RGB_4BPP:
    case MTLPixelFormatPVRTC_RGB_4BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_4BPP:
    case MTLPixelFormatPVRTC_RGBA_4BPP_sRGB: return {4, 4, 8, 2};
    case MTLPixelFormatEAC_R11Unorm:
    case MTLPixelFormatEAC_R11Snorm:
    case MTLPixelFormatETC2_RGB8:
    case MTLPixelFormatETC2_RGB8_sRGB:
    case MTLPixelFormatETC2_RGB8A1:
    case MTLPixelFormatETC2_RGB8A1_sRGB: return {4, 4, 8, 1};
    case MTLPixelFormatEAC_RG11Unorm:
    case MTLPixelFormatEAC_RG11Snorm:
    case MTLPixelFormatEAC_RGBA8:
    case MTLPixelFormatEAC_RGBA8_sRGB: return {4, 4, 16, 1};
    case MTLPixelFormatASTC_4x4_sRGB:
    case MTLPixelFormatASTC_4x4_LDR: return {4, 4, 16, 1};
    case MTLPixelFormatASTC_5x5_sRGB:
    // ASTC blocks take 16 bytes whatever their footprint: 5 x 5 costs 128 / 25 = 5.12 bits a
    // pixel, 12 x 12 about 0.89.
    case MTLPixelFormatASTC_5x5_LDR: return {5, 5, 16, 1};
    case MTLPixelFormatASTC_6x6_sRGB:
    case MTLPixelFormatASTC_6x6_LDR: return {6, 6, 16, 1};
    case MTLPixelFormatASTC_8x8_sRGB:
    case MTLPixelFormatASTC_8x8_LDR: return {8, 8, 16, 1};
    case MTLPixelFormatASTC_10x10_sRGB:
    case MTLPixelFormatASTC_10x10_LDR: return {10, 10, 16, 1};
    case MTLPixelFormatASTC_12x12_sRGB:
    case MTLPixelFormatASTC_12x12_LDR: return {12, 12, 16, 1};
    // The block sides are 1, not 0, so that MetalBlocksAlong can still divide by them; the 0 bytes
    // make the row and image sizes 0.
    default: return {1, 1, 0, 1};
    }
}

namespace
{
uint64_t MetalBlocksAlong(uint64_t pixels, uint32_t blockSize, uint32_t minimum)
{
    // Rounds up: 10 pixels in blocks of 4 give (10 + 3) / 4 = 3. For 0 pixels the quotient is 0,
    // which the minimum raises to 1 or 2.
    const uint64_t blocks = (pixels + blockSize - 1) / blockSize;
    return blocks < minimum ? minimum : blocks;
}
}

uint64_t GetMTLPixelFormatRowBytes(MTLPixelFormat format, uint32_t width)
{
    const MTLPixelFormatLayout layout = GetMTLPixelFormatLayout(format);
    return MetalBlocksAlong(width, layout.blockWidth, layout.minimumBlocks) * layout.bytesPerBlock;
}

uint64_t GetMTLPixelFormatImageBytes(MTLPixelFormat format, uint32_t width, uint32_t height)
{
    const MTLPixelFormatLayout layout = GetMTLPixelFormatLayout(format);
    // ETC2_RGB8 at 10 x 6: 3 blocks x 8 = 24 bytes a row, times 2 block rows, is 48 bytes.
    return GetMTLPixelFormatRowBytes(format, width) * MetalBlocksAlong(height, layout.blockHeight, layout.minimumBlocks);
}
