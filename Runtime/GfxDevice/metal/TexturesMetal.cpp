// The Metal device's textures, render surfaces and read-back: uploads with
// their pixel-format choice and conversion, colour and depth surfaces,
// resolve, read-back, grabs and the display-surface entries of the shell.
//
// Texture data and sizes come from asset files: every level is checked
// against the byte count, regions are clipped to the texture, and a level
// whose decoder fails uploads zeroes.
#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// One row of the upload table. The colour space picks between the first two formats; a format
// without an sRGB twin, such as the float ones, repeats its linear entry so that either choice
// works. Whole-texture and sub-rectangle uploads both read this table, so a changed row affects
// both.
struct MetalUploadFormat
{
    MTLPixelFormat linear;
    MTLPixelFormat srgb;
    int32_t uploadAs;  // the texture format the data is converted to (0: none)
};

// Looks the row up by value and never fails outright: a format found neither in the switch nor in
// the ASTC range comes back with MTLPixelFormatInvalid in both slots, which the whole-texture
// upload tests before it creates anything.
MetalUploadFormat GetMetalUploadFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return {MTLPixelFormatA8Unorm, MTLPixelFormatA8Unorm, 0};
    // Shares its Metal format with RGBA4444 below. Only the channel order of the source differs,
    // so the data is reordered on the CPU first and then uploaded as RGBA4444.
    case kTexFormatARGB4444: return {MTLPixelFormatABGR4Unorm, MTLPixelFormatABGR4Unorm, kTexFormatRGBA4444};
    // Metal has no 24-bit pixel format, so three-byte pixels are widened to four. ARGB32 has the
    // right size already but needs its channels reordered, and takes the same route.
    case kTexFormatRGB24:
    case kTexFormatARGB32:
    case kTexFormatBGR24: return {MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB, kTexFormatRGBA32};
    case kTexFormatRGBA32: return {MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB, 0};
    case kTexFormatARGBFloat:
    case kTexFormatRGBAFloat: return {MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA32Float, 0};
    case kTexFormatRGB565: return {MTLPixelFormatB5G6R5Unorm, MTLPixelFormatB5G6R5Unorm, 0};
    case kTexFormatR16: return {MTLPixelFormatR16Unorm, MTLPixelFormatR16Unorm, 0};
    case kTexFormatRGBA4444: return {MTLPixelFormatABGR4Unorm, MTLPixelFormatABGR4Unorm, 0};
    case kTexFormatBGRA32: return {MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB, 0};
    case kTexFormatRHalf: return {MTLPixelFormatR16Float, MTLPixelFormatR16Float, 0};
    case kTexFormatRGHalf: return {MTLPixelFormatRG16Float, MTLPixelFormatRG16Float, 0};
    case kTexFormatRGBAHalf: return {MTLPixelFormatRGBA16Float, MTLPixelFormatRGBA16Float, 0};
    case kTexFormatRFloat: return {MTLPixelFormatR32Float, MTLPixelFormatR32Float, 0};
    case kTexFormatRGFloat: return {MTLPixelFormatRG32Float, MTLPixelFormatRG32Float, 0};
    case kTexFormatPVRTC_RGB2: return {MTLPixelFormatPVRTC_RGB_2BPP, MTLPixelFormatPVRTC_RGB_2BPP_sRGB, 0};
    case kTexFormatPVRTC_RGBA2: return {MTLPixelFormatPVRTC_RGBA_2BPP, MTLPixelFormatPVRTC_RGBA_2BPP_sRGB, 0};
    case kTexFormatPVRTC_RGB4: return {MTLPixelFormatPVRTC_RGB_4BPP, MTLPixelFormatPVRTC_RGB_4BPP_sRGB, 0};
    case kTexFormatPVRTC_RGBA4: return {MTLPixelFormatPVRTC_RGBA_4BPP, MTLPixelFormatPVRTC_RGBA_4BPP_sRGB, 0};
    case kTexFormatEAC_R: return {MTLPixelFormatEAC_R11Unorm, MTLPixelFormatEAC_R11Unorm, 0};
    case kTexFormatEAC_R_SIGNED: return {MTLPixelFormatEAC_R11Snorm, MTLPixelFormatEAC_R11Snorm, 0};
    case kTexFormatEAC_RG: return {MTLPixelFormatEAC_RG11Unorm, MTLPixelFormatEAC_RG11Unorm, 0};
    case kTexFormatEAC_RG_SIGNED: return {MTLPixelFormatEAC_RG11Snorm, MTLPixelFormatEAC_RG11Snorm, 0};
    case kTexFormatETC2_RGB: return {MTLPixelFormatETC2_RGB8, MTLPixelFormatETC2_RGB8_sRGB, 0};
    case kTexFormatETC2_RGBA1: return {MTLPixelFormatETC2_RGB8A1, MTLPixelFormatETC2_RGB8A1_sRGB, 0};
    case kTexFormatETC2_RGBA8: return {MTLPixelFormatEAC_RGBA8, MTLPixelFormatEAC_RGBA8_sRGB, 0};
    default: break;
    }
    // The tables hold six block sizes, and the modulo folds a second run of six formats onto them:
    // a format 7 past kTexFormatASTC_RGB_4x4 gives index 1, the 5x5 pair. The table order must
    // therefore follow the order of the enum values.
    if (IsCompressedASTCTextureFormat(format))
    {
        static const MTLPixelFormat kLinear[6] = {MTLPixelFormatASTC_4x4_LDR, MTLPixelFormatASTC_5x5_LDR,
                                                  MTLPixelFormatASTC_6x6_LDR, MTLPixelFormatASTC_8x8_LDR,
                                                  MTLPixelFormatASTC_10x10_LDR, MTLPixelFormatASTC_12x12_LDR};
        static const MTLPixelFormat kSRGB[6] = {MTLPixelFormatASTC_4x4_sRGB, MTLPixelFormatASTC_5x5_sRGB,
                                                MTLPixelFormatASTC_6x6_sRGB, MTLPixelFormatASTC_8x8_sRGB,
                                                MTLPixelFormatASTC_10x10_sRGB, MTLPixelFormatASTC_12x12_sRGB};
        const int32_t i = (format - kTexFormatASTC_RGB_4x4) % 6;
        return {kLinear[i], kSRGB[i], 0};
    }
    return {MTLPixelFormatInvalid, MTLPixelFormatInvalid, 0};
}

