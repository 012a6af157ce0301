// A clip's stored form in every transfer kind: round trips, sizes, the type
// tree, compressed rotation curves byte for byte, the conversions of older
// streams, and the references a remap visits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
// Owns the clips its tests create and runs them through the transfers. The usual path is Write to
// get bytes, then Read for a stream in the current layout or ReadVersioned for one described by a
// type tree, then a comparison. References returned by the helpers stay valid until TearDown,
// because m_Clips holds pointers and its growth does not move the clips.
class ClipTransferTest : public ::testing::Test
{
protected:
    void SetUp() override { LogCapture::Clear(); }
    void TearDown() override
    {
        for (AnimationClip* clip : m_Clips)
            Object::DestroySingleObject(clip);
    }

    AnimationClip& NewClip()
    {
        m_Clips.push_back(static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)));
        return *m_Clips.back();
    }
    static std::vector<uint8_t> Write(AnimationClip& clip, uint32_t flags = 0)
    {
        BlockMemoryCacheWriter writer(kMemSerialization);
        BinaryWrite transfer(flags, writer);
        clip.VirtualRedirectTransfer(transfer);
        // Writing has to be completed before the blocks are collected into the byte vector.
        EXPECT_TRUE(transfer.CompleteWriting());
        return CollectBlocks(writer);
    }
    template<class Kind>
    AnimationClip& Read(const std::vector<uint8_t>& bytes, uint32_t flags = 0)
    {
        AnimationClip& clip = NewClip();
        VectorCacheReader source(bytes, 4096);
        Kind transfer(flags, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, bytes.size());
        clip.VirtualRedirectTransfer(transfer);
        // The reader must end exactly at the last byte. A field read too many or too few could
        // still leave a plausible clip, and this is where it shows.
        EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
        return clip;
    }
    // Reads through a type tree, which tells how the bytes are laid out. Tests change a name or
    // the version in the tree to make current bytes pass for an older stream. Tree and bytes have
    // to come from the same flags, since a flag can remove a field.
    AnimationClip& ReadVersioned(const std::vector<uint8_t>& bytes, const TypeTree& tree, uint32_t flags = 0)
    {
        AnimationClip& clip = NewClip();
        VectorCacheReader source(bytes, 4096);
        VersionedRead transfer;
        transfer.InitRead(tree.Root(), 0, bytes.size(), flags, kMemSerialization).InitRead(source, 0, bytes.size());
        TransferObjectVersioned(clip, transfer);
        return clip;
    }
    static TypeTree Tree(AnimationClip& clip, uint32_t flags = 0)
    {
        TypeTree tree;
        GenerateTypeTree(clip, tree, flags);
        return tree;
    }
    // Gives the first node of this name in tree order, or null. Names repeat within the tree, so a
    // search for "classID" stops at the float curves and does not reach later records. The pointer
    // leads into the tree's own node list and must not outlive the tree.
    static TypeTreeNode* Node(TypeTree& tree, const char* name)
    {
        for (TypeTreeNode& node : tree.GetNodes())
            if (std::strcmp(tree.GetString(node.m_NameStrOffset), name) == 0)
                return &node;
        return nullptr;
    }

    // A clip with one curve in each list, three bindings, a mapping entry
    // and two events.
    AnimationClip& FilledClip()
    {
        // The reference IDs in this clip differ from one kind of field to the next and are two
        // apart, such as -1002 and -1004. A remap that lowers an ID by 1 therefore yields a value
        // that no other field holds, and a mix-up is noticed.
        AnimationClip& clip = NewClip();
        clip.SetName("Filled");
        clip.SetSampleRate(30.0f);
        clip.SetWrapMode(2);
        clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        QuaternionCurve rotation;
        rotation.path = "Body";
        rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0, 0, 0, 1)));
        clip.GetRotationCurves().push_back(rotation);
        for (AnimationClip::Vector3Curves* list : {&clip.GetEulerCurves(), &clip.GetPositionCurves(), &clip.GetScaleCurves()})
        {
            Vector3Curve curve;
            curve.path = "Body/Arm";
            curve.curve.AddKey(KeyframeTpl<Vector3f>(0.25f, Vector3f(1, 2, 3)));
            curve.curve.AddKey(KeyframeTpl<Vector3f>(0.75f, Vector3f(4, 5, 6)));
            list->push_back(curve);
        }
        FloatCurve floats;
        floats.attribute = "m_Color.a";
        floats.path = "Body";
        floats.classID = kClassSpriteRenderer;
        floats.script.SetInstanceID(-1002);
        floats.curve.AddKey(Keyframe(0.0f, 1.0f));
        clip.GetFloatCurves().push_back(floats);
        PPtrCurve references;
        references.attribute = "m_Sprite";
        references.classID = kClassSpriteRenderer;
        references.curve = {{0.0f, PPtr<Object>::FromInstanceID(-2000)}, {0.5f, PPtr<Object>::FromInstanceID(-2002)}};
        references.script.SetInstanceID(-1004);
        clip.GetPPtrCurves().push_back(references);
        // Binding 0 is on a Transform, 1 on a sprite renderer, and 2 is a reference binding with
        // custom type 23. Paths 100 to 102 and attributes 200 to 202 tell the entries apart.
        for (uint32_t i = 0; i < 3; ++i)
        {
            GenericBinding binding;
            binding.path = 100 + i;
            binding.attribute = 200 + i;
            binding.classID = int32_t(i == 0 ? kClassTransform : kClassSpriteRenderer);
            binding.customType = uint8_t(i == 2 ? 23 : 0);
            binding.isPPtrCurve = uint8_t(i == 2);
            binding.script = -1006;
            clip.GetGenericBindings().push_back(binding);
        }
        clip.GetPPtrCurveMapping().push_back(PPtr<Object>::FromInstanceID(-2004));
        // The two events differ in their time alone, so the time shows whether their order
        // survived.
        for (float time : {0.25f, 0.5f})
        {
            AnimationEvent event;
            event.time = time;
            event.functionName = "OnStep";
            event.data = "left";
            event.objectReferenceParameter.SetInstanceID(-2006);
            event.floatParameter = 1.5f;
            event.intParameter = 3;
            event.messageOptions = 1;
            clip.GetEvents().push_back(event);
        }
        return clip;
    }

    // The stream with every value of two or more bytes reversed: written by
    // a clip whose every such value is a 32-bit number, in this layout.
    static void ExpectSameFields(AnimationClip& a, AnimationClip& b)
    {
        // b is compared partly with a and partly with the literal values set by FilledClip, so a
        // has to be such a clip. A failed ASSERT leaves this helper, but the calling test goes on.
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetSampleRate(), b.GetSampleRate());
        EXPECT_EQ(a.GetWrapMode(), b.GetWrapMode());
        EXPECT_EQ(a.GetBounds(), b.GetBounds());
        ASSERT_EQ(a.GetRotationCurves().size(), b.GetRotationCurves().size());
        EXPECT_EQ(a.GetRotationCurves()[0].path, b.GetRotationCurves()[0].path);
        EXPECT_EQ(a.GetRotationCurves()[0].curve.GetKey(0).value, b.GetRotationCurves()[0].curve.GetKey(0).value);
        EXPECT_EQ(a.GetPositionCurves()[0].curve.GetKey(1).value, b.GetPositionCurves()[0].curve.GetKey(1).value);
        EXPECT_EQ(a.GetFloatCurves()[0].attribute, b.GetFloatCurves()[0].attribute);
        EXPECT_EQ(a.GetFloatCurves()[0].script, b.GetFloatCurves()[0].script);
        EXPECT_EQ(a.GetPPtrCurves()[0].curve[1].value, b.GetPPtrCurves()[0].curve[1].value);
        ASSERT_EQ(b.GetGenericBindings().size(), 3u);
        EXPECT_EQ(b.GetGenericBindings()[2].customType, 23);
        EXPECT_EQ(b.GetGenericBindings()[1].classID, int32_t(kClassSpriteRenderer));
        EXPECT_EQ(b.GetPPtrCurveMapping()[0].GetInstanceID(), -2004);
        ASSERT_EQ(b.GetEvents().size(), 2u);
        EXPECT_EQ(b.GetEvents()[1].time, 0.5f);
        EXPECT_EQ(b.GetEvents()[1].functionName, "OnStep");
        EXPECT_EQ(b.GetEvents()[1].data, "left");
        EXPECT_EQ(b.GetEvents()[1].objectReferenceParameter.GetInstanceID(), -2006);
        EXPECT_EQ(b.GetEvents()[1].messageOptions, 1);
    }

