/*
 * Passes a shape's userData around as an untyped pointer and casts it back to Collider, so the
 * pointer stored there must be a Collider's own address.
 */
#include "Runtime/Physics/ColliderShapes.h"

#include "Runtime/Physics/Collider.h"
#include "Runtime/Platform/PhysX/PxShape.h"

void* ColliderOfShape(const PxShape& shape) { return shape.userData; }

void ReleaseColliderShape(void* collider) { static_cast<Collider*>(collider)->ReleaseShape(); }

void RehomeColliderShape(void* collider, Rigidbody* skip) { static_cast<Collider*>(collider)->RehomeShape(skip); }

void RecreateColliderShape(void* collider) { static_cast<Collider*>(collider)->Recreate(); }
