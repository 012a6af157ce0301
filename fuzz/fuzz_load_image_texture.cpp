// LoadImageIntoTexture over any bytes, into a Texture2D on a recording
// device that touches every byte it is handed. The first input byte picks
// the texture's starting state (bit 0: mip chain, bit 1: RGB24 instead of
// ARGB32), compress (bit 2), S3TC support (bit 3) and mark non-readable
// (bit 4); the rest is the file. Whatever the bytes, the texture ends with
// pixels that hold its whole level chain (or none when made non-readable)
// and the answer is false only for the compressed path.

#include <cstdint>
#include <cstdlib>

#include "TextureFuzzSupport.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/LoadImageIntoTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
void SetUp()
{
    StartTextureFuzzEngine();
    std::atexit(&StopTextureFuzzEngine);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        SetUp();
        ready = true;
    }
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    GetGraphicsCaps().hasS3TCCompression = (flags & 8) != 0;
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->InitTexture(4, 4, (flags & 2) ? kTexFormatRGB24 : kTexFormatARGB32, (flags & 1) ? kTextureCreateMipMap : 0,
                         1, -1, 0);
    const bool compress = (flags & 4) != 0, nonReadable = (flags & 16) != 0;
    const bool loaded = LoadImageIntoTexture(*texture, data + 1, size - 1, compress, nonReadable);
    if (!loaded && !(compress && GetGraphicsCaps().hasS3TCCompression))
        abort();
    const SharedTextureData* pixels = texture->GetTextureData();
    if (pixels != nullptr)
    {
        const uint64_t needed = CalculateImageMipMapSize(texture->GetDataWidth(), texture->GetDataHeight(),
                                                         texture->GetTextureFormat(), texture->GetMipmapCount());
        if (pixels->GetData().size() < needed)
            abort();
    }
    Object::DestroySingleObject(texture);
    return 0;
}
