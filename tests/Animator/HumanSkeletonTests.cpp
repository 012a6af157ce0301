// Skeleton poses and their conversions, muscle space, twist shares and the
// translation degrees of freedom, on rigs from the rig builder.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Director/Human/MuscleSpace.h"
#include "Runtime/Director/Human/Skeleton.h"
#include "tests/Animator/Support/RigBuilder.h"

namespace
{
// Flips the actual quaternion when it lies in the opposite half from the expected one, then
// compares the components.
void ExpectQuatNear(const kinovar::float4& expected, const kinovar::float4& actual, float tolerance)
{
    // q and -q are one rotation.
    const float sign = kinovar::math::dot(expected, actual) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.x, sign * actual.x, tolerance);
    EXPECT_NEAR(expected.y, sign * actual.y, tolerance);
    EXPECT_NEAR(expected.z, sign * actual.z, tolerance);
    EXPECT_NEAR(expected.w, sign * actual.w, tolerance);
}

// The axis must have unit length, or the result is not a unit quaternion. A quarter turn about z
// gives (0, 0, 0.7071, 0.7071).
kinovar::float4 HumanSkeletonAxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return kinovar::float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

// Each limit pair is lopsided, so swapping minimum and maximum would show, and so would dropping
// either the pre or the post rotation. The y sign is negative to exercise m_Sgn as well.
kinovar::Axes HumanSkeletonAxes(int32_t type)
{
    kinovar::Axes axes;
    axes.m_PreQ = HumanSkeletonAxisAngle(0.0f, 0.0f, 1.0f, 0.3f);
    axes.m_PostQ = HumanSkeletonAxisAngle(1.0f, 0.0f, 0.0f, -0.2f);
    axes.m_Sgn = kinovar::float4(1.0f, -1.0f, 1.0f, 1.0f);
    axes.m_LimitMin = kinovar::float4(-1.0f, -0.8f, -1.2f, 0.0f);
    axes.m_LimitMax = kinovar::float4(0.9f, 1.1f, 0.7f, 0.0f);
    axes.m_Type = type;
    return axes;
}
}

