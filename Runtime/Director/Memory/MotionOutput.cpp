/*
 * Blends the root motion and foot data of several animation inputs, and converts between
 * velocities and per-step movement. A weighted mix runs in a fixed order: MotionOutputClearForAdd,
 * one MotionOutputAdd per input, then MotionOutputNormalize with the sum of the weights.
 * MotionOutputBlend instead moves an existing output toward one source. The flags and mask choose
 * which groups of fields take part, so the calls of one mix need the same ones. The conversions at
 * the end all rely on the deltaTime held in the output.
 */
#include "Runtime/Director/Memory/MotionOutput.h"

#include <cmath>

#include "Runtime/Animation/AnimationMath.h"

namespace kinovar
{
namespace
{
// Which parts of a MotionOutput an operation may touch; fields of an unselected group keep their
// values.
struct MotionGroups
{
    bool root;       // velocity, angular velocity, gravity weight
    bool transforms; // motionX, motionStartX, motionStopX
    bool humanoid;   // rootMotionXZWeight and the foot speeds
    bool body;       // prevRootX, targetX
    bool leftFoot;   // prevLeftFootX
    bool rightFoot;  // prevRightFootX
};

// A humanoid without root motion but with the root bit set gets the root, humanoid and body
// groups, yet not the motion transforms, which need rootMotion itself.
MotionGroups SelectMotionGroups(bool rootMotion, bool humanoid, const HumanPoseMask& mask)
{
    const bool root = mask.Test(kHumanPoseMaskRootBit);
    return {rootMotion || (humanoid && root),    rootMotion,
            humanoid,                            humanoid && root,
            humanoid && HumanPoseMaskHasLeftFoot(mask), humanoid && HumanPoseMaskHasRightFoot(mask)};
}

// Calls visit(field) for each selected transform of the groups.
template<class Visit>
void ForEachSelectedTransform(MotionOutput& output, const MotionOutput* source, const MotionGroups& groups, Visit visit)
{
    // Passes the same member of both outputs to the visitor. MotionOutputNormalize has no source,
    // so its visitor receives null and must not read it.
    auto pick = [&](xform MotionOutput::*field) { visit(output.*field, source != nullptr ? &(source->*field) : nullptr); };
    if (groups.transforms)
    {
        pick(&MotionOutput::motionX);
        pick(&MotionOutput::motionStartX);
        pick(&MotionOutput::motionStopX);
    }
    if (groups.body)
    {
        pick(&MotionOutput::prevRootX);
        pick(&MotionOutput::targetX);
    }
    if (groups.leftFoot)
        pick(&MotionOutput::prevLeftFootX);
    if (groups.rightFoot)
        pick(&MotionOutput::prevRightFootX);
}

// Foot speeds take the larger value and ignore the weights: 2 and 3 give 3, however small the
// second input's share. If one value is NaN, fmax keeps the other.
void MaxFootSpeeds(MotionOutput& destination, const MotionOutput& source)
{
    destination.leftFootSpeed = std::fmax(destination.leftFootSpeed, source.leftFootSpeed);
    destination.leftFootAngularSpeed = std::fmax(destination.leftFootAngularSpeed, source.leftFootAngularSpeed);
    destination.rightFootSpeed = std::fmax(destination.rightFootSpeed, source.rightFootSpeed);
    destination.rightFootAngularSpeed = std::fmax(destination.rightFootAngularSpeed, source.rightFootAngularSpeed);
}

inline float4 Lerp(const float4& a, const float4& b, float w)
{
    return a + w * (b - a);
}
inline float Lerp(float a, float b, float w)
{
    return a + w * (b - a);
}
}

// Unlike MotionOutputClearForAdd this also zeroes deltaTime, so the time step has to be set again
// before velocities are derived.
void MotionOutputReset(MotionOutput& output)
{
    output.deltaTime = 0.0f;
    output.velocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
    output.angularVelocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
    for (xform* x : {&output.motionX, &output.motionStartX, &output.motionStopX, &output.prevRootX, &output.prevLeftFootX,
                     &output.prevRightFootX, &output.targetX})
        *x = xform();
    output.gravityWeight = 0.0f;
    output.rootMotionXZWeight = 0.0f;
}

void MotionOutputClearForAdd(MotionOutput& output)
{
    output.velocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
    output.angularVelocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
    for (xform* x : {&output.motionX, &output.motionStartX, &output.motionStopX, &output.prevRootX, &output.prevLeftFootX,
                     &output.prevRightFootX, &output.targetX})
    {
        x->t = float4(0.0f, 0.0f, 0.0f, 0.0f);
        // An all-zero rotation is an empty sum, not a valid rotation; it becomes one in
        // MotionOutputNormalize. Starting from identity would bias the mix.
        x->q = float4(0.0f, 0.0f, 0.0f, 0.0f);
        // Scale starts at 1 because MotionOutputAdd does not sum it.
        x->s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    }
    output.gravityWeight = 0.0f;
    output.rootMotionXZWeight = 0.0f;
    output.leftFootSpeed = 0.0f;
    output.leftFootAngularSpeed = 0.0f;
    output.rightFootSpeed = 0.0f;
    output.rightFootAngularSpeed = 0.0f;
}

// Foot speeds are replaced here, not merged by maximum as in add and blend. The destination keeps
// its own deltaTime.
void MotionOutputCopy(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                      const HumanPoseMask& mask)
{
    const MotionGroups groups = SelectMotionGroups(rootMotion, humanoid, mask);
    if (groups.root)
    {
        destination.velocity = source.velocity;
        destination.angularVelocity = source.angularVelocity;
        destination.gravityWeight = source.gravityWeight;
    }
    ForEachSelectedTransform(destination, &source, groups, [](xform& to, const xform* from) { to = *from; });
    if (!groups.humanoid)
        return;
    destination.rootMotionXZWeight = source.rootMotionXZWeight;
    destination.leftFootSpeed = source.leftFootSpeed;
    destination.leftFootAngularSpeed = source.leftFootAngularSpeed;
    destination.rightFootSpeed = source.rightFootSpeed;
    destination.rightFootAngularSpeed = source.rightFootAngularSpeed;
}

void MotionOutputAdd(MotionOutput& accumulator, const MotionOutput& source, bool rootMotion, bool humanoid,
                     const HumanPoseMask& mask, float weight)
{
    const MotionGroups groups = SelectMotionGroups(rootMotion, humanoid, mask);
    if (groups.root)
    {
        accumulator.velocity += weight * source.velocity;
        accumulator.angularVelocity += weight * source.angularVelocity;
        accumulator.gravityWeight += weight * source.gravityWeight;
    }
    ForEachSelectedTransform(accumulator, &source, groups, [weight](xform& sum, const xform* input) {
        sum.t += weight * input->t;
        // q and -q are the same rotation, but adding them with equal weights would cancel to zero.
        // Aligning the input's sign with the running sum prevents that.
        sum.q += weight * math::alignSign(sum.q, input->q);
    });
    if (!groups.humanoid)
        return;
    accumulator.rootMotionXZWeight += weight * source.rootMotionXZWeight;
    MaxFootSpeeds(accumulator, source);
}

void MotionOutputNormalize(MotionOutput& accumulator, bool rootMotion, bool humanoid, const HumanPoseMask& mask,
                           const float& weightSum)
{
    const MotionGroups groups = SelectMotionGroups(rootMotion, humanoid, mask);
    // Copied first, so that writes to the accumulator cannot change the sum even if the reference
    // points into it.
    const float total = weightSum;
    if (groups.root && total > 0.0f)
        accumulator.gravityWeight /= total;
    float missing = 1.0f - total;
    // A total of 0.75 leaves 0.25 missing, while 1.2 would give -0.2 and is clamped to 0.
    missing = missing < 0.0f ? 0.0f : (missing > 1.0f ? 1.0f : missing);
    ForEachSelectedTransform(accumulator, nullptr, groups, [missing](xform& sum, const xform*) {
        // The missing weight goes to the identity rotation. With no input at all, q becomes (0, 0,
        // 0, 1), which also keeps the normalization from dividing by zero length.
        sum.q.w += missing;
        sum.q = math::normalize4(sum.q);
    });
    if (groups.humanoid && total > 0.0f)
        accumulator.rootMotionXZWeight /= total;
}

void MotionOutputBlend(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                       const HumanPoseMask& mask, float weight)
{
    // Written as a negation so that NaN takes the copy path too, as does any weight from 1 up.
    if (!(weight < 1.0f))
    {
        MotionOutputCopy(destination, source, rootMotion, humanoid, mask);
        return;
    }
    const MotionGroups groups = SelectMotionGroups(rootMotion, humanoid, mask);
    if (groups.root)
    {
        destination.velocity = Lerp(destination.velocity, source.velocity, weight);
        destination.angularVelocity = Lerp(destination.angularVelocity, source.angularVelocity, weight);
        destination.gravityWeight = Lerp(destination.gravityWeight, source.gravityWeight, weight);
    }
    ForEachSelectedTransform(destination, &source, groups, [weight](xform& to, const xform* from) {
        to.t = Lerp(to.t, from->t, weight);
        // A straight lerp shortens the quaternion: halfway between two unit ones at right angles
        // its length is about 0.707, hence the normalization.
        to.q = math::normalize4(Lerp(to.q, math::alignSign(to.q, from->q), weight));
        to.s = Lerp(to.s, from->s, weight);
    });
    if (!groups.humanoid)
        return;
    destination.rootMotionXZWeight = Lerp(destination.rootMotionXZWeight, source.rootMotionXZWeight, weight);
    MaxFootSpeeds(destination, source);
}

float4 DeltaPositionFromVelocity(const MotionOutput& output)
{
    return output.velocity * output.deltaTime;
}

// Treats the angular velocity as axis times radians per second. For (0, 3.1416, 0) and deltaTime
// 0.5 the angle is 1.5708, s is about 0.450, and the result is about (0, 0.707, 0, 0.707), a
// quarter turn about y.
float4 DeltaRotationFromVelocity(const MotionOutput& output)
{
    const float4 v = output.angularVelocity * output.deltaTime;
    const float angle = std::sqrt(math::dot3(v, v));
    // Avoids dividing by a zero angle below; the negated test also catches NaN.
    if (!(angle > 0.0f))
        return math::quatIdentity();
    const float s = math::polySin(angle * 0.5f) / angle;
    return float4(v.x * s, v.y * s, v.z * s, math::polyCos(angle * 0.5f));
}

xform DeltaXFromVelocities(const MotionOutput& output)
{
    xform delta;
    delta.t = DeltaPositionFromVelocity(output);
    delta.q = DeltaRotationFromVelocity(output);
    return delta;
}

void SetVelocityFromDisplacement(MotionOutput& output, const float4& displacement)
{
    // A zero time step answers zero velocity instead of dividing by it; 0.1 units in 0.02 seconds
    // gives 5.
    output.velocity = output.deltaTime != 0.0f ? displacement * (1.0f / output.deltaTime) : float4(0.0f, 0.0f, 0.0f, 0.0f);
}

void SetAngularVelocityFromRotation(MotionOutput& output, const float4& rotation)
{
    const float4 q = math::normalize4(rotation);
    // The length of the vector part is the sine of half the angle. Normalizing first keeps it
    // within the range of the arcsine, apart from rounding.
    const float s = std::sqrt(math::dot3(q, q));
    if (output.deltaTime == 0.0f || !(s > 0.0f))
    {
        output.angularVelocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const float angle = 2.0f * math::polyAsin(s);
    // Dividing by s turns the vector part into a unit axis. The quarter turn about y over 0.5
    // seconds gives a scale of about 4.443 and a y of about 3.1416, undoing
    // DeltaRotationFromVelocity.
    const float scale = angle / (s * output.deltaTime);
    output.angularVelocity = float4(q.x * scale, q.y * scale, q.z * scale, 0.0f);
}

// deltaTime must be set in the output beforehand; while it is 0 both velocities come out zero. The
// delta's scale is not used.
void SetVelocitiesFromDeltaX(MotionOutput& output, const xform& delta)
{
    SetVelocityFromDisplacement(output, delta.t);
    SetAngularVelocityFromRotation(output, delta.q);
}
}