// Maps the engine's surface format number to a Metal format. The srgb flag matters only for 0, 7,
// 16 and 20; the other formats ignore it. Numbers not listed, such as 1, 3 or 10, give
// MTLPixelFormatInvalid.
MTLPixelFormat GetMetalColorSurfaceFormat(int32_t format, bool srgb)
{
    switch (format)
    {
    case 0:
    case 20: return srgb ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
    case 2: return MTLPixelFormatRGBA16Float;
    case 4: return MTLPixelFormatB5G6R5Unorm;
    case 5: return MTLPixelFormatABGR4Unorm;
    case 6: return MTLPixelFormatA1BGR5Unorm;
    case 7: return srgb ? MTLPixelFormatRGBA8Unorm_sRGB : MTLPixelFormatRGBA8Unorm;
    case 8: return MTLPixelFormatRGB10A2Unorm;
    case 9: return MTLPixelFormatRG11B10Float;
    case 11: return MTLPixelFormatRGBA32Float;
    case 12: return MTLPixelFormatRG32Float;
    case 13: return MTLPixelFormatRG16Float;
    case 14: return MTLPixelFormatR32Float;
    case 15: return MTLPixelFormatR16Float;
    case 16: return srgb ? MTLPixelFormatR8Unorm_sRGB : MTLPixelFormatR8Unorm;
    case 17: return MTLPixelFormatRGBA32Uint;
    case 18: return MTLPixelFormatRG32Uint;
    case 19: return MTLPixelFormatR32Uint;
    default: return MTLPixelFormatInvalid;
    }
}

// Names the CPU layout in which MetalReadRegion describes the bytes it copies; nothing is
// converted here. BGRA32 is the fallback for all other formats, which is why the caller compares
// pixel sizes before copying: a 2-byte R16Float texture does not match 4 bytes and is not read.
int32_t GetMetalReadbackFormat(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB: return kTexFormatRGBA32;
    case MTLPixelFormatRGBA16Float: return kTexFormatRGBAHalf;
    case MTLPixelFormatRGBA32Float: return kTexFormatRGBAFloat;
    default: return kTexFormatBGRA32;
    }
}

// Prefers the device stored in the backend state and falls back to the system default one while
// the state holds none, so textures can be made in either case.
MTLDevice* MetalDeviceObject()
{
    MetalBackendState& state = GetMetalBackendState();
    return state.device.Get() != nullptr ? state.device.Get() : GetMetalSystemDefaultDevice();
}

// The caller owns the descriptor and must release it. A descriptor can be changed and used again
// before that, as the surface functions do for their second texture.
MTLTextureDescriptor* NewMetalTextureDescriptor()
{
    return MetalNewDescriptor<MTLTextureDescriptor>(kMetalClassTextureDescriptor);
}

// Halves the side once per level and never goes below 1: 256 at level 3 is 32, and at level 9 the
// shift gives 0, which becomes 1. Levels from 31 up skip the shift, because shifting a 32-bit
// value by 32 or more is undefined.
int32_t MetalLevelSide(int32_t side, int32_t level) { return level < 31 ? std::max(side >> level, 1) : 1; }

// Takes over one reference to the new texture without retaining it, so pass either a freshly
// created texture or one retained just before. Null empties the slot. The slot is changed before
// the old texture is released, so it never points at a texture that may be gone.
void ReplaceMetalTexture(MTLTexture*& slot, MTLTexture* texture)
{
    MTLTexture* old = slot;
    slot = texture;
    MetalRelease(old);
}

