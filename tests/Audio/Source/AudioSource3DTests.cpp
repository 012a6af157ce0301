/*
 * Tests how an audio source turns distance, curves and flags into the state of its FMOD channels.
 * The rolloff test calls the calculation directly, without a channel; the others play a clip first
 * and then read back from the library channel what UpdateChannels, a frame or a fixed step has
 * pushed. The last test registers a small spatializer plug-in built from the static callbacks
 * above it, and shows how it takes over panning and attenuation from the library.
 */
#include <cstring>
#include <limits>

#include "Runtime/Audio/AudioPluginWrapper.h"
#include "Runtime/Modules/NativePluginRegistry.h"
#include "tests/Audio/Source/SourceTestFixture.h"

namespace
{
// Replaces the whole curve by one key, which then gives the same value at every distance. Assign
// takes a begin and end pointer, so one past the key closes the range.
void SetOneKey(AnimationCurve& curve, float value)
{
    Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

// Call this only once the source has a main channel: the handle is dereferenced without a check.
FMOD::Channel* MainLibraryChannel(const AudioSource& source) { return source.GetMainChannel()->m_FMODChannel; }

int Room(FMOD::Channel* channel)
{
    FMOD_REVERB_CHANNELPROPERTIES props{};
    EXPECT_EQ(FMOD_OK, channel->getReverbProperties(&props));
    return props.Room;
}
}

TEST_F(SourceTest, RolloffFollowsItsModeDistancesAndScale)
{
    AudioSource* source = MakeSource();
    Keyframe line[] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
    line[0].outSlope = line[1].inSlope = -1.0f;
    source->rolloffCustomCurve.Assign(line, line + 2);
    // Mode 0 expects min / (min + scale * (distance - min)), with full level below min: min 1,
    // scale 2 and distance 3 give 1 / 5 = 0.2. Mode 1 falls linearly from min to max: (11 - 6) /
    // (11 - 1) = 0.5. Mode 2 reads the custom curve at distance / max: 5 / 10 gives 0.5.
    struct Case
    {
        int32_t mode;
        float min, max, scale, distance, expected;
    } cases[] = {
        {0, 1, 500, 1, 0.5f, 1.0f}, {0, 1, 500, 1, 2, 0.5f},   {0, 1, 500, 1, 10, 0.1f},
        {0, 1, 500, 2, 3, 0.2f},    {0, 1, 500, 2, 0.5f, 1.0f}, {1, 1, 11, 1, 6, 0.5f},
        {1, 1, 11, 1, 12, 0.0f},    {1, 4, 4, 1, 100, 1.0f},    {2, 0, 10, 1, 5, 0.5f},
        {2, 0, 0, 1, 5, 1.0f},      {7, 1, 500, 1, 50, 1.0f},
    };
    // The table also holds the degenerate inputs: min equal to max, a max of 0 and the unknown
    // mode 7 answer full level instead of dividing by zero or going silent.
    for (const Case& c : cases)
    {
        source->rolloffMode = c.mode;
        source->MinDistance = c.min;
        source->MaxDistance = c.max;
        m_Audio->m_RolloffScale = c.scale;
        EXPECT_NEAR(c.expected, source->CalculateRolloff(c.distance), 1e-5f)
            << "mode " << c.mode << " distance " << c.distance << " scale " << c.scale;
    }
}

TEST_F(SourceTest, ChannelsTakeBlendSpreadPanAndReverbRoomFromTheCurves)
{
    AudioSource* source = MakeSource(MakeClip());
    source->Play();
    Frame();
    FMOD::Channel* channel = MainLibraryChannel(*source);
    ASSERT_NE(nullptr, channel);

    // The room level is in hundredths of a decibel. Up to 1 the mix is converted as 2000 *
    // log10(mix), so 0.5 gives -602; the stretch from 1 to 1.1 reaches up to 1000. A mix of 0, or
    // the bypass flag at any mix, gives the floor of -10000.
    struct RoomCase
    {
        float mix;
        bool bypass;
        int room;
    } rooms[] = {{0.5f, false, -602}, {1.1f, false, 1000}, {1.0f, false, 0}, {0.0f, false, -10000},
                 {1.0f, true, -10000}};
    for (const RoomCase& c : rooms)
    {
        SetOneKey(source->reverbZoneMixCustomCurve, c.mix);
        source->BypassReverbZones = c.bypass;
        source->UpdateChannels();
        EXPECT_EQ(c.room, Room(channel)) << c.mix << " " << c.bypass;
    }

    // The curve value is clamped to 0..1 and scaled to 360 degrees: 0.25 gives 90, 2 gives 360 and
    // -0.5 gives 0.
    struct SpreadCase
    {
        float value, degrees;
    } spreads[] = {{2.0f, 360.0f}, {-0.5f, 0.0f}, {0.25f, 90.0f}};
    for (const SpreadCase& c : spreads)
    {
        SetOneKey(source->spreadCustomCurve, c.value);
        source->UpdateChannels();
        float angle = -1.0f;
        ASSERT_EQ(FMOD_OK, channel->get3DSpread(&angle));
        EXPECT_FLOAT_EQ(c.degrees, angle) << c.value;
    }

    // A lone pan-level key holds at every distance; the pan is clamped.
    AudioListener* listener = MakeComponent<AudioListener>("ear", kClassAudioListener);
    SetOneKey(source->panLevelCustomCurve, 0.7f);
    source->Pan2D = 3.0f;
    for (float x : {0.0f, 250.0f, 1000.0f})
    {
        listener->GetGameObject().GetTransform().SetPosition(Vector3f(x, 0.0f, 0.0f));
        listener->DoUpdate();
        source->UpdateChannels();
        // The start values differ from the expected ones, so a call that wrote nothing would fail
        // the checks.
        float level = -1.0f, pan = 0.0f;
        ASSERT_EQ(FMOD_OK, channel->get3DPanLevel(&level));
        ASSERT_EQ(FMOD_OK, channel->getPan(&pan));
        EXPECT_FLOAT_EQ(0.7f, level) << x;
        EXPECT_FLOAT_EQ(1.0f, pan) << x;
    }
}

TEST_F(SourceTest, EveryChannelMovesWithTheSourceAndStoresItsAttenuation)
{
    AudioClip* clip = MakeClip();
    AudioSource* source = MakeSource(clip);
    MakeComponent<AudioListener>("ear", kClassAudioListener);
    source->Play();
    source->PlayOneShot(clip, 1.0f);
    Frame();
    source->rolloffMode = 0;
    source->MinDistance = 1.0f;

    // The listener stays at the origin, so the distance becomes 2, and a move of 2 in 0.5 s is a
    // velocity of 4.
    source->GetGameObject().GetTransform().SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    AdvanceTime(0.5);
    Frame();
    std::vector<FMOD::Channel*> channels{MainLibraryChannel(*source)};
    for (auto* node = source->GetOneShots().begin(); node != source->GetOneShots().end(); node = node->GetNext())
        channels.push_back(node->GetOwner()->channel->m_FMODChannel);
    ASSERT_EQ(2u, channels.size());
    // The callback is handed a distance of 123, yet must answer with the attenuation stored for
    // the channel: min 1 over distance 2.
    for (FMOD::Channel* channel : channels)
    {
        FMOD_VECTOR pos{}, vel{};
        ASSERT_EQ(FMOD_OK, channel->get3DAttributes(&pos, &vel));
        EXPECT_FLOAT_EQ(2.0f, pos.x);
        EXPECT_FLOAT_EQ(4.0f, vel.x);
        // What the mixer thread's rolloff callback answers: 1 / 2.
        EXPECT_FLOAT_EQ(0.5f, AudioSource::RolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(channel), 123.0f));
    }

