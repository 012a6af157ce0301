#pragma once
// The 3D physics module: PhysicsModule, the engine's IPhysics (its
// seventeen operations in order; collision meshes through
// CollisionMeshData.h, height fields straight from the kit; the cloth one
// answers nothing here), published by the module's creation callback
// and withdrawn by its shut-down; and the cache of managed physics classes,
// rebuilt whenever assemblies load and freed when they unload.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Modules/ModuleInterfaces.h"

struct ModuleCallbackBlock;
#include "Runtime/Mono/ScriptingTypes.h"

struct PhysicsScriptingClasses
{
    ScriptingClass* clothSphereColliderPair;
    ScriptingClass* collision;
    ScriptingClass* contactPoint;
    ScriptingClass* controllerColliderHit;
    ScriptingClass* raycastHit;
    // Field offsets of Collision (-1 when a field is missing).
    int32_t collisionImpulse;
    int32_t collisionRelativeVelocity;
    int32_t collisionRigidbody;
    int32_t collisionCollider;
    int32_t collisionContacts;
};

// Built on first use.
const PhysicsScriptingClasses& GetPhysicsScriptingClasses();
// The pair registered with the script layer's cache callbacks: run after
// assemblies are loaded or reloaded, and when they are unloaded.
void BuildPhysicsScriptingClasses();
void FreePhysicsScriptingClasses();
// For tests: whether the cache holds classes now.
bool IsPhysicsScriptingClassCacheBuilt();

class PhysicsModule : public IPhysics
{
public:
    void SetRigidbodyState(Object& rigidbody, const RigidbodyState& state) override;
    void GetRigidbodyState(Object& rigidbody, RigidbodyState& state) override;
    void GetRigidbodyVelocity(Object& rigidbody, float velocity[3]) override;
    void GetGravity(float gravity[3]) const override;
    void SetCapsuleRadius(Object& collider, float radius) override;
    void* CreateManagedCollision(void* collision) override;
    int32_t GetColliderMaterialID(Object& collider) override;
    int32_t GetMeshColliderMeshID(Object& collider) override;
    void* CreateCollisionMesh(Mesh* mesh, int32_t convex, const Matrix4x4f& transform, int32_t flags) override;
    void CookMeshToBytes(Mesh* mesh, int32_t convex, int32_t targetPlatform, std::vector<uint8_t>& bytes) override;
    // A PxHeightField from a PxHeightFieldDesc; null without physics.
    void ReleaseHeightField(void* heightField) override;
    void* CreateHeightField(const void* descriptor) override;
    void ReleaseTriangleMesh(void* mesh) override;
    void ReleaseConvexMesh(void* mesh) override;
    void* CreateMeshFromCookedData(int32_t convex, const uint8_t* bytes, size_t size) override;
    void FreeCookedData(void* data) override;
};

void RegisterPhysicsModule(ModuleCallbackBlock& block);
