#pragma once
// The layer's private side: Bullet, the scene's step state, allocation
// through the foundation and error reports. Only the layer's own .cpp files
// include this.

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"

// Reports through the foundation's error callback when the code is in the
// error level. printf-style message.
void PxReportError(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
#define PX_INVALID_PARAMETER(...) PxReportError(PxErrorCode::eINVALID_PARAMETER, __FILE_NAME__, __LINE__, __VA_ARGS__)
#define PX_INVALID_OPERATION(...) PxReportError(PxErrorCode::eINVALID_OPERATION, __FILE_NAME__, __LINE__, __VA_ARGS__)
// Reported once per process (a behaviour Bullet cannot give).
void PxReportOnce(int key, const char* message);
enum PxOnceKey
{
    kOnceStaticFriction = 0,
    kOnceSolverIterations,
    kOnceRestOffset,
    kOnceVelocityIterations,
    kOnceCount,
};

// The process's physics object; null when none is made.
PxPhysics* PxLayerPhysics();

// Storage through the foundation's allocator (16-byte aligned).
void* PxLayerAllocate(size_t size, const char* typeName);
void PxLayerFree(void* ptr);
template<class T, class... Args>
T* PxLayerNew(Args&&... args)
{
    return new (PxLayerAllocate(sizeof(T), "PxLayerNew")) T(std::forward<Args>(args)...);
}
template<class T>
void PxLayerDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    PxLayerFree(object);
}

template<class T>
struct PxLayerStlAllocator
{
    using value_type = T;
    PxLayerStlAllocator() noexcept = default;
    template<class U> PxLayerStlAllocator(const PxLayerStlAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(PxLayerAllocate(n * sizeof(T), "PxLayerStl")); }
    void deallocate(T* p, size_t) { PxLayerFree(p); }
    template<class U> bool operator==(const PxLayerStlAllocator<U>&) const { return true; }
    template<class U> bool operator!=(const PxLayerStlAllocator<U>&) const { return false; }
};
template<class T>
using PxLayerVector = std::vector<T, PxLayerStlAllocator<T>>;

