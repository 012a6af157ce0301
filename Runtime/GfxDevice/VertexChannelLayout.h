#pragma once
// Interned vertex channel layouts and the vertex declarations derived from
// them.
//
// A VertexChannelLayout is one shared description of eight channel records
// (VertexFormat.h), unique by its 32-byte key in the process-wide cache
// ("MeshVertexFormatManager"): meshes keep one, dynamic geometry uses the
// default layout of its channel mask (StaticVertexLayout), the immediate
// builder has its own. GetVertexDeclaration derives the device declaration
// for the channels a draw reads:
// - the mask keeps the layout's channels, the device's required channels
//   (GraphicsCaps::alwaysPresentVertexChannels) and the texture sets;
// - a texture set the data lacks reads the last earlier texture set it has;
// - a required channel the data lacks reads a default stream of the device
//   (GfxDevice::GetDefaultVertexBuffer, UNorm8 x 4): kind 0 (colour (1, 1,
//   1, 1), the others 0) or kind 1 (normal (0, 0, 1, 0), tangent (1, 0, 0,
//   0)), placed after the layout's streams (and a second layout's) in the
//   order the kinds are first met. AddDefaultStreamsToMeshBuffers appends
//   the matching streams to a draw.
// Declarations are made once per (mask, second layout) and layout.
//
// Layouts live until shutdown; pointers to them stay valid. Main thread.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Vertex/VertexFormat.h"

class GfxDevice;

class VertexChannelLayout
{
public:
    VertexChannelLayout(uint32_t id, const ChannelInfo* channels, bool useRenderThreadDevice);
    VertexChannelLayout(const VertexChannelLayout&) = delete;
    VertexChannelLayout& operator=(const VertexChannelLayout&) = delete;

    uint32_t GetID() const { return m_ID; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const ChannelInfo* GetChannels() const { return m_Channels; }

    // The device declaration for the channels of the mask (with a second
    // layout's streams after this one's); null without a device.
    VertexDeclaration* GetVertexDeclaration(uint32_t channelMask, const VertexChannelLayout* second = nullptr);
    // The channel records such a declaration is made from.
    ChannelLayoutKey MakeDeclarationKey(uint32_t channelMask, const VertexChannelLayout* second) const;
    // Forgets the declarations (their device is going away).
    void ForgetDeclarations() { m_Declarations.clear(); }
    size_t GetDeclarationCount() const { return m_Declarations.size(); }

private:
    struct DeclarationEntry
    {
        uint64_t key;
        VertexDeclaration* declaration;
    };

    uint32_t m_ID;
    uint32_t m_ChannelMask;
    ChannelInfo m_Channels[kShaderChannelCount];
    dynamic_array<DeclarationEntry> m_Declarations{kMemGeometry};
    bool m_UseRenderThreadDevice;
};

class VertexChannelLayoutCache
{
public:
    VertexChannelLayoutCache();
    ~VertexChannelLayoutCache();
    VertexChannelLayoutCache(const VertexChannelLayoutCache&) = delete;
    VertexChannelLayoutCache& operator=(const VertexChannelLayoutCache&) = delete;

    // The layout of these records, made (with the next id) on first use.
    VertexChannelLayout* GetLayout(const ChannelLayoutKey& key);
    // The layout of the mask's channels in default formats, one stream.
    VertexChannelLayout* GetDefaultLayout(uint32_t channelMask);
    uint32_t GetLayoutCount() const { return m_Count; }
    // Every layout forgets its declarations (a device is destroyed).
    void ForgetDeclarations();

private:
    struct Map;
    Map* m_Layouts;
    uint32_t m_Count = 0;
};

VertexChannelLayoutCache& GetVertexChannelLayoutCache();
// ForgetDeclarations on the cache when it exists (GfxDevice's destructor).
void ForgetVertexDeclarationsOfLayouts();

// A fixed channel mask whose shared default layout is fetched on first use.
// Concurrent first calls fetch the same layout, so no lock is taken.
class StaticVertexLayout
{
public:
    explicit constexpr StaticVertexLayout(uint32_t channelMask) : m_ChannelMask(channelMask) {}
    VertexChannelLayout& Get();
    uint32_t GetChannelMask() const { return m_ChannelMask; }

private:
    uint32_t m_ChannelMask;
    VertexChannelLayout* m_Layout = nullptr;
};

// Appends to streams (streamCount of them, at most maxStreams) the device's
// default streams for the channels in wanted & ~present & the device's
// required channels, sized for vertexCount vertices, in the order the
// declaration placed them.
void AddDefaultStreamsToMeshBuffers(GfxDevice& device, VertexStreamSource* streams, int32_t& streamCount,
                                    int32_t maxStreams, uint32_t vertexCount, uint32_t wanted, uint32_t present);
