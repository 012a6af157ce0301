/*
 * Converts between normalized muscle values and local bone rotations, then adjusts finished poses
 * by spreading twist along limbs and by moving bones through the translation degrees of freedom.
 * MusclesToRotation and RotationToMuscles use the same axes data: pre- and post-rotation, limits,
 * signs and a composition type. The twist and translation steps edit the local pose and use the
 * global pose as working space, so global entries must be recomputed before they are relied upon.
 * Unmapped bones or undersized poses make these steps do nothing.
 */
#include "Runtime/Director/Human/MuscleSpace.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Director/Human/HumanNames.h"

namespace kinovar
{
namespace
{
// Row is the bone, column the axis x, y, z, value the muscle, -1 for none. Row 3, the left lower
// leg, holds {22, -1, 21}: x is its twist, z its stretch, and y does not move.
const int8_t kBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, {20, 19, 18}, {28, 27, 26}, {22, -1, 21}, {30, -1, 29}, {-1, 24, 23}, {-1, 32, 31},
    {2, 1, 0},    {5, 4, 3},    {8, 7, 6},    {11, 10, 9},  {-1, 35, 34}, {-1, 44, 43}, {38, 37, 36},
    {47, 46, 45}, {40, -1, 39}, {49, -1, 48}, {-1, 42, 41}, {-1, 51, 50}, {-1, -1, 25}, {-1, -1, 33},
    {-1, 13, 12}, {-1, 15, 14}, {-1, 17, 16},
};

// Human bone in whose frame each translation is expressed, parallel to the bones from
// TranslationDoFBone: entry 5 moves the left shoulder (11) in the frame of the chest (8).
const int32_t kTranslationDoFParents[kTranslationDoFCount] = {0, 7, 8, 0, 0, 8, 8};

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfAngleLimit = 1.5707954f;

// The tangent of half the muscle's angle, wrapped and kept below a quarter
// turn so the tangent stays finite.
// Half the muscle's angle, wrapped and kept below a quarter turn so its
// tangent stays finite. Without branches (max/min select the limit and
// clamp), since the muscles' signs change from bone to bone.
inline float MuscleHalfAngle(float value, float limitMin, float limitMax)
{
    // Positive values scale by the upper limit, negative ones by the size of the lower. A value of
    // -0.5 with a lower limit of -0.8 gives an angle of -0.4 and a half angle of -0.2.
    const float angle = std::max(value, 0.0f) * limitMax - std::min(value, 0.0f) * limitMin;
    float h = angle * 0.5f;
    // Within a half turn already for every sane limit: wrap only outside.
    if (!(h > -kPi && h <= kPi)) [[unlikely]]
    {
        h -= 2.0f * kPi * std::floor((h + kPi) / (2.0f * kPi));
        if (h <= -kPi)
            h += 2.0f * kPi;
    }
    return std::min(std::max(h, -kHalfAngleLimit), kHalfAngleLimit);
}

// The inverse of that scaling: -0.4 with a lower limit of -0.8 gives back -0.5. A zero limit means
// the axis cannot move that way, so 0 is returned instead of dividing.
float MuscleFromAngle(float angle, float limitMin, float limitMax)
{
    if (angle > 0.0f)
        return limitMax != 0.0f ? angle / limitMax : 0.0f;
    if (angle < 0.0f)
        return limitMin != 0.0f ? angle / -limitMin : 0.0f;
    return 0.0f;
}

// Rz(c) x Ry(b) x Rx(a): x first.
float4 EulerZYXToQuat(const float4& angles)
{
    const float sx = std::sin(angles.x * 0.5f), cx = std::cos(angles.x * 0.5f);
    const float sy = std::sin(angles.y * 0.5f), cy = std::cos(angles.y * 0.5f);
    const float sz = std::sin(angles.z * 0.5f), cz = std::cos(angles.z * 0.5f);
    return float4(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                  cx * cy * cz + sx * sy * sz);
}

float4 QuatToEulerZYX(const float4& q)
{
    const float a = std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    float sb = 2.0f * (q.w * q.y - q.z * q.x);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    sb = sb > 1.0f ? 1.0f : (sb < -1.0f ? -1.0f : sb);
    const float b = std::asin(sb);
    const float c = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    return float4(a, b, c, 0.0f);
}

// Node of a human bone, or -1 when the bone, the skeleton or the stored index is not usable. A
// caller's -1 cast to unsigned is a huge bone number and fails the first test.
int32_t HumanBoneNode(const Human& human, uint32_t bone)
{
    if (bone >= kHumanBoneCount || human.m_Skeleton.IsNull())
        return -1;
    const int32_t node = human.m_HumanBoneIndex[bone];
    return node >= 0 && uint32_t(node) < human.m_Skeleton->m_Node.count ? node : -1;
}
}

int32_t BoneMuscleIndex(uint32_t bone, uint32_t axis)
{
    return bone < kHumanBoneCount && axis < 3 ? kBoneMuscles[bone][axis] : -1;
}

