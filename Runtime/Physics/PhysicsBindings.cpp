// The internal calls of the managed Rigidbody and Collider: each resolves its receiver
// (a null or destroyed one raises NullReferenceException) and calls the
// body's operation.

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Rigidbody.h"

void Rigidbody_INTERNAL_set_velocity(ScriptingObject* self, Vector3f* value)
{
    if (Rigidbody* body = GetNativeSelf<Rigidbody>(self))
        body->SetVelocity(*value);
}

ScriptingBool Rigidbody_get_useGravity(ScriptingObject* self)
{
    Rigidbody* body = GetNativeSelf<Rigidbody>(self);
    return body != nullptr && body->GetUseGravity();
}

void Rigidbody_set_useGravity(ScriptingObject* self, ScriptingBool value)
{
    if (Rigidbody* body = GetNativeSelf<Rigidbody>(self))
        body->SetUseGravity(value != 0);
}

ScriptingBool Rigidbody_get_isKinematic(ScriptingObject* self)
{
    Rigidbody* body = GetNativeSelf<Rigidbody>(self);
    return body != nullptr && body->GetIsKinematic();
}

void Rigidbody_set_isKinematic(ScriptingObject* self, ScriptingBool value)
{
    if (Rigidbody* body = GetNativeSelf<Rigidbody>(self))
        body->SetIsKinematic(value != 0);
}

void Rigidbody_set_freezeRotation(ScriptingObject* self, ScriptingBool value)
{
    if (Rigidbody* body = GetNativeSelf<Rigidbody>(self))
        body->SetFreezeRotation(value != 0);
}

void Rigidbody_INTERNAL_get_position(ScriptingObject* self, Vector3f* value)
{
    if (Rigidbody* body = GetNativeSelf<Rigidbody>(self))
        *value = body->GetPosition();
}

void Rigidbody_INTERNAL_CALL_MovePosition(ScriptingObject* self, Vector3f* position)
{
    if (Rigidbody* body = GetNativeSelf<Rigidbody>(self))
        body->MovePosition(*position);
}

void Rigidbody_INTERNAL_CALL_MoveRotation(ScriptingObject* self, Quaternionf* rot)
{
    if (Rigidbody* body = GetNativeSelf<Rigidbody>(self))
        body->MoveRotation(*rot);
}

// The managed Collider's body and bounds.
ScriptingObject* Collider_get_attachedRigidbody(ScriptingObject* self)
{
    Collider* collider = GetNativeSelf<Collider>(self);
    if (collider == nullptr)
        return nullptr;
    Rigidbody* body = collider->GetRigidbody();
    return body != nullptr ? GetOrCreateScriptingWrapper(body) : nullptr;
}

void Collider_INTERNAL_get_bounds(ScriptingObject* self, AABB* value)
{
    if (Collider* collider = GetNativeSelf<Collider>(self))
        *value = collider->GetBounds();
}
