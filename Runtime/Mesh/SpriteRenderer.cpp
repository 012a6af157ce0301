/*
 * Holds a sprite renderer's stored state, its bounds and its access to the sprite's mesh, along
 * with the default material and animation binding shared by the class. Changes to the sprite or
 * the flips mark the renderer dirty, and UpdateTransformInfo later turns the sprite's bounds and
 * the transform into a world box. Loading and changing the sprite also refresh the shader
 * properties. Class set-up registers the material lookup as an engine callback, so the default
 * material is null until that has run.
 */
#include "Runtime/Mesh/SpriteRenderer.h"

#include <cstring>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Mesh/SpriteRendererAnimationBinding.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/StoredColorRGBAf.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
Material* s_DefaultMaterial = nullptr;
SpriteRendererAnimationBinding* s_AnimationBinding = nullptr;
}

SpriteRenderer::SpriteRenderer(int32_t memoryLabel, int32_t creationMode)
    : Renderer(kRendererSprite, memoryLabel, creationMode), m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_FlipX(false),
      m_FlipY(false)
{
}

SpriteRenderer::~SpriteRenderer() = default;

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first and the rest follow in stored order, so moving a call
    // changes the layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    StoredColorRGBAf color{m_Color};
    transfer.Transfer(color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
}

IMPLEMENT_OBJECT_CLASS(SpriteRenderer, false)

void SpriteRenderer::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Loading writes the fields without going through the setters, so the follow-up work of
    // SetSprite is done here.
    SetDirty();
    RefreshSpriteProperties();
}

void SpriteRenderer::Reset()
{
    Super::Reset();
    SetMaterialCount(1);
    SetMaterial(PPtr<Material>(s_DefaultMaterial), 0);
}

Sprite* SpriteRenderer::GetSprite() const
{
    return m_Sprite;
}

void SpriteRenderer::SetSprite(InstanceID sprite)
{
    // Compares IDs only, so setting the current sprite again costs no refresh and does not need
    // the sprite itself.
    if (sprite == m_Sprite.GetInstanceID())
        return;
    m_Sprite = PPtr<Sprite>::FromInstanceID(sprite);
    SetDirty();
    RefreshSpriteProperties();
}

void SpriteRenderer::SetFlipX(bool flip)
{
    if (flip == m_FlipX)
        return;
    m_FlipX = flip;
    // A flip changes the bounds but none of the sprite's shader properties, so no refresh follows,
    // unlike in SetSprite.
    SetDirty();
}

void SpriteRenderer::SetFlipY(bool flip)
{
    if (flip == m_FlipY)
        return;
    m_FlipY = flip;
    SetDirty();
}

void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = GetSprite();
    m_TransformInfo.localAABB = sprite != nullptr ? sprite->GetBounds(Vector2f(0.0f, 0.0f), m_FlipX, m_FlipY)
                                                  : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// The matrix and the local box must both be current before the world box is built from them, and
// that last step runs on every call. For example, half-extents (1, 0.5, 0) turned by 90 degrees
// about z become (0.5, 1, 0). Both dirty flags are read here but not cleared.
void SpriteRenderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
    {
        // The low three bits of the returned type are replaced by 2 and the higher bits kept: 13
        // becomes 8 | 2 = 10.
        const uint8_t type = GetEffectiveTransform().CalculateTransformMatrix(m_TransformInfo.worldMatrix);
        // Sprites are flat: whatever the transform's scale, they draw as
        // non-uniformly scaled geometry would.
        m_TransformInfo.transformType = (uint32_t(type) & ~7u) | 2u;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // A transform's matrix is affine: the centre moved and the extent through
    // the matrix's absolute values bound the box as tightly as its eight
    // moved corners do, at a fraction of the work (a renderer per sprite
    // does this every frame it moves).
    m_TransformInfo.worldAABB = TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix);
}

SharedSpriteRenderData* SpriteRenderer::GetDrawableRenderData() const
{
    Sprite* sprite = GetSprite();
    if (sprite == nullptr)
        return nullptr;
    // A sprite may exist without render data or with empty arrays; callers get null for these as
    // well and need no checks of their own.
    SharedSpriteRenderData* data = sprite->GetRenderData().GetSharedData();
    if (data == nullptr || data->vertices.empty() || data->indices.empty())
        return nullptr;
    return data;
}

SharedSpriteRenderData* SpriteRenderer::AcquireRenderData() const
{
    SharedSpriteRenderData* data = GetDrawableRenderData();
    // The reference keeps the mesh alive while the caller uses it, even if the renderer changes
    // its sprite meanwhile. Each non-null result must be released once; null carries no reference.
    if (data != nullptr)
        data->AddRef();
    return data;
}

// ---- Class set-up ----

void SpriteRenderer::InitializeClass()
{
    GlobalCallbacks::Get().initializedEngine.Register(&SpriteRenderer::LoadDefaultMaterial);
    // Without an animation module no binding is made, which is why the clean-up tests the pointer.
    if (IAnimation* animation = GetIAnimation())
    {
        s_AnimationBinding = TAVIX_NEW(SpriteRendererAnimationBinding, kMemAnimation)();
        animation->RegisterAnimationBinding(GetClassIDStatic(), kSpriteRendererSpriteBinding, s_AnimationBinding);
    }
}

void SpriteRenderer::CleanupClass()
{
    GlobalCallbacks::Get().initializedEngine.Unregister(&SpriteRenderer::LoadDefaultMaterial);
    if (s_AnimationBinding != nullptr)
        TAVIX_DELETE(s_AnimationBinding, kMemAnimation);
    s_AnimationBinding = nullptr;
    // The material came from the built-in resource manager, so the pointer is only dropped here,
    // not freed.
    s_DefaultMaterial = nullptr;
}

void SpriteRenderer::LoadDefaultMaterial()
{
    s_DefaultMaterial = GetBuiltinResourceManager().GetResource<Material>("Sprites-Default.mat");
}

Material* SpriteRenderer::GetDefaultMaterial()
{
    return s_DefaultMaterial;
}

// Works for any Renderer, not just sprites. The outputs are left unwritten when the result is
// false.
bool GetRendererBoundsForCollider(GameObject& gameObject, Vector3f& localCentre, Vector3f& localExtents,
                                  Vector3f& worldExtents)
{
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    if (renderer == nullptr)
        return false;
    AABB local, world;
    renderer->GetLocalAABB(local);
    renderer->GetTransformInfo(world);
    localCentre = local.GetCenter();
    localExtents = local.GetExtent();
    worldExtents = world.GetExtent();
    return true;
}
