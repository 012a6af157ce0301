/*
 * Turns engine texture data into GL uploads. The format is mapped to one the driver takes and then
 * to a GL row; without a usable row nothing is bound or sent. Each level then passes through one
 * preparation step that decodes, converts, pads or forwards it, and the result goes to GL. One
 * scratch buffer serves all levels of a call, so a prepared level must be sent before the next one
 * is prepared. Offsets run over the source sizes, while the returned total counts the bytes sent.
 */
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
bool NeedsDecompression(const GraphicsCaps& caps, int32_t format)
{
    // False for an uncompressed format the driver lacks: such a format is converted through
    // GetUploadFormatGLES or refused by GetUploadRow.
    return IsAnyCompressedTextureFormat(format) && !caps.SupportsTextureFormat(format);
}

// Bytes of one block of the 4x4-block formats.
uint32_t GetBlockBytes(int32_t format)
{
    switch (format)
    {
        case kTexFormatDXT1: case kTexFormatETC_RGB4: case kTexFormatATC_RGB4: case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED: case kTexFormatETC2_RGB: case kTexFormatETC2_RGBA1:
            return 8;
        // The default also answers for formats without 4x4 blocks, so callers first make sure the
        // format has them.
        default:
            return 16;
    }
}

// A growing scratch buffer under the temporary label, freed at the end of
// the upload.
class ScratchGLES
{
public:
    ~ScratchGLES()
    {
        if (m_Data != nullptr)
            TAVIX_FREE(kMemTempAlloc, m_Data);
    }
    // At least size bytes, zeroed when asked; null (logged) when that much
    // memory cannot be had.
    uint8_t* Get(uint64_t size, bool zero)
    {
        // A buffer that is large enough is reused, so after the first and largest level the later
        // ones allocate nothing. Growing frees the old block before allocating and keeps none of
        // its contents.
        if (size > m_Size)
        {
            if (m_Data != nullptr)
                TAVIX_FREE(kMemTempAlloc, m_Data);
            // Cleared before the allocation, so a failure leaves a null pointer with size 0: the
            // destructor frees nothing and a later call tries again.
            m_Size = 0;
            // size_t may be 32 bits wide. A size beyond its range counts as a failed allocation
            // instead of being cut down to a small one.
            m_Data = size <= SIZE_MAX ? static_cast<uint8_t*>(TAVIX_MALLOC_NULL(kMemTempAlloc, size_t(size))) : nullptr;
            if (m_Data == nullptr)
            {
                ErrorString(FormatString("Texture upload: no memory for a %llu-byte conversion buffer",
                                         static_cast<unsigned long long>(size)));
                return nullptr;
            }
            m_Size = size;
        }
        // Done on each request that asks for it, since a reused buffer still holds the previous
        // level.
        if (zero)
            std::memset(m_Data, 0, size_t(size));
        return m_Data;
    }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
};

