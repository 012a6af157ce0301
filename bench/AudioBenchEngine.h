/*
 * Brings the engine up step by step, writes a sample bank to disk and loads a clip from it. The
 * steps depend on their order: classes are registered before objects are produced, the bank file
 * is closed before the clip reads it, and the manager is awake before the clip loads.
 */
#pragma once
// The audio benchmarks' engine: the engine's classes, an audio manager mixing
// in pull mode and one loaded one-second mono clip (PCM16, 44.1 kHz) whose
// bank lies in a scratch folder made the current directory, removed at exit.
// Any failure aborts: a benchmark without its engine measures nothing.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

struct AudioBenchEngine
{
    AudioManager* audio = nullptr;
    AudioClip* clip = nullptr;
};

inline AudioBenchEngine StartAudioBenchEngine()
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

    // mkdtemp rewrites this array in place, so a second call in the same process finds no
    // placeholder and aborts. Being static, it can also be used by the exit handler without a
    // capture.
    static char folder[] = "/tmp/tavix_bench_audio_XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0)
        std::abort();
    std::atexit([] { std::filesystem::remove_all(folder); });
    SampleBanks::BankSample sample;
    sample.channels = 1;
    sample.rate = 44100;
    // Two bytes for each of 44100 samples, 88200 in all; every sample is 0x1010, so the signal is
    // constant but not zero.
    sample.data.assign(2 * 44100, 0x10);
    std::vector<unsigned char> bank;
    SampleBanks::WriteSampleBank(SampleBanks::BankOptions(), {sample}, &bank);
    FILE* file = std::fopen("clip.bank", "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(bank.data(), 1, bank.size(), file);
    std::fclose(file);

    AudioBenchEngine engine;
    // Set before the manager is produced and woken, so that it is in place for both.
    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
    engine.audio = static_cast<AudioManager*>(Object::Produce(kClassAudioManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kAudioManager, engine.audio);
    engine.audio->AwakeFromLoad(0);
    engine.clip = static_cast<AudioClip*>(
        Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // These must agree with the bank: 44100 samples at 44100 Hz make 1.0 s.
    engine.clip->m_Frequency = 44100;
    engine.clip->m_Channels = 1;
    engine.clip->m_Length = 1.0f;
    // The relative name works because the scratch folder is the current directory.
    engine.clip->m_Resource = {"clip.bank", 0, bank.size()};
    engine.clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (engine.clip->GetLoadState() != SoundHandle::Loaded)
        std::abort();
    return engine;
}
