/*
 * Turns normalized playable times into clip times and derives a generic clip's root motion from
 * them. The previous and the current time go through the same wrapping, the curves are sampled at
 * both, and the displacement between the samples, with the whole loops crossed, is written out as
 * velocity and angular velocity. Transforms from root curves are first reduced to yaw, offset and
 * pinned by the import settings. For humanoid clips only the previous samples are taken here, for
 * the humanoid evaluation to read from the same output.
 */
#include "Runtime/Director/Evaluation/ClipTime.h"

#include <climits>
#include <cmath>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Director/Evaluation/ClipRootMotion.h"
#include "Runtime/Director/Memory/MotionOutput.h"

namespace kinovar
{
namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kDegreesToRadians = 0.017453292f;
// Just below pi/2, so the tangent of a clamped half angle stays finite; an offset of 180 degrees
// reaches it.
constexpr float kHalfTurnLimit = 1.5707954f;

// The clip time of a normalized time with the clip's settings.
float WrappedClipTime(const ClipMuscleConstant& constant, const ClipMotionInput& input, float normalizedTime, float& cycles)
{
    float wrapped = 0.0f, duration = 0.0f;
    return ComputeClipTime(constant.m_LoopTime, wrapped, cycles, normalizedTime < 0.0f, normalizedTime, constant.m_StartTime,
                           constant.m_StopTime, constant.m_CycleOffset + input.cycleOffset, input.speed, duration);
}

// A count of whole cycles as a loop count (NaN none, capped).
int32_t LoopCount(float cycles)
{
    const float magnitude = std::fabs(cycles);
    // The test is negated so that NaN lands here too. The sign is dropped, as the caller chooses
    // the direction: -2 and 2 both give 2.
    if (!(magnitude >= 1.0f))
        return 0;
    // float(INT_MAX) rounds up to 2147483648, so a magnitude below it fits the cast.
    return magnitude >= float(INT_MAX) ? INT_MAX : int32_t(magnitude);
}
}

float ComputeClipTime(bool loop, float& wrappedTime, float& cycles, bool negative, float normalizedTime, float startTime,
                      float stopTime, float cycleOffset, float speed, float& duration)
{
    float whole = 0.0f;
    // modf truncates toward zero and the fraction keeps the sign. Looping with n = 2.25, offset
    // 0.5 and a clip from 1 to 3 gives whole 2, w 0.75 and time 2.5; a negative speed makes that w
    // 0.25 and time 1.5.
    const float fraction = std::modf(normalizedTime + cycleOffset, &whole);
    float w = normalizedTime < 0.0f ? 0.0f : (normalizedTime > 1.0f ? 1.0f : normalizedTime);
    if (loop)
    {
        w = fraction;
        if (negative)
            w += 1.0f;
    }
    if (std::signbit(speed))
        w = 1.0f - w;
    wrappedTime = w;
    cycles = whole;
    duration = stopTime - startTime;
    return startTime + duration * w;
}

// Tilts q back until its up axis is vertical again, which leaves the heading. A 90 degree pitch
// about x carries up to (0, 0, 1); the arc is then the opposite pitch and the result is identity.
float4 YawOnlyRotation(const float4& q)
{
    const float4 up(0.0f, 1.0f, 0.0f, 0.0f);
    const float4 u = math::quatRotate(q, up);
    const float length = std::sqrt(math::dot3(u, u));
    // The shortest arc from u to up: normalize(u x up, u . up + |u|).
    const float4 arc = math::normalize4(float4(-u.z, 0.0f, u.x, u.y + length));
    return math::normalize4(math::quatMul(arc, q));
}

float4 OrientationOffsetRotation(float degrees)
{
    const float a = degrees * kDegreesToRadians;
    const float wrapped = std::copysign(std::fmod(std::fabs(a) + kPi, 2.0f * kPi) - kPi, a);
    float h = wrapped * 0.5f;
    h = h > kHalfTurnLimit ? kHalfTurnLimit : (h < -kHalfTurnLimit ? -kHalfTurnLimit : h);
    // (0, tan h, 0, 1) normalized is (0, sin h, 0, cos h): 90 degrees give about (0, 0.707, 0,
    // 0.707).
    return math::normalize4(float4(0.0f, math::polySin(h) / math::polyCos(h), 0.0f, 1.0f));
}

void EvaluateGenericRootMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input, MotionOutput& output,
                               ClipMemory& memory)
{
    const bool motion = HasMotionCurves(constant);
    const bool root = HasRootCurves(constant);
    output.velocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
    output.angularVelocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
    output.motionX = xform();
    if (!motion && !root)
        return;

    float previousCycles = 0.0f, currentCycles = 0.0f;
    const float previousTime = WrappedClipTime(constant, input, input.prevNormalizedTime, previousCycles);
    const float currentTime = WrappedClipTime(constant, input, input.normalizedTime, currentCycles);

    xform start, stop, previous, current;
    if (motion)
    {
        start = GetMotionStartX(constant);
        stop = GetMotionStopX(constant);
        previous = SampleMotionX(constant, memory, previousTime);
        current = SampleMotionX(constant, memory, currentTime);
    }
    else
    {
        start = GetRootStartX(constant);
        stop = GetRootStopX(constant);
        previous = SampleRootX(constant, memory, previousTime);
        current = SampleRootX(constant, memory, currentTime);
        xform* all[4] = {&start, &stop, &previous, &current};
        for (xform* x : all)
            x->q = YawOnlyRotation(x->q);
        float4 offset(0.0f, constant.m_Level, 0.0f, 0.0f);
        // One shift serves all four transforms, so their differences survive. With start at height
        // 0.9 and a level of 0.1 the flag gives -0.8, and start lands at 0.1.
        if (constant.m_KeepOriginalPositionY)
            offset.y = constant.m_Level - start.t.y;
        if (constant.m_KeepOriginalPositionXZ)
        {
            offset.x = -start.t.x;
            offset.z = -start.t.z;
        }
        float4 turn = OrientationOffsetRotation(constant.m_OrientationOffsetY);
        if (constant.m_KeepOriginalOrientation)
            turn = math::normalize4(math::quatMul(turn, math::quatConj(start.q)));
        for (xform* x : all)
        {
            x->t = x->t + offset;
            x->q = math::normalize4(math::quatMul(turn, x->q));
        }
        // Pinning needs the finished start. A pinned component is then equal in all four
        // transforms, so it adds no movement, within a loop or across one.
        for (xform* x : {&stop, &previous, &current})
        {
            if (constant.m_LoopBlendOrientation)
                x->q = start.q;
            if (constant.m_LoopBlendPositionY)
                x->t.y = start.t.y;
            if (constant.m_LoopBlendPositionXZ)
            {
                x->t.x = start.t.x;
                x->t.z = start.t.z;
            }
        }
    }
    output.motionX = current;
    output.motionStartX = start;
    output.motionStopX = stop;

    xform delta;
    if (constant.m_LoopTime)
    {
        // Going from 0.9 to 1.1 without an offset gives k = 1. Backward play mirrors w while
        // normalized time can still rise; the clip then wraps from start to stop, so the two ends
        // swap roles.
        const float k = currentCycles - previousCycles;
        const bool backwards = input.speed < 0.0f;
        if ((k < 0.0f) != backwards)
            delta = LoopDeltaX(current, previous, stop, start, LoopCount(k));
        else
            delta = LoopDeltaX(current, previous, start, stop, LoopCount(k));
    }
    else if (input.prevNormalizedTime == input.normalizedTime)
        delta = xform();
    else
        delta = LoopDeltaX(current, previous, start, stop, 0);

    // The turn in tangent form, cut down to what the settings keep.
    const float w = delta.q.w != 0.0f ? delta.q.w : 1e-6f;
    // Dividing by w gives the tangent of each half angle, the same for q and -q; without x and z a
    // pure turn about y remains.
    float4 g(delta.q.x / w, delta.q.y / w, delta.q.z / w, 1.0f);
    if (root)
    {
        g.x = g.z = 0.0f;
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0.0f;
        if (constant.m_LoopBlendPositionXZ)
            delta.t.x = delta.t.z = 0.0f;
        if (constant.m_LoopBlendOrientation)
            g = float4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const float4 rotation = math::normalize4(g);

    // From 0.25 to 0.5 in a 2 second clip at speed 2 this is 0.25 * 2 / 2 = 0.25 seconds; it is
    // negative when normalized time falls.
    output.deltaTime = input.speed == 0.0f ? 0.0f
                                           : (input.normalizedTime - input.prevNormalizedTime) *
                                                 (constant.m_StopTime - constant.m_StartTime) / std::fabs(input.speed);
    SetVelocityFromDisplacement(output, delta.t);
    output.velocity.w = 0.0f;
    SetAngularVelocityFromRotation(output, rotation);
}

void SamplePreviousHumanoidX(const ClipMuscleConstant& constant, const ClipMotionInput& input, MotionOutput& output,
                             ClipMemory& memory)
{
    // These stay raw samples: EvaluateHumanoidRootMotion applies the settings later and works out
    // the cycles itself.
    float cycles = 0.0f;
    const float time = WrappedClipTime(constant, input, input.prevNormalizedTime, cycles);
    output.prevMotionX = SampleMotionX(constant, memory, time);
    output.prevRootX = SampleRootX(constant, memory, time);
    output.prevLeftFootX = SampleGoalX(constant, memory, 0, time);
    output.prevRightFootX = SampleGoalX(constant, memory, 1, time);
}
}