private:
    std::vector<AnimationClip*> m_Clips;
};

// Records each reference a remap offers, together with its flags, and answers with the ID minus 1.
// The changed ID makes it visible whether the remap stored the answer.
struct CountingRemapper : GenerateIDFunctor
{
    std::vector<std::pair<int32_t, uint32_t>> calls;
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        calls.push_back({instanceID, metaFlags});
        return instanceID - 1;
    }
};
}

TEST_F(ClipTransferTest, AFilledClipRoundTripsInEveryKind)
{
    AnimationClip& clip = FilledClip();
    const std::vector<uint8_t> bytes = Write(clip);
    const TypeTree tree = Tree(clip);
    // One set of bytes goes through both readers: the native one relies on the current field
    // order, the versioned one on the tree.
    AnimationClip& native = Read<BinaryRead>(bytes);
    AnimationClip& versioned = ReadVersioned(bytes, tree);
    for (AnimationClip* read : {&native, &versioned})
    {
        ExpectSameFields(clip, *read);
        // Writing the read clip again must give the same bytes, which also covers fields that
        // ExpectSameFields does not compare.
        EXPECT_EQ(Write(*read), bytes);
    }
    EXPECT_TRUE(LogCapture::Messages().empty());
}

TEST_F(ClipTransferTest, ANewClipTakes1960BytesAndEachBinding24)
{
    AnimationClip& clip = NewClip();
    EXPECT_EQ(Write(clip, kReadWriteFromSerializedFile).size(), 1960u) << "the default muscle constant included";
    AnimationClip& bound = NewClip();
    bound.GetGenericBindings().resize_initialized(3, GenericBinding());
    // The count of the empty binding list is already part of the 1960 bytes, so three bindings add
    // exactly 72, for 2032 in all.
    EXPECT_EQ(Write(bound, kReadWriteFromSerializedFile).size(), 1960u + 3 * 24);
}

