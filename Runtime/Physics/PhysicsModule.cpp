/*
 * Connects the engine's IPhysics interface to the 3D physics classes and keeps the cache of
 * managed class and field lookups they need. RegisterPhysicsModule hands over the callbacks; the
 * creation one builds the module, publishes it through SetIPhysics and registers the cache's build
 * and free pair with the script layer. The module's operations cast the untyped object or pointer
 * they get and pass the work to Rigidbody, Collider, PhysicsManager or the kit. Operations on a
 * body or collider tolerate an object of another class, while void pointers are cast without a
 * check.
 */
#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"

namespace
{
// Owned here. Null means not built, and every rebuild replaces the object, so a reference to the
// cache must not be held across an assembly reload.
PhysicsScriptingClasses* s_PhysicsClasses = nullptr;
const PhysicsScriptingClasses kNoPhysicsClasses = {nullptr, nullptr, nullptr, nullptr, nullptr, -1, -1, -1, -1, -1};
// Never set back, so creating the module again after a shut-down does not register the callback
// pair twice.
bool s_PhysicsCacheRegistered = false;
PhysicsModule* s_PhysicsModule = nullptr;

// A missing class and a missing field both give -1, which cannot be mistaken for a real offset
// such as 0.
int32_t PhysicsFieldOffset(ScriptingClass* klass, const char* name)
{
    ScriptingField* field = klass != nullptr ? ScriptingClassGetField(klass, name) : nullptr;
    return field != nullptr ? ScriptingFieldGetOffset(field) : -1;
}
}

// Clearing the pointer makes a second call harmless and lets the next GetPhysicsScriptingClasses
// build afresh.
void FreePhysicsScriptingClasses()
{
    if (s_PhysicsClasses != nullptr)
        TAVIX_DELETE(s_PhysicsClasses, kMemScriptManager);
    s_PhysicsClasses = nullptr;
}

void BuildPhysicsScriptingClasses()
{
    FreePhysicsScriptingClasses();
    // Starts from the empty set, so a field not filled below still reads as null or -1.
    s_PhysicsClasses = TAVIX_NEW(PhysicsScriptingClasses, kMemScriptManager)(kNoPhysicsClasses);
    PhysicsScriptingClasses& c = *s_PhysicsClasses;
    c.clothSphereColliderPair = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "ClothSphereColliderPair");
    c.collision = FindScriptingClassOrError("TavixEngine.dll", "TavixEngine", "Collision");
    c.contactPoint = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "ContactPoint");
    c.controllerColliderHit = FindScriptingClassOrError("TavixEngine.dll", "TavixEngine", "ControllerColliderHit");
    c.raycastHit = FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "RaycastHit");
    // The offsets depend on the Collision lookup above; if that gave null, all five become -1.
    c.collisionImpulse = PhysicsFieldOffset(c.collision, "m_Impulse");
    c.collisionRelativeVelocity = PhysicsFieldOffset(c.collision, "m_RelativeVelocity");
    c.collisionRigidbody = PhysicsFieldOffset(c.collision, "m_Rigidbody");
    c.collisionCollider = PhysicsFieldOffset(c.collision, "m_Collider");
    c.collisionContacts = PhysicsFieldOffset(c.collision, "m_Contacts");
}

namespace
{
Rigidbody* AsRigidbody(Object& object) { return dynamic_object_cast<Rigidbody>(&object); }

void RegisterPhysicsScriptingCache()
{
    if (s_PhysicsCacheRegistered)
        return;
    s_PhysicsCacheRegistered = true;
    RegisterScriptingCacheCallbacks(&BuildPhysicsScriptingClasses, &FreePhysicsScriptingClasses);
}

// Does nothing while a module exists, so the published pointer stays the same.
void CreatePhysicsModule()
{
    if (s_PhysicsModule != nullptr)
        return;
    s_PhysicsModule = TAVIX_NEW(PhysicsModule, kMemPhysics)();
    SetIPhysics(s_PhysicsModule);
    RegisterPhysicsScriptingCache();
}

void EmptyPhysicsModuleCallback() {}

void DestroyPhysicsModule()
{
    // The interface is withdrawn before the object is deleted, so IPhysics never points at freed
    // memory.
    PhysicsModule* module = s_PhysicsModule;
    s_PhysicsModule = nullptr;
    SetIPhysics(nullptr);
    if (module != nullptr)
        TAVIX_DELETE(module, kMemPhysics);
}
}

const PhysicsScriptingClasses& GetPhysicsScriptingClasses()
{
    // Registers here as well, because the cache may be asked for before the module is created;
    // without it a later reload would not refresh the classes.
    RegisterPhysicsScriptingCache();
    if (s_PhysicsClasses == nullptr)
        BuildPhysicsScriptingClasses();
    return *s_PhysicsClasses;
}

bool IsPhysicsScriptingClassCacheBuilt() { return s_PhysicsClasses != nullptr; }

