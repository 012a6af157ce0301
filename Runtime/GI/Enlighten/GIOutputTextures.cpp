/*
 * Gives each GI system's outputs a place in shared atlas textures that the kit writes into
 * directly. CreateOutputTexture looks up the system's rectangle, gets a pointer to its first texel
 * and wraps it in an updater that a GPU texture object owns; OnOutputsWritten later ends the
 * updates and marks the atlas record dirty. Atlas textures are held by instance ID and looked up
 * again at use, as they can go away in between. The record's use count has to be given back for
 * each output, on failure as well as in the destructor.
 */
#include "Runtime/GI/Enlighten/GIOutputTextures.h"

#include <cstring>
#include <new>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kGIHideFlags = 61;
constexpr int32_t kGITextureFormat = kTexFormatRGBA32;
const char* const kGITextureSource = "Runtime/GI/Enlighten/TavixGPUTexture";

Texture2D* ResolveTexture2D(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // An ID whose object is gone, or belongs to another class, answers null, so callers can
    // recreate the texture instead of holding a dangling pointer.
    Object* object = InstanceIDToObject(instanceID);
    return object != nullptr && object->GetClassID() == kClassTexture2D ? static_cast<Texture2D*>(object) : nullptr;
}

uint8_t* TexturePixels(Texture2D& texture)
{
    SharedTextureData* data = texture.GetWritableTextureData();
    return data != nullptr && data->HasPixels() ? data->GetData().data() : nullptr;
}

// The system's mapping entries; false when the mapping lacks them.
bool FindSystemAtlas(const Hash128& guid, const EnlightenSystemInformation*& system,
                     const EnlightenSystemAtlasInformation*& atlas)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    system = mapping.GetSystemByHash(guid);
    atlas = mapping.GetSystemAtlas(system);
    return system != nullptr && atlas != nullptr;
}
} // namespace

// ---- Updaters and textures ----

TavixGPUTextureUpdater* TavixGPUTextureUpdater::Create(int32_t kind, int32_t rowPitch, int32_t width, int32_t height,
                                                       void* pixels, int32_t outputIndex)
{
    // The object is built in memory from the kit's allocator, so it has to end through Release,
    // which runs the destructor and frees it there; delete would not match.
    void* memory =
        Geo::GeoAlignedMalloc(sizeof(TavixGPUTextureUpdater), 8, kGITextureSource, __LINE__, "TavixGPUTextureUpdater");
    return memory == nullptr ? nullptr
                             : new (memory) TavixGPUTextureUpdater(kind, rowPitch, width, height, pixels, outputIndex);
}

void TavixGPUTextureUpdater::Release()
{
    this->~TavixGPUTextureUpdater();
    Geo::GeoAlignedFree(this, kGITextureSource, __LINE__, "TavixGPUTextureUpdater this");
}

void* TavixGPUTextureUpdater::GetTextureData()
{
    // With an ID set, the address is worked out anew on each call from the texture's current
    // pixels plus the byte offset, since a stored pointer would dangle once the texture or its
    // pixels go. A lost texture leaves m_Pixels null, and this test then returns null on later
    // calls. With ID 0 there is nothing to look up.
    if (m_Pixels == nullptr || m_TextureInstanceID == 0)
        return m_Pixels;
    Texture2D* texture = ResolveTexture2D(m_TextureInstanceID);
    uint8_t* pixels = texture != nullptr ? TexturePixels(*texture) : nullptr;
    m_Pixels = pixels != nullptr ? pixels + m_ByteOffset : nullptr;
    return m_Pixels;
}

// On success the texture owns the updater and releases it with itself; on a null return the caller
// still owns it.
TavixGPUTexture* TavixGPUTexture::Create(TavixGPUTextureUpdater* updater)
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(TavixGPUTexture), 8, kGITextureSource, __LINE__, "TavixGPUTexture");
    return memory == nullptr ? nullptr : new (memory) TavixGPUTexture(updater);
}

void TavixGPUTexture::Release()
{
    if (m_Updater != nullptr)
        m_Updater->Release();
    m_Updater = nullptr;
    this->~TavixGPUTexture();
    Geo::GeoAlignedFree(this, kGITextureSource, __LINE__, "TavixGPUTexture this");
}

Enlighten::IGpuTexture* TavixGPUTextureAllocator::CreateCubeMapTexture(int32_t size, int32_t)
{
    if (CreateGICubemap(size, true) == nullptr)
        ErrorString("Error allocating texture for dynamic cubemap.");
    return nullptr;
}

// ---- AtlasedSystem ----

AtlasedSystem::AtlasedSystem(const Enlighten::SystemCreateInfo& info) : CpuSystem(info)
{
    for (uint8_t& written : m_OutputWritten)
        written = 0;
}

AtlasedSystem::~AtlasedSystem()
{
    for (int32_t i = 0; i < Enlighten::kOutputCount; ++i)
    {
        // Gives back one use of the atlas record per output texture held. An output may exist
        // without a record, so both are tested.
        if (m_AtlasRecord != nullptr && m_OutputTextures[i] != nullptr)
            m_AtlasRecord->useCount.fetch_sub(1, std::memory_order_acq_rel);
        m_OutputWritten[i] = 0;
        if (m_OutputTextures[i] != nullptr)
            m_OutputTextures[i]->Release();
        m_OutputTextures[i] = nullptr;
    }
}

