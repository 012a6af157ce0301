/*
 * Checks scene culling at three levels: the per-node filters called directly, the whole job-driven
 * cull over thousands of nodes, and two smaller helpers, the sphere test and the splitting of
 * items into jobs. The fixture builds its frustum from a projection alone, so the planes are in
 * camera space with the eye at the origin looking down -z: a node at z = -10 is seen, one at z =
 * 50 is behind. Tests of the whole cull set the shared parameters and add their nodes first, then
 * call Cull and compare its ascending indices with a list worked out separately.
 */
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobForEachGroup.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "tests/Camera/SceneTestSupport.h"

namespace
{
// Nodes and bounds of one list, with a job queue of three workers.
class SceneCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GlobalJobQueueExists())
        {
            // An existing queue is reused; startedQueue makes TearDown stop only a queue that was
            // started here.
            StartGlobalJobQueue("Culling Test Jobs", "Worker Thread", 3);
            startedQueue = true;
        }
        Plane frustum[6];
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        ExtractProjectionPlanes(projection, frustum);
        parameters.SetCullingPlanes(frustum, 6);
    }
    void TearDown() override
    {
        ReleaseCullingOutput(output);
        if (startedQueue)
            StopGlobalJobQueue();
    }
    // The two vectors run in parallel: index i names the same object in both, and that index is
    // what Cull reports.
    void AddNode(const Vector3f& centre, int32_t layer = 0)
    {
        SceneNode node;
        node.renderer = &renderer;
        node.layer = layer;
        nodes.push_back(node);
        bounds.push_back(AABB(centre, Vector3f(0.5f, 0.5f, 0.5f)));
    }
    // Culls the nodes as the dynamic list through the jobs.
    std::vector<int32_t> Cull()
    {
        // These are raw pointers into both vectors, so Cull belongs after the last AddNode; a
        // later push could move the storage.
        parameters.nodeLists[kDynamicNodeList] = SceneNodeList{bounds.data(), nodes.data(), int32_t(nodes.size())};
        AllocateCullingOutput(output, parameters);
        JobFence fence;
        ScheduleSceneCullingJobs(fence, JobFence(), parameters, output);
        // The jobs fill the output, so the index list may be read only after this wait.
        SyncJobFence(fence);
        const CullingIndexList& list = output.visible[kDynamicNodeList];
        return std::vector<int32_t>(list.indices, list.indices + list.size);
    }

    bool startedQueue = false;
    TestSceneRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters parameters;
    CullingOutput output;
};
}

TEST_F(SceneCullingTest, NodeTestTable)
{
    // One mask of current levels per LOD group. Node mask 0x2 meets group 1 (0x6 & 0x2 = 0x2) and
    // misses group 0 (0x1 & 0x2 = 0). The plain row has mask 0 and must still pass, so a zero mask
    // means no LOD test.
    static const uint8_t setZero[] = {0x1, 0x6};
    static const uint8_t* const lodMasks[] = {setZero};
    parameters.lodMasks = lodMasks;
    parameters.lodSetCount = 1;
    parameters.cullingMask = ~(1u << 5);

    struct Case
    {
        const char* what;
        int32_t layer;
        bool hasRenderer;
        uint8_t pending;
        uint16_t lodGroup;
        uint32_t lodMask;
        bool cullable;
    };
    const Case cases[] = {
        {"plain", 0, true, 0, 0, 0, true},
        {"masked layer", 5, true, 0, 0, 0, false},
        {"no renderer", 0, false, 0, 0, 0, false},
        {"pending removal", 0, true, 1, 0, 0, false},
        {"LOD level current", 0, true, 0, 1, 0x2, true},
        {"LOD level not current", 0, true, 0, 0, 0x2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SceneNode node;
        node.renderer = c.hasRenderer ? &renderer : nullptr;
        node.layer = c.layer;
        node.pendingRemoval = c.pending;
        node.lodGroup = c.lodGroup;
        node.lodMask = c.lodMask;
        EXPECT_EQ(c.cullable, IsNodeCullable(node, parameters));
    }
}

TEST_F(SceneCullingTest, LayerDistanceZeroNeverCullsInEitherMode)
{
    SceneNode node;
    node.layer = 3;
    // The box lies past even the frustum's far distance of 100, yet must pass while the layer's
    // distance is 0: zero means no limit, and the frustum itself plays no part in this check.
    const AABB farAway(Vector3f(0, 0, -1000), Vector3f(1, 1, 1));
    parameters.farPlaneNormal = Vector3f(0, 0, 1);
    for (int32_t mode : {kLayerCullSpherical, kLayerCullPlanar})
    {
        SCOPED_TRACE(mode);
        parameters.layerCullMode = mode;
        parameters.layerCullDistances[3] = 0.0f;
        EXPECT_TRUE(PassesLayerCullDistance(farAway, node, parameters));
        // Spherical 50 from the camera; planar: far plane moved to z = -50.
        parameters.layerCullDistances[3] = 50.0f;
        EXPECT_FALSE(PassesLayerCullDistance(farAway, node, parameters));
        EXPECT_TRUE(PassesLayerCullDistance(AABB(Vector3f(0, 0, -20), Vector3f(1, 1, 1)), node, parameters));
    }
}

TEST_F(SceneCullingTest, RangesWhoseNodesAllFailLeaveTheCombinedListContiguous)
{
    // 2,000 nodes in ranges of at least 256: the middle ones all behind the camera.
    for (int32_t i = 0; i < 2000; ++i)
        AddNode(Vector3f(0, 0, i >= 300 && i < 1500 ? 50.0f : -10.0f));
    // The failing nodes form one stretch, 300 to 1499. With ranges of 500, for instance, 500 to
    // 999 would yield nothing, and its unused slots must not show in the result: 800 indices, 0 to
    // 299 followed directly by 1500 to 1999.
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 2000; ++i)
        if (i < 300 || i >= 1500)
            expected.push_back(i);
    EXPECT_EQ(expected, Cull());
}

