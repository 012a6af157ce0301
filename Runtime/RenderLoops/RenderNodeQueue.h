#pragma once
// RenderNodeQueue: the flat list of renderers a pass draws from without
// touching the renderers again (shadow casters, depth passes): one fixed-size
// node per renderer plus a byte buffer of per-node tables (material entries,
// subset indices) that nodes address by offset, since the buffer moves when
// it grows.
//
// Nodes hold references (the renderer's custom property sheet, each material
// entry's shared data); Clear and the destructor give them back.
//
// Threads: filled on the main thread; jobs read it until the pass's fence;
// cleared on the main thread after that.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class BaseRenderer;
class CustomRenderable;
class RenderNodeQueue;
class ShaderPropertySheet;
struct BatchDrawDescriptor;
struct VertexChannelBindings;
class SharedMaterialData;

// One material slot of a node: what the pass draws with, and the value the
// material gives the pass's tag (-1 when it has none).
struct RenderNodeMaterial
{
    SharedMaterialData* sharedData;
    int32_t tagValue;
};

enum RenderNodeFlags : uint8_t
{
    kRenderNodeCanBatch = 1 << 0,
    kRenderNodeTwoSidedShadows = 1 << 1,
    kRenderNodeReceivesShadows = 1 << 2,
};

struct RenderNode
{
    typedef void (*CleanupCallback)(RenderNodeQueue& queue, int32_t nodeIndex);
    // A node that draws itself other than through its renderer (null: the
    // renderer's own draws).
    typedef void (*SingleDrawCallback)(RenderNodeQueue& queue, int32_t nodeIndex,
                                       const VertexChannelBindings& channels, int32_t subsetIndex);
    typedef void (*MultiDrawCallback)(RenderNodeQueue& queue, const BatchDrawDescriptor& descriptor,
                                      const VertexChannelBindings& channels, int32_t passCount);

    uint32_t callerValues[2];
    Matrix4x4f worldMatrix;
    uint32_t transformType;
    int32_t materialCount;
    int32_t customPropertyHash;
    int32_t reserved[2];
    Vector4f lightmapTilingOffset;
    Vector4f lightmapTilingOffsetDynamic;
    uint32_t lightmapIndices;
    int32_t rendererWord;
    int64_t probeValue;
    int32_t probeIndex;
    // The world bounds themselves: a pointer into a queue buffer would not
    // survive the buffer's growth.
    AABB worldBounds;
    uint32_t materialTableOffset;  // RenderNodeMaterial x materialCount
    uint32_t subsetTableOffset;    // int32_t x materialCount
    int32_t batchIndex;
    int32_t batchJoin;
    int32_t passCount;
    int32_t passOffset;
    uint8_t flags;
    int32_t rendererKind;
    int32_t drawOrder;
    BaseRenderer* renderer;
    ShaderPropertySheet* customProperties;  // one reference held
    CleanupCallback cleanup;
    SingleDrawCallback singleDraw;
    MultiDrawCallback multiDraw;
    // 1 for a node a custom renderable added for itself (renderer null).
    uint8_t isCustomRenderable;
    CustomRenderable* customRenderable;
};

class RenderNodeQueue
{
public:
    explicit RenderNodeQueue(int32_t label);
    ~RenderNodeQueue() { Clear(); }
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Reserves n bytes at the end of the data buffer and returns their
    // offset; the buffer grows to max(2 x capacity, new length).
    size_t AllocateBytes(size_t n);
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    size_t GetDataSize() const { return m_DataSize; }
    size_t GetDataCapacity() const { return m_DataCapacity; }
    template<class T> T* DataAt(size_t offset) { return reinterpret_cast<T*>(m_Data + offset); }
    template<class T> const T* DataAt(size_t offset) const { return reinterpret_cast<const T*>(m_Data + offset); }

    RenderNode& AddNode();
    // A node whose every field the caller writes (no clearing first).
    RenderNode& AddUninitializedNode() { return m_Nodes.push_back_uninitialized(); }
    // Room for nodes more nodes and bytes more data bytes.
    void Reserve(int32_t nodes, size_t bytes);
    int32_t GetNodeCount() const { return int32_t(m_Nodes.size()); }
    RenderNode& GetNode(int32_t index) { return m_Nodes[size_t(index)]; }
    const RenderNode& GetNode(int32_t index) const { return m_Nodes[size_t(index)]; }

    // Runs each node's clean-up callback, gives back the references the
    // nodes hold, frees both arrays.
    void Clear();

private:
    int32_t m_Label;
    dynamic_array<RenderNode> m_Nodes;
    uint8_t* m_Data = nullptr;
    size_t m_DataSize = 0;
    size_t m_DataCapacity = 0;
};
