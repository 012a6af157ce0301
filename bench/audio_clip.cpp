// AudioClip::CreateChannel on a loaded clip (a PCM16 bank sample, decoded on
// load) and the channel's stop, against the library's own playSound and stop
// on the same sound, same run, on a pull-mode System. Goal: the clip's play
// and release at most 2x the library's. The sound handle's own play and stop
// is measured beside them: the channel record's share.
//
// Runs interleaved, six times, aggregates only (bench/InterleavedMain.h).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "bench/InterleavedMain.h"

namespace
{
AudioManager* s_Audio = nullptr;
AudioClip* s_Clip = nullptr;
char s_Folder[] = "/tmp/tavix_bench_clip_XXXXXX";

// The engine's classes, an audio manager mixing in pull mode and one loaded
// clip whose bank lies in a scratch folder made the current directory.
void SetUpClip()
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
}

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

// The sound manager's part alone (the record and its library channel), to
// show what the clip itself adds.
void BM_HandleCreateChannelAndStop(benchmark::State& state)
{
    SoundHandle handle = s_Clip->m_Sound;
    for (auto _ : state)
    {
        SoundChannel channel = handle.CreateChannel(false);
        benchmark::DoNotOptimize(channel.GetSharedData());
        channel->Stop();
    }
}
BENCHMARK(BM_HandleCreateChannelAndStop);

void BM_LibraryPlaySoundAndStop(benchmark::State& state)
{
    FMOD::System* system = s_Audio->GetFMODSystem();
    FMOD::Sound* sound = s_Clip->m_Sound.GetInstance()->m_Sound;
    for (auto _ : state)
    {
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        benchmark::DoNotOptimize(channel);
        channel->stop();
    }
}
BENCHMARK(BM_LibraryPlaySoundAndStop);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    SetUpClip();
    return RunInterleavedBenchmarks(argc, argv);
}
