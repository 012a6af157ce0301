/*
 * Turns PNG or JPEG bytes into the contents of a texture. The first byte selects a decoder, which
 * writes straight into the texture or, when compression applies, into a temporary buffer. If
 * decoding fails, the texture becomes the placeholder picture instead. A normal load ends with
 * Apply, whereas a compressed one ends with zeroed blocks and returns false.
 */
#include "Runtime/Textures/LoadImageIntoTexture.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/ImageDecoder.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// A red question mark on white; row 7 is the top row when displayed.
const char* const kPlaceholderRows[8] = {
    "...XX...", "...XX...", "........", "...XX...", "....XX..", ".XX..XX.", ".XX..XX.", "..XXXX..",
};

// Expands the text rows into RGB bytes once. Pixel x, y starts at (y * 8 + x) * 3, so the X at
// column 3 of row 0 becomes 255, 0, 0 at bytes 9 to 11.
struct Placeholder
{
    uint8_t pixels[8 * 8 * 3];
    Placeholder()
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                uint8_t* p = pixels + (y * 8 + x) * 3;
                const bool red = kPlaceholderRows[y][x] == 'X';
                p[0] = 255;
                p[1] = p[2] = red ? 0 : 255;
            }
    }
};

// Decodes into the texture (or, compressed, into a temporary RGBA32
// buffer). The temporary buffer is the caller's to release.
template<class Decoder>
bool TryDecode(Texture2D& texture, const void* data, size_t length, int32_t targetFormat, bool compressed,
               void*& temporary)
{
    Decoder decoder;
    decoder.SetMemorySource(data, length);
    // Tested before the texture is touched, so data rejected at this point leaves its storage as
    // it was.
    if (decoder.HasError())
        return false;
    const int32_t width = decoder.GetWidth(), height = decoder.GetHeight();
    // Storage that already has the right size and format is reused.
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
        texture.GetTextureFormat() != targetFormat)
    {
        // Keeps the texture's choice about mips. The memory need not be filled first, as new
        // contents are written afterwards.
        const uint32_t flags = (texture.HasMipMap() ? kTextureCreateMipMap : 0) | kTextureCreateDontFillMemory;
        if (!texture.InitTexture(width, height, targetFormat, flags, 1, -1, 0))
            return false;
    }

    ImageReference destination;
    if (!compressed)
    {
        if (!texture.GetWriteImageReference(destination, 0, 0))
            return false;
    }
    else
    {
        // 32-bit sizes only, as the texture code keeps them.
        const uint64_t pixels = uint64_t(uint32_t(width)) * uint32_t(height);
        const uint64_t levelBytes = pixels * 4;
        // With mips, a third more plus 64 bytes is reserved: a 1024x1024 image needs 4194304 bytes
        // for level 0 and gets 5592469.
        const uint64_t total = texture.HasMipMap() ? levelBytes * 4 / 3 + 64 : levelBytes;
        if (pixels > UINT32_MAX || total > UINT32_MAX)
            return false;
        temporary = TAVIX_MALLOC_NULL(kMemTempAlloc, size_t(total));
        if (temporary == nullptr)
            return false;
        destination = ImageReference(width, height, width * 4, kTexFormatRGBA32, temporary);
    }
    // The decoder writes rows for the full image size, so the destination has to match it exactly.
    if (destination.GetWidth() != width || destination.GetHeight() != height)
        return false;
    decoder.Decode(destination.GetImageData(), destination.GetRowBytes(), true, destination.GetFormat());
    // Checked again because damaged data may only show up while the pixels are decoded. The
    // texture can be partly overwritten by then, and the caller replaces it with the placeholder.
    if (decoder.HasError())
    {
        if (temporary != nullptr)
        {
            TAVIX_FREE(kMemTempAlloc, temporary);
            // Cleared so that the caller does not free the buffer a second time.
            temporary = nullptr;
        }
        return false;
    }
    return true;
}
}

const uint8_t* GetImageLoadPlaceholderPixels()
{
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid.
    static const Placeholder placeholder;
    return placeholder.pixels;
}

bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t length, bool compress, bool markNonReadable)
{
    // Comes first so that later writes do not change pixels shared with another texture.
    texture.UnshareTextureData();
    const bool compressed = compress && GetGraphicsCaps().hasS3TCCompression;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    void* temporary = nullptr;
    bool loaded = false;
    // Null or empty input skips both decoders and ends with the placeholder.
    if (bytes != nullptr && length > 0)
    {
        // JPEG data starts with 0xFF and PNG data with 0x89, so at most one decoder runs and
        // temporary is set at most once.
        if (bytes[0] == 0xFF)
            loaded = TryDecode<JpegDecoder>(texture, data, length, compressed ? kTexFormatDXT5 : kTexFormatRGB24,
                                            compressed, temporary);
        if (!loaded && bytes[0] == 0x89)
            loaded = TryDecode<PngDecoder>(texture, data, length, compressed ? kTexFormatDXT5 : kTexFormatARGB32,
                                           compressed, temporary);
    }
    if (!loaded)
    {
        if (temporary != nullptr)
            TAVIX_FREE(kMemTempAlloc, temporary);
        temporary = nullptr;
        // Replaces the size and format a failed decode may have left, and creates no mips. As the
        // format is now RGB24, the DXT branch below is not taken.
        if (!texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1, -1, 0))
            return false;
        ImageReference pixels;
        // A placeholder row takes 8 * 3 = 24 bytes. Copying row by row allows for a destination
        // whose rows are longer.
        if (!texture.GetWriteImageReference(pixels, 0, 0) || pixels.GetRowBytes() < 24)
            return false;
        for (int32_t y = 0; y < 8; ++y)
            std::memcpy(pixels.GetRowPtr(y), GetImageLoadPlaceholderPixels() + y * 24, 24);
    }
    if (IsCompressedDXTTextureFormat(texture.GetTextureFormat()))
    {
        // The image was decoded, but there is no DXT encoder to fill the
        // texture: its blocks are zeroed rather than left as they were.
        if (temporary != nullptr)
            TAVIX_FREE(kMemTempAlloc, temporary);
        if (SharedTextureData* pixels = texture.GetWritableTextureData())
            std::memset(pixels->GetData().data(), 0, pixels->GetData().size());
        return false;
    }
    if (temporary != nullptr)
        TAVIX_FREE(kMemTempAlloc, temporary);
    // Marks the texture non-readable (CPU copy given up) when asked, then
    // rebuilds the mips and uploads.
    texture.Apply(true, markNonReadable);
    return true;
}
