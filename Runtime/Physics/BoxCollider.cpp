/*
 * Keeps a kit box shape in step with a stored size and centre. Size and world scale go into the
 * geometry's half extents; the centre goes into the pose, which is the shape's local pose on a
 * body or the actor's own pose when static. The setters store first and then push to an existing
 * shape, while Create builds from the stored fields.
 */
#include "Runtime/Physics/BoxCollider.h"

#include <cfloat>
#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(BoxCollider, false)

namespace
{
BoxColliderSeams s_BoxColliderSeams;

// |v| with the floor FLT_EPSILON; NaN (which slips past a plain max) takes
// the floor too.
float HalfExtentOrFloor(float v)
{
    // A scale of zero ends at FLT_EPSILON, as the kit needs positive half extents; the sign of a
    // mirrored scale is dropped.
    const float a = std::fabs(v);
    return a >= FLT_EPSILON && std::isfinite(a) ? a : FLT_EPSILON;
}
}

BoxColliderSeams& GetBoxColliderSeams() { return s_BoxColliderSeams; }

BoxCollider::BoxCollider(int32_t memoryLabel, int32_t creationMode)
    : Collider(memoryLabel, creationMode), m_Size(1.0f, 1.0f, 1.0f), m_Center(0.0f, 0.0f, 0.0f)
{
}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void BoxCollider::AwakeFromLoad(int32_t awakeMode)
{
    // Loading writes the fields directly, so an existing shape is brought up to date here; one
    // created by the base call reads them itself.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(awakeMode);
}

void BoxCollider::FitToRendererBounds()
{
    GameObject* gameObject = GetGameObjectPtr();
    Vector3f centre, extents, worldExtents;
    if (gameObject != nullptr && s_BoxColliderSeams.getRendererBounds != nullptr &&
        s_BoxColliderSeams.getRendererBounds(*gameObject, centre, extents, worldExtents) &&
        !(worldExtents.x == 0.0f && worldExtents.y == 0.0f && worldExtents.z == 0.0f))
    {
        // Extents are half sizes: (1, 2, 0.5) gives the size (2, 4, 1).
        SetSize(extents * 2.0f);
        SetCenter(centre);
        return;
    }
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

Vector3f BoxCollider::GetScaledHalfExtents() const
{
    const Vector3f scale = GetGameObjectPtr() != nullptr && GetGameObject().GetTransformPtr() != nullptr
                               ? GetGameObject().GetTransform().GetWorldScaleLossy()
                               : Vector3f(1.0f, 1.0f, 1.0f);
    // Size 2 at scale -3 gives |2 * -3 * 0.5| = 3.
    return Vector3f(HalfExtentOrFloor(m_Size.x * scale.x * 0.5f), HalfExtentOrFloor(m_Size.y * scale.y * 0.5f),
                    HalfExtentOrFloor(m_Size.z * scale.z * 0.5f));
}

void BoxCollider::Create(Rigidbody* skip)
{
    // AttachShape overwrites m_Shape, so an old shape would stay on its actor with nothing left to
    // release it.
    if (m_Shape != nullptr)
        ReleaseShape();
    AttachShape(PxBoxGeometry(ToPxVec3(GetScaledHalfExtents())), skip);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    PxBoxGeometry box;
    if (!m_Shape->getBoxGeometry(box))
        return;
    box.halfExtents = ToPxVec3(GetScaledHalfExtents());
    m_Shape->setGeometry(box);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    // An equal size still refreshes the shape below; AwakeFromLoad relies on that when it passes
    // m_Size itself.
    if (size.x != m_Size.x || size.y != m_Size.y || size.z != m_Size.z)
        m_Size = size;
    if (m_Shape == nullptr)
        return;
    ScaleChanged();
    UpdateAttachedRigidbodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center.x != m_Center.x || center.y != m_Center.y || center.z != m_Center.z)
        m_Center = center;
    // The mask has neither 0x08 nor 0x20, so pose and mass are updated without a rescale or a
    // search for another body.
    if (m_Shape != nullptr)
        OnTransformChanged(kCenterChanged | 3);
}

Matrix4x4f BoxCollider::GetShapeWorldMatrix(const Transform& transform) const
{
    Matrix4x4f m;
    m.SetTR(transform.TransformPoint(m_Center), transform.GetRotation());
    return m;
}

void BoxCollider::OnTransformChanged(int32_t mask)
{
    // The base may replace or lose the shape, so m_Shape and its actor are read only afterwards.
    Collider::OnTransformChanged(mask);
    if (m_Shape == nullptr)
        return;
    if (mask & 0x08)
        ScaleChanged();
    PxRigidActor* actor = m_Shape->getActor();
    Rigidbody* body = static_cast<Rigidbody*>(actor->userData);
    if (body == nullptr)
    {
        MoveStaticActor();
        return;
    }
    Matrix4x4f relative;
    if (body->GetGameObjectPtr() != nullptr && GetRelativeMatrix(body->GetGameObject().GetTransform(), relative))
        SetShapeLocalPose(*m_Shape, *actor, relative);
    // A body on another object sees the box shift relative to itself, which moves its mass; one on
    // the same object moves with the box.
    if ((mask & 0x08) != 0 || (mask & kCenterChanged) != 0 || body->GetGameObjectPtr() != GetGameObjectPtr())
        UpdateAttachedRigidbodyMass();
}

void BoxCollider::MoveStaticActor()
{
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const Transform& transform = GetGameObject().GetTransform();
    m_Shape->getActor()->setGlobalPose(ToPxTransform(transform.TransformPoint(m_Center), transform.GetRotation()),
                                       true);
}
