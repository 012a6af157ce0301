#pragma once
// PhysicsManager (class 55, manager-context slot 9): the project's 3D
// physics settings and the 3D part of every fixed step: simulate on the job
// workers, fetch, write the awake bodies' poses back parents first (64 depth
// buckets by hierarchy depth, 63 taking every deeper one), then deliver the
// recorded contact and trigger events. Between steps it moves interpolated
// bodies' Transforms (Interpolate) and, before a frame's first step, puts
// their real poses back (ResetInterpolatedTransforms).
//
// While the manager writes Transforms it switches "OnTransformChanged" off
// for the collider classes (and, during interpolation, for Rigidbody), and
// back on afterwards, also when a step returns early. Write-back,
// interpolation and the reset allocate nothing and skip sleeping bodies.
//
// The kit's process-wide start-up is PhysXStartup.h; the class start-up
// (InitializeClass) runs it and registers the module's player-loop hooks.
//
// Main thread only; no kit call while the step runs on the workers.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Platform/PhysX/PxSimulationEvent.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/VersionedRead.h"

class Rigidbody;
class Collider;
class PhysicsQuery;
class MessageIdentifier;
class PxShape;

// One contact point of a recorded collision: this collider (side 0's), the
// other, where, and the normal pointing from side 1 to side 0.
struct PhysicsContactPoint
{
    Collider* thisCollider;
    Collider* otherCollider;
    Vector3f point;
    Vector3f normal;
};

// One reported pair of shapes, as scripts receive it ("OnCollision..."
// messages point at it): the events (4 found, 8 persists, 16 lost), the side
// being delivered to (reversed), both bodies and colliders, the summed
// impulse, body 0's velocity less body 1's, and its points in the manager's
// point storage.
struct PhysicsCollisionRecord
{
    uint32_t events;
    uint8_t reversed;
    Rigidbody* rigidbody[2];
    Collider* collider[2];
    Vector3f impulse;
    Vector3f relativeVelocity;
    uint32_t firstPoint;
    uint32_t pointCount;
};

// A reference to a PhysicMaterial, stored as "PPtr<PhysicMaterial>" (the
// material class is not part of this engine: references resolve to nothing).
struct PhysicMaterialRef
{
    InstanceID instanceID = kInstanceIDNone;
};

template<>
struct SerializeTraits<PhysicMaterialRef>
{
    static const char* GetTypeString(const PhysicMaterialRef*) { return "PPtr<PhysicMaterial>"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return true; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr size_t MinimumStoredSize() { return 12; }
    template<class TransferFunction>
    static void Transfer(PhysicMaterialRef& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data.instanceID, &data);
    }
};

// A body's pose from the previous step, for interpolation (the body owns
// it; the manager links and reads it).
struct RigidbodyInterpolationRecord
{
    explicit RigidbodyInterpolationRecord(Rigidbody* owner) : node(this), rigidbody(owner) {}
    ListNode<RigidbodyInterpolationRecord> node;
    Vector3f previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf previousRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Rigidbody* rigidbody;
    int32_t skipNextInterpolation = 1;
};

class PhysicsManager : public GlobalGameManager, public PxSimulationEventCallback
{
    DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager, kClassPhysicsManager)
