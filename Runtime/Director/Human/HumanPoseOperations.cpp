/*
 * Works on a human pose as three groups: the root and goal xforms, the float values of body and
 * fingers, and the translation vectors. Small templates walk each group and hand a step the
 * element together with its mask bit, so that copying, masking, blending and adding differ mainly
 * in the step. A weighted mix runs ZeroHumanPose, then AccumulateHumanPose per input, then
 * FinishHumanPoseAccumulation with the sum of the weights. Poses read from clips go through one
 * template that maps fixed property positions to curves.
 */
#include "Runtime/Director/Human/HumanPoseOperations.h"

#include <utility>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/ClipMuscleConstant.h"

namespace kinovar
{
namespace
{
const uint32_t kGoalCount = HumanPose::kGoalCount;
const uint32_t kMuscleCount = HumanPose::kDoFCount;
const uint32_t kTDoFCount = HumanPose::kTDoFCount;
const uint32_t kFingerValues = HandPose::kDoFCount;

// A zero quaternion is no rotation at all but the neutral start of a sum; starting from the
// identity would add an extra w of 1 to the accumulated rotation.
xform ZeroRotationX()
{
    xform x;
    x.q = float4(0.0f, 0.0f, 0.0f, 0.0f);
    return x;
}

// Every xform of the pose (root, then the goals).
template<class Pose, class Step>
void ForEachPoseX(Pose& pose, Step step)
{
    step(pose.m_RootX, kHumanPoseMaskRootBit);
    for (uint32_t k = 0; k < kGoalCount; ++k)
        step(pose.m_GoalArray[k].m_X, kHumanPoseMaskGoalBit + k);
}

void ClearFingerValues(HandPose& hand)
{
    for (uint32_t i = 0; i < kFingerValues; ++i)
        hand.m_DoFArray[i] = 0.0f;
}

// Every value of the pose with its mask bit, as out = f(out, in).
template<class Step>
void ForEachPoseValue(HumanPose& output, const HumanPose& input, Step step)
{
    for (uint32_t j = 0; j < kMuscleCount; ++j)
        step(output.m_DoFArray[j], input.m_DoFArray[j], kHumanPoseMaskMuscleBit + j);
    for (uint32_t i = 0; i < kFingerValues; ++i)
    {
        // The fingers of a hand share one mask bit, so a mask takes or leaves a hand as a whole;
        // the muscles above have a bit each.
        step(output.m_LeftHandPose.m_DoFArray[i], input.m_LeftHandPose.m_DoFArray[i], kHumanPoseMaskLeftHandBit);
        step(output.m_RightHandPose.m_DoFArray[i], input.m_RightHandPose.m_DoFArray[i], kHumanPoseMaskRightHandBit);
    }
}

template<class Step>
void ForEachPoseTDoF(HumanPose& output, const HumanPose& input, Step step)
{
    for (uint32_t k = 0; k < kTDoFCount; ++k)
        step(output.m_TDoFArray[k], input.m_TDoFArray[k], kHumanPoseMaskTDoFBit + k);
}

// Turns a mask bit back into its xform: bit 0 is the root, bit 55 is goal 55 - 53 = 2. Other bits
// must not be passed, since the subtraction would leave the goal array.
xform& PoseX(HumanPose& pose, uint32_t bit)
{
    return bit == kHumanPoseMaskRootBit ? pose.m_RootX : pose.m_GoalArray[bit - kHumanPoseMaskGoalBit].m_X;
}
const xform& PoseX(const HumanPose& pose, uint32_t bit)
{
    return bit == kHumanPoseMaskRootBit ? pose.m_RootX : pose.m_GoalArray[bit - kHumanPoseMaskGoalBit].m_X;
}

void ApplyOnXforms(HumanPose& output, const HumanPose& input, void (*step)(xform&, const xform&, float), float w,
                   const HumanPoseMask* mask)
{
    const uint32_t bits[] = {kHumanPoseMaskRootBit, 53, 54, 55, 56};
    for (uint32_t bit : bits)
    {
        // A null mask means that the root and the four goals all take the step.
        if (mask == nullptr || mask->Test(bit))
            step(PoseX(output, bit), PoseX(input, bit), w);
    }
}

float CurveValue(const float* values, uint32_t index)
{
    return values[index];
}
float CurveValue(const ValueDelta* values, uint32_t index)
{
    // A delta stands for its start value here, so a clip without stored reference values can still
    // yield a pose.
    return values[index].m_Start;
}

template<class Value>
void PoseFromCurves(const ClipMuscleConstant& constant, const Value* values, uint32_t count, HumanPose& pose)
{
    // Looks a property up in the clip's index array and then in the values. A negative curve
    // index, one at or past count, or a null array gives the fallback; the sign is tested before
    // the cast, which would turn -1 into a huge index.
    auto read = [&](uint32_t property, float missing) {
        const int32_t curve = constant.m_IndexArray[property];
        return curve >= 0 && uint32_t(curve) < count && values != nullptr ? CurveValue(values, uint32_t(curve))
                                                                          : missing;
    };
    auto readX = [&](xform& x, uint32_t first) {
        // Seven properties in a row: three for the translation, four for the quaternion. With its
        // curves missing the quaternion reads (0, 0, 0, 1), so the normalization receives a valid
        // identity instead of a zero length.
        x.t = float4(read(first, 0.0f), read(first + 1, 0.0f), read(first + 2, 0.0f), 0.0f);
        x.q = math::normalize4(
            float4(read(first + 3, 0.0f), read(first + 4, 0.0f), read(first + 5, 0.0f), read(first + 6, 1.0f)));
    };
    // The first seven properties are skipped. From there the layout is root 7-13, goals 14-41,
    // body muscles 42-93, left fingers 94-113, right fingers 114-133 and translations 134-154. The
    // running p depends on the order of these loops.
    uint32_t p = 7;
    readX(pose.m_RootX, p);
    pose.m_RootX.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    p += 7;
    for (uint32_t k = 0; k < kGoalCount; ++k, p += 7)
        readX(pose.m_GoalArray[k].m_X, p);
    for (uint32_t j = 0; j < kMuscleCount; ++j)
        pose.m_DoFArray[j] = read(p++, 0.0f);
    for (uint32_t i = 0; i < kFingerValues; ++i)
        pose.m_LeftHandPose.m_DoFArray[i] = read(p++, 0.0f);
    for (uint32_t i = 0; i < kFingerValues; ++i)
        pose.m_RightHandPose.m_DoFArray[i] = read(p++, 0.0f);
    for (uint32_t k = 0; k < kTDoFCount; ++k, p += 3)
        pose.m_TDoFArray[k] = float4(read(p, 0.0f), read(p + 1, 0.0f), read(p + 2, 0.0f), 0.0f);
}
}

HumanPoseMask FullHumanPoseMask()
{
    HumanPoseMask mask;
    mask.word0 = 0xFFFFFFFFu;
    mask.word1 = 0xFFFFFFFFu;
    // 66 bits are two full words of 32 and the two lowest bits of the third.
    mask.word2 = 3u;
    return mask;
}

void ResetHandPose(HandPose& hand)
{
    hand.m_GrabX = xform();
    ClearFingerValues(hand);
    hand.m_Override = 0.0f;
    hand.m_CloseOpen = 0.0f;
    hand.m_InOut = 0.0f;
    hand.m_Grab = 0.0f;
}

void CopyHandPoseMuscles(HandPose& destination, const HandPose& source)
{
    for (uint32_t i = 0; i < kFingerValues; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

// Resets the whole pose, including the look-at values, the goals' other fields and the hands' grab
// state, which ResetHumanPose leaves as they are.
void InitHumanPose(HumanPose& pose)
{
    pose.m_RootX = xform();
    pose.m_LookAtPosition = float4();
    pose.m_LookAtWeight = float4();
    for (uint32_t k = 0; k < kGoalCount; ++k)
        pose.m_GoalArray[k] = HumanGoal();
    ResetHandPose(pose.m_LeftHandPose);
    ResetHandPose(pose.m_RightHandPose);
    for (uint32_t j = 0; j < kMuscleCount; ++j)
        pose.m_DoFArray[j] = 0.0f;
    for (uint32_t k = 0; k < kTDoFCount; ++k)
        pose.m_TDoFArray[k] = float4();
}

void ResetHumanPose(HumanPose& pose)
{
    // Relies on a default mask having no bit set: every part then counts as unmasked and is reset.
    ApplyHumanPoseMask(pose, HumanPoseMask());
}

void ZeroHumanPose(HumanPose& pose)
{
    ForEachPoseX(pose, [](xform& x, uint32_t) { x = ZeroRotationX(); });
    ForEachPoseValue(pose, pose, [](float& out, const float&, uint32_t) { out = 0.0f; });
    ForEachPoseTDoF(pose, pose, [](float4& out, const float4&, uint32_t) { out = float4(); });
}

// With musclesOnly the root and goal xforms stay untouched, yet fingers and translations are still
// copied along with the body muscles. Of a goal just the xform is copied, never its other fields.
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
    {
        destination.m_RootX = source.m_RootX;
        for (uint32_t k = 0; k < kGoalCount; ++k)
            destination.m_GoalArray[k].m_X = source.m_GoalArray[k].m_X;
    }
    ForEachPoseValue(destination, source, [](float& out, const float& in, uint32_t) { out = in; });
    ForEachPoseTDoF(destination, source, [](float4& out, const float4& in, uint32_t) { out = in; });
}

void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    const HumanPoseMask full = FullHumanPoseMask();
    // The third word is compared through & 3 because its upper 30 bits belong to no part; a mask
    // with stray bits there still takes the short path.
    if (mask.word0 == full.word0 && mask.word1 == full.word1 && (mask.word2 & 3u) == 3u)
    {
        CopyHumanPose(destination, source, false);
        return;
    }
    // Unlike a blend, this overwrites unmasked parts with their defaults, so nothing of the
    // destination's earlier xforms, values or translations survives.
    ForEachPoseX(destination, [&](xform& x, uint32_t bit) { x = mask.Test(bit) ? PoseX(source, bit) : xform(); });
    ForEachPoseValue(destination, source,
                     [&](float& out, const float& in, uint32_t bit) { out = mask.Test(bit) ? in : 0.0f; });
    ForEachPoseTDoF(destination, source,
                    [&](float4& out, const float4& in, uint32_t bit) { out = mask.Test(bit) ? in : float4(); });
}

void ApplyHumanPoseMask(HumanPose& pose, const HumanPoseMask& mask)
{
    ForEachPoseX(pose, [&](xform& x, uint32_t bit) {
        if (!mask.Test(bit))
            x = xform();
    });
    ForEachPoseValue(pose, pose, [&](float& out, const float&, uint32_t bit) {
        if (!mask.Test(bit))
            out = 0.0f;
    });
    ForEachPoseTDoF(pose, pose, [&](float4& out, const float4&, uint32_t bit) {
        if (!mask.Test(bit))
            out = float4();
    });
}

void AddHumanPose(HumanPose& output, const HumanPose& a, const HumanPose& b)
{
    const uint32_t bits[] = {kHumanPoseMaskRootBit, 53, 54, 55, 56};
    // Xforms are composed with a on the left and b on the right, so swapping the arguments changes
    // the result; the plain values below are simply summed.
    for (uint32_t bit : bits)
        PoseX(output, bit) = math::xformMul(PoseX(a, bit), PoseX(b, bit));
    for (uint32_t j = 0; j < kMuscleCount; ++j)
        output.m_DoFArray[j] = a.m_DoFArray[j] + b.m_DoFArray[j];
    for (uint32_t i = 0; i < kFingerValues; ++i)
    {
        output.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] + b.m_LeftHandPose.m_DoFArray[i];
        output.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] + b.m_RightHandPose.m_DoFArray[i];
    }
    for (uint32_t k = 0; k < kTDoFCount; ++k)
        output.m_TDoFArray[k] = a.m_TDoFArray[k] + b.m_TDoFArray[k];
}