// The one upload routine of 2D, cube and 3D textures.
void UploadMetalTexture(TextureRegistryMetal& textures, dynamic_array<uint8_t>& scratch, TextureID id, TextureDimension dimension,
                        const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t depth,
                        int32_t format, int32_t mipCount, int32_t colorSpace)
{
    // Id 0 means no texture, so nothing could be registered under it. After this test the sides
    // are at least 1, which the mip arithmetic below relies on.
    if (width <= 0 || height <= 0 || depth <= 0 || data == nullptr || id == 0)
        return;
    const bool cube = dimension == kTexDimCube;
    MTLPixelFormat pixelFormat;
    int32_t uploadFormat;
    int32_t minimumSize;
    // These formats are decoded on the CPU to RGBA32. The result is uncompressed, so there is no
    // block size to respect and the chain may go down to 1x1.
    if (TextureFormatNeedsDecompression(format))
    {
        PrintDecompressionWarning(format);
        pixelFormat = MTLPixelFormatRGBA8Unorm;
        uploadFormat = kTexFormatRGBA32;
        minimumSize = 1;
    }
    else
    {
        const MetalUploadFormat entry = GetMetalUploadFormat(format);
        pixelFormat = colorSpace == 1 ? entry.srgb : entry.linear;
        // When the data goes up unchanged, uploadFormat equals format. The later converting flag
        // is just the comparison of the two.
        uploadFormat = entry.uploadAs != 0 ? entry.uploadAs : format;
        minimumSize = cube && (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
                          ? 16
                          : GetMinimumMipSizeForFormat(uploadFormat);
    }
    // Tested before the texture lookup, so an unsupported format neither creates a texture nor
    // touches one already registered under the id.
    if (pixelFormat == MTLPixelFormatInvalid)
    {
        ErrorString(FormatString("Metal: texture format %d has no Metal pixel format; texture %d not uploaded",
                                 int(format), int(id)));
        return;
    }
    // Counts the levels from the minimum size down to 1, to find how many tail levels must be
    // dropped. A minimum of 16 gives 5 levels (16, 8, 4, 2, 1), so 4 are dropped.
    const int32_t smallest = CalculateMipMapCount3D(minimumSize, minimumSize, 1);
    // A count from the file beyond the full chain has no levels to fill.
    const int32_t chain = CalculateMipMapCount3D(width, height, dimension == kTexDim3D ? depth : 1);
    // With a minimum of 16, a 256x256 texture with 9 levels keeps 9 - 4 = 5, ending at 16x16. If
    // the count is no larger than the dropped tail, the top level alone remains. The result is
    // then capped by the chain that the size allows.
    const int32_t levels = std::min(mipCount > smallest - 1 ? mipCount - (smallest - 1) : 1, chain);

    // An id that already has a texture is written in place, so whoever holds that texture sees the
    // new data. Only an unknown id leads to a new texture.
    MTLTexture* texture = textures.FindTexture(id);
    if (texture == nullptr)
    {
        MTLTextureDescriptor* descriptor = NewMetalTextureDescriptor();
        descriptor->width = uint64_t(width);
        descriptor->height = uint64_t(height);
        descriptor->depth = uint64_t(dimension == kTexDim3D ? depth : 1);
        descriptor->pixelFormat = pixelFormat;
        descriptor->arrayLength = 1;
        descriptor->mipmapLevelCount = uint64_t(levels);
        descriptor->textureType = dimension == kTexDim3D ? MTLTextureType3D : cube ? MTLTextureTypeCube : MTLTextureType2D;
        MTLTexture* made = MetalDeviceObject()->newTextureWithDescriptor(descriptor);
        descriptor->release();
        if (made == nullptr)
        {
            textures.Unregister(id);
            return;
        }
        // Register must come before the release. The release gives up the creation reference, and
        // from then on the registry's reference keeps the texture alive for the rest of this
        // function.
        textures.Register(id, made);
        made->release();
        texture = made;
    }
    // A texture keeps the size, format and levels of its first upload.
    const MTLPixelFormat storedFormat = texture->pixelFormat();
    const bool converting = uploadFormat != format;
    const bool compressedSource = IsAnyCompressedTextureFormat(format);
    const bool pvrtc = IsCompressedPVRTCTextureFormat(uploadFormat);
    // Compares block sizes rather than formats, so a linear and an sRGB version of one layout can
    // replace each other. A different block size would make Metal read rows of the wrong length.
    // Converted data is not tested here.
    if (!converting && storedFormat != pixelFormat &&
        GetMTLPixelFormatLayout(storedFormat).bytesPerBlock != GetMTLPixelFormatLayout(pixelFormat).bytesPerBlock)
    {
        ErrorString(FormatString("Metal: texture %d was made in another pixel format; upload skipped", int(id)));
        return;
    }
    const int32_t faces = cube ? 6 : 1;
    size_t remaining = dataSize;
    const uint8_t* source = data;
    bool truncated = false;
    // The source pointer runs straight through the data: all levels of face 0, then all of face 1,
    // and within a level one depth slice after another. The loops must keep this nesting, because
    // no offset is ever recomputed.
    for (int32_t face = 0; face < faces && !truncated; ++face)
    {
        // The conversion buffer, sized for the top level, is the device's
        // and kept between uploads.
        uint8_t* converted = nullptr;
        if (converting)
        {
            // The top level is the largest image, so one buffer of this size serves the smaller
            // levels too. A size of 0 or the overflow marker ends the upload before the buffer is
            // touched.
            const uint32_t bytes = CalculateImageSize(width, height, uploadFormat);
            if (bytes == 0 || bytes == kImageSizeOverflow)
                return;
            scratch.resize_uninitialized(size_t(bytes) + size_t(GetImageDataPadding()));
            // Fetched after the resize, since growing the array may move its storage.
            converted = scratch.data();
        }
        for (int32_t level = 0; level < levels && !truncated; ++level)
        {
            // In a 3D texture the depth halves along with the other sides: 8x8x4 at level 1 is 4x4
            // with 2 slices. For 2D and cube textures the depth stays 1, so the slice loop runs
            // once.
            const int32_t w = MetalLevelSide(width, level), h = MetalLevelSide(height, level);
            const int32_t d = MetalLevelSide(dimension == kTexDim3D ? depth : 1, level);
            // Two sizes of one slice: imageBytes is the space it takes in the source data and the
            // step to the next slice, layerBytes is what Metal will read from the pointer when the
            // data goes up unconverted.
            const uint32_t imageBytes = CalculateImageSize(w, h, format);
            const uint64_t layerBytes = converting ? 0 : GetMTLPixelFormatImageBytes(pixelFormat, uint32_t(w), uint32_t(h));
            for (int32_t slice = 0; slice < d; ++slice)
            {
                // The larger of the two sizes must be left in the data, or Metal could read past
                // its end. As needed is at least imageBytes, the subtraction from remaining
                // further down cannot wrap around.
                const uint64_t needed = std::max<uint64_t>(imageBytes, layerBytes);
                if (imageBytes == kImageSizeOverflow || needed > remaining)
                {
                    // The break leaves only the slice loop; the flag then stops the level and face
                    // loops in their conditions. What was uploaded before this point stays in the
                    // texture.
                    truncated = true;
                    break;
                }
                const uint8_t* bytes = source;
                uint64_t rowBytes, sliceBytes;
                if (converting)
                {
                    const ImageReference target(w, h, GetRowBytes(w, uploadFormat), uploadFormat, converted);
                    // Block-compressed data goes through the decoder, which also receives the
                    // number of bytes left. Plain layouts such as RGB24 are converted pixel by
                    // pixel by the blit. Both write into the same buffer, which each slice
                    // overwrites.
                    if (compressedSource)
                    {
                        // A failed decode must not upload what the buffer held.
                        std::memset(converted, 0, size_t(GetRowBytes(w, uploadFormat)) * size_t(h));
                        DecompressNativeTextureFormat(format, w, h, source, remaining, w, h, converted);
                    }
                    else
                        BlitImage(target, ImageReference(w, h, GetRowBytes(w, format), format, const_cast<uint8_t*>(source)),
                                  0);
                    bytes = converted;
                    // Rows are packed for the current level's width, not for the top level the
                    // buffer was sized for. A 64-wide level in RGBA32 has rows of 256 bytes, even
                    // if the top level is 256 wide.
                    rowBytes = uint64_t(GetRowBytes(w, uploadFormat));
                    sliceBytes = rowBytes * uint64_t(h);
                }
                else
                {
                    // Metal expects 0 for both strides with PVRTC, whose blocks are not stored in
                    // rows. Other formats pass their real row and slice sizes.
                    rowBytes = pvrtc ? 0 : GetMTLPixelFormatRowBytes(pixelFormat, uint32_t(w));
                    sliceBytes = pvrtc ? 0 : layerBytes;
                }
                // Levels and slices the texture lacks are skipped; a larger
                // level is cut to the texture's.
                if (uint64_t(level) < texture->mipmapLevelCount() && uint64_t(face) < texture->SliceCount() &&
                    uint64_t(slice) < texture->LevelDepth(uint64_t(level)))
                {
                    // Only the region shrinks; the row stride stays that of the source. If a
                    // 128-wide level meets a 64-wide one, the first 64 pixels of each row are
                    // taken and the stride still steps over the rest.
                    const uint64_t cw = std::min<uint64_t>(uint64_t(w), texture->LevelWidth(uint64_t(level)));
                    const uint64_t ch = std::min<uint64_t>(uint64_t(h), texture->LevelHeight(uint64_t(level)));
                    // A depth slice is addressed by the z origin of the region with slice index 0,
                    // while a cube face is addressed by the slice index with z at 0.
                    texture->replaceRegion(MTLRegionMake3D(0, 0, uint64_t(slice), cw, ch, 1), uint64_t(level),
                                           dimension == kTexDim3D ? 0 : uint64_t(face), bytes, rowBytes, sliceBytes);
                }
                // Advances even if the slice was not written to the texture, so that the next one
                // is read from its own place in the data.
                source += imageBytes;
                remaining -= imageBytes;
            }
        }
    }
    if (truncated)
        WarningString(FormatString("Metal: texture %d: data of %zu bytes is shorter than its levels; the levels "
                                   "that fit were uploaded",
                                   int(id), dataSize));
}
}