void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& local, const float4& muscles, int32_t node)
{
    if (node < 0 || uint32_t(node) >= skeleton.m_Node.count || uint32_t(node) >= local.m_X.count)
        return;
    float4& q = local.m_X[uint32_t(node)].q;
    const Axes* axes = skeleton.GetAxes(node);
    if (axes == nullptr)
    {
        // Without axes the muscles serve directly as quaternion x, y, z beside a w of 1, so zero
        // muscles give the identity.
        q = math::normalize4(float4(muscles.x, muscles.y, muscles.z, 1.0f));
        return;
    }
    float4 r;
    if (axes->m_Type == 3)
    {
        // Type 3 takes the three values as angles in radians; limits and signs are not applied.
        r = EulerZYXToQuat(muscles);
    }
    else
    {
        // The composition of the three half tangents t = s / c (signs
        // flipped by the axes), scaled by cx cy cz > 0 so that no division is
        // left: the normalization below removes the scale.
        const float hx = MuscleHalfAngle(muscles.x, axes->m_LimitMin.x, axes->m_LimitMax.x);
        const float hy = MuscleHalfAngle(muscles.y, axes->m_LimitMin.y, axes->m_LimitMax.y);
        const float hz = MuscleHalfAngle(muscles.z, axes->m_LimitMin.z, axes->m_LimitMax.z);
        const float sx = std::copysign(1.0f, axes->m_Sgn.x) * sinf(hx), cx = cosf(hx);
        const float sy = std::copysign(1.0f, axes->m_Sgn.y) * sinf(hy), cy = cosf(hy);
        const float sz = std::copysign(1.0f, axes->m_Sgn.z) * sinf(hz), cz = cosf(hz);
        const float x = sx * cy * cz, y = sy * cx * cz, z = sz * cx * cy, w = cx * cy * cz;
        // Type 1 is the y-z swing times the x twist, type 2 the twist times the swing; the cross
        // terms differ just in sign. Other types leave them out. RotationToMuscles has to undo
        // exactly these terms.
        if (axes->m_Type == 1)
            r = float4(x, y + sx * cy * sz, z - sx * sy * cz, w);
        else if (axes->m_Type == 2)
            r = float4(x, y - sx * cy * sz, z + sx * sy * cz, w);
        else
            r = float4(x, y, z, w);
    }
    // One square root and division: shorter in latency than the refined
    // estimate, and this runs per bone per frame.
    const float4 p = math::quatMul(math::quatMul(axes->m_PreQ, r), math::quatConj(axes->m_PostQ));
    const float lengthSquared = math::dot(p, p);
    // A zero product has no direction to normalize, so the identity is stored instead of dividing
    // by zero.
    q = lengthSquared > 0.0f ? p * (1.0f / std::sqrt(lengthSquared)) : math::quatIdentity();
}

float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    if (node < 0 || uint32_t(node) >= skeleton.m_Node.count || uint32_t(node) >= local.m_X.count)
        return float4();
    const float4& q = local.m_X[uint32_t(node)].q;
    const Axes* axes = skeleton.GetAxes(node);
    if (axes == nullptr)
        return float4(q.x, q.y, q.z, 0.0f);
    // Solves local = PreQ * r * conj(PostQ) for r, which removes the bone's own frame and leaves
    // the muscle rotation.
    const float4 r = math::normalize4(math::quatMul(math::quatMul(math::quatConj(axes->m_PreQ), q), axes->m_PostQ));
    if (axes->m_Type == 3)
        return QuatToEulerZYX(r);
    const float w = r.w == 0.0f ? 0.000001f : r.w;
    float tx = r.x / w, ty = r.y / w, tz = r.z / w;
    if (axes->m_Type == 1 || axes->m_Type == 2)
    {
        const float k = axes->m_Type == 1 ? 1.0f : -1.0f;
        const float d = 1.0f / (1.0f + tx * tx);
        // Solves the cross terms for the original tangents. For type 1, tangents (1, 0.5, 0) were
        // composed to (1, 0.5, -0.5); here d = 0.5 and y = (0.5 + 0.5) * 0.5 = 0.5, z = 0. Both
        // results need the old ty and tz, hence the two temporaries.
        const float y = (ty - k * tx * tz) * d;
        const float z = (tz + k * tx * ty) * d;
        ty = y;
        tz = z;
    }
    tx = axes->m_Sgn.x < 0.0f ? -tx : tx;
    ty = axes->m_Sgn.y < 0.0f ? -ty : ty;
    tz = axes->m_Sgn.z < 0.0f ? -tz : tz;
    return float4(MuscleFromAngle(2.0f * std::atan(tx), axes->m_LimitMin.x, axes->m_LimitMax.x),
                  MuscleFromAngle(2.0f * std::atan(ty), axes->m_LimitMin.y, axes->m_LimitMax.y),
                  MuscleFromAngle(2.0f * std::atan(tz), axes->m_LimitMin.z, axes->m_LimitMax.z), 0.0f);
}

