#pragma once
// The level arithmetic and level-by-level conversion of a texture's pixels
// held anywhere: a plain view {bytes, byte count, width, height, format,
// image size, image count, mip count} whose images (faces) lie back to
// back, each its whole mip chain from level 0. Shared by the CPU copy a
// texture keeps and by the background upload, which converts bytes it read
// into its staging ring, so that both make the same copies. Any thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Image/ImageReference.h"

struct TextureImageLevels
{
    uint8_t* data = nullptr;
    size_t size = 0;  // bytes available from data (padding included)
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    uint64_t imageSize = 0;  // bytes of one image, all its levels
    int32_t imageCount = 1;
    int32_t mipCount = 1;

    size_t GetLevelOffset(int32_t imageIndex, int32_t mipLevel) const;
    size_t GetBytesFrom(size_t offset) const { return offset < size ? size - offset : 0; }
};

// The source level whose size is nearest the destination's: the levels by
// which the source, each side rounded up to a power of two, exceeds the
// destination along the larger axis, at least 0.
int32_t CalculateSkipMipLevels(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                               int32_t destinationHeight);

// A view of level m of image i; false without bytes, for compressed
// formats and for levels or images outside the data.
bool GetTextureLevelReference(const TextureImageLevels& levels, ImageReference& image, int32_t imageIndex,
                              int32_t mipLevel);

// Copies image i into the destination: with chooseLevel from the source
// level nearest the destination's size, else level 0; compressed levels are
// decoded first (into a temporary RGBA32 image of sides rounded up to 4).
// Blit mode 0 copies and pads the destination beyond the source by
// repeating the border; other modes blit. False when the level could not
// be read or decoded.
bool ExtractTextureImage(const TextureImageLevels& source, const ImageReference& destination, int32_t blitMode,
                         bool chooseLevel, int32_t imageIndex);

// Fills level m of image i of the destination from the source: with pad, a
// 4x4-block compressed destination gets the nearest level's blocks padded
// (other block sizes keep their bytes); otherwise the level is extracted
// (scale: blit mode 2, else a padded copy). False when a level could not be
// read, decoded or did not fit.
bool ConvertTextureImage(const TextureImageLevels& source, const TextureImageLevels& destination,
                         int32_t imageIndex, int32_t mipLevel, bool pad, bool scale);