// What one level sends to GL.
struct LevelUploadGLES
{
    // Borrowed: it points into the caller's data or into the scratch buffer, where preparing the
    // next level may overwrite or free it.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Prepares one level (slices of width x height) of the source format for
// the upload format: decoded, converted, padded to whole blocks or as it
// is. sourceSize is the level's own byte count (it has been checked to lie
// inside the data). False when no scratch memory could be had.
bool PrepareLevel(int32_t format, int32_t uploadFormat, bool decompress, int32_t width, int32_t height, int32_t slices,
                  const uint8_t* source, uint32_t sourceSize, ScratchGLES& scratch, LevelUploadGLES& out)
{
    if (decompress)
    {
        // Decoded straight at the level's own size: the decoders cut what
        // lies past their destination, so a level below the format's
        // minimum block grid comes out packed. A format without a decoder
        // leaves the zeroes.
        const uint64_t size = uint64_t(width) * uint64_t(height) * 4u;
        uint8_t* pixels = scratch.Get(size, true);
        if (pixels == nullptr)
            return false;
        // Decodes a single slice, which is enough because compressed volumes are refused earlier
        // and other textures have one slice per face.
        DecompressNativeTextureFormat(format, width, height, source, sourceSize, width, height, pixels);
        // For these two formats each pixel's four bytes are turned end for end: a pixel decoded as
        // bytes 1 2 3 4 goes to GL as 4 3 2 1. Other formats are sent as decoded.
        if (format == kTexFormatDXT3 || format == kTexFormatDXT5)
            for (uint64_t i = 0; i < size; i += 4)
                std::reverse(pixels + i, pixels + i + 4);
        out.data = pixels;
        out.size = uint32_t(size);
        return true;
    }
    if (uploadFormat != format)
    {
        // All slices share one buffer: a 4x4x2 Alpha8 level that has to become RGBA32 takes 64 * 2
        // = 128 bytes.
        const uint64_t size = uint64_t(CalculateImageSize(width, height, uploadFormat)) * uint64_t(slices);
        uint8_t* pixels = scratch.Get(size, false);
        if (pixels == nullptr)
            return false;
        ConvertTextureSlicesGLES(format, uploadFormat, width, height, slices, source, pixels);
        out.data = pixels;
        out.size = uint32_t(size);
        return true;
    }
    const uint32_t glSize = IsAnyCompressedTextureFormat(format) ? GetUploadLevelSizeGLES(format, width, height)
                                                                 : sourceSize;
    // The data covers what GL wants, so the source itself is sent without a copy. The size passed
    // on is GL's, which leaves out bytes behind the last block.
    if (glSize <= sourceSize)
    {
        out.data = source;
        out.size = glSize;
        return true;
    }
    // GL wants whole blocks: the blocks the data holds, zeroes after them.
    uint8_t* blocks = scratch.Get(glSize, true);
    if (blocks == nullptr)
        return false;
    // Reached only by formats with 4x4 blocks; for the others GL's size equals the source size and
    // the branch above has returned.
    const uint32_t blockBytes = GetBlockBytes(format);
    // Rounds down to whole blocks: of 20 bytes in 8-byte blocks, 16 are copied and the last 4 are
    // dropped, since part of a block means nothing to GL.
    std::memcpy(blocks, source, sourceSize / blockBytes * blockBytes);
    out.data = blocks;
    out.size = glSize;
    return true;
}

FormatGLES GetRow(ApiGLES& api, int32_t uploadFormat, int32_t colorSpace)
{
    return api.GetTranslate().GetFormat(uploadFormat, colorSpace != 0);
}

// Binds the texture on unit 0 and applies the row's swizzle where the
// driver takes swizzles and the format needs one.
void BindForUpload(DeviceStateGLES& state, GLuint texture, TextureDimension dimension, int32_t format, FormatGLES row)
{
    ApiGLES& api = state.GetApi();
    // SetTextureSwizzle is given a dimension and no texture name, so it acts on the bound texture
    // and the bind has to come first.
    state.SetTexture(texture, dimension, 0, kSamplerKindNoneGLES);
    // The test looks at the texture's own format, not at the upload format, while the swizzle
    // itself comes from the chosen row.
    if (api.GetCaps().gles.textureSwizzleMode == 2 &&
        (format == kTexFormatAlpha8 || format == kTexFormatBGR24 || format == kTexFormatR16 ||
         format == kTexFormatBGRA32))
        api.SetTextureSwizzle(dimension, SwizzleKindGLES(api.GetTranslate().GetFormatDesc(row).swizzle));
}

// The row to upload into, or row 0 (logged) when the driver has none for
// the format: no GL format at all, or one the capabilities mark unsupported
// (16-bit red without GL_EXT_texture_norm16, float formats on ES 2 without
// their extensions), which GL would refuse with an error and leave the
// texture undefined.
FormatGLES GetUploadRow(ApiGLES& api, int32_t format, int32_t uploadFormat, bool decompress, int32_t colorSpace)
{
    const FormatGLES row = GetRow(api, uploadFormat, colorSpace);
    if (row == kFormatNoneGLES)
    {
        ErrorString(FormatString("Texture upload: format %d has no GL format", format));
        return kFormatNoneGLES;
    }
    // Decoded textures skip this test because their upload format is RGBA32. The message names the
    // texture's own format, which may differ from the one tested.
    if (!decompress && !api.GetCaps().SupportsTextureFormat(uploadFormat))
    {
        ErrorString(FormatString("Texture upload: format %d is not supported by this device; nothing is uploaded",
                                 format));
        return kFormatNoneGLES;
    }
    return row;
}

void ReportLevelOutsideData(int32_t face, int32_t level, uint64_t end, size_t dataSize)
{
    ErrorString(FormatString("Texture upload: level %d of face %d needs data up to byte %llu, but only %zu bytes were "
                             "given; the upload stops there",
                             level, face, static_cast<unsigned long long>(end), dataSize));
}
}