// Moves a share of the lower bone's twist about the upper bone's axis into the upper bone: 0 moves
// nothing, 1 the whole twist.
void DistributeTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, uint32_t upperBone,
                     uint32_t lowerBone, float share)
{
    const int32_t upper = HumanBoneNode(human, upperBone);
    const int32_t lower = HumanBoneNode(human, lowerBone);
    if (upper < 0 || lower < 0)
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    if (local.m_X.count < skeleton.m_Node.count || global.m_X.count < skeleton.m_Node.count)
        return;
    // The lower bone's rotation seen from the upper bone's frame: the upper
    // bone's global rotation taken as the identity, the chain below it
    // composed from the local rotations.
    float4 q = math::quatIdentity();
    int32_t node = lower;
    for (; node >= 0 && node != upper; node = skeleton.m_Node[uint32_t(node)].m_ParentId)
    {
        q = math::normalize4(math::quatMul(local.m_X[uint32_t(node)].q, q));
        // A parent must have a smaller index than its child. Anything else could make the walk
        // endless, so it stops before either pose is changed.
        if (skeleton.m_Node[uint32_t(node)].m_ParentId >= node)
            return;
    }
    if (node != upper)
        return;
    // These two global rotations are now relative to the upper bone and no longer to the world.
    global.m_X[uint32_t(upper)].q = math::quatIdentity();
    global.m_X[uint32_t(lower)].q = q;
    // The bone axis: x of the upper bone's muscle frame after its
    // post-rotation.
    const Axes* axes = skeleton.GetAxes(upper);
    const float4 axis = math::quatRotate(axes != nullptr ? axes->m_PostQ : math::quatIdentity(), float4(1.0f, 0.0f, 0.0f, 0.0f));
    const float projection = math::dot3(q, axis);
    // The part of q along the axis is its twist. For 60 degrees about the axis, the projection is
    // 0.5 and w 0.866; a share of 0.5 then makes move a turn of 30 degrees.
    const float twist = 2.0f * std::atan2(projection, q.w);
    const float half = 0.5f * share * twist;
    const float4 move = math::normalize4(float4(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half),
                                          std::cos(half)));
    float4& upperQ = local.m_X[uint32_t(upper)].q;
    float4& lowerQ = local.m_X[uint32_t(lower)].q;
    // The upper bone gains the turn and the lower one loses it on its left side, so for a direct
    // child the product of both, and with it the lower bone's global rotation, is unchanged.
    upperQ = math::normalize4(math::quatMul(upperQ, move));
    lowerQ = math::normalize4(math::quatMul(math::quatConj(move), lowerQ));
}

void ApplyTwistShares(const Human& human, SkeletonPose& local, SkeletonPose& global)
{
    struct Pair
    {
        uint32_t upper;
        uint32_t lower;
        float share;
    };
    // Order matters within a limb: the hand's twist goes to the forearm first, and the forearm's,
    // including what it just received, then goes to the upper arm. The legs likewise run from foot
    // to hip.
    const Pair pairs[] = {
        {15, 17, human.m_ForeArmTwist},  {13, 15, human.m_ArmTwist}, {16, 18, human.m_ForeArmTwist},
        {14, 16, human.m_ArmTwist},      {3, 5, human.m_LegTwist},   {1, 3, human.m_UpperLegTwist},
        {4, 6, human.m_LegTwist},        {2, 4, human.m_UpperLegTwist},
    };
    for (const Pair& pair : pairs)
        DistributeTwist(human, local, global, pair.upper, pair.lower, pair.share);
}

int32_t TranslationDoFParentBone(int32_t i)
{
    return i >= 0 && i < int32_t(kTranslationDoFCount) ? kTranslationDoFParents[i] : -1;
}

void ApplyTranslationDoF(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    if (human.m_Skeleton.IsNull())
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    if (local.m_X.count < skeleton.m_Node.count || global.m_X.count < skeleton.m_Node.count)
        return;
    for (int32_t i = 0; i < int32_t(kTranslationDoFCount); ++i)
    {
        const int32_t node = HumanBoneNode(human, uint32_t(TranslationDoFBone(i)));
        const int32_t parent = HumanBoneNode(human, uint32_t(kTranslationDoFParents[i]));
        if (node < 0 || parent < 0)
            continue;
        global.m_X[uint32_t(node)] = xform();
        // Rebuilt for each entry, because an earlier one may have moved an ancestor: the spine is
        // handled before the chest, and the chest before the neck.
        LocalToGlobalChain(skeleton, local, global, node, 0);
        const Axes* parentAxes = skeleton.GetAxes(parent);
        const float4 frame = math::normalize4(
            math::quatMul(global.m_X[uint32_t(parent)].q, parentAxes != nullptr ? parentAxes->m_PreQ : math::quatIdentity()));
        // Stored offsets are relative to the body's scale: 0.1 on a human of scale 0.5 moves the
        // bone by 0.05.
        float4 offset = pose.m_TDoFArray[uint32_t(i)] * human.m_Scale;
        offset.w = 0.0f;
        global.m_X[uint32_t(node)].t += math::quatRotate(frame, offset);
        global.m_X[uint32_t(node)].t.w = 0.0f;
        // Just this node's local xform is written back; its children keep theirs and so follow the
        // move.
        GlobalToLocalChain(skeleton, global, local, node, node);
    }
}
}
