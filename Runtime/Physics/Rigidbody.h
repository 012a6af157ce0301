#pragma once
// Rigidbody (class 54): a game object's simulated 3D body. It owns one
// dynamic kit actor, in the scene while its game object is active, and keeps
// it in step with its settings: mass (kept in [1e-7, 1e9]), drag, gravity,
// kinematic state, interpolation, position and rotation constraints and the
// collision detection mode. Colliders on its game object or below attach
// their shapes to its actor (a shape's userData is its collider). The
// manager writes the actor's pose back into the Transform after each step,
// except for a kinematic body that takes its pose from its Transform (body
// flag bit 0), and interpolates between steps.
//
// Values that are not finite are handed on to the kit layer, which refuses
// them with its code-4 report; the body keeps its state.
//
// Main thread only.

#include <cstdint>

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/VersionedRead.h"

class PxRigidDynamic;
class PxShape;
struct RigidbodyInterpolationRecord;

class Rigidbody : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Component, kClassRigidbody)
public:
    enum Interpolation : uint8_t { kNoInterpolation = 0, kInterpolate = 1, kExtrapolate = 2 };
    enum Constraints : int32_t
    {
        kFreezePositionX = 0x02,
        kFreezePositionY = 0x04,
        kFreezePositionZ = 0x08,
        kFreezeRotationX = 0x10,
        kFreezeRotationY = 0x20,
        kFreezeRotationZ = 0x40,
        kFreezeRotation = 0x70,
    };
    enum BodyFlags : uint32_t { kKinematicPoseFromTransform = 1 };
    enum : uint32_t { kFloatMetaFlag = 0x800, kConstraintsMetaFlag = 0x400001 };

    // The root-motion record an animator sends ("OnAnimatorMoveBuiltin").
    struct RootMotion
    {
        Vector3f deltaPosition;
        Quaternionf rotation;
        float gravityWeight;
        bool handled;
    };

    Rigidbody(int32_t memoryLabel, int32_t creationMode);
    ~Rigidbody() override;

    // The "OnTransformChanged" and "OnAnimatorMoveBuiltin" handlers.
    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int32_t operation) override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void Create(bool addToScene);
    void ReleaseActor(bool rehomeColliders);
    PxRigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene; }

    void SetMass(float mass);
    float GetMass() const;
    float GetStoredMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetUseGravity(bool use);
    bool GetUseGravity() const;
    void SetInterpolation(uint8_t mode);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetFreezeRotation(bool freeze);
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetCenterOfMass(const Vector3f& centre);
    void SetInertiaTensor(const Vector3f& tensor);
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    bool GetImplicitInertia() const { return m_ImplicitInertia; }
    bool GetImplicitCenterOfMass() const { return m_ImplicitCenterOfMass; }

    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void AddForce(const Vector3f& force, int32_t mode);
    bool IsSleeping() const;

    void UpdateMassDistribution();
    void EnforceConstraints();
    void SyncActorToTransform();
    void SetKinematicTargetPosition(const Vector3f& position);
    void SetKinematicTargetRotation(const Quaternionf& rotation);
    void UpdateInterpolationRecord();
    void UpdateDepthBucket();

    void OnTransformChanged(int32_t mask);
    void OnAnimatorMoveBuiltin(RootMotion& motion);

    uint32_t GetBodyFlags() const { return m_BodyFlags; }
    RigidbodyInterpolationRecord* GetInterpolationRecord() const { return m_InterpolationRecord; }
    ListNode<Rigidbody>& GetDepthNode() { return m_DepthNode; }

private:
    // Whether the rotation passes the unit test (logs otherwise).
    bool CheckUnitRotation(const Quaternionf& rotation) const;
    void SetSkipNextInterpolation();
    void BroadcastForceRecreateCollider();

    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_UseGravity;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    int32_t m_Constraints;
    int32_t m_CollisionDetection;

    PxRigidDynamic* m_Actor;
    bool m_InScene;
    bool m_ImplicitInertia;
    bool m_ImplicitCenterOfMass;
    int32_t m_AppliedCollisionDetection;
    bool m_DetectCollisions;
    bool m_AppliedDetectCollisions;
    uint32_t m_BodyFlags;
    ListNode<Rigidbody> m_DepthNode;
    RigidbodyInterpolationRecord* m_InterpolationRecord;
};

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kFloatMetaFlag);
    transfer.Transfer(m_Drag, "m_Drag", kFloatMetaFlag);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kFloatMetaFlag);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kFloatMetaFlag);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    bool versionOne = false;
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
        versionOne = transfer.IsStoredVersionAtMost(1);
    if (versionOne)
    {
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
            if (transfer.DidReadLastField())
                m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    else
        transfer.Transfer(m_Constraints, "m_Constraints", kConstraintsMetaFlag);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

// The Rigidbody of the game object when it is active and not skip, else the
// nearest one on an active ancestor; null when none.
Rigidbody* FindRigidbody(GameObject* gameObject, const Rigidbody* skip);
