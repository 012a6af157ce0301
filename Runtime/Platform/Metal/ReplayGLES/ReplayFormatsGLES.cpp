/*
 * Translates Metal pixel formats into the GL internal format, format and type, and moves pixels
 * across that boundary in both directions. The lookup fills a MetalFormatGLES record, and that
 * record steers the rest: its swap flag is meant for the upload step, while its read kind, type
 * and channel order decide how the pack step turns RGBA pixels from GL back into Metal bytes.
 * Nothing is kept between calls. The caller owns and sizes the buffers, save the upload's vector,
 * which is resized here.
 */
#include "Runtime/Platform/Metal/ReplayGLES/ReplayFormatsGLES.h"

#include <cstring>
#include <utility>

#include "Runtime/Math/FloatToHalf.h"

namespace
{
// Starts from the record's defaults, so compressed, swapRedBlue and alphaOnly are false until a
// case of the switch sets them after the call.
MetalFormatGLES MakeMetalFormatGLES(GLenum internalFormat, GLenum format, GLenum type, MetalReadKindGLES read)
{
    MetalFormatGLES out;
    out.internalFormat = internalFormat;
    out.format = format;
    out.type = type;
    out.read = read;
    return out;
}

// Format and type stay 0 and read stays kMetalReadNone: GL takes compressed blocks by internal
// format and byte count alone.
MetalFormatGLES MakeMetalCompressedGLES(GLenum internalFormat)
{
    MetalFormatGLES out;
    out.internalFormat = internalFormat;
    out.compressed = true;
    return out;
}
}

// out is written only for a listed format. On false it keeps what the caller had in it, so the
// result has to be tested first.
bool GetMetalFormatGLES(MTLPixelFormat format, MetalFormatGLES& out)
{
    switch (format)
    {
    case MTLPixelFormatRGBA8Unorm: out = MakeMetalFormatGLES(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kMetalReadBytes); break;
    case MTLPixelFormatRGBA8Unorm_sRGB:
        out = MakeMetalFormatGLES(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, kMetalReadBytes);
        break;
    // OpenGL ES 3.0 has no BGRA upload in its core, so the texture is RGBA8 and two bytes of each
    // pixel trade places on the way in and again on the way back.
    case MTLPixelFormatBGRA8Unorm:
        out = MakeMetalFormatGLES(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kMetalReadBytes);
        out.swapRedBlue = true;
        break;
    case MTLPixelFormatBGRA8Unorm_sRGB:
        out = MakeMetalFormatGLES(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, kMetalReadBytes);
        out.swapRedBlue = true;
        break;
    case MTLPixelFormatR8Unorm: out = MakeMetalFormatGLES(GL_R8, GL_RED, GL_UNSIGNED_BYTE, kMetalReadBytes); break;
    case MTLPixelFormatA8Unorm:
        out = MakeMetalFormatGLES(GL_R8, GL_RED, GL_UNSIGNED_BYTE, kMetalReadNone);
        out.alphaOnly = true;
        break;
    // The packed formats from here to RG11B10 go up unchanged, as Metal and GL agree on which bits
    // hold which channel; here red has the top five. With kMetalReadNone they can be sampled but
    // not drawn into.
    case MTLPixelFormatB5G6R5Unorm:
        out = MakeMetalFormatGLES(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kMetalReadNone);
        break;
    case MTLPixelFormatABGR4Unorm:
        out = MakeMetalFormatGLES(GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, kMetalReadNone);
        break;
    case MTLPixelFormatA1BGR5Unorm:
        out = MakeMetalFormatGLES(GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, kMetalReadNone);
        break;
    case MTLPixelFormatRGB10A2Unorm:
        out = MakeMetalFormatGLES(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, kMetalReadNone);
        break;
    case MTLPixelFormatRG11B10Float:
        out = MakeMetalFormatGLES(GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, kMetalReadNone);
        break;
    case MTLPixelFormatR16Float: out = MakeMetalFormatGLES(GL_R16F, GL_RED, GL_HALF_FLOAT, kMetalReadFloats); break;
    case MTLPixelFormatRG16Float: out = MakeMetalFormatGLES(GL_RG16F, GL_RG, GL_HALF_FLOAT, kMetalReadFloats); break;
    case MTLPixelFormatRGBA16Float:
        out = MakeMetalFormatGLES(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, kMetalReadFloats);
        break;
    case MTLPixelFormatR32Float: out = MakeMetalFormatGLES(GL_R32F, GL_RED, GL_FLOAT, kMetalReadFloats); break;
    case MTLPixelFormatRG32Float: out = MakeMetalFormatGLES(GL_RG32F, GL_RG, GL_FLOAT, kMetalReadFloats); break;
    case MTLPixelFormatRGBA32Float: out = MakeMetalFormatGLES(GL_RGBA32F, GL_RGBA, GL_FLOAT, kMetalReadFloats); break;
    case MTLPixelFormatETC2_RGB8: out = MakeMetalCompressedGLES(GL_COMPRESSED_RGB8_ETC2); break;
    case MTLPixelFormatETC2_RGB8_sRGB: out = MakeMetalCompressedGLES(GL_COMPRESSED_SRGB8_ETC2); break;
    case MTLPixelFormatETC2_RGB8A1: out = MakeMetalCompressedGLES(GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2); break;
    case MTLPixelFormatETC2_RGB8A1_sRGB:
        out = MakeMetalCompressedGLES(GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2);
        break;
    case MTLPixelFormatEAC_RGBA8: out = MakeMetalCompressedGLES(GL_COMPRESSED_RGBA8_ETC2_EAC); break;
    case MTLPixelFormatEAC_RGBA8_sRGB: out = MakeMetalCompressedGLES(GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC); break;
    case MTLPixelFormatEAC_R11Unorm: out = MakeMetalCompressedGLES(GL_COMPRESSED_R11_EAC); break;
    case MTLPixelFormatEAC_R11Snorm: out = MakeMetalCompressedGLES(GL_COMPRESSED_SIGNED_R11_EAC); break;
    case MTLPixelFormatEAC_RG11Unorm: out = MakeMetalCompressedGLES(GL_COMPRESSED_RG11_EAC); break;
    case MTLPixelFormatEAC_RG11Snorm: out = MakeMetalCompressedGLES(GL_COMPRESSED_SIGNED_RG11_EAC); break;
    default: return false;
    }
    return true;
}

