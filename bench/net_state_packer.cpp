// The unchanged state of 200 views (a Transform's position, rotation and
// scale: 10 floats each) written in delta mode against their last sent
// state, against the same values written without delta (goal: within
// 1.5x; the delta stream carries 1 bit per value). One run.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Network/BitstreamPacker.h"

#include "bench/InterleavedMain.h"

namespace
{
// Packs the same views with BitstreamPacker in two ways, plain and as a delta against a stored
// state, and reports the bits spent per value. GetViews builds the views once and records each
// one's reference state; both benchmarks then go through PackView, so they write the same fields
// in the same order.
const int kViews = 200;

struct ViewState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    // The reference for delta packing: filled once in GetViews and only read afterwards. The state
    // gathered during a delta pass goes to next, so the reference stays the same in every
    // iteration.
    ByteVector lastSent;
    ByteVector next;
};

// The order and the thresholds are shared by the reference pass and the timed passes. A delta
// compares with bytes stored earlier, so a field moved in one pass only would be compared with
// another field's bytes.
void PackView(BitstreamPacker& packer, ViewState& view)
{
    packer.Serialize(view.position, 0.00001f);
    packer.Serialize(view.rotation, 0.0001f);
    packer.Serialize(view.scale, 0.00001f);
}

std::vector<ViewState>& GetViews()
{
    static std::vector<ViewState> s_Views = [] {
        std::vector<ViewState> views(kViews);
        for (int i = 0; i < kViews; ++i)
        {
            ViewState& view = views[size_t(i)];
            view.position = Vector3f(float(i), 2.0f * float(i), -float(i));
            view.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
            view.scale = Vector3f(1.0f, 1.0f, 1.0f);
            // The state as last sent: the same values.
            RakNet::BitStream stream;
            // A null reference of size 0 means there is no earlier state to compare with. The
            // stream is thrown away; what matters is the state left in lastSent.
            BitstreamPacker packer(stream, &view.lastSent, nullptr, 0, false);
            PackView(packer, view);
        }
        return views;
    }();
    return s_Views;
}

void BM_PackWithoutDelta_Baseline(benchmark::State& state)
{
    std::vector<ViewState>& views = GetViews();
    RakNet::BitStream stream;
    size_t bits = 0;
    for (auto _ : state)
    {
        // Cleared on each iteration, so the counter describes one pass over the views and not the
        // sum of all of them.
        bits = 0;
        for (ViewState& view : views)
        {
            stream.Reset();
            BitstreamPacker packer(stream, false);
            PackView(packer, view);
            bits += stream.GetNumberOfBitsUsed();
            benchmark::DoNotOptimize(stream.GetData());
        }
    }
    state.counters["bits_per_value"] = double(bits) / (kViews * 10);
}

void BM_PackDeltaUnchanged(benchmark::State& state)
{
    std::vector<ViewState>& views = GetViews();
    RakNet::BitStream stream;
    size_t bits = 0;
    for (auto _ : state)
    {
        bits = 0;
        for (ViewState& view : views)
        {
            stream.Reset();
            BitstreamPacker packer(stream, &view.next, view.lastSent.data(), view.lastSent.size(), false);
            PackView(packer, view);
            // Guards the measurement: a view seen as changed would mean that the timing covers a
            // different path.
            if (packer.IsChanged())
                std::abort();
            bits += stream.GetNumberOfBitsUsed();
            benchmark::DoNotOptimize(stream.GetData());
        }
    }
    // 200 views of 10 floats make 2,000 values, so 2,000 bits in a pass would read as 1.0.
    state.counters["bits_per_value"] = double(bits) / (kViews * 10);
}
} // namespace

BENCHMARK(BM_PackWithoutDelta_Baseline);
BENCHMARK(BM_PackDeltaUnchanged);

int main(int argc, char** argv)
{
    return RunInterleavedBenchmarks(argc, argv);
}