TEST(HumanSkeletonTest, LocalToGlobalComposesParentsAndInvertsBack)
{
    rig_builder::Rig single({-1});
    kinovar::memory::ChainedAllocator& blocks = single.blocks();
    kinovar::SkeletonPose* local1 = kinovar::CreateSkeletonPose(single.skeleton(), blocks);
    kinovar::SkeletonPose* global1 = kinovar::CreateSkeletonPose(single.skeleton(), blocks);
    local1->m_X[0].t = kinovar::float4(1.0f, 2.0f, 3.0f, 0.0f);
    local1->m_X[0].q = HumanSkeletonAxisAngle(0.0f, 1.0f, 0.0f, 0.5f);
    kinovar::LocalToGlobal(single.skeleton(), *local1, *global1);
    // A root has no parent to compose with, so its global transform equals its local one exactly.
    EXPECT_EQ(local1->m_X[0], global1->m_X[0]);

    rig_builder::Rig chain({-1, 0, 1});
    kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(chain.skeleton(), chain.blocks());
    kinovar::SkeletonPose* global = kinovar::CreateSkeletonPose(chain.skeleton(), chain.blocks());
    // A quarter turn about z carries the child's offset (0, 1, 0) to (-1, 0, 0), the position
    // expected below.
    local->m_X[0].q = HumanSkeletonAxisAngle(0.0f, 0.0f, 1.0f, float(M_PI) * 0.5f);
    local->m_X[1].t = kinovar::float4(0.0f, 1.0f, 0.0f, 0.0f);
    local->m_X[2].t = kinovar::float4(0.5f, 0.0f, 0.2f, 0.0f);
    local->m_X[2].q = HumanSkeletonAxisAngle(0.6f, 0.0f, 0.8f, 0.7f);
    // The uneven scale sits on the leaf on purpose. Under a parent with uneven scale, a rotated
    // child would get shear, which a translation, rotation and scale cannot hold, and the matrix
    // and xform results would no longer agree.
    local->m_X[2].s = kinovar::float4(2.0f, 1.0f, 0.5f, 1.0f);
    kinovar::LocalToGlobal(chain.skeleton(), *local, *global);
    EXPECT_NEAR(global->m_X[1].t.x, -1.0f, 1e-5f);
    EXPECT_NEAR(global->m_X[1].t.y, 0.0f, 1e-5f);

    // The chain form from the leaf up to the root gives the same globals,
    // and global to local along it restores the locals.
    kinovar::SkeletonPose* chainGlobal = kinovar::CreateSkeletonPose(chain.skeleton(), chain.blocks());
    // The last two arguments are the leaf and the root, in that order. For this unbranched rig the
    // chain covers every node.
    kinovar::LocalToGlobalChain(chain.skeleton(), *local, *chainGlobal, 2, 0);
    kinovar::SkeletonPose* back = kinovar::CreateSkeletonPose(chain.skeleton(), chain.blocks());
    // Starts from the chain's own globals, so the round trip tests the two chain functions against
    // each other.
    kinovar::GlobalToLocalChain(chain.skeleton(), *chainGlobal, *back, 2, 0);
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(chainGlobal->m_X[i].t.x, global->m_X[i].t.x, 1e-5f);
        EXPECT_NEAR(chainGlobal->m_X[i].t.y, global->m_X[i].t.y, 1e-5f);
        EXPECT_NEAR(back->m_X[i].t.x, local->m_X[i].t.x, 1e-5f);
        EXPECT_NEAR(back->m_X[i].t.y, local->m_X[i].t.y, 1e-5f);
        EXPECT_NEAR(back->m_X[i].t.z, local->m_X[i].t.z, 1e-5f);
        EXPECT_NEAR(back->m_X[i].s.x, local->m_X[i].s.x, 1e-5f);
        ExpectQuatNear(local->m_X[i].q, back->m_X[i].q, 1e-5f);
    }

    // Rotations alone, and the matrix forms agree with the xforms.
    kinovar::SkeletonPose* rotations = kinovar::CreateSkeletonPose(chain.skeleton(), chain.blocks());
    // Only the rotation of the result is compared, as this form is about rotations alone.
    kinovar::GlobalRotationChain(chain.skeleton(), *local, *rotations, 2, 0);
    ExpectQuatNear(global->m_X[2].q, rotations->m_X[2].q, 1e-5f);
    kinovar::SkeletonMatrixPose* localM = kinovar::CreateSkeletonMatrixPose(chain.skeleton(), chain.blocks());
    kinovar::SkeletonMatrixPose* globalM = kinovar::CreateSkeletonMatrixPose(chain.skeleton(), chain.blocks());
    kinovar::SkeletonMatrixPose* expectedM = kinovar::CreateSkeletonMatrixPose(chain.skeleton(), chain.blocks());
    kinovar::SkeletonPoseToMatrices(*local, *localM);
    // Two routes must meet: the local matrices multiplied down the chain, and the composed xforms
    // turned into matrices afterwards.
    kinovar::LocalToGlobalMatrices(chain.skeleton(), *localM, *globalM);
    kinovar::SkeletonPoseToMatrices(*global, *expectedM);
    kinovar::SkeletonMatrixPose* backM = kinovar::CreateSkeletonMatrixPose(chain.skeleton(), chain.blocks());
    // The last route runs backwards from the global matrices and must land on the local matrices
    // it began with.
    kinovar::GlobalToLocalChainMatrices(chain.skeleton(), *globalM, *backM, 2, 0);
    for (uint32_t i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(globalM->m_X[i].m_Col[c].x, expectedM->m_X[i].m_Col[c].x, 1e-5f);
            EXPECT_NEAR(globalM->m_X[i].m_Col[c].y, expectedM->m_X[i].m_Col[c].y, 1e-5f);
            EXPECT_NEAR(backM->m_X[i].m_Col[c].z, localM->m_X[i].m_Col[c].z, 1e-5f);
        }
}

