#pragma once
// Texture format numbers: one small integer names every pixel layout of the
// engine's textures, images and decoders. This file holds the numbers and
// the per-pixel storage sizes the image code needs; the format predicates
// and image-size functions of compressed formats join it here.
//
// Everything is a pure function of its arguments: any thread.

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

// Spare bytes after the pixels of every image buffer the image code
// allocates.
constexpr int32_t kImageDataPadding = 16;
inline int32_t GetImageDataPadding() { return kImageDataPadding; }
