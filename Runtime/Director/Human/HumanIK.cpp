/*
 * Bends an already posed humanoid skeleton toward a look-at point and up to four limb goals,
 * editing the local and global poses in place. EvaluateHumanIK drives it: the look-at runs first
 * because the limbs may hang from the spine it turns, then each limb is stretched, solved and
 * hinted, and only after that are the end rotations set. The steps share one pattern: read
 * positions from the global pose, turn one joint there, write that joint back to the local pose,
 * then recompose the chain below it. A step that reads globals left stale by an earlier one would
 * aim from old positions, which is why the recompositions sit between the steps.
 */
#include "Runtime/Director/Human/HumanIK.h"

#include <cmath>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Director/Human/MuscleSpace.h"
#include "Runtime/Director/Human/RotationMath.h"

namespace kinovar
{
namespace
{
// One row per goal in goal order (left foot, right foot, left hand, right hand), holding the human
// bone numbers of the limb's top, middle and end. The feet must stay in rows 0 and 1, since
// EvaluateHumanIK picks the leg stretch by g < 2.
const uint32_t kLimbBones[4][3] = {{1, 3, 5}, {2, 4, 6}, {13, 15, 17}, {14, 16, 18}};
constexpr float kPi = 3.14159265358979f;

// Both comparisons are false for a NaN, so a NaN weight becomes 0 and switches its step off.
float Clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

float Length3(const float4& v)
{
    const float squared = math::dot3(v, v);
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

// Clears w so that sums and differences of positions stay pure 3D vectors. The node is not checked
// here; callers pass an index that BoneNode has accepted.
float4 Position(const SkeletonPose& global, int32_t node)
{
    const float4& t = global.m_X[uint32_t(node)].t;
    return float4(t.x, t.y, t.z, 0.0f);
}

// The shortest-arc rotation turning a onto b (identity when either is 0).
float4 ShortestArc(const float4& a, const float4& b)
{
    // The cross product carries |a||b|sin and the w term |a||b|(1 + cos), which after normalizing
    // is the half-angle quaternion without any trigonometry. Unit vectors 90 degrees apart give a
    // vector part of length 1 and w = 1, normalized to 0.707 each, the sine and cosine of 45
    // degrees.
    const float4 c = Cross(a, b);
    return NormalizeRotation(float4(c.x, c.y, c.z, math::dot3(a, b) + Length3(a) * Length3(b)));
}

// Folds each reason a bone can't be used (number out of range, no skeleton, unmapped, index past
// the nodes) into -1, so one sign test is enough and a result of 0 or more can index m_Node.
int32_t BoneNode(const Human& human, uint32_t bone)
{
    if (bone >= kHumanBoneCount || human.m_Skeleton.IsNull())
        return -1;
    const int32_t node = human.m_HumanBoneIndex[bone];
    return node >= 0 && uint32_t(node) < human.m_Skeleton->m_Node.count ? node : -1;
}

// The bone's global rotation in its muscle frame (after the post-rotation).
float4 AimFrame(const Skeleton& skeleton, const SkeletonPose& global, int32_t node)
{
    const Axes* axes = skeleton.GetAxes(node);
    return NormalizeRotation(math::quatMul(global.m_X[uint32_t(node)].q, axes != nullptr ? axes->m_PostQ : math::quatIdentity()));
}

// Multiplies from the left, so the rotation is about global axes. Only this node's global rotation
// changes: its local rotation and the globals of its descendants are stale until the caller
// converts and recomposes them.
void TurnGlobal(SkeletonPose& global, int32_t node, const float4& rotation)
{
    float4& q = global.m_X[uint32_t(node)].q;
    q = NormalizeRotation(math::quatMul(rotation, q));
}

// The Head's position, moved to between the eyes when both are mapped.
float4 EyeOrigin(const Human& human, const SkeletonPose& global, const SkeletonPose& reference)
{
    // The head is used unchecked, so it must be mapped; LookAt returns early when it isn't.
    const int32_t head = BoneNode(human, 10);
    const int32_t left = BoneNode(human, 21);
    const int32_t right = BoneNode(human, 22);
    float4 origin = Position(global, head);
    if (left >= 0 && right >= 0 && uint32_t(left) < reference.m_X.count && uint32_t(right) < reference.m_X.count)
    {
        const xform& h = global.m_X[uint32_t(head)];
        // The eye offsets come from the neutral pose and are taken as relative to the head, so
        // they are scaled and rotated by the head's current global transform before being added.
        float4 middle = (reference.m_X[uint32_t(left)].t + reference.m_X[uint32_t(right)].t) * 0.5f;
        middle.w = 0.0f;
        origin += math::quatRotate(h.q, h.s * middle);
        origin.w = 0.0f;
    }
    return origin;
}

// The twist (degrees) of the end bone about the middle bone's axis.
float TwistDegrees(const Skeleton& skeleton, const SkeletonPose& local, int32_t middle, int32_t end)
{
    const Axes* axes = skeleton.GetAxes(middle);
    const float4 axis =
        math::quatRotate(axes != nullptr ? axes->m_PostQ : math::quatIdentity(), float4(1.0f, 0.0f, 0.0f, 0.0f));
    // Takes the part of the rotation lying along the axis: twice the angle between w and the
    // projected vector part. With w = 0.866 and 0.5 along the axis the result is 60 degrees.
    const float4& q = local.m_X[uint32_t(end)].q;
    return std::fabs(2.0f * std::atan2(math::dot3(q, axis), q.w) * 57.29578f);
}

// True when the look-at turned a bone (the spine, chest, neck, head or
// eyes), which leaves the globals of the branches below them behind.
bool LookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
            const SkeletonPose& reference)
{
    // The weights act in turn: x narrows the allowed cone, y turns spine and chest, z neck and
    // head, w the eyes. Each stage aims with what the previous one left, so the order from the
    // spine outward matters.
    const Skeleton& skeleton = *human.m_Skeleton;
    const float4 weights(Clamp01(pose.m_LookAtWeight.x), Clamp01(pose.m_LookAtWeight.y), Clamp01(pose.m_LookAtWeight.z),
                         Clamp01(pose.m_LookAtWeight.w));
    const int32_t spine = BoneNode(human, 7), chest = BoneNode(human, 8), neck = BoneNode(human, 9);
    const int32_t head = BoneNode(human, 10);
    if (spine < 0 || head < 0)
        return false;
    const float4 up(0.0f, 1.0f, 0.0f, 0.0f);
    float4 target = pose.m_LookAtPosition;
    target.w = 0.0f;

    if (weights.x > 0.0f)
    {
        // Kept within the cone the clamp allows about the head's forward.
        const float4 eye = EyeOrigin(human, global, reference);
        const float4 d = target - eye;
        // The head looks along -y of its aim frame. The vector is given the target's distance, so
        // turning it and adding it to the eye yields a clamped target just as far away.
        const float4 forward = math::quatRotate(AimFrame(skeleton, global, head), float4(0.0f, -Length3(d), 0.0f, 0.0f));
        float4 m = ShortestArc(forward, d);
        if (m.w < 0.0f)
            m = -m;
        // Half of the largest permitted angle, ready to compare with m.w, which is the cosine of
        // half the actual angle. A clamp weight of 0.5 gives 45 degrees here, so the target may
        // lie up to 90 degrees off forward; a weight of 1 gives 0 and puts the target straight
        // ahead.
        const float half = (1.0f - weights.x) * kPi * 0.5f;
        if (std::cos(half) > m.w)
        {
            const float4 axisPart(m.x, m.y, m.z, 0.0f);
            const float sine = Length3(axisPart);
            // Rescales the vector part to the sine of the limit, keeping the turn axis and
            // shortening only the angle. With no axis the scale is 0, which avoids dividing by
            // zero.
            const float scale = sine > 0.0f ? std::sin(half) / sine : 0.0f;
            m = float4(m.x * scale, m.y * scale, m.z * scale, std::cos(half));
        }
        target = eye + math::quatRotate(m, forward);
        target.w = 0.0f;
    }
    if (weights.y > 0.0f)
    {
        // With a chest present the spine takes only a half share; the chest then aims with the
        // full body weight at what remains.
        const float4 weight(weights.y * (chest >= 0 ? 0.5f : 1.0f), 0.0f, 0.0f, 0.0f);
        TurnGlobal(global, spine,
                   AimBone(Position(global, spine), Position(global, head), AimFrame(skeleton, global, head), up, target,
                           weight));
        LocalRotationChain(skeleton, global, local, spine, spine);
        if (chest >= 0)
        {
            // The chest and head have moved with the spine, so their globals are rebuilt before
            // the chest measures its own error.
            LocalToGlobalChain(skeleton, local, global, head, spine);
            TurnGlobal(global, chest,
                       AimBone(Position(global, chest), Position(global, head), AimFrame(skeleton, global, head), up,
                               target, float4(weights.y, 0.0f, 0.0f, 0.0f)));
            LocalRotationChain(skeleton, global, local, chest, chest);
        }
    }
    if (weights.z > 0.0f)
    {
        // Picks up the turns of spine and chest; the neck and head are aimed from these globals.
        LocalToGlobalChain(skeleton, local, global, head, spine);
        if (neck >= 0)
        {
            TurnGlobal(global, neck,
                       AimBone(Position(global, neck), EyeOrigin(human, global, reference), AimFrame(skeleton, global, head),
                               up, target, float4(weights.z * 0.5f, 0.0f, 0.0f, 0.0f)));
            LocalRotationChain(skeleton, global, local, neck, neck);
            LocalToGlobalChain(skeleton, local, global, head, neck);
        }
        // One turn is not exact, because the eyes sit away from the head's pivot and move with it,
        // so the aim is measured again each time. The squared weight is applied per pass: at 0.5
        // each pass uses 0.25, and for small angles three passes leave about 0.75 cubed, or 42
        // percent, of the error.
        for (int32_t i = 0; i < 3; ++i)
        {
            TurnGlobal(global, head,
                       AimBone(Position(global, head), EyeOrigin(human, global, reference), AimFrame(skeleton, global, head),
                               up, target, float4(weights.z * weights.z, 0.0f, 0.0f, 0.0f)));
            LocalRotationChain(skeleton, global, local, head, head);
            LocalToGlobalChain(skeleton, local, global, head, head);
        }
    }
    if (weights.w > 0.0f)
    {
        for (uint32_t bone : {21u, 22u})
        {
            const int32_t eye = BoneNode(human, bone);
            if (eye < 0)
                continue;
            LocalToGlobalChain(skeleton, local, global, eye, spine);
            // An eye is both pivot and looking point, so the aim is its gaze alone. The axis of -x
            // makes it look along +x of its frame, unlike the head.
            TurnGlobal(global, eye,
                       AimBone(Position(global, eye), Position(global, eye), AimFrame(skeleton, global, eye),
                               float4(-1.0f, 0.0f, 0.0f, 0.0f), target, float4(weights.w, 0.0f, 0.0f, 0.0f)));
            LocalRotationChain(skeleton, global, local, eye, eye);
        }
    }
    // The clamp weight is left out because it only moves the local target and turns no bone. The
    // test goes by weights alone, so it may report a turn when no eye was mapped, which merely
    // costs a recomposition.
    return weights.y > 0.0f || weights.z > 0.0f || weights.w > 0.0f;
}

// Whether node lies on the way from `below` up to the root; a parent
// outside the skeleton or a loop counts as yes (the answer that composes
// more, never less).
bool OnPathToRoot(const Skeleton& skeleton, int32_t node, int32_t below)
{
    const uint32_t count = skeleton.m_Node.count;
    int32_t at = below;
    // A chain without a loop holds at most count nodes, so one that is still on a node after count
    // + 1 steps must be looping. Leaving through a negative parent is the one ending that answers
    // no.
    for (uint32_t steps = 0; at >= 0 && uint32_t(at) < count && steps <= count; ++steps)
    {
        if (at == node)
            return true;
        at = skeleton.m_Node[uint32_t(at)].m_ParentId;
    }
    return at >= 0;
}

// True when no limb hangs below another's top: then solving one limb
// changes no global on the way from the hips to any other limb's end.
bool LimbsApart(const Human& human)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    for (uint32_t a = 0; a < 4; ++a)
    {
        // Unmapped tops and ends are skipped here, and EvaluateHumanIK skips solving such limbs
        // too.
        const int32_t top = BoneNode(human, kLimbBones[a][0]);
        for (uint32_t b = 0; b < 4; ++b)
        {
            const int32_t end = BoneNode(human, kLimbBones[b][2]);
            if (a != b && top >= 0 && end >= 0 && OnPathToRoot(skeleton, top, end))
                return false;
        }
    }
    return true;
}
}