TEST(HumanSkeletonTest, SingularParentMatrixInvertsToTheIdentityRotation)
{
    rig_builder::Rig chain({-1, 0});
    kinovar::SkeletonMatrixPose* global = kinovar::CreateSkeletonMatrixPose(chain.skeleton(), chain.blocks());
    kinovar::SkeletonMatrixPose* local = kinovar::CreateSkeletonMatrixPose(chain.skeleton(), chain.blocks());
    // A zero first column makes the determinant 0, so the parent has no inverse.
    global->m_X[0].m_Col[0] = kinovar::float4();
    global->m_X[0].m_Col[3] = kinovar::float4(1.0f, 0.0f, 0.0f, 0.0f);
    global->m_X[1].m_Col[3] = kinovar::float4(3.0f, 2.0f, 0.0f, 0.0f);
    // Leaf and end are both node 1, so that is the one node converted. Its parent is still read.
    kinovar::GlobalToLocalChainMatrices(chain.skeleton(), *global, *local, 1, 1);
    // With the parent's rotation part taken as the identity, only the translation is undone: (3,
    // 2) - (1, 0) = (2, 2).
    EXPECT_FLOAT_EQ(local->m_X[1].m_Col[3].x, 2.0f);
    EXPECT_FLOAT_EQ(local->m_X[1].m_Col[3].y, 2.0f);
    // Dividing by the zero determinant would put NaN or infinity into the columns.
    EXPECT_FALSE(std::isnan(local->m_X[1].m_Col[0].x));
}

TEST(HumanSkeletonTest, IndexMapsFollowIDsAndLaterSourcesWinTheInverse)
{
    // The second list gives one ID per node. ID 20 occurs twice in the source, ID 10 is absent
    // from the destination, and ID 99 is absent from the source.
    rig_builder::Rig source({-1, 0, 0, 2}, {10, 20, 30, 20});
    rig_builder::Rig destination({-1, 0, 1}, {30, 20, 99});
    int32_t map[4];
    kinovar::MapSkeletonIndices(source.skeleton(), destination.skeleton(), map);
    // One entry per source node: ID 10 finds nothing and gives -1, both nodes with ID 20 give 1,
    // and ID 30 gives 0.
    EXPECT_EQ(std::vector<int32_t>(map, map + 4), (std::vector<int32_t>{-1, 1, 0, 1}));
    int32_t inverse[3];
    kinovar::InvertSkeletonMapping(map, 4, inverse, 3);
    // Source nodes 1 and 3 both map to destination 1, and the later one, 3, stays. Destination 2
    // is reached by none and gets -1.
    EXPECT_EQ(std::vector<int32_t>(inverse, inverse + 3), (std::vector<int32_t>{2, 3, -1}));

    kinovar::SkeletonPose* from = kinovar::CreateSkeletonPose(source.skeleton(), source.blocks());
    kinovar::SkeletonPose* to = kinovar::CreateSkeletonPose(destination.skeleton(), destination.blocks());
    for (uint32_t i = 0; i < 4; ++i)
        from->m_X[i].t.x = float(i);
    // The copy follows the same rule as the inverse: node 3 is written after node 1 and replaces
    // its value. The -1 entry is skipped, and destination 2 keeps its initial 0.
    kinovar::CopySkeletonPoseToIndices(*from, *to, 4, map);
    EXPECT_EQ(to->m_X[0].t.x, 2.0f);
    EXPECT_EQ(to->m_X[1].t.x, 3.0f);
    EXPECT_EQ(to->m_X[2].t.x, 0.0f);
}

