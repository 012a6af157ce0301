#pragma once
// Texture format numbers: one small integer names every pixel layout of the
// engine's textures, images and decoders. This file holds the numbers, the
// per-pixel storage sizes, the classes of formats other code tests (valid,
// compressed, float, half, alpha, block-based), the byte size of one image
// and of a mip chain, and the three predicates over render texture format
// numbers (a separate numbering).
//
// Everything is a pure function of its arguments: any thread. Format
// numbers come from asset files: every table lookup checks the range first.

#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatPacked16 = 21,
    kTexFormatUnsized22 = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatCrunchA = 28,
    kTexFormatCrunchB = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatUnsized60 = 60,
    kTexFormatUnsized61 = 61,
    // Image-code formats, never a texture's format: bytes A, B, G, R; and a
    // one-byte grey luminance (opaque) that the converters and kernels use.
    kTexFormatABGR32 = 1000,
    kTexFormatLuminance8 = 1001,
};

// Storage bytes of one pixel: 0 for compressed, storage-less and unknown
// numbers; 4 for ABGR32 and 1 for the one-byte luminance format.
int32_t GetBytesPerPixel(int32_t format);

// Width times bytes per pixel; no alignment or padding.
inline int32_t GetRowBytes(int32_t width, int32_t format) { return width * GetBytesPerPixel(format); }

// 16-bit float formats (RHalf, RGHalf, RGBAHalf).
inline bool IsHalfTextureFormat(int32_t format) { return format >= kTexFormatRHalf && format <= kTexFormatRGBAHalf; }

// 32-bit float formats (ARGBFloat, RFloat, RGFloat, RGBAFloat, RGBFloat).
inline bool IsFloatTextureFormat(int32_t format)
{
    return format == kTexFormatARGBFloat || (format >= kTexFormatRFloat && format <= kTexFormatRGBAFloat) ||
           format == kTexFormatRGBFloat;
}

// Formats an image view may hold pixels of: 1-8, 13-21, 23, ABGR32 and the
// one-byte luminance format. Views of any other number are always empty.
bool IsImageFormat(int32_t format);

// True for 1-22, 30-36 and 41-61: the numbers a texture may be created
// with (RGBFloat and the image-code formats serve images only).
bool IsValidTextureFormat(int32_t format);

// The compressed families: DXT 10-12, Crunch 28-29, PVRTC 30-33, ETC 34,
// ATC 35-36, EAC 41-44, ETC2 45-47, ASTC 48-59.
inline bool IsCompressedDXTTextureFormat(int32_t format) { return format >= kTexFormatDXT1 && format <= kTexFormatDXT5; }
inline bool IsCompressedCrunchTextureFormat(int32_t format) { return format == kTexFormatCrunchA || format == kTexFormatCrunchB; }
inline bool IsCompressedPVRTCTextureFormat(int32_t format) { return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4; }
inline bool IsCompressedETCTextureFormat(int32_t format) { return format == kTexFormatETC_RGB4; }
inline bool IsCompressedATCTextureFormat(int32_t format) { return format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8; }
inline bool IsCompressedEACTextureFormat(int32_t format) { return format >= kTexFormatEAC_R && format <= kTexFormatEAC_RG_SIGNED; }
inline bool IsCompressedETC2TextureFormat(int32_t format) { return format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8; }
inline bool IsCompressedASTCTextureFormat(int32_t format) { return format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12; }
inline bool IsAnyCompressedTextureFormat(int32_t format)
{
    return IsCompressedDXTTextureFormat(format) || IsCompressedCrunchTextureFormat(format) ||
           IsCompressedPVRTCTextureFormat(format) || IsCompressedETCTextureFormat(format) ||
           IsCompressedATCTextureFormat(format) || IsCompressedEACTextureFormat(format) ||
           IsCompressedETC2TextureFormat(format) || IsCompressedASTCTextureFormat(format);
}

// Block edge of an ASTC format (4, 5, 6, 8, 10 or 12); 0 for other formats.
int32_t GetASTCBlockEdge(int32_t format);

// 4 for the formats stored in 4x4 blocks (10-12, 34-36, 41-47), 1 for every
// other number (ASTC and PVRTC included): texture sizes are rounded to
// whole blocks with it.
int32_t GetTextureFormatBlockSize(int32_t format);

// The smallest mip side a device allocates for the format: 16 for PVRTC 2
// bits, 8 for PVRTC 4 bits, 4 for the 4x4-block formats, 1 otherwise.
int32_t GetMinimumMipSizeForFormat(int32_t format);

// Formats carrying alpha (1, 2, 4, 5, 6, 9, 11, 12, 13, 14, 17, 20, 31, 33,
// 36, 46, 47 and 54-59).
bool HasAlphaTextureFormat(int32_t format);

// Spare bytes after the pixels of every image buffer the image code
// allocates.
constexpr int32_t kImageDataPadding = 16;
inline int32_t GetImageDataPadding() { return kImageDataPadding; }

// Image sizes. Widths and heights below 0 count as 0; a size that does not
// fit 32 bits gives kImageSizeOverflow (no buffer can hold it, and no
// stored byte count can match it).
constexpr uint32_t kImageSizeOverflow = 0xFFFFFFFFu;

// Bytes of one image: whole blocks for DXT, ATC and ASTC; 4 or 8 bits per
// pixel over the image clamped to at least 4x4 for ETC, ETC2 and EAC (a 6x6
// ETC image takes 18 bytes, though its decoder reads four 8-byte blocks);
// PVRTC over at least 16x8 (2 bits) or 8x8 (4 bits) pixels; rows of
// GetRowBytes for every other number (0 without a storage size).
uint32_t CalculateImageSize(int32_t width, int32_t height, int32_t format);

// Bytes of the first mipCount levels of a chain (each side halved per
// level, at least 1); 0 when a side is 0 or mipCount <= 0.
uint32_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format, int32_t mipCount);

// The level count of a full chain: the highest set bit of the largest side,
// plus one (0 when all are 0). 1x1x1 has 1, 256x64x1 has 9.
int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth);

// CalculateImageMipMapSize with the full chain of (width, height, 1).
uint32_t CalculateMipMapChainSize(int32_t width, int32_t height, int32_t format);

// Render texture format predicates: depth formats (1, 3); depth and
// half-float colour formats (1, 2, 3, 13, 15); 32-bit float colour formats
// (11, 12, 14).
inline bool IsDepthRTFormat(int32_t rtFormat) { return rtFormat == 1 || rtFormat == 3; }
inline bool IsHalfOrDepthRTFormat(int32_t rtFormat)
{
    return rtFormat == 1 || rtFormat == 2 || rtFormat == 3 || rtFormat == 13 || rtFormat == 15;
}
inline bool IsFloatRTFormat(int32_t rtFormat) { return rtFormat == 11 || rtFormat == 12 || rtFormat == 14; }