// --- Registry -------------------------------------------------------------------------------

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    // The integer is taken as an MTLTexture pointer without any check, so the caller must pass a
    // real one. The dimension is not used.
    m_Textures.Register(texture, reinterpret_cast<MTLTexture*>(nativeTexture));
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture) { m_Textures.Unregister(texture); }
void GfxDeviceMetal::DeleteTexture(TextureID texture) { m_Textures.Unregister(texture); }

// The retain and autorelease pair keeps the returned texture valid until the current autorelease
// pool drains, even if the id is unregistered meanwhile. A caller that wants it longer must retain
// it. An unknown id gives 0.
intptr_t GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    MTLTexture* metal = m_Textures.FindTexture(texture);
    if (metal != nullptr)
    {
        metal->retain();
        metal->autorelease();
    }
    return reinterpret_cast<intptr_t>(metal);
}

// --- Uploads ---------------------------------------------------------------------------------

void GfxDeviceMetal::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                     size_t dataSize, int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                     uint32_t, int32_t, int32_t colorSpace)
{
    // This entry carries the data of a single image chain. Passing the cube dimension on would
    // make the upload loop look for six faces, so it is replaced by 2D.
    UploadMetalTexture(m_Textures, m_UploadScratch, texture, dimension == kTexDimCube ? kTexDim2D : dimension, data,
                       dataSize, width, height, 1, format, mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int32_t, int32_t size,
                                       int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace)
{
    // Cube faces are square, so the one size serves as width and height. The six faces must follow
    // each other in the data, each with its levels.
    UploadMetalTexture(m_Textures, m_UploadScratch, texture, kTexDimCube, data, dataSize, size, size, 1, format, mipCount,
                       colorSpace);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width,
                                     int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t)
{
    // The final 0 is the colour space: volume textures use the linear format of their table row.
    UploadMetalTexture(m_Textures, m_UploadScratch, texture, kTexDim3D, data, dataSize, width, height, depth, format,
                       mipCount, 0);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t,
                                            int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                            int32_t)
{
    // Writes only into a texture that already exists and never creates one. Compressed formats are
    // refused because the rectangle and its clipping are counted in single pixels, not in blocks.
    MTLTexture* metal = m_Textures.FindTexture(texture);
    if (metal == nullptr || data == nullptr || width <= 0 || height <= 0 || IsAnyCompressedTextureFormat(format))
        return;
    // The data must hold the whole rectangle in tightly packed rows, even if clipping later drops
    // part of it: 10x10 in RGBA32 needs 400 bytes.
    const int32_t rowBytes = GetRowBytes(width, format);
    if (rowBytes <= 0 || uint64_t(rowBytes) * uint64_t(height) > dataSize)
    {
        ErrorString(FormatString("Metal: sub-rectangle of texture %d: %zu bytes for %dx%d; not uploaded", int(texture),
                                 dataSize, int(width), int(height)));
        return;
    }
    // Clipped to level 0, whose rectangle is all that is written.
    const int32_t levelWidth = int32_t(metal->width()), levelHeight = int32_t(metal->height());
    // With x = -4, width 16 and a 64-wide level, x0 is 0 and x1 is 12. Using x0 as the lower bound
    // for x1 keeps the range from turning negative when the rectangle lies wholly outside.
    const int32_t x0 = std::clamp(x, 0, levelWidth), y0 = std::clamp(y, 0, levelHeight);
    const int32_t x1 = std::clamp(x + width, x0, levelWidth), y1 = std::clamp(y + height, y0, levelHeight);
    if (x1 <= x0 || y1 <= y0)
        return;
    const ImageReference view(width, height, rowBytes, format, const_cast<uint8_t*>(data));
    // A view into the caller's memory, not a copy. In the example above it starts at source column
    // 4 and is 12 wide, and its rows are still rowBytes apart.
    const ImageReference part = view.ClipImage(x0 - x, y0 - y, x1 - x0, y1 - y0);
    // Data in another layout than the texture's (RGB24 into RGBA8) is
    // converted, as the whole-texture upload does.
    const MetalUploadFormat entry = GetMetalUploadFormat(format);
    if (entry.uploadAs != 0)
    {
        // The converted image owns its memory and covers just the clipped part, so its own row
        // stride is passed to Metal. If it cannot be allocated, the texture stays as it was.
        Image converted(x1 - x0, y1 - y0, entry.uploadAs);
        if (!converted.HasData())
            return;
        BlitImage(converted, part, 0);
        metal->replaceRegion(MTLRegionMake2D(uint64_t(x0), uint64_t(y0), uint64_t(x1 - x0), uint64_t(y1 - y0)), 0,
                             converted.GetImageData(), uint64_t(converted.GetRowBytes()));
        return;
    }
    // The stride is that of the full source rectangle, because the clipped part still lies inside
    // it.
    metal->replaceRegion(MTLRegionMake2D(uint64_t(x0), uint64_t(y0), uint64_t(x1 - x0), uint64_t(y1 - y0)), 0,
                         part.GetImageData(), uint64_t(rowBytes));
}

// --- Render surfaces --------------------------------------------------------------------------

bool GfxDeviceMetal::CreateColorRenderSurfacePlatform(RenderSurfaceBase* base, int32_t format)
{
    RenderSurfaceMetal* surface = AsMetalSurface(base);
    const MTLPixelFormat pixelFormat = GetMetalColorSurfaceFormat(format, (surface->flags & kSurfaceCreateSRGB) != 0);
    // Such a surface is only a description, so it succeeds without getting a texture.
    if ((surface->flags & kSurfaceCreateNeverUsed) != 0)
        return true;
    const int32_t samples = std::clamp(surface->samples, 1, 4);
    MTLTextureDescriptor* descriptor = NewMetalTextureDescriptor();
    // A cube surface stays a cube whatever its sample count; multisampling changes the type of 2D
    // surfaces only.
    descriptor->textureType = surface->dim == kTexDimCube ? MTLTextureTypeCube
                              : samples > 1               ? MTLTextureType2DMultisample
                                                          : MTLTextureType2D;
    descriptor->width = uint64_t(std::max(surface->width, 1));
    descriptor->height = uint64_t(std::max(surface->height, 1));
    descriptor->depth = 1;
    descriptor->pixelFormat = pixelFormat;
    descriptor->arrayLength = 1;
    // Metal multisample textures cannot have mip levels, so the flag counts only with one sample.
    // A 256x256 surface then gets 9 levels, down to 1x1.
    descriptor->mipmapLevelCount = (surface->flags & kSurfaceCreateMipmap) != 0 && samples == 1
                                       ? uint64_t(CalculateMipMapCount3D(surface->width, surface->height, 1))
                                       : 1;
    descriptor->sampleCount = uint64_t(samples);
    descriptor->usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;
    // The new texture arrives with one reference, which passes to the surface. Creating a surface
    // again therefore releases its earlier texture here.
    ReplaceMetalTexture(surface->texture, MetalDeviceObject()->newTextureWithDescriptor(descriptor));
    if (surface->texture != nullptr && surface->textureID != 0)
        m_Textures.Register(surface->textureID, surface->texture);
    // Clears the old resolve texture even if no new one follows. Read-back and grabs prefer
    // secondTexture when it is set, so a leftover from a multisampled past would be read in place
    // of the real surface.
    ReplaceMetalTexture(surface->secondTexture, nullptr);
    if (samples >= 2)
    {
        // The same descriptor is reused with one sample, so the resolve texture matches the
        // multisampled one in size and pixel format.
        descriptor->sampleCount = 1;
        descriptor->textureType = MTLTextureType2D;
        surface->secondTexture = MetalDeviceObject()->newTextureWithDescriptor(descriptor);
    }
    descriptor->release();
    return true;
}

bool GfxDeviceMetal::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* base, int32_t depthFormat)
{
    RenderSurfaceMetal* surface = AsMetalSurface(base);
    if ((surface->flags & kSurfaceCreateNeverUsed) != 0 || depthFormat == 0)
        return true;
    const int32_t samples = std::clamp(surface->samples, 1, 4);
    MTLTextureDescriptor* descriptor = NewMetalTextureDescriptor();
    descriptor->textureType = surface->dim == kTexDimCube ? MTLTextureTypeCube
                              : samples > 1               ? MTLTextureType2DMultisample
                                                          : MTLTextureType2D;
    descriptor->width = uint64_t(std::max(surface->width, 1));
    descriptor->height = uint64_t(std::max(surface->height, 1));
    descriptor->pixelFormat = MTLPixelFormatDepth32Float;
    descriptor->sampleCount = uint64_t(samples);
    descriptor->usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;
    ReplaceMetalTexture(surface->texture, MetalDeviceObject()->newTextureWithDescriptor(descriptor));
    if (surface->texture != nullptr && surface->textureID != 0)
        m_Textures.Register(surface->textureID, surface->texture);
    ReplaceMetalTexture(surface->secondTexture, nullptr);
    // In a depth surface secondTexture holds the stencil, not a resolve target as in a colour
    // surface. Only the pixel format of the descriptor changes, so the stencil has the same size
    // and sample count as the depth, as a shared pass requires.
    if (depthFormat == 2)
    {
        descriptor->pixelFormat = MTLPixelFormatStencil8;
        surface->secondTexture = MetalDeviceObject()->newTextureWithDescriptor(descriptor);
    }
    descriptor->release();
    return true;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* base)
{
    RenderSurfaceMetal* surface = AsMetalSurface(base);
    if (surface == nullptr)
        return;
    // The registry entry and the surface hold separate references, so both have to go before the
    // texture can be freed. The surface object itself is not freed here.
    if (surface->textureID != 0)
        DeleteTexture(surface->textureID);
    ReplaceMetalTexture(surface->texture, nullptr);
    ReplaceMetalTexture(surface->secondTexture, nullptr);
}

