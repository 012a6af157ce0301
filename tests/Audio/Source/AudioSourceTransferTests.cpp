/*
 * Checks how an audio source is stored and read back, in its current layout (version 4) and in
 * versions 1 to 3. A stream is written to memory, described by a type tree, and read into a newly
 * made source. Versions 2 and 3 are imitated by changing the version in the tree's root node,
 * while version 1 has a struct of its own because its fields differ. The upgrade tests compare
 * curve keys with values worked out by hand, and the last test covers the repair of curves holding
 * keys that are not finite.
 */
#include <cstring>
#include <limits>

#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Audio/Source/SourceTestFixture.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
void SetKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys) { curve.Assign(keys.begin(), keys.end()); }

// The first stored layout of a source: volume limits and a rolloff factor.
struct FirstLayoutSource
{
    PPtr<GameObject> gameObject;
    uint8_t enabled = 1;
    PPtr<AudioClip> clip;
    bool playOnAwake = true;
    float volume = 1.0f, pitch = 1.0f;
    float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
    bool loop = false;
    // When false, the three limit fields are left out of the tree and the bytes alike, since both
    // come from Transfer; the stream then goes from m_Pitch straight to Loop.
    bool withLimits = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The reference takes 12 bytes and the flag one, so this pads from 13 to 16, where the
        // clip reference starts. Without it the fields that follow would lie at other offsets.
        transfer.Align();
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        if (withLimits)
        {
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        }
        transfer.Transfer(loop, "Loop");
        transfer.Align();
    }
};
}

TEST_F(SourceTest, StoredFormRoundTripsByteForByteInEveryKind)
{
    AudioClip* clip = MakeClip();
    AudioSource* source = MakeSource(clip);
    source->SetVolume(0.75f);
    source->SetPlayOnAwake(true);
    source->MinDistance = 2.0f;
    source->MaxDistance = 40.0f;
    source->Priority = 7;
    source->Spatialize = true;
    source->BypassReverbZones = true;
    source->rolloffMode = 1;
    SetKeys(source->rolloffCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.25f)});
    source->spreadCustomCurve.EraseKeys(0, 1); // an empty curve: count and three ints

    const std::vector<uint8_t> bytes = WriteBytes(*source, "AudioSource");
    // Behaviour 16 bytes, two 12-byte references, then the fields with
    // zero padding after m_PlayOnAwake, Spatialize and BypassReverbZones.
    int32_t clipID = 0;
    // The second reference starts at 16 + 12 = 28. Its first four bytes hold the instance ID, and
    // the other eight, 32 to 39, are expected to be zero below.
    std::memcpy(&clipID, &bytes[28], 4);
    EXPECT_EQ(clip->GetInstanceID(), clipID);
    for (size_t at : {32u, 33u, 34u, 35u, 36u, 37u, 38u, 39u, 41u, 42u, 43u, 55u, 83u})
        EXPECT_EQ(0, bytes[at]) << at;
    EXPECT_EQ(1, bytes[40]);
    EXPECT_EQ(1, bytes[54]);
    EXPECT_EQ(1, bytes[82]);
    int32_t priority = 0;
    std::memcpy(&priority, &bytes[56], 4);
    EXPECT_EQ(7, priority);
    // Four curves: 2 keys, 1 key, 0 keys, 1 key.
    EXPECT_EQ(84u + (16 + 32) + (16 + 16) + 16 + (16 + 16), bytes.size());

    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    EXPECT_EQ(4, tree.Root()->m_Version);
    for (uint32_t i = 0; i < tree.GetNodes().size(); ++i)
    {
        if (std::strcmp(TypeTreeIterator(&tree, i).GetName(), "m_PlayOnAwake") == 0)
        {
            EXPECT_EQ(0x800u, tree.GetNodes()[i].m_MetaFlag & 0x800u);
        }
    }
    // The swap works in place, so it gets a copy and the original stays for the other two readers.
    // It returns the number of bytes it walked, which must be the whole stream; less would mean
    // the tree and the stream disagree.
    std::vector<uint8_t> swapped = bytes;
    ASSERT_EQ(bytes.size(), SwapStreamByTree(swapped, tree.Root(), 0));
    for (int kind = 0; kind < 3; ++kind)
    {
        AudioSource* read = MakeSource();
        if (kind == 0)
            EXPECT_EQ(bytes.size(), ReadBytes<BinaryRead>(bytes, *read));
        else if (kind == 1)
            EXPECT_EQ(bytes.size(), ReadBytes<BinaryReadSwapped>(swapped, *read));
        else
            ReadVersioned(bytes, tree, *read, "AudioSource");
        EXPECT_EQ(clip, static_cast<AudioClip*>(read->GetAudioClip())) << kind;
        EXPECT_FALSE(read->IsReadFromOldVersion()) << kind;
        // An empty curve must stay empty through a read, and not be given a default key.
        EXPECT_EQ(0, read->spreadCustomCurve.GetKeyCount()) << kind;
        // Writing the result again also covers the fields that have no check of their own: one
        // lost or altered in reading shows up as a difference in the bytes.
        EXPECT_EQ(bytes, WriteBytes(*read, "AudioSource")) << kind;
    }
}

