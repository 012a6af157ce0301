/*
 * Recycles temporary render textures so that repeated requests with equal properties need not
 * create new ones. GetTempBuffer looks for a matching free texture or makes one and records its ID
 * as taken; ReleaseTempBuffer moves it to the free side with a stamp, and GarbageCollect destroys
 * free textures that went unused too long. Free textures are held twice, in a circular list in
 * release order and in two parallel arrays scanned by key, and both must hold the same entries
 * between calls. Textures are stored by instance ID, so one destroyed elsewhere simply stops
 * resolving.
 */
#include "Runtime/Textures/TempBufferPool.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
constexpr int32_t kHiddenAndNeverSaved = 61;
constexpr int32_t kFreeEntrySize = 32;
constexpr int32_t kFreeEntryBubble = 32768;

TempBufferPool* s_Pool = nullptr;

RenderTexture* Resolve(InstanceID id)
{
    return dynamic_object_cast<RenderTexture>(FindLiveObject(id));
}

// The match key of a texture's properties: equal properties give equal
// keys (different ones rarely do; a request still compares the texture).
uint64_t MatchKey(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat, int32_t dimension,
                  bool sRGB, int32_t antiAliasing, uint8_t creationOption)
{
    // The size as it stands, the small properties packed and spread by one
    // multiply: equal properties give equal keys, and the match never
    // relies on the key alone.
    const uint64_t size = uint64_t(uint32_t(width)) | (uint64_t(uint32_t(height)) << 32);
    // Each property has its own bit range: depth format 0-7, colour format 8-23, dimension 24-31,
    // sRGB 32, samples 40-47, creation option 48-55. The narrow unsigned casts keep a negative
    // value from spreading its sign bits over the neighbours.
    const uint64_t small = uint64_t(uint8_t(depthFormat)) | (uint64_t(uint16_t(colorFormat)) << 8) |
                           (uint64_t(uint8_t(dimension)) << 24) | (uint64_t(sRGB) << 32) |
                           (uint64_t(uint8_t(antiAliasing)) << 40) | (uint64_t(creationOption) << 48);
    // The multiplier is odd, so for one size two different packed values cannot give the same key;
    // a collision needs different sizes or a value cut off by the casts.
    return size ^ (small * 0x9E3779B97F4A7C15ull);
}

uint64_t MatchKey(const RenderTexture& texture)
{
    return MatchKey(texture.GetWidth(), texture.GetHeight(), texture.GetDepthFormat(), texture.GetColorFormat(),
                    texture.GetDimension(), texture.GetSRGBReadWrite(), texture.GetAntiAliasing(),
                    texture.GetCreationOption());
}

bool IsValidAntiAliasing(int32_t samples)
{
    return samples == 1 || samples == 2 || samples == 4 || samples == 8;
}

// The size that a request below 1 stands for: the current camera's pixel
// size, divided by -n for a request of -n.
bool CameraRelativeSize(int32_t& width, int32_t& height)
{
    // Fails, with width and height unchanged, when no camera function is installed or it reports
    // no size.
    const RenderCameraSeams& cameras = Seam<RenderCameraSeams>();
    int32_t cameraWidth = 0;
    int32_t cameraHeight = 0;
    if (cameras.getCurrentCameraPixelSize == nullptr ||
        !cameras.getCurrentCameraPixelSize(&cameraWidth, &cameraHeight))
        return false;
    // -INT_MIN does not fit: such a request is one pixel's share.
    auto share = [](int32_t size, int32_t requested) {
        // For a camera 1920 wide, 0 and -1 give 1920, -2 gives 960, and -4000 divides to 0 and is
        // raised to 1.
        if (requested >= 0)
            return size;
        // At least a pixel: a texture cannot be smaller, and a request for
        // 0 would never match the texture it made.
        return requested == INT32_MIN ? 1 : std::max(1, size / -requested);
    };
    width = share(cameraWidth, width);
    height = share(cameraHeight, height);
    return true;
}
}

