// The mix in pull mode: groups, units, resampling, delays, ends, voices, 3D.
#include <cmath>

#include "Runtime/Platform/FMOD/SoundLibraryJournal.h"
#include "tests/Platform/FMOD/SoundLibraryTestUtilities.h"

namespace
{
// The square root of one half: the gain a mono sound gets on each side when panned to the centre,
// so that the two sides' powers add up to 1. Stereo sounds in these tests come out without it.
constexpr float kCentre = 0.70710678f;

// Gives each test its own System in pull mode, where sound is mixed only as a test asks for
// frames; that is what makes exact samples and clock values possible. TearDown() runs even after a
// failed ASSERT has left the test body, so the System is released then too.
class SoundMixer : public ::testing::Test
{
protected:
    void SetUp() override { system = MakePullSystem(); }
    void TearDown() override { EXPECT_EQ(FMOD_OK, system->release()); }
    FMOD::System* system = nullptr;
};

// The length counts frames and the samples are interleaved, so the loop covers length x inchannels
// values; 256 stereo frames are 512 samples.
FMOD_RESULT HalveRead(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int inchannels, int)
{
    for (unsigned int i = 0; i < length * static_cast<unsigned int>(inchannels); ++i)
        out[i] = in[i] * 0.5f;
    return FMOD_OK;
}

// The description starts zeroed, so callbacks not set here are null, and snprintf cuts a long name
// to fit with its terminator. A null read is accepted and gives a unit that is only a node in the
// graph. The caller owns the unit and releases it.
FMOD::DSP* MakeUnit(FMOD::System* system, const char* name, FMOD_DSP_READCALLBACK read)
{
    FMOD_DSP_DESCRIPTION description{};
    snprintf(description.name, sizeof(description.name), "%s", name);
    description.read = read;
    FMOD::DSP* unit = nullptr;
    EXPECT_EQ(FMOD_OK, system->createDSP(&description, &unit));
    return unit;
}

// Walks interleaved stereo two samples at a time, so i / 2 is the frame named in a failure. ASSERT
// stops at the first wrong frame but returns only from this helper; the calling test goes on.
void ExpectEverySample(const std::vector<float>& out, float left, float right)
{
    for (size_t i = 0; i < out.size(); i += 2)
    {
        ASSERT_NEAR(left, out[i], 1e-5f) << "frame " << i / 2;
        ASSERT_NEAR(right, out[i + 1], 1e-5f) << "frame " << i / 2;
    }
}
}

// Group volumes multiply down the tree; a group's unit processes what the
// group mixes, its children included, unless bypassed.
TEST_F(SoundMixer, NestedGroupsMultiplyVolumesAndRunTheirUnits)
{
    FMOD::ChannelGroup *master = nullptr, *a = nullptr, *b = nullptr;
    ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    ASSERT_EQ(FMOD_OK, system->createChannelGroup("A", &a));
    ASSERT_EQ(FMOD_OK, system->createChannelGroup("B", &b));
    ASSERT_EQ(FMOD_OK, a->addGroup(b));
    ASSERT_EQ(FMOD_OK, a->setVolume(0.5f));
    ASSERT_EQ(FMOD_OK, b->setVolume(2.0f));
    ASSERT_EQ(FMOD_OK, master->setVolume(0.8f));
    // 16384 is 0.5 of full scale, and through A and the master it gives 0.5 x 0.5 x 0.8 = 0.2. The
    // sound in B starts at 0.25 and passes B, A and the master: 0.25 x 2 x 0.5 x 0.8 = 0.2.
    // Together they make 0.4, and muting B's channel leaves 0.2.
    FMOD::Channel* inA = PlayNow(system, MakeConstantSound(system, 16384, 48000, 2), a);
    FMOD::Channel* inB = PlayNow(system, MakeConstantSound(system, 8192, 48000, 2), b);
    (void)inA;

    ExpectEverySample(Pull(system, 256), 0.4f, 0.4f);
    ASSERT_EQ(FMOD_OK, inB->setMute(true));
    ExpectEverySample(Pull(system, 256), 0.2f, 0.2f);
    ASSERT_EQ(FMOD_OK, inB->setMute(false));

    FMOD::DSP* halve = MakeUnit(system, "halve", HalveRead);
    // The unit sits on A but also halves what B feeds into A, so the whole 0.4 drops to 0.2. If it
    // took A's own channel alone, the sum would be 0.3.
    ASSERT_EQ(FMOD_OK, a->addDSP(halve, nullptr));
    ExpectEverySample(Pull(system, 256), 0.2f, 0.2f);
    ASSERT_EQ(FMOD_OK, halve->setBypass(true));
    ExpectEverySample(Pull(system, 256), 0.4f, 0.4f);
    // Moving B under the master leaves A's unit and volume behind.
    ASSERT_EQ(FMOD_OK, halve->setBypass(false));
    // addGroup moves B and leaves no second link to A. A's sound is now 0.5 x 0.5 (unit) x 0.5 x
    // 0.8 = 0.1, and B's is 0.25 x 2 x 0.8 = 0.4.
    ASSERT_EQ(FMOD_OK, master->addGroup(b));
    ExpectEverySample(Pull(system, 256), 0.1f + 0.4f, 0.1f + 0.4f);
    ASSERT_EQ(FMOD_ERR_INVALID_PARAM, b->addGroup(master)); // a loop
    ASSERT_EQ(FMOD_OK, halve->release());
}