void PrepareMetalUploadGLES(const uint8_t* level, uint64_t pixelCount, uint32_t bytesPerPixel, uint64_t samples,
                            bool swapRedBlue, std::vector<uint8_t>& out)
{
    out.resize(size_t(pixelCount * bytesPerPixel));
    // The samples of one pixel lie next to each other, so pixel p starts at p * samples *
    // bytesPerPixel. With 4 samples of 4 bytes, pixel 3 is read from byte 48 and lands at byte 12.
    if (samples <= 1)
        std::memcpy(out.data(), level, out.size());
    else
        for (uint64_t p = 0; p < pixelCount; ++p)
            std::memcpy(out.data() + p * bytesPerPixel, level + p * samples * bytesPerPixel, bytesPerPixel);
    // The bytes 10 20 30 255 become 30 20 10 255. Pixels of another size are left as they are,
    // even with the flag set.
    if (swapRedBlue && bytesPerPixel == 4)
        for (uint64_t p = 0; p < pixelCount; ++p)
            std::swap(out[size_t(p * 4)], out[size_t(p * 4 + 2)]);
}

void PackMetalReadbackGLES(MTLPixelFormat format, const MetalFormatGLES& gl, const void* rgba, uint64_t pixelCount,
                           uint64_t samples, uint8_t* out)
{
    const uint32_t bytes = GetMTLPixelFormatLayout(format).bytesPerBlock;
    // GL hands back four components per pixel whatever the target holds, so only the leading ones
    // that the format keeps are copied.
    const uint32_t channels = gl.format == GL_RED ? 1 : gl.format == GL_RG ? 2 : 4;
    // Large enough for the widest pixel packed here, four 32-bit floats.
    uint8_t pixel[16];
    for (uint64_t p = 0; p < pixelCount; ++p)
    {
        if (gl.read == kMetalReadBytes)
        {
            const uint8_t* from = static_cast<const uint8_t*>(rgba) + p * 4;
            for (uint32_t c = 0; c < channels; ++c)
                pixel[c] = from[c];
            if (gl.swapRedBlue)
                std::swap(pixel[0], pixel[2]);
        }
        else
        {
            const float* from = static_cast<const float*>(rgba) + p * 4;
            for (uint32_t c = 0; c < channels; ++c)
            {
                if (gl.type == GL_HALF_FLOAT)
                {
                    const uint16_t h = FloatToHalf(from[c]);
                    std::memcpy(pixel + 2 * c, &h, 2);
                }
                else
                    std::memcpy(pixel + 4 * c, &from[c], 4);
            }
        }
        // The layout is the one PrepareMetalUploadGLES reads: with 4 samples of 4 bytes, pixel 2
        // fills bytes 32 to 47.
        for (uint64_t s = 0; s < samples; ++s)
            std::memcpy(out + (p * samples + s) * bytes, pixel, bytes);
    }
}
