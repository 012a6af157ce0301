// AudioSource::PlayOneShot of a loaded clip (a PCM16 bank sample, decoded on
// load) followed by Stop(true), against AudioClip::CreateChannel of the same
// clip and the channel's stop alone, same run, on a pull-mode System. Goal:
// the source's one-shot at most 2x the clip's channel. The source's share is
// its record, the volume, loop, group and 3D pushes and the playing list.
//
// Also UpdateChannels of one source holding 16 one-shots against that of 16
// sources holding one each, same run. Goal: at most 1.2x (the volume goes to
// every channel once per update, not once per channel).
//
// Runs interleaved, six times, aggregates only (bench/InterleavedMain.h).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "bench/AudioBenchEngine.h"
#include "bench/InterleavedMain.h"

namespace
{
AudioManager* s_Audio = nullptr;
AudioClip* s_Clip = nullptr;
AudioSource* s_Source = nullptr;
constexpr int kChannels = 16;
AudioSource* s_Crowded = nullptr;
AudioSource* s_Singles[kChannels] = {};

// The engine, its audio manager and one loaded clip, and an enabled source on
// an active game object.
void SetUpSource()
{
    const AudioBenchEngine engine = StartAudioBenchEngine();
    s_Audio = engine.audio;
    s_Clip = engine.clip;

    GameObject* go = CreateGameObjectWithComponents("source", "Transform", nullptr);
    s_Source = static_cast<AudioSource*>(AddComponent(*go, kClassAudioSource));
    if (s_Source == nullptr || !s_Source->IsAddedToManager())
        std::abort();
    s_Source->SetPlayOnAwake(false);
    // Groups made once, as after the source's first play.
    s_Source->SetupGroups();

    // The update benchmarks' sources: nothing is mixed, so every channel
    // keeps playing.
    auto makeSource = [] {
        GameObject* go = CreateGameObjectWithComponents("source", "Transform", nullptr);
        AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, kClassAudioSource));
        source->SetPlayOnAwake(false);
        return source;
    };
    s_Crowded = makeSource();
    for (int i = 0; i < kChannels; ++i)
    {
        s_Crowded->PlayOneShot(s_Clip, 1.0f);
        s_Singles[i] = makeSource();
        s_Singles[i]->PlayOneShot(s_Clip, 1.0f);
    }
    if (s_Crowded->GetOneShotCount() != kChannels)
        std::abort();
}

void BM_SourcePlayOneShotAndStop(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Source->PlayOneShot(s_Clip, 0.5f);
        benchmark::DoNotOptimize(s_Source->GetOneShotCount());
        s_Source->Stop(true);
    }
}
BENCHMARK(BM_SourcePlayOneShotAndStop);

void BM_ClipCreateChannelAndStop(benchmark::State& state)
{
    for (auto _ : state)
    {
        SoundChannel channel = s_Clip->CreateChannel(false);
        benchmark::DoNotOptimize(channel.GetSharedData());
        channel->Stop();
    }
}
BENCHMARK(BM_ClipCreateChannelAndStop);

void BM_UpdateChannelsOneSourceSixteenOneShots(benchmark::State& state)
{
    for (auto _ : state)
        s_Crowded->UpdateChannels();
}
BENCHMARK(BM_UpdateChannelsOneSourceSixteenOneShots);

void BM_UpdateChannelsSixteenSourcesOfOne(benchmark::State& state)
{
    for (auto _ : state)
        for (AudioSource* source : s_Singles)
            source->UpdateChannels();
}
BENCHMARK(BM_UpdateChannelsSixteenSourcesOfOne);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    SetUpSource();
    return RunInterleavedBenchmarks(argc, argv);
}