int32_t GetUploadFormatGLES(const GraphicsCaps& caps, int32_t format)
{
    // Comes first, so the switch below sees a compressed format only when the driver can sample
    // it.
    if (NeedsDecompression(caps, format))
        return kTexFormatRGBA32;
    switch (format)
    {
        case kTexFormatAlpha8:
            return caps.gles.featureLevel >= 6 && caps.gles.textureSwizzleMode != 2 ? kTexFormatRGBA32 : format;
        case kTexFormatARGB4444: return kTexFormatRGBA4444;
        case kTexFormatARGB32: return kTexFormatRGBA32;
        case kTexFormatARGBFloat: return caps.SupportsTextureFormat(format) ? format : kTexFormatRGBA32;
        case kTexFormatBGR24: return kTexFormatRGB24;
        case kTexFormatBGRA32: return caps.SupportsTextureFormat(format) ? format : kTexFormatRGBA32;
        default: return format;
    }
}

void ConvertTextureSlicesGLES(int32_t fromFormat, int32_t toFormat, int32_t width, int32_t height, int32_t slices,
                              const uint8_t* source, uint8_t* destination)
{
    const int32_t sourceRow = GetRowBytes(width, fromFormat);
    const int32_t destinationRow = GetRowBytes(width, toFormat);
    // Source and destination advance by their own slice sizes: from Alpha8 to RGBA32 at 4x4 the
    // steps are 16 and 64 bytes.
    const size_t sourceSlice = size_t(sourceRow) * size_t(height);
    const size_t destinationSlice = size_t(destinationRow) * size_t(height);
    for (int32_t slice = 0; slice < slices; ++slice)
    {
        // ImageReference takes a writable pointer, hence the cast; this image is the side
        // BlitImage reads from.
        const ImageReference from(width, height, sourceRow, fromFormat, const_cast<uint8_t*>(source));
        const ImageReference to(width, height, destinationRow, toFormat, destination);
        BlitImage(to, from, 0);
        source += sourceSlice;
        destination += destinationSlice;
    }
}

uint32_t GetUploadLevelSizeGLES(int32_t format, int32_t width, int32_t height)
{
    if (GetTextureFormatBlockSize(format) != 4)
        return CalculateImageSize(width, height, format);
    // Rounds each side up to blocks: a width of 6 gives (6 + 3) / 4 = 2 and a width of 1 gives 1,
    // so even the smallest level costs a whole block. The product is 64-bit so that a huge size
    // reaches the overflow test below.
    const uint64_t blocks = uint64_t((std::max(width, 1) + 3) / 4) * uint64_t((std::max(height, 1) + 3) / 4);
    const uint64_t size = blocks * GetBlockBytes(format);
    return size < kImageSizeOverflow ? uint32_t(size) : kImageSizeOverflow;
}

