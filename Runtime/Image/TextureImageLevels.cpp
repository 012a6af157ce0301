/*
 * Finds mip levels inside a texture's pixel data and copies or converts them between textures.
 * Offsets come from the mip size functions, and a source level is chosen by comparing the source's
 * size with the destination's. ExtractTextureImage decodes a compressed level to RGBA32 first, or
 * views an uncompressed one directly, then blits it. ConvertTextureImage either pads compressed
 * blocks without decoding them or views the destination level and leaves the rest to
 * ExtractTextureImage.
 */
#include "Runtime/Image/TextureImageLevels.h"

#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
int32_t RoundUpTo4(int32_t side)
{
    return (side + 3) & ~3;
}

int32_t LevelSide(int32_t side, int32_t level)
{
    // A level outside 0-30 is not shifted at all, since a shift by a negative count or by 32 and
    // more is undefined; it gives side 1.
    const int32_t shifted = level >= 0 && level < 31 ? side >> level : 0;
    return shifted > 1 ? shifted : 1;
}

int32_t NextPowerOfTwoSide(int32_t side)
{
    int32_t result = 1;
    // Stops at 2^30, because one more doubling would overflow int32_t. A side of 5 gives 8, and a
    // side of 0 gives 1.
    while (result < side && result < (1 << 30))
        result <<= 1;
    return result;
}
}

size_t TextureImageLevels::GetLevelOffset(int32_t imageIndex, int32_t mipLevel) const
{
    // The level number serves as a level count: the sizes of levels 0 to mipLevel - 1 add up to
    // the start of mipLevel, and level 0 starts at 0. Images lie imageSize bytes apart, each with
    // its own chain.
    return size_t(imageIndex) * size_t(imageSize) + CalculateImageMipMapSize(width, height, format, mipLevel);
}

int32_t CalculateSkipMipLevels(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                               int32_t destinationHeight)
{
    auto skip = [](int32_t source, int32_t destination) {
        // Halves the rounded side until it fits the destination or reaches 1. Source 100 rounds to
        // 128, and destination 32 takes two halvings; the real level side is then 100 >> 2 = 25,
        // smaller than the destination.
        const int32_t rounded = NextPowerOfTwoSide(source);
        int32_t levels = 0;
        while ((rounded >> levels) > destination && (rounded >> levels) > 1)
            ++levels;
        return levels;
    };
    const int32_t x = skip(sourceWidth, destinationWidth);
    const int32_t y = skip(sourceHeight, destinationHeight);
    // The axis needing more halvings wins, so the other may end up below its destination: 256x64
    // into 64x64 skips 2 levels and gives 64x16.
    return x > y ? x : y;
}

bool GetTextureLevelReference(const TextureImageLevels& levels, ImageReference& image, int32_t imageIndex,
                              int32_t mipLevel)
{
    if (levels.data == nullptr || levels.size == 0 || IsAnyCompressedTextureFormat(levels.format) ||
        imageIndex < 0 || imageIndex >= levels.imageCount || mipLevel < 0 || mipLevel >= levels.mipCount)
        return false;
    const int32_t width = LevelSide(levels.width, mipLevel);
    const int32_t height = LevelSide(levels.height, mipLevel);
    const size_t offset = levels.GetLevelOffset(imageIndex, mipLevel);
    const size_t rowBytes = size_t(GetRowBytes(width, levels.format));
    // A format without a pixel size has no rows to view. The size is compared before the pointer
    // is formed, and image stays unchanged on failure.
    if (rowBytes == 0 || rowBytes * size_t(height) > levels.GetBytesFrom(offset))
        return false;
    image = ImageReference(width, height, int32_t(rowBytes), levels.format, levels.data + offset);
    return true;
}

