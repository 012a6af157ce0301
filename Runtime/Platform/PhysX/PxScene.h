#pragma once
// The simulation scene: one Bullet discrete dynamics world with the layer's
// filter shader, report diffing and materials around it.
//
// simulate() checks its arguments, applies the kinematic targets and the
// world-wide solver settings on the calling thread, then hands the step
// (stepSimulation(dt, 0), the proxies following their actors, the report
// diffing) to the scene's CPU dispatcher as one task whose continuation is
// the caller's completion task. fetchResults() delivers the recorded events
// (PxSimulationEvent.h) on the calling thread; without a pending step it
// returns at once. Nothing else may be called while a step is pending.

#include <atomic>
#include <cstdint>

#include "Runtime/Platform/PhysX/PxActor.h"
#include "Runtime/Platform/PhysX/PxQuery.h"
#include "Runtime/Platform/PhysX/PxSimulationEvent.h"
#include "Runtime/Platform/PhysX/PxTask.h"
#include "Runtime/Platform/PhysX/PxTypes.h"

class PxPhysics;
struct PxSceneImpl;

struct PxTolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
    bool isValid() const { return length > 0.0f && mass > 0.0f && speed > 0.0f; }
};

struct PxSceneFlag
{
    enum Enum : uint32_t
    {
        eENABLE_ACTIVETRANSFORMS = 1 << 1,
        eENABLE_CCD = 1 << 2,
        eDISABLE_CCD_RESWEEP = 1 << 3,
        eADAPTIVE_FORCE = 1 << 4,
        eENABLE_KINEMATIC_STATIC_PAIRS = 1 << 5,
        eENABLE_KINEMATIC_PAIRS = 1 << 6,
    };
};
typedef PxFlags<PxSceneFlag::Enum, uint32_t> PxSceneFlags;

struct PxFrictionType
{
    enum Enum : int32_t
    {
        ePATCH = 0,
        eONE_DIRECTIONAL = 1,
        eTWO_DIRECTIONAL = 2,
    };
};

struct PxPruningStructure
{
    enum Enum : int32_t
    {
        eNONE = 0,
        eDYNAMIC_AABB_TREE = 1,
        eSTATIC_AABB_TREE = 2,
    };
};

struct PxSceneLimits
{
    uint32_t maxNbActors = 0;
    uint32_t maxNbBodies = 0;
    uint32_t maxNbStaticShapes = 0;
    uint32_t maxNbDynamicShapes = 0;
    uint32_t maxNbAggregates = 0;
    uint32_t maxNbConstraints = 0;
    uint32_t maxNbRegions = 0;
    uint32_t maxNbObjectsPerRegion = 0;
};

// What a scene is made with; the constructor gives the defaults for a
// tolerances scale. Stored and answered; gravity, the filter shader, the
// callback, the dispatcher, the flags, the bounce threshold and the
// wake-counter time act on the simulation.
struct PxSceneDesc
{
    explicit PxSceneDesc(const PxTolerancesScale& scale);
    // A filter shader and a dispatcher, finite gravity, positive sizes.
    bool isValid() const;

    PxVec3 gravity;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    PxSimulationFilterShader filterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    PxSceneLimits limits;
    float meshContactMargin;
    PxFrictionType::Enum frictionType = PxFrictionType::ePATCH;
    float contactCorrelationDistance;
    float bounceThresholdVelocity;
    float frictionOffsetThreshold;
    PxSceneFlags flags;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    PxPruningStructure::Enum staticStructure = PxPruningStructure::eDYNAMIC_AABB_TREE;
    PxPruningStructure::Enum dynamicStructure = PxPruningStructure::eDYNAMIC_AABB_TREE;
    uint32_t dynamicTreeRebuildRateHint = 100;
    void* userData = nullptr;
    uint32_t solverBatchSize = 128;
    uint32_t nbContactDataBlocks = 0;
    uint32_t maxNbContactDataBlocks = 1u << 16;
    uint32_t contactReportStreamBufferSize = 8192;
    uint32_t ccdMaxPasses = 1;
    float wakeCounterResetValue = 0.4f;
};