void RegisterPhysicsModule(ModuleCallbackBlock& block)
{
    block.AddCreation(&CreatePhysicsModule);
    block.AddPerModule(&EmptyPhysicsModuleCallback);
    block.AddCleanup(&DestroyPhysicsModule);
}

void PhysicsModule::SetRigidbodyState(Object& rigidbody, const RigidbodyState& state)
{
    Rigidbody* body = AsRigidbody(rigidbody);
    if (body == nullptr)
        return;
    body->SetPosition(Vector3f(state.position[0], state.position[1], state.position[2]));
    body->SetRotation(Quaternionf(state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]));
    body->SetVelocity(Vector3f(state.velocity[0], state.velocity[1], state.velocity[2]));
    body->SetAngularVelocity(Vector3f(state.angularVelocity[0], state.angularVelocity[1], state.angularVelocity[2]));
}

void PhysicsModule::GetRigidbodyState(Object& rigidbody, RigidbodyState& state)
{
    // The base version runs first, so an object that is not a Rigidbody keeps what the base wrote
    // into state.
    IPhysics::GetRigidbodyState(rigidbody, state);
    Rigidbody* body = AsRigidbody(rigidbody);
    if (body == nullptr)
        return;
    const Vector3f p = body->GetPosition(), v = body->GetVelocity(), w = body->GetAngularVelocity();
    const Quaternionf q = body->GetRotation();
    state = RigidbodyState{{p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}, {v.x, v.y, v.z}, {w.x, w.y, w.z}};
}

// An object that is not a Rigidbody reports zero velocity.
void PhysicsModule::GetRigidbodyVelocity(Object& rigidbody, float velocity[3])
{
    const Rigidbody* body = AsRigidbody(rigidbody);
    const Vector3f v = body != nullptr ? body->GetVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
    velocity[0] = v.x;
    velocity[1] = v.y;
    velocity[2] = v.z;
}

// Until a PhysicsManager exists the base class's gravity is the answer.
void PhysicsModule::GetGravity(float gravity[3]) const
{
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        const Vector3f& g = manager->GetGravity();
        gravity[0] = g.x;
        gravity[1] = g.y;
        gravity[2] = g.z;
        return;
    }
    IPhysics::GetGravity(gravity);
}

// No capsule collider class is registered here: nothing holds a radius.
void PhysicsModule::SetCapsuleRadius(Object& collider, float radius) { (void)collider, (void)radius; }

// The pointer must be a PhysicsCollisionRecord; the cast from void cannot check it.
void* PhysicsModule::CreateManagedCollision(void* collision)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (collision == nullptr || manager == nullptr)
        return nullptr;
    return manager->CreateManagedCollision(*static_cast<const PhysicsCollisionRecord*>(collision));
}

int32_t PhysicsModule::GetColliderMaterialID(Object& collider)
{
    const Collider* c = dynamic_object_cast<Collider>(&collider);
    return c != nullptr ? c->GetMaterial() : 0;
}

// No mesh collider class is registered here.
int32_t PhysicsModule::GetMeshColliderMeshID(Object& collider)
{
    (void)collider;
    return 0;
}

void* PhysicsModule::CreateCollisionMesh(Mesh* mesh, int32_t convex, const Matrix4x4f& transform, int32_t flags)
{
    // The leading :: selects the free function. Unqualified, the name would find this member
    // instead.
    return mesh != nullptr ? ::CreateCollisionMesh(*mesh, convex != 0, transform, flags) : nullptr;
}

void PhysicsModule::CookMeshToBytes(Mesh* mesh, int32_t convex, int32_t targetPlatform, std::vector<uint8_t>& bytes)
{
    if (mesh == nullptr)
        return std::vector<uint8_t>().swap(bytes);
    ::CookMeshToBytes(*mesh, convex != 0, targetPlatform, bytes);
}

// Expects a pointer made by CreateHeightField.
void PhysicsModule::ReleaseHeightField(void* heightField)
{
    if (heightField != nullptr)
        static_cast<PxHeightField*>(heightField)->release();
}

void* PhysicsModule::CreateHeightField(const void* descriptor)
{
    PxPhysics* physics = GetPhysXPhysics();
    if (physics == nullptr || descriptor == nullptr)
        return nullptr;
    return physics->createHeightField(*static_cast<const PxHeightFieldDesc*>(descriptor));
}

// Only for triangle meshes: a convex mesh passed here would be cast to the wrong type, so it has
// to go to ReleaseConvexMesh.
void PhysicsModule::ReleaseTriangleMesh(void* mesh)
{
    if (mesh != nullptr)
        static_cast<PxTriangleMesh*>(mesh)->release();
}

void PhysicsModule::ReleaseConvexMesh(void* mesh)
{
    if (mesh != nullptr)
        static_cast<PxConvexMesh*>(mesh)->release();
}

void* PhysicsModule::CreateMeshFromCookedData(int32_t convex, const uint8_t* bytes, size_t size)
{
    return ::CreateMeshFromCookedData(convex != 0, bytes, size);
}

// The block must come from the global operator new; null is allowed.
void PhysicsModule::FreeCookedData(void* data) { ::operator delete(data); }