TEST_F(SourceTest, SecondLayoutRescalesCurveTimesByTheMaximumDistance)
{
    AudioSource* source = MakeSource();
    source->MaxDistance = 500.0f;
    Keyframe key(250.0f, 0.5f);
    // The slope is value per distance, so when times are divided by 500 it must be multiplied by
    // 500 to keep the curve's shape: 250 becomes 0.5 and 0.002 becomes 1.
    key.inSlope = key.outSlope = 0.002f;
    SetKeys(source->rolloffCustomCurve, {Keyframe(0.0f, 1.0f), key});
    SetKeys(source->reverbZoneMixCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(250.0f, 0.5f)});
    const std::vector<uint8_t> bytes = WriteBytes(*source, "AudioSource");
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);

    for (const uint16_t version : {2, 3})
    {
        // Only the version changes; fields and bytes stay those of the current layout. Any
        // difference in what is read therefore comes from the upgrade step for that version.
        tree.GetNodes()[0].m_Version = version;
        AudioSource* read = MakeSource();
        ReadVersioned(bytes, tree, *read, "AudioSource");
        const Keyframe& rolloff = read->rolloffCustomCurve.GetKey(1);
        EXPECT_FLOAT_EQ(version == 2 ? 0.5f : 250.0f, rolloff.time) << version;
        EXPECT_FLOAT_EQ(version == 2 ? 1.0f : 0.002f, rolloff.inSlope) << version;
        // The reverb zone curve holds the same key time, yet keeps 250 in both versions: the
        // rescaling is for the rolloff curve and must not spread to this one.
        EXPECT_EQ(250.0f, read->reverbZoneMixCustomCurve.GetKey(1).time) << version;
        // Marked old: CheckConsistency may turn a 2D clip's source 2D.
        EXPECT_TRUE(read->IsReadFromOldVersion()) << version;
    }

    // A maximum distance of 0 leaves the times as they are.
    source->MaxDistance = 0.0f;
    const std::vector<uint8_t> zero = WriteBytes(*source, "AudioSource");
    tree.GetNodes()[0].m_Version = 2;
    AudioSource* read = MakeSource();
    ReadVersioned(zero, tree, *read, "AudioSource");
    // Dividing by the maximum distance would make this time infinite, so the upgrade has to skip
    // the rescaling when the distance is 0.
    EXPECT_EQ(250.0f, read->rolloffCustomCurve.GetKey(1).time);
    EXPECT_TRUE(std::isfinite(read->rolloffCustomCurve.GetKey(1).inSlope));
}