Enlighten::IGpuTexture* AtlasedSystem::CreateOutputTexture(Enlighten::IGpuTextureAllocator*, int32_t index, int32_t kind)
{
    Hash128 guid;
    guid.u64[0] = GetSystemGuid().a;
    guid.u64[1] = GetSystemGuid().b;
    const int32_t pitch = GetAtlasRowPitch(guid);
    GIAtlasTextures* record = nullptr;
    int32_t textureID = 0;
    size_t offset = 0;
    uint8_t* pixels = AcquireAtlasTexel(guid, record, index, &textureID, &offset);
    // Built even when no texel was found: the updater then holds null pixels and texture ID 0, and
    // its GetTextureData answers null.
    TavixGPUTextureUpdater* updater = TavixGPUTextureUpdater::Create(kind, pitch, GetOutputWidth(), GetOutputHeight(),
                                                                     pixels, index);
    TavixGPUTexture* texture = updater != nullptr ? TavixGPUTexture::Create(updater) : nullptr;
    if (texture == nullptr)
    {
        if (updater != nullptr)
            updater->Release();
        // The record can be set although the pixels are null, so its use is given back by the
        // record and not by the pixel pointer.
        if (record != nullptr)
            record->useCount.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    updater->SetAtlasTexel(textureID, offset);
    // An output that got no record must not wipe the one an earlier output stored, as the
    // destructor needs it.
    if (record != nullptr)
        m_AtlasRecord = record;
    m_OutputTextures[index] = texture;
    return texture;
}

void AtlasedSystem::OnOutputsWritten()
{
    for (int32_t i = 0; i < Enlighten::kOutputCount; ++i)
    {
        if (m_OutputWritten[i] == 0)
            continue;
        if (m_OutputTextures[i] != nullptr && m_OutputTextures[i]->GetTextureUpdater() != nullptr)
            m_OutputTextures[i]->GetTextureUpdater()->EndUpdate();
        m_OutputWritten[i] = 0;
        // Output 1 has its own atlas texture and the other outputs share texture 0, the same split
        // as in AcquireAtlasTexel. Slot 2 is marked there, when its texels are copied in.
        if (m_AtlasRecord != nullptr)
            m_AtlasRecord->dirty[i == 1 ? 1 : 0] = 1;
    }
}

// ---- Textures ----

Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t kind, const char* name)
{
    Texture2D* texture = CreateTexture2DObject(kMemBaseObject, 4);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kGIHideFlags);
    if (!texture->InitTexture(width, height, kGITextureFormat, 0, 1, -1, 0))
    {
        Object::DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetName(name);
    // Defaults for kinds not listed below: usage 0, sRGB, point filtering. Kind 2 differs in usage
    // and colour space, kind 3 in filtering as well, and kind 4 in filtering alone.
    int32_t usage = 0;
    bool srgb = true;
    bool point = true;
    switch (kind)
    {
        case 2:
            usage = 2;
            srgb = false;
            break;
        case 3:
            usage = 2;
            srgb = false;
            point = false;
            break;
        case 4:
            point = false;
            break;
        default:
            break;
    }
    texture->SetUsageMode(usage);
    texture->SetStoredColorSpace(srgb ? kTextureColorSpaceSRGB : kTextureColorSpaceLinear);
    // Order matters: the data is unshared before it is cleared, and cleared before the upload, so
    // that the texture starts out as zeros.
    texture->UnshareTextureData();
    if (uint8_t* pixels = TexturePixels(*texture))
        std::memset(pixels, 0, texture->GetTextureData()->GetData().size());
    texture->UploadTexture(true);
    if (point)
        texture->SetFilterMode(0);
    return texture;
}

