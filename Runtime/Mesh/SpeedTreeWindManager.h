#pragma once
// The tree winds of the scene, advanced once a frame from its wind zones
// (the player loop's wind hook): winds shared by every instance of a tree
// asset and local winds of single trees (tree bounds plus their own wind,
// from a pool of 20-block bubbles, label Terrain).
//
// Each frame the global wind G is the sum of the directional zones'
// directions times their strengths; a shared wind marked as needing an
// update takes G's direction and length (a weak G keeps the wind's target
// direction with strength 0) and advances; a local wind adds the spherical
// zones that reach its bounds. A wind not marked only records the time.
//
// No tree renderer exists here: whoever owns winds adds them, marks them
// when its trees are drawn and copies the sixteen vectors (named by
// GetSpeedTreeWindVectorName) and "_WindEnabled" into its materials; the
// two reference hashes tell which set a property sheet carries.
//
// Made and freed by the mesh class's start-up and clean-up. Main thread
// only; an update allocates nothing.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Mesh/SpeedTreeWind.h"

class FixedBlockPool;
struct WindZoneDescription;

struct SpeedTreeLocalWind
{
    AABB bounds;
    SpeedTreeWind wind;
    bool needsUpdate = false;
};

class SpeedTreeWindManager
{
public:
    SpeedTreeWindManager();
    ~SpeedTreeWindManager();
    SpeedTreeWindManager(const SpeedTreeWindManager&) = delete;
    SpeedTreeWindManager& operator=(const SpeedTreeWindManager&) = delete;

    // Shared winds stay their owner's; the manager keeps a pointer.
    void AddSharedWind(SpeedTreeWind& wind);
    void RemoveSharedWind(SpeedTreeWind& wind);
    // The wind advances at the next update (its trees were drawn).
    void MarkSharedWindForUpdate(SpeedTreeWind& wind);
    SpeedTreeLocalWind* CreateLocalWind(const AABB& bounds);
    void DestroyLocalWind(SpeedTreeLocalWind* wind);

    void Update(float time);

    const Vector3f& GetGlobalWind() const { return m_GlobalWind; }
    size_t GetSharedWindCount() const { return m_SharedWinds.size(); }
    size_t GetLocalWindCount() const { return m_LocalWinds.size(); }

private:
    struct SharedWind
    {
        SpeedTreeWind* wind;
        bool needsUpdate;
    };
    // The wind towards force (a weak force keeps the target direction with
    // strength 0), then the advance.
    static void Drive(SpeedTreeWind& wind, const Vector3f& force, float time);

    dynamic_array<SharedWind> m_SharedWinds{kMemTerrain};
    dynamic_array<SpeedTreeLocalWind*> m_LocalWinds{kMemTerrain};
    FixedBlockPool* m_LocalWindPool;
    Vector3f m_GlobalWind;
    double m_GlobalWindTime = -1.0;
    double m_LastUpdateTime = -2.0;
};

// The manager between the mesh class's start-up and clean-up; null outside.
SpeedTreeWindManager* GetSpeedTreeWindManager();
// Makes the manager and installs its update as the wind hook; undone by
// the clean-up.
void CreateSpeedTreeWindManager();
void DestroySpeedTreeWindManager();

// A zone's pull on a box: spherical zones (mode 1) reach it when the box
// lies inside the radius, towards the box's centre raised by half its
// half-height; directional ones (mode 0) blow along their forward axis.
// The strength is the zone's main strength, without fall-off.
bool ComputeWindZoneForce(const WindZoneDescription& zone, const AABB& box, Vector3f& direction, float& strength);
// The sum of direction x strength over the list's zones of the mode.
Vector3f SumWindZoneForces(const AABB& box, int32_t mode);

// "_ST_WindVector" ... "_ST_WindAnimation" (SpeedTreeWind::VectorIndex),
// and "_WindEnabled".
int32_t GetSpeedTreeWindVectorName(int32_t index);
int32_t GetWindEnabledName();
// The hashes of the two property sets: all winds ("_WindEnabled" and the
// first fifteen vectors, zero) and none ("_WindEnabled", "_ST_WindVector",
// "_ST_WindGlobal", "_ST_WindBranchAdherences", zero). Computed with the
// manager.
int32_t GetFullWindPropertiesHash();
int32_t GetNoWindPropertiesHash();
