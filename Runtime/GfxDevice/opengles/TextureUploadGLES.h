#pragma once
// Texture uploads of the OpenGL ES device: every level of every face goes
// to GL in a format the driver takes. Pixel layouts GL has no row for (or
// the driver lacks) are converted on the CPU first, and compressed formats
// the driver cannot sample are decoded to RGBA32.
//
// Upload format (GetUploadFormatGLES), first rule that applies:
//   a compressed format the capabilities mark unsupported -> RGBA32 (4)
//   Alpha8 (1) on desktop GL without texture swizzle     -> 4
//   ARGB4444 (2) -> RGBA4444 (13); ARGB32 (5) -> 4; BGR24 (8) -> RGB24 (3)
//   ARGBFloat (6) and BGRA32 (14) stay when supported, else -> 4
//   anything else stays.
// An upload format the capabilities mark unsupported (R16 without
// GL_EXT_texture_norm16, half and float formats on ES 2 without their
// extensions) is refused, logged, before anything reaches GL.
//
// Texture data comes from asset files: every routine is given the byte
// count of its data and reads nothing past it. A whole upload sends only
// the levels that lie entirely inside the data; the first level that does
// not fit is logged and ends the upload. Compressed levels go to GL as whole
// blocks (a level whose bytes stop inside a block is sent from a zeroed
// block grid holding the whole blocks it has), and a format that needs
// decoding but has no decoder uploads zeroed pixels, never uninitialised
// memory.
//
// Threads: the GL thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class DeviceStateGLES;
struct GraphicsCaps;

int32_t GetUploadFormatGLES(const GraphicsCaps& caps, int32_t format);

// Converts slice by slice (BlitImage) from packed source rows of one format
// into packed destination rows of the other.
void ConvertTextureSlicesGLES(int32_t fromFormat, int32_t toFormat, int32_t width, int32_t height, int32_t slices,
                              const uint8_t* source, uint8_t* destination);

// The bytes GL takes for one level of a compressed format: whole blocks (a
// 6x6 ETC level is 4 blocks, 32 bytes). For other formats the engine's
// image size.
uint32_t GetUploadLevelSizeGLES(int32_t format, int32_t width, int32_t height);

// Uploads a whole texture, bound on unit 0 through the state block:
// dimension 2D, 3D (depth slices) or cube (6 faces, face i at data +
// faceStride * i), levelCount levels from width x height (x depth), the
// sRGB row when colorSpace is not 0. Storage for every level is allocated
// first where the row asks for immutable storage. Returns the bytes sent to
// GL (in the upload format) over every face and level.
uint64_t UploadTextureGLES(DeviceStateGLES& state, GLuint texture, TextureDimension dimension, int32_t format,
                           const uint8_t* data, size_t dataSize, size_t faceStride, int32_t width, int32_t height,
                           int32_t depth, int32_t levelCount, int32_t colorSpace);

// Uploads a rectangle of one level of a 2D texture: straight when the
// upload format is the texture's format, else converted (or decoded)
// through a temporary.
void UploadTextureSubImageGLES(DeviceStateGLES& state, GLuint texture, int32_t format, const uint8_t* data,
                               size_t dataSize, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t colorSpace);
