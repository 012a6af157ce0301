/*
 * Keeps parallel per-particle arrays in step through every change of length or order.
 * ForEachPresentArray decides from the flags and the accumulator count which arrays take part, and
 * Reserve, TryReserve, Resize, Swap and Copy hand it the operation to apply. The SetUses methods
 * raise a flag and size the new arrays from the length of position, so that length has to be right
 * first. CopyFromArrays names its arrays by hand, so a new per-particle array needs a line both
 * there and in ForEachPresentArray.
 */
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

#include <utility>

namespace
{
// The resize leaves new elements without a value, so the loop writes all of them; values held
// before are lost.
template<class T>
void ParticlesFill(dynamic_array<T>& array, size_t count, const T& value)
{
    array.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        array[i] = value;
}

// Copies count elements of source to target[at, at + count); fills them
// with value where the source array is shorter than count.
template<class T>
void ParticlesCopyInto(dynamic_array<T>& target, const dynamic_array<T>& source, size_t at, size_t count, const T& value)
{
    // The length is tested per array, not per particle: a source with 3 positions but an empty
    // axisOfRotation gives 3 copied positions and 3 axes equal to value.
    for (size_t i = 0; i < count; ++i)
        target[at + i] = i < source.size() ? source[i] : value;
}
} // namespace

ParticleSystemParticles::ParticleSystemParticles() = default;

// op1 receives both float and uint32_t arrays, so callers pass a generic lambda for it. position
// comes first, which means GetParticleCount may already have changed when the later arrays are
// visited; operations should work from a captured count.
template<class Op3, class Op1>
void ParticleSystemParticles::ForEachPresentArray(Op3 op3, Op1 op1)
{
    op3(position);
    op3(velocity);
    op3(animatedVelocity);
    if (usesEmitterVelocity)
        op3(emitterVelocity);
    if (usesAxisOfRotation)
        op3(axisOfRotation);
    if (uses3DRotation)
    {
        op1(rotationX);
        op1(rotationY);
    }
    op1(rotation);
    if (usesAngularVelocity)
    {
        // The X and Y arrays need both flags, matching what the two setters fill.
        if (uses3DRotation)
        {
            op1(angularVelocityX);
            op1(angularVelocityY);
        }
        op1(angularVelocity);
    }
    op1(size);
    op1(color);
    op1(randomSeed);
    op1(agePercent);
    op1(invStartLifetime);
    // Accumulators at or above the count are skipped, so their length may drift from the particle
    // count until SetEmitAccumulatorCount fills them again.
    for (int32_t k = 0; k < emitAccumulatorCount; ++k)
        op1(emitAccumulator[k]);
}