TEST_F(ClipTransferTest, TheTypeTreeFollowsTheStoredLayout)
{
    AnimationClip& clip = NewClip();
    TypeTree tree = Tree(clip);
    EXPECT_STREQ(tree.Root().GetType(), "AnimationClip");
    EXPECT_EQ(tree.Root()->m_Version, 6);
    const char* const order[] = {"m_Name", "m_Legacy", "m_Compressed", "m_UseHighQualityCurve", "m_RotationCurves",
                                 "m_CompressedRotationCurves", "m_EulerCurves", "m_PositionCurves", "m_ScaleCurves",
                                 "m_FloatCurves", "m_PPtrCurves", "m_SampleRate", "m_WrapMode", "m_Bounds",
                                 "m_MuscleClipSize", "m_MuscleClip", "m_ClipBindingConstant", "m_Events"};
    // Walks the direct children of the root, so nested fields such as the keys of a curve do not
    // appear in the expected order.
    TypeTreeIterator field = tree.Root().Children();
    for (const char* name : order)
    {
        // Stops the test before a null iterator is asked for its name.
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.GetName(), name);
        field = field.Next();
    }
    // The flag values are masked, so further bits may be set without failing the check.
    EXPECT_EQ(Node(tree, "m_Compressed")->m_MetaFlag & 0x10, 0x10u);
    EXPECT_EQ(Node(tree, "m_UseHighQualityCurve")->m_MetaFlag & 0x10, 0x10u);
    EXPECT_EQ(Node(tree, "m_FloatCurves")->m_MetaFlag & 1, 1u);
    EXPECT_EQ(Node(tree, "m_Events")->m_MetaFlag & 1, 1u);
    EXPECT_EQ(Node(tree, "inSlope")->m_MetaFlag & 0x200000, 0x200000u) << "the rotation curves' keys come first";
    EXPECT_STREQ(tree.GetString(Node(tree, "classID")->m_TypeStrOffset), "int") << "a float curve's class";

    // With this flag the field disappears from the layout altogether instead of being stored as an
    // empty list.
    TypeTree withoutCompressed = Tree(clip, kLeaveOutCompressedRotationCurves);
    EXPECT_EQ(Node(withoutCompressed, "m_CompressedRotationCurves"), nullptr);
}