public:
    enum { kLayerCount = 32, kDepthBucketCount = 64, kMinSolverIterations = 1, kMaxSolverIterations = 100 };
    enum : uint32_t { kDefaultMetaFlag = 2048 };

    PhysicsManager(int32_t memoryLabel, int32_t creationMode);
    ~PhysicsManager() override;

    // The kit's start-up and the module's hooks; shutdown.
    static void InitializeClass();
    static void CleanupClass();
    // After scenes were unloaded: an empty scene is replaced by a fresh one.
    static void RecreateSceneIfEmpty();

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    void Reset() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The simulation events, recorded during the fetch.
    void onConstraintBreak(PxConstraintInfo* constraints, uint32_t count) override;
    void onWake(PxActor** actors, uint32_t count) override;
    void onSleep(PxActor** actors, uint32_t count) override;
    void onContact(const PxContactPairHeader& pairHeader, const PxContactPair* pairs, uint32_t nbPairs) override;
    void onTrigger(PxTriggerPair* pairs, uint32_t count) override;

    void FixedUpdate();
    void ResetInterpolatedTransforms();
    void Interpolate();

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    float GetBounceThreshold() const { return m_BounceThreshold; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    // Refuses values <= 0 ("The default contact offset must be greater than
    // zero"); nothing while the kit is not loaded.
    void SetDefaultContactOffset(float offset);
    int32_t GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    InstanceID GetDefaultMaterialID() const { return m_DefaultMaterial.instanceID; }
    // For tests and the data builder.
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    void SetEnableAdaptiveForce(bool enable) { m_EnableAdaptiveForce = enable; }
    void SetLayerCollisionMatrix(const std::vector<uint32_t>& matrix) { m_LayerCollisionMatrix = matrix; }

    // True when layers a and b do not collide; layers outside 0-31 log "layer
    // numbers must be between 0 and 31" and answer false.
    bool IgnoreCollision(int32_t layerA, int32_t layerB) const;

    // Files the body in the bucket of its depth (63 and deeper: 63, logged).
    void SetRigidbodyDepth(Rigidbody& rigidbody, int32_t depth);
    List<RigidbodyInterpolationRecord>& GetInterpolationList() { return m_InterpolationList; }

    void SetCollidersFollowTransformChanges(bool follow);
    bool GetCollidersFollowTransformChanges() const { return m_CollidersFollowTransformChanges != 0; }

    // A collision-mesh error to report at the next fixed step.
    void QueueMeshError(const std::string& message, Object* object);

    void UpdateDefaultMaterial();
    PhysicsQuery& GetQuery() { return *m_Query; }

    // Trigger-pair bookkeeping and delivery of the step's recorded events.
    void RemoveTriggerPairsOfObject(Rigidbody& rigidbody);
    void RemoveTriggerPairsOfCollider(Collider& collider);
    void CopyTriggerPairsToStayMap(Collider& collider);
    void CopyTriggerPairsOfRigidbodyToStayMap(Rigidbody& rigidbody);
    void DeliverPhysicsMessages();
    void EraseMarkedTriggerPairs();
    void ClearTriggerPairs();
    // The managed Collision of a record, for the side the record's reversed
    // byte names (null without the managed classes).
    void* CreateManagedCollision(const PhysicsCollisionRecord& record) const;
    // For tests.
    size_t GetStayPairCount() const { return m_StayPairs.size(); }
    size_t GetNoStayPairCount() const { return m_NoStayPairs.size(); }

    // For tests.
    size_t GetBucketCountSlow(int32_t bucket) const { return m_DepthBuckets[bucket].size_slow(); }
    const std::vector<ClassID>& GetColliderClasses() const { return m_ColliderClasses; }

    // The read kinds' part: sleep threshold and solver count only while the
    // kit is loaded (the count clamped to [1, 100]), the contact offset
    // through its setter.
    void ApplyReadSettings(float sleepThreshold, float contactOffset, int32_t solverIterations);

private:
    void ReportQueuedMeshErrors();
    void PadLayerCollisionMatrix();
    void WriteBackPoses();

    Vector3f m_Gravity;
    PhysicMaterialRef m_DefaultMaterial;
    float m_BounceThreshold;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    int32_t m_SolverIterationCount;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    std::vector<uint32_t> m_LayerCollisionMatrix;

    Object* m_ResolvedDefaultMaterial;
    PhysicsQuery* m_Query;
    uint8_t m_CollidersFollowTransformChanges;
    bool m_RigidbodyClassPresent;
    std::vector<ClassID> m_ColliderClasses;
    List<RigidbodyInterpolationRecord> m_InterpolationList;
    List<Rigidbody> m_DepthBuckets[kDepthBucketCount];
    struct MeshError
    {
        std::string message;
        InstanceID object;
    };
    std::vector<MeshError> m_MeshErrors;

    // The step's recorded events and the trigger pairs between steps.
    struct TriggerEvent
    {
        uint32_t status;
        Collider* trigger;
        Collider* other;
    };
    struct TriggerPairValue
    {
        uint8_t marked;
        Collider* trigger;
        Collider* other;
    };
    // Ordered by the trigger's shape, then the other's.
    struct TriggerPairKey
    {
        const PxShape* first;
        const PxShape* second;
        bool operator<(const TriggerPairKey& o) const
        {
            return first != o.first ? first < o.first : second < o.second;
        }
    };
    typedef std::map<TriggerPairKey, TriggerPairValue> TriggerPairMap;
    static void MarkTriggerPair(TriggerPairMap& map, dynamic_array<TriggerPairKey>& removals,
                                TriggerPairMap::iterator it);
    void SendTriggerMessage(Collider& a, Collider& b, const MessageIdentifier& message);
    dynamic_array<TriggerEvent> m_TriggerEvents;
    dynamic_array<PhysicsCollisionRecord> m_CollisionRecords;
    dynamic_array<PhysicsContactPoint> m_ContactPoints;
    dynamic_array<PxContactPairPoint> m_ExtractedPoints;
    dynamic_array<InstanceID> m_BrokenJoints;
    TriggerPairMap m_StayPairs;
    TriggerPairMap m_NoStayPairs;
    dynamic_array<TriggerPairKey> m_StayRemovals;
    dynamic_array<TriggerPairKey> m_NoStayRemovals;
};

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", kDefaultMetaFlag);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kDefaultMetaFlag);
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", kDefaultMetaFlag);
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    int32_t solverIterations = m_SolverIterationCount;
    transfer.Transfer(solverIterations, "m_SolverIterationCount");
    bool oldNames = false;
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
        oldNames = transfer.IsStoredVersionAtMost(1);
    transfer.Transfer(m_QueriesHitTriggers, oldNames ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if constexpr (TransferFunction::kIsReading)
    {
        ApplyReadSettings(sleepThreshold, contactOffset, solverIterations);
        PadLayerCollisionMatrix();
    }
}

PhysicsManager& GetPhysicsManager();
// Null before the global game managers are loaded.
PhysicsManager* GetPhysicsManagerPtr();
