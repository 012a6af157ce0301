#pragma once
// CollisionModule: particles bouncing off up to six planes or the physics
// world. Each update finds, for every particle, the plane it meets in this
// step (planes mode: the first of the system's planes it touches; world
// mode: a swept query of the 3D or 2D physics world, or at quality 1 and 2
// for particles outside the budget window a plane remembered in the voxel
// cache), moves it back to the contact point, reflects it with dampening and
// bounce, takes a share of its life, kills it when too slow or too old,
// fires the collision and death sub-emitters, and records collision events
// that the end of the frame turns into "OnParticleCollision" messages.
//
// Threads: PreparePlanes and FreePlanes on the main thread around the
// update; Update in the system's job (it writes only its own system, the
// module's cache and generator; the physics queries only read the world);
// SendMessages on the main thread from the event list the jobs no longer
// write. The plane cache lives as long as the module and a reset empties it.
//
// Stored version 2; version-1 data held the three response values as plain
// floats ("dampen", "bounce", "energyLossOnCollision"), read into the
// curves' scalars.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/VoxelCollisionCache.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/TransferPPtr.h"

class GameObject;
class ParticleSystemParticles;
struct ParticleSystemMainSettings;
struct ParticleSystemState;
// Complete where the module is transferred (the system's transfer).
class Transform;

// What detection found for one particle: the plane {x : normal . x +
// distance = 0} (distance kNoCollision for none), the packed word (bit 0:
// from a direct query without the cache, so the response is unconditional;
// bits 1-31: the collider's instance ID, 0 in planes mode) and the target's
// instance ID.
struct ParticleCollisionResult
{
    static constexpr float kNoCollision = 3.4028235e38f;
    Vector3f normal;
    float distance;
    uint32_t packed;
    int32_t target;

    int32_t GetColliderID() const { return int32_t(packed) >> 1; }
    bool IsUnconditional() const { return (packed & 1u) != 0; }
    static uint32_t Pack(int32_t collider, bool unconditional)
    {
        return (uint32_t(collider) << 1) | (unconditional ? 1u : 0u);
    }
};

enum ParticleCollisionType : int32_t
{
    kCollisionTypePlanes = 0,
    kCollisionTypeWorld = 1,
};

class CollisionModule : public ParticleSystemModule
{
public:
    enum { kMaxPlanes = 6 };

    CollisionModule();

    void ResetSeed(const ParticleSystemMainSettings& settings);
    void AwakeFromLoad(const ParticleSystemMainSettings& settings) { ResetSeed(settings); }
    // Dampen within [0, 1], bounce within [0, 2], energy loss within [0, 1]
    // (each rebuilt); radiusScale at least 0.01.
    void CheckConsistency();

    // Planes mode, main thread before the update: the world-space planes of
    // the plane references that resolve to a live Transform (its up axis
    // through its position, normalised) into the state's collisionPlanes
    // ("TempAlloc").
    void PreparePlanes(const ParticleSystemMainSettings& settings, ParticleSystemState& state) const;
    // Planes mode in a local-space system: the planes turned into local
    // space by emitterInverseMatrix (once per update, in the job).
    void PlanesToLocalSpace(const ParticleSystemMainSettings& settings, ParticleSystemState& state) const;
    static void FreePlanes(ParticleSystemState& state);
    // Detects and resolves the collisions of particles [first, count) over
    // the step dt (the system's job, or the main thread under Simulate).
    void Update(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t first, float dt);
    // Main thread: the event lists flip; the events of the update just
    // finished (sorted by target) give each target one "OnParticleCollision"
    // pair: to the system's object with the target's object, then back.
    // Targets are found again by instance ID; one that is gone is skipped.
    static void SendMessages(ParticleSystemParticles& particles, GameObject& systemObject);

    static const char* GetTypeString() { return "CollisionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
        ParticleSystemModule::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(type, "type");
        transfer.Transfer(collisionMode, "collisionMode");
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(planes[i], kPlaneNames[i]);
        transfer.Transfer(m_Dampen, "m_Dampen");
        transfer.Transfer(m_Bounce, "m_Bounce");
        transfer.Transfer(m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(radiusScale, "radiusScale");
        StoredLayerMask mask{collidesWith};
        transfer.Transfer(mask, "collidesWith");
        transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
        transfer.Transfer(quality, "quality");
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
        transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
        transfer.Transfer(interiorCollisions, "interiorCollisions");
        transfer.Align();
        if (transfer.IsStoredVersionAtMost(1))
        {
            ReadLegacyScalar(transfer, m_Dampen, "dampen");
            ReadLegacyScalar(transfer, m_Bounce, "bounce");
            ReadLegacyScalar(transfer, m_EnergyLossOnCollision, "energyLossOnCollision");
        }
    }

    int32_t type = kCollisionTypePlanes;
    int32_t collisionMode = 0;
    PPtr<Transform> planes[kMaxPlanes];
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed = 0.0f;
    float radiusScale = 1.0f;
    uint32_t collidesWith = 0xFFFFFFFFu;
    int32_t maxCollisionShapes = 256;
    int32_t quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    bool collidesWithDynamic = true;
    bool interiorCollisions = true;

    // ---- Run time (not stored) ----
    VoxelCollisionCache planeCache;
    ParticleRandom random;

private:
    // Planes mode: the first plane particle i touches (centre within its
    // radius of it or behind it); false when none.
    bool FindPlaneCollision(const ParticleSystemState& state, const ParticleSystemParticles& particles, size_t i,
                            ParticleCollisionResult& result) const;
    // World mode: direct queries for the window [windowStart, windowEnd)
    // (the whole range without the cache), cache lookups for the rest; the
    // direct queries made. results covers [first, count).
    size_t FindWorldCollisions(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                               const ParticleSystemParticles& particles, size_t first, size_t windowStart,
                               size_t windowEnd, bool withCache, float dt, ParticleCollisionResult* results);
    // The responses and kill tests of particles [first, count): to the
    // world results (covering [first, count)), or without results in planes
    // mode to the plane each particle touches.
    void Resolve(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                 ParticleSystemParticles& particles, size_t first, float dt, ParticleCollisionResult* results);
    // The response of particle i to the plane of result (contact point c):
    // bounce, energy loss and dampen from three draws of generator (the
    // module's), the collision sub-emitters, the event.
    void CollideParticle(const ParticleSystemMainSettings& settings, ParticleSystemState& state,
                         ParticleSystemParticles& particles, size_t i, const Vector3f& c, const Vector3f& v,
                         const ParticleCollisionResult& result, ParticleRandom& generator);

    // A layer mask: "BitField" version 2 around one "m_Bits".
    struct StoredLayerMask
    {
        uint32_t& bits;
        static const char* GetTypeString() { return "BitField"; }
        static constexpr size_t kMinimumStoredSize = 4;
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(bits, "m_Bits", 0x400001);
        }
    };

    template<class TransferFunction>
    static void ReadLegacyScalar(TransferFunction& transfer, MinMaxCurve& curve, const char* name)
    {
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
        {
            float value = 0.0f;
            transfer.Transfer(value, name);
            if (transfer.DidReadLastField())
            {
                curve.SetScalar(value);
                curve.RebuildOptimized();
            }
        }
    }
};
