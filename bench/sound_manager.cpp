// The sound manager's frame with 200 loaded sounds, 32 records playing on
// them and nothing loading or disposed, on a pull-mode System. Baseline in
// the same run: a plain loop calling Update on the same 32 records. Goal: the
// manager's frame at most 1.2x the baseline, allocating nothing (the
// allocations per frame are reported beside each figure).
//
// Runs interleaved, six times, aggregates only (bench/InterleavedMain.h).

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "bench/InterleavedMain.h"

namespace
{
constexpr int kSounds = 200;
constexpr int kRecords = 32;

FMOD::System* s_System = nullptr;

struct Loaded
{
    SoundManager* manager = nullptr;
    std::vector<int16_t> samples = std::vector<int16_t>(4800, 100);
    std::vector<SoundHandle> sounds;
    std::vector<SoundChannel> records;

    Loaded()
    {
        FMOD::System_Create(&s_System);
        s_System->setOutput(FMOD_OUTPUTTYPE_PULL);
        s_System->init(kRecords, FMOD_INIT_NORMAL, nullptr);
        Seam<SoundManagerSeams>().getSoundSystem = [] { return s_System; };
        manager = new SoundManager();
        SetSoundManager(manager);
        for (int i = 0; i < kSounds; ++i)
        {
            FMOD_CREATESOUNDEXINFO info{};
            info.cbsize = sizeof(info);
            info.length = static_cast<unsigned int>(samples.size() * sizeof(int16_t));
            info.numchannels = 1;
            info.defaultfrequency = 48000;
            info.format = FMOD_SOUND_FORMAT_PCM16;
            SoundHandle handle;
            manager->CreateSoundInternal(reinterpret_cast<const char*>(samples.data()),
                                         FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_LOOP_NORMAL, &info, handle, 0, nullptr);
            sounds.push_back(handle);
        }
        for (int i = 0; i < kRecords; ++i)
            records.push_back(sounds[static_cast<size_t>(i * kSounds / kRecords)].CreateChannel(false));
        manager->Update(); // counts the loaded list once
    }
    ~Loaded()
    {
        records.clear();
        sounds.clear();
        delete manager;
        SetSoundManager(nullptr);
        Seam<SoundManagerSeams>().getSoundSystem = nullptr;
        s_System->release();
    }
};

void ReportAllocations(benchmark::State& state, uint64_t before)
{
    state.counters["allocs/frame"] =
        double(GetMemoryManager().GetHeapAllocationCount() - before) / double(state.iterations());
}

void BM_ManagerUpdate(benchmark::State& state)
{
    Loaded loaded;
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (auto _ : state)
        loaded.manager->Update();
    ReportAllocations(state, before);
}
BENCHMARK(BM_ManagerUpdate);

void BM_RecordUpdateLoop(benchmark::State& state)
{
    Loaded loaded;
    std::vector<SoundChannelInstance*> records;
    for (SoundChannel& channel : loaded.records)
        records.push_back(channel.operator->());
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (auto _ : state)
        for (SoundChannelInstance* record : records)
            record->Update();
    ReportAllocations(state, before);
}
BENCHMARK(BM_RecordUpdateLoop);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    return RunInterleavedBenchmarks(argc, argv);
}