TempBufferPool::TempBufferPool()
    : m_Entries("mempoolalloc", kFreeEntrySize, kFreeEntryBubble, kMemPoolAlloc, 16)
    , m_FreeKeys(kMemPoolAlloc)
    , m_FreeEntries(kMemPoolAlloc)
    , m_Taken(kMemPoolAlloc)
{
    // The block pool hands out blocks of kFreeEntrySize bytes, so a change to FreeEntry has to
    // change that constant too.
    static_assert(sizeof(FreeEntry) == kFreeEntrySize);
    // An empty list is the sentinel linked to itself, so inserting and unlinking need no null
    // checks.
    m_Free.previous = &m_Free;
    m_Free.next = &m_Free;
}

// Gives back the list entries but leaves the textures themselves alone; ReleaseAll is what
// destroys them.
TempBufferPool::~TempBufferPool()
{
    while (m_Free.next != &m_Free)
        Unlink(m_Free.next);
    m_FreeKeys.clear();
    m_FreeEntries.clear();
}

// Frees the entry, so callers read what they need from it first. The key and entry arrays are not
// touched: each caller brings them back in step itself.
void TempBufferPool::Unlink(FreeEntry* entry)
{
    entry->previous->next = entry->next;
    entry->next->previous = entry->previous;
    m_Entries.Deallocate(entry);
    --m_FreeCount;
}

void TempBufferPool::AddTaken(InstanceID texture)
{
    // m_Taken is sorted and free of duplicates, which the binary search in ReleaseTempBuffer
    // relies on.
    InstanceID* at = std::lower_bound(m_Taken.begin(), m_Taken.end(), texture);
    if (at != m_Taken.end() && *at == texture)
        return;
    // Kept as an index because the resize may move the storage and leave the pointer dangling.
    const size_t index = size_t(at - m_Taken.begin());
    m_Taken.resize_uninitialized(m_Taken.size() + 1);
    // Adding 5 to {3, 9}: index 1, new size 3, so one ID moves up to make room.
    std::memmove(m_Taken.data() + index + 1, m_Taken.data() + index, (m_Taken.size() - 1 - index) * sizeof(InstanceID));
    m_Taken[index] = texture;
}

// Returns the first slot at or after from that holds the key, or the array's size when there is
// none, which ends the caller's loop.
size_t TempBufferPool::FindFreeKey(uint64_t key, size_t from) const
{
    const uint64_t* keys = m_FreeKeys.data();
    const size_t count = m_FreeKeys.size();
    size_t at = from;
    // One branch per four keys: the scan's cost was its per-step branch.
    for (; at + 4 <= count; at += 4)
    {
        // Joined with | rather than || so that all four comparisons run without branches between
        // them. A hit only stops this loop; the next one finds the exact slot and also covers the
        // last one to three keys.
        if (((keys[at] == key) | (keys[at + 1] == key) | (keys[at + 2] == key) | (keys[at + 3] == key)) != 0)
            break;
    }
    for (; at < count; ++at)
    {
        if (keys[at] == key)
            return at;
    }
    return count;
}

// Both arrays close the gap at the same slot, so a key and its entry keep the same index. Shifting
// instead of swapping in the last slot preserves release order.
void TempBufferPool::RemoveFreeSlot(size_t slot)
{
    const size_t after = m_FreeKeys.size() - slot - 1;
    std::memmove(m_FreeKeys.data() + slot, m_FreeKeys.data() + slot + 1, after * sizeof(uint64_t));
    std::memmove(m_FreeEntries.data() + slot, m_FreeEntries.data() + slot + 1, after * sizeof(FreeEntry*));
    m_FreeKeys.resize_uninitialized(m_FreeKeys.size() - 1);
    m_FreeEntries.resize_uninitialized(m_FreeEntries.size() - 1);
}

void TempBufferPool::DestroyTexture(InstanceID texture)
{
    if (Object* object = FindLiveObject(texture))
        Object::DestroySingleObject(object);
}

