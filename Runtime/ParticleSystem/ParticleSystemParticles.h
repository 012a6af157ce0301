#pragma once
// ParticleSystemParticles: one particle system's live particles as parallel
// arrays, element i of every array belonging to particle i. Optional arrays
// exist only while their presence flag is set (and stay for the storage's
// life once switched on); every operation touches exactly the present
// arrays, so all of them keep the particle count, the length of `position`.
//
// Ownership: `refCount` counts the owning system and every pending geometry
// job (1 at construction). AddReference/ReleaseReference change it with a
// full barrier; the caller whose ReleaseReference answers true destroys the
// storage (and, for a system's storage, the modules the geometry job reads).
//
// Threads: apart from the count, one thread changes a storage at a time (its
// system's update job or the main thread); geometry jobs read it, and sort
// it in place, only after the simulation has been synchronised.

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

// One recorded collision of a particle (world space).
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID = 0;
    int32_t targetInstanceID = 0;
};

class ParticleSystemParticles
{
public:
    enum { kMaxEmitAccumulators = 2 };

    ParticleSystemParticles();
    ParticleSystemParticles(const ParticleSystemParticles&) = delete;
    ParticleSystemParticles& operator=(const ParticleSystemParticles&) = delete;

    size_t GetParticleCount() const { return position.size(); }
    size_t GetCapacity() const { return position.capacity(); }

    // Switching an optional array on sizes it to the particle count and
    // fills every element (also when it was already on).
    void SetUsesAxisOfRotation();     // (0, 1, 0)
    void SetUsesAngularVelocity();    // 0, X and Y too with 3D rotation
    void SetUses3DRotation();         // 0; adds X/Y angular velocity when in use
    void SetUsesEmitterVelocity();    // (0, 0, 0)
    // Off frees both event lists; the same value again changes nothing.
    void SetUsesCollisionEvents(bool uses);
    bool GetUsesCollisionEvents() const { return usesCollisionEvents; }
    // A higher count sizes the new accumulators to the particle count and
    // zero-fills them; a lower one only lowers the count (0 to 2).
    void SetEmitAccumulatorCount(int32_t count);
    int32_t GetEmitAccumulatorCount() const { return emitAccumulatorCount; }

    // Capacity of every present array raised to at least count.
    void Reserve(size_t count);
    // As Reserve, but false when the memory manager refuses (arrays reserved
    // before the refusal keep their larger capacity; lengths never change).
    bool TryReserve(size_t count);
    // Length of every present array set to count; new elements uninitialised.
    void Resize(size_t count);
    void Swap(size_t i, size_t j);
    // Particle i overwritten with particle j.
    void Copy(size_t i, size_t j);
    // All particles of source copied to [at, at + source count), which must
    // exist already. Optional arrays follow this storage's flags; one the
    // source lacks is filled with the value switching it on gives.
    void CopyFromArrays(const ParticleSystemParticles& source, size_t at, bool withAxis, bool withAccumulators);

    // The two event lists and the current one.
    dynamic_array<ParticleCollisionEvent>& GetCurrentCollisionEvents() { return collisionEvents[currentCollisionEventList]; }
    dynamic_array<ParticleCollisionEvent>& GetCollisionEvents(int32_t index) { return collisionEvents[index & 1]; }
    int32_t GetCurrentCollisionEventList() const { return currentCollisionEventList; }
    // The current list flips (0 <-> 1) and the new current one is emptied.
    void FlipCollisionEventLists()
    {
        currentCollisionEventList ^= 1;
        collisionEvents[currentCollisionEventList].clear();
    }

    // Returns the new count.
    int32_t AddReference() { return refCount.fetch_add(1, std::memory_order_seq_cst) + 1; }
    // True for the caller whose release brought the count to 0.
    bool ReleaseReference() { return refCount.fetch_sub(1, std::memory_order_seq_cst) == 1; }
    int32_t GetReferenceCount() const { return refCount.load(std::memory_order_seq_cst); }

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> emitterVelocity;
    dynamic_array<Vector3f> axisOfRotation;
    dynamic_array<float> rotationX;
    dynamic_array<float> rotationY;
    dynamic_array<float> rotation;
    dynamic_array<float> angularVelocityX;
    dynamic_array<float> angularVelocityY;
    dynamic_array<float> angularVelocity;
    dynamic_array<float> size;
    dynamic_array<uint32_t> color; // RGBA32, red in bits 0-7
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> agePercent;
    dynamic_array<float> invStartLifetime;
    dynamic_array<float> emitAccumulator[kMaxEmitAccumulators];
    dynamic_array<ParticleCollisionEvent> collisionEvents[2];
    int32_t currentCollisionEventList = 0;

    bool usesAxisOfRotation = false;
    bool usesAngularVelocity = false;
    bool uses3DRotation = false;
    bool usesEmitterVelocity = false;
    bool usesCollisionEvents = false;
    int32_t emitAccumulatorCount = 0;

private:
    // Calls op(array) for every present array of 3 floats and of 4 bytes.
    template<class Op3, class Op1>
    void ForEachPresentArray(Op3 op3, Op1 op1);

    std::atomic<int32_t> refCount{1};
};
