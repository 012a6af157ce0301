/*
 * Loads a texture from a chunked stream and owns its texel block. ReadFromStream walks the chunks
 * and hands the texel chunk to ReadBody, which checks the claimed size, lets Resize allocate, then
 * fills the block. Every failure after the FORM header ends in FreeTexels, so a failed read leaves
 * an empty texture and the old texels are gone too.
 */
#include "Runtime/GI/Kit/GeoRGBXTexture.h"

#include <cstring>
#include <new>

#include "Runtime/GI/Kit/GeoMemory.h"
#include "Runtime/Logging/LogAssert.h"

namespace Geo
{
namespace
{
bool ReadU32(IGeoStream& stream, uint32_t& value)
{
    return stream.Read(&value, 4, 1) == 1;
}

bool IdentifierIs(const char identifier[4], const char* expected)
{
    return std::memcmp(identifier, expected, 4) == 0;
}
} // namespace

GeoRGBXTexture* GeoRGBXTexture::Create()
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(GeoRGBXTexture), alignof(GeoRGBXTexture), "GeoRGBXTexture");
    return memory == nullptr ? nullptr : new (memory) GeoRGBXTexture();
}

void GeoRGBXTexture::Release()
{
    // The object was built by placement new on a kit block, so it is destroyed by hand and its
    // block given back separately; nothing may touch the object afterwards.
    this->~GeoRGBXTexture();
    GEO_ALIGNED_FREE(this, "GeoRGBXTexture this");
}

GeoRGBXTexture::~GeoRGBXTexture()
{
    FreeTexels();
}

void GeoRGBXTexture::FreeTexels()
{
    GEO_ALIGNED_FREE(m_Texels, "m_Texels");
    m_Texels = nullptr;
    m_Width = 0;
    m_Height = 0;
}

bool GeoRGBXTexture::Resize(int32_t width, int32_t height)
{
    // The old texels go first, even when the new size is then refused or cannot be allocated.
    FreeTexels();
    // A zero in either dimension succeeds with no block; otherwise a negative one fails.
    if (width <= 0 || height <= 0)
        return width == 0 || height == 0;
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    m_Texels = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(size_t(bytes), 16, "width*height*4 16"));
    if (m_Texels == nullptr)
        return false;
    std::memset(m_Texels, 0, size_t(bytes));
    m_Width = width;
    m_Height = height;
    return true;
}

bool GeoRGBXTexture::ReadBody(IGeoStream& stream, uint64_t size)
{
    uint32_t header[4];
    if (size < 16 || stream.Read(header, 4, 4) != 4)
        return false;
    const uint64_t bytes = uint64_t(header[0]) * uint64_t(header[1]) * 4;
    // With both dimensions at most 0x7FFFFFFF the 64-bit product cannot wrap, and size is already
    // known to be at least 16, so the subtraction cannot either.
    if (header[0] > 0x7FFFFFFFu || header[1] > 0x7FFFFFFFu || bytes > size - 16)
        return false;
    // A chunk may claim more than the stream holds: its last texel byte must
    // be there before the texels are allocated.
    if (bytes != 0)
    {
        const int64_t start = stream.Tell();
        uint8_t last = 0;
        // Seek alone proves nothing, as MemoryStream accepts positions past its end; reading the
        // byte does. The second Seek returns to the first texel.
        if (!stream.Seek(start + int64_t(bytes) - 1) || stream.Read(&last, 1, 1) != 1 || !stream.Seek(start))
            return false;
    }
    if (!Resize(int32_t(header[0]), int32_t(header[1])))
        return false;
    if (bytes != 0 && stream.Read(m_Texels, 1, size_t(bytes)) != size_t(bytes))
        return false;
    // Skips whatever the chunk holds after its texels.
    return stream.Seek(stream.Tell() + int64_t(size - 16 - bytes));
}

bool GeoRGBXTexture::ReadFromStream(IGeoStream& stream)
{
    FreeTexels();
    char identifier[4];
    uint32_t formSize = 0;
    char formType[4];
    if (stream.Read(identifier, 1, 4) != 4 || !IdentifierIs(identifier, "FORM") || !ReadU32(stream, formSize) ||
        formSize < 4 || stream.Read(formType, 1, 4) != 4 || !IdentifierIs(formType, "RTEX"))
        return false;

    // The form size counts the four type bytes just read. With the form at 0 and size 52, Tell is
    // 12 and the end is 12 - 4 + 52 = 60.
    const int64_t formEnd = stream.Tell() - 4 + int64_t(formSize);
    bool haveVersion = false;
    bool haveBody = false;
    while (stream.Tell() < formEnd)
    {
        uint32_t chunkSize = 0;
        if (formEnd - stream.Tell() < 8 || stream.Read(identifier, 1, 4) != 4 || !ReadU32(stream, chunkSize) ||
            int64_t(chunkSize) > formEnd - stream.Tell())
        {
            FreeTexels();
            return false;
        }
        const int64_t chunkEnd = stream.Tell() + int64_t(chunkSize);
        bool ok = true;
        if (IdentifierIs(identifier, "VERS"))
        {
            uint32_t version = 0;
            ok = chunkSize >= 4 && ReadU32(stream, version) && version == kVersion;
            haveVersion = ok;
        }
        else if (IdentifierIs(identifier, "BODY"))
        {
            // The version must come before the body, and a second body fails the read.
            ok = haveVersion && !haveBody && ReadBody(stream, chunkSize);
            haveBody = ok;
        }
        else
        {
            PrintConsoleMessage("Unknown block : %c%c%c%c\n", identifier[0], identifier[1], identifier[2], identifier[3]);
        }
        // Seeking to the chunk's end also steps over unread bytes of a longer VERS chunk or an
        // unknown one.
        if (!ok || !stream.Seek(chunkEnd) || !stream.IsOk())
        {
            FreeTexels();
            return false;
        }
    }
    if (!haveBody || !stream.IsOk())
    {
        FreeTexels();
        return false;
    }
    return true;
}
} // namespace Geo