void GfxDeviceMetal::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    RenderSurfaceMetal* to = AsMetalSurface(destination);
    const RenderSurfaceMetal* from = static_cast<const RenderSurfaceMetal*>(source);
    // The destination's own references go; the source's are taken.
    MTLTexture* oldTexture = to->texture;
    MTLTexture* oldSecond = to->secondTexture;
    // Copies every field, the texture id included, but copying pointers does not count references,
    // so the two retains must follow. They come before the releases because both surfaces may
    // share a texture, and releasing first could free it.
    std::memcpy(static_cast<void*>(to), from, sizeof(RenderSurfaceMetal));
    MetalRetain(to->texture);
    MetalRetain(to->secondTexture);
    MetalRelease(oldTexture);
    MetalRelease(oldSecond);
}

void GfxDeviceMetal::PrepareRenderSurface(RenderSurfaceBase*, int32_t, int32_t) {}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceMetal* from = AsMetalSurface(source);
    RenderSurfaceMetal* to = AsMetalSurface(destination);
    // Without a second texture there is nothing resolved to hand over, so a single-sampled source
    // leaves the destination untouched.
    if (from == nullptr || to == nullptr || from->secondTexture == nullptr)
        return;
    // The pass resolved into the source's resolve texture already.
    MetalRetain(from->secondTexture);
    // The destination shares the texture instead of getting a copy. The retain above supplies the
    // reference that this call takes over; without it both surfaces would release the same one.
    ReplaceMetalTexture(to->texture, from->secondTexture);
    // The id must be pointed at the shared texture, or lookups by id would still find the one just
    // replaced.
    if (to->textureID != 0)
        m_Textures.Register(to->textureID, to->texture);
}