// The graph the audio manager walks: addDSP puts the unit between the head
// and the head's former inputs; the master head feeds the root.
TEST_F(SoundMixer, AddDSPInsertsBelowTheHead)
{
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    FMOD::DSP *head = nullptr, *formerInput = nullptr, *root = nullptr;
    ASSERT_EQ(FMOD_OK, master->getDSPHead(&head));
    ASSERT_EQ(FMOD_OK, head->getInput(0, &formerInput, nullptr));
    ASSERT_EQ(FMOD_OK, head->getOutput(0, &root, nullptr));

    FMOD::DSP* first = MakeUnit(system, "first", nullptr);
    FMOD::DSP* second = MakeUnit(system, "second", nullptr);
    // Each unit goes in directly below the head, so the later one ends up on top: head, second,
    // first, former input. The head keeps a single input throughout.
    ASSERT_EQ(FMOD_OK, master->addDSP(first, nullptr));
    ASSERT_EQ(FMOD_OK, master->addDSP(second, nullptr));
    FMOD::DSP *input = nullptr, *below = nullptr, *bottom = nullptr;
    int headInputs = 0;
    ASSERT_EQ(FMOD_OK, head->getNumInputs(&headInputs));
    EXPECT_EQ(1, headInputs);
    ASSERT_EQ(FMOD_OK, head->getInput(0, &input, nullptr));
    ASSERT_EQ(FMOD_OK, input->getInput(0, &below, nullptr));
    ASSERT_EQ(FMOD_OK, below->getInput(0, &bottom, nullptr));
    EXPECT_EQ(second, input);
    EXPECT_EQ(first, below);
    EXPECT_EQ(formerInput, bottom);
    char name[32];
    // Results the caller does not want may be passed as null.
    ASSERT_EQ(FMOD_OK, second->getInfo(name, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("second", name);

    // remove() closes the gap; a unit added to the root's inputs is mixed.
    ASSERT_EQ(FMOD_OK, second->remove());
    ASSERT_EQ(FMOD_OK, head->getInput(0, &input, nullptr));
    EXPECT_EQ(first, input);
    int rootInputs = 0;
    ASSERT_EQ(FMOD_OK, root->getNumInputs(&rootInputs));
    EXPECT_EQ(1, rootInputs);
    // The head already draws on this unit through first, so taking the head as its input would
    // close a circle that the mix could not finish.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, bottom->addInput(head, nullptr)); // a loop
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, head->release());                 // the group's own
    // second has been taken out of the graph by now, while first is still linked below the head;
    // release accepts both.
    EXPECT_EQ(FMOD_OK, second->release());
    EXPECT_EQ(FMOD_OK, first->release());
    EXPECT_EQ(FMOD_ERR_UNSUPPORTED, system->createDSPByType(1, &first));
}

// Linear resampling: a 24 kHz ramp doubles its frames; at 48 kHz it plays as is.
TEST_F(SoundMixer, ResamplesLinearly)
{
    // Sample i holds 2 x i. At 24 kHz in a 48 kHz mix, output frame k reads source position k / 2,
    // which gives the value k. Frame 3 reads position 1.5, halfway between 2 and 4, so a resampler
    // that took the nearest sample would miss by 1 on odd frames. The largest value, 8190, still
    // fits 16 bits.
    std::vector<int16_t> ramp(4096);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(2 * i);
    FMOD::Sound* sound = MakeRawSound(system, ramp, 1, 24000, FMOD_SOUND_FORMAT_PCM16);
    FMOD::Channel* channel = PlayNow(system, sound);
    std::vector<float> out = Pull(system, 256);
    for (int k = 0; k < 256; ++k)
    {
        ASSERT_NEAR(k * kCentre, out[2 * k] * 32768.0f, 1e-3f) << k;
        ASSERT_NEAR(k * kCentre, out[2 * k + 1] * 32768.0f, 1e-3f) << k;
    }
    // The first pull left the channel 128 source frames in, so it is rewound before the rate
    // changes. From there one source frame goes to each output frame: frame k holds 2 x k, and the
    // position ends at 256.
    ASSERT_EQ(FMOD_OK, channel->setPosition(0, FMOD_TIMEUNIT_PCM));
    ASSERT_EQ(FMOD_OK, channel->setFrequency(48000.0f));
    out = Pull(system, 256);
    for (int k = 0; k < 256; ++k)
        ASSERT_NEAR(2 * k * kCentre, out[2 * k] * 32768.0f, 1e-3f) << k;
    unsigned int position = 0;
    ASSERT_EQ(FMOD_OK, channel->getPosition(&position, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(256u, position);
}

// Delays act on their exact sample of the DSP clock.
TEST_F(SoundMixer, DelaysActOnTheirSample)
{
    FMOD::Sound* sound = MakeConstantSound(system, 16384, 48000, 2);
    FMOD::Channel* started = nullptr;
    // Started paused so that the delay is in place before the first sample can be mixed. The clock
    // is passed as its high and low 32 bits.
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &started));
    ASSERT_EQ(FMOD_OK, started->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 1000));
    ASSERT_EQ(FMOD_OK, started->setPaused(false));
    std::vector<float> all;
    // Four blocks of 256 cover clocks 0 to 1023. The start at 1000 is frame 232 of the last block,
    // so the sound has to begin inside a block and not at its edge.
    for (int block = 0; block < 4; ++block)
    {
        const std::vector<float> out = Pull(system, 256);
        all.insert(all.end(), out.begin(), out.end());
    }
    for (int k = 0; k < 1024; ++k)
        ASSERT_FLOAT_EQ(k < 1000 ? 0.0f : 0.5f, all[2 * k]) << k;
    // hi starts at 1 so that the 0 read back must have been written by the call.
    unsigned int hi = 1, lo = 0;
    ASSERT_EQ(FMOD_OK, system->getDSPClock(&hi, &lo));
    EXPECT_EQ(0u, hi);
    EXPECT_EQ(1024u, lo);
    ASSERT_EQ(FMOD_OK, started->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo));
    EXPECT_EQ(1000u, lo);

    // A pause clock pauses there, an end clock ends there.
    ASSERT_EQ(FMOD_OK, started->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, 0, 1024 + 100));
    // This block begins at clock 1024, so the pause at 1124 silences frame 100, and frame 99 is
    // the last one heard. The clock runs on through the pause: the next block begins at 1280, and
    // an end at 1290 falls on its frame 10.
    std::vector<float> out = Pull(system, 256);
    EXPECT_FLOAT_EQ(0.5f, out[2 * 99]);
    EXPECT_FLOAT_EQ(0.0f, out[2 * 100]);
    bool paused = false;
    ASSERT_EQ(FMOD_OK, started->getPaused(&paused));
    EXPECT_TRUE(paused);
    ASSERT_EQ(FMOD_OK, started->setPaused(false));
    ASSERT_EQ(FMOD_OK, started->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 1280 + 10));
    out = Pull(system, 256);
    EXPECT_FLOAT_EQ(0.5f, out[2 * 9]);
    EXPECT_FLOAT_EQ(0.0f, out[2 * 10]);
    bool playing = true;
    // The channel already answers that it has stopped, with no update() in between.
    ASSERT_EQ(FMOD_OK, started->isPlaying(&playing));
    EXPECT_FALSE(playing);
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, started->setDelay(FMOD_DELAYTYPE_END_MS, 0, 1));
}

