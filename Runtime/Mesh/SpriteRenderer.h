#pragma once
// SpriteRenderer (class 212): draws a Sprite at its game object's transform,
// tinted by a colour and mirrored on x and/or y. Every character and item of
// the game is one, so besides the single draw it batches: consecutive sprite
// renderers of one material are written by worker jobs into one dynamic-VBO
// chunk (up to 32767 vertices, 64 sprites a job) and drawn with one call.
//
// The per-renderer sheet carries what the default sprite material reads
// ("_MainTex", "_MainTex_TexelSize", "_AlphaTex", "_AlphaSplitEnabled"); it
// is refreshed when the sprite changes and on load only. The colour is read
// at every draw, so setting it needs no notification.
//
// Stored after the Renderer fields: "m_Sprite" (PPtr<Sprite>), "m_Color"
// ("ColorRGBA"), align, "m_FlipX", "m_FlipY".
//
// Main thread; the geometry jobs touch only their record and the render data
// references it holds.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Renderer/Renderer.h"

class Sprite;
class SharedSpriteRenderData;

enum : uint8_t
{
    kRendererSprite = 4,
};

enum : int32_t
{
    // The custom animation binding of the sprite reference.
    kSpriteRendererSpriteBinding = 23,
};

class SpriteRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer, ClassID(212))
public:
    SpriteRenderer(int32_t memoryLabel, int32_t creationMode);
    ~SpriteRenderer() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(int32_t awakeMode) override;
    // One material slot holding the default sprite material (none before
    // engine initialisation has looked it up).
    void Reset() override;

    // No effect for the current sprite; otherwise stores it, marks the
    // bounds changed and refreshes the sprite's shader properties.
    void SetSprite(InstanceID sprite);
    InstanceID GetSpriteID() const { return m_Sprite.GetInstanceID(); }
    Sprite* GetSprite() const;
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);

    // ---- Renderer ----
    void UpdateTransformInfo() override;
    // The sprite's rectangle mirrored by the flips (pivot at the origin);
    // an empty box without a sprite.
    void UpdateLocalAABB() override;
    // The sprite's own bounds, whatever the transform.
    bool LocalBoundsFollowTransform() const override { return false; }
    // Subset 0 only: a renderer with more material slots warns per extra draw.
    void Render(int32_t subsetIndex, const VertexChannelBindings& bindings) override;
    bool CanBatch() const override { return true; }
    void RenderMultiple(const BatchDrawDescriptor& batch, const VertexChannelBindings& bindings) override;

    // The sprite's mesh, or null when there is nothing to draw (no sprite,
    // no vertices or no indices). Acquire adds a reference for the caller.
    SharedSpriteRenderData* GetDrawableRenderData() const;
    SharedSpriteRenderData* AcquireRenderData() const;

    // ---- Class set-up ----
    static void InitializeClass();
    static void CleanupClass();
    // Engine initialisation: the built-in "Sprites-Default.mat" (null when
    // the resources lack it).
    static void LoadDefaultMaterial();
    static Material* GetDefaultMaterial();

private:
    void RefreshSpriteProperties();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color;
    bool m_FlipX;
    bool m_FlipY;
};

// The packed vertex colour: linearised first when rendering in linear space.
uint32_t PackSpriteColor(const ColorRGBAf& color, bool linear);
// The vertex channels written for a pass reading bindingsChannelMask, and
// their stride.
uint32_t GetSpriteChannelMask(uint32_t bindingsChannelMask);
uint32_t GetSpriteVertexStride(uint32_t spriteChannelMask);


// The bounds a box collider added at run time fits itself to: the game
// object's renderer's local box (its own space) and its world extents.
// False without a renderer.
bool GetRendererBoundsForCollider(GameObject& gameObject, Vector3f& localCentre, Vector3f& localExtents,
                                  Vector3f& worldExtents);