void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = true;
    ParticlesFill(axisOfRotation, GetParticleCount(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleSystemParticles::SetUsesAngularVelocity()
{
    usesAngularVelocity = true;
    const size_t count = GetParticleCount();
    ParticlesFill(angularVelocity, count, 0.0f);
    if (uses3DRotation)
    {
        ParticlesFill(angularVelocityX, count, 0.0f);
        ParticlesFill(angularVelocityY, count, 0.0f);
    }
}

void ParticleSystemParticles::SetUses3DRotation()
{
    uses3DRotation = true;
    const size_t count = GetParticleCount();
    ParticlesFill(rotationX, count, 0.0f);
    ParticlesFill(rotationY, count, 0.0f);
    // Whichever of the two flags is raised second creates the X and Y arrays. This call refills
    // angularVelocity too, so its values return to 0.
    if (usesAngularVelocity)
        SetUsesAngularVelocity();
}

void ParticleSystemParticles::SetUsesEmitterVelocity()
{
    usesEmitterVelocity = true;
    ParticlesFill(emitterVelocity, GetParticleCount(), Vector3f());
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool uses)
{
    if (usesCollisionEvents == uses)
        return;
    usesCollisionEvents = uses;
    if (!uses)
    {
        collisionEvents[0].clear_dealloc();
        collisionEvents[1].clear_dealloc();
    }
}

void ParticleSystemParticles::SetEmitAccumulatorCount(int32_t count)
{
    // The clamp keeps k inside emitAccumulator: -1 becomes 0 and 5 becomes 2.
    count = count < 0 ? 0 : (count > kMaxEmitAccumulators ? kMaxEmitAccumulators : count);
    // Going from 1 to 2 fills just emitAccumulator[1], and accumulator 0 keeps its values. When
    // the count drops, the loop does not run.
    for (int32_t k = emitAccumulatorCount; k < count; ++k)
        ParticlesFill(emitAccumulator[k], GetParticleCount(), 0.0f);
    emitAccumulatorCount = count;
}

void ParticleSystemParticles::Reserve(size_t count)
{
    ForEachPresentArray([count](dynamic_array<Vector3f>& a) { a.reserve(count); },
                        [count](auto& a) { a.reserve(count); });
}

bool ParticleSystemParticles::TryReserve(size_t count)
{
    bool reserved = true;
    // The result is shared by reference, and the && stops further try_reserve calls after the
    // first refusal.
    ForEachPresentArray([&](dynamic_array<Vector3f>& a) { reserved = reserved && a.try_reserve(count); },
                        [&](auto& a) { reserved = reserved && a.try_reserve(count); });
    return reserved;
}

void ParticleSystemParticles::Resize(size_t count)
{
    ForEachPresentArray([count](dynamic_array<Vector3f>& a) { a.resize_uninitialized(count); },
                        [count](auto& a) { a.resize_uninitialized(count); });
}

void ParticleSystemParticles::Swap(size_t i, size_t j)
{
    // Neither index is checked; both must be below the particle count.
    ForEachPresentArray([i, j](dynamic_array<Vector3f>& a) { std::swap(a[i], a[j]); },
                        [i, j](auto& a) { std::swap(a[i], a[j]); });
}

void ParticleSystemParticles::Copy(size_t i, size_t j)
{
    ForEachPresentArray([i, j](dynamic_array<Vector3f>& a) { a[i] = a[j]; }, [i, j](auto& a) { a[i] = a[j]; });
}

void ParticleSystemParticles::CopyFromArrays(const ParticleSystemParticles& source, size_t at, bool withAxis,
                                             bool withAccumulators)
{
    // Only slots that exist are written.
    const size_t room = at < GetParticleCount() ? GetParticleCount() - at : 0;
    // With 10 slots, at = 8 and 5 source particles, room is 2 and two are copied. Testing at first
    // keeps the unsigned subtraction from wrapping when at is past the end.
    const size_t count = source.GetParticleCount() < room ? source.GetParticleCount() : room;
    if (count == 0)
        return;
    ParticlesCopyInto(position, source.position, at, count, Vector3f());
    ParticlesCopyInto(velocity, source.velocity, at, count, Vector3f());
    ParticlesCopyInto(animatedVelocity, source.animatedVelocity, at, count, Vector3f());
    ParticlesCopyInto(rotation, source.rotation, at, count, 0.0f);
    if (uses3DRotation)
    {
        ParticlesCopyInto(rotationX, source.rotationX, at, count, 0.0f);
        ParticlesCopyInto(rotationY, source.rotationY, at, count, 0.0f);
    }
    if (usesAngularVelocity)
    {
        ParticlesCopyInto(angularVelocity, source.angularVelocity, at, count, 0.0f);
        if (uses3DRotation)
        {
            ParticlesCopyInto(angularVelocityX, source.angularVelocityX, at, count, 0.0f);
            ParticlesCopyInto(angularVelocityY, source.angularVelocityY, at, count, 0.0f);
        }
    }
    if (usesEmitterVelocity)
        ParticlesCopyInto(emitterVelocity, source.emitterVelocity, at, count, Vector3f());
    ParticlesCopyInto(size, source.size, at, count, 0.0f);
    ParticlesCopyInto(color, source.color, at, count, 0xFFFFFFFFu);
    ParticlesCopyInto(randomSeed, source.randomSeed, at, count, 0u);
    ParticlesCopyInto(agePercent, source.agePercent, at, count, 0.0f);
    ParticlesCopyInto(invStartLifetime, source.invStartLifetime, at, count, 0.0f);
    // The flag is tested as well because the array has no slots for these particles while it is
    // off. Without withAxis the target axes stay as they were, so after a Resize the caller has to
    // fill them.
    if (withAxis && usesAxisOfRotation)
        ParticlesCopyInto(axisOfRotation, source.axisOfRotation, at, count, Vector3f(0.0f, 1.0f, 0.0f));
    if (withAccumulators)
        for (int32_t k = 0; k < emitAccumulatorCount; ++k)
            ParticlesCopyInto(emitAccumulator[k], source.emitAccumulator[k], at, count, 0.0f);
}