float4 AimBone(const float4& pivot, const float4& lookingPoint, const float4& frame, const float4& axis,
               const float4& target, const float4& weights)
{
    const float distance = Length3(target - lookingPoint);
    // The point the gaze reaches at the target's distance, seen from the pivot. Turning the pivot
    // moves this point and not just the gaze direction, which is why the swing is measured from
    // the pivot to both points.
    const float4 aim = lookingPoint - math::quatRotate(frame, axis * distance) - pivot;
    const float4 q = ShortestArc(aim, target - pivot);
    // Scaling only the vector part fades the turn: weight 0 leaves no turn and 1 the whole one,
    // but the angle is not linear in between. A 90 degree turn at weight 0.5 has half-angle
    // tangent 0.5 and becomes about 53 degrees.
    return NormalizeRotation(float4(weights.x * q.x, weights.x * q.y, weights.x * q.z, q.w));
}

bool StretchLimb(const Skeleton&, int32_t top, int32_t middle, int32_t end, const float4& target, float stretch,
                 SkeletonPose& local, SkeletonPose& global)
{
    const float4 t = Position(global, top), m = Position(global, middle), e = Position(global, end);
    const float length = Length3(m - t) + Length3(e - m);
    // Written as negated comparisons so that a NaN also ends here.
    if (!(length > 0.0f) || !(stretch > 0.0f))
        return false;
    const float ratio = Length3(target - t) / length;
    if (ratio <= 1.0f - stretch)
        return false;
    // The stretch begins before full reach and eases in quadratically, from a ratio of 1 - stretch
    // up to 1 + stretch. With stretch 0.1 and the target exactly at full length, s is 0.5 and the
    // factor 1.025; from 1.1 on it stays at 1.1.
    const float s = Clamp01((ratio - (1.0f - stretch)) / (2.0f * stretch));
    const float factor = 1.0f + stretch * s * s;
    for (int32_t node : {middle, end})
    {
        float4& x = local.m_X[uint32_t(node)].t;
        x = float4(x.x * factor, x.y * factor, x.z * factor, x.w);
    }
    return true;
}