TEST_F(SceneCullingTest, RandomNodesMatchAScalarLoop)
{
    std::mt19937 random(65);
    std::uniform_real_distribution<float> position(-120.0f, 120.0f);
    std::uniform_int_distribution<int32_t> layer(0, 31);
    for (int32_t i = 0; i < 100000; ++i)
        AddNode(Vector3f(position(random), position(random), position(random)), layer(random));
    for (int32_t i = 0; i < 100000; i += 97)
        nodes[size_t(i)].renderer = nullptr;
    // Bits 12 to 15 are clear, so nodes on those four layers are hidden.
    parameters.cullingMask = 0xFFFF0FFFu;
    parameters.layerCullMode = kLayerCullSpherical;
    parameters.layerCullDistances[1] = 40.0f;

    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 100000; ++i)
    {
        const SceneNode& node = nodes[size_t(i)];
        const AABB& box = bounds[size_t(i)];
        bool inside = node.renderer != nullptr && (parameters.cullingMask >> node.layer & 1) != 0 &&
                      IntersectAABBFrustum(box, parameters.cullingPlanes, 6);
        // The limit of 40 is compared squared (40 * 40 = 1600) and measured to the box centre, so
        // a box centred just beyond it is dropped even if its near side is within 40.
        if (node.layer == 1)
            inside = inside && SqrMagnitude(box.m_Center) <= 1600.0f;
        if (inside)
            expected.push_back(i);
    }
    // Without a minimum, a setup that hid almost everything could let two empty lists agree.
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(expected, Cull());
}

TEST_F(SceneCullingTest, SpheresInsideThePlanesGetTheBit)
{
    const Vector4f spheres[] = {{0, 0, -10, 1}, {0, 0, 10, 1}, {0, 0, 0.5f, 1}, {0, 0, 5, 1}};
    // The second state starts with the bit set to show that a failing sphere loses it, not merely
    // that it gains none.
    uint8_t states[] = {0, 0x80, 0, 0x81};
    MarkSpheresVisible(parameters, spheres, 0, 3, states, 0x80, true);
    EXPECT_EQ(0x80, states[0]);
    EXPECT_EQ(0x00, states[1]);
    EXPECT_EQ(0x80, states[2]);  // reaches across the near plane
    EXPECT_EQ(0x81, states[3]);  // outside the range: untouched
}

TEST(JobItemDistribution, OwnersFillJobsInOrder)
{
    JobItemDistributor distributor;
    distributor.capacityPerJob = 4;
    JobSubRange subRanges[8];
    uint32_t subRangeCount = 0;
    JobSubRangeSpan jobs[4];
    // Owner 0's six items fill job 0 with four and put two in job 1. Owner 1 has none and takes no
    // sub-range. Owner 2's five then use the two free places in job 1 and put three in job 2.
    DistributeItemsToJobs(distributor, 6, 0, subRanges, subRangeCount, jobs);
    DistributeItemsToJobs(distributor, 0, 1, subRanges, subRangeCount, jobs);
    const JobSubRangeSpan third = DistributeItemsToJobs(distributor, 5, 2, subRanges, subRangeCount, jobs);
    EXPECT_EQ(3u, distributor.jobCount);
    EXPECT_EQ(2u, third.first);
    EXPECT_EQ(2u, third.count);
    // The start counts within the owner's own items, so owner 2 begins again at 0 although its
    // first items share job 1 with owner 0.
    const JobSubRange expected[] = {{0, 4, 0}, {4, 2, 0}, {0, 2, 2}, {2, 3, 2}};
    ASSERT_EQ(4u, subRangeCount);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i].start, subRanges[i].start);
        EXPECT_EQ(expected[i].count, subRanges[i].count);
        EXPECT_EQ(expected[i].owner, subRanges[i].owner);
    }
    EXPECT_EQ(1u, jobs[0].count);
    EXPECT_EQ(2u, jobs[1].count);
    EXPECT_EQ(1u, jobs[2].count);
}
