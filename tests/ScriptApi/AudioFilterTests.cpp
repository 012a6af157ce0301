// Script audio filters and script-filled clips over a pull-mode audio
// manager (48 kHz, blocks of 1024 frames, stereo) in the managed host: the
// read callback driven by hand and through the mix, the script buffer set,
// the source's and listener's hold on a filter's unit, a restart, the clip's
// PCM callbacks and the mixer thread's attachment to the runtime.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptBufferSet.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "tests/ScriptApi/ScriptFramesTest.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Frames, not samples: a stereo block holds 1024 * 2 = 2048 floats, the array length the script
// sees.
constexpr unsigned kBlock = 1024;

int ManagedInt(const char* className, const char* method)
{
    ScriptingInvocation invocation(ManagedTestClass(className), method);
    ScriptingException* exception = nullptr;
    return invocation.InvokeReturningInt(&exception);
}

int FilterLogInt(const char* method) { return ManagedInt("FilterLog", method); }
int ClipFeedInt(const char* method) { return ManagedInt("ClipFeed", method); }

void SetClipFeedValue(float value)
{
    ScriptingInvocation invocation(ManagedTestClass("ClipFeed"), "SetValue");
    invocation.Arguments().AddFloat(value);
    invocation.Invoke();
}

// Waits (up to 20 s, for a loaded machine) until the predicate holds.
template<class Predicate> bool WaitFor(Predicate predicate)
{
    // 2000 rounds of 10 ms make the 20 s. The predicate is asked once more at the end, so a change
    // during the last sleep still counts.
    for (int i = 0; i < 2000 && !predicate(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return predicate();
}

class AudioFilterTest : public ScriptFramesTest
{
protected:
    // Set in the constructor, so it already holds when the base fixture's SetUp runs.
    AudioFilterTest() { m_RecordRender = false; }

    void SetUp() override
    {
        // The base comes first because the calls below need the managed host. The two managed
        // classes keep their counts in static state, which would otherwise carry over from the
        // test before.
        ScriptFramesTest::SetUp();
        ScriptingInvocation(ManagedTestClass("FilterLog"), "Clear").Invoke();
        ScriptingInvocation(ManagedTestClass("ClipFeed"), "Clear").Invoke();
        CreateAudioModule();
        // The output type, the rate and the block size must all be set before AwakeFromLoad, after
        // which the FMOD system is expected to exist. The pull output lets a test decide when each
        // block is mixed.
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
        // The base fixture goes first, then the clips that are left, and the manager only after
        // them, since their sounds belong to its FMOD system.
        ScriptFramesTest::TearDown();
        std::vector<Object*> clips;
        // The clips are gathered into a list first, so destroying them doesn't disturb the search.
        Object::FindAllDerivedObjects(kClassSampleClip, clips, false);
        for (Object* clip : clips)
            Object::DestroySingleObject(clip);
        DestroyManager(ManagerContext::kAudioManager);
        // The override and the handler are static, so they are put back for whatever test runs
        // next.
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
        // The unit is the only thing the callback gets to find its filter by; the plugin data
        // stays null.
        FMOD_DSP_STATE state{reinterpret_cast<FMOD_DSP*>(behaviour->GetAudioFilterDSP()), nullptr};
        std::vector<float> in = input;
        // -7 is a value none of the filters produce from these inputs, so a sample the callback
        // left unwritten shows up.
        std::vector<float> out(input.size(), -7.0f);
        // The callback counts frames: 2048 floats over 2 channels are passed as 1024.
        EXPECT_EQ(FMOD_OK, AudioCustomFilter::readCallback(&state, in.data(), out.data(),
                                                           unsigned(input.size() / channels), channels, channels));
        return out;
    }

    static std::vector<float> Sine(unsigned frames)
    {
        std::vector<float> samples(frames * 2);
        // Samples are interleaved and i / 2 is the frame, so left and right are equal: samples 2
        // and 3 are both sin(0.05).
        for (unsigned i = 0; i < samples.size(); ++i)
            samples[i] = std::sin(float(i / 2) * 0.05f);
        return samples;
    }

    static std::vector<float> Pull(unsigned frames)
    {
        // Frames are asked for and two floats come back for each. Under the pull output, time
        // passes for the mix only through calls like this one.
        std::vector<float> out(frames * 2);
        EXPECT_EQ(FMOD_OK, GetAudioManager().GetFMODSystem()->pull(out.data(), frames));
        return out;
    }

    // A stereo 48 kHz clip of one second that the ClipFeed methods fill
    // (a stream, or a sample read whole when its sound is made).
    static AudioClip* MakeScriptClip(bool stream, const char* reader = "Read")
    {
        auto* clip = static_cast<AudioClip*>(
            Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        clip->m_Channels = 2;
        clip->m_Frequency = 48000;
        AudioClip::LegacyData* legacy = clip->CreateLegacyData();
        legacy->scriptCreated = 1;
        // 48000 samples per channel at 48000 Hz give the one second.
        legacy->lengthSamples = 48000;
        legacy->format = FMOD_SOUND_FORMAT_PCMFLOAT;
        legacy->streamFromScript = stream;
        // Without a reader the sound reads through the clip's own invokers.
        if (reader != nullptr)
        {
            // The 1 is the parameter count, so a method with the same name and another number of
            // parameters isn't taken.
            legacy->pcmReaderMethod = ScriptingFindMethod(ManagedTestClass("ClipFeed"), reader, 1);
            legacy->pcmSetPositionMethod = ScriptingFindMethod(ManagedTestClass("ClipFeed"), "SetPosition", 1);
        }
        // Everything above must be set by now, because the sound is made from these fields here.
        EXPECT_TRUE(clip->LoadSound());
        return clip;
    }

    static FMOD_SOUND* SoundOf(AudioClip* clip)
    {
        // Null when the clip has no sound instance; callers check this or rely on MakeScriptClip
        // having loaded it.
        SoundHandle::Instance* instance = clip->m_Sound.GetInstance();
        return instance != nullptr ? reinterpret_cast<FMOD_SOUND*>(instance->m_Sound) : nullptr;
    }

    // The first sample of a block mixed after a few frames' audio updates
    // (a stream's play waits for its first piece, which the mix reads).
    static float Heard()
    {
        // Three rounds of updates and a block let plays, stops and streams settle; the left sample
        // of the first frame of a fourth block is returned. One call therefore moves the mix on by
        // 4 * 1024 = 4096 frames, about 85 ms.
        for (int frame = 0; frame < 3; ++frame)
        {
            GetAudioManager().Update();
            GetSoundManager()->Update();
            Pull(kBlock);
        }
        return Pull(kBlock)[0];
    }

    static AudioSource* AddSource(GameObject& go)
    {
        AudioSource* source = static_cast<AudioSource*>(AddComponent(go, kClassAudioSource));
        // Play on awake is off, so a source starts only when the test says so.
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
    // Compared exactly, not nearly: a block passed through must be the same floats.
    EXPECT_EQ(Read(halving, sine), sine);
    EXPECT_EQ(FilterLogInt("CallCount"), 1);

    // Throwing: logged once per block, the script's writes dropped.
    MonoBehaviour* throwing = AddFilter("ThrowingFilter");
    LogCapture capture;
    EXPECT_EQ(Read(throwing, sine), sine);
    EXPECT_EQ(Read(throwing, sine), sine);
    EXPECT_EQ(capture.Count("filter failed"), 2);
    // The count runs over all filters and includes calls that threw: 1 from the halving filter, 0
    // while it was disabled, 2 here.
    EXPECT_EQ(FilterLogInt("CallCount"), 3);
}

TEST_F(AudioFilterTest, TheFilterArrayFitsOneStereoBlockAndOtherSizesGetTheirOwn)
{
    ScriptBufferSet& buffers = GetAudioManager().GetScriptBufferSet();
    // 2048 is one full block, 1024 frames of two channels. Asking twice must give the same array,
    // because the mixer would otherwise allocate managed memory for each block.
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
    // The second full block is what makes the same-array check meaningful, as the first has no
    // earlier array to compare with.
    Read(filter, Sine(kBlock));
    EXPECT_EQ(FilterLogInt("LastLength"), 2048);
    EXPECT_EQ(FilterLogInt("LastWasSameArray"), 1);
    // 512 frames of two channels, so 1024 floats. The shared array would be too long, and the
    // script is expected to get a different one.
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
    // The update comes between the play and the pull, so the source's start has reached the mix
    // before the block is read.
    GetAudioManager().Update();
    const std::vector<float> mix = Pull(kBlock);
    EXPECT_FLOAT_EQ(mix[0], 0.25f);
    // First and last sample are both checked, so the filter must be heard from the start of the
    // block to its end.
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
    // Only the behaviour is destroyed; the source lives on and must no longer count as playing.
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioFilterTest, AListenerAndASourceOnOneObjectLeaveTheUnitWithWhicheverTookItFirst)
{
    GameObject* go = nullptr;
    MonoBehaviour* filter = AddFilter("ConstantFilter", &go);
    // The listener is added before any play, so it already holds the unit when the source asks for
    // it.
    AddComponent(*go, kClassAudioListener);
    AudioSource* source = AddSource(*go);
    LogCapture capture;
    source->Play(0.0);
    EXPECT_EQ(capture.CountMessages(kAudioFilterOwnerConflict), 1);
    EXPECT_FALSE(source->IsPlaying());
    auto* custom = static_cast<AudioCustomFilter*>(filter->GetAudioFilter());
    // Both sides are checked: the refused source left no trace, and the listener kept its hold.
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
    // The capture is still the one from the first half, so its one warning is included and at
    // least one more must come from here. The exact number isn't fixed because the listener looks
    // more than once.
    EXPECT_GE(capture.CountMessages(kAudioFilterOwnerConflict), 2);
    EXPECT_EQ(secondCustom->m_UsingListener, nullptr);

    // Stopping gives the unit back.
    player->Stop(true);
    // The listener was refused earlier, so after the stop the source's hold is expected to be
    // gone.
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
    // This behaviour stays enabled while its unit is bypassed, so the restart can't work the
    // bypass out from the enabled flag; it has to carry over the unit's own setting.
    static_cast<FMOD::DSP*>(forced->GetAudioFilterDSP())->setBypass(true);
    AddComponent(*go, kClassAudioListener);

    GetAudioManager().ShutdownReinitialize();
    auto bypassOf = [](MonoBehaviour* behaviour) {
        bool bypass = false;
        // The unit is fetched again after the restart, since a pointer kept from before would
        // belong to the old FMOD system.
        auto* dsp = static_cast<FMOD::DSP*>(behaviour->GetAudioFilterDSP());
        EXPECT_NE(dsp, nullptr);
        // EXPECT_NE lets the test go on after a failure, so the pointer still needs its own check.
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
        // Play(System.UInt64): the parameterless overload shares the name.
        ScriptingInvocation invocation(
            ScriptingFindMethod(FindScriptingClass("TavixEngine.dll", "TavixEngine", "AudioSource"), "Play", 1));
        invocation.object = GetOrCreateScriptingWrapper(source);
        invocation.Arguments().AddInt64(int64_t(delay));
        // The capture covers this one call, so each use of the lambda counts only its own
        // warnings.
        LogCapture capture;
        invocation.Invoke();
        return capture.CountMessages(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
    };
    EXPECT_EQ(play(0), 0);
    EXPECT_TRUE(source->IsPlaying());
    GetAudioManager().Update();
    // A delay of 0 goes through the same overload but must neither warn nor schedule a start.
    EXPECT_FALSE(source->HasScheduledStartDelay());

    source->Stop(true);
    // The delay is counted at 44100 samples a second while the mix runs at 48000: 44100 * 48000 /
    // 44100 = 48000, one second either way.
    EXPECT_EQ(play(44100), 1);
    // Read before the update that schedules the start. Nothing is pulled in between, so the update
    // works from this same clock.
    const uint64_t clockAtUpdate = GetAudioManager().GetDSPClock();
    GetAudioManager().Update();
    ASSERT_TRUE(source->HasScheduledStartDelay());
    unsigned hi = 0, lo = 0;
    FMOD::Channel* channel = source->GetMainChannel()->m_FMODChannel;
    ASSERT_EQ(FMOD_OK, channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo));
    // FMOD hands the 64-bit clock out as two 32-bit halves; the high one is widened before the
    // shift so that its bits aren't lost.
    EXPECT_EQ((uint64_t(hi) << 32) | lo, clockAtUpdate + 48000);
}

TEST_F(AudioFilterTest, AScriptFilledClipIsHeardThroughTheMixAndItsSourcesFilterHalvesIt)
{
    SetClipFeedValue(0.5f);
    // Both kinds must sound alike, though a stream is filled as it plays and a sample when its
    // sound is made.
    for (bool stream : {true, false})
    {
        SCOPED_TRACE(stream ? "stream" : "sample");
        AudioClip* clip = MakeScriptClip(stream);
        AudioSource* plain = AddSource(*CreateGameObjectWithComponents("plain", "Transform", nullptr));
        plain->SetAudioClip(clip);
        plain->Play(0.0);
        EXPECT_FLOAT_EQ(Heard(), 0.5f);
        EXPECT_GT(ClipFeedInt("ReadCount"), 0);
        // Stopped before the filtered source starts, or the two would add up to 0.5 + 0.25 in the
        // mix.
        plain->Stop(true);

        GameObject* go = nullptr;
        AddFilter("HalvingFilter", &go);
        AudioSource* filtered = AddSource(*go);
        filtered->SetAudioClip(clip);
        filtered->Play(0.0);
        // The clip's 0.5 halved once by the script. The same clip gave 0.5 without a filter, so
        // the difference is the filter's.
        EXPECT_FLOAT_EQ(Heard(), 0.25f);
        filtered->Stop(true);
        EXPECT_FLOAT_EQ(Heard(), 0.0f);
    }
}

TEST_F(AudioFilterTest, StoppingOnlyTheMainChannelLeavesTheFiltersOnTheOneShots)
{
    SetClipFeedValue(0.5f);
    AudioClip* clip = MakeScriptClip(false);
    GameObject* go = nullptr;
    AddFilter("HalvingFilter", &go);
    AudioSource* source = AddSource(*go);
    source->SetAudioClip(clip);
    source->Play(0.0);
    source->PlayOneShot(clip, 1.0f);
    // Main channel and one-shot are both filtered and add up: 0.5 * 0.5 + 0.5 * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(Heard(), 0.5f);

    // false stops the main channel only. The one-shot is left, still halved: 0.25, where an
    // unfiltered one would give 0.5.
    source->Stop(false);
    EXPECT_FLOAT_EQ(Heard(), 0.25f);
    // Taken after the last audible block, so that any later call of the filter shows as a higher
    // count.
    const int calls = FilterLogInt("CallCount");
    EXPECT_GT(calls, 0);

    // With the one-shots the filters go: nothing is heard or filtered.
    source->Stop(true);
    EXPECT_FLOAT_EQ(Heard(), 0.0f);
    EXPECT_EQ(FilterLogInt("CallCount"), calls);
}

TEST_F(AudioFilterTest, TheClipsPCMCallbacksCallItsScriptMethods)
{
    SetClipFeedValue(0.75f);
    AudioClip* clip = MakeScriptClip(true);
    FMOD_SOUND* sound = SoundOf(clip);
    ASSERT_NE(sound, nullptr);
    std::vector<float> buffer(16, -7.0f);
    // FMOD gives the length in bytes, 16 * 4 = 64, while the script must see an array of 16
    // floats.
    EXPECT_EQ(FMOD_OK, AudioClip::ScriptPCMReadCallback(sound, buffer.data(), 16 * sizeof(float)));
    EXPECT_EQ(buffer, std::vector<float>(16, 0.75f));
    EXPECT_EQ(ClipFeedInt("LastLength"), 16);
    // The third argument is the position, in PCM samples as the last one says; it must reach the
    // script unchanged.
    EXPECT_EQ(FMOD_OK, AudioClip::ScriptPCMSetPositionCallback(sound, 0, 1234, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(ClipFeedInt("LastPosition"), 1234);

    // A reader that throws is logged for the clip and leaves the buffer.
    AudioClip* throwing = MakeScriptClip(true, "ThrowingRead");
    std::fill(buffer.begin(), buffer.end(), -7.0f);
    LogCapture capture;
    // A throwing reader still answers FMOD_OK, so the stream goes on. Only the log and the
    // untouched buffer tell of the failure.
    EXPECT_EQ(FMOD_OK, AudioClip::ScriptPCMReadCallback(SoundOf(throwing), buffer.data(), 16 * sizeof(float)));
    EXPECT_EQ(buffer, std::vector<float>(16, -7.0f));
    EXPECT_EQ(capture.Count("reader failed"), 1);
}

TEST_F(AudioFilterTest, PCMCallbacksWithoutAScriptFilledClipFailWithTheirCodes)
{
    // A user stream whose clip has no legacy record, and a sound naming no clip.
    auto* plain = static_cast<AudioClip*>(
        Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    FMOD_CREATESOUNDEXINFO exinfo{};
    // FMOD checks this size to know which layout of the structure it was given, so it must be set.
    exinfo.cbsize = sizeof(exinfo);
    exinfo.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    exinfo.defaultfrequency = 48000;
    exinfo.numchannels = 2;
    // In bytes: 48000 frames of two 4-byte floats, one second.
    exinfo.length = 48000 * 8;
    exinfo.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
    exinfo.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
    SoundHandle handle;
    ASSERT_EQ(FMOD_OK, GetSoundManager()->CreateSoundInternal("plain", FMOD_OPENUSER | FMOD_CREATESTREAM, &exinfo,
                                                              handle, 0, plain));
    FMOD_SOUND* nonLegacy = reinterpret_cast<FMOD_SOUND*>(handle.GetInstance()->m_Sound);
    float sample = -7.0f;
    struct Case
    {
        FMOD_SOUND* sound;
        int logged;
    };
    // The error codes are the same for both; only the sound that leads to a clip logs, once for
    // each callback.
    for (const Case& c : {Case{nonLegacy, 1}, Case{nullptr, 0}})
    {
        LogCapture capture;
        EXPECT_EQ(FMOD_ERR_FILE_EOF, AudioClip::ScriptPCMReadCallback(c.sound, &sample, sizeof(sample)));
        EXPECT_EQ(FMOD_ERR_FILE_COULDNOTSEEK,
                  AudioClip::ScriptPCMSetPositionCallback(c.sound, 0, 0, FMOD_TIMEUNIT_PCM));
        EXPECT_EQ(capture.CountMessages("Trying to call static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND "
                                        "*, void *, unsigned int) on non-legacy AudioClip!"),
                  c.logged);
        EXPECT_EQ(capture.CountMessages("Trying to call static FMOD_RESULT "
                                        "AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, "
                                        "FMOD_TIMEUNIT) on non-legacy AudioClip!"),
                  c.logged);
    }
    // Both failed reads were given this one sample, and neither may write to it.
    EXPECT_EQ(sample, -7.0f);
    // The handle is local to this test, so its sound is released here, while the audio manager
    // still exists.
    handle.Release();
}

TEST_F(AudioFilterTest, ScriptLengthIsTheStoredLengthOrTheScriptFilledSoundsLength)
{
    auto length = [](AudioClip* clip) {
        ScriptingInvocation invocation("TavixEngine.dll", "TavixEngine", "AudioClip", "get_length");
        invocation.object = GetOrCreateScriptingWrapper(clip);
        ScriptingObject* boxed = invocation.Invoke();
        return boxed != nullptr ? *static_cast<float*>(ScriptingObjectUnbox(boxed)) : -1.0f;
    };
    auto* asset = static_cast<AudioClip*>(
        Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    asset->m_Length = 0.1f;
    // Exact equality, because a stored length must come back as the same float, without being
    // worked out from samples and rate.
    EXPECT_EQ(length(asset), 0.1f);
    // Nothing is stored in m_Length by MakeScriptClip, so the 1 s must come from the sound: 48000
    // samples at 48000 Hz.
    EXPECT_FLOAT_EQ(length(MakeScriptClip(true)), 1.0f);
}

TEST_F(AudioFilterTest, AThreadedOutputsMixerAttachesOnceAndLeavesTheRuntimeWhenTheOutputCloses)
{
    // The runtime has four attachment slots for such threads: a mixer that
    // kept its slot past its output would leave none after four restarts.
    GameObject* go = nullptr;
    AddFilter("ConstantFilter", &go);
    AudioSource* source = AddSource(*go);
    // This output mixes on a thread of its own, so blocks come without Pull. The override only
    // takes effect at the restart inside the loop.
    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_NOSOUND);
    // Six rounds are more than the four slots, so one slot kept in each round would run out before
    // the end.
    for (int restart = 0; restart < 6; ++restart)
    {
        SCOPED_TRACE(restart);
        GetAudioManager().ShutdownReinitialize();
        // Cleared after the restart, so the calls waited for come from the new output's mixer and
        // not from the one before.
        ScriptingInvocation(ManagedTestClass("FilterLog"), "Clear").Invoke();
        source->Stop(true);
        source->Play(0.0);
        GetAudioManager().Update();
        // The mixer runs at its own pace, so the test waits instead of counting blocks. Three
        // calls show that the thread goes on working after the one that attached it.
        ASSERT_TRUE(WaitFor([] { return FilterLogInt("CallCount") >= 3; }));
    }
    source->Stop(true);
    // Back to the pull output with a restart of its own, so the threaded mixer is gone before
    // TearDown begins.
    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
    GetAudioManager().ShutdownReinitialize();
}

TEST_F(AudioFilterTest, AScriptFilledClipReadsThroughItsOwnReaderWhileAScriptPlaysIt)
{
    // No reader stored: the sound reads through the clip's own invoker,
    // which calls the script's m_PcmReader.
    AudioClip* clip = MakeScriptClip(true, nullptr);
    // The reader is given to the clip after its sound was made, so the stream has to look it up
    // when it reads and not when it loads.
    ScriptingInvocation feed(ManagedTestClass("AudioPlayProbe"), "FeedConstant");
    feed.Arguments().AddObject(GetOrCreateScriptingWrapper(clip));
    feed.Arguments().AddFloat(0.5f);
    feed.Invoke();
    AudioSource* source = AddSource(*CreateGameObjectWithComponents("speaker", "Transform", nullptr));
    source->SetAudioClip(clip);

    auto script = [&](const char* method) {
        ScriptingInvocation invocation(ManagedTestClass("AudioPlayProbe"), method);
        invocation.Arguments().AddObject(GetOrCreateScriptingWrapper(source));
        ScriptingObject* result = invocation.Invoke();
        // The managed methods answer with text; a null result becomes an empty string, which fails
        // the comparisons below without a crash.
        return result != nullptr ? ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(result)) : "";
    };
    EXPECT_EQ(script("Play"), "playing");
    // The constant the managed reader was given arrives unchanged, as no filter sits on this
    // source.
    EXPECT_FLOAT_EQ(Heard(), 0.5f);
    EXPECT_EQ(script("Stop"), "stopped");
    EXPECT_FLOAT_EQ(Heard(), 0.0f);
}
