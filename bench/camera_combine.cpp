// The culling combine job over 100,000 visible nodes (four workers plus the
// waiting thread, ranges of at least 500; one node in seven wants
// "OnWillRenderObject", one in three carries LOD levels) against the same
// work in one loop on the calling thread, same run.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// Answers the renderer interface with empty or zero results. One instance serves all the nodes, so
// the benchmarks only ever handle its address.
class NullRenderer : public BaseRenderer
{
public:
    NullRenderer() : BaseRenderer(0) {}
    void Render(int32_t, const VertexChannelBindings&) override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

struct Visible
{
    static const int kNodes = 100000;
    static const int kGroups = 64;
    NullRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    std::vector<int32_t> indices;
    std::vector<uint8_t> masks;
    std::vector<float> fades;

    Visible()
    {
        // The fixed seed gives the same LOD groups and masks on every run, which keeps runs
        // comparable.
        std::mt19937 random(72);
        for (int i = 0; i < kNodes; ++i)
        {
            SceneNode node;
            node.renderer = &renderer;
            // Marks i = 0, 7, ... 99995, which is 14286 nodes. That is the number to expect in the
            // willRender counter.
            node.flags = i % 7 == 0 ? kNodeWillRender : 0;
            if (i % 3 == 0)
            {
                // Groups run from 1 to 63, inside the 64 entries of masks and fades; group 0 is
                // not handed out. The mask is one bit: 1, 2 or 4.
                node.lodGroup = uint16_t(1 + random() % (kGroups - 1));
                node.lodMask = 1u << (random() % 3);
            }
            nodes.push_back(node);
            bounds.push_back(AABB());
            indices.push_back(i);
        }
        for (int g = 0; g < kGroups; ++g)
        {
            // Gives each group one active level and a fade from 0 to 0.8. Group 4, for example,
            // gets mask 2 and fade 0.8.
            masks.push_back(uint8_t(1u << (g % 3)));
            fades.push_back(float(g % 5) * 0.2f);
        }
    }
};

Visible& GetVisible()
{
    // Built on first use and kept until the process ends, so both benchmarks read the same nodes
    // and the pointers stored by PrepareOutput stay valid.
    static Visible visible;
    return visible;
}

void PrepareOutput(CullingOutput& output, Visible& data, LODDataRecord& record)
{
    output.sceneCullingParameters.nodeLists[kDynamicNodeList] =
        SceneNodeList{data.bounds.data(), data.nodes.data(), Visible::kNodes};
    output.visible[kDynamicNodeList] = CullingIndexList{data.indices.data(), Visible::kNodes, Visible::kNodes};
    record.masks = data.masks.data();
    record.fades = data.fades.data();
    record.count = Visible::kGroups;
    // The record goes in by copy, so its fields have to be filled first. The data pointer is taken
    // after the push, because growing the array can move its storage.
    output.lodDataArray.push_back(record);
    output.lodData = output.lodDataArray.data();
}

void BM_CombineJob_100kVisible(benchmark::State& state)
{
    Visible& data = GetVisible();
    CullingOutput output;
    LODDataRecord record;
    PrepareOutput(output, data, record);
    for (auto _ : state)
    {
        // Emptied before each schedule so that the counter after the loop reports one pass, not a
        // sum over iterations.
        output.willRenderObjectRenderers.clear();
        ScheduleCombineJob(output, JobFence());
        // The job must finish before the next iteration clears and refills the same output.
        SyncJobFence(output.combineFence);
        benchmark::DoNotOptimize(output.visibleRenderers.data());
    }
    state.counters["willRender"] = double(output.willRenderObjectRenderers.size());
}
// Wall time is measured because much of the work runs on worker threads, which the calling
// thread's CPU time would leave out.
BENCHMARK(BM_CombineJob_100kVisible)->UseRealTime();

// The baseline: the same per-node work and list building in one loop.
void BM_CombineOneLoop_100kVisible(benchmark::State& state)
{
    Visible& data = GetVisible();
    dynamic_array<VisibleRenderer> visible(kMemTempJobAlloc);
    dynamic_array<BaseRenderer*> willRender(kMemTempJobAlloc);
    for (auto _ : state)
    {
        willRender.clear();
        // The old contents need no clearing, since the loop writes both the renderer and the fade
        // of every element.
        visible.resize_uninitialized(Visible::kNodes);
        for (int32_t i = 0; i < Visible::kNodes; ++i)
        {
            const SceneNode& node = data.nodes[size_t(data.indices[size_t(i)])];
            visible[size_t(i)].renderer = node.renderer;
            // A node with a zero mask takes a fade of 0 without looking at the group tables.
            visible[size_t(i)].lodFade = node.lodMask != 0 ? CalculateLODFade(node.lodGroup, uint8_t(node.lodMask),
                                                                               data.masks.data(), data.fades.data())
                                                           : 0.0f;
            if ((node.flags & kNodeWillRender) != 0)
                willRender.push_back(node.renderer);
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["willRender"] = double(willRender.size());
}
BENCHMARK(BM_CombineOneLoop_100kVisible)->UseRealTime();
}

int main(int argc, char** argv)
{
    InitializeMemory();
    // The queue has to be running before the first combine job is scheduled, and it is stopped
    // only after the last benchmark has returned.
    StartGlobalJobQueue("Tavix Job System", "Worker Thread", 4);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopGlobalJobQueue();
    return 0;
}
