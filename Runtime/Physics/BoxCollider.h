#pragma once
// BoxCollider (class 65): a box of m_Size about m_Center in the collider's
// local space. Its half extents follow the lossy world scale, each at least
// FLT_EPSILON (a non-finite stored or scaled size takes that floor too).
//
// Main thread only.

#include <type_traits>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Serialize/VersionedRead.h"

class GameObject;

class BoxCollider : public Collider
{
    DECLARE_OBJECT_CLASS(BoxCollider, Collider, kClassBoxCollider)
public:
    enum : uint32_t { kSizeMetaFlags = 0x800 | 0x200000, kCenterMetaFlag = 0x200000 };

    BoxCollider(int32_t memoryLabel, int32_t creationMode);

    void AwakeFromLoad(int32_t awakeMode) override;
    void Reset() override;
    // Added at run time: fits the box to the renderer's local bounds.
    void SmartReset() override { FitToRendererBounds(); }
    void FitToRendererBounds();

    void Create(Rigidbody* skip) override;
    void ScaleChanged() override;
    Matrix4x4f GetShapeWorldMatrix(const Transform& transform) const override;
    void OnTransformChanged(int32_t mask) override;
    void MoveStaticActor() override;

    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // The half extents the shape takes at the Transform's scale.
    Vector3f GetScaledHalfExtents() const;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    Vector3f m_Size;
    Vector3f m_Center;
};

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    bool extentsForm = false;
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
        extentsForm = !transfer.IsCurrentVersion();
    if (extentsForm)
    {
        Vector3f extents = m_Size * 0.5f;
        transfer.Transfer(extents, "m_Extents", kCenterMetaFlag);
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
            if (transfer.DidReadLastField())
                m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size", kSizeMetaFlags);
    transfer.Transfer(m_Center, "m_Center", kCenterMetaFlag);
}

// The renderer's bounds a box fits to when added at run time: filled by the
// renderer side at start-up (null: nothing changes). True when the game
// object has a renderer; localCentre/localExtents are in the game object's
// space, worldExtents in the world's.
struct BoxColliderSeams
{
    bool (*getRendererBounds)(GameObject& gameObject, Vector3f& localCentre, Vector3f& localExtents,
                              Vector3f& worldExtents) = nullptr;
};
BoxColliderSeams& GetBoxColliderSeams();
