// The parallel sort's sub-range jobs hand ranges on to free slots while the
// final job waits for every claimed slot; the combine job's ranges write
// disjoint slices of the visible array and their own record lists.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "tests/Camera/SceneTestSupport.h"

namespace
{
class JobQueueScope
{
public:
    // Starts a queue only if there is none, and remembers that in m_Started so the destructor
    // stops only its own.
    JobQueueScope() : m_Started(!GlobalJobQueueExists())
    {
        if (m_Started)
            StartGlobalJobQueue("Ordering Stress Jobs", "Worker Thread", 4);
    }
    ~JobQueueScope()
    {
        if (m_Started)
            StopGlobalJobQueue();
    }

private:
    bool m_Started;
};
}

TEST(RenderOrderingStress, RepeatedParallelSortsMatchStdSort)
{
    // Declared first and so destroyed last, after the data that the jobs work on.
    JobQueueScope queue;
    // A fixed seed gives the same data on each run.
    std::mt19937 random(119);
    std::vector<RenderItem> items(20000);
    for (RenderItem& item : items)
    {
        item = RenderItem{};
        // Three queues and 1000 distances give 3000 combinations for 20000 items, so ties are
        // plentiful.
        item.queue = int16_t(random() % 3);
        item.sortDistance = -float(random() % 1000);
    }
    for (int round = 0; round < 20; ++round)
    {
        std::vector<PassEntry> entries(40000);
        for (PassEntry& entry : entries)
            entry = PassEntry{nullptr, int32_t(random() % items.size()), uint32_t(random() % 2)};
        std::vector<PassEntry> expected = entries;
        // Comparing index by index works only if the order leaves no ties except between identical
        // entries, as std::sort is not stable.
        std::sort(expected.begin(), expected.end(), [&](const PassEntry& a, const PassEntry& b) {
            return TransparentPassEntryLess(items.data(), a, b);
        });
        JobFence fence;
        SortPassEntries(fence, entries.data(), int32_t(entries.size()), items.data(), false, false);
        // The jobs sort the entries in place, so they must not be read before this returns.
        SyncJobFence(fence);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            ASSERT_EQ(expected[i].itemIndex, entries[i].itemIndex);
            ASSERT_EQ(expected[i].passWord, entries[i].passWord);
        }
    }
}

TEST(RenderOrderingStress, TheCombineJobFillsEveryVisibleEntryOnce)
{
    JobQueueScope queue;
    const int count = 30000;
    std::vector<TestSceneRenderer> renderers(4);
    std::vector<SceneNode> nodes(static_cast<size_t>(count));
    std::vector<AABB> bounds(static_cast<size_t>(count));
    std::vector<int32_t> indices;
    for (int i = 0; i < count; ++i)
    {
        // Node i gets renderer i % 4, which lets the check below work out the expected pointer
        // from the index alone.
        nodes[size_t(i)].renderer = &renderers[size_t(i % 4)];
        nodes[size_t(i)].flags = i % 5 == 0 ? kNodeWillRender : 0;
        if (i % 2 == 0)
            indices.push_back(i);
    }
    for (int round = 0; round < 10; ++round)
    {
        CullingOutput output;
        // The lists point into the vectors above, which must stay unchanged until the fence is
        // synced.
        output.sceneCullingParameters.nodeLists[kDynamicNodeList] = SceneNodeList{bounds.data(), nodes.data(), count};
        output.visible[kDynamicNodeList] =
            CullingIndexList{indices.data(), int32_t(indices.size()), int32_t(indices.size())};
        ScheduleCombineJob(output, JobFence());
        SyncJobFence(output.combineFence);
        ASSERT_EQ(indices.size(), output.visibleRenderers.size());
        size_t willRender = 0;
        for (size_t i = 0; i < indices.size(); ++i)
        {
            // Entry i must belong to indices[i], so the ranges have to keep the order of the index
            // list.
            ASSERT_EQ(&renderers[size_t(indices[i] % 4)], output.visibleRenderers[i].renderer);
            willRender += indices[i] % 5 == 0 ? 1 : 0;
        }
        // Only even nodes are visible and every fifth is flagged, leaving the multiples of 10:
        // 3000 of the 15000 entries.
        EXPECT_EQ(willRender, output.willRenderObjectRenderers.size());
    }
}
