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
#include "bench/InterleavedMain.h"

namespace
{
AudioManager* s_Audio = nullptr;
AudioClip* s_Clip = nullptr;
AudioSource* s_Source = nullptr;
constexpr int kChannels = 16;
AudioSource* s_Crowded = nullptr;
AudioSource* s_Singles[kChannels] = {};
char s_Folder[] = "/tmp/tavix_bench_source_XXXXXX";

// The engine's classes, an audio manager mixing in pull mode, one loaded clip
// whose bank lies in a scratch folder made the current directory, and an
// enabled source on an active game object.
void SetUpSource()
{
    ExecuteRuntimeInitializations();
    CreateFileSystem();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();

    if (mkdtemp(s_Folder) == nullptr || chdir(s_Folder) != 0)
        std::abort();
    std::atexit([] { std::filesystem::remove_all(s_Folder); });
    SampleBanks::BankSample sample;
    sample.channels = 1;
    sample.rate = 44100;
    sample.data.assign(2 * 44100, 0x10);
    std::vector<unsigned char> bank;
    SampleBanks::WriteSampleBank(SampleBanks::BankOptions(), {sample}, &bank);
    FILE* file = std::fopen("clip.bank", "wb");
    std::fwrite(bank.data(), 1, bank.size(), file);
    std::fclose(file);

    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
    s_Audio = static_cast<AudioManager*>(Object::Produce(kClassAudioManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kAudioManager, s_Audio);
    s_Audio->AwakeFromLoad(0);
    s_Clip = static_cast<AudioClip*>(
        Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    s_Clip->m_Frequency = 44100;
    s_Clip->m_Channels = 1;
    s_Clip->m_Length = 1.0f;
    s_Clip->m_Resource = {"clip.bank", 0, bank.size()};
    s_Clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (s_Clip->GetLoadState() != SoundHandle::Loaded)
        std::abort();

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