namespace
{
// Holds the user data of ended channels in callback order. It is shared by the tests that use
// RecordEnd, so each clears it first.
std::vector<void*> g_Ended;
FMOD_RESULT RecordEnd(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    void* userData = nullptr;
    // The handle is still valid inside its callback.
    EXPECT_EQ(FMOD_OK, reinterpret_cast<FMOD::Channel*>(channel)->getUserData(&userData));
    if (type == FMOD_CHANNEL_CALLBACKTYPE_END)
        g_Ended.push_back(userData);
    return FMOD_OK;
}
}

// A sound ends after its frames; its callback runs in the next update, or
// inside stop; the ended channel then answers 36.
TEST_F(SoundMixer, EndCallbacksRunInUpdateAndStop)
{
    // Each channel has its own tag, and the tag's address in g_Ended shows which one ended and in
    // what order.
    g_Ended.clear();
    int tagA = 0, tagB = 0;
    FMOD::Sound* sound = MakeConstantSound(system, 16384, 1000, 1);
    FMOD::Channel* ending = PlayNow(system, sound);
    FMOD::Channel* stopped = PlayNow(system, sound);
    ASSERT_EQ(FMOD_OK, ending->setUserData(&tagA));
    ASSERT_EQ(FMOD_OK, ending->setCallback(RecordEnd));
    ASSERT_EQ(FMOD_OK, stopped->setUserData(&tagB));
    ASSERT_EQ(FMOD_OK, stopped->setCallback(RecordEnd));

    // Both sounds have 1000 frames and run out inside this pull, yet no callback comes from the
    // mix itself. The one for stopped runs inside stop(), and the one for ending waits for
    // update().
    std::vector<float> out = Pull(system, 1024);
    EXPECT_GT(out[2 * 999], 0.0f);
    // Only the stopped channel's half is left after frame 1000.
    ASSERT_EQ(FMOD_OK, stopped->stop());
    ASSERT_EQ(1u, g_Ended.size());
    EXPECT_EQ(&tagB, g_Ended[0]);
    bool playing = true;
    // Between its last frame and the next update() an ended channel's handle still answers, with
    // playing false. Only after update() has run the callback does it become invalid.
    ASSERT_EQ(FMOD_OK, ending->isPlaying(&playing));
    EXPECT_FALSE(playing);
    ASSERT_EQ(FMOD_OK, system->update());
    ASSERT_EQ(2u, g_Ended.size());
    EXPECT_EQ(&tagA, g_Ended[1]);
    EXPECT_FLOAT_EQ(0.0f, out[2 * 1000]);

    void* userData = nullptr;
    for (FMOD::Channel* gone : {ending, stopped})
    {
        EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, gone->isPlaying(&playing));
        EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, gone->setVolume(1.0f));
        EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, gone->getUserData(&userData));
        EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, gone->stop());
    }
    // A new channel in the old slot is not reached through the old handle.
    FMOD::Channel* reused = PlayNow(system, sound);
    // The new handle differs from the old one, so code that kept a stale pointer cannot pause or
    // stop the newcomer by mistake.
    EXPECT_NE(reused, ending);
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, ending->setPaused(true));
    // A value that never named a channel.
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, reinterpret_cast<FMOD::Channel*>(uintptr_t{12345})->stop());
}

