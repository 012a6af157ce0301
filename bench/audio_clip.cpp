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
#include "bench/AudioBenchEngine.h"
#include "bench/InterleavedMain.h"

namespace
{
AudioManager* s_Audio = nullptr;
AudioClip* s_Clip = nullptr;
// The engine, its audio manager and one loaded clip.
void SetUpClip()
{
    const AudioBenchEngine engine = StartAudioBenchEngine();
    s_Audio = engine.audio;
    s_Clip = engine.clip;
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
