#pragma once
// Collider (class 56, abstract): a game object's shape in the 3D scene. A
// collider owns one kit shape, on the actor of the Rigidbody of its game
// object or nearest ancestor (posed relative to that body), or else on a
// static actor of its own at its world pose. It sets the shape's material,
// trigger and simulation flags, contact offset and the filter data the
// scene's filter shader reads (PhysicsFilter.h), and follows enable,
// activation, transform, layer and message-interest changes. A shape's
// userData is its collider.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/GameObject/Component.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialize/TransferMath.h"

class PxGeometry;
class PxRigidActor;
class PxShape;
class Rigidbody;
class Ray;
class Transform;
struct RaycastHit;

class Collider : public Component
{
    DECLARE_OBJECT_CLASS(Collider, Component, kClassCollider)
public:
    enum : uint32_t { kMaterialMetaFlag = 0x800, kTriggerMetaFlag = 0x800, kEnabledMetaFlag = 0x101 };
    // The change-mask bit a collider sends itself for a changed centre.
    enum : int32_t { kCenterChanged = int32_t(0x80000000u) };

    Collider(int32_t memoryLabel, int32_t creationMode);
    ~Collider() override;

    // The "OnLayersChanged", "ForceRecreateCollider" and "OnTransformChanged"
    // handlers.
    static void InitializeClass();
    static void CleanupClass();

    // Also drops the shape and the collider's trigger pairs, so no shape
    // names a freed collider.
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int32_t operation) override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    // The attached Rigidbody (the user object of the shape's actor), null
    // without a shape or on a static actor.
    Rigidbody* GetRigidbody() const;
    virtual AABB GetBounds() const;
    virtual void Create(Rigidbody* skip) = 0;
    virtual void ScaleChanged() = 0;
    virtual void ReleaseShape();
    virtual void Recreate();
    virtual void CreateIfNeeded();
    virtual Matrix4x4f GetShapeWorldMatrix(const Transform& transform) const;
    virtual void OnTransformChanged(int32_t mask);
    virtual void MoveStaticActor();

    bool AttachShape(const PxGeometry& geometry, Rigidbody* skip);
    PxShape* CreateShape(const PxGeometry& geometry, PxRigidActor& actor, int32_t collisionDetectionMode,
                         bool collisionsDisabled);
    bool GetRelativeMatrix(const Transform& bodyTransform, Matrix4x4f& out) const;
    void SetShapeLocalPose(PxShape& shape, PxRigidActor& actor, const Matrix4x4f& matrix);
    void SetMaterial(InstanceID material);
    InstanceID GetMaterial() const { return m_Material.instanceID; }
    void UpdateAttachedRigidbodyMass();
    void RehomeShape(Rigidbody* skip);
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
    void OnLayersChanged();

    PxShape* GetShape() const { return m_Shape; }
    float GetContactOffset() const { return m_ContactOffset; }

    // Ignore list (sorted by address); nothing here fills it.
    bool IsIgnoring(const Collider* other) const;
    void RemoveFromIgnoreList(const Collider* other);

protected:
    // The shape flags for the trigger setting on the actor (Algorithm 2).
    void ApplyShapeFlags(PxShape& shape, const PxRigidActor& actor) const;

    PhysicMaterialRef m_Material;
    bool m_IsTrigger;
    bool m_Enabled;
    PxShape* m_Shape;
    std::vector<Collider*> m_IgnoreList;
    float m_ContactOffset;
};

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", kMaterialMetaFlag);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", kTriggerMetaFlag);
    transfer.Transfer(m_Enabled, "m_Enabled", kEnabledMetaFlag);
    transfer.Align();
}

// The collider a shape belongs to (its userData), or null.
Collider* GetColliderOfShape(const PxShape* shape);
// The collider a filter data names in words 1 (low) and 3 (high), or null.
Collider* GetColliderFromFilterData(uint32_t word1, uint32_t word3);
