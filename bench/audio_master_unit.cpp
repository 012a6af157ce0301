// The engine's "MasterDSP" unit through its wrapper: one read callback of
// 1024 stereo float frames as the mixer calls it (the unit's record is looked
// up, the shared state refreshed, the tick counter advanced, the block
// copied). Baseline in the same run: memcpy of the same 8 KiB. Goal: the
// wrapped read at most 1.3x the copy.
//
// Runs interleaved, six times, aggregates only (bench/InterleavedMain.h).

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioPluginWrapper.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"
#include "bench/InterleavedMain.h"

namespace
{
constexpr unsigned int kFrames = 1024;

void BM_MasterUnitRead1024Stereo(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_PULL);
    system->init(32, FMOD_INIT_NORMAL, nullptr);
    AudioPluginWrapper wrapper(GetMasterDSPDefinition(), false);
    FMOD::DSP* unit = wrapper.CreateDSP(system, &GetAudioSharedState(), nullptr, nullptr);
    FMOD_DSP_STATE unitState{reinterpret_cast<FMOD_DSP*>(unit), nullptr};
    const FMOD_DSP_READCALLBACK read = wrapper.GetUnitDescription().read;
    std::vector<float> in(2 * kFrames, 0.5f), out(2 * kFrames);
    for (auto _ : state)
    {
        read(&unitState, in.data(), out.data(), kFrames, 2, 2);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size() * sizeof(float)));
    unit->release();
    system->release();
}
BENCHMARK(BM_MasterUnitRead1024Stereo);

void BM_Memcpy8KiB(benchmark::State& state)
{
    std::vector<float> in(2 * kFrames, 0.5f), out(2 * kFrames);
    for (auto _ : state)
    {
        memcpy(out.data(), in.data(), in.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size() * sizeof(float)));
}
BENCHMARK(BM_Memcpy8KiB);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    return RunInterleavedBenchmarks(argc, argv);
}