class PxScene
{
public:
    PxPhysics& getPhysics() const { return m_Physics; }
    PxTaskManager* getTaskManager() { return &m_TaskManager; }
    PxSceneFlags getFlags() const { return m_Flags; }
    const PxSceneDesc& getDesc() const { return m_Desc; }

    // dt finite and above 0; false (reported) otherwise or while a step is
    // pending.
    bool simulate(float elapsedTime, PxBaseTask* completionTask = nullptr, void* scratchMemBlock = nullptr,
                  uint32_t scratchMemBlockSize = 0, bool controlSimulation = true);
    // Whether the pending step has finished (waiting for it when block).
    bool checkResults(bool block = false);
    // Ends the pending step and delivers its events; true without one.
    // Without block, false while the step still runs.
    bool fetchResults(bool block = false, uint32_t* errorState = nullptr);

    void setGravity(const PxVec3& gravity);
    PxVec3 getGravity() const { return m_Desc.gravity; }
    void setBounceThresholdVelocity(float velocity);
    float getBounceThresholdVelocity() const { return m_Desc.bounceThresholdVelocity; }
    void setSimulationEventCallback(PxSimulationEventCallback* callback, uint32_t client = 0);
    PxSimulationEventCallback* getSimulationEventCallback(uint32_t client = 0) const;

    // An actor belongs to at most one scene.
    void addActor(PxActor& actor);
    void removeActor(PxActor& actor, bool wakeOnLostTouch = true);
    uint32_t getNbActors(PxActorTypeSelectionFlags types) const;
    uint32_t getActors(PxActorTypeSelectionFlags types, PxActor** buffer, uint32_t bufferSize,
                       uint32_t startIndex = 0) const;

    PxBatchQuery* createBatchQuery(const PxBatchQueryDesc& desc);

    // Scene queries, between steps. A ray or sweep of infinite (or very
    // long) distance is clipped to the scene's bounds; hits and distances
    // are those of the query as given. Shapes are tested when they are query
    // shapes (triggers included) of static or dynamic actors as the flags
    // say, and pass the caller's filter. Raycasts, sweeps and overlaps may
    // run from several threads at once between steps (they only read the
    // scene, and each thread keeps scratch space of its own). True when
    // anything was hit.
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastCallback& hitCall,
                 PxHitFlags hitFlags = PxHitFlags(uint16_t(PxHitFlag::eDEFAULT)),
                 const PxQueryFilterData& filterData = PxQueryFilterData(), PxQueryFilterCallback* filterCall = nullptr,
                 const PxQueryCache* cache = nullptr) const;
    // Sphere, capsule and box sweeps.
    bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, float distance,
               PxSweepCallback& hitCall, PxHitFlags hitFlags = PxHitFlags(uint16_t(PxHitFlag::eDEFAULT)),
               const PxQueryFilterData& filterData = PxQueryFilterData(), PxQueryFilterCallback* filterCall = nullptr,
               const PxQueryCache* cache = nullptr, float inflation = 0.0f) const;
    // Shapes whose world bounds touch the box's (the filter decides each).
    bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                 const PxQueryFilterData& filterData = PxQueryFilterData(),
                 PxQueryFilterCallback* filterCall = nullptr) const;

    // Removes every actor (not released) and releases the scene.
    void release();

private:
    friend class PxPhysics;
    friend struct PxLayerAccess;
    PxScene(PxPhysics& physics, const PxSceneDesc& desc);
    ~PxScene();

    PxPhysics& m_Physics;
    PxSceneDesc m_Desc;
    PxSceneFlags m_Flags;
    PxTaskManager m_TaskManager;
    PxSceneImpl* m_Impl;
};