// Loops run between their points, both ends included.
TEST_F(SoundMixer, LoopPointsIncludeTheirEnd)
{
    std::vector<float> frames = {1, 2, 3, 4, 5};
    FMOD::Sound* sound = MakeRawSound(system, frames, 1, 48000, FMOD_SOUND_FORMAT_PCMFLOAT, FMOD_LOOP_NORMAL);
    // Points 1 and 3 play frames 1, 2 and 3, the values 2, 3 and 4; the first frame is heard once,
    // on the way in. The five frames are numbered 0 to 4, so an end of 5 is refused.
    ASSERT_EQ(FMOD_OK, sound->setLoopPoints(1, FMOD_TIMEUNIT_PCM, 3, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, sound->setLoopPoints(1, FMOD_TIMEUNIT_PCM, 5, FMOD_TIMEUNIT_PCM));
    unsigned int length = 0;
    ASSERT_EQ(FMOD_OK, sound->getLength(&length, FMOD_TIMEUNIT_PCMBYTES));
    EXPECT_EQ(20u, length);
    PlayNow(system, sound);
    // The mix is not cut at 1.0: the value 4 comes out as about 2.83 a side.
    const std::vector<float> out = Pull(system, 9);
    const float expected[] = {1, 2, 3, 4, 2, 3, 4, 2, 3};
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(expected[k] * kCentre, out[2 * k], 1e-5f) << k;
}

// The most important channels get the software voices; the rest advance
// silently; all virtual voices taken, a play answers 10.
TEST(SoundVoices, SoftwareChannelsMixTheMostImportant)
{
    // 64 channels can exist but only 32 are mixed. Each sound is 1024 / 32768 = 1/32, so 32 voices
    // add up to exactly 1.0, and a 33rd in the mix would show as 1.03125.
    FMOD::System* system = MakePullSystem(64, 32);
    FMOD::Sound* sound = MakeConstantSound(system, 1024, 48000, 2);
    std::vector<FMOD::Channel*> channels;
    for (int i = 0; i < 33; ++i)
        channels.push_back(PlayNow(system, sound));
    ExpectEverySample(Pull(system, 256), 1.0f, 1.0f);
    for (FMOD::Channel* channel : channels)
    {
        bool playing = false;
        ASSERT_EQ(FMOD_OK, channel->isPlaying(&playing));
        EXPECT_TRUE(playing);
    }
    // The freed voice goes to the channel that had none, so the sum stays 1.0. That channel's
    // position of 512 covers both pulls, the first of them unheard.
    ASSERT_EQ(FMOD_OK, channels[3]->stop());
    ExpectEverySample(Pull(system, 256), 1.0f, 1.0f);
    // The last one started had run silently: it kept its place in the sound.
    unsigned int position = 0;
    ASSERT_EQ(FMOD_OK, channels[32]->getPosition(&position, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(512u, position);
    // A more important channel (lower number) takes a voice from the latest.
    ASSERT_EQ(FMOD_OK, channels[3 + 1]->setVolume(0.0f));
    // 32 quiet channels and this one compete for 32 voices. The last started loses its voice,
    // while the channel at volume 0 keeps its own. So 30 are heard at 1/32 and this one at 4/32,
    // together 34/32 = 1.0625.
    FMOD::Channel* urgent = PlayNow(system, MakeConstantSound(system, 4096, 48000, 2));
    ASSERT_EQ(FMOD_OK, urgent->setPriority(0));
    ExpectEverySample(Pull(system, 256), 31.0f / 32 - 1.0f / 32 + 4.0f / 32, 31.0f / 32 - 1.0f / 32 + 4.0f / 32);
    ASSERT_EQ(FMOD_OK, system->release());

    system = MakePullSystem(4);
    sound = MakeConstantSound(system, 1024, 100, 1);
    FMOD::Channel* channel = nullptr;
    // Nothing is pulled in between, so the four channels are still in use when the fifth is asked
    // for.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    EXPECT_EQ(FMOD_ERR_CHANNEL_ALLOC, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    EXPECT_STREQ("Error trying to allocate a channel. ", FMOD_ErrorString(FMOD_ERR_CHANNEL_ALLOC));
    ASSERT_EQ(FMOD_OK, system->release());
}

namespace
{
int g_RolloffCalls = 0;
// Answers 0.25 only at the distance the test sets up. A mixer that passed another distance would
// get 1.0 and come out four times too loud.
float QuarterAtFive(FMOD_CHANNEL*, float distance)
{
    ++g_RolloffCalls;
    return std::fabs(distance - 5.0f) < 1e-4f ? 0.25f : 1.0f;
}
}

// 3D pan level blends the 2D pan with the listener-relative direction and the
// volume with the rolloff callback's attenuation.
TEST_F(SoundMixer, PanLevelBlendsDirectionAndRolloff)
{
    g_RolloffCalls = 0;
    ASSERT_EQ(FMOD_OK, system->set3DRolloffCallback(QuarterAtFive));
    // The listener looks along +z with +y up, so a source at x 5 is fully to its right at distance
    // 5.
    const FMOD_VECTOR origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0}, right{5, 0, 0};
    ASSERT_EQ(FMOD_OK, system->set3DListenerAttributes(0, &origin, nullptr, &forward, &up));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, MakeConstantSound(system, 16384, 48000, 1), true,
                                         &channel));
    ASSERT_EQ(FMOD_OK, channel->setMode(FMOD_3D));
    ASSERT_EQ(FMOD_OK, channel->set3DAttributes(&right, nullptr));
    ASSERT_EQ(FMOD_OK, channel->set3DPanLevel(1.0f));
    ASSERT_EQ(FMOD_OK, channel->setPaused(false));
    // At level 1 the direction alone sets the pan: nothing on the left, and 0.5 x 0.25 = 0.125 on
    // the right.
    ExpectEverySample(Pull(system, 256), 0.0f, 0.125f);
    EXPECT_GT(g_RolloffCalls, 0);

    g_RolloffCalls = 0;
    // At level 0 the 2D centre pan is back at full volume, and the rolloff callback is not even
    // called. Levels above 1 and NaN are refused.
    ASSERT_EQ(FMOD_OK, channel->set3DPanLevel(0.0f));
    ExpectEverySample(Pull(system, 256), 0.5f * kCentre, 0.5f * kCentre);
    EXPECT_EQ(0, g_RolloffCalls);
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, channel->set3DPanLevel(1.5f));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, channel->set3DPanLevel(NAN));
}