void SubtractHumanPose(HumanPose& output, const HumanPose& a, const HumanPose& b)
{
    const uint32_t bits[] = {kHumanPoseMaskRootBit, 53, 54, 55, 56};
    for (uint32_t bit : bits)
    {
        const xform& ax = PoseX(a, bit);
        const xform& bx = PoseX(b, bit);
        const float4 c = math::quatConj(bx.q);
        xform r;
        // The difference is expressed in b's frame: the inverse of b's rotation turns both the
        // offset and a's rotation. With b at x = 1, a at x = 3 and no rotation, the result is x =
        // 2. Scale is not subtracted and stays at its default of 1.
        r.t = math::quatRotate(c, ax.t - bx.t);
        r.t.w = 0.0f;
        r.q = math::normalize4(math::quatMul(c, ax.q));
        // Written last, since output may be a or b and ax and bx would then refer to the very
        // xform being replaced.
        PoseX(output, bit) = r;
    }
    for (uint32_t j = 0; j < kMuscleCount; ++j)
        output.m_DoFArray[j] = a.m_DoFArray[j] - b.m_DoFArray[j];
    for (uint32_t i = 0; i < kFingerValues; ++i)
    {
        output.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] - b.m_LeftHandPose.m_DoFArray[i];
        output.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] - b.m_RightHandPose.m_DoFArray[i];
    }
    for (uint32_t k = 0; k < kTDoFCount; ++k)
        output.m_TDoFArray[k] = a.m_TDoFArray[k] - b.m_TDoFArray[k];
}