void GfxDeviceMetal::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}

// --- Display surfaces ----------------------------------------------------------------------------

RenderSurfaceBase* MetalAllocRenderSurface(bool isColor, const MetalSurfaceDesc& desc)
{
    // A null base makes the fill function allocate the surface, and the flag selects its branch
    // for placeholders, which takes just the size, the flip and the colour setting from the
    // arguments.
    return MetalFillRenderSurface(nullptr, isColor, kTexDim2D, 0, MTLPixelFormatInvalid, kSurfaceCreateNeverUsed, desc);
}

// Keeps an id the surface already has and makes a new one only if there is a texture to put under
// it. A new id is returned but not stored in the surface, so the caller has to keep it. The result
// is 0 if neither applies.
TextureID MetalSurfaceTextureID(RenderSurfaceBase* surface, MTLTexture* texture)
{
    TextureID id = surface != nullptr ? surface->textureID : 0;
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    if (id == 0 && texture != nullptr && device != nullptr)
        id = device->CreateTextureID();
    if (id != 0 && device != nullptr && texture != nullptr)
        device->GetTextures().Register(id, texture);
    return id;
}

RenderSurfaceBase* MetalFillRenderSurface(RenderSurfaceBase* base, bool isColor, int32_t dimension, TextureID texture,
                                          MTLPixelFormat, uint32_t flags, const MetalSurfaceDesc& desc)
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (base == nullptr)
        base = device != nullptr ? device->AllocRenderSurface(isColor) : nullptr;
    RenderSurfaceMetal* surface = AsMetalSurface(base);
    if (surface == nullptr)
        return nullptr;
    // Put back at the end whichever branch runs, so filling in a description neither loses nor
    // releases the textures the surface owns.
    MTLTexture* keepTexture = surface->texture;
    MTLTexture* keepSecond = surface->secondTexture;
    if ((flags & kSurfaceCreateNeverUsed) != 0)
    {
        // Clears only the base part of the object. The fields set below must come after it, and
        // the texture id is back at 0.
        std::memset(static_cast<void*>(static_cast<RenderSurfaceBase*>(surface)), 0, sizeof(RenderSurfaceBase));
        surface->samples = 1;
        surface->dim = kTexDim2D;
        surface->colorSurface = isColor ? 1 : 0;
        surface->width = desc.width;
        surface->height = desc.height;
        surface->flipped = desc.flipped != 0 ? 1 : 0;
        surface->flags = kSurfaceCreateNeverUsed;
    }
    else
    {
        surface->textureID = texture;
        surface->flags = flags;
        surface->dim = dimension;
        surface->width = desc.width;
        surface->height = desc.height;
        surface->depth = desc.depth;
        surface->samples = std::clamp(desc.samples, 1, 4);
        surface->flipped = desc.flipped != 0 ? 1 : 0;
        surface->colorSurface = isColor ? 1 : 0;
    }
    surface->texture = keepTexture;
    surface->secondTexture = keepSecond;
    return surface;
}