RenderTexture* TempBufferPool::GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat,
                                             int32_t colorFormat, uint32_t options, int32_t readWrite,
                                             int32_t antiAliasing)
{
    const bool haveDevice = IsGfxDevice();
    const int32_t hdrFormat = haveDevice ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : 2;
    // Formats 9 and 7 are replaced by the device's defaults before the key is built, so such a
    // request also matches a texture made with the concrete format.
    if (colorFormat == 9)
        colorFormat = hdrFormat;
    else if (colorFormat == 7)
        colorFormat = haveDevice ? GetGfxDevice().GetDefaultRenderTextureFormat() : 0;
    // Render textures read and write sRGB only in linear rendering (their
    // setter drops the flag otherwise), so the match uses the flag as they
    // keep it: an sRGB request in gamma rendering must find its texture
    // again.
    const bool linear = GetActiveColorSpace() == 1;
    const bool sRGB = (readWrite == kTempBufferReadWriteSRGB || (readWrite == kTempBufferReadWriteDefault && linear)) &&
                      colorFormat != hdrFormat && linear;

    const bool cube = (options & kTempBufferCubeMap) != 0;
    if (width < 1 || height < 1)
    {
        // Cube maps have no camera-relative size, so a cube request below 1 is refused.
        if (cube || !CameraRelativeSize(width, height))
            return nullptr;
    }
    if (!IsValidAntiAliasing(antiAliasing))
        return nullptr;
    if (cube && (width != height || !IsPowerOfTwoSize(width)))
        return nullptr;
    const int32_t dimension = cube ? kTextureDimensionCube : kTextureDimension2D;
    const uint8_t creationOption = (options & kTempBufferCreationFlag) ? 1 : 0;
    // Not part of the match: one texture can serve both kinds of request, and the flag is set anew
    // on each reuse.
    const bool discard = (options & kTempBufferContentsNotKept) != 0;

    const uint64_t key = MatchKey(width, height, depthFormat, colorFormat, dimension, sRGB, antiAliasing,
                                  creationOption);
    // A slot that fails the full comparison is passed over by resuming the scan one further on.
    for (size_t slot = FindFreeKey(key, 0); slot < m_FreeKeys.size(); slot = FindFreeKey(key, slot + 1))
    {
        FreeEntry* entry = m_FreeEntries[slot];
        RenderTexture* texture = Resolve(entry->texture);
        // The key dates from the release, so the texture may have been changed or destroyed since.
        // A stale entry stays listed until GarbageCollect ages it out.
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat ||
            texture->GetColorFormat() != colorFormat || texture->GetDimension() != dimension ||
            texture->GetSRGBReadWrite() != sRGB || texture->GetAntiAliasing() != antiAliasing ||
            texture->GetCreationOption() != creationOption || texture->GetWidth() != width ||
            texture->GetHeight() != height)
            continue;
        // The ID is read from the entry before Unlink frees it.
        AddTaken(entry->texture);
        RemoveFreeSlot(slot);
        Unlink(entry);
        GLTextureSettings& settings = texture->GetSettings();
        // Sampling settings are not part of the match, so whatever the previous user left is
        // overwritten here.
        settings.m_FilterMode = 1;
        settings.m_Aniso = 0;
        settings.m_MipBias = 0.0f;
        settings.m_WrapMode = 1;
        texture->ApplySettings();
        texture->SetDiscardFlag(discard);
        if (discard)
            RenderTexture::DiscardContents(texture, true, true);
        return texture;
    }

    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(kClassRenderTexture, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    ++m_CreatedCount;
    texture->Reset();
    texture->SetHideFlags(kHiddenAndNeverSaved);
    texture->SetName(FormatString("TempBuffer %d %ix%i", m_CreatedCount, width, height).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetCreationOption(creationOption);
    // The properties are all set before this call, so the texture awakens with its final
    // description.
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // A request that wants its contents kept gets its surface created at once; with discard,
    // Create is not called here.
    if (!discard)
        texture->Create();
    AddTaken(texture->GetInstanceID());
    return texture;
}

void TempBufferPool::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const InstanceID id = texture->GetInstanceID();
    // Only IDs now handed out are accepted, so releasing the same texture twice ends in the error
    // below instead of listing it as free twice.
    InstanceID* taken = std::lower_bound(m_Taken.begin(), m_Taken.end(), id);
    if (taken == m_Taken.end() || *taken != id)
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", id);
        return;
    }
    // Allocated before the ID leaves m_Taken, so a failure changes nothing and the release can be
    // repeated.
    FreeEntry* entry = static_cast<FreeEntry*>(m_Entries.AllocateBlock());
    if (entry == nullptr)
        return; // logged by the block pool; the texture stays taken
    std::memmove(taken, taken + 1, size_t(m_Taken.end() - taken - 1) * sizeof(InstanceID));
    m_Taken.resize_uninitialized(m_Taken.size() - 1);
    entry->stamp = m_FrameCounter;
    entry->texture = id;
    // Computed from the texture as it is now: if its user changed a property, it is filed under
    // the new value.
    entry->key = MatchKey(*texture);
    // Linked in just before the sentinel, which leaves the longest-unused entry at m_Free.next.
    entry->next = &m_Free;
    entry->previous = m_Free.previous;
    m_Free.previous->next = entry;
    m_Free.previous = entry;
    m_FreeKeys.push_back(entry->key);
    m_FreeEntries.push_back(entry);
    ++m_FreeCount;
}

