// Script audio filters over a pull-mode audio manager (48 kHz, blocks of
// 1024 frames, stereo) in the managed host: the read callback driven by hand
// and through the mix, the script buffer set, the source's and listener's
// hold on a filter's unit, and a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptBufferSet.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "tests/ScriptApi/ScriptFramesTest.h"
#include "tests/Support/LogCapture.h"

namespace
{
constexpr unsigned kBlock = 1024;

int FilterLogInt(const char* method)
{
    ScriptingInvocation invocation(ManagedTestClass("FilterLog"), method);
    ScriptingException* exception = nullptr;
    return invocation.InvokeReturningInt(&exception);
}

class AudioFilterTest : public ScriptFramesTest
{
protected:
    AudioFilterTest() { m_RecordRender = false; }

    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        ScriptingInvocation(ManagedTestClass("FilterLog"), "Clear").Invoke();
        CreateAudioModule();
        AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
        AudioManager::SetConfigurationChangedHandler([](bool) {});
        ProduceManager<AudioManager>(ManagerContext::kAudioManager);
        AudioManager& audio = GetAudioManager();
        audio.m_SampleRate = 48000;
        audio.m_DSPBufferSize = int32_t(kBlock);
        audio.AwakeFromLoad(0);
        ASSERT_NE(audio.GetFMODSystem(), nullptr);
    }

    void TearDown() override
    {
        ScriptFramesTest::TearDown();
        DestroyManager(ManagerContext::kAudioManager);
        AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_AUTODETECT);
        AudioManager::SetConfigurationChangedHandler(nullptr);
        DestroyAudioModule();
    }

    // A filter behaviour enabled on a new active object (unit made and
    // un-bypassed by the enable).
    static MonoBehaviour* AddFilter(const char* className, GameObject** go = nullptr)
    {
        MonoBehaviour* behaviour = AddBehaviour(className, go);
        EXPECT_NE(behaviour->GetAudioFilterDSP(), nullptr);
        return behaviour;
    }

    // One block through the filter's read callback, as the mixer would.
    static std::vector<float> Read(MonoBehaviour* behaviour, const std::vector<float>& input, int channels = 2)
    {
        FMOD_DSP_STATE state{reinterpret_cast<FMOD_DSP*>(behaviour->GetAudioFilterDSP()), nullptr};
        std::vector<float> in = input;
        std::vector<float> out(input.size(), -7.0f);
        EXPECT_EQ(FMOD_OK, AudioCustomFilter::readCallback(&state, in.data(), out.data(),
                                                           unsigned(input.size() / channels), channels, channels));
        return out;
    }

    static std::vector<float> Sine(unsigned frames)
    {
        std::vector<float> samples(frames * 2);
        for (unsigned i = 0; i < samples.size(); ++i)
            samples[i] = std::sin(float(i / 2) * 0.05f);
        return samples;
    }

    static std::vector<float> Pull(unsigned frames)
    {
        std::vector<float> out(frames * 2);
        EXPECT_EQ(FMOD_OK, GetAudioManager().GetFMODSystem()->pull(out.data(), frames));
        return out;
    }

    static AudioSource* AddSource(GameObject& go)
    {
        AudioSource* source = static_cast<AudioSource*>(AddComponent(go, kClassAudioSource));
        source->SetPlayOnAwake(false);
        return source;
    }
};
}

TEST_F(AudioFilterTest, TheScriptProcessesEachBlockAndAFailedOrDisabledOnePassesThrough)
{
    const std::vector<float> sine = Sine(kBlock);
    MonoBehaviour* halving = AddFilter("HalvingFilter");
    const std::vector<float> halved = Read(halving, sine);
    for (size_t i = 0; i < sine.size(); ++i)
        ASSERT_FLOAT_EQ(halved[i], sine[i] * 0.5f) << i;
    EXPECT_EQ(FilterLogInt("LastChannels"), 2);

    // Disabled: the block as it came, the script not called.
    halving->SetEnabled(false);
    EXPECT_EQ(Read(halving, sine), sine);
    EXPECT_EQ(FilterLogInt("CallCount"), 1);

    // Throwing: logged once per block, the script's writes dropped.
    MonoBehaviour* throwing = AddFilter("ThrowingFilter");
    LogCapture capture;
    EXPECT_EQ(Read(throwing, sine), sine);
    EXPECT_EQ(Read(throwing, sine), sine);
    EXPECT_EQ(capture.Count("filter failed"), 2);
    EXPECT_EQ(FilterLogInt("CallCount"), 3);
}

TEST_F(AudioFilterTest, TheFilterArrayFitsOneStereoBlockAndOtherSizesGetTheirOwn)
{
    ScriptBufferSet& buffers = GetAudioManager().GetScriptBufferSet();
    ScriptingArray* block = buffers.GetFilterArray(2048);
    EXPECT_EQ(ScriptingArrayLength(block), 2048);
    EXPECT_EQ(buffers.GetFilterArray(2048), block);
    ScriptingArray* half = buffers.GetFilterArray(1024);
    EXPECT_NE(half, block);
    EXPECT_EQ(ScriptingArrayLength(half), 1024);
    EXPECT_EQ(ScriptingArrayLength(buffers.GetPCMArray(ScriptBufferSet::kPCMArrayLength)),
              ScriptBufferSet::kPCMArrayLength);

    // What the script sees: the shared array for every full block.
    MonoBehaviour* filter = AddFilter("HalvingFilter");
    Read(filter, Sine(kBlock));
    Read(filter, Sine(kBlock));
    EXPECT_EQ(FilterLogInt("LastLength"), 2048);
    EXPECT_EQ(FilterLogInt("LastWasSameArray"), 1);
    Read(filter, Sine(kBlock / 2));
    EXPECT_EQ(FilterLogInt("LastLength"), 1024);
    EXPECT_EQ(FilterLogInt("LastWasSameArray"), 0);
}

