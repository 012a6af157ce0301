/*
 * Holds what one UI element draws and copies it, when due, into render entries owned by its
 * canvas's data. Setters store a value, raise dirty bits and queue the renderer with the manager
 * under its current canvas; SyncDirtyElements later carries only the flagged parts over and clears
 * the bits. Changes of structure, such as a new parent or sibling order, instead mark the canvas
 * hierarchy dirty, so that a new collection links the renderer again. An element may have a
 * second, pop entry, which shares its mesh and state but has its own materials.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"

namespace UI
{
IMPLEMENT_OBJECT_CLASS(CanvasRenderer, false)

namespace
{
// The change bits "OnTransformChanged" carries.
const uint32_t kPositionBit = 0x1;
const uint32_t kRotationBit = 0x2;
const uint32_t kScaleBit = 0x8;
const uint32_t kParentBit = 0x20;
const uint32_t kSiblingOrderBit = 0x80;
const uint32_t kInheritedBit = 0x100;

// Tested by GetHasMoved; a cleared renderer counts as moved too.
const uint16_t kMovedBits = kBoundsDirty | kMatrixDirty | kLocalBoundsDirty | kClearedDirty;
// Raised on a transform change. Clipping is included, so the clip rectangle is written to the
// entry again along with the matrix.
const uint16_t kTransformBits = kBoundsDirty | kMatrixDirty | kClippingDirty;

// A Texture2D of format 1 holds one alpha byte per pixel.
const int32_t kAlphaOnlyTextureFormat = 1;

const char kMaterialIndexError[] = "Failed setting material. Index is out of bounds.";
const char kTooManySubMeshesError[] = "Mesh has more than the 8 submeshes. Extra submeshes will be ignored.";
}

// Marks the canvas, then its parents up to and including the first one that has entries. For
// canvas C in B in A, where B has entries, C and B are marked and A is left alone.
void SetHierarchyDirtyUpToFilledParent(Canvas& canvas)
{
    canvas.SetHierarchyDirty();
    for (Canvas* parent = canvas.GetParentCanvas(); parent != nullptr; parent = parent->GetParentCanvas())
    {
        parent->SetHierarchyDirty();
        if (parent->GetCanvasData().HasEntries())
            break;
    }
}

CanvasRenderer::CanvasRenderer(int32_t memoryLabel, int32_t creationMode)
    : Super(memoryLabel, creationMode)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
    , m_SharedMesh(nullptr)
    , m_SubMeshes(kMemRenderer)
    , m_Materials(kMemRenderer)
    , m_PopMaterials(kMemRenderer)
    , m_Texture(0)
    , m_IsAlphaTexture(false)
    , m_DirtyFlags(0)
    , m_Cull(false)
    , m_EnableRectClipping(false)
    , m_ClipRect(0.0f, 0.0f, 0.0f, 0.0f)
    , m_HasPopInstruction(false)
    , m_Canvas(nullptr)
    , m_VertexCount(0)
    , m_IndexCount(0)
    , m_CanvasTransformChanged(false)
    , m_Queued(false)
{
}

CanvasRenderer::~CanvasRenderer()
{
    // Clean-up has unlinked already; a renderer destroyed without it must
    // still leave no handle pointing into freed memory.
    if (m_RenderEntry.IsLinked())
        m_RenderEntry.data->Unlink(m_RenderEntry);
    if (m_PopRenderEntry.IsLinked())
        m_PopRenderEntry.data->Unlink(m_PopRenderEntry);
    ReleaseSharedMesh();
}

void CanvasRenderer::ReleaseSharedMesh()
{
    // Gives back the reference SetMesh acquired. The pointer is nulled, so a second call, as from
    // the destructor after Clear, releases nothing twice.
    if (m_SharedMesh != nullptr)
        m_SharedMesh->Release();
    m_SharedMesh = nullptr;
}

// ---------------------------------------------------------------------------
// Queueing

void CanvasRenderer::Queue()
{
    // Without a canvas the bits simply stay in m_DirtyFlags; Link queues the renderer once it has
    // one. The flag also spares the manager a set lookup for each further change before the sync.
    if (m_Canvas == nullptr || m_Queued)
        return;
    if (CanvasManager* manager = GetCanvasManagerPtr())
    {
        manager->AddDirtyRenderer(m_Canvas, this);
        // Set only when a manager took the renderer, so that a change made without one does not
        // block later queueing.
        m_Queued = true;
    }
}

void CanvasRenderer::SetDirty(uint16_t bits)
{
    m_DirtyFlags |= bits;
    Queue();
}

// ---------------------------------------------------------------------------
// Setters

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    // Always raised: scripts rely on a repeated colour reaching the entry.
    m_Color = color;
    SetDirty(kColorDirty | kNotifyCanvas);
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    // The rectangle counts only while clipping is on: enabling it again with the old rectangle
    // after DisableRectClipping still raises the bits.
    if (m_EnableRectClipping && rect.x == m_ClipRect.x && rect.y == m_ClipRect.y && rect.width == m_ClipRect.width &&
        rect.height == m_ClipRect.height)
        return;
    m_ClipRect = rect;
    m_EnableRectClipping = true;
    SetDirty(kClippingDirty | kNotifyCanvas);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_EnableRectClipping)
        return;
    m_EnableRectClipping = false;
    SetDirty(kClippingDirty | kNotifyCanvas);
}

void CanvasRenderer::SetHasPopInstruction(bool value)
{
    if (value == m_HasPopInstruction)
        return;
    m_HasPopInstruction = value;
    // A pop instruction changes how many entries the element needs, so the canvas has to collect
    // again; a dirty bit would only refresh entries that exist.
    if (m_Canvas != nullptr)
        m_Canvas->SetHierarchyDirty();
}

void CanvasRenderer::SetMaterialCountIn(dynamic_array<int32_t>& materials, int32_t count)
{
    // A negative count acts as 0; it must be clamped before the cast to size_t, which would turn
    // -1 into a huge size.
    count = std::max(count, 0);
    if (size_t(count) == materials.size())
        return;
    const size_t old = materials.size();
    materials.resize_uninitialized(size_t(count));
    // The resize leaves new slots uninitialised, and 0 is the id for no material. Growing from 1
    // to 3 keeps slot 0 and zeroes slots 1 and 2; shrinking skips the loop.
    for (size_t i = old; i < materials.size(); ++i)
        materials[i] = 0;
    SetDirty(kMaterialsDirty | kNotifyCanvas);
}

void CanvasRenderer::SetMaterialIn(dynamic_array<int32_t>& materials, Material* material, int32_t index)
{
    // A negative index would write before the array.
    if (index < 0 || size_t(index) >= materials.size())
    {
        ErrorStringObject(kMaterialIndexError, GetInstanceID());
        return;
    }
    const int32_t id = material != nullptr ? material->GetInstanceID() : 0;
    if (materials[size_t(index)] == id)
        return;
    materials[size_t(index)] = id;
    SetDirty(kMaterialsDirty | kNotifyCanvas);
}

void CanvasRenderer::SetMaterialCount(int32_t count)
{
    SetMaterialCountIn(m_Materials, count);
}

void CanvasRenderer::SetMaterial(Material* material, int32_t index)
{
    SetMaterialIn(m_Materials, material, index);
}

void CanvasRenderer::SetPopMaterialCount(int32_t count)
{
    SetMaterialCountIn(m_PopMaterials, count);
}

void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    SetMaterialIn(m_PopMaterials, material, index);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    const int32_t id = texture != nullptr ? int32_t(texture->GetTextureID()) : 0;
    // The format is read only after the class check, since the cast is valid for a Texture2D
    // alone.
    const bool alpha = texture != nullptr && texture->GetClassID() == kClassTexture2D &&
                       static_cast<Texture2D*>(texture)->GetTextureFormat() == kAlphaOnlyTextureFormat;
    // Both are compared, because the same texture id can come back with a different format.
    if (id == m_Texture && alpha == m_IsAlphaTexture)
        return;
    m_Texture = id;
    m_IsAlphaTexture = alpha;
    SetDirty(kMaterialsDirty | kNotifyCanvas);
}

void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    SetDirty(kCullDirty | kNotifyCanvas);
}

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    // Drops the old reference and geometry first, so a null mesh leaves the renderer empty with
    // default bounds.
    ReleaseSharedMesh();
    m_SubMeshes.clear();
    m_LocalBounds = MinMaxAABB();
    if (mesh != nullptr)
    {
        m_SharedMesh = mesh->AcquireSharedMeshData();
        m_LocalBounds = MinMaxAABB(mesh->GetBounds());
        const int32_t count = mesh->GetSubMeshCount();
        if (count > kMaxCanvasSubMeshes)
            ErrorStringObject(kTooManySubMeshesError, GetInstanceID());
        // Submeshes past the limit are stored as well, in spite of the message; Recount and
        // SyncEntry cut the count down when they read the array.
        for (int32_t i = 0; i < count; ++i)
            m_SubMeshes.push_back(mesh->GetSubMesh(i));
    }
    SetDirty(kBoundsDirty | kLocalBoundsDirty | kGeometryDirty | kNotifyCanvas);
}

void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_Color.r != white.r || m_Color.g != white.g || m_Color.b != white.b || m_Color.a != white.a)
        m_Color = white;
    SetMaterialCount(0);
    SetTexture(nullptr);
    // The setters above skip values that did not change, so the full set is raised here.
    // kClearedDirty is what lets SyncDirtyElements run for an inactive element.
    SetDirty(kBoundsDirty | kLocalBoundsDirty | kMaterialsDirty | kGeometryDirty | kColorDirty | kClearedDirty |
             kNotifyCanvas);
}

bool CanvasRenderer::GetHasMoved() const
{
    return (m_DirtyFlags & kMovedBits) != 0;
}

// ---------------------------------------------------------------------------
// Linking and sync

void CanvasRenderer::Link(Canvas& canvas, bool popEntry)
{
    // Comes before SetDirty, so that the renderer is queued under the new canvas and not the one
    // it left.
    SetCanvas(&canvas);
    canvas.GetCanvasData().Link(popEntry ? m_PopRenderEntry : m_RenderEntry);
    // The data being linked to has not counted this renderer yet. Starting from zero makes the
    // next Recount add the full amount instead of the difference from an earlier link.
    m_VertexCount = 0;
    m_IndexCount = 0;
    SetDirty(kLinkDirty);
}

void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    // The pending sets only ever hold a renderer under its own canvas, so
    // no set keeps a renderer that went elsewhere or away.
    if (canvas == m_Canvas)
        return;
    // Has to run while m_Canvas still names the old canvas, because that is the key of the pending
    // set.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveDirtyRenderer(m_Canvas, this);
    m_Canvas = canvas;
}

void CanvasRenderer::ForgetCanvas(const Canvas& canvas)
{
    // Ignores a canvas the renderer has already left, so a late call cannot cut it off from its
    // new one.
    if (m_Canvas == &canvas)
        SetCanvas(nullptr);
}

// Adjusts the canvas totals by the difference from what this renderer last added. With 4 vertices
// and 6 indices and a pop instruction it counts 8 and 12; when it is then culled the new counts
// are 0, so the totals drop by 8 and 12.
void CanvasRenderer::Recount(CanvasData& data)
{
    int32_t vertices = 0;
    int32_t indices = 0;
    if (!m_Cull)
    {
        const size_t count = std::min(m_SubMeshes.size(), size_t(kMaxCanvasSubMeshes));
        for (size_t i = 0; i < count; ++i)
        {
            vertices += int32_t(m_SubMeshes[i].vertexCount);
            indices += int32_t(m_SubMeshes[i].indexCount);
        }
        // The pop entry draws the same mesh a second time.
        if (m_HasPopInstruction)
        {
            vertices *= 2;
            indices *= 2;
        }
    }
    data.m_VertexTotal += vertices - m_VertexCount;
    data.m_IndexTotal += indices - m_IndexCount;
    m_VertexCount = vertices;
    m_IndexCount = indices;
}

// Copies the flagged parts into one entry, which must lie inside data's entry array. Changes of
// index, cull, geometry, local bounds, colour, alpha or materials always mark the batches dirty;
// matrix, canvas bounds and clipping do so only together with kNotifyCanvas.
void CanvasRenderer::SyncEntry(CanvasRenderEntry& entry, CanvasData& data, const dynamic_array<int32_t>& materials,
                               uint16_t flags, const Matrix4x4f* matrix, float inheritedAlpha)
{
    const bool notify = (flags & kNotifyCanvas) != 0;
    bool batchesDirty = false;
    int16_t level = entry.updateLevel;
    const size_t subMeshCount = std::min(m_SubMeshes.size(), size_t(kMaxCanvasSubMeshes));
    const size_t materialCount = std::min(materials.size(), size_t(kMaxCanvasSubMeshes));

    if (flags & kIndexDirty)
    {
        // The entry's position in the array, taken by pointer subtraction, which is why the entry
        // has to belong to this very data.
        entry.index = int32_t(&entry - data.m_Entries.data());
        level = kCanvasUpdateGeometry;
        batchesDirty = true;
    }
    if (flags & kMatrixDirty)
    {
        entry.matrix = *matrix;
        level = kCanvasUpdateGeometry;
        batchesDirty |= notify;
    }
    // The totals were recounted before; the level stays, but the batches
    // must be built again so that a culled element stops drawing (and an
    // unculled one starts).
    if (flags & kCullDirty)
    {
        entry.cull = m_Cull;
        batchesDirty = true;
    }
    if (flags & kGeometryDirty)
    {
        entry.SetSharedMesh(m_SharedMesh);
        // Writes every slot, so that a mesh with fewer submeshes leaves none of the old ones
        // behind.
        for (size_t i = 0; i < size_t(kMaxCanvasSubMeshes); ++i)
            entry.subMeshes[i] = i < subMeshCount ? m_SubMeshes[i] : SubMesh();
        // A submesh is drawn with the material of the same index, so the smaller count rules: 3
        // submeshes with 2 materials give 2 pairs. The materials step computes it again, since
        // either side can change alone.
        entry.pairCount = int32_t(std::min(subMeshCount, materialCount));
        level = kCanvasUpdateGeometry;
        batchesDirty = true;
    }
    if (flags & kLocalBoundsDirty)
    {
        entry.localBounds = m_LocalBounds;
        level = kCanvasUpdateGeometry;
        batchesDirty = true;
    }
    if (flags & kBoundsDirty)
    {
        // Follows the matrix and local bounds steps, so the entry already holds its new values
        // when this is called.
        entry.UpdateCanvasBounds();
        level = kCanvasUpdateGeometry;
        batchesDirty |= notify;
    }
    if (flags & kClippingDirty)
    {
        entry.rectClipping = m_EnableRectClipping;
        entry.clipRect = m_ClipRect;
        level = kCanvasUpdateGeometry;
        batchesDirty |= notify;
    }
    if (flags & kColorDirty)
    {
        entry.color = m_Color;
        level = kCanvasUpdateColor;
        batchesDirty = true;
    }
    if (flags & kInheritedAlphaDirty)
    {
        entry.inheritedAlpha = inheritedAlpha;
        level = kCanvasUpdateColor;
        batchesDirty = true;
    }
    if (flags & kMaterialsDirty)
    {
        for (size_t i = 0; i < size_t(kMaxCanvasSubMeshes); ++i)
            entry.materials[i] = i < materialCount ? materials[i] : 0;
        entry.pairCount = int32_t(std::min(subMeshCount, materialCount));
        entry.texture = m_Texture;
        entry.alphaTexture = m_IsAlphaTexture;
        level = kCanvasUpdateGeometry;
        batchesDirty = true;
    }
    entry.updateLevel = level;
    if (batchesDirty)
        data.m_DirtyFlags |= kCanvasBatchesDirty;
}

// Brings the linked entries up to date with the raised bits. An unlinked renderer returns with its
// bits kept, and they are applied after it is linked.
void CanvasRenderer::SyncDirtyElements()
{
    if (!m_RenderEntry.IsLinked() || m_DirtyFlags == 0)
        return;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    // An inactive element keeps its bits for when it is active again; only
    // a cleared one syncs now, so what it drew disappears.
    if ((go == nullptr || !go->IsActive() || transform == nullptr) && (m_DirtyFlags & kClearedDirty) == 0)
        return;

    CanvasData& data = *m_RenderEntry.data;
    const uint16_t flags = m_DirtyFlags;
    Matrix4x4f matrix;
    // Takes the element from world space into the space of the root canvas. Without a transform,
    // which only a cleared element can reach, identity stands in so the matrix is never read
    // unset.
    if ((flags & kMatrixDirty) != 0 && transform != nullptr)
        MultiplyMatrices3x4(data.m_RootSpaceMatrix, transform->GetLocalToWorldMatrix(), matrix);
    else if (flags & kMatrixDirty)
        matrix = Matrix4x4f::identity();
    float inheritedAlpha = 1.0f;
    if ((flags & kInheritedAlphaDirty) != 0 && transform != nullptr)
    {
        const Canvas* canvas = data.m_Owner;
        GameObject* canvasObject = canvas != nullptr ? canvas->GetGameObjectPtr() : nullptr;
        const Transform* canvasTransform = canvasObject != nullptr ? canvasObject->GetTransformPtr() : nullptr;
        // Groups from the element up to its canvas are multiplied, so two nested groups of 0.5
        // give 0.25. The walk ends below the canvas's own transform, and the 1 passed in adds
        // nothing.
        inheritedAlpha = GetInheritedAlpha(*transform, canvasTransform, 1.0f);
    }
    // Runs once per renderer, outside SyncEntry, because its counts already include the pop entry.
    if (flags & (kCullDirty | kGeometryDirty))
        Recount(data);

    SyncEntry(*m_RenderEntry.GetEntry(), data, m_Materials, flags, &matrix, inheritedAlpha);
    // The pop entry gets the same flags and matrix, but its own data and its own materials. The
    // bits may be cleared only after both entries had them.
    if (m_PopRenderEntry.IsLinked())
        SyncEntry(*m_PopRenderEntry.GetEntry(), *m_PopRenderEntry.data, m_PopMaterials, flags, &matrix,
                  inheritedAlpha);
    m_DirtyFlags = 0;
}

// ---------------------------------------------------------------------------
// Life cycle

Canvas* CanvasRenderer::FindCanvas() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Canvas*>(go->QueryComponentInParentsExactClassID(kClassCanvas)) : nullptr;
}

void CanvasRenderer::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    // A renderer that is already linked keeps its canvas; reparenting is handled in
    // OnTransformChanged.
    if (go == nullptr || !go->IsActive() || (awakeMode & 0x1) != 0 || m_RenderEntry.IsLinked())
        return;
    SetCanvas(FindCanvas());
    // Marking the canvas is what gets the renderer linked: the next collection finds it and calls
    // for its entry.
    if (m_Canvas != nullptr)
        SetHierarchyDirtyUpToFilledParent(*m_Canvas);
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_RenderEntry.IsLinked() && m_RenderEntry.data->m_Owner != nullptr)
        m_RenderEntry.data->m_Owner->SetHierarchyDirty();
}

// Unlinks first, so that Clear works on a renderer no canvas draws. Clear raises bits and may
// queue the renderer again, so SetCanvas(nullptr) has to come last to take it out of the pending
// set before its memory goes.
void CanvasRenderer::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    if (m_RenderEntry.IsLinked())
        m_RenderEntry.data->Unlink(m_RenderEntry);
    if (m_PopRenderEntry.IsLinked())
        m_PopRenderEntry.data->Unlink(m_PopRenderEntry);
    Clear();
    SetCanvas(nullptr);
}

// ---------------------------------------------------------------------------
// Messages

void CanvasRenderer::OnTransformChanged(int32_t changeMask)
{
    const uint32_t mask = uint32_t(changeMask);
    if (m_CanvasTransformChanged)
    {
        // Used up by one message, whichever way that message is then handled.
        m_CanvasTransformChanged = false;
        const bool snaps = m_Canvas != nullptr && m_Canvas->GetRenderMode() != kRenderModeWorld &&
                           m_Canvas->GetPixelPerfect();
        // The element moved only because something above it did. The bits go in without
        // kNotifyCanvas, so the entries get new matrices and bounds while the batches are not
        // marked for rebuilding. A pixel-perfect canvas outside world mode takes the long way, as
        // its vertices depend on the final position.
        if ((mask & kInheritedBit) != 0 && !snaps)
        {
            SetDirty(kTransformBits);
            return;
        }
    }

    bool notify = true;
    if (mask & kParentBit)
    {
        // Taken from the entry and not from m_Canvas, because the canvas that still draws the
        // element is the one that must drop it.
        Canvas* linkedCanvas = m_RenderEntry.IsLinked() ? m_RenderEntry.data->m_Owner : nullptr;
        Canvas* found = FindCanvas();
        if (found == nullptr)
        {
            if (linkedCanvas != nullptr)
            {
                linkedCanvas->SetHierarchyDirty();
                notify = false;
            }
            SetCanvas(nullptr);
        }
        else
        {
            SetCanvas(found);
            found->SetHierarchyDirty();
            // After a move from canvas A to canvas B both collect again: B to gain the element, A
            // to stop drawing it.
            if (linkedCanvas != nullptr && linkedCanvas != found)
                linkedCanvas->SetHierarchyDirty();
            SetHierarchyDirtyUpToFilledParent(*found);
            notify = false;
        }
    }
    if ((mask & kSiblingOrderBit) != 0 && m_RenderEntry.IsLinked())
    {
        if (m_RenderEntry.data->m_Owner != nullptr)
            m_RenderEntry.data->m_Owner->SetHierarchyDirty();
        // A new collection refreshes the element, so raising the transform bits as well is not
        // needed.
        notify = false;
    }
    if ((mask & (kPositionBit | kRotationBit | kScaleBit)) != 0 && m_Canvas != nullptr &&
        m_Canvas->GetRenderMode() != kRenderModeWorld && m_Canvas->GetPixelPerfect())
    {
        // Graphics re-snap their vertices to the pixel grid.
        if (GameObject* go = GetGameObjectPtr())
            go->SendMessage(kOnRectTransformDimensionsChange);
    }
    if (notify)
        SetDirty(kTransformBits | kNotifyCanvas);
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    // Only marks the alpha as stale. The walk through the groups waits for the sync, so several
    // group changes before it cost one walk.
    SetDirty(kInheritedAlphaDirty | kNotifyCanvas);
}

void CanvasRenderer::OnCanvasHierarchyChanged()
{
    if (m_Canvas != nullptr)
    {
        // Starts at the parent, leaving the renderer's own canvas unmarked, and has to run before
        // SetCanvas(nullptr) below, which forgets where the walk begins.
        for (Canvas* parent = m_Canvas->GetParentCanvas(); parent != nullptr; parent = parent->GetParentCanvas())
        {
            parent->SetHierarchyDirty();
            if (parent->GetCanvasData().HasEntries())
                break;
        }
    }
    // The next collection links the renderer again and names its canvas.
    SetCanvas(nullptr);
}
}  // namespace UI
