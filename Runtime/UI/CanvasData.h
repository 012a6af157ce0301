#pragma once
// The canvas-side records its renderers draw through. Each canvas owns one
// CanvasData: an entry per linked renderer entry (a renderer has a main
// entry and, with a pop instruction, a second one drawn after its children)
// and one per nested canvas, in collection order, plus the handles the
// renderers hold, in link order. Renderers copy their changed state into
// their entries once per frame; the batch builder reads only the entries.
//
// Main thread only; the batch jobs read entries while the main thread waits
// for them before entries change, and the shared mesh reference an entry
// holds is counted atomically because those jobs take references too.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mesh/SharedMeshData.h"

namespace UI
{
constexpr int32_t kMaxCanvasSubMeshes = 8;

// How much an entry changed since its last batch build.
enum CanvasUpdateLevel : int16_t
{
    kCanvasUpdateNone = 0,
    kCanvasUpdateGeometry = 2,
    kCanvasUpdateColor = 4,
};

struct CanvasRenderEntry
{
    int32_t materials[kMaxCanvasSubMeshes];
    SubMesh subMeshes[kMaxCanvasSubMeshes];
    int32_t pairCount;
    int32_t texture;
    SharedMeshData* sharedMesh;
    int32_t index;
    Matrix4x4f matrix;
    MinMaxAABB localBounds;
    MinMaxAABB canvasBounds;
    // (xmin, ymin, -xmax, -ymax) and (xmax, ymax, -xmin, -ymin): overlap of
    // two entries is one four-lane comparison of one against the other.
    Vector4f rect;
    Vector4f negatedRect;
    ColorRGBAf color;
    float inheritedAlpha;
    Rectf clipRect;
    int16_t updateLevel;
    bool alphaTexture;
    bool rectClipping;
    bool nestedCanvas;
    bool flat;
    bool cull;

    // Zero but for identity matrix, empty bounds, white, alpha 1 and flat.
    CanvasRenderEntry();
    // Drops the shared mesh reference (atomically: jobs hold some too).
    void ReleaseSharedMesh();
    // Holds mesh (a new reference) in place of the current one.
    void SetSharedMesh(SharedMeshData* mesh);
    // Root-space bounds from the local bounds through the matrix, with the
    // two rectangle forms and the flat flag.
    void UpdateCanvasBounds();
};

class Canvas;
class CanvasData;

// Where one renderer entry lives in a canvas; unlinked: null, -1, -1, -1.
struct CanvasRenderEntryHandle
{
    CanvasData* data = nullptr;
    int32_t entryIndex = -1;
    int32_t handleIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsLinked() const { return data != nullptr; }
    CanvasRenderEntry* GetEntry() const;
    void Reset() { *this = CanvasRenderEntryHandle(); }
};

enum CanvasDataDirtyFlags : uint16_t
{
    kCanvasBatchesDirty = 2,
    kCanvasHierarchyDirty = 4,
};

class CanvasData
{
public:
    explicit CanvasData(Canvas* owner);
    ~CanvasData();
    CanvasData(const CanvasData&) = delete;
    CanvasData& operator=(const CanvasData&) = delete;

    // A new entry at the end, the handle at the end of the handle list (a
    // handle still linked elsewhere is unlinked there first).
    CanvasRenderEntry& Link(CanvasRenderEntryHandle& handle);
    // The entry stays until the next collection; its mesh is released.
    void Unlink(CanvasRenderEntryHandle& handle);
    // A marker entry standing for a nested canvas in the drawing order.
    CanvasRenderEntry& AppendNestedCanvasEntry(const Matrix4x4f& matrix, const MinMaxAABB& localBounds);
    // Unlinks every handle still pointing here and empties the records.
    void Clear();
    // Clear, then frees the arrays' storage.
    void Release();

    bool HasEntries() const { return !m_Entries.empty(); }
    // Waits for the owner's build jobs, which read the entries.
    void WaitForReaders();

    Canvas* m_Owner;  // the canvas this data belongs to
    Matrix4x4f m_RootSpaceMatrix;
    dynamic_array<CanvasRenderEntryHandle*> m_Handles;
    dynamic_array<CanvasRenderEntry> m_Entries;
    int32_t m_VertexTotal;
    int32_t m_IndexTotal;
    uint16_t m_DirtyFlags;
};

inline CanvasRenderEntry* CanvasRenderEntryHandle::GetEntry() const
{
    return data != nullptr ? &data->m_Entries[size_t(entryIndex)] : nullptr;
}
}  // namespace UI
