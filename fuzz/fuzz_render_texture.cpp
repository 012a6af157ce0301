// Stored render textures: any bytes read as a RenderTexture through one of
// the three reads (plain, byte-swapped, versioned under the class's own
// type tree), awakened, created on the recording device, made the active
// target, grabbed into and released. The first input byte picks the read
// (bits 0-1) and the device's capabilities (bit 2 multisampling, 3
// resolving by itself, 4 native depth textures and shadow maps, 5 sampled
// depth of colour targets, 6 a maximum render-texture size of 3, 7
// mip-mapped render textures); the second the dimension (2D, volume, cube
// map). A created texture has its surfaces within the maximum size and its
// memory counted exactly; a refused or released one counts nothing.

#include <cstdint>
#include <cstdlib>

#include "TextureFuzzSupport.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
TypeTree* s_Tree = nullptr;

void TearDown()
{
    delete s_Tree;
    s_Tree = nullptr;
    StopTextureFuzzEngine();
}

void SetUp()
{
    StartTextureFuzzEngine();
    Object* object = Object::Produce(kClassRenderTexture, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    s_Tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*object, *s_Tree, 0);
    Object::DestroySingleObject(object);
    std::atexit(&TearDown);
}

void SetCaps(uint8_t selector)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderTextures = true;
    caps.hasRenderToCubemap = caps.has3DTexture = caps.hasRenderTo3D = true;
    caps.npotRenderTextures = kNPOTFull;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    caps.hasMultiSample = (selector & 4) != 0;
    caps.hasMultiSampleAutoResolve = (selector & 8) != 0;
    caps.hasNativeDepthTexture = caps.hasNativeShadowMap = (selector & 16) != 0;
    caps.hasSampledDepthOfColorRT = (selector & 32) != 0;
    caps.maxRenderTextureSize = (selector & 64) != 0 ? 3 : 4096;
    caps.hasMipMappedRenderTextures = (selector & 128) != 0;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 3)
        return 0;
    SetCaps(data[0]);
    static const int32_t kDimensions[3] = {2, 3, 4};
    GfxDevice& device = *TextureFuzzDevice();

    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(kClassRenderTexture, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->SetDimension(kDimensions[data[1] % 3]);
    ReadObjectAs(*texture, *s_Tree, data + 2, size - 2, (data[0] & 3) % 3);
    texture->AwakeFromLoad(kDidLoadFromDisk);

    if (texture->Create())
    {
        const int32_t maxSize = GetGraphicsCaps().maxRenderTextureSize;
        if (texture->GetColorSurface() == nullptr || texture->GetDepthSurface() == nullptr ||
            texture->GetWidth() > maxSize || texture->GetHeight() > maxSize ||
            device.GetFrameStats().GetRenderTextureBytes() !=
                ComputeRenderTextureMemorySize(texture->GetWidth(), texture->GetHeight(), texture->GetColorFormat(),
                                               texture->GetDepthFormat(), texture->GetDimension(),
                                               texture->GetVolumeDepth(), texture->GetMipMap(),
                                               texture->GetAntiAliasing()))
            abort();
        if (RenderTexture::SetActive(texture, int32_t(data[1]) - 128) && RenderTexture::GetActive(0) != texture)
            abort();
        texture->GrabPixels(int32_t(data[1]) - 200, -3, 1 << 20, 17);
        RenderTexture::DiscardContents(texture, true, true);
    }
    else if (texture->IsCreated() || device.GetFrameStats().GetRenderTextureBytes() != 0)
        abort();
    Object::DestroySingleObject(texture);
    if (device.GetFrameStats().GetRenderTextureBytes() != 0 || RenderTexture::GetActive(0) != nullptr)
        abort();
    return 0;
}