TEST_F(ClipTransferTest, CompressedRotationCurvesAreStoredByteForByte)
{
    AnimationClip& clip = NewClip();
    // With compression on, rotation curves are left out of m_RotationCurves and written as packed
    // records, hence the count of 0 at offset 8 and of 1 at offset 12 below.
    clip.SetCompressed(true);
    QuaternionCurve rotation;
    rotation.path = "Body";
    for (float time : {0.0f, 0.5f, 1.0f})
    {
        KeyframeTpl<Quaternionf> key(time, Quaternionf(0, 0, 0, 1));
        // Zero slopes let the slope section pack down to nothing, which the checks at offsets 72
        // and 76 and all offsets after them rely on.
        key.inSlope = key.outSlope = Quaternionf(0, 0, 0, 0);
        rotation.curve.AddKey(key);
    }
    clip.GetRotationCurves().push_back(rotation);
    const std::vector<uint8_t> bytes = Write(clip);
    // Copies four bytes instead of casting the pointer, so the read is valid whatever the
    // alignment. The caller has to keep at + 4 within the stream.
    auto word = [&](size_t at) {
        uint32_t value;
        std::memcpy(&value, &bytes[at], 4);
        return value;
    };
    // The empty name's length takes 4 bytes and the three flags, padded, another 4, which puts the
    // first list at offset 8.
    EXPECT_EQ(word(8), 0u) << "m_RotationCurves";
    EXPECT_EQ(word(12), 1u) << "m_CompressedRotationCurves";
    EXPECT_EQ(word(16), 4u) << "the path";
    // The four characters of "Body" sit at 20 to 23 after their length, so the packed times begin
    // at 24.
    EXPECT_EQ(word(24), 3u) << "times";
    EXPECT_EQ(word(28), 3u);
    // The times are packed as steps in hundredths of a second: 0, 50 and 50. At 6 bits each,
    // lowest bits first, that is 50 * 64 + 50 * 4096 = 0x32C80, stored as 80 2C 03. The 18 bits
    // fill three bytes, and one byte of padding follows.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 35), (std::vector<uint8_t>{0x80, 0x2C, 0x03}));
    EXPECT_EQ(bytes[36], 6) << "the times' bit size";
    EXPECT_EQ(word(40), 3u) << "values";
    // A rotation is packed into 4 bytes, so three keys take 12. The keys hold the same rotation,
    // and the three words are therefore equal.
    EXPECT_EQ(word(44), 12u);
    for (size_t at = 48; at < 60; at += 4)
        EXPECT_EQ(word(at), 0x7FDFF7FBu) << at;
    // The slopes are still counted, but as all of them are zero they need 0 bits each and no data
    // bytes.
    EXPECT_EQ(word(60), 12u) << "slope items";
    EXPECT_EQ(word(72), 0u) << "no slope data";
    EXPECT_EQ(bytes[76], 0) << "the slopes' bit size";
    // The record runs from its path length at 16 up to 88, and the next list's count comes
    // directly after it.
    EXPECT_EQ(word(88), 0u) << "m_EulerCurves right after the 72-byte record";

    AnimationClip& read = Read<BinaryRead>(bytes);
    ASSERT_EQ(read.GetRotationCurves().size(), 1u);
    const AnimationCurveQuaternion& curve = read.GetRotationCurves()[0].curve;
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(read.GetRotationCurves()[0].path, "Body");
    // 0.5 and 1.0 are whole hundredths of a second, so the times come back exactly in spite of the
    // packing.
    EXPECT_EQ(curve.GetKey(1).time, 0.5f);
    EXPECT_EQ(curve.GetKey(2).time, 1.0f);
    const Quaternionf value = curve.GetKey(0).value;
    // Packed rotations lose precision: the identity comes back with small errors in x, y and z.
    // The value of w fits a quaternion of length 1, as 1 minus the three squares is about
    // 0.999994, with a root of 0.999997.
    EXPECT_NEAR(value.x, -0.001957f, 1e-6f);
    EXPECT_NEAR(value.y, -0.000978f, 1e-6f);
    EXPECT_NEAR(value.z, -0.000978f, 1e-6f);
    EXPECT_NEAR(value.w, 0.999997f, 1e-6f);

    // 0.333 seconds is 33.3 hundredths and is stored as 33, so it reads back as 0.33.
    clip.GetRotationCurves()[0].curve.GetKeysForEditing()[1].time = 0.333f;
    EXPECT_EQ(Read<BinaryRead>(Write(clip)).GetRotationCurves()[0].curve.GetKey(1).time, 0.33f);
}