// --- Read-back --------------------------------------------------------------------------------------

bool MetalReadRegion(RenderSurfaceBase* base, int32_t x, int32_t y, int32_t width, int32_t height, ImageReference& view)
{
    // Emptied before any early return, so callers can pass the view to FreeMetalReadRegion whether
    // or not the read succeeded.
    view = ImageReference();
    RenderSurfaceMetal* surface = AsMetalSurface(base);
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    if (surface == nullptr || width <= 0 || height <= 0)
        return false;
    if (device != nullptr)
    {
        // The render pass is about to be cut short. The load actions are reset on the surfaces and
        // in the setup alike, so that the pass which later continues on these targets does not
        // repeat the ones from its first start.
        GfxRenderTargetSetup& setup = device->GetCurrentSetup();
        if (setup.depth.IsValid())
            setup.depth.object->loadAction = 0;
        if (setup.color[0].IsValid())
            setup.color[0].object->loadAction = 0;
        setup.depthLoadAction = 0;
        setup.colorLoadAction = 0;
    }
    MetalBackendState& state = GetMetalBackendState();
    // Metal requires an encoder to be ended before its command buffer is committed.
    if (state.encoder)
    {
        state.encoder->endEncoding();
        state.encoder.Reset();
    }
    // A multisampled colour surface is read through its resolve texture, since Metal cannot copy
    // multisampled pixels to the CPU. The colorSurface test keeps a depth surface from handing out
    // its stencil.
    MTLTexture* texture = surface->secondTexture != nullptr && surface->colorSurface != 0 ? surface->secondTexture
                                                                                          : surface->texture;
    if (state.commandBuffer)
    {
        // The local reference keeps the buffer alive after the state lets go of it. The wait is
        // needed because the CPU copy below would otherwise see unfinished rendering. The state is
        // left without a command buffer, so callers must call EnsureCommandBuffer afterwards.
        MetalRef<MTLCommandBuffer> buffer(state.commandBuffer.Get());
        state.commandBuffer.Reset();
        buffer->commit();
        buffer->waitUntilCompleted();
    }
    if (texture == nullptr)
        return false;
    const int32_t format = GetMetalReadbackFormat(texture->pixelFormat());
    const int32_t rowBytes = GetRowBytes(width, format);
    const size_t total = size_t(rowBytes) * size_t(height);
    // The caller owns this memory through the view and frees it with FreeMetalReadRegion. The
    // padding after the pixels is not cleared.
    uint8_t* bytes = static_cast<uint8_t*>(TAVIX_MALLOC(kMemNewDelete, total + size_t(GetImageDataPadding())));
    std::memset(bytes, 0, total);
    // Only the part inside the texture is read; the rest stays zero.
    const int32_t textureWidth = int32_t(texture->width()), textureHeight = int32_t(texture->height());
    const int32_t x0 = std::clamp(x, 0, textureWidth), x1 = std::clamp(x + width, x0, textureWidth);
    // Here y counts from the bottom, while Metal counts rows from the top. For a 100-high texture,
    // y = 90 and height 20 give y1 = 100: Metal reads 10 rows from row 0.
    const int32_t y0 = std::clamp(y, 0, textureHeight), y1 = std::clamp(y + height, y0, textureHeight);
    // If the pixel sizes differ the copy is skipped, yet the function still returns true with an
    // image of zeroes.
    if (x1 > x0 && y1 > y0 && GetBytesPerPixel(format) ==
                                  int32_t(GetMTLPixelFormatLayout(texture->pixelFormat()).bytesPerBlock))
    {
        // Row 0 of the buffer is the top of the requested rectangle. In the example of y = 90 and
        // height 20, the first 90 + 20 - 100 = 10 rows lie above the texture and stay zero. An x
        // of -3 likewise skips 3 pixels in each row.
        uint8_t* at = bytes + size_t(y + height - y1) * size_t(rowBytes) + size_t(x0 - x) * size_t(GetBytesPerPixel(format));
        texture->getBytes(at, uint64_t(rowBytes),
                          MTLRegionMake2D(uint64_t(x0), uint64_t(textureHeight - y1), uint64_t(x1 - x0), uint64_t(y1 - y0)),
                          0);
    }
    view = ImageReference(width, height, rowBytes, format, bytes);
    return true;
}