    // A channel whose user data is not a channel record: full level.
    FMOD::Sound* sound = clip->m_Sound.GetInstance()->m_Sound;
    // Started straight through the library, so no source or channel record knows it. It is tried
    // first with no user data set and then with a pointer to an int; the callback must tell both
    // from a real record.
    FMOD::Channel* foreign = nullptr;
    ASSERT_EQ(FMOD_OK, System()->playSound(FMOD_CHANNEL_FREE, sound, true, &foreign));
    EXPECT_EQ(1.0f, AudioSource::RolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(foreign), 0.0f));
    int marker = 0;
    foreign->setUserData(&marker);
    EXPECT_EQ(1.0f, AudioSource::RolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(foreign), 0.0f));
    foreign->stop();
}

TEST_F(SourceTest, RigidbodyOnAParentMovesTheSourceUpdateToTheFixedStep)
{
    GameObject* parent = CreateGameObjectWithComponents("body", "Transform", nullptr);
    ASSERT_NE(nullptr, AddComponent(*parent, kClassRigidbody));
    AudioSource* source = MakeComponent<AudioSource>("source", kClassAudioSource, &parent->GetTransform());
    source->SetPlayOnAwake(false);
    source->SetAudioClip(MakeClip());
    source->Play();
    Frame();
    FMOD::Channel* channel = MainLibraryChannel(*source);
    source->GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 9.0f));
    FMOD_VECTOR pos{}, vel{};
    // The frame update must leave the channel at 0; only the fixed step below carries the 9 over.
    Frame();
    ASSERT_EQ(FMOD_OK, channel->get3DAttributes(&pos, &vel));
    EXPECT_EQ(0.0f, pos.z);
    m_Audio->FixedUpdate();
    ASSERT_EQ(FMOD_OK, channel->get3DAttributes(&pos, &vel));
    EXPECT_EQ(9.0f, pos.z);
}

// ---------------------------------------------------------------------------
// A spatializer plug-in whose distance callback answers 0.3.

