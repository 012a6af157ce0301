#pragma once
// What a rigid body asks of the collider that owns a shape on its actor (a
// shape's userData is its collider): drop the shape, build it again on the
// body it now belongs to (skipping one that goes away), or rebuild it. A
// shape without a collider is left to the actor.
//
// Main thread only.

class PxShape;
class Rigidbody;

// The shape's collider, or null.
void* ColliderOfShape(const PxShape& shape);
void ReleaseColliderShape(void* collider);
void RehomeColliderShape(void* collider, Rigidbody* skip);
void RecreateColliderShape(void* collider);