TEST_F(ClipTransferTest, TheLeaveOutFlagAndUncompressedClipsKeepTheirForms)
{
    AnimationClip& clip = NewClip();
    clip.SetCompressed(true);
    QuaternionCurve rotation;
    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0.25f, Quaternionf(0, 0.6f, 0, 0.8f)));
    clip.GetRotationCurves().push_back(rotation);
    const std::vector<uint8_t> leftOut = Write(clip, kLeaveOutCompressedRotationCurves);
    // The lost 4 bytes are the count of the compressed list. Since the clip is compressed, the
    // curve is not in m_RotationCurves either, so it is absent from the stream.
    EXPECT_EQ(leftOut.size(), Write(NewClip()).size() - 4) << "no compressed list at all";
    // The reader needs the flag the writer had; without it, it would take the next field's bytes
    // for the compressed list.
    EXPECT_TRUE(Read<BinaryRead>(leftOut, kLeaveOutCompressedRotationCurves).GetRotationCurves().empty());

    clip.SetCompressed(false);
    const std::vector<uint8_t> plain = Write(clip);
    uint32_t compressedCount;
    // The offset adds up to 84: name and flags 8, list count 4, key count 4, one key of 13 floats
    // (time, value and two slopes of 4 each), 12 more bytes of the curve, and 4 for the empty
    // path.
    std::memcpy(&compressedCount, &plain[8 + 4 + 4 + 4 * 13 + 12 + 4], 4);
    EXPECT_EQ(compressedCount, 0u) << "an empty field 6";
    const KeyframeTpl<Quaternionf>& key = Read<BinaryRead>(plain).GetRotationCurves()[0].curve.GetKey(0);
    EXPECT_EQ(key.value, Quaternionf(0, 0.6f, 0, 0.8f)) << "kept exactly";
    EXPECT_EQ(key.time, 0.25f);
}

