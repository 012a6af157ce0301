/*
 * Interns channel layouts by their records and derives from each the device declarations for the
 * channels a draw reads. The cache's map owns the layouts, and each layout keeps its own sorted
 * list of declarations. A miss there builds a full set of channel records, filling gaps from
 * earlier texture sets or default streams, and asks the device for the declaration.
 * AddDefaultStreamsToMeshBuffers must append streams in the order MakeDeclarationKey numbered
 * them, so both walk the channels upwards and share DefaultStreamKind.
 */
#include "Runtime/GfxDevice/VertexChannelLayout.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Default streams read as UNorm8 x 4: per channel the stream kind and the
// byte offset into its 8-byte vertex.
int32_t DefaultStreamKind(int32_t channel)
{
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
}
uint8_t DefaultStreamOffset(int32_t channel)
{
    switch (channel)
    {
        case kShaderChannelVertex: return 4;
        case kShaderChannelNormal: return 0;
        case kShaderChannelColor: return 0;
        case kShaderChannelTangent: return 4;
        default: return 4; // texture sets
    }
}

// 1 + the highest stream of the present channels (1 when none is).
uint32_t FirstFreeStream(const ChannelInfo* channels, uint32_t mask)
{
    // Channels in streams 0 and 2 give 3, so a gap at stream 1 is not handed out. The loop ends
    // once bit c lies above the mask's highest bit.
    uint32_t streams = 0;
    for (int32_t c = 0; c < kShaderChannelCount && (1u << c) <= mask; ++c)
        if (channels[c].dimension != 0)
            streams = std::max<uint32_t>(streams, channels[c].stream + 1u);
    return std::max<uint32_t>(streams, 1);
}

uint32_t RequiredChannels() { return GetGraphicsCaps().alwaysPresentVertexChannels; }

RuntimeStatic<VertexChannelLayoutCache> s_LayoutCache(kMemDefault, 16, "MeshVertexFormatManager", "Managers",
                                                      kRuntimeStaticCreateAtInitialize);
} // namespace

VertexChannelLayout::VertexChannelLayout(uint32_t id, const ChannelInfo* channels, bool useRenderThreadDevice)
    : m_ID(id), m_ChannelMask(0), m_UseRenderThreadDevice(useRenderThreadDevice)
{
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        m_Channels[c] = channels[c];
        if (channels[c].dimension != 0)
            m_ChannelMask |= 1u << c;
    }
}

ChannelLayoutKey VertexChannelLayout::MakeDeclarationKey(uint32_t mask, const VertexChannelLayout* second) const
{
    const uint32_t required = RequiredChannels();
    // Channels neither present, required nor texture sets are never fed
    // (GetVertexDeclaration keys by the same restriction).
    mask &= m_ChannelMask | required | kTexCoordChannelsMask;
    // 1.
    uint32_t next = FirstFreeStream(m_Channels, m_ChannelMask);
    // 2. A second layout's streams follow this one's.
    ChannelInfo secondChannels[kShaderChannelCount] = {};
    if (second != nullptr)
    {
        for (int32_t c = 0; c < kShaderChannelCount; ++c)
        {
            secondChannels[c] = second->m_Channels[c];
            // With this layout in streams 0 and 1, next is 2 and the second layout's stream 0
            // becomes 2.
            if (secondChannels[c].dimension != 0)
                secondChannels[c].stream = uint8_t(secondChannels[c].stream + next);
        }
        next += FirstFreeStream(second->m_Channels, second->m_ChannelMask);
    }
    // 3.
    ChannelLayoutKey key{};
    int32_t kindStream[2] = {-1, -1};
    const ChannelInfo* lastTexCoord = nullptr;
    // 4.
    for (int32_t c = 0; c < kShaderChannelCount && (1u << c) <= mask; ++c)
    {
        const ChannelInfo* source = m_Channels[c].dimension != 0 ? &m_Channels[c] : nullptr;
        // Where both layouts have the channel, the second one's record wins.
        if (second != nullptr && secondChannels[c].dimension != 0)
            source = &secondChannels[c];
        const bool texCoord = ((1u << c) & kTexCoordChannelsMask) != 0;
        // Noted before the mask test, so a set the draw does not read can still stand in for a
        // later one: with only TEXCOORD present and only TEXCOORD1 asked for, TEXCOORD1 gets
        // TEXCOORD's record.
        if (texCoord && source != nullptr)
            lastTexCoord = source;
        if ((mask & (1u << c)) == 0)
            continue;
        // The order of choice is own data, an earlier texture set, then a default stream. A
        // channel with none of these keeps its zeroed record, whose dimension 0 means absent.
        if (source != nullptr)
            key.channels[c] = *source;
        else if (texCoord && lastTexCoord != nullptr)
            key.channels[c] = *lastTexCoord;
        else if ((required & (1u << c)) != 0)
        {
            const int32_t kind = DefaultStreamKind(c);
            // With next at 1 and normal, colour and tangent missing but required, normal takes
            // stream 1 at offset 0, colour stream 2 at offset 0, and tangent shares stream 1 at
            // offset 4.
            if (kindStream[kind] < 0)
                kindStream[kind] = int32_t(next++);
            key.channels[c].stream = uint8_t(kindStream[kind]);
            key.channels[c].offset = DefaultStreamOffset(c);
            key.channels[c].format = kChannelFormatColor;
            key.channels[c].dimension = 4;
        }
    }
    return key;
}

