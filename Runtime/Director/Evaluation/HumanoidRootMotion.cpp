/*
 * Computes a humanoid clip's root motion for one evaluation and rewrites the pose around it. A
 * motion transform is found for the start, stop, previous, current and target times, from motion
 * curves or from the body root shaped by the import settings. The body is then expressed relative
 * to that transform, so that the transform carries the character and the pose keeps the rest. Loop
 * blending, the delta, mirroring, the match target and the foot speeds follow in that order, since
 * later steps read what earlier ones have rewritten.
 */
#include "Runtime/Director/Evaluation/HumanoidRootMotion.h"

#include <climits>
#include <cmath>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Director/Evaluation/ClipRootMotion.h"
#include "Runtime/Director/Human/HumanPoseOperations.h"
#include "Runtime/Director/Memory/MotionOutput.h"

namespace kinovar
{
namespace
{
struct HumanoidClipTime
{
    float time = 0.0f;
    // The position within the clip after wrapping, which also weights the loop-pose correction.
    float wrapped = 0.0f;
    float cycles = 0.0f;
};

HumanoidClipTime HumanoidTimeOf(const ClipMuscleConstant& constant, const ClipMotionInput& input, float normalizedTime)
{
    HumanoidClipTime t;
    float duration = 0.0f;
    t.time = ComputeClipTime(constant.m_LoopTime, t.wrapped, t.cycles, normalizedTime < 0.0f, normalizedTime,
                             constant.m_StartTime, constant.m_StopTime, constant.m_CycleOffset + input.cycleOffset,
                             input.speed, duration);
    return t;
}

int32_t HumanoidLoopCount(float cycles)
{
    const float magnitude = std::fabs(cycles);
    // NaN fails the test and gives 0; the cap below keeps the cast within int32_t.
    if (!(magnitude >= 1.0f))
        return 0;
    return magnitude >= float(INT_MAX) ? INT_MAX : int32_t(magnitude);
}

// The inverse with scale: {rotate(conj(q), -t) / s, conj(q), 1 / s}.
xform InverseWithScale(const xform& x)
{
    xform r;
    r.q = math::quatConj(x.q);
    const float4 t = math::quatRotate(r.q, -x.t);
    // A zero scale leaves the value undivided instead of producing infinity. Without rotation, t.x
    // = 4 and s.x = 2 invert to t.x = -2 and s.x = 0.5.
    auto safe = [](float a, float b) { return b != 0.0f ? a / b : a; };
    r.t = float4(safe(t.x, x.s.x), safe(t.y, x.s.y), safe(t.z, x.s.z), 0.0f);
    r.s = float4(safe(1.0f, x.s.x), safe(1.0f, x.s.y), safe(1.0f, x.s.z), 1.0f);
    return r;
}

// a o b without scale.
xform ComposeNS(const xform& a, const xform& b)
{
    xform r = math::xformMul(a, b);
    r.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    return r;
}

xform RelativeNS(const xform& frame, const xform& x)
{
    xform inverse = math::xformInvNS(frame);
    xform plain = x;
    plain.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    return ComposeNS(inverse, plain);
}

xform YawOnly(const xform& x)
{
    xform r = x;
    r.q = YawOnlyRotation(x.q);
    return r;
}

// The fraction w of a transform.
xform Fraction(float w, const xform& x)
{
    xform r;
    r.t = x.t * w;
    r.t.w = 0.0f;
    // Blends from identity by scaling the vector part, so it is exact only at w = 0 and w = 1:
    // half of a 90 degree turn comes out as about 53 degrees.
    r.q = math::normalize4(float4(w * x.q.x, w * x.q.y, w * x.q.z, x.q.w));
    return r;
}

// A reflection across the x = 0 plane keeps the turn about x and reverses those about y and z.
float4 MirrorRotation(const float4& q)
{
    return float4(q.x, -q.y, -q.z, q.w);
}

float4 MirrorTranslation(const float4& t)
{
    return float4(-t.x, t.y, t.z, t.w);
}

xform MirrorFoot(const xform& x)
{
    xform r = x;
    r.t = MirrorTranslation(x.t);
    // The half turn is about the foot's own y, hence on the right; step 12 does the same for a
    // foot target.
    r.q = math::quatMul(MirrorRotation(x.q), float4(0.0f, 1.0f, 0.0f, 0.0f));
    return r;
}

float4 FootPosition(const xform& root, const xform& foot)
{
    float4 p = root.t + math::quatRotate(root.q, root.s * foot.t);
    p.w = 0.0f;
    return p;
}

float4 TangentRotationVector(const float4& q)
{
    const float w = q.w != 0.0f ? q.w : 1e-6f;
    // Exact for a turn about one axis: (0, 0.707, 0, 0.707) gives 2 atan(1) = 1.571 about y.
    return float4(2.0f * std::atan(q.x / w), 2.0f * std::atan(q.y / w), 2.0f * std::atan(q.z / w), 0.0f);
}

float HumanoidLength3(const float4& v)
{
    return std::sqrt(math::dot3(v, v));
}
}

// The previous root, motion and foot transforms must be fresh samples at prevNormalizedTime. The
// feet are overwritten in motion space, so a second call needs new samples first.
void EvaluateHumanoidRootMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input, MotionOutput& output,
                                HumanPose& pose, ClipMemory& memory)
{
    // 1. Times.
    const HumanoidClipTime previousTime = HumanoidTimeOf(constant, input, input.prevNormalizedTime);
    const HumanoidClipTime currentTime = HumanoidTimeOf(constant, input, input.normalizedTime);
    // Mirroring in both the clip and the input cancels out.
    const bool mirror = constant.m_Mirror != input.mirror;
    const bool motionCurves = HasMotionCurves(constant);

    // 2. The root at the stop; the sampled pose root.
    const xform rootStop = math::xformMul(constant.m_StartX, InverseWithScale(constant.m_DeltaPose.m_RootX));
    const xform poseRoot = pose.m_RootX;

    // 3. Start, stop, previous and current motion transforms.
    xform start, stop, previous, current;
    if (motionCurves)
    {
        start = GetMotionStartX(constant);
        stop = GetMotionStopX(constant);
        previous = output.prevMotionX;
        current = SampleMotionX(constant, memory, currentTime.time);
    }
    else
    {
        start = YawOnly(constant.m_StartX);
        stop = YawOnly(rootStop);
        previous = YawOnly(output.prevRootX);
        current = YawOnly(poseRoot);
    }

    // 4. The match target.
    xform target, rootAtTarget;
    float4 targetFeet[2];
    int32_t targetCycles = 0;
    float targetWrapped = 1.0f;
    float targetClipTime = constant.m_StopTime;
    // Exactly 1 has its own path: when looping without an offset, 1.0 wraps to a fraction of 0 and
    // would sample the start. The defaults above describe this case: wrapped 1, no cycles, the
    // stop time.
    const bool targetAtStop = input.targetNormalizedTime == 1.0f;
    // The delta pose holds the start relative to the stop, so the start composed with its inverse
    // gives the stop.
    const xform leftFootStop =
        math::xformMul(constant.m_LeftFootStartX, InverseWithScale(constant.m_DeltaPose.m_GoalArray[0].m_X));
    const xform rightFootStop =
        math::xformMul(constant.m_RightFootStartX, InverseWithScale(constant.m_DeltaPose.m_GoalArray[1].m_X));
    const float4 feetAtStop[2] = {FootPosition(rootStop, leftFootStop), FootPosition(rootStop, rightFootStop)};
    if (targetAtStop)
    {
        target = stop;
        rootAtTarget = rootStop;
        targetFeet[0] = feetAtStop[0];
        targetFeet[1] = feetAtStop[1];
    }
    else
    {
        const HumanoidClipTime t = HumanoidTimeOf(constant, input, input.targetNormalizedTime);
        targetClipTime = t.time;
        targetWrapped = t.wrapped;
        targetCycles = int32_t(t.cycles);
        rootAtTarget = SampleRootX(constant, memory, t.time);
        for (uint32_t g = 0; g < 2; ++g)
            targetFeet[g] = FootPosition(rootAtTarget, SampleGoalX(constant, memory, g, t.time));
        target = motionCurves ? SampleMotionX(constant, memory, t.time) : YawOnly(rootAtTarget);
        if (!motionCurves)
            target.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    }
    xform targetGoal;
    uint32_t targetGoalIndex = 0;
    if (input.targetIndex >= 2)
    {
        targetGoalIndex = uint32_t(input.targetIndex - 2);
        // The curves are sampled unmirrored and reflected in step 12, so the sides swap here:
        // index 4 is goal 2 and becomes goal 3.
        if (mirror)
            targetGoalIndex ^= 1u;
        targetGoal = SampleGoalX(constant, memory, targetGoalIndex, targetClipTime);
    }

    // 5. Without motion curves: heights from the feet, offsets and loop
    // blends.
    if (!motionCurves)
    {
        if (constant.m_HeightFromFeet)
        {
            // A root at height 1.0 with feet at 0.08 and 0.12 drops to 0.08. This precedes the
            // offset, which reads the lowered start.
            auto lower = [](xform& x, const float4& a, const float4& b) {
                x.t.y = std::fmin(x.t.y, std::fmin(a.y, b.y));
            };
            lower(start, FootPosition(constant.m_StartX, constant.m_LeftFootStartX),
                  FootPosition(constant.m_StartX, constant.m_RightFootStartX));
            lower(stop, feetAtStop[0], feetAtStop[1]);
            lower(previous, FootPosition(output.prevRootX, output.prevLeftFootX),
                  FootPosition(output.prevRootX, output.prevRightFootX));
            lower(current, FootPosition(poseRoot, pose.m_GoalArray[0].m_X), FootPosition(poseRoot, pose.m_GoalArray[1].m_X));
            target.t.y = std::fmin(target.t.y, std::fmax(targetFeet[0].y, targetFeet[1].y));
        }
        float4 offset(0.0f, constant.m_Level, 0.0f, 0.0f);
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
        for (xform* x : {&start, &stop, &previous, &current, &target})
        {
            x->t = x->t + offset;
            x->q = math::normalize4(math::quatMul(turn, x->q));
        }
        // start is final by now and serves as the reference, so it is not in this list.
        for (xform* x : {&stop, &previous, &current, &target})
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
        output.rootMotionXZWeight = constant.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    }

    // 6. The body relative to the motion.
    xform currentBody = RelativeNS(current, poseRoot);
    // Taken before any loop blending. The result is what the motion transform leaves out, such as
    // the tilt when only yaw is kept.
    xform previousBody = RelativeNS(previous, output.prevRootX);
    xform targetBody = RelativeNS(target, rootAtTarget);

    // 7. Loop-pose blending.
    if (constant.m_LoopTime && constant.m_LoopBlend)
    {
        // The inverse of the body at the stop, composed with the body at the start. Applied on the
        // right at weight 1 it carries the stop body onto the start body; at weight 0 it changes
        // nothing.
        const xform drift = ComposeNS(ComposeNS(math::xformInvNS(rootStop), stop),
                                      ComposeNS(math::xformInvNS(start), constant.m_StartX));
        HumanPose scaled;
        // The correction grows with the progress through the clip, so the pose at the stop meets
        // the pose at the start.
        ScaleHumanPose(scaled, constant.m_DeltaPose, currentTime.wrapped);
        AddHumanPose(pose, pose, scaled);
        currentBody = ComposeNS(currentBody, Fraction(currentTime.wrapped, drift));
        // The previous body and feet take the weight of their own time, so that step 15 compares
        // both evaluations on equal terms.
        previousBody = ComposeNS(previousBody, Fraction(previousTime.wrapped, drift));
        output.prevLeftFootX =
            math::xformMul(output.prevLeftFootX, Fraction(previousTime.wrapped, constant.m_DeltaPose.m_GoalArray[0].m_X));
        output.prevRightFootX =
            math::xformMul(output.prevRightFootX, Fraction(previousTime.wrapped, constant.m_DeltaPose.m_GoalArray[1].m_X));
        targetBody = ComposeNS(targetBody, Fraction(previousTime.wrapped, drift));
        if (input.targetIndex >= 2)
            targetGoal =
                math::xformMul(targetGoal, Fraction(targetWrapped, constant.m_DeltaPose.m_GoalArray[targetGoalIndex].m_X));
        // Without an offset, a target at 3.25 while the clip is at 1.5 gives 3 - 1 = 2, and the
        // target moves on by two start-to-stop steps.
        const int32_t carried = (targetAtStop ? 0 : targetCycles) - int32_t(currentTime.cycles);
        if (carried >= 1)
            target = math::xformMul(target, XformPower(ComposeNS(math::xformInvNS(start), stop), carried));
    }

    // 8-9. The pose and the previous feet re-expressed.
    pose.m_RootX = xform{currentBody.t, currentBody.q, float4(1.0f, 1.0f, 1.0f, 1.0f)};
    // Goals are relative to the pose's root; this makes them relative to the motion transform. It
    // follows the blend, so the corrected goals are converted.
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = math::xformMul(currentBody, goal.m_X);
    output.prevLeftFootX = math::xformMul(previousBody, output.prevLeftFootX);
    output.prevRightFootX = math::xformMul(previousBody, output.prevRightFootX);

    // 10. The delta.
    xform delta;
    if (constant.m_LoopTime)
    {
        // The ends swap when the sign of the crossing disagrees with the play direction: backward
        // play with rising cycles wraps from start to stop.
        const float k = currentTime.cycles - previousTime.cycles;
        const bool backwards = input.speed < 0.0f;
        delta = (k < 0.0f) != backwards ? LoopDeltaX(current, previous, stop, start, HumanoidLoopCount(k))
                                        : LoopDeltaX(current, previous, start, stop, HumanoidLoopCount(k));
    }
    else if (input.prevNormalizedTime != input.normalizedTime)
        delta = ComposeNS(math::xformInvNS(previous), current);
    const float w = delta.q.w != 0.0f ? delta.q.w : 1e-6f;
    float4 g(delta.q.x / w, delta.q.y / w, delta.q.z / w, 1.0f);
    if (!motionCurves)
    {
        g.x = g.z = 0.0f;
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0.0f;
        if (constant.m_LoopBlendPositionXZ)
            delta.t.x = delta.t.z = 0.0f;
        if (constant.m_LoopBlendOrientation)
            g = float4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    float4 rotation = math::normalize4(g);

    // 11. The target relative to the motion.
    xform targetX = ComposeNS(math::xformInvNS(current), target);

    // 12. Mirror.
    if (mirror)
    {
        MirrorHumanPose(pose);
        delta.t = MirrorTranslation(delta.t);
        rotation = MirrorRotation(rotation);
        // Copied because prevLeftFootX is overwritten before the right foot is derived from it.
        const xform left = output.prevLeftFootX;
        output.prevLeftFootX = MirrorFoot(output.prevRightFootX);
        output.prevRightFootX = MirrorFoot(left);
        targetX.t = MirrorTranslation(targetX.t);
        targetX.q = MirrorRotation(targetX.q);
        targetBody.t = MirrorTranslation(targetBody.t);
        targetBody.q = MirrorRotation(targetBody.q);
        if (input.targetIndex >= 2)
        {
            targetGoal.t = MirrorTranslation(targetGoal.t);
            // Foot goals get a half turn about y, hand goals one about z.
            const float4 flip = input.targetIndex <= 3 ? float4(0.0f, 1.0f, 0.0f, 0.0f) : float4(0.0f, 0.0f, 1.0f, 0.0f);
            targetGoal.q = math::quatMul(MirrorRotation(targetGoal.q), flip);
        }
    }

    // 13. The target's body part.
    if (input.targetIndex >= 1)
        targetX = ComposeNS(targetX, targetBody);
    // The chain runs from the current motion to the target motion, then its body, then its goal;
    // index 0 stops at the motion and 1 at the body. The goal's own scale replaces the one the
    // product yields.
    if (input.targetIndex >= 2)
    {
        const float4 scale = targetGoal.s;
        targetX = math::xformMul(targetX, targetGoal);
        targetX.s = scale;
    }
    output.targetX = targetX;

    // 14. Outputs.
    output.motionX = current;
    output.deltaTime = input.speed == 0.0f ? 0.0f
                                           : (input.normalizedTime - input.prevNormalizedTime) *
                                                 (constant.m_StopTime - constant.m_StartTime) / std::fabs(input.speed);
    delta.t.w = 0.0f;
    SetVelocityFromDisplacement(output, delta.t);
    output.velocity.w = 0.0f;
    SetAngularVelocityFromRotation(output, rotation);

    // 15. The feet's speeds against where they stood.
    output.leftFootSpeed = output.leftFootAngularSpeed = 0.0f;
    output.rightFootSpeed = output.rightFootAngularSpeed = 0.0f;
    // Without elapsed time the speeds stay at zero and nothing is divided by dt.
    if (output.deltaTime == 0.0f)
        return;
    const xform step{delta.t, rotation, float4(1.0f, 1.0f, 1.0f, 1.0f)};
    const xform* previousFeet[2] = {&output.prevLeftFootX, &output.prevRightFootX};
    float* linear[2] = {&output.leftFootSpeed, &output.rightFootSpeed};
    float* angular[2] = {&output.leftFootAngularSpeed, &output.rightFootAngularSpeed};
    const float dt = std::fabs(output.deltaTime);
    for (uint32_t f = 0; f < 2; ++f)
    {
        const xform& before = *previousFeet[f];
        // step brings the current foot into the previous motion's space, where before already
        // lies. If the character moves 0.5 along z while its foot goes from z = 0.2 to -0.3
        // relative to it, the foot lands on 0.2 again: a planted foot has speed 0.
        const xform moved = math::xformMul(step, pose.m_GoalArray[f].m_X);
        float4 displacement = math::quatRotate(math::quatConj(before.q), moved.t - before.t);
        auto safe = [](float a, float b) { return b != 0.0f ? a / b : a; };
        displacement = float4(safe(displacement.x, before.s.x), safe(displacement.y, before.s.y),
                              safe(displacement.z, before.s.z), 0.0f);
        *linear[f] = HumanoidLength3(displacement) / dt;
        // The turn from before to moved, in before's own axes; a quarter turn in 0.5 seconds gives
        // 1.571 / 0.5, about 3.14 radians per second.
        const float4 turn = math::normalize4(math::quatMul(math::quatConj(before.q), moved.q));
        *angular[f] = HumanoidLength3(TangentRotationVector(turn)) / dt;
    }
}
}