TEST_F(SourceTest, FirstLayoutBuildsTheRolloffCurveFromItsLimits)
{
    FirstLayoutSource old;
    old.clip = MakeClip();
    TypeTree tree;
    GenerateTypeTree(old, "AudioSource", tree, 0);
    const std::vector<uint8_t> bytes = WriteBytes(old, "AudioSource");

    AudioSource* read = MakeSource();
    // The first layout stores no maximum distance, so the one already on the object decides where
    // the built curve ends.
    read->MaxDistance = 500.0f;
    ReadVersioned(bytes, tree, *read, "AudioSource");
    EXPECT_EQ(2, read->rolloffMode);
    EXPECT_EQ(old.clip, read->GetAudioClip());
    const AnimationCurve& curve = read->rolloffCustomCurve;
    // 0, 0.1, 0.2, ... 409.6 (13 doublings), then 500.
    ASSERT_EQ(1 + 13 + 1, curve.GetKeyCount());
    EXPECT_EQ(0.0f, curve.GetKey(0).time);
    // Key i, from 1 to 13, lies at 0.1 doubled i - 1 times, so key 13 is at 0.1 * 4096 = 409.6.
    // The next doubling, 819.2, would pass the maximum distance, and the last key is put at 500
    // instead.
    EXPECT_FLOAT_EQ(409.6f, curve.GetKey(13).time);
    EXPECT_EQ(500.0f, curve.GetKey(14).time);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(1.0f, curve.GetKey(i).value) << curve.GetKey(i).time; // up to 0.8: limited by the maximum
    // With a factor of 1 the volume is 1 / distance: key 5 is at 1.6, giving 0.625, and key 14 at
    // 500, giving 0.002. At 0.8 the result would be 1.25, which the maximum volume cuts to 1.
    EXPECT_FLOAT_EQ(0.625f, curve.GetKey(5).value);
    EXPECT_FLOAT_EQ(0.002f, curve.GetKey(14).value);

    // Limits missing or not finite: 0, 1 and 1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const bool missing : {true, false})
    {
        FirstLayoutSource broken;
        broken.withLimits = !missing;
        // In the missing case these values never reach the stream; in the other they are stored as
        // NaN. Both must give the same curve as the defaults, hence 0.625 at key 5 again.
        broken.minVolume = broken.maxVolume = broken.rolloffFactor = nan;
        TypeTree brokenTree;
        GenerateTypeTree(broken, "AudioSource", brokenTree, 0);
        AudioSource* result = MakeSource();
        result->MaxDistance = 500.0f;
        ReadVersioned(WriteBytes(broken, "AudioSource"), brokenTree, *result, "AudioSource");
        ASSERT_EQ(15, result->rolloffCustomCurve.GetKeyCount()) << missing;
        EXPECT_FLOAT_EQ(0.625f, result->rolloffCustomCurve.GetKey(5).value) << missing;
    }
}

TEST_F(SourceTest, CheckConsistencyDropsNonFiniteKeysBeforeGivingDefaults)
{
    AudioSource* source = MakeSource();
    const float inf = std::numeric_limits<float>::infinity();
    Keyframe slope(0.5f, 0.5f);
    // Time and value are finite here, so the key is dropped for its slope alone.
    slope.outSlope = inf;
    source->rolloffCustomCurve.GetKeysForEditing() = {Keyframe(0.0f, 1.0f), slope};
    source->panLevelCustomCurve.GetKeysForEditing() = {slope};
    source->CheckConsistency();
    EXPECT_EQ(1, source->rolloffCustomCurve.GetKeyCount());
    // The only key of this curve is dropped, which leaves it empty, and then the default key is
    // added. In the opposite order the curve would end up with no key at all.
    ASSERT_EQ(1, source->panLevelCustomCurve.GetKeyCount());
    EXPECT_EQ(0.0f, source->panLevelCustomCurve.GetKey(0).value); // the default key
    EXPECT_TRUE(std::isfinite(source->CalculateRolloff(0.5f)));
}
