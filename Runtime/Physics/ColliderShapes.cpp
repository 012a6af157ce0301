#include "Runtime/Physics/ColliderShapes.h"

#include "Runtime/Platform/PhysX/PxShape.h"

void* ColliderOfShape(const PxShape& shape) { return shape.userData; }

// Colliders are not part of the engine yet: no shape has one.
void ReleaseColliderShape(void* collider) { (void)collider; }
void RehomeColliderShape(void* collider, Rigidbody* skip) { (void)collider, (void)skip; }
void RecreateColliderShape(void* collider) { (void)collider; }