void ScaleHumanPose(HumanPose& output, const HumanPose& pose, float weight)
{
    const uint32_t bits[] = {kHumanPoseMaskRootBit, 53, 54, 55, 56};
    for (uint32_t bit : bits)
    {
        const xform& x = PoseX(pose, bit);
        xform r;
        r.t = x.t * weight;
        // A rotation cannot be scaled by multiplying its components, so quatWeight takes the
        // weighted share of it. The result's scale is the default; that of the input is not
        // carried over.
        r.q = math::quatWeight(x.q, weight);
        PoseX(output, bit) = r;
    }
    ForEachPoseValue(output, pose, [&](float& out, const float& in, uint32_t) { out = in * weight; });
    ForEachPoseTDoF(output, pose, [&](float4& out, const float4& in, uint32_t) { out = in * weight; });
}

void MirrorHumanPose(HumanPose& pose)
{
    // Muscles 0-17 stay in their places and change sign where they move sideways or twist: a
    // "Spine Left-Right" of 0.3 becomes -0.3, while "Spine Front-Back" is kept.
    static const float kSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (uint32_t j = 0; j < 18; ++j)
        pose.m_DoFArray[j] *= kSigns[j];
    // Arms swap 34-42 with 43-51, legs 18-25 with 26-33. The values keep their signs, as limb
    // muscles are measured relative to their own side.
    for (uint32_t j = 0; j < 9; ++j)
        std::swap(pose.m_DoFArray[34 + j], pose.m_DoFArray[43 + j]);
    for (uint32_t j = 0; j < 8; ++j)
        std::swap(pose.m_DoFArray[18 + j], pose.m_DoFArray[26 + j]);
    // Feet and hands change sides first; the loop below then reflects each goal in its new place.
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (uint32_t k = 0; k < kGoalCount; ++k)
    {
        xform& x = pose.m_GoalArray[k].m_X;
        // Reflection across x = 0 negates x in the translation, and y and z in the quaternion.
        x.t.x = -x.t.x;
        x.q = float4(x.q.x, -x.q.y, -x.q.z, x.q.w);
        // Feet get an extra half turn about y, hands one about z, multiplied on the right and so
        // in the goal's own frame. Mirroring again reflects that half turn h into -h, and -h times
        // h is 1, so the second pass restores the rotation.
        const float4 halfTurn = k < 2 ? float4(0.0f, 1.0f, 0.0f, 0.0f) : float4(0.0f, 0.0f, 1.0f, 0.0f);
        x.q = math::quatMul(x.q, halfTurn);
    }
    pose.m_RootX.t.x = -pose.m_RootX.t.x;
    pose.m_RootX.q = float4(pose.m_RootX.q.x, -pose.m_RootX.q.y, -pose.m_RootX.q.z, pose.m_RootX.q.w);
    for (uint32_t i = 0; i < kFingerValues; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);
    // The x of each translation is negated before the leg and shoulder pairs trade places; spine,
    // chest and neck have no partner.
    for (uint32_t k = 0; k < kTDoFCount; ++k)
        pose.m_TDoFArray[k].x = -pose.m_TDoFArray[k].x;
    std::swap(pose.m_TDoFArray[3], pose.m_TDoFArray[4]);
    std::swap(pose.m_TDoFArray[5], pose.m_TDoFArray[6]);
}