VertexDeclaration* VertexChannelLayout::GetVertexDeclaration(uint32_t mask, const VertexChannelLayout* second)
{
    // 1-2.
    mask &= m_ChannelMask | RequiredChannels() | kTexCoordChannelsMask;
    // The mask fills the low half and the second layout's ID the high half: mask 0x5 with ID 3
    // gives 0x300000005. A high half of 0 stands for no second layout.
    const uint64_t key = uint64_t(mask) | (uint64_t(second != nullptr ? second->m_ID : 0) << 32);
    // 3.
    DeclarationEntry* found = std::lower_bound(m_Declarations.begin(), m_Declarations.end(), key,
                                               [](const DeclarationEntry& e, uint64_t k) { return e.key < k; });
    if (found != m_Declarations.end() && found->key == key)
        return found->declaration;
    // 4. Made by the device that will draw with it.
    GfxDevice* device = m_UseRenderThreadDevice ? GetUncheckedRealGfxDevice() : GetUncheckedGfxDevice();
    // Nothing is stored here, so a later call with a device can still make the declaration.
    if (device == nullptr)
        return nullptr;
    VertexDeclaration* declaration = device->GetVertexDeclaration(MakeDeclarationKey(mask, second));
    // Inserting where lower_bound stopped keeps the array sorted, which the search relies on. The
    // index is taken before the insertion can move the storage.
    const size_t at = size_t(found - m_Declarations.begin());
    m_Declarations.insert(at, DeclarationEntry{key, declaration});
    return declaration;
}

struct VertexChannelLayoutCache::Map
{
    // Map nodes stay put as others are added, which keeps the layout pointers handed out valid.
    std::map<ChannelLayoutKey, VertexChannelLayout, std::less<ChannelLayoutKey>,
             StlAllocator<std::pair<const ChannelLayoutKey, VertexChannelLayout>, kMemGeometry>>
        layouts;
};

VertexChannelLayoutCache::VertexChannelLayoutCache() : m_Layouts(TAVIX_NEW(Map, kMemGeometry)()) {}

VertexChannelLayoutCache::~VertexChannelLayoutCache() { TAVIX_DELETE(m_Layouts, kMemGeometry); }

VertexChannelLayout* VertexChannelLayoutCache::GetLayout(const ChannelLayoutKey& key)
{
    auto found = m_Layouts->layouts.find(key);
    if (found != m_Layouts->layouts.end())
        return &found->second;
    // Counted up first, so the cache's IDs start at 1 and 0 stays free for "no second layout" in
    // the declaration keys.
    ++m_Count;
    auto made = m_Layouts->layouts.emplace(std::piecewise_construct, std::forward_as_tuple(key),
                                           std::forward_as_tuple(m_Count, key.channels, false));
    return &made.first->second;
}

VertexChannelLayout* VertexChannelLayoutCache::GetDefaultLayout(uint32_t channelMask)
{
    ChannelLayoutKey key{};
    BuildDefaultChannelInfos(channelMask, kDefaultChannelFormats, key.channels);
    return GetLayout(key);
}

void VertexChannelLayoutCache::ForgetDeclarations()
{
    for (auto& entry : m_Layouts->layouts)
        entry.second.ForgetDeclarations();
}

VertexChannelLayoutCache& GetVertexChannelLayoutCache() { return *s_LayoutCache.GetOrCreate(); }

void ForgetVertexDeclarationsOfLayouts()
{
    // The test keeps a device's destruction from creating the cache just to clear it.
    if (s_LayoutCache.Exists())
        s_LayoutCache->ForgetDeclarations();
}

VertexChannelLayout& StaticVertexLayout::Get()
{
    // The release store pairs with the acquire load, so a thread that sees the pointer also sees
    // the finished layout.
    std::atomic_ref<VertexChannelLayout*> cached(m_Layout);
    VertexChannelLayout* layout = cached.load(std::memory_order_acquire);
    if (layout == nullptr)
    {
        layout = GetVertexChannelLayoutCache().GetDefaultLayout(m_ChannelMask);
        cached.store(layout, std::memory_order_release);
    }
    return *layout;
}

// The layouts' own streams must already be counted in streamCount, so that the appended ones land
// on the numbers the declaration gave them.
void AddDefaultStreamsToMeshBuffers(GfxDevice& device, VertexStreamSource* streams, int32_t& streamCount,
                                    int32_t maxStreams, uint32_t vertexCount, uint32_t wanted, uint32_t present)
{
    // Wanted 0x7, present 0x1 and required 0x6 leave 0x6, normal and colour.
    const uint32_t missing = wanted & ~present & RequiredChannels();
    bool added[2] = {false, false};
    for (int32_t c = 0; c < kShaderChannelCount && (1u << c) <= missing; ++c)
    {
        if ((missing & (1u << c)) == 0)
            continue;
        const int32_t kind = DefaultStreamKind(c);
        if (added[kind] || streamCount >= maxStreams)
            continue;
        added[kind] = true;
        uint32_t stride = 0;
        VertexBuffer* buffer = device.GetDefaultVertexBuffer(kind, vertexCount, &stride);
        streams[streamCount].buffer = buffer;
        streams[streamCount].stride = stride;
        ++streamCount;
    }
}
