// One 1024-frame pull of the sound library's mixer: 32 looping mono PCM16
// voices at 44.1 kHz resampled to 48 kHz, through a group inside another
// group under the master. Baseline in the same run: a plain loop summing the
// same 32 voices already converted to 48 kHz floats into stereo with two
// gains (no resampling, no groups). Goal: the pull at most 4x the baseline,
// and at least 100x real time (a 1024-frame block is 21.3 ms of sound; the
// "realtime" counter is that over the time per pull).
//
// Runs interleaved, six times, aggregates only (bench/InterleavedMain.h).

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"
#include "bench/InterleavedMain.h"

namespace
{
constexpr int kVoices = 32;
constexpr unsigned int kFrames = 1024;
constexpr int kSoundFrames = 44100;

std::vector<int16_t> VoiceSamples(int voice)
{
    std::vector<int16_t> samples(kSoundFrames);
    uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(voice + 1);
    for (int16_t& sample : samples)
    {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(state >> 20) - 2048;
    }
    return samples;
}

void BM_MixerPull32Voices(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_PULL);
    system->init(64, FMOD_INIT_NORMAL, nullptr);
    FMOD::ChannelGroup *outer = nullptr, *inner = nullptr;
    system->createChannelGroup("outer", &outer);
    system->createChannelGroup("inner", &inner);
    outer->addGroup(inner);
    outer->setVolume(0.8f);
    inner->setVolume(0.5f);
    std::vector<std::vector<int16_t>> samples;
    for (int v = 0; v < kVoices; ++v)
        samples.push_back(VoiceSamples(v));
    for (int v = 0; v < kVoices; ++v)
    {
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = kSoundFrames * 2;
        info.numchannels = 1;
        info.defaultfrequency = 44100;
        info.format = FMOD_SOUND_FORMAT_PCM16;
        FMOD::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(samples[v].data()),
                            FMOD_OPENMEMORY_POINT | FMOD_OPENRAW | FMOD_LOOP_NORMAL, &info, &sound);
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        channel->setChannelGroup(inner);
        channel->setPan(static_cast<float>(v) / kVoices - 0.5f);
        channel->setPaused(false);
    }
    std::vector<float> out(2 * kFrames);
    for (auto _ : state)
    {
        system->pull(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    system->release();
    const double seconds = static_cast<double>(kFrames) / 48000.0;
    state.counters["realtime"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * kFrames * kVoices);
}
BENCHMARK(BM_MixerPull32Voices);

void BM_PlainSumOfConvertedVoices(benchmark::State& state)
{
    // The same voices, converted to 48 kHz floats beforehand.
    std::vector<std::vector<float>> voices;
    for (int v = 0; v < kVoices; ++v)
    {
        const std::vector<int16_t> samples = VoiceSamples(v);
        std::vector<float> converted(kFrames);
        for (unsigned int k = 0; k < kFrames; ++k)
            converted[k] = samples[static_cast<size_t>(k * 44100.0 / 48000.0)] / 32768.0f;
        voices.push_back(converted);
    }
    std::vector<float> out(2 * kFrames);
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v)
        {
            const float left = 0.4f * (1.0f - static_cast<float>(v) / kVoices);
            const float right = 0.4f * static_cast<float>(v) / kVoices;
            const float* in = voices[v].data();
            for (unsigned int k = 0; k < kFrames; ++k)
            {
                out[2 * k] += in[k] * left;
                out[2 * k + 1] += in[k] * right;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    const double seconds = static_cast<double>(kFrames) / 48000.0;
    state.counters["realtime"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * kFrames * kVoices);
}
BENCHMARK(BM_PlainSumOfConvertedVoices);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    return RunInterleavedBenchmarks(argc, argv);
}