void TempBufferPool::GarbageCollect(int32_t maxAge)
{
    ++m_FrameCounter;
    // The arrays are rebuilt in place from the list: kept counts the survivors and serves as the
    // next slot to write.
    size_t kept = 0;
    for (FreeEntry* entry = m_Free.next; entry != &m_Free;)
    {
        // Read now, because Unlink may free this entry below.
        FreeEntry* next = entry->next;
        const int32_t age = m_FrameCounter - entry->stamp;
        // Age counts calls of this method. Released at counter 10 with maxAge 2, a texture
        // survives the calls that reach 11 and 12 and goes at 13. A stamp ahead of the counter
        // counts as expired.
        if (age > maxAge || age < 0)
        {
            const InstanceID texture = entry->texture;
            Unlink(entry);
            DestroyTexture(texture);
        }
        else
        {
            m_FreeKeys[kept] = entry->key;
            m_FreeEntries[kept++] = entry;
        }
        entry = next;
    }
    m_FreeKeys.resize_uninitialized(kept);
    m_FreeEntries.resize_uninitialized(kept);
}

void TempBufferPool::ReleaseAll()
{
    // Emptied before any texture goes, so that nothing destroyed on the way
    // finds itself still listed.
    dynamic_array<InstanceID> taken(kMemPoolAlloc);
    taken = std::move(m_Taken);
    // These textures are still in their users' hands, so pointers obtained from GetTempBuffer must
    // not be used after this.
    for (InstanceID texture : taken)
        DestroyTexture(texture);
    m_FreeKeys.clear();
    m_FreeEntries.clear();
    // Takes the head afresh each time instead of remembering a next entry, so the loop does not
    // depend on the list staying unchanged while a texture is destroyed.
    while (m_Free.next != &m_Free)
    {
        const InstanceID texture = m_Free.next->texture;
        Unlink(m_Free.next);
        DestroyTexture(texture);
    }
}

int32_t TempBufferDepthFormatFromBits(int32_t depthBits)
{
    // 0 bits give 0, 1 to 16 give 1, and more, such as 24, give 2.
    return depthBits <= 0 ? 0 : (depthBits <= 16 ? 1 : 2);
}

TempBufferPool* GetTempBufferPool()
{
    return s_Pool;
}

void CreateTempBufferPool()
{
    if (s_Pool == nullptr)
        s_Pool = TAVIX_NEW(TempBufferPool, kMemRenderer)();
}

void DestroyTempBufferPool()
{
    if (s_Pool == nullptr)
        return;
    TAVIX_DELETE(s_Pool, kMemRenderer);
    // Cleared so that GetTempBufferPool returns null from here on and CreateTempBufferPool can
    // make a new pool.
    s_Pool = nullptr;
}