bool ExtractTextureImage(const TextureImageLevels& source, const ImageReference& destination, int32_t blitMode,
                         bool chooseLevel, int32_t imageIndex)
{
    if (source.data == nullptr || source.size == 0 || imageIndex < 0 || imageIndex >= source.imageCount)
        return false;
    int32_t level = 0;
    if (chooseLevel)
    {
        level = CalculateSkipMipLevels(source.width, source.height, destination.GetWidth(), destination.GetHeight());
        // The choice looks only at sizes, so it can exceed the levels stored. The second test
        // covers a mipCount of 0, which would leave -1.
        if (level > source.mipCount - 1)
            level = source.mipCount - 1;
        if (level < 0)
            level = 0;
    }
    const int32_t width = LevelSide(source.width, level);
    const int32_t height = LevelSide(source.height, level);

    // Declared outside the branch so that the decoded pixels outlive it and still exist when view
    // is blitted below.
    Image decoded;
    ImageReference view;
    if (IsAnyCompressedTextureFormat(source.format))
    {
        const size_t offset = source.GetLevelOffset(imageIndex, level);
        // Room for whole 4x4 blocks: a 6x6 level gets an 8x8 image, and the clip afterwards cuts
        // it back to 6x6, dropping pixels the decoder does not write. Formats without a decoder,
        // such as DXT, end in false here.
        decoded = Image(RoundUpTo4(width), RoundUpTo4(height), kTexFormatRGBA32);
        if (!decoded.HasData() ||
            !DecompressNativeTextureFormat(source.format, width, height, source.data + offset,
                                           source.GetBytesFrom(offset), decoded.GetWidth(), decoded.GetHeight(),
                                           decoded.GetImageData()))
            return false;
        view = decoded.ClipImage(0, 0, width, height);
    }
    else if (!GetTextureLevelReference(source, view, imageIndex, level))
        return false;

    if (blitMode != 0)
        BlitImage(destination, view, blitMode);
    else
    {
        BlitImage(destination, view, 0);
        // Only mode 0 pads, using the size of the level just copied to tell pixels from border.
        PadImageBorder(destination, view.GetWidth(), view.GetHeight());
    }
    return true;
}

bool ConvertTextureImage(const TextureImageLevels& source, const TextureImageLevels& destination,
                         int32_t imageIndex, int32_t mipLevel, bool pad, bool scale)
{
    // An empty source counts as success and leaves the destination untouched.
    if (source.width == 0 || source.height == 0)
        return true;
    const int32_t format = destination.format;
    if (pad && IsAnyCompressedTextureFormat(format))
    {
        // Only 4x4-block formats are padded block by block; others keep
        // their bytes.
        if (GetTextureFormatBlockSize(format) != 4)
            return true;
        const int32_t width = LevelSide(destination.width, mipLevel);
        const int32_t height = LevelSide(destination.height, mipLevel);
        int32_t level = CalculateSkipMipLevels(source.width, source.height, width, height);
        if (level > source.mipCount - 1)
            level = source.mipCount - 1;
        const int32_t sourceWidth = LevelSide(source.width, level);
        const int32_t sourceHeight = LevelSide(source.height, level);
        const size_t sourceOffset = source.GetLevelOffset(imageIndex, level);
        const size_t destinationOffset = destination.GetLevelOffset(imageIndex, mipLevel);
        // Whole block grids: a level smaller than one block row still
        // occupies full blocks, and so do the bytes the copy reads.
        if (source.data == nullptr || destination.data == nullptr ||
            CalculateImageSize(RoundUpTo4(sourceWidth), RoundUpTo4(sourceHeight), source.format) >
                source.GetBytesFrom(sourceOffset) ||
            CalculateImageSize(RoundUpTo4(width), RoundUpTo4(height), format) >
                destination.GetBytesFrom(destinationOffset))
            return false;
        PadCompressedImageBlocks(format, source.data + sourceOffset, sourceWidth, sourceHeight,
                                 destination.data + destinationOffset, width, height, true);
        return true;
    }
    ImageReference view;
    // Fails for a compressed destination, which gets here only when pad is false: this path writes
    // pixels, not blocks.
    if (!GetTextureLevelReference(destination, view, imageIndex, mipLevel))
        return false;
    // Mode 2 is used when scaling; otherwise mode 0 copies and pads the border. The source level
    // is chosen from the size of the destination level, not from mipLevel.
    return ExtractTextureImage(source, view, scale ? 2 : 0, true, imageIndex);
}