// Resets the view after freeing, so a second call finds no data and does nothing.
void FreeMetalReadRegion(ImageReference& view)
{
    if (view.GetImageData() != nullptr)
        TAVIX_FREE(kMemNewDelete, view.GetImageData());
    view = ImageReference();
}

bool GfxDeviceMetal::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32)
{
    ImageReference region;
    if (rgba32 != nullptr && MetalReadRegion(BackBufferColor(), left, bottom, width, height, region))
    {
        // The region comes top row first; flipping it puts the bottom row first. The blit then
        // converts to RGBA32, so the caller's buffer must hold width * height * 4 bytes.
        region.FlipImageY();
        BlitImage(ImageReference(width, height, width * 4, kTexFormatRGBA32, rgba32), region, 0);
    }
    FreeMetalReadRegion(region);
    // The read ended the encoder and gave up the command buffer. A new buffer is made, the pass
    // state goes back to having only its targets set, and cached state is dropped because a new
    // encoder starts with nothing bound.
    EnsureCommandBuffer();
    m_PassState = kMetalPassTargetsSet;
    InvalidateState();
    return true;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                                   int32_t destX, int32_t destY)
{
    ImageReference region;
    // Reads the first colour target of the current setup, not the back buffer as the screenshot
    // does.
    if (MetalReadRegion(m_Setup.color[0].object, left, bottom, width, height, region))
    {
        region.FlipImageY();
        // The destination rectangle is cut to the image.
        BlitImage(image.ClipImage(destX, destY, width, height), region, 0);
    }
    FreeMetalReadRegion(region);
    m_PassState = kMetalPassTargetsSet;
    EnsureCommandBuffer();
    InvalidateState();
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int32_t x, int32_t y,
                                           int32_t width, int32_t height)
{
    MetalBackendState& state = GetMetalBackendState();
    RenderSurfaceMetal* target = AsMetalSurface(m_Setup.color[0]);
    RenderSurfaceMetal* destination = AsMetalSurface(color);
    // Works only while a render encoder is open; without one the call returns and changes nothing.
    if (!state.encoder || target == nullptr || destination == nullptr || destination->texture == nullptr ||
        width <= 0 || height <= 0)
        return;
    MTLTexture* source = target->secondTexture != nullptr ? target->secondTexture : target->texture;
    if (source == nullptr)
        return;
    if (m_Setup.depth.IsValid())
        m_Setup.depth.object->loadAction = 0;
    target->loadAction = 0;
    m_Setup.colorLoadAction = 0;
    m_Setup.depthLoadAction = 0;
    ++m_Stats.GetDrawStats().renderTextureGrabs;
    // Equal formats allow a copy on the GPU, with no wait. Otherwise the pixels travel through the
    // CPU, which stalls until the GPU has finished.
    if (source->pixelFormat() == destination->texture->pixelFormat())
    {
        // A command buffer can have only one open encoder at a time, so the render encoder ends
        // before the blit encoder is made.
        state.encoder->endEncoding();
        state.encoder.Reset();
        // Cut to both textures: Metal refuses a copy outside either.
        const uint64_t cx = uint64_t(std::clamp(x, 0, int32_t(source->width())));
        const uint64_t cy = uint64_t(std::clamp(y, 0, int32_t(source->height())));
        // For a 100-wide source, x = 80 and width 50 leave 20 columns. As cx was clamped to the
        // source width, the unsigned subtraction cannot wrap around.
        const uint64_t cw = std::min<uint64_t>({uint64_t(width), source->width() - cx, destination->texture->width()});
        const uint64_t ch = std::min<uint64_t>({uint64_t(height), source->height() - cy, destination->texture->height()});
        if (cw > 0 && ch > 0)
            if (MTLBlitCommandEncoder* blit = state.commandBuffer->blitCommandEncoder())
            {
                blit->copyFromTexture(source, 0, 0, MTLOrigin{cx, cy, 0}, MTLSize{cw, ch, 1}, destination->texture, 0, 0,
                                      MTLOrigin{0, 0, 0});
                // Must be ended here, or no render encoder could be opened on this command buffer
                // again.
                blit->endEncoding();
            }
    }
    else
    {
        ImageReference region;
        if (MetalReadRegion(target, x, y, width, height, region))
        {
            // The pixels are converted to half floats before they are written to the destination.
            // If the image cannot be allocated, the destination keeps its content.
            Image converted(width, height, kTexFormatRGBAHalf);
            if (converted.HasData())
            {
                BlitImage(converted, region, 0);
                // Only the region is cut to the destination; the strides passed below stay those
                // of the converted image, so cropped rows still line up.
                const uint64_t cw = std::min<uint64_t>(uint64_t(width), destination->texture->width());
                const uint64_t ch = std::min<uint64_t>(uint64_t(height), destination->texture->height());
                destination->texture->replaceRegion(MTLRegionMake3D(0, 0, 0, cw, ch, 1), 0, 0, converted.GetImageData(),
                                                    uint64_t(converted.GetRowBytes()),
                                                    uint64_t(converted.GetRowBytes()) * uint64_t(height));
            }
        }
        FreeMetalReadRegion(region);
        // Needed in this branch alone: MetalReadRegion gave up the command buffer, while the GPU
        // copy keeps using the current one.
        EnsureCommandBuffer();
    }
    // Both branches have ended the render encoder, so the next draw has to open a new one and bind
    // its state again.
    m_PassState = kMetalPassTargetsSet;
    InvalidateState();
}