// Adds one weighted input to a sum that ZeroHumanPose must have started. Values 0.4 and 0.8 at
// weight 0.5 each end as 0.6. Scale takes no part.
void AccumulateHumanPose(HumanPose& output, const HumanPose& input, float weight)
{
    ApplyOnXforms(
        output, input,
        [](xform& out, const xform& in, float w) {
            out.t += in.t * w;
            // q and -q are the same rotation; bringing the input to the sum's sign keeps two
            // similar rotations from cancelling out.
            out.q += math::alignSign(out.q, in.q) * w;
        },
        weight, nullptr);
    ForEachPoseValue(output, input, [&](float& out, const float& in, uint32_t) { out += in * weight; });
    ForEachPoseTDoF(output, input, [&](float4& out, const float4& in, uint32_t) { out += in * weight; });
}

// Turns the summed quaternions into unit rotations. A total of 0.75 adds 0.25 of the identity
// before normalizing; a total above 1 adds nothing. Translations and float values are not
// rescaled, so missing weight leaves them closer to 0.
void FinishHumanPoseAccumulation(HumanPose& pose, float totalWeight)
{
    float rest = 1.0f - totalWeight;
    rest = rest < 0.0f ? 0.0f : (rest > 1.0f ? 1.0f : rest);
    ForEachPoseX(pose, [&](xform& x, uint32_t) { x.q = math::normalize4(x.q + float4(0.0f, 0.0f, 0.0f, rest)); });
}

