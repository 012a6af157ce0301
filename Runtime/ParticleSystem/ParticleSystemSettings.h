#pragma once
// The top-level settings of a particle system (ParticleSystemMainSettings,
// stored directly under the component) and its run-time state
// (ParticleSystemState, never stored), with the per-update records the state
// points to: sub-emitter snapshots and emission requests, procedural
// emission records.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"

class ParticleSystem;

enum ParticleScalingMode : int32_t
{
    kParticleScalingHierarchy = 0, // the full world matrix, scale included
    kParticleScalingLocal = 1,     // world position and rotation, the local scale
    kParticleScalingShape = 2,     // world position and rotation; the world scale applies to shapes only
};

struct ParticleSystemMainSettings
{
    ParticleSystemMainSettings() { startDelay.SetScalar(0.0f); startDelay.RebuildOptimized(); }

    // Duration within [0.1, 100000], the start delay's scalar and the speed
    // at least 0 (NaN takes the lower bound); the delay curve is rebuilt.
    void CheckConsistency();
    // "scalingMode" as used: values other than 0-2 behave as 1.
    ParticleScalingMode GetScalingMode() const
    {
        return scalingMode >= 0 && scalingMode <= 2 ? ParticleScalingMode(scalingMode) : kParticleScalingLocal;
    }

    MinMaxCurve startDelay;
    float lengthInSec = 5.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true; // true: particles live in the emitter's local space
    int32_t scalingMode = kParticleScalingLocal;
};

// What a system asks a sub-emitter to emit: one record per firing.
struct SubEmitterEmission
{
    float carryInterval;
    float carryFraction;
    Vector3f position; // world space
    Vector3f velocity; // world space
    int32_t kind;
    int32_t index;
    int32_t count;
    int32_t continuousCount;
    float step;
    float time;
    float age;
};

// A copy of one sub-emitter's emission settings, rebuilt before every update
// of the system using it.
struct SubEmitterSnapshot
{
    int32_t emissionType = 0;
    MinMaxCurve rate;
    float burstTime[4] = {};
    uint16_t burstCount[4] = {};
    uint16_t burstMaxCount[4] = {};
    uint8_t burstCountUsed = 0;
    float startLifetime = 0.0f; // birth snapshots only
    float startDelay = 0.0f;    // birth snapshots only
    float duration = 0.0f;      // birth snapshots only; the largest float when it loops
    ParticleSystem* system = nullptr;
    // The parent's firings draw from a copy of the sub-system's emission
    // generator (generator points to it, or to the copy of the parent's
    // first snapshot of the same system); the parent's post-update writes
    // the copy back. Parents sharing a sub-emitter thus never draw from one
    // generator at once, and the order of their write-backs is the list's.
    ParticleRandom emissionRandom;
    ParticleRandom* generator = nullptr;
};

// Constructs count copies of prototype at first (uninitialised memory), each
// with its own copies of the rate curve's keys; when a copy throws, the
// copies already made are destroyed before the exception goes on.
void CopyFillSubEmitterSnapshots(SubEmitterSnapshot* first, size_t count, const SubEmitterSnapshot& prototype);

// One recorded emission of the procedural mode.
struct ProceduralEmission
{
    float time;
    float elapsed;
    float fraction;
    float interval;
    int32_t count;
    int64_t continuousCount;
};

// What the update job reads of the renderer beside the system, copied on the
// main thread before each update.
struct ParticleRendererSettingsCopy
{
    bool present = false;
    int32_t renderMode = 0;
    float velocityScale = 0.0f;
    float lengthScale = 0.0f;
    float largestMeshExtent = 0.0f;
    Vector3f pivot;
};

struct ParticleSystemState
{
    ParticleSystemState();

    float timeAccumulator = 0.0f;
    float startDelayLeft = 0.0f;
    bool playing = false;
    bool needsRestart = true;
    bool stopEmitting = false;
    int64_t collisionBudget = 0;
    int64_t collisionWindowStart = 0;
    bool isSubEmitter = false;
    bool preUpdated = false;
    bool proceduralCapable = true;
    bool proceduralBlocked = false;
    bool scalingModeChanged = false;
    bool culled = false;
    bool firstUpdate = true;
    double startTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f emitterMatrix;
    Matrix4x4f emitterInverseMatrix;
    Vector3f previousEmitterPosition;
    Vector3f emitterVelocityNow;
    Vector3f shapeScale{1.0f, 1.0f, 1.0f};
    Vector3f emitterScale{1.0f, 1.0f, 1.0f};
    Vector3f boundsMin;
    Vector3f boundsMax;
    float loopTime = 0.0f;
    // Per-update sub-emitter snapshots (birth, collision, death), in
    // temporary memory between the pre-update and the post-update.
    SubEmitterSnapshot* subEmitterSnapshots[3] = {};
    int32_t subEmitterSnapshotCounts[3] = {};
    void* windRecords = nullptr;
    int32_t windRecordCount = 0;
    void* collisionPlanes = nullptr;
    int32_t collisionPlaneCount = 0;
    SubEmitterEmission* subEmitterQueue = nullptr;
    uint32_t subEmitterQueueCount = 0;
    uint32_t subEmitterQueueCapacity = 0;
    dynamic_array<ProceduralEmission> proceduralEmissions;
    float emissionInterval = 0.0f;
    float emissionFraction = 0.0f;
    ParticleRendererSettingsCopy renderer;
};