TEST_F(ClipTransferTest, NegativeKeyTimesWarnOnceAndComeBackFromZero)
{
    AnimationClip& clip = NewClip();
    clip.SetName("Walk");
    clip.SetCompressed(true);
    // Two curves with negative keys, so that the expected single message shows the warning to be
    // given once per write and not once per curve.
    for (int i = 0; i < 2; ++i)
    {
        QuaternionCurve rotation;
        for (float time : {-0.5f, 0.0f, 0.5f})
            rotation.curve.AddKey(KeyframeTpl<Quaternionf>(time, Quaternionf(0, 0, 0, 1)));
        clip.GetRotationCurves().push_back(rotation);
    }
    // Started after the clip is set up and before Write, which is the call that logs.
    LogCapture log;
    const std::vector<uint8_t> bytes = Write(clip);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{
                                  "Animation Clip Walk contains negative time keys. This may cause your animation to "
                                  "look wrong, as negative time keys are not supported in compressed animation clips!"});
    // The second curve is read to show that it is treated like the first. Its keys keep their
    // spacing of 0.5 but start from 0, so -0.5, 0 and 0.5 become 0, 0.5 and 1.
    const AnimationCurveQuaternion& curve = Read<BinaryRead>(bytes).GetRotationCurves()[1].curve;
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 0.5f);
    EXPECT_EQ(curve.GetKey(2).time, 1.0f);
}

TEST_F(ClipTransferTest, OlderStreamsAreConverted)
{
    // Version 4 and 6 with an Animator "MotionQ.w" curve.
    AnimationClip& motion = NewClip();
    motion.GetFloatCurves().push_back(FloatCurve());
    motion.GetFloatCurves()[0].classID = kClassAnimator;
    motion.GetFloatCurves()[0].attribute = "MotionQ.w";
    motion.SetLegacy(true);
    const std::vector<uint8_t> bytes = Write(motion);
    TypeTree tree = Tree(motion);
    // In the current version 6 the attribute must stay untouched, which makes the renaming below
    // the effect of the version alone.
    EXPECT_EQ(ReadVersioned(bytes, tree).GetFloatCurves()[0].attribute, "MotionQ.w");
    EXPECT_TRUE(ReadVersioned(bytes, tree).IsLegacy());
    // Node 0 is the root, and its version decides which conversions run. The bytes are the same as
    // before; just the tree now claims an older stream.
    tree.GetNodes()[0].m_Version = 4;
    AnimationClip& old = ReadVersioned(bytes, tree);
    EXPECT_EQ(old.GetFloatCurves()[0].attribute, "RootQ.w");
    tree.GetNodes()[0].m_Version = 5;
    // The stored flag is now false, so a true result can only come from the conversion. The tree
    // built earlier still fits, because it describes the layout and not the values.
    motion.SetLegacy(false);
    EXPECT_TRUE(ReadVersioned(Write(motion), tree).IsLegacy()) << "no animation type stored: legacy";

    // "m_UseCompression" is read as "m_Compressed".
    AnimationClip& compressed = NewClip();
    compressed.SetCompressed(true);
    TypeTree renamed = Tree(compressed);
    // Renames the field in the tree alone. The bytes stay as they are, so the flag is found only
    // if the reader accepts the older name.
    Node(renamed, "m_Compressed")->m_NameStrOffset = renamed.GetStringOffset("m_UseCompression");
    EXPECT_TRUE(ReadVersioned(Write(compressed), renamed).IsCompressed());
}

