#pragma once
// BoxCollider2D (class 61): a rectangle of m_Size about m_Offset in the
// collider's local space, mapped into its body's space (scale, skew and tilt
// flatten into the polygon; a box flattened past what Box2D can build is
// rejected quietly and has no fixture until the next rebuild succeeds).
//
// Main thread only.

#include <cmath>
#include <type_traits>

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Serialize/VersionedRead.h"

class AABB;

class BoxCollider2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(BoxCollider2D, Collider2D, kClassBoxCollider2D)
public:
    enum : uint32_t { kSizeMetaFlag = 0x200000 };

    BoxCollider2D(int32_t memoryLabel, int32_t creationMode);

    void CheckConsistency() override;
    void Reset() override;
    // Added at run time: fits the box to the renderer's local bounds.
    void SmartReset() override { FitToRendererBounds(); }
    void FitToRendererBounds();
    void Create(Rigidbody2D* skip) override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size) { m_Size = size; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    Vector2f m_Size;
};

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        // Version 1 called the offset m_Center.
        if (transfer.IsStoredVersionAtMost(1))
        {
            Vector2f center(0.0f, 0.0f);
            transfer.Transfer(center, "m_Center");
            if (transfer.DidReadLastField())
                m_Offset = std::isfinite(center.x) && std::isfinite(center.y) ? center : Vector2f(0.0f, 0.0f);
        }
    }
    transfer.Transfer(m_Size, "m_Size", kSizeMetaFlag);
}

// The renderer's bounds a box fits to when added at run time: filled by the
// renderer area while it runs (null: no renderer, nothing changes). True
// when the game object has a renderer; localCentre/localExtents are in the
// game object's space, worldExtents in the world's.
struct BoxCollider2DSeams
{
    bool (*getRendererBounds)(GameObject& gameObject, Vector3f& localCentre, Vector3f& localExtents,
                              Vector3f& worldExtents) = nullptr;
};
BoxCollider2DSeams& GetBoxCollider2DSeams();
