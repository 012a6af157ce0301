// The internal calls of the managed Rigidbody and Collider: each resolves its receiver
// (a null or destroyed one raises NullReferenceException) and calls the
// body's operation.

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "Runtime/Physics/Rigidbody.h"

// Here and in the bindings below, GetNativeSelf gives null once the exception has been raised, so
// the operation is skipped and the call simply returns.
void Rigidbody_INTERNAL_set_velocity(ScriptingObject* self, Vector3f* value)
{
    if (Rigidbody* body = GetNativeSelf<Rigidbody>(self))
        body->SetVelocity(*value);
}

ScriptingBool Rigidbody_get_useGravity(ScriptingObject* self)
{
    Rigidbody* body = GetNativeSelf<Rigidbody>(self);
    // The null test has to come first, since && then skips the call through the pointer; without a
    // body the result is false.
    return body != nullptr && body->GetUseGravity();
}

void Rigidbody_set_useGravity(ScriptingObject* self, ScriptingBool value)
{
    // ScriptingBool is a number, and any non-zero value counts as true.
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
    // Without a body *value keeps what the caller had in it.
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
    // A collider without a body is a normal case and gives null, with no exception and no wrapper
    // made.
    return body != nullptr ? GetOrCreateScriptingWrapper(body) : nullptr;
}

void Collider_INTERNAL_get_bounds(ScriptingObject* self, AABB* value)
{
    if (Collider* collider = GetNativeSelf<Collider>(self))
        *value = collider->GetBounds();
}

// ---- queries ----

namespace
{
// Compared with the length itself, not its square.
const float kMinimumQueryDirection = 1e-5f;

// Fills a managed hit from a native one for the queries below. The collider becomes its managed
// wrapper, or null when the hit has none.
void ToScriptingHit(const RaycastHit& hit, ScriptingRaycastHit& out)
{
    out.point = hit.point;
    out.normal = hit.normal;
    // The cast keeps the bits, so a face index of -1 arrives as 4294967295.
    out.faceID = uint32_t(hit.faceIndex);
    out.distance = hit.distance;
    out.uv = hit.uv;
    // The reference is stored through the helper instead of by plain assignment, because out may
    // lie inside a managed array and the garbage collector may need to learn of the store.
    ScriptingStoreReferenceAt(&out.collider, hit.collider != nullptr ? GetOrCreateScriptingWrapper(hit.collider) : nullptr);
}

// The normalised direction, false when it is too short to have one.
bool NormalizedQueryDirection(const Vector3f& direction, Vector3f& out)
{
    const float length = Magnitude(direction);
    // Written as a negated "greater than" so that a NaN length is refused as well, every
    // comparison with NaN being false. (0, 0, 2) gives (0, 0, 1); a length of 0.000001 is refused
    // and out stays unset.
    if (!(length > kMinimumQueryDirection))
        return false;
    out = direction / length;
    return true;
}
}

ScriptingBool Physics_INTERNAL_CALL_Internal_Raycast(Vector3f* origin, Vector3f* direction, ScriptingRaycastHit* hitInfo,
                                                     float maxDistance, int32_t layermask, int32_t queryTriggerInteraction)
{
    // Cleared before the early returns, so that a miss can't leave the collider of an earlier
    // query in hitInfo. The other fields are written only on a hit.
    ScriptingStoreReferenceAt(&hitInfo->collider, nullptr);
    Vector3f unit;
    if (!NormalizedQueryDirection(*direction, unit))
        return false;
    RaycastHit hit{};
    // As the direction has length 1, maxDistance is a true distance: (0, 0, 5) with a maximum of
    // 10 reaches 10 units, not 50.
    if (!GetPhysicsQuery().Raycast(Ray(*origin, unit), hit, layermask, queryTriggerInteraction, maxDistance))
        return false;
    ToScriptingHit(hit, *hitInfo);
    return true;
}

ScriptingArray* Physics_INTERNAL_CALL_RaycastAll(Vector3f* origin, Vector3f* direction, float maxDistance,
                                                 int32_t layermask, int32_t queryTriggerInteraction)
{
    ScriptingClass* klass = GetPhysicsScriptingClasses().raycastHit;
    // Without the managed hit class no array can be typed, so this case returns null, unlike a
    // query without hits.
    if (klass == nullptr)
        return nullptr;
    Vector3f unit;
    // A direction too short to use gives an empty array, not null, so the caller can loop over the
    // result as usual.
    if (!NormalizedQueryDirection(*direction, unit))
        return ScriptingArrayNew(klass, int32_t(sizeof(ScriptingRaycastHit)), 0);
    const std::vector<RaycastHit>& hits =
        GetPhysicsQuery().RaycastAll(Ray(*origin, unit), layermask, queryTriggerInteraction, maxDistance);
    // Sized to the exact number of hits. The element size passed here and below must equal the
    // managed struct's size, or the elements would be written at the wrong places.
    ScriptingArray* array = ScriptingArrayNew(klass, int32_t(sizeof(ScriptingRaycastHit)), int32_t(hits.size()));
    // If the array couldn't be made, the loop is skipped and null is returned.
    for (size_t i = 0; i < hits.size() && array != nullptr; ++i)
    {
        auto* element = static_cast<ScriptingRaycastHit*>(
            ScriptingArrayElementAddress(array, int32_t(i), int32_t(sizeof(ScriptingRaycastHit))));
        if (element != nullptr)
            ToScriptingHit(hits[i], *element);
    }
    return array;
}

ScriptingBool Physics_INTERNAL_CALL_Internal_CapsuleCast(Vector3f* point1, Vector3f* point2, float radius,
                                                         Vector3f* direction, ScriptingRaycastHit* hitInfo,
                                                         float maxDistance, int32_t layermask,
                                                         int32_t queryTriggerInteraction)
{
    // Same order as in the ray query: clear the collider, check the direction, then cast. Only the
    // direction is normalised; the two points and the radius go on as given.
    ScriptingStoreReferenceAt(&hitInfo->collider, nullptr);
    Vector3f unit;
    if (!NormalizedQueryDirection(*direction, unit))
        return false;
    RaycastHit hit{};
    if (!GetPhysicsQuery().CapsuleCast(*point1, *point2, unit, hit, layermask, queryTriggerInteraction, radius,
                                       maxDistance))
        return false;
    ToScriptingHit(hit, *hitInfo);
    return true;
}

ScriptingBool Collider_INTERNAL_CALL_Internal_Raycast(ScriptingObject* self, Ray* ray, ScriptingRaycastHit* hitInfo,
                                                      float maxDistance)
{
    Collider* collider = GetNativeSelf<Collider>(self);
    if (collider == nullptr)
        return false;
    RaycastHit hit{};
    // The ray is handed to the collider as it came, without the length check of the scene queries,
    // and hitInfo is written only on a hit.
    if (!collider->Raycast(*ray, hit, maxDistance))
        return false;
    ToScriptingHit(hit, *hitInfo);
    // Only this collider was tested, so the receiver itself is stored over what ToScriptingHit put
    // there; the caller gets back the very object it called.
    ScriptingStoreReferenceAt(&hitInfo->collider, self);
    return true;
}