TEST_F(ClipTransferTest, MuscleValuesBecomeBindingsWhenNoneAreStored)
{
    AnimationClip& clip = NewClip();
    kinovar::ClipMuscleConstant& constant = *clip.CreateMuscleConstant();
    // Record and value array come from the clip's own allocator, so they live and die with the
    // clip's data and are not freed here.
    kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&clip.GetClipAllocator());
    constant.m_Clip.Set(data);
    const char* const types[] = {"PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY",
                                 "QuaternionZ", "QuaternionW", "Weight"};
    kinovar::ValueArrayConstant* values = kinovar::CreateValueArrayConstant(8, clip.GetClipAllocator());
    data->m_Binding.Set(values);
    // ID 11 covers the three position values, 22 the four quaternion values and 33 the weight. The
    // component is given by the hash of its type name.
    for (uint32_t i = 0; i < 8; ++i)
        values->m_ValueArray[i] = {i < 3 ? 11u : (i < 7 ? 22u : 33u), ComputeNameHash(types[i]), 1, i};
    // Any size but 0 will do; with 0 GetClipMuscleConstant would hide the constant.
    clip.SetMuscleClipSize(4096);
    // No generic binding was added to the clip, which is the condition for the reader to derive
    // them from the muscle values.
    AnimationClip& read = ReadVersioned(Write(clip), Tree(clip));
    const dynamic_array<GenericBinding>& bindings = read.GetGenericBindings();
    // Eight values become three bindings: the components of a position or rotation are merged into
    // one, and the weight stands alone.
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_EQ(bindings[0].path, 11u);
    EXPECT_EQ(bindings[0].attribute, uint32_t(kBindTransformPosition));
    EXPECT_EQ(bindings[0].classID, int32_t(kClassTransform));
    EXPECT_EQ(bindings[1].path, 22u);
    EXPECT_EQ(bindings[1].attribute, uint32_t(kBindTransformRotation));
    // A value that is neither position nor rotation becomes an Animator binding, with its ID 33
    // moved to the attribute and the path left at 0.
    EXPECT_EQ(bindings[2].path, 0u);
    EXPECT_EQ(bindings[2].attribute, 33u);
    EXPECT_EQ(bindings[2].classID, int32_t(kClassAnimator));

    // A position cut short by the end of the values still gives its binding.
    values->m_ValueArray.count = 2;
    // Just PositionX and PositionY with ID 11 remain of the eight values.
    EXPECT_EQ(ReadVersioned(Write(clip), Tree(clip)).GetGenericBindings().size(), 1u);
}

TEST_F(ClipTransferTest, ARemapVisitsEveryReferenceInOrder)
{
    CountingRemapper none;
    // Write-back is on, yet a clip without curves, bindings or events offers nothing, not even an
    // empty reference.
    ReferenceRemap empty(none, true);
    NewClip().VirtualRedirectTransfer(empty);
    EXPECT_TRUE(none.calls.empty());

    AnimationClip& clip = FilledClip();
    // Shrinks the list from three to one, so no element is left uninitialised. One binding and one
    // event keep the expected list short, as the entries of either kind share the same ID.
    clip.GetGenericBindings().resize_uninitialized(1);
    clip.GetEvents().resize(1);
    CountingRemapper counting;
    ReferenceRemap remap(counting, false);
    clip.VirtualRedirectTransfer(remap);
    // The order is that of the stored fields: the float curve's script, the two reference keys and
    // their curve's script, the binding's script, the mapping, the event. The second number is 1
    // within curves and events, matching the flag bit on those lists in the type tree, and 0 for
    // bindings and mapping.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{-1002, 1}, {-2000, 1}, {-2002, 1}, {-1004, 1},
                                                                {-1006, 0}, {-2004, 0}, {-2006, 1}};
    EXPECT_EQ(counting.calls, expected);
    EXPECT_EQ(clip.GetFloatCurves()[0].script.GetInstanceID(), -1002) << "write-back off";
    EXPECT_EQ(clip.GetGenericBindings()[0].script, -1006);

    CountingRemapper writing;
    // The earlier pass left the IDs alone, so this one starts from the same values and each
    // checked ID must end exactly 1 lower, such as -2002 becoming -2003.
    ReferenceRemap rewrite(writing, true);
    clip.VirtualRedirectTransfer(rewrite);
    EXPECT_EQ(clip.GetPPtrCurves()[0].curve[1].value.GetInstanceID(), -2003);
    EXPECT_EQ(clip.GetGenericBindings()[0].script, -1007);
    EXPECT_EQ(clip.GetPPtrCurveMapping()[0].GetInstanceID(), -2005);
    EXPECT_EQ(clip.GetEvents()[0].objectReferenceParameter.GetInstanceID(), -2007);
}