uint64_t UploadTextureGLES(DeviceStateGLES& state, GLuint texture, TextureDimension dimension, int32_t format,
                           const uint8_t* data, size_t dataSize, size_t faceStride, int32_t width, int32_t height,
                           int32_t depth, int32_t levelCount, int32_t colorSpace)
{
    ApiGLES& api = state.GetApi();
    const GraphicsCaps& caps = api.GetCaps();
    const bool volume = dimension == kTexDim3D;
    // Textures other than volumes get depth 1 whatever was passed, so the mip count and the slice
    // count below need no special case.
    if (!volume)
        depth = 1;
    if (width <= 0 || height <= 0 || depth <= 0 || data == nullptr || !IsValidTextureFormat(format) ||
        (dimension != kTexDim2D && dimension != kTexDim3D && dimension != kTexDimCube))
    {
        ErrorString(FormatString("Texture upload: refused (format %d, dimension %d, %dx%dx%d, %s)", format,
                                 int32_t(dimension), width, height, depth, data == nullptr ? "no data" : "data"));
        return 0;
    }
    // Decoding and block padding in PrepareLevel handle one slice, so a compressed volume has to
    // be stopped here.
    if (volume && IsAnyCompressedTextureFormat(format))
    {
        ErrorString(FormatString("Texture upload: compressed format %d cannot make a volume texture", format));
        return 0;
    }

    // 1-2.
    const bool decompress = NeedsDecompression(caps, format);
    const int32_t uploadFormat = GetUploadFormatGLES(caps, format);
    const FormatGLES row = GetUploadRow(api, format, uploadFormat, decompress, colorSpace);
    if (row == kFormatNoneGLES)
        return 0;
    // Everything that can refuse the whole texture is behind us; from here on the texture is bound
    // and the storage and level calls work on it.
    BindForUpload(state, texture, dimension, format, row);
    if (decompress)
        PrintDecompressionWarning(format);

    // 3. The level count never passes the full chain.
    levelCount = std::clamp(levelCount, 1, CalculateMipMapCount3D(width, height, depth));
    // Immutable storage has to exist before a level is sent. If it was allocated with another
    // level count, that count is uploaded; an answer of 0 or less leaves the clamped count as it
    // is.
    if ((api.GetTranslate().GetFormatDesc(row).flags & kFormatFlagImmutable) != 0)
    {
        const int32_t allocated = api.CreateTextureStorage(texture, dimension, row, levelCount, width, height, depth);
        if (allocated > 0)
            levelCount = allocated;
    }

    // 4-5.
    ScratchGLES scratch;
    const int32_t faces = dimension == kTexDimCube ? 6 : 1;
    uint64_t uploaded = 0;
    for (int32_t face = 0; face < faces; ++face)
    {
        // Each face starts at its own stride and not where the previous face ended: with a stride
        // of 100, face 2 begins at byte 200, and gaps between faces are skipped.
        uint64_t offset = uint64_t(faceStride) * uint64_t(face);
        for (int32_t level = 0; level < levelCount; ++level)
        {
            // The shorter side stops at 1 while the longer goes on halving: 16x4, 8x2, 4x1, 2x1,
            // 1x1.
            const int32_t levelWidth = std::max(width >> level, 1);
            const int32_t levelHeight = std::max(height >> level, 1);
            const int32_t slices = std::max(depth >> level, 1);
            const uint32_t sliceSize = CalculateImageSize(levelWidth, levelHeight, format);
            const uint64_t levelSize = uint64_t(sliceSize) * uint64_t(slices);
            // Tested before a byte of the level is read; a level that ends exactly at dataSize
            // passes. On failure the levels already sent stay in the texture, and no later face is
            // tried even if its data would fit.
            if (levelSize >= kImageSizeOverflow || offset + levelSize > dataSize)
            {
                ReportLevelOutsideData(face, level, offset + levelSize, dataSize);
                return uploaded;
            }
            LevelUploadGLES prepared;
            if (!PrepareLevel(format, uploadFormat, decompress, levelWidth, levelHeight, slices, data + offset,
                              uint32_t(levelSize), scratch, prepared))
                return uploaded;
            api.UploadTextureLevel(dimension, dimension == kTexDimCube ? face : -1, row, level, levelWidth,
                                   levelHeight, slices, int32_t(prepared.size), prepared.data);
            // The two counters part when a level is converted: a 4x4 Alpha8 level sent as RGBA32
            // adds 64 to uploaded but only 16 to offset.
            uploaded += prepared.size;
            offset += levelSize;
        }
    }
    return uploaded;
}

void UploadTextureSubImageGLES(DeviceStateGLES& state, GLuint texture, int32_t format, const uint8_t* data,
                               size_t dataSize, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t colorSpace)
{
    ApiGLES& api = state.GetApi();
    const GraphicsCaps& caps = api.GetCaps();
    const uint32_t size = CalculateImageSize(width, height, format);
    // The data is one packed rectangle starting at byte 0. The texture's own size is not known
    // here, so the caller has to keep the rectangle inside the level.
    if (width <= 0 || height <= 0 || level < 0 || x < 0 || y < 0 || data == nullptr ||
        !IsValidTextureFormat(format) || size == kImageSizeOverflow || size > dataSize)
    {
        ErrorString(FormatString("Texture upload: sub-image refused (format %d, level %d, %dx%d at %d,%d, %zu bytes "
                                 "given)",
                                 format, level, width, height, x, y, dataSize));
        return;
    }
    const bool decompress = NeedsDecompression(caps, format);
    const int32_t uploadFormat = GetUploadFormatGLES(caps, format);
    const FormatGLES row = GetUploadRow(api, format, uploadFormat, decompress, colorSpace);
    if (row == kFormatNoneGLES)
        return;
    // No storage is allocated on this path, so the level must already have been uploaded or
    // allocated.
    BindForUpload(state, texture, kTexDim2D, format, row);

    ScratchGLES scratch;
    LevelUploadGLES prepared;
    if (!PrepareLevel(format, uploadFormat, decompress, width, height, 1, data, size, scratch, prepared))
        return;
    api.UploadTextureSubImage(texture, kTexDim2D, row, level, x, y, 0, width, height, 1, int32_t(prepared.size),
                              prepared.data);
}