TEST_F(AudioFilterTest, ASourceWithoutAClipPlaysItsFilterAndCleanupReleasesTheUnitUntilTheNextPlay)
{
    GameObject* go = nullptr;
    MonoBehaviour* filter = AddFilter("ConstantFilter", &go);
    AudioSource* source = AddSource(*go);
    source->Play(0.0);
    GetAudioManager().Update();
    const std::vector<float> mix = Pull(kBlock);
    EXPECT_FLOAT_EQ(mix[0], 0.25f);
    EXPECT_FLOAT_EQ(mix[mix.size() - 1], 0.25f);
    EXPECT_TRUE(source->IsPlaying());

    // The source's clean-up releases the unit; asking without creating
    // gives none, the next play makes it again.
    source->Cleanup();
    EXPECT_EQ(filter->GetAudioFilterDSP(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
    source->Play(0.0);
    EXPECT_NE(filter->GetAudioFilterDSP(), nullptr);
    EXPECT_TRUE(source->IsPlaying());

    // Destroying the behaviour stops the source playing its unit.
    DestroyObjectWithChecks(filter, kDestroyWithChecks);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioFilterTest, AListenerAndASourceOnOneObjectLeaveTheUnitWithWhicheverTookItFirst)
{
    GameObject* go = nullptr;
    MonoBehaviour* filter = AddFilter("ConstantFilter", &go);
    AddComponent(*go, kClassAudioListener);
    AudioSource* source = AddSource(*go);
    LogCapture capture;
    source->Play(0.0);
    EXPECT_EQ(capture.CountMessages(kAudioFilterOwnerConflict), 1);
    EXPECT_FALSE(source->IsPlaying());
    auto* custom = static_cast<AudioCustomFilter*>(filter->GetAudioFilter());
    EXPECT_EQ(custom->m_PlayingSource, nullptr);
    EXPECT_NE(custom->m_UsingListener, nullptr);

    // The other order: the source plays the unit, a listener added later
    // warns and leaves it.
    GameObject* other = nullptr;
    MonoBehaviour* second = AddFilter("ConstantFilter", &other);
    AudioSource* player = AddSource(*other);
    player->Play(0.0);
    auto* secondCustom = static_cast<AudioCustomFilter*>(second->GetAudioFilter());
    EXPECT_EQ(secondCustom->m_PlayingSource, player);
    // (Its enable and the added-component message both look.)
    AddComponent(*other, kClassAudioListener);
    EXPECT_GE(capture.CountMessages(kAudioFilterOwnerConflict), 2);
    EXPECT_EQ(secondCustom->m_UsingListener, nullptr);

    // Stopping gives the unit back.
    player->Stop(true);
    EXPECT_EQ(secondCustom->m_PlayingSource, nullptr);
}

TEST_F(AudioFilterTest, ARestartGivesEachUnitItsBypassBack)
{
    GameObject* go = nullptr;
    MonoBehaviour* enabled = AddFilter("HalvingFilter", &go);
    MonoBehaviour* disabled = AddFilter("HalvingFilter");
    disabled->SetEnabled(false);
    // A bypass a script's owner set by hand survives too.
    MonoBehaviour* forced = AddFilter("HalvingFilter");
    static_cast<FMOD::DSP*>(forced->GetAudioFilterDSP())->setBypass(true);
    AddComponent(*go, kClassAudioListener);

    GetAudioManager().ShutdownReinitialize();
    auto bypassOf = [](MonoBehaviour* behaviour) {
        bool bypass = false;
        auto* dsp = static_cast<FMOD::DSP*>(behaviour->GetAudioFilterDSP());
        EXPECT_NE(dsp, nullptr);
        if (dsp != nullptr)
            dsp->getBypass(&bypass);
        return bypass;
    };
    EXPECT_FALSE(bypassOf(enabled));
    EXPECT_TRUE(bypassOf(disabled));
    EXPECT_TRUE(bypassOf(forced));
}

TEST_F(AudioFilterTest, ScriptPlayTakesItsSampleDelayAtTheOldRateAndWarnsOnlyForADelay)
{
    GameObject* go = nullptr;
    AddFilter("ConstantFilter", &go);
    AudioSource* source = AddSource(*go);
    auto play = [&](uint64_t delay) {
        ScriptingInvocation invocation("TavixEngine.dll", "TavixEngine", "AudioSource", "Play");
        invocation.object = GetOrCreateScriptingWrapper(source);
        invocation.Arguments().AddInt64(int64_t(delay));
        LogCapture capture;
        invocation.Invoke();
        return capture.CountMessages(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
    };
    EXPECT_EQ(play(0), 0);
    EXPECT_TRUE(source->IsPlaying());
    GetAudioManager().Update();
    EXPECT_FALSE(source->HasScheduledStartDelay());

    source->Stop(true);
    EXPECT_EQ(play(44100), 1);
    const uint64_t clockAtUpdate = GetAudioManager().GetDSPClock();
    GetAudioManager().Update();
    ASSERT_TRUE(source->HasScheduledStartDelay());
    unsigned hi = 0, lo = 0;
    FMOD::Channel* channel = source->GetMainChannel()->m_FMODChannel;
    ASSERT_EQ(FMOD_OK, channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo));
    EXPECT_EQ((uint64_t(hi) << 32) | lo, clockAtUpdate + 48000);
}