namespace
{
// A generator: it reads no input and fills length x outchannels samples, so the count follows the
// output side here.
FMOD_RESULT ToneRead(FMOD_DSP_STATE*, float*, float* out, unsigned int length, int, int outchannels)
{
    for (unsigned int i = 0; i < length * static_cast<unsigned int>(outchannels); ++i)
        out[i] = 0.25f;
    return FMOD_OK;
}
}

// A unit played as a channel generates its sound; releasing it ends the channel.
TEST_F(SoundMixer, PlayDSPGeneratesThroughAChannel)
{
    FMOD::DSP* tone = MakeUnit(system, "tone", ToneRead);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system->playDSP(FMOD_CHANNEL_FREE, tone, true, &channel));
    ASSERT_EQ(FMOD_OK, channel->setMode(FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL));
    ASSERT_EQ(FMOD_OK, channel->setFrequency(48000.0f));
    ASSERT_EQ(FMOD_OK, channel->setPosition(0, FMOD_TIMEUNIT_PCM));
    ASSERT_EQ(FMOD_OK, channel->setVolume(0.5f));
    ASSERT_EQ(FMOD_OK, channel->setPaused(false));
    // The unit's 0.25 times the channel volume of 0.5 reaches both sides evenly, without the
    // centre gain, although the mode includes FMOD_3D.
    ExpectEverySample(Pull(system, 256), 0.125f, 0.125f);
    // Releasing the unit ends its channel at once. The handle is invalid without an update(), and
    // the next block is silent.
    ASSERT_EQ(FMOD_OK, tone->release());
    bool playing = false;
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->isPlaying(&playing));
    ExpectEverySample(Pull(system, 256), 0.0f, 0.0f);
}

