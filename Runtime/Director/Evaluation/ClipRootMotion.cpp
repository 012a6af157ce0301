/*
 * Turns runs of seven property slots into transforms and combines such transforms into the motion
 * between two samples. The samplers and the start and stop getters go through AssembleX and differ
 * in the reader they hand it: SampleX evaluates the clip at a time, DeltaX picks stored start or
 * stop values. LoopDeltaX works on finished transforms alone and uses XformPower for the whole
 * cycles in between. Sampling can move the read position in the caller's ClipMemory, so that
 * memory must belong to the same clip.
 */
#include "Runtime/Director/Evaluation/ClipRootMotion.h"

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Director/Evaluation/ClipSampling.h"
#include "Runtime/Director/Evaluation/GenericPropertyTable.h"

namespace kinovar
{
namespace
{
// One present curve of the seven is enough, so a clip that moves only along x still counts.
bool HasAnyCurve(const ClipMuscleConstant& constant, uint32_t first)
{
    for (uint32_t i = first; i < first + 7; ++i)
    {
        if (constant.m_IndexArray[i] != -1)
            return true;
    }
    return false;
}

// The transform of the seven properties from first on; value(curve) reads
// one component of a present curve.
template<class Value>
xform AssembleX(const ClipMuscleConstant& constant, uint32_t first, Value value)
{
    // Slots 0-2 are the translation and 3-6 the rotation, starting as the identity. If only the
    // first slot has a curve and it reads 2, the result is translation (2, 0, 0) with rotation (0,
    // 0, 0, 1).
    float components[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (uint32_t i = 0; i < 7; ++i)
    {
        const int32_t curve = constant.m_IndexArray[first + i];
        if (curve >= 0)
            components[i] = value(uint32_t(curve), components[i]);
    }
    xform x;
    x.t = float4(components[0], components[1], components[2], 0.0f);
    // The four components are read as separate curves, so together they need not have length 1.
    x.q = math::normalize4(float4(components[3], components[4], components[5], components[6]));
    return x;
}

xform SampleX(const ClipMuscleConstant& constant, ClipMemory& memory, uint32_t first, float time)
{
    const Clip* clip = constant.m_Clip.Get();
    return AssembleX(constant, first, [&](uint32_t curve, float fallback) {
        return clip != nullptr ? EvaluateClipCurve(*clip, time, memory, curve) : fallback;
    });
}

xform DeltaX(const ClipMuscleConstant& constant, uint32_t first, bool stop)
{
    return AssembleX(constant, first, [&](uint32_t curve, float fallback) {
        // A curve index past the stored deltas keeps the component's default.
        if (curve >= constant.m_ValueArrayDelta.count)
            return fallback;
        return stop ? constant.m_ValueArrayDelta[curve].m_Stop : constant.m_ValueArrayDelta[curve].m_Start;
    });
}

// Translation and rotation of a o b.
xform ComposeTR(const xform& a, const xform& b)
{
    xform r;
    // b's translation is turned by a's rotation first: if a moves by (1, 0, 0) and turns 180
    // degrees about y, a b of (1, 0, 0) leads back to the origin.
    r.t = a.t + math::quatRotate(a.q, b.t);
    r.t.w = 0.0f;
    r.q = math::normalize4(math::quatMul(a.q, b.q));
    return r;
}
}

bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    return HasAnyCurve(constant, kMotionPropertyFirst);
}

bool HasRootCurves(const ClipMuscleConstant& constant)
{
    return HasAnyCurve(constant, kRootPropertyFirst);
}

xform SampleMotionX(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    return SampleX(constant, memory, kMotionPropertyFirst, time);
}

xform SampleRootX(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    return SampleX(constant, memory, kRootPropertyFirst, time);
}

xform SampleGoalX(const ClipMuscleConstant& constant, ClipMemory& memory, uint32_t goal, float time)
{
    return goal < 4 ? SampleX(constant, memory, kGoalPropertyFirst + 7 * goal, time) : xform();
}

xform GetMotionStartX(const ClipMuscleConstant& constant)
{
    return DeltaX(constant, kMotionPropertyFirst, false);
}

xform GetMotionStopX(const ClipMuscleConstant& constant)
{
    return DeltaX(constant, kMotionPropertyFirst, true);
}

xform GetRootStartX(const ClipMuscleConstant& constant)
{
    return DeltaX(constant, kRootPropertyFirst, false);
}

xform GetRootStopX(const ClipMuscleConstant& constant)
{
    return DeltaX(constant, kRootPropertyFirst, true);
}

xform XformPower(const xform& x, int32_t count)
{
    // By squaring: a jump of many cycles costs their logarithm, not their
    // number (composition is associative).
    xform result;
    if (count < 1)
        return result;
    if (count == 1)
        return x;
    xform power = x;
    power.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    bool first = true;
    // Walks the bits of count from the lowest while power goes through x, x^2, x^4. For 5 (binary
    // 101) the result takes x, skips x^2 and is then composed with x^4: three compositions instead
    // of four.
    for (uint32_t n = uint32_t(count);;)
    {
        if (n & 1u)
        {
            result = first ? power : ComposeTR(result, power);
            first = false;
        }
        n >>= 1;
        // Leaving before the squaring spares a composition nobody would read.
        if (n == 0)
            break;
        power = ComposeTR(power, power);
    }
    return result;
}

xform LoopDeltaX(const xform& current, const xform& previous, const xform& start, const xform& stop, int32_t loops)
{
    const xform fromPrevious = math::xformInvNS(previous);
    xform delta;
    if (loops <= 0)
        delta = ComposeTR(fromPrevious, current);
    else
    {
        // The path runs from previous to stop, through loops - 1 whole cycles, then from start to
        // current. Along one axis with start 0, stop 10, previous 8, current 3 and three loops,
        // that is 2 + 20 + 3 = 25.
        const xform toStart = math::xformInvNS(start);
        delta = ComposeTR(fromPrevious, stop);
        if (loops >= 2)
            delta = ComposeTR(delta, XformPower(ComposeTR(toStart, stop), loops - 1));
        delta = ComposeTR(ComposeTR(delta, toStart), current);
    }
    delta.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    return delta;
}
}