void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& goal,
                      float weight, SkeletonPose& local, SkeletonPose& global)
{
    const float w = Clamp01(weight);
    // A zero-length segment has no angle to solve for: left as posed.
    if (Length3(Position(global, middle) - Position(global, top)) <= 0.0f ||
        Length3(Position(global, end) - Position(global, middle)) <= 0.0f)
        return;
    // Kept from before the pre-bend, so that fading by weight returns toward the incoming pose and
    // not toward the pre-bent one.
    const float4 topBefore = local.m_X[uint32_t(top)].q;
    const float4 middleBefore = local.m_X[uint32_t(middle)].q;

    // Pre-bend, so a straight limb has a plane to bend in.
    const float4 muscles = RotationToMuscles(skeleton, local, middle);
    // Applied to every solve, not just straight limbs: y is dropped and z shrunk. The positions
    // read below therefore have to come after the recomposition.
    MusclesToRotation(skeleton, local, float4(muscles.x, 0.0f, 0.9f * muscles.z, 0.0f), middle);
    LocalToGlobalChain(skeleton, local, global, end, middle);

    const float4 t = Position(global, top), m = Position(global, middle), e = Position(global, end);
    const float4 toGoal = goal - t;
    const float l1 = Length3(m - t), l2 = Length3(e - m), reach = Length3(e - t), wanted = Length3(toGoal);
    if (l1 <= 0.0f || l2 <= 0.0f)
        return;
    // The law of cosines gives the angle at the middle joint for a top-to-end distance d. Clamping
    // c straightens the limb for a goal out of reach and folds it for one too near, where acos
    // would otherwise return NaN.
    auto interior = [l1, l2](float d) {
        float c = (l1 * l1 + l2 * l2 - d * d) / (l1 * l2) * 0.5f;
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        return std::acos(c);
    };
    // How much further the joint must bend. With both segments 1 long, a reach of 1.414 is 90
    // degrees and a wanted distance of 1 is 60, so the joint bends 30 degrees more about the limb
    // plane's normal; a negative angle opens it.
    const float angle = interior(reach) - interior(wanted);
    const float4 normal = Cross(m - t, e - m);
    const float normalLength = Length3(normal);
    if (normalLength > 0.0f)
    {
        const float4 n = normal * (1.0f / normalLength);
        const float s = std::sin(0.5f * angle);
        TurnGlobal(global, middle, float4(n.x * s, n.y * s, n.z * s, std::cos(0.5f * angle)));
        GlobalToLocalChain(skeleton, global, local, middle, middle);
    }
    float4& middleQ = local.m_X[uint32_t(middle)].q;
    // The old rotation is first brought to the same sign, since q and -q are the same rotation but
    // would blend the long way round.
    middleQ = NormalizeRotation(math::lerp(math::alignSign(middleQ, middleBefore), middleQ, w));
    LocalToGlobalChain(skeleton, local, global, end, middle);

    // The bend has set the distance from top to end, so the swing only has to line up the
    // direction. It must come after the recomposition, as it reads the end's new position.
    TurnGlobal(global, top, ShortestArc(Position(global, end) - t, toGoal));
    GlobalToLocalChain(skeleton, global, local, top, top);
    // The swing fades by (1 - w)^4, so a half weight swings most of the way.
    const float k = (1.0f - w) * (1.0f - w) * (1.0f - w) * (1.0f - w);
    float4& topQ = local.m_X[uint32_t(top)].q;
    topQ = NormalizeRotation(math::lerp(topQ, math::alignSign(topQ, topBefore), k));
    LocalToGlobalChain(skeleton, local, global, end, top);
}

void ApplyLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& hint,
                   SkeletonPose& local, SkeletonPose& global, float weight, float minimumRatio)
{
    const float4 a = Position(global, top), m = Position(global, middle), c = Position(global, end);
    float4 h = hint;
    h.w = 0.0f;
    const float v = Length3(c - a);
    if (v <= 0.0f)
        return;
    const float4 axis = (c - a) * (1.0f / v);
    // The offsets of the middle joint and of the hint with their parts along the top-to-end axis
    // removed. Turning one onto the other is a turn about that axis, so the end stays on its goal.
    const float4 f = (m - a) - axis * math::dot3(m - a, axis);
    const float4 toHint = (h - a) - axis * math::dot3(h - a, axis);
    const float fLength = Length3(f), hLength = Length3(toHint);
    if (fLength <= 0.0f || hLength <= 0.0f)
        return;
    const float minimum = (Length3(m - a) + Length3(c - m)) * minimumRatio;
    if (fLength <= minimum)
        return;
    // Rises linearly from 0 at the minimum bend to the full weight at twice that, so the limb
    // doesn't snap as it straightens. With a minimum of 0.05 and a bend of 0.075 half the weight
    // applies. A minimum of 0 takes the first branch and is never divided by.
    const float k = fLength > 2.0f * minimum ? weight : weight * (1.0f - (2.0f * minimum - fLength) / minimum);
    const float4 cross = Cross(f, toHint) * k;
    TurnGlobal(global, top, NormalizeRotation(float4(cross.x, cross.y, cross.z, math::dot3(f, toHint) + fLength * hLength)));
    GlobalToLocalChain(skeleton, global, local, top, top);
    LocalToGlobalChain(skeleton, local, global, end, top);
}

void RebalanceLimbTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, uint32_t middleBone,
                        uint32_t endBone, int32_t passes, float minimumDegrees)
{
    const int32_t middle = BoneNode(human, middleBone), end = BoneNode(human, endBone);
    if (middle < 0 || end < 0)
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    // The largest value TwistDegrees can return. The comparison with the previous pass counts only
    // from the third pass on, where growing twist stops the loop.
    float previous = 360.0f;
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        const float twist = TwistDegrees(skeleton, local, middle, end);
        if (twist < minimumDegrees || (pass >= 2 && twist > previous))
            break;
        // Each pass rebuilds the end's local rotation from its saved global one, so the middle
        // bone can turn underneath without the end visibly rotating.
        previous = twist;
        // The end keeps its global rotation; the middle bone takes the twist.
        const float4 endGlobal = global.m_X[uint32_t(end)].q;
        DistributeTwist(human, local, global, middleBone, endBone, 1.0f);
        // Only the middle bone's global changed above the end.
        LocalToGlobalChain(skeleton, local, global, middle, middle);
        global.m_X[uint32_t(end)].q = endGlobal;
        LocalRotationChain(skeleton, global, local, end, end);
    }
    LocalToGlobalChain(skeleton, local, global, end, end);
}

void SetLimbEndRotation(const Human& human, const float4& rotation, uint32_t goal, SkeletonPose& local,
                        SkeletonPose& global)
{
    if (goal >= 4)
        return;
    const int32_t end = BoneNode(human, kLimbBones[goal][2]);
    if (end < 0)
        return;
    const int32_t parent = human.m_Skeleton->m_Node[uint32_t(end)].m_ParentId;
    // Needs the parent's global rotation to be current. A parent index not below the end's own is
    // treated as no parent, and the rotation is then taken as local directly.
    const float4 parentQ = parent >= 0 && parent < end ? global.m_X[uint32_t(parent)].q : math::quatIdentity();
    local.m_X[uint32_t(end)].q = NormalizeRotation(math::quatMul(math::quatConj(parentQ), rotation));
    global.m_X[uint32_t(end)].q = NormalizeRotation(rotation);
    RebalanceLimbTwist(human, local, global, kLimbBones[goal][1], kLimbBones[goal][2], 1, 0.05f);
}

void EvaluateHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                     const SkeletonPose& reference)
{
    if (human.m_Skeleton.IsNull())
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    // BoneNode keeps indices below the node count, so this one size check covers the later
    // accesses to both poses. The reference pose is not covered; EyeOrigin checks its count
    // itself.
    if (local.m_X.count < skeleton.m_Node.count || global.m_X.count < skeleton.m_Node.count)
        return;
    const bool turned = LookAt(human, pose, local, global, reference);
    const int32_t hips = BoneNode(human, 0);
    // Whether a limb's globals from the hips down to its end are those its
    // locals make: all of them on entry (the caller composed the whole pose)
    // unless the look-at turned the spine; a limb's solve leaves its own so,
    // and, the limbs apart, nobody else's changed. Composing such a chain again
    // would give the same values.
    const bool apart = LimbsApart(human);
    bool current[4];
    for (bool& limb : current)
        limb = apart && !turned;

    for (uint32_t g = 0; g < 4; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const float w = Clamp01(goal.m_WeightT);
        const int32_t top = BoneNode(human, kLimbBones[g][0]), middle = BoneNode(human, kLimbBones[g][1]);
        const int32_t end = BoneNode(human, kLimbBones[g][2]);
        if (!(w > 0.0f) || top < 0 || middle < 0 || end < 0)
            continue;
        if (!current[g])
            LocalToGlobalChain(skeleton, local, global, end, hips);
        // With the limbs apart this chain stays current through the later solves, so the rotation
        // loop needn't compose it again; otherwise another limb's solve may move it.
        current[g] = apart;
        float4 position = goal.m_X.t;
        position.w = 0.0f;
        const float4 endPosition = Position(global, end);
        // The blended target serves only the stretch. The solve below gets the full goal position,
        // because it fades by w itself.
        const float4 target = endPosition + (position - endPosition) * w;
        // Stretching moves the middle and end only; the solve leaves the
        // limb's globals up to date for the hint.
        if (StretchLimb(skeleton, top, middle, end, target, w * (g < 2 ? human.m_LegStretch : human.m_ArmStretch), local,
                        global))
            LocalToGlobalChain(skeleton, local, global, end, middle);
        SolveTwoBoneLimb(skeleton, top, middle, end, position, w, local, global);
        const float hintWeight = Clamp01(goal.m_HintWeightT);
        if (hintWeight > 0.0f)
            ApplyLimbHint(skeleton, top, middle, end, goal.m_HintT, local, global, hintWeight, 0.05f);
    }
    // A separate loop, run after every limb is placed, because solving a limb turns the parents of
    // its end and would undo a global rotation set earlier.
    for (uint32_t g = 0; g < 4; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const float r = Clamp01(goal.m_WeightR);
        const int32_t end = BoneNode(human, kLimbBones[g][2]);
        if (!(r > 0.0f) || end < 0)
            continue;
        if (!current[g])
            LocalToGlobalChain(skeleton, local, global, end, hips);
        const float4 frame = AimFrame(skeleton, global, end);
        const float4 wanted = math::alignSign(frame, goal.m_X.q);
        const float4 blended = NormalizeRotation(math::lerp(frame, wanted, r));
        const Axes* axes = skeleton.GetAxes(end);
        // The goal rotation is given in the end bone's muscle frame, the bone's rotation times its
        // post-rotation. Multiplying by the conjugate post-rotation takes that off again and
        // leaves the bone's own global rotation.
        const float4 rotation =
            NormalizeRotation(math::quatMul(blended, math::quatConj(axes != nullptr ? axes->m_PostQ : math::quatIdentity())));
        SetLimbEndRotation(human, rotation, g, local, global);
    }
}
}