void BlendHumanPoseLayer(HumanPose& output, const HumanPose& input, const HumanPoseMask& mask, float weight)
{
    // Written as a negation so that a NaN weight also leaves the output alone.
    if (!(weight > 0.0f))
        return;
    // Weights above 1 end here too, so the mix below never extrapolates. The copy includes scale
    // and avoids rounding.
    if (weight >= 1.0f)
    {
        ApplyOnXforms(output, input, [](xform& out, const xform& in, float) { out = in; }, weight, &mask);
        ForEachPoseValue(output, input, [&](float& out, const float& in, uint32_t bit) {
            if (mask.Test(bit))
                out = in;
        });
        ForEachPoseTDoF(output, input, [&](float4& out, const float4& in, uint32_t bit) {
            if (mask.Test(bit))
                out = in;
        });
        return;
    }
    ApplyOnXforms(
        output, input,
        [](xform& out, const xform& in, float w) {
            out.t = out.t + (in.t - out.t) * w;
            // A normalized linear blend: the input is first flipped to the output's sign so that
            // the path is the short one.
            out.q = math::normalize4(out.q + (math::alignSign(out.q, in.q) - out.q) * w);
            out.s = out.s + (in.s - out.s) * w;
        },
        weight, &mask);
    ForEachPoseValue(output, input, [&](float& out, const float& in, uint32_t bit) {
        // At weight 0.25 an output of 0.2 and an input of 1 give 0.75 * 0.2 + 0.25 * 1 = 0.4.
        if (mask.Test(bit))
            out = (1.0f - weight) * out + weight * in;
    });
    ForEachPoseTDoF(output, input, [&](float4& out, const float4& in, uint32_t bit) {
        if (mask.Test(bit))
            out = out * (1.0f - weight) + in * weight;
    });
}

void AddHumanPoseLayer(HumanPose& output, const HumanPose& input, const HumanPoseMask& mask, float weight)
{
    if (!(weight > 0.0f))
        return;
    ApplyOnXforms(
        output, input,
        [](xform& out, const xform& in, float w) {
            // The input's translation is applied in the output's frame, so it must use out.q
            // before the next lines turn it. Weights above 1 are not clamped in this function, and
            // the output's scale is kept.
            out.t = out.t + math::quatRotate(out.q, in.t * w * out.s);
            out.t.w = 0.0f;
            out.q = math::normalize4(math::quatMul(out.q, math::quatWeight(in.q, w)));
        },
        weight, &mask);
    ForEachPoseValue(output, input, [&](float& out, const float& in, uint32_t bit) {
        if (mask.Test(bit))
            out += weight * in;
    });
    ForEachPoseTDoF(output, input, [&](float4& out, const float4& in, uint32_t bit) {
        if (mask.Test(bit))
            out += in * weight;
    });
}

void HumanPoseFromCurveValues(const ClipMuscleConstant& constant, const float* values, uint32_t count,
                              HumanPose& pose)
{
    PoseFromCurves(constant, values, count, pose);
}

void HumanPoseFromCurveValues(const ClipMuscleConstant& constant, const ValueDelta* values, uint32_t count,
                              HumanPose& pose)
{
    PoseFromCurves(constant, values, count, pose);
}

void HumanPoseFromReference(const ClipMuscleConstant& constant, HumanPose& pose)
{
    // An empty reference array selects the deltas, and the two element types pick the matching
    // CurveValue overload.
    if (constant.m_ValueArrayReferencePose.count > 0)
        PoseFromCurves(constant, constant.m_ValueArrayReferencePose.begin(), constant.m_ValueArrayReferencePose.count, pose);
    else
        PoseFromCurves(constant, constant.m_ValueArrayDelta.begin(), constant.m_ValueArrayDelta.count, pose);
}
}