Cubemap* CreateGICubemap(int32_t size, bool mipmaps)
{
    Cubemap* cubemap =
        static_cast<Cubemap*>(Object::Produce(kClassCubemap, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (cubemap == nullptr)
        return nullptr;
    cubemap->Reset();
    cubemap->AwakeFromLoad(4);
    cubemap->SetHideFlags(kGIHideFlags);
    // The 6 is the number of cube faces. On failure the half-made object is destroyed, so callers
    // get either a finished cubemap or null.
    if (!cubemap->InitTexture(size, size, kGITextureFormat, mipmaps ? kTextureCreateMipMap : 0, 6, -1, 0))
    {
        Object::DestroySingleObject(cubemap);
        return nullptr;
    }
    cubemap->SetFilterMode(2);
    cubemap->SetName("Tavix GI cubemap");
    cubemap->SetUsageMode(2);
    cubemap->SetStoredColorSpace(kTextureColorSpaceLinear);
    cubemap->UnshareTextureData();
    if (uint8_t* pixels = TexturePixels(*cubemap))
        std::memset(pixels, 0, cubemap->GetTextureData()->GetData().size());
    cubemap->UploadTexture(true);
    return cubemap;
}

int32_t GetAtlasRowPitch(const Hash128& systemGuid)
{
    const EnlightenSystemInformation* system = nullptr;
    const EnlightenSystemAtlasInformation* atlas = nullptr;
    if (!FindSystemAtlas(systemGuid, system, atlas))
        return 0;
    // The pitch is that of the whole atlas, not of the system's rectangle, so that stepping one
    // row down stays in the same column: 512 texels at four bytes each give 2048.
    return GetRowBytes(atlas->atlasSize, kGITextureFormat);
}

uint8_t* AcquireAtlasTexel(const Hash128& systemGuid, GIAtlasTextures*& record, int32_t index,
                           int32_t* textureInstanceID, size_t* byteOffset)
{
    // Cleared before any early return, so a null record tells the caller that no use was taken.
    record = nullptr;
    EnlightenRuntimeManager* runtime = GetEnlightenRuntimeManager();
    const EnlightenSystemInformation* system = nullptr;
    const EnlightenSystemAtlasInformation* atlas = nullptr;
    if (runtime == nullptr || !FindSystemAtlas(systemGuid, system, atlas))
        return nullptr;
    const int32_t size = atlas->atlasSize;
    // The system's rectangle must lie inside the atlas: the kit writes a
    // whole output there, row by row.
    const RadiosityData* data = runtime->GetDataRegistry().FindSystem(system->radiositySystemHash);
    int32_t width = 0, height = 0;
    // The sums are made in 64 bits so that a huge offset cannot wrap round and pass. In a 512
    // atlas an offset of 480 with width 32 ends at 512 and fits; width 33 is refused.
    if (data == nullptr || !Enlighten::GetTextureSize(data->systemCore, Enlighten::kTextureKindOutput, &width, &height) ||
        size <= 0 || system->atlasOffsetX < 0 || system->atlasOffsetY < 0 ||
        int64_t(system->atlasOffsetX) + width > size || int64_t(system->atlasOffsetY) + height > size)
        return nullptr;

    // From here on the caller holds a use of the record, which is why the checks that can refuse a
    // system come first.
    GIAtlasTextures& atlasRecord = runtime->AcquireAtlasRecord(atlas->atlasHash);
    const int32_t j = index == 1 ? 1 : 0;
    Texture2D* texture = ResolveTexture2D(atlasRecord.textures[j]);
    if (texture == nullptr)
    {
        texture = CreateGITexture(size, size, 3, "Tavix GI SystemTex RGBM");
        // A failed creation stores 0, which resolves to null, so the next call tries again.
        atlasRecord.textures[j] = texture != nullptr ? texture->GetInstanceID() : 0;
        atlasRecord.dirty[j] = 1;
    }
    if (index == 1)
    {
        // The directionality texture is filled along with output 1. Its texels come from the
        // system's stored data and are copied in here, not written by the kit through an updater.
        Texture2D* directionality = ResolveTexture2D(atlasRecord.textures[2]);
        if (directionality == nullptr)
            directionality = CreateGITexture(size, size, 4, "Tavix GI SystemTex Directionality");
        if (directionality != nullptr)
        {
            const Geo::GeoRGBXTexture* rgb = data->rgbxTexture;
            ImageReference destination;
            if (rgb != nullptr && rgb->GetTexels() != nullptr &&
                directionality->GetWriteImageReference(destination, 0, 0))
            {
                // Clipped to the texture: corrupt offsets never write past it.
                const ImageReference target = destination.ClipImage(system->atlasOffsetX, system->atlasOffsetY,
                                                                     rgb->GetWidth(), rgb->GetHeight());
                // Wraps the stored texels without copying them; the const_cast serves the
                // constructor, and the image is used as the blit's source.
                const ImageReference source(rgb->GetWidth(), rgb->GetHeight(), rgb->GetWidth() * 4, kGITextureFormat,
                                            const_cast<uint8_t*>(rgb->GetTexels()));
                if (target.HasData())
                    source.BlitFromRegion(0, 0, target);
            }
            atlasRecord.textures[2] = directionality->GetInstanceID();
            atlasRecord.dirty[2] = 1;
        }
    }
    // Set before the remaining failure returns, so that a caller who gets null pixels can still
    // give the use back.
    record = &atlasRecord;
    if (texture == nullptr)
        return nullptr;
    uint8_t* pixels = TexturePixels(*texture);
    if (pixels == nullptr)
        return nullptr;
    // Whole atlas rows above the rectangle plus the texels to its left: in a 512 atlas, offset
    // (16, 2) gives 2 * 2048 + 16 * 4 = 4160 bytes.
    const size_t offset = size_t(system->atlasOffsetY) * size_t(GetRowBytes(size, kGITextureFormat)) +
                          size_t(system->atlasOffsetX) * size_t(GetBytesPerPixel(kGITextureFormat));
    // The ID and offset are written on success alone, so callers should set them to 0 beforehand,
    // as CreateOutputTexture does.
    if (textureInstanceID != nullptr)
        *textureInstanceID = texture->GetInstanceID();
    if (byteOffset != nullptr)
        *byteOffset = offset;
    return pixels + offset;
}
