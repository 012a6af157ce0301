/*
 * Keeps the two parallel records a canvas is drawn from: entries with the drawing state, and
 * handles through which renderers find their entries. Linking appends to both, while unlinking
 * blanks the handle's slot and leaves the entry, so indices hold until Clear empties everything.
 * CanvasData's changes to the arrays first wait for the owner's build jobs, which read them.
 */
#include "Runtime/UI/CanvasData.h"

#include "Runtime/UI/Canvas.h"

#include <cmath>
#include <new>

namespace UI
{
namespace
{
const float kFlatTolerance = 0.001f;
// Made once: collections create an entry per renderer.
const Matrix4x4f kIdentity = Matrix4x4f::identity();
}

void CanvasData::WaitForReaders()
{
    // The owner's build jobs read the entries (and the meshes they hold).
    if (m_Owner != nullptr)
        m_Owner->WaitForBatchBuild();
}

CanvasRenderEntry::CanvasRenderEntry()
    : materials{}
    , subMeshes{}
    , pairCount(0)
    , texture(0)
    , sharedMesh(nullptr)
    , index(0)
    , matrix(kIdentity)
    , color(1.0f, 1.0f, 1.0f, 1.0f)
    , inheritedAlpha(1.0f)
    , clipRect(0.0f, 0.0f, 0.0f, 0.0f)
    , updateLevel(kCanvasUpdateNone)
    , alphaTexture(false)
    , rectClipping(false)
    , nestedCanvas(false)
    , flat(true)
    , cull(false)
{
}

void CanvasRenderEntry::ReleaseSharedMesh()
{
    if (sharedMesh != nullptr)
        sharedMesh->Release();
    sharedMesh = nullptr;
}

void CanvasRenderEntry::SetSharedMesh(SharedMeshData* mesh)
{
    // Take before release: the same block may be handed in again.
    if (mesh != nullptr)
        mesh->AddRef();
    ReleaseSharedMesh();
    sharedMesh = mesh;
}

void CanvasRenderEntry::UpdateCanvasBounds()
{
    // Empty local bounds (no geometry) stay empty: their infinite corners
    // would turn into NaN through a rotation.
    canvasBounds = localBounds.IsValid() ? TransformAABBCorners(localBounds, matrix) : MinMaxAABB();
    const Vector3f& lo = canvasBounds.GetMin();
    const Vector3f& hi = canvasBounds.GetMax();
    // Two boxes overlap when each lane of one's rect is below the other's negatedRect. For 0..10
    // against 5..15, 0 < 15 and -10 < -5 hold; against 20..30, -10 < -20 fails.
    rect = Vector4f(lo.x, lo.y, -hi.x, -hi.y);
    negatedRect = Vector4f(hi.x, hi.y, -lo.x, -lo.y);
    flat = std::fabs(lo.z) <= kFlatTolerance && std::fabs(hi.z) <= kFlatTolerance;
}

CanvasData::CanvasData(Canvas* owner)
    : m_Owner(owner)
    , m_RootSpaceMatrix(Matrix4x4f::identity())
    , m_Handles(kMemRenderer)
    , m_Entries(kMemRenderer)
    , m_VertexTotal(0)
    , m_IndexTotal(0)
    , m_DirtyFlags(kCanvasBatchesDirty | kCanvasHierarchyDirty)
{
}

CanvasData::~CanvasData()
{
    // The owner's batch data went first and waited for its jobs.
    m_Owner = nullptr;
    // With the owner cleared, the wait inside Clear returns at once instead of calling into the
    // owner.
    Release();
}

CanvasRenderEntry& CanvasData::Link(CanvasRenderEntryHandle& handle)
{
    WaitForReaders();
    // Must come before the fields are overwritten, as the old canvas finds its slot through them.
    if (handle.IsLinked())
        handle.data->Unlink(handle);
    handle.data = this;
    handle.entryIndex = int32_t(m_Entries.size());
    handle.handleIndex = int32_t(m_Handles.size());
    handle.absoluteDepth = -1;
    // The new element is raw storage, so it is constructed in place.
    new (&m_Entries.push_back_uninitialized()) CanvasRenderEntry();
    m_Handles.push_back(&handle);
    m_DirtyFlags |= kCanvasBatchesDirty | kCanvasHierarchyDirty;
    return m_Entries.back();
}

void CanvasData::Unlink(CanvasRenderEntryHandle& handle)
{
    WaitForReaders();
    if (handle.data == this)
    {
        // The mesh goes now, but the entry stays: removing entry 1 of three would shift entry 2
        // away from the index its handle holds.
        m_Entries[size_t(handle.entryIndex)].ReleaseSharedMesh();
        m_Handles[size_t(handle.handleIndex)] = nullptr;
        handle.Reset();
    }
    m_DirtyFlags |= kCanvasBatchesDirty | kCanvasHierarchyDirty;
}

CanvasRenderEntry& CanvasData::AppendNestedCanvasEntry(const Matrix4x4f& matrix, const MinMaxAABB& localBounds)
{
    WaitForReaders();
    CanvasRenderEntry& entry = *new (&m_Entries.push_back_uninitialized()) CanvasRenderEntry();
    entry.index = int32_t(m_Entries.size() - 1);
    entry.nestedCanvas = true;
    entry.matrix = matrix;
    entry.localBounds = localBounds;
    entry.UpdateCanvasBounds();
    entry.updateLevel = kCanvasUpdateGeometry;
    return entry;
}

void CanvasData::Clear()
{
    WaitForReaders();
    // Handles live in the renderers and outlast the arrays, so they are reset before the list
    // goes.
    for (CanvasRenderEntryHandle* handle : m_Handles)
        if (handle != nullptr && handle->data == this)
            handle->Reset();
    m_Handles.clear();
    // Entries hold a counted raw pointer and have no destructor to drop it, so this is done by
    // hand.
    for (CanvasRenderEntry& entry : m_Entries)
        entry.ReleaseSharedMesh();
    m_Entries.clear();
    m_VertexTotal = 0;
    m_IndexTotal = 0;
}

void CanvasData::Release()
{
    Clear();
    m_Handles.clear_dealloc();
    m_Entries.clear_dealloc();
}
}  // namespace UI
