#pragma once
// How the replay stores a Metal pixel format in GL and brings pixels
// across: the GL format of a mirror texture, the conversions on upload
// (BGRA byte order, sample 0 of multisampled textures) and the packing of
// read-back pixels into the Metal format.

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "Runtime/Platform/Metal/MetalTypes.h"

enum MetalReadKindGLES : int32_t
{
    kMetalReadNone = 0,   // cannot be read back (not renderable here)
    kMetalReadBytes = 1,  // read as RGBA bytes
    kMetalReadFloats = 2, // read as RGBA floats
};

struct MetalFormatGLES
{
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
    bool swapRedBlue = false;  // BGRA in Metal, RGBA in GL
    bool alphaOnly = false;    // A8: stored as red, sampled through a swizzle
    MetalReadKindGLES read = kMetalReadNone;
};

// False for formats the replay cannot mirror (PVRTC, ASTC, depth, stencil).
bool GetMetalFormatGLES(MTLPixelFormat format, MetalFormatGLES& out);

// One level of one slice as GL takes it: sample 0 of each pixel, red and
// blue swapped where the format asks.
void PrepareMetalUploadGLES(const uint8_t* level, uint64_t pixelCount, uint32_t bytesPerPixel, uint64_t samples,
                            bool swapRedBlue, std::vector<uint8_t>& out);

// Packs RGBA pixels read from GL (bytes or floats per the format's read
// kind) into the Metal format, each pixel written to every sample.
void PackMetalReadbackGLES(MTLPixelFormat format, const MetalFormatGLES& gl, const void* rgba, uint64_t pixelCount,
                           uint64_t samples, uint8_t* out);