// The journal lists channel and group calls in order, failures with their result.
TEST_F(SoundMixer, JournalRecordsChannelAndGroupCalls)
{
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(FMOD_OK, system->createChannelGroup("Fx", &group));
    FMOD_Journal_Start();
    // PlayNow appears as three calls: play paused, choose the group, then unpause, so no frame is
    // mixed in the wrong group.
    FMOD::Channel* channel = PlayNow(system, MakeConstantSound(system, 1, 100, 1), group);
    channel->setVolume(0.5f);
    channel->setPriority(300);
    group->setVolume(0.25f);
    FMOD_Journal_Stop();
    // Made after the stop, so it must not show up in the lines, just as the group's creation
    // before the start does not.
    channel->setVolume(1.0f);
    const std::vector<std::string> lines = FMOD_Journal_Take();
    const std::vector<std::string> expected = {
        "channel 0: playSound(paused 1)", "channel 0: setChannelGroup(Fx)", "channel 0: setPaused(0)",
        "channel 0: setVolume(0.5)",      "channel 0: setPriority(300) -> 37", "group Fx: setVolume(0.25)",
    };
    EXPECT_EQ(expected, lines);
}

// A play set up in one step leaves the channel as playSound and the six
// calls would, refused values included; the journal reads as those calls.
TEST_F(SoundMixer, PlaySetUpEqualsPlaySoundAndItsCalls)
{
    const std::vector<int16_t> samples(100, 1000);
    FMOD::Sound* sound = MakeRawSound(system, samples, 1, 22050, FMOD_SOUND_FORMAT_PCM16);
    struct Case
    {
        float volume, pitch;
        bool paused;
        FMOD_RESULT volumeResult, frequencyResult;
        float volumeAfter, frequencyAfter;
    };
    // The frequency is the sound's 22050 times the pitch. Pitch 2 gives 44100, and -1 gives
    // -22050, which is allowed and plays backwards. Pitch 100 would be 2205000 and is refused, so
    // the channel stays at 22050. A refused volume likewise leaves 1.0.
    const Case cases[] = {
        {0.5f, 2.0f, false, FMOD_OK, FMOD_OK, 0.5f, 44100.0f},
        {-1.0f, -1.0f, true, FMOD_ERR_INVALID_PARAM, FMOD_OK, 1.0f, -22050.0f},
        {NAN, 100.0f, true, FMOD_ERR_INVALID_PARAM, FMOD_ERR_INVALID_PARAM, 1.0f, 22050.0f},
    };
    int tag = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.volume);
        g_Ended.clear();
        SoundLibraryPlaySetup setup;
        setup.userData = &tag;
        setup.callback = RecordEnd;
        setup.volume = c.volume;
        setup.pitch = c.pitch;
        setup.paused = c.paused;
        FMOD::Channel* channel = nullptr;
        // The set-up answers FMOD_OK even when a single value is refused; those refusals are
        // reported in volumeResult and frequencyResult.
        ASSERT_EQ(FMOD_OK, SoundLibraryPlaySetUp(system, sound, &setup, &channel));
        EXPECT_EQ(22050.0f, setup.baseFrequency);
        EXPECT_EQ(c.volumeResult, setup.volumeResult);
        EXPECT_EQ(c.frequencyResult, setup.frequencyResult);
        void* userData = nullptr;
        float volume = 0.0f, frequency = 0.0f;
        // Starts as the opposite of what is expected, so the comparison passes only if getPaused()
        // wrote it.
        bool paused = !c.paused;
        ASSERT_EQ(FMOD_OK, channel->getUserData(&userData));
        ASSERT_EQ(FMOD_OK, channel->getVolume(&volume));
        ASSERT_EQ(FMOD_OK, channel->getFrequency(&frequency));
        ASSERT_EQ(FMOD_OK, channel->getPaused(&paused));
        EXPECT_EQ(&tag, userData);
        EXPECT_EQ(c.volumeAfter, volume);
        EXPECT_EQ(c.frequencyAfter, frequency);
        EXPECT_EQ(c.paused, paused);
        // The callback is the channel's.
        ASSERT_EQ(FMOD_OK, channel->stop());
        EXPECT_EQ(std::vector<void*>{&tag}, g_Ended);
    }

    FMOD_Journal_Start();
    // User data and callback are left unset and are still passed on as null. The pitch is left
    // alone too, and the frequency then equals the sound's own 22050.
    SoundLibraryPlaySetup setup;
    setup.volume = 0.5f;
    setup.paused = false;
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, SoundLibraryPlaySetUp(system, sound, &setup, &channel));
    FMOD_Journal_Stop();
    const std::vector<std::string> expected = {
        "channel 0: playSound(paused 1)", "channel 0: setUserData(null)", "channel 0: setCallback(null)",
        "channel 0: getFrequency()",      "channel 0: setVolume(0.5)",    "channel 0: setFrequency(22050)",
        "channel 0: setPaused(0)",
    };
    EXPECT_EQ(expected, FMOD_Journal_Take());
    // What playSound refuses, the set-up refuses alike.
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, SoundLibraryPlaySetUp(system, nullptr, &setup, &channel));
}

