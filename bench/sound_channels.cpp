// The per-frame calls an audio source makes on its channel record: the 3D
// position (set3DAttributes) and the volume (UpdateVolume), on 64 records
// playing on a pull-mode System. Baseline in the same run: the same library
// calls made directly on the 64 library channels. Goal: the records at most
// 1.15x the baseline (the record adds a thread check, the buffer store and
// the result test).
//
// Runs interleaved, six times, aggregates only (bench/InterleavedMain.h).

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "bench/InterleavedMain.h"

namespace
{
constexpr int kRecords = 64;

struct Playing
{
    FMOD::System* system = nullptr;
    SoundManager* manager = nullptr;
    std::vector<int16_t> samples = std::vector<int16_t>(48000, 100);
    std::vector<SoundChannel> records;
    std::vector<FMOD::Channel*> channels;

    Playing()
    {
        FMOD::System_Create(&system);
        system->setOutput(FMOD_OUTPUTTYPE_PULL);
        system->init(kRecords, FMOD_INIT_NORMAL, nullptr);
        manager = new SoundManager();
        SetSoundManager(manager);
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(samples.size() * sizeof(int16_t));
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = FMOD_SOUND_FORMAT_PCM16;
        FMOD::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(samples.data()),
                            FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_LOOP_NORMAL | FMOD_3D, &info, &sound);
        SoundHandle::Instance* instance = TAVIX_NEW(SoundHandle::Instance, kMemAudio)(FMOD_DEFAULT, nullptr);
        instance->m_Sound = sound;
        instance->m_LoadState = SoundHandle::Loaded;
        manager->m_LoadedInstances.push_back(instance->m_Node);
        SoundHandle handle(instance);
        for (int i = 0; i < kRecords; ++i)
        {
            SoundChannel record = SoundChannel::Create(handle, true);
            instance->m_Channels.push_back(record->m_ChannelNode);
            FMOD::Channel* channel = nullptr;
            system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
            record->SetFMODChannel(channel);
            records.push_back(record);
            channels.push_back(channel);
        }
    }
    ~Playing()
    {
        records.clear();
        delete manager;
        SetSoundManager(nullptr);
        system->release();
    }
};

void BM_RecordPositionAndVolume(benchmark::State& state)
{
    Playing playing;
    FMOD_VECTOR pos{1.0f, 2.0f, 3.0f};
    const FMOD_VECTOR vel{0.0f, 0.0f, 0.0f};
    for (auto _ : state)
    {
        pos.x += 0.001f;
        // As a source's frame does: its record once, then the calls.
        for (SoundChannel& channel : playing.records)
        {
            SoundChannelInstance* record = channel.operator->();
            record->set3DAttributes(&pos, &vel);
            record->m_ChannelVolume = 0.5f;
            record->UpdateVolume();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RecordPositionAndVolume);

void BM_DirectChannelPositionAndVolume(benchmark::State& state)
{
    Playing playing;
    FMOD_VECTOR pos{1.0f, 2.0f, 3.0f};
    const FMOD_VECTOR vel{0.0f, 0.0f, 0.0f};
    for (auto _ : state)
    {
        pos.x += 0.001f;
        for (FMOD::Channel* channel : playing.channels)
        {
            channel->set3DAttributes(&pos, &vel);
            channel->setVolume(0.5f * 1.0f);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DirectChannelPositionAndVolume);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    return RunInterleavedBenchmarks(argc, argv);
}
