// The native side of TavixEngine.Transform's bound members: the pose in
// local and world space, the parent and the children, and point and
// direction conversions. Value types cross by address with the managed
// layouts (Vector3, Quaternion, Matrix4x4). The local setters compare before
// writing (Transform), so an unchanged value notifies nothing.
// Conventions: InternalCallConventions.h.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"

// ---- Pose ----

void Transform_INTERNAL_get_position(ScriptingObject* self, Vector3f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        *value = transform->GetPosition();
}

void Transform_INTERNAL_set_position(ScriptingObject* self, Vector3f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        transform->SetPosition(*value);
}

void Transform_INTERNAL_get_localPosition(ScriptingObject* self, Vector3f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        *value = transform->GetLocalPosition();
}

void Transform_INTERNAL_set_localPosition(ScriptingObject* self, Vector3f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        transform->SetLocalPosition(*value);
}

void Transform_INTERNAL_get_localEulerAngles(ScriptingObject* self, Vector3f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        *value = transform->GetLocalEulerAngles(kEulerOrderZXY);
}

void Transform_INTERNAL_set_localEulerAngles(ScriptingObject* self, Vector3f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        transform->SetLocalEulerAngles(*value, kEulerOrderZXY);
}

void Transform_INTERNAL_get_rotation(ScriptingObject* self, Quaternionf* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        *value = transform->GetRotation();
}

void Transform_INTERNAL_set_rotation(ScriptingObject* self, Quaternionf* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        transform->SetRotation(*value);
}

void Transform_INTERNAL_get_localRotation(ScriptingObject* self, Quaternionf* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        *value = transform->GetLocalRotation();
}

void Transform_INTERNAL_set_localRotation(ScriptingObject* self, Quaternionf* value)
{
    // Normalised first: (0, 0, 0, 0) is stored as the identity.
    if (Transform* transform = GetNativeSelf<Transform>(self))
        transform->SetLocalRotation(*value);
}

void Transform_INTERNAL_get_localScale(ScriptingObject* self, Vector3f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        *value = transform->GetLocalScale();
}

void Transform_INTERNAL_set_localScale(ScriptingObject* self, Vector3f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        transform->SetLocalScale(*value);
}

void Transform_INTERNAL_get_worldToLocalMatrix(ScriptingObject* self, Matrix4x4f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        *value = transform->GetWorldToLocalMatrix();
}

void Transform_INTERNAL_CALL_LookAt(ScriptingObject* self, Vector3f* worldPosition, Vector3f* worldUp)
{
    Transform* transform = GetNativeSelf<Transform>(self);
    if (transform == nullptr)
        return;
    const Vector3f direction = *worldPosition - transform->GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    if (!LookRotationToQuaternion(direction, *worldUp, rotation))
    {
        // Looking at its own position changes nothing; an up vector along the
        // direction turns the forward axis onto the direction by the shortest arc.
        const float length = Magnitude(direction);
        if (!(length > 0.00001f))
            return;
        Matrix3x3f matrix;
        matrix.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), direction / length);
        MatrixToQuaternion(matrix, rotation);
    }
    transform->SetRotation(rotation);
}

// ---- Conversions ----

void Transform_INTERNAL_CALL_TransformDirection(ScriptingObject* self, Vector3f* direction, Vector3f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        *value = transform->TransformDirection(*direction);
}

void Transform_INTERNAL_CALL_TransformPoint(ScriptingObject* self, Vector3f* position, Vector3f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        *value = transform->TransformPoint(*position);
}

void Transform_INTERNAL_CALL_InverseTransformPoint(ScriptingObject* self, Vector3f* position, Vector3f* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        *value = transform->InverseTransformPoint(*position);
}

// ---- Hierarchy ----

ScriptingObject* Transform_get_parentInternal(ScriptingObject* self)
{
    Transform* transform = GetNativeSelf<Transform>(self);
    if (transform == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(transform->GetParent());
}

// A refused change (a parent below this transform, objects being destroyed
// or activated) leaves the hierarchy as it was; the script sees no error
// beyond what Transform::SetParent logs.
void Transform_set_parentInternal(ScriptingObject* self, ScriptingObject* value)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        transform->SetParent(GetNativeObjectLenient<Transform>(value), Transform::kWorldPositionStays);
}

void Transform_SetParent(ScriptingObject* self, ScriptingObject* parent, ScriptingBool worldPositionStays)
{
    Transform* transform = GetNativeSelf<Transform>(self);
    if (transform == nullptr)
        return;
    transform->SetParent(GetNativeObjectLenient<Transform>(parent),
                         worldPositionStays != 0 ? Transform::kWorldPositionStays : Transform::kLocalPositionStays);
}

int32_t Transform_get_childCount(ScriptingObject* self)
{
    Transform* transform = GetNativeSelf<Transform>(self);
    if (transform == nullptr)
        return 0;
    return transform->GetChildrenCount();
}

ScriptingObject* Transform_GetChild(ScriptingObject* self, int32_t index)
{
    Transform* transform = GetNativeSelf<Transform>(self);
    if (transform == nullptr)
        return nullptr;
    if (index < 0 || index >= transform->GetChildrenCount())
    {
        RaiseTavixException("Transform child out of bounds");
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(&transform->GetChild(index));
}

void Transform_SetAsFirstSibling(ScriptingObject* self)
{
    if (Transform* transform = GetNativeSelf<Transform>(self))
        transform->SetSiblingIndex(0);
}

ScriptingBool Transform_IsChildOf(ScriptingObject* self, ScriptingObject* parent)
{
    Transform* transform = GetNativeSelf<Transform>(self);
    if (transform == nullptr)
        return false;
    Transform* other = GetNativeSelf<Transform>(parent);
    if (other == nullptr)
        return false;
    return transform->IsChildOf(*other);
}