TEST(HumanSkeletonTest, MusclesReachTheLimitsAndTheRestRotation)
{
    rig_builder::Rig rig({-1, 0});
    kinovar::Axes axes = HumanSkeletonAxes(0);
    // With all signs positive, the expected angles can be read straight from the limits.
    axes.m_Sgn = kinovar::float4(1.0f, 1.0f, 1.0f, 1.0f);
    rig.SetAxes(1, axes);
    kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    const kinovar::float4 pre = axes.m_PreQ;
    const kinovar::float4 postConj = kinovar::math::quatConj(axes.m_PostQ);

    // The rotation is pre * muscles * conj(post). Zero muscles leave pre * conj(post), which is
    // the bone's rest rotation and not the identity.
    kinovar::MusclesToRotation(rig.skeleton(), *local, kinovar::float4(), 1);
    ExpectQuatNear(kinovar::math::quatMul(pre, postConj), local->m_X[1].q, 1e-5f);
    // Muscle 1 reaches the upper limit, 0.9 about x. Further down, -1 on z reaches the lower
    // limit, -1.2.
    kinovar::MusclesToRotation(rig.skeleton(), *local, kinovar::float4(1.0f, 0.0f, 0.0f, 0.0f), 1);
    ExpectQuatNear(kinovar::math::quatMul(kinovar::math::quatMul(pre, HumanSkeletonAxisAngle(1.0f, 0.0f, 0.0f, 0.9f)), postConj),
                   local->m_X[1].q, 1e-5f);
    kinovar::MusclesToRotation(rig.skeleton(), *local, kinovar::float4(0.0f, 0.0f, -1.0f, 0.0f), 1);
    ExpectQuatNear(kinovar::math::quatMul(kinovar::math::quatMul(pre, HumanSkeletonAxisAngle(0.0f, 0.0f, 1.0f, -1.2f)), postConj),
                   local->m_X[1].q, 1e-5f);

    // Without axes: normalize(x, y, z, 1); its inverse reads the vector part.
    kinovar::MusclesToRotation(rig.skeleton(), *local, kinovar::float4(1.0f, 1.0f, 1.0f, 0.0f), 0);
    ExpectQuatNear(kinovar::float4(0.5f, 0.5f, 0.5f, 0.5f), local->m_X[0].q, 1e-5f);
    // Reading back does not restore the muscles for a node without axes: (1, 1, 1) went in, and
    // the normalized 0.5 comes out.
    const kinovar::float4 read = kinovar::RotationToMuscles(rig.skeleton(), *local, 0);
    EXPECT_NEAR(read.x, 0.5f, 1e-5f);
}

TEST(HumanSkeletonTest, RotationToMusclesInvertsMusclesToRotationForEveryType)
{
    // Covers rest, mixed signs, both ends of the range and values just inside them. Either side of
    // each limit pair has its own scale, so both signs need testing.
    const kinovar::float4 values[] = {
        {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, -1.0f, 0.5f, 0.0f}, {-0.3f, 0.7f, -0.9f, 0.0f},
        {0.99f, 0.99f, -0.99f, 0.0f}, {-1.0f, 0.25f, 1.0f, 0.0f},
    };
    for (int32_t type : {1, 2, 3, 0})
    {
        rig_builder::Rig rig({-1, 0});
        rig.SetAxes(1, HumanSkeletonAxes(type));
        kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
        for (const kinovar::float4& v : values)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " v " << v.x << ", " << v.y << ", " << v.z);
            kinovar::MusclesToRotation(rig.skeleton(), *local, v, 1);
            // Muscle values, unlike quaternions, have one right answer, so they are compared
            // directly with no sign correction.
            const kinovar::float4 m = kinovar::RotationToMuscles(rig.skeleton(), *local, 1);
            EXPECT_NEAR(m.x, v.x, 1e-4f);
            EXPECT_NEAR(m.y, v.y, 1e-4f);
            EXPECT_NEAR(m.z, v.z, 1e-4f);
        }
    }
}

TEST(HumanSkeletonTest, MuscleSpaceStaysFiniteAtDegenerateInput)
{
    rig_builder::Rig rig({-1, 0});
    kinovar::Axes axes = HumanSkeletonAxes(1);
    // With both limits at 0, y and z have no range, and a plain division of the angle by the limit
    // would be 0 / 0 or infinite. The same holds for x on its negative side.
    axes.m_LimitMin = kinovar::float4();
    axes.m_LimitMax = kinovar::float4(7.0f, 0.0f, 0.0f, 0.0f);
    rig.SetAxes(1, axes);
    kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    // A half-turn limit and zero limits.
    kinovar::MusclesToRotation(rig.skeleton(), *local, kinovar::float4(1.0f, -1.0f, 1.0f, 0.0f), 1);
    // A half turn about x has w = 0, so any ratio taken over w would be infinite.
    local->m_X[1].q = kinovar::float4(1.0f, 0.0f, 0.0f, 0.0f);  // w = 0
    const kinovar::float4 m = kinovar::RotationToMuscles(rig.skeleton(), *local, 1);
    EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z));
    // The old rotation has no direction to normalize, and writing muscles over it must still give
    // a finite result.
    local->m_X[1].q = kinovar::float4();  // zero length
    kinovar::MusclesToRotation(rig.skeleton(), *local, kinovar::float4(), 1);
    EXPECT_TRUE(std::isfinite(local->m_X[1].q.w));
}

