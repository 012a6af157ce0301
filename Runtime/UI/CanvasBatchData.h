#pragma once
// What a canvas draws with: the batches and sub-batches of its last build,
// the vertex and index buffers they index, and the records the build's jobs
// pass to each other.
//
// A build (CanvasBatchJobs.h) expands the canvas's render entries into one
// CanvasBatchEntry per drawn entry and material/sub-mesh pair, sorts them
// (SortCanvasBatchEntries) so that entries that overlap keep their hierarchy
// order while the rest group by material and texture, and walks the sorted
// entries into batches (one material) of sub-batches (one texture, texture
// mode and clip rectangle, at most 65535 vertices), with one property sheet
// and one draw call each (BuildCanvasBatches). The geometry job then writes
// every entry's vertices and indices straight into the mapped buffers.
//
// Threads: the sort and build run on one job each, over data only that job
// touches; the owning canvas reads its batch data only after waiting for
// the build (WaitForCanvasBatchBuild).

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mesh/SharedMeshData.h"

class GfxBuffer;
class ShaderPropertySheet;
class VertexChannelLayout;
class VertexDeclaration;

namespace UI
{
// One visible pair of a render entry and one of its material/sub-mesh
// pairs; a nested canvas's marker entry gives exactly one.
struct CanvasBatchEntry
{
    int32_t material;
    int32_t texture;
    SharedMeshData* sharedMesh;  // one reference of its own while the build runs
    SubMesh subMesh;
    int32_t index;  // position in the combined array; the sort's last tie-break
    Matrix4x4f matrix;
    Vector4f rect;         // (xmin, ymin, -xmax, -ymax)
    Vector4f negatedRect;  // (xmax, ymax, -xmin, -ymin)
    MinMaxAABB canvasBounds;
    ColorRGBAf color;
    float inheritedAlpha;
    Rectf clipRect;
    bool alphaTexture;
    bool rectClipping;
    bool nestedCanvas;
    bool flat;
    bool cull;
    bool visible;
};

// Consecutive sub-batches of one material, or a nested canvas drawn here.
struct CanvasBatch
{
    bool nestedCanvas;
    int32_t material;
    int32_t firstSubBatch;
    int32_t subBatchCount;
};

// One draw: a range of the index buffer over a range of the vertex buffer,
// with its own property sheet (pooled: kept from build to build).
struct CanvasSubBatch
{
    ShaderPropertySheet* properties;
    uint32_t firstIndexByte;
    uint32_t indexCount;
    uint32_t firstVertex;
    uint32_t vertexCount;
    int32_t drawState0;  // the draw step's own fields, 0 after a build
    int32_t drawState1;
};

// What the geometry job writes for one sorted entry.
struct CanvasDrawItem
{
    SharedMeshData* sharedMesh;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t firstByte;
    uint32_t indexCount;
    Matrix4x4f matrix;
    ColorRGBAf color;  // final: tint times entry colour, converted when linear
    uint32_t subBatchFirstVertex;
    bool valid;
};

class CanvasBatchData
{
public:
    CanvasBatchData();
    // Releases everything (ReleaseCanvasBatchData).
    ~CanvasBatchData();
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;

    dynamic_array<CanvasBatch> m_Batches;
    // Records past m_SubBatchCount keep their property sheets for reuse.
    dynamic_array<CanvasSubBatch> m_SubBatches;
    int32_t m_SubBatchCount;
    MinMaxAABB m_Bounds;  // everything the last build draws, canvas space

    GfxBuffer* m_VertexBuffer;
    GfxBuffer* m_IndexBuffer;
    VertexChannelLayout* m_VertexLayout;
    VertexDeclaration* m_VertexDeclaration;
    JobFence m_BuildFence;
    uint32_t m_GeometryJob;       // device handle of the last buffer fill, 0 for none
    JobFence m_GeometryJobFence;  // the geometry job when no device ran it
};

// The sort's key: depth first, then material (signed), texture (unsigned),
// then the entry's index.
struct CanvasBatchSortKey
{
    int32_t index;
    int32_t depth;
    int32_t material;
    uint32_t texture;
};

// Whether b, drawn right above a, can share a's depth and draw call.
bool CanBatch(const CanvasBatchEntry& a, const CanvasBatchEntry& b);

// The entries in drawing order; output holds count entries. depths
// (optional, count values) receives each input entry's depth.
void SortCanvasBatchEntries(const CanvasBatchEntry* entries, CanvasBatchEntry* output, int32_t count,
                            int32_t* depths = nullptr);

// Fills batchData's batches, sub-batches and bounds and one draw item per
// sorted entry; tint is the canvas tint (bytes / 255).
void BuildCanvasBatches(CanvasBatchData& batchData, const CanvasBatchEntry* sorted, CanvasDrawItem* drawItems,
                        int32_t count, const ColorRGBAf& tint);

// Waits for the last build, releases the pooled property sheets, the fill
// handle and both buffers, and empties everything.
void ReleaseCanvasBatchData(CanvasBatchData& batchData);

// The channel set of canvas vertices: position, normal, colour, two
// texture coordinates, tangent (60 bytes, one stream).
constexpr uint32_t kCanvasVertexChannels = 159;
constexpr uint32_t kCanvasVertexSize = 60;
}  // namespace UI
