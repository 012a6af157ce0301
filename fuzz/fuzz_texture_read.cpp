// Stored textures: any bytes read as a Texture2D, Cubemap or Texture3D
// through one of the three reads (plain, byte-swapped, versioned under the
// class's own type tree), then awakened, which uploads it to a recording
// device that touches every byte it is handed. The first input byte picks
// the class (bits 0-1), the read (bits 2-3) and restricted non-power-of-two
// support (bit 4); the rest is the object. A texture comes out consistent
// (pixels that hold every level of every image it claims) or without
// pixels; then pixel reads, a mip rebuild and a second upload run on it.
// Streamed pixels are not followed: the input's path is dropped, so no run
// reads another file.

#include <cstdint>
#include <cstdlib>

#include "TextureFuzzSupport.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
const ClassID kClasses[3] = {kClassTexture2D, kClassCubemap, kClassTexture3D};
TypeTree* s_Trees[3];

void TearDown()
{
    for (TypeTree*& tree : s_Trees)
    {
        delete tree;
        tree = nullptr;
    }
    StopTextureFuzzEngine();
}

void SetUp()
{
    StartTextureFuzzEngine();
    GetGraphicsCaps().has3DTexture = true;
    for (int i = 0; i < 3; ++i)
    {
        Object* object = Object::Produce(kClasses[i], kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        s_Trees[i] = new TypeTree(kMemTypeTree);
        GenerateTypeTree(*object, *s_Trees[i], 0);
        Object::DestroySingleObject(object);
    }
    std::atexit(&TearDown);
}

void CheckTexture2D(Texture2D& texture)
{
    const SharedTextureData* data = texture.GetTextureData();
    if (data != nullptr && data->HasPixels())
    {
        const int32_t format = data->GetFormat();
        if (data->GetData().size() < data->GetImagesByteSize() ||
            CalculateImageMipMapSize(data->GetWidth(), data->GetHeight(), format, data->GetMipCount()) >
                uint32_t(data->GetImageSize()) ||
            data->GetImageCount() != (texture.GetDimension() == kTextureDimensionCube ? 6 : 1))
            abort();
    }
    ColorRGBA32 colors[4];
    texture.GetPixels32(0, 0, 2, 2, 0, colors, 0);
    texture.GetPixelBilinear(0, 0.3f, 0.7f);
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    texture.SetPixels(1, 1, 1, 1, 1, &white, texture.GetMipmapCount() - 1, 0);
    texture.Apply(true, false);
}

void CheckTexture3D(Texture3D& texture)
{
    if (texture.GetPixels() != nullptr &&
        CalculateVolumeMipMapSize(texture.GetDataWidth(), texture.GetDataHeight(), texture.GetDepth(),
                                  texture.GetFormat(), texture.GetMipmapCount()) > texture.GetDataSize())
        abort();
    texture.Apply(true);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int32_t which = (data[0] & 3) % 3;
    const int32_t kind = ((data[0] >> 2) & 3) % 3;
    GetGraphicsCaps().npotTextures = (data[0] & 16) != 0 ? kNPOTRestricted : kNPOTFull;

    Object* object = Object::Produce(kClasses[which], kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    ReadObjectAs(*object, *s_Trees[which], data + 1, size - 1, kind);
    if (which == 2)
    {
        Texture3D& texture = static_cast<Texture3D&>(*object);
        texture.AwakeFromLoad(kDidLoadFromDisk);
        CheckTexture3D(texture);
    }
    else
    {
        Texture2D& texture = static_cast<Texture2D&>(*object);
        texture.SetStreamData(StreamingInfo());
        texture.AwakeFromLoad(kDidLoadFromDisk);
        CheckTexture2D(texture);
    }
    Object::DestroySingleObject(object);
    return 0;
}