inline btVector3 ToBt(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const PxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(const PxTransform& t) { return btTransform(ToBt(t.q), ToBt(t.p)); }
inline PxVec3 ToPx(const btVector3& v) { return PxVec3(float(v.x()), float(v.y()), float(v.z())); }
inline PxQuat ToPx(const btQuaternion& q) { return PxQuat(float(q.x()), float(q.y()), float(q.z()), float(q.w())); }
inline PxTransform ToPx(const btTransform& t) { return PxTransform(ToPx(t.getOrigin()), ToPx(t.getRotation())); }

// What a Bullet collision object stands for (its user index; the user
// pointer is the actor or the shape).
enum PxBtObjectKind
{
    kPxBtActorBody = 1,  // an actor's rigid body (user pointer: PxRigidActor)
    kPxBtShapeObject = 2,  // a trigger or query-only shape's own object (PxShape)
};

// A pair of touching shapes the reports follow (their filter asked for
// notifications), in the order first found.
struct PxTrackedPair
{
    PxShape* shapes[2];
    PxRigidActor* actors[2];
    uint64_t stamp;  // first-found order
    uint32_t lastStep;  // the step that last saw it touching
    uint32_t foundStep;
    uint32_t firstPoint;  // this step's contact points
    uint32_t pointCount;
    PxPairFlags flags;
    bool trigger;
};

// A report recorded for the next fetch.
struct PxRecordedReport
{
    PxShape* shapes[2];
    PxRigidActor* actors[2];
    uint64_t stamp;
    PxPairFlags events;  // found / persists / lost
    PxContactPairFlags pairFlags;
    PxContactPairHeaderFlags headerFlags;
    uint32_t firstPoint;
    uint32_t pointCount;
    bool trigger;
};

struct PxPairKeyHash
{
    size_t operator()(const std::pair<const PxShape*, const PxShape*>& key) const
    {
        const size_t a = reinterpret_cast<size_t>(key.first), b = reinterpret_cast<size_t>(key.second);
        return a * 0x9E3779B97F4A7C15ull ^ (b + (b >> 17));
    }
};

class PxSceneStepTask : public PxLightCpuTask
{
public:
    explicit PxSceneStepTask(PxScene& scene) : m_Scene(scene) {}
    void run() override;
    const char* getName() const override { return "PxScene.step"; }
    // Hands on to the continuation, then marks the step done (the last
    // thing the worker touches).
    void release() override;

private:
    PxScene& m_Scene;
};

// The broadphase's rule for actor pairs: never within one actor, never a
// query-only shape, and at least one non-kinematic dynamic actor.
struct PxOverlapFilter : public btOverlapFilterCallback
{
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

struct PxSceneImpl
{
    explicit PxSceneImpl(PxScene& scene);
    ~PxSceneImpl();

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    PxOverlapFilter overlapFilter;
    PxSceneStepTask stepTask;

    PxSimulationEventCallback* callback = nullptr;
    PxLayerVector<PxActor*> actors;

    bool stepPending = false;
    std::atomic<bool> stepDone{false};
    float stepDt = 0.0f;
    uint32_t stepIndex = 0;

    // Report diffing (written by the step task, read by fetchResults).
    PxLayerVector<PxTrackedPair> pairs;
    std::unordered_map<std::pair<const PxShape*, const PxShape*>, uint32_t, PxPairKeyHash,
                       std::equal_to<std::pair<const PxShape*, const PxShape*>>,
                       PxLayerStlAllocator<std::pair<const std::pair<const PxShape*, const PxShape*>, uint32_t>>>
        pairIndex;
    uint64_t nextStamp = 1;
    PxLayerVector<PxRecordedReport> removedReports;  // shapes removed since the last fetch
    PxLayerVector<PxRecordedReport> lostReports;
    PxLayerVector<PxRecordedReport> currentReports;
    PxLayerVector<PxContactPairPoint> points;
    PxLayerVector<PxTriggerPair> triggerDelivery;

    void RunStep();
    void DiffReports();
    // Empties the manifolds of trigger pairs before a step (see the .cpp).
    void ForgetTriggerPoints();
    // One touching pair of shapes seen in a manifold this step.
    void TouchPair(PxShape& shapeA, PxShape& shapeB, const btPersistentManifold& manifold, bool flipNormals);
    void DeliverReports();
    // A shape leaves the simulation: its tracked pairs become removed-shape
    // lost reports for the next fetch.
    void ForgetShapePairs(PxShape& shape, bool actorDeleted);
    // Wakes every dynamic body touching the object (lost touch).
    void WakeTouching(btCollisionObject& object);
    // The filter shader decides the object's pairs again.
    void Refilter(btCollisionObject& object);
};

// Private members of the public classes, for the layer's own files.
struct PxLayerAccess
{
    static PxSceneImpl* Impl(PxScene& scene) { return scene.m_Impl; }
    static PxScene*& Scene(PxActor& actor) { return actor.m_Scene; }
    static btRigidBody* Body(const PxRigidActor& actor) { return actor.m_Body; }
    static btCompoundShape* Compound(const PxRigidActor& actor) { return actor.m_Compound; }
    static const PxTransform& CMass(const PxRigidActor& actor) { return actor.m_CMassLocalPose; }
    static btCollisionShape* BtShape(const PxShape& shape) { return shape.m_BtShape; }
    static btCollisionObject* BtObject(const PxShape& shape) { return shape.m_BtObject; }
    static bool HasKinematicTarget(const PxRigidDynamic& body) { return body.m_HasKinematicTarget; }
    static void TakeKinematicTarget(PxRigidDynamic& body, PxTransform& target)
    {
        target = body.m_KinematicTarget;
        body.m_HasKinematicTarget = false;
    }
    static void ClearKinematicTarget(PxRigidDynamic& body) { body.m_HasKinematicTarget = false; }
    static int32_t ChildIndex(const PxShape& shape) { return shape.m_ChildIndex; }
    static uint32_t ObjectShapeCount(const PxRigidActor& actor) { return actor.m_ObjectShapeCount; }
    static PxTransform& LastFiniteBodyPose(PxRigidDynamic& body) { return body.m_LastFiniteBodyPose; }
    static uint32_t PositionIterations(const PxRigidDynamic& body) { return body.m_PositionIterations; }
    // Adds or removes the actor's Bullet objects from the scene's world.
    static void AddToWorld(PxRigidActor& actor, PxSceneImpl& impl);
    static void RemoveFromWorld(PxRigidActor& actor, PxSceneImpl& impl);
    // The shape's own object follows the actor's pose.
    static void FollowActor(PxShape& shape);
    static void FollowActorAll(PxRigidActor& actor);
    // The shape's Bullet side: made from its geometry, put among the
    // compound's children or into an object of its own by its flags.
    static btCollisionShape* MakeBtShape(const PxShape& shape);
    static void PlaceShape(PxShape& shape);
    // The body collides through its compound, or straight through its one
    // simulation shape when that sits at the centre of mass (Bullet's
    // compound pairs cost several times more).
    static void ChooseBodyShape(PxRigidActor& actor);
    static void UnplaceShape(PxShape& shape);
    // The body's mass, inertia and gravity as Bullet takes them.
    static void ApplyMass(PxRigidBody& body);
    static void UpdateCcd(PxRigidBody& body);
    static bool IsKinematic(const PxRigidActor& actor);
    static bool IsDynamic(const PxRigidActor& actor);
    static PxFilterObjectAttributes Attributes(const PxShape& shape);
};

// The actor or shape a Bullet object or compound child stands for.
PxRigidActor* PxActorOfObject(const btCollisionObject* object);
PxShape* PxShapeOfContact(const btCollisionObject* object, int childIndex);
PxShape* PxShapeOfBtShape(const btCollisionShape* shape);

// Bullet's global callbacks, installed while a physics object exists.
void PxInstallBulletCallbacks();
void PxRemoveBulletCallbacks();

// The meshes' ray tests in their local frame (Meshes.cpp).
bool PxRaycastLocalTriangleMesh(const PxTriangleMesh& mesh, const PxVec3& o, const PxVec3& d, float maxDist,
                                float& t, PxVec3& n, uint32_t& face, float& u, float& v);
bool PxRaycastLocalConvex(const PxConvexMesh& mesh, const PxVec3& o, const PxVec3& d, float maxDist, float& t,
                          PxVec3& n);
// Both sides of the surface are hit; face: two triangles per cell,
// row-major.
bool PxRaycastLocalHeightField(const PxHeightFieldGeometry& geometry, const PxVec3& o, const PxVec3& d, float maxDist,
                               float& t, PxVec3& n, uint32_t& face);
PxBounds3 PxHeightFieldLocalBounds(const PxHeightFieldGeometry& geometry);

// The meshes' references: the creator's (Drop), and each shape's on the
// mesh its geometry names (nothing for other kinds).
struct PxMeshReferences
{
    static void Drop(PxTriangleMesh& mesh);
    static void Drop(PxConvexMesh& mesh);
    static void Drop(PxHeightField& field);
    static void Acquire(const PxGeometryHolder& geometry);
    static void Release(const PxGeometryHolder& geometry);
};

// Bullet's shape for a triangle mesh, convex mesh or height field (null for
// other kinds), and where its frame sits in the geometry's own: identity
// but for height fields, which Bullet centres on their box.
btCollisionShape* PxMakeMeshBtShape(const PxGeometryHolder& geometry);
btTransform PxMeshShapeOffset(const PxGeometryHolder& geometry);
// Triangle meshes and height fields: Bullet's concave shapes, which take
// part through a collision object of their own (a compound's contacts name
// a concave child by its triangle, not by the child).
inline bool PxIsConcaveGeometry(PxGeometryType::Enum type)
{
    return type == PxGeometryType::eTRIANGLEMESH || type == PxGeometryType::eHEIGHTFIELD;
}
