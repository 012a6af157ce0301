#pragma once
// UI::CanvasRenderer (class 222, base Component): what one UI element
// draws. Scripts set its geometry, materials, texture, colour, clipping and
// cull switch; every setter only compares, stores, raises dirty bits and
// queues the renderer with its canvas. Once per frame the canvas asks each
// queued renderer to copy the changed parts into its render entries, so a
// colour change costs a colour copy and never a geometry rebuild. It stores
// nothing: all state is run-time state.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/UI/CanvasData.h"

class Material;
class Mesh;
class Texture;

namespace UI
{
class Canvas;

enum CanvasRendererDirtyFlags : uint16_t
{
    kBoundsDirty = 0x001,
    kMatrixDirty = 0x002,
    kLocalBoundsDirty = 0x004,
    kMaterialsDirty = 0x008,
    kClippingDirty = 0x010,
    kGeometryDirty = 0x020,
    kColorDirty = 0x040,
    kInheritedAlphaDirty = 0x080,
    kIndexDirty = 0x100,
    kCullDirty = 0x200,
    kClearedDirty = 0x400,
    kNotifyCanvas = 0x800,
    kLinkDirty = 0xBFF,  // every bit but kClearedDirty
};

class CanvasRenderer : public Component
{
    DECLARE_OBJECT_CLASS(CanvasRenderer, Component, kClassCanvasRenderer)
public:
    CanvasRenderer(int32_t memoryLabel, int32_t creationMode);
    ~CanvasRenderer() override;

    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    // ---- Script-facing state ----
    // Always raises the colour bits, even for the same colour.
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    void SetHasPopInstruction(bool value);
    int32_t GetMaterialCount() const { return int32_t(m_Materials.size()); }
    void SetMaterialCount(int32_t count);
    // Logs and changes nothing for an index outside the count.
    void SetMaterial(Material* material, int32_t index);
    int32_t GetPopMaterialCount() const { return int32_t(m_PopMaterials.size()); }
    void SetPopMaterialCount(int32_t count);
    void SetPopMaterial(Material* material, int32_t index);
    void SetTexture(Texture* texture);
    void SetMesh(Mesh* mesh);
    void Clear();
    bool GetCull() const { return m_Cull; }
    void SetCull(bool cull);
    // The main entry's depth in its canvas's drawing order; -1 unlinked.
    int32_t GetAbsoluteDepth() const { return m_RenderEntry.absoluteDepth; }
    bool GetHasMoved() const;

    // ---- What the canvas calls ----
    Canvas* GetCanvas() const { return m_Canvas; }
    // Links the main entry (or the pop entry) to a new entry of canvas.
    void Link(Canvas& canvas, bool popEntry);
    // Copies the parts whose bits are set into the linked entries.
    void SyncDirtyElements();
    // Set when the canvas's own transform changed, so the renderer's own
    // notification of the same move takes the quiet path.
    void SetCanvasTransformChanged() { m_CanvasTransformChanged = true; }
    // Whether the renderer sits in its canvas's pending set; kept by the
    // manager, so a renderer changed many times a frame looks the set up
    // once.
    bool IsQueued() const { return m_Queued; }
    void SetQueued(bool queued) { m_Queued = queued; }
    // Drops the canvas pointer when it names canvas (which is going away).
    void ForgetCanvas(const Canvas& canvas);

    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
    int32_t GetVertexCount() const { return m_VertexCount; }
    int32_t GetIndexCount() const { return m_IndexCount; }
    const CanvasRenderEntryHandle& GetRenderEntryHandle() const { return m_RenderEntry; }
    const CanvasRenderEntryHandle& GetPopRenderEntryHandle() const { return m_PopRenderEntry; }

    // ---- Messages ----
    void OnTransformChanged(int32_t mask);
    void OnCanvasGroupChanged();
    void OnCanvasHierarchyChanged();

    static void InitializeClass();
    static void CleanupClass();

private:
    void SetDirty(uint16_t bits);
    void Queue();
    void SetMaterialIn(dynamic_array<int32_t>& materials, Material* material, int32_t index);
    void SetMaterialCountIn(dynamic_array<int32_t>& materials, int32_t count);
    void SyncEntry(CanvasRenderEntry& entry, CanvasData& data, const dynamic_array<int32_t>& materials,
                   uint16_t flags, const Matrix4x4f* matrix, float inheritedAlpha);
    void Recount(CanvasData& data);
    Canvas* FindCanvas() const;
    void SetCanvas(Canvas* canvas);
    void ReleaseSharedMesh();

    ColorRGBAf m_Color;
    SharedMeshData* m_SharedMesh;
    MinMaxAABB m_LocalBounds;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<int32_t> m_Materials;     // material instance IDs, 0 for none
    dynamic_array<int32_t> m_PopMaterials;  // of the pop entry
    int32_t m_Texture;
    bool m_IsAlphaTexture;
    uint16_t m_DirtyFlags;
    bool m_Cull;
    bool m_EnableRectClipping;
    Rectf m_ClipRect;
    bool m_HasPopInstruction;
    Canvas* m_Canvas;
    int32_t m_VertexCount;
    int32_t m_IndexCount;
    bool m_CanvasTransformChanged;
    bool m_Queued;
    CanvasRenderEntryHandle m_RenderEntry;
    CanvasRenderEntryHandle m_PopRenderEntry;
};

// Marks canvas, then its parent canvases one by one, hierarchy dirty,
// stopping after the first parent that has render entries of its own.
void SetHierarchyDirtyUpToFilledParent(Canvas& canvas);
}  // namespace UI