namespace
{
// The callback is not handed its System, so it finds it here. The results list takes one entry
// from each callback run.
FMOD::System* g_ClosingSystem = nullptr;
std::vector<FMOD_RESULT> g_InitResults;
FMOD_RESULT CloseFromEnd(FMOD_CHANNEL*, FMOD_CHANNEL_CALLBACKTYPE, void*, void*)
{
    // close() ends the remaining channels, and their callbacks run nested inside this call. A
    // nested close() answers FMOD_OK, but a nested init() is refused, because the outer close has
    // not finished.
    EXPECT_EQ(FMOD_OK, g_ClosingSystem->close());
    g_InitResults.push_back(g_ClosingSystem->init(2, FMOD_INIT_NORMAL, nullptr));
    return FMOD_OK;
}
}

// An end callback may close and restart the System inside update. The close
// ends the other channels, whose callbacks can neither close again nor start
// the System while it closes; update touches nothing of the old mixer.
TEST(SoundEndCallbacks, ClosingInsideUpdate)
{
    g_InitResults.clear();
    g_ClosingSystem = MakePullSystem(8);
    FMOD::Sound* sound = MakeConstantSound(g_ClosingSystem, 1, 10, 1);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(FMOD_OK, PlayNow(g_ClosingSystem, sound)->setCallback(CloseFromEnd));
    Pull(g_ClosingSystem, 64);
    // The four one-shot sounds of 10 frames have all run out in the 64-frame pull. The first
    // callback closes the System, and the other three run inside that close and record
    // FMOD_ERR_INITIALIZED. The first one records its result last, once its own init() has
    // succeeded.
    ASSERT_EQ(FMOD_OK, g_ClosingSystem->update());
    const std::vector<FMOD_RESULT> expected = {FMOD_ERR_INITIALIZED, FMOD_ERR_INITIALIZED, FMOD_ERR_INITIALIZED,
                                               FMOD_OK};
    EXPECT_EQ(expected, g_InitResults);
    int playing = -1;
    ASSERT_EQ(FMOD_OK, g_ClosingSystem->getChannelsPlaying(&playing));
    EXPECT_EQ(0, playing);
    // The sound was made before the close and can still be played after the restart.
    PlayNow(g_ClosingSystem, sound);
    EXPECT_GT(Pull(g_ClosingSystem, 4)[0], 0.0f); // the restarted System mixes
    ASSERT_EQ(FMOD_OK, g_ClosingSystem->release());
}