TEST(HumanSkeletonTest, TwistSharesMoveTheHandsTwistOntoTheForearm)
{
    // Hips, upper arm, forearm, hand in a line.
    for (float share : {0.0f, 1.0f, 0.5f})
    {
        SCOPED_TRACE(share);
        rig_builder::Rig rig({-1, 0, 1, 2});
        // Bones that the rig lacks are marked -1. The four slots set below form one arm hanging
        // from the hips.
        std::vector<int32_t> bones(kinovar::kHumanBoneCount, -1);
        bones[0] = 0;
        bones[13] = 1;
        bones[15] = 2;
        bones[17] = 3;
        kinovar::Human& human = rig.MakeHuman(bones);
        human.m_ForeArmTwist = share;
        // The upper arm's share is 0, so the forearm's share is the only one that moves twist in
        // this test.
        human.m_ArmTwist = 0.0f;
        kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
        kinovar::SkeletonPose* global = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
        local->m_X[2].q = HumanSkeletonAxisAngle(0.0f, 0.0f, 1.0f, 0.4f);
        // The hand is a twist of 0.8 about x times a swing of 0.3 about y. In the product both x
        // and w carry the factor cos(0.15), which cancels in their ratio, so the swing does not
        // disturb the twist measured below.
        local->m_X[3].q = kinovar::math::quatMul(HumanSkeletonAxisAngle(1.0f, 0.0f, 0.0f, 0.8f),
                                           HumanSkeletonAxisAngle(0.0f, 1.0f, 0.0f, 0.3f));
        kinovar::SkeletonPose* before = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
        // Has to run before the shares are applied, because ApplyTwistShares changes the local
        // pose in place.
        kinovar::LocalToGlobal(rig.skeleton(), *local, *before);
        kinovar::ApplyTwistShares(human, *local, *global);
        kinovar::SkeletonPose* after = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
        kinovar::LocalToGlobal(rig.skeleton(), *local, *after);
        // The twist taken from the hand goes to its parent, so the hand's global rotation must not
        // change for any share.
        ExpectQuatNear(before->m_X[3].q, after->m_X[3].q, 1e-5f);
        const kinovar::float4 handLocal = local->m_X[3].q;
        const float twist = 2.0f * std::atan2(handLocal.x, handLocal.w);
        // The hand keeps the part not shared: 0.8 at share 0, 0.4 at 0.5 and nothing at 1.
        EXPECT_NEAR(twist, 0.8f * (1.0f - share), 1e-4f);
        if (share == 0.0f)
            ExpectQuatNear(HumanSkeletonAxisAngle(0.0f, 0.0f, 1.0f, 0.4f), local->m_X[2].q, 1e-6f);
    }
}

TEST(HumanSkeletonTest, TranslationDoFMovesTheBoneInItsParentsFrame)
{
    rig_builder::Rig rig({-1, 0, 1});
    std::vector<int32_t> bones(kinovar::kHumanBoneCount, -1);
    // Bone slot 0 is the parent node and slot 7 its child, which is the bone that the first
    // translation DoF moves.
    bones[0] = 1;
    bones[7] = 2;
    kinovar::Human& human = rig.MakeHuman(bones);
    // The offset in the pose is multiplied by the human's scale: 0.25 * 2 = 0.5.
    human.m_Scale = 2.0f;
    kinovar::SkeletonPose* local = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    kinovar::SkeletonPose* global = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    // The parent's quarter turn separates the frames. An offset wrongly taken along global x would
    // show up as -0.5 on the child's local y, giving 0.5 there in place of 1.
    local->m_X[1].q = HumanSkeletonAxisAngle(0.0f, 0.0f, 1.0f, float(M_PI) * 0.5f);
    local->m_X[2].t = kinovar::float4(0.0f, 1.0f, 0.0f, 0.0f);
    kinovar::HumanPose pose;
    pose.m_TDoFArray[0] = kinovar::float4(0.25f, 0.0f, 0.0f, 0.0f);
    kinovar::ApplyTranslationDoF(human, pose, *local, *global);
    // The offset 0.5 along the parent's x is the child's local x again.
    EXPECT_NEAR(local->m_X[2].t.x, 0.5f, 1e-5f);
    // The offset is added to the translation the bone already had, so y keeps its 1.
    EXPECT_NEAR(local->m_X[2].t.y, 1.0f, 1e-5f);
}
