#pragma once
// Rigidbody2D (class 50): a game object's simulated 2D body. It owns one
// Box2D body while its game object is active, maps its settings onto it,
// keeps the poses the manager's write-back and interpolation use, and sets
// the body's mass after every mass reset (UpdateMassData: sensors add no
// mass, a body without mass weighs 1, inertia about the centre that is not
// positive becomes 1).
//
// Main thread only.

#include <box2d/box2d.h>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/VersionedRead.h"

class Collider2D;
class Transform;

class Rigidbody2D : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody2D, Component, kClassRigidbody2D)
public:
    enum Interpolation : uint8_t { kNoInterpolation = 0, kInterpolate = 1, kExtrapolate = 2 };
    enum SleepMode : uint8_t { kNeverSleep = 0, kStartAwake = 1, kStartAsleep = 2 };
    enum Constraints : int32_t { kFreezePositionX = 1, kFreezePositionY = 2, kFreezeRotation = 4 };

    struct Pose
    {
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    };

    Rigidbody2D(int32_t memoryLabel, int32_t creationMode);
    ~Rigidbody2D() override;

    // Registers the three message handlers and the adapter's mass rule.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    void Deactivate(int32_t operation) override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void Create();
    b2Body* GetBody() const { return m_Body; }

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetUseAutoMass(bool autoMass);
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetGravityScale(float scale);
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetSleepMode(uint8_t mode);
    void SetInterpolation(uint8_t mode);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetLinearDrag(float drag) { m_LinearDrag = drag; }
    void SetAngularDrag(float drag) { m_AngularDrag = drag; }
    void SetCollisionDetection(uint8_t mode) { m_CollisionDetection = mode; }
    void SetCenterOfMassOverride(bool on, const Vector2f& centre);
    void SetInertiaOverride(bool on, float inertia);

    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    void WakeUp();
    bool IsSleeping() const;
    bool IsSimulated() const;
    void MoveRotation(float angle);

    // Re-filters the attached colliders and wakes the body when any exists.
    void RefreshAttachedColliders();
    // The distinct colliders whose fixtures are on the body.
    int32_t GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const;
    void ApplyConstraints();
    // The mass rule (see the header comment); run after every mass reset.
    void UpdateMassData();

    // The Transform moved (change bits of "OnTransformChanged").
    void OnTransformChanged(int32_t changes);
    // Root motion: delta position, rotation, gravity weight, handled flag.
    struct RootMotion
    {
        Vector3f deltaPosition;
        Quaternionf rotation;
        float gravityWeight;
        bool handled;
    };
    void ApplyRootMotion(RootMotion& motion);

    // The manager's side (write-back and interpolation).
    void FinishRotationMove();
    Pose& GetPreviousPose() { return m_PreviousPose; }
    Pose& GetCurrentPose() { return m_CurrentPose; }
    Pose& GetLastWrittenPose() { return m_LastWrittenPose; }
    void SetWriting(bool writing) { m_Writing = writing; }
    bool HasInterpolationData() const { return m_HasInterpolationData; }
    void SetHasInterpolationData(bool has) { m_HasInterpolationData = has; }
    ListNode<Rigidbody2D>& GetDepthNode() { return m_DepthNode; }
    ListNode<Rigidbody2D>& GetInterpolatedNode() { return m_InterpolatedNode; }

private:
    void DestroyBody();
    void RecreateCollidersBelow(Transform& transform);
    void DestroyConstraintJoints();

    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_IsKinematic;
    bool m_UseAutoMass;
    uint8_t m_Interpolate;
    uint8_t m_SleepingMode;
    uint8_t m_CollisionDetection;
    int32_t m_Constraints;

    bool m_CenterOfMassOverride;
    Vector2f m_CenterOfMass;
    bool m_InertiaOverride;
    float m_Inertia;

    b2Body* m_Body;
    b2Joint* m_FreezeXJoint;
    b2Joint* m_FreezeYJoint;
    ListNode<Rigidbody2D> m_DepthNode;
    ListNode<Rigidbody2D> m_InterpolatedNode;
    Pose m_PreviousPose;
    Pose m_LastWrittenPose;
    Pose m_CurrentPose;
    float m_SavedAngularVelocity;
    bool m_Writing;
    bool m_HasInterpolationData;
    bool m_RotationMovePending;
};

template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_UseAutoMass, "m_UseAutoMass");
    transfer.Align();
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints");
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        // Version 1 kept a fixed-angle flag in place of the rotation bit.
        if (transfer.IsStoredVersionAtMost(1))
        {
            bool fixedAngle = false;
            transfer.Transfer(fixedAngle, "m_FixedAngle");
            if (transfer.DidReadLastField())
                m_Constraints = fixedAngle ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation);
        }
    }
}

// Twist of a rotation about the world z axis, in radians (the quaternion
// taken with w not negative).
float TwistAboutZ(const Quaternionf& rotation);
// Rz(angle − twist) · q: q turned about world z until its twist is angle.
Quaternionf WithTwistAboutZ(const Quaternionf& rotation, float angle);

// The Rigidbody2D a collider on the game object attaches to (its own or the
// nearest ancestor's on an active game object), skipping the excluded one.
Rigidbody2D* FindRigidbody2D(GameObject* gameObject, const Rigidbody2D* excluded);
