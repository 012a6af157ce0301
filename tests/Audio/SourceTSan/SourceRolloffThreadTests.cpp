// The mixer thread asks every 3D channel's attenuation through the rolloff
// callback while the main thread moves the source and places its channels:
// the callback reads only the value each placement stores.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestEngine.h"

namespace
{
TEST(SourceRolloffThreads, MixerReadsAttenuationsWhileTheSourceMoves)
{
    char folder[] = "/tmp/tavix_source_tsan_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    ASSERT_EQ(0, chdir(folder));
    SampleBanks::BankSample sample;
    sample.channels = 1;
    sample.rate = 48000;
    // One second of 16-bit mono: 48000 samples of two bytes, each reading 0x1010, or 4112.
    sample.data.assign(2 * 48000, 0x10);
    std::vector<unsigned char> bank;
    ASSERT_TRUE(SampleBanks::WriteSampleBank(SampleBanks::BankOptions(), {sample}, &bank));
    FILE* file = std::fopen("tone.bank", "wb");
    std::fwrite(bank.data(), 1, bank.size(), file);
    std::fclose(file);

    LogCapture log;
    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
    AudioManager* audio =
        static_cast<AudioManager*>(Object::Produce(kClassAudioManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kAudioManager, audio);
    audio->AwakeFromLoad(0);
    AudioClip* clip = static_cast<AudioClip*>(
        Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    clip->m_Frequency = 48000;
    clip->m_Channels = 1;
    clip->m_Length = 1.0f;
    clip->m_Resource = {"tone.bank", 0, bank.size()};
    clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_EQ(SoundHandle::Loaded, clip->GetLoadState());

    GameObject* ear = CreateGameObjectWithComponents("ear", "Transform", "AudioListener", nullptr);
    GameObject* go = CreateGameObjectWithComponents("source", "Transform", nullptr);
    AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, kClassAudioSource));
    ASSERT_NE(nullptr, source);
    // A single key makes the curve 1 at every distance, so the channels are fully 3D and the mixer
    // has to ask for their attenuation.
    Keyframe full(0.0f, 1.0f);
    source->panLevelCustomCurve.Assign(&full, &full + 1);
    source->SetAudioClip(clip);
    // The clip's 48000 frames fill fewer than 188 blocks of 256 at its own rate, and the loop
    // below may outlast that. Looping keeps a channel sounding to the end.
    source->Loop = true;
    source->Play();
    // These add to the looping sound, so that one UpdateChannels call has several channels to
    // place.
    for (int i = 0; i < 4; ++i)
        source->PlayOneShot(clip, 0.5f);
    audio->Update();

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    // The lambda holds references to locals of the test, so the thread must be joined before any
    // of them goes.
    std::thread mixer([&] {
        std::vector<float> out(2 * 256);
        while (!done.load())
        {
            audio->GetFMODSystem()->pull(out.data(), 256);
            blocks.fetch_add(1);
        }
    });
    // Runs until both counts are met: at least 2000 moves and at least 50 mixed blocks. If the
    // mixer thread starts late, the moves simply go on, so the two threads are sure to overlap.
    for (int i = 0; i < 2000 || blocks.load() < 50; ++i)
    {
        // The position runs from 0 to 49 and jumps back, so the distance to the listener at the
        // origin differs on every pass and each placement has a new value to store.
        go->GetTransform().SetPosition(Vector3f(float(i % 50), 0.0f, 0.0f));
        source->UpdateChannels();
    }
    done.store(true);
    // The mixer uses the audio manager's system and reads what the channels hold, so it has to be
    // finished before anything below is destroyed.
    mixer.join();
    EXPECT_GE(blocks.load(), 50);

    DestroyObjectHighLevel(go);
    DestroyObjectHighLevel(ear);
    Object::DestroySingleObject(clip);
    Object::DestroySingleObject(audio);
    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_AUTODETECT);
    // The working directory is restored first, so that the process is not left inside a removed
    // folder.
    ASSERT_EQ(0, chdir(previous));
    std::filesystem::remove_all(folder);
}
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.fileSystem = true;
    return RunTestsInEngine(argc, argv, setup);
}
