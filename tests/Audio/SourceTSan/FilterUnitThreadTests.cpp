// Script filter units made, enabled, disabled and released by the main
// thread while another thread mixes through them: the read callback goes by
// the enable its filter was last given, and a unit's release waits for a
// read in progress (the System's lock), so no read reaches a freed filter.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
TEST(FilterUnitThreads, UnitsComeAndGoAndTurnOnAndOffWhileTheMixReadsThem)
{
    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
    AudioManager* audio =
        static_cast<AudioManager*>(Object::Produce(kClassAudioManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kAudioManager, audio);
    audio->AwakeFromLoad(0);
    FMOD::System* system = audio->GetFMODSystem();
    ASSERT_NE(nullptr, system);
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    AudioModule module;

    GameObject* go = CreateGameObjectWithComponents("filter", "Transform", nullptr);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    go->AddComponentInternal(behaviour);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread mixer([&] {
        std::vector<float> out(2 * 256);
        while (!done.load())
        {
            system->pull(out.data(), 256);
            blocks.fetch_add(1);
        }
    });
    for (int i = 0; i < 300; ++i)
    {
        AudioCustomFilter* filter = TAVIX_NEW(AudioCustomFilter, kMemNewDelete)(behaviour);
        FMOD::DSP* dsp = filter->GetOrCreateDSP();
        ASSERT_NE(nullptr, dsp);
        ASSERT_EQ(FMOD_OK, master->addDSP(dsp, nullptr));
        module.SetScriptAudioFilterBypass(dsp, false);
        // The behaviour's own flag changes beside the reads; the filter is
        // told through the module, as the behaviour's enable tells it.
        behaviour->SetEnabled(i % 2 == 0);
        module.SetScriptAudioFilterBypass(dsp, i % 2 != 0);
        const int seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
        TAVIX_DELETE(filter, kMemNewDelete);
    }
    done.store(true);
    mixer.join();
    EXPECT_GE(blocks.load(), 600);

    DestroyObjectHighLevel(go);
    Object::DestroySingleObject(audio);
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_AUTODETECT);
}
}