namespace
{
int32_t DistanceCallback(AudioEffectState*, float, float, float* out)
{
    *out = 0.3f;
    return 0;
}
// Stores the distance callback at byte 144 of the spatializer data, directly behind the 36 floats
// that the test reads further down. The offset is part of the layout shared with the engine, so it
// must change together with it.
int32_t SpatializerCreate(AudioEffectState* state)
{
    auto callback = &DistanceCallback;
    std::memcpy(reinterpret_cast<uint8_t*>(state->spatializerData) + 144, &callback, sizeof(callback));
    return 0;
}
// Passes the audio through unchanged: length frames of inChannels interleaved floats.
int32_t SpatializerProcess(AudioEffectState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    std::memcpy(out, in, length * size_t(inChannels) * sizeof(float));
    return 0;
}
AudioEffectDefinition s_Spatializer;
int32_t OfferSpatializer(void*** definitions)
{
    // Static, because the caller goes on using the array after this function has returned.
    static void* pointers[1] = {&s_Spatializer};
    *definitions = pointers;
    return 1;
}
}

TEST_F(SourceTest, SpatializerGetsTheBlockAndItsDistanceCallbackDecidesTheAttenuation)
{
    // Cleared first, so callbacks not set below are null and the name stays terminated after the
    // strncpy of at most size - 1 characters.
    std::memset(&s_Spatializer, 0, sizeof(s_Spatializer));
    s_Spatializer.structSize = kAudioEffectDefinitionSize;
    s_Spatializer.flags = kAudioEffectIsSpatializer;
    std::strncpy(s_Spatializer.name, "Space", sizeof(s_Spatializer.name) - 1);
    s_Spatializer.create = &SpatializerCreate;
    s_Spatializer.process = &SpatializerProcess;
    ASSERT_GE(RegisterNativePlugin("space", nullptr, &OfferSpatializer), 0);
    // Selects the plug-in by the name in its definition, not by the name it was registered under.
    m_Audio->m_SpatializerPlugin = "Space";

    AudioListener* listener = MakeComponent<AudioListener>("ear", kClassAudioListener);
    listener->GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 4.0f, 0.0f));
    listener->DoUpdate();
    AudioSource* source = MakeSource(MakeClip());
    source->GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    SetOneKey(source->panLevelCustomCurve, 0.5f);
    SetOneKey(source->reverbZoneMixCustomCurve, 0.25f);
    SetOneKey(source->spreadCustomCurve, 0.5f);
    source->Pan2D = -0.5f;
    source->SetSpatialize(true);
    source->Play();
    Frame();

    FMOD::Channel* channel = MainLibraryChannel(*source);
    // The plug-in does the panning, so the library's own pan level and pan are held at 0 although
    // the source asks for 0.5 and -0.5. The spread still goes through: 0.5 * 360 = 180.
    float level = -1.0f, spread = -1.0f, pan = -1.0f;
    ASSERT_EQ(FMOD_OK, channel->get3DPanLevel(&level));
    ASSERT_EQ(FMOD_OK, channel->get3DSpread(&spread));
    ASSERT_EQ(FMOD_OK, channel->getPan(&pan));
    EXPECT_EQ(0.0f, level);
    EXPECT_EQ(180.0f, spread);
    EXPECT_EQ(0.0f, pan);

    // The block: matrices at 0 and 64, then blend, mix, spread, pan.
    float block[36];
    // Each matrix is 16 floats, so the four single values start at index 32. Translation sits at
    // 12 to 14 of a matrix; the listener's y is 4 and not -4, so its matrix is not stored
    // inverted.
    ASSERT_NE(nullptr, source->GetSpatializerData());
    std::memcpy(block, source->GetSpatializerData(), sizeof(block));
    EXPECT_EQ(0.5f, block[32]);
    EXPECT_EQ(0.25f, block[33]);
    EXPECT_EQ(180.0f, block[34]);
    EXPECT_EQ(-0.5f, block[35]);
    EXPECT_EQ(4.0f, block[13]); // listener translation y
    EXPECT_EQ(1.0f, block[16 + 12]);
    EXPECT_EQ(2.0f, block[16 + 13]);
    EXPECT_EQ(3.0f, block[16 + 14]);

    EXPECT_FLOAT_EQ(0.3f, source->CalculateAttenuation());
    // Setting the volume pushes it with the attenuation blended by the pan level: 1 + (0.3 - 1) *
    // 0.5 = 0.65.
    source->SetVolume(1.0f);
    float volume = -1.0f;
    ASSERT_EQ(FMOD_OK, channel->getVolume(&volume));
    EXPECT_FLOAT_EQ(0.65f, volume);

    // Stopped before spatializing is switched off, which drops the data block. The plug-in list is
    // cleared last, so later tests do not find this one.
    source->Stop(true);
    source->SetSpatialize(false);
    EXPECT_EQ(nullptr, source->GetSpatializerData());
    ClearNativePlugins();
}