// A negative frequency plays backwards: to the start and no further, or
// round the loop from its end.
TEST_F(SoundMixer, NegativeFrequencyPlaysBackwards)
{
    std::vector<float> ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    FMOD::Channel* once = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, MakeRawSound(system, ramp, 1, 48000,
                                                                         FMOD_SOUND_FORMAT_PCMFLOAT),
                                         true, &once));
    // Backwards play needs a start at the far end: from frame 9, output k is 9 - k down to 0 at k
    // = 9, and frames 10 and 11 are silent. Position and rate are set while paused, so nothing is
    // mixed forwards first.
    ASSERT_EQ(FMOD_OK, once->setPosition(9, FMOD_TIMEUNIT_PCM));
    ASSERT_EQ(FMOD_OK, once->setFrequency(-48000.0f));
    ASSERT_EQ(FMOD_OK, once->setPaused(false));
    std::vector<float> out = Pull(system, 12);
    for (int k = 0; k < 12; ++k)
        EXPECT_NEAR(k < 10 ? (9 - k) * kCentre : 0.0f, out[2 * k], 1e-5f) << k;
    bool playing = true;
    ASSERT_EQ(FMOD_OK, once->isPlaying(&playing));
    EXPECT_FALSE(playing);

    FMOD::Sound* looped = MakeRawSound(system, ramp, 1, 48000, FMOD_SOUND_FORMAT_PCMFLOAT, FMOD_LOOP_NORMAL);
    ASSERT_EQ(FMOD_OK, looped->setLoopPoints(2, FMOD_TIMEUNIT_PCM, 5, FMOD_TIMEUNIT_PCM));
    FMOD::Channel* round = nullptr;
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, looped, true, &round));
    // Starts on the loop's end. Going down, frame 2 is still played before the jump back to 5, so
    // both points count in this direction too and a round is four frames long.
    ASSERT_EQ(FMOD_OK, round->setPosition(5, FMOD_TIMEUNIT_PCM));
    ASSERT_EQ(FMOD_OK, round->setFrequency(-48000.0f));
    ASSERT_EQ(FMOD_OK, round->setPaused(false));
    out = Pull(system, 9);
    const float expected[] = {5, 4, 3, 2, 5, 4, 3, 2, 5};
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(expected[k] * kCentre, out[2 * k], 1e-5f) << k;
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, round->setFrequency(NAN));
}
