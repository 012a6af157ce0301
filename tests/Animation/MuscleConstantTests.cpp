// The chained allocator and the muscle constant blob through every transfer
// kind: sizes, round trips, the byte-swapped form, the versioned read and
// its conversion, the layout in the clip's blocks, and damaged streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ChainedAllocator.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Serialize/SerializeTestUtilities.h"

using kinovar::ClipMuscleConstant;
using kinovar::memory::ChainedAllocator;

namespace
{
// The clip's muscle-constant part as a value the transfer helpers take.
struct MuscleClipOf
{
    // Borrowed: the fixture owns the clip and destroys it in TearDown.
    AnimationClip* clip;
    static const char* GetTypeString() { return "AnimationClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        clip->TransferMuscleClip(transfer);
    }
};

// A stored clip that has the size field only.
struct SizeOnly
{
    // Shares the type string and the field name with the real clip, so a versioned read matches
    // this field and finds the muscle clip absent.
    uint32_t m_MuscleClipSize = 0;
    static const char* GetTypeString() { return "AnimationClip"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    }
};

// Supplies clips and the helpers that write, read and describe them. Most tests read bytes into a
// new clip, write that clip again and compare, which covers fields no check names.
class MuscleConstantTest : public ::testing::Test
{
protected:
    void SetUp() override { LogCapture::Clear(); }
    void TearDown() override
    {
        for (AnimationClip* clip : m_Clips)
            Object::DestroySingleObject(clip);
    }

    // The reference is to the clip itself and not to the vector's slot, so it stays valid while
    // more clips are added. It ends with TearDown.
    AnimationClip& NewClip()
    {
        m_Clips.push_back(static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)));
        return *m_Clips.back();
    }
    // Not free of side effects: a clip without a constant gets the default one when it is written.
    static std::vector<uint8_t> Write(AnimationClip& clip)
    {
        MuscleClipOf of{&clip};
        return WriteBytes(of, "AnimationClip");
    }
    // Kind picks the byte order: BinaryRead for the native stream, BinaryReadSwapped for the
    // reversed one. Each call fills a clip of its own.
    template<class Kind>
    AnimationClip& Read(const std::vector<uint8_t>& bytes)
    {
        AnimationClip& clip = NewClip();
        MuscleClipOf of{&clip};
        ReadBytes<Kind>(bytes, of);
        return clip;
    }
    static TypeTree Tree(AnimationClip& clip)
    {
        TypeTree tree;
        MuscleClipOf of{&clip};
        GenerateTypeTree(of, "AnimationClip", tree, 0);
        return tree;
    }
    // The tree describes the layout the bytes were stored in. Fields are matched against it, so it
    // may lack fields or carry another version than the current code.
    AnimationClip& ReadVersionedInto(const std::vector<uint8_t>& bytes, const TypeTree& tree)
    {
        AnimationClip& clip = NewClip();
        MuscleClipOf of{&clip};
        ReadVersioned(bytes, tree, of, "AnimationClip");
        return clip;
    }

    // A constant with a distinct value in every field and every array filled.
    void FillDistinct(AnimationClip& clip)
    {
        ClipMuscleConstant& c = *clip.CreateMuscleConstant();
        // Arrays and records must come from the clip's own allocator, because the constant refers
        // to them by offset and they have to live as long as it does.
        kinovar::memory::Allocator& allocator = clip.GetClipAllocator();
        float next = 1.0f;
        // Each call adds 1 and returns the new value, so the first one is 2. The numbers stay
        // small enough for a float to hold whole numbers exactly, and the casts to integers below
        // lose nothing.
        auto f = [&next] { return next += 1.0f; };
        // The order in which function arguments are evaluated is not fixed, so which component
        // gets which number may vary. The tests compare streams made from the same clip and need
        // distinct values only.
        auto f4 = [&] { return kinovar::float4(f(), f(), f(), f()); };
        auto x = [&] { return kinovar::xform{f4(), f4(), f4()}; };
        c.m_DeltaPose.m_RootX = x();
        c.m_DeltaPose.m_LookAtPosition = f4();
        c.m_DeltaPose.m_LookAtWeight = f4();
        for (kinovar::HumanGoal& goal : c.m_DeltaPose.m_GoalArray)
            goal = {x(), f(), f(), f4(), f()};
        for (kinovar::HandPose* hand : {&c.m_DeltaPose.m_LeftHandPose, &c.m_DeltaPose.m_RightHandPose})
        {
            hand->m_GrabX = x();
            for (float& dof : hand->m_DoFArray)
                dof = f();
            hand->m_Override = f();
            hand->m_CloseOpen = f();
            hand->m_InOut = f();
            hand->m_Grab = f();
        }
        for (float& dof : c.m_DeltaPose.m_DoFArray)
            dof = f();
        for (kinovar::float4& dof : c.m_DeltaPose.m_TDoFArray)
            dof = f4();
        c.m_StartX = x();
        c.m_LeftFootStartX = x();
        c.m_RightFootStartX = x();
        c.m_AverageSpeed = f4();
        kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&allocator);
        // Set stores the link to the new record; the arrays inside it are filled through the plain
        // pointer afterwards.
        c.m_Clip.Set(data);
        kinovar::ResizeBlobArray(data->m_StreamedClip.data, 3, &allocator);
        for (uint32_t& word : data->m_StreamedClip.data)
            word = uint32_t(f());
        data->m_StreamedClip.curveCount = 7;
        // The sample array starts empty in this initialiser and gets its storage from the clip's
        // allocator in the next step.
        data->m_DenseClip = {9, 2, f(), f(), {}};
        kinovar::ResizeBlobArray(data->m_DenseClip.m_SampleArray, 4, &allocator);
        for (float& sample : data->m_DenseClip.m_SampleArray)
            sample = f();
        kinovar::ResizeBlobArray(data->m_ConstantClip.data, 2, &allocator);
        for (float& value : data->m_ConstantClip.data)
            value = f();
        // Created with its two entries in place, so the loop below only assigns them.
        kinovar::ValueArrayConstant* values = kinovar::CreateValueArrayConstant(2, allocator);
        data->m_Binding.Set(values);
        for (kinovar::ValueConstant& value : values->m_ValueArray)
            value = {uint32_t(f()), uint32_t(f()), uint32_t(f()), uint32_t(f())};
        c.m_StartTime = f();
        c.m_StopTime = f();
        c.m_OrientationOffsetY = f();
        c.m_Level = f();
        c.m_CycleOffset = f();
        c.m_AverageAngularSpeed = f();
        for (int32_t& index : c.m_IndexArray)
            index = int32_t(f());
        kinovar::ResizeBlobArray(c.m_ValueArrayDelta, 2, &allocator);
        for (kinovar::ValueDelta& delta : c.m_ValueArrayDelta)
            delta = {f(), f()};
        kinovar::ResizeBlobArray(c.m_ValueArrayReferencePose, 3, &allocator);
        for (float& value : c.m_ValueArrayReferencePose)
            value = f();
        // A mix of true and false, with m_KeepOriginalPositionY set against its default of true. A
        // flag that was skipped or read one byte off would show.
        c.m_Mirror = true;
        c.m_LoopTime = false;
        c.m_LoopBlend = true;
        c.m_LoopBlendOrientation = false;
        c.m_LoopBlendPositionY = true;
        c.m_LoopBlendPositionXZ = true;
        c.m_KeepOriginalOrientation = false;
        c.m_KeepOriginalPositionY = false;
        c.m_KeepOriginalPositionXZ = true;
        c.m_HeightFromFeet = true;
        // An arbitrary number, not the real size of the blob. It has to come back unchanged, and a
        // read must cope with a size that does not match.
        clip.SetMuscleClipSize(12345);
    }

    // The stream with every 32-bit value reversed; the ten flags and the
    // padding after them (the last 12 bytes) stay.
    static std::vector<uint8_t> Swapped(std::vector<uint8_t> bytes)
    {
        // The bound leaves the last 12 bytes alone. In a stream of 1880 bytes the last i is 1864,
        // so the swap ends at byte 1867 and the flags start at 1868. The size field at the front
        // is swapped too.
        for (size_t i = 0; i + 12 < bytes.size(); i += 4)
        {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
        return bytes;
    }

private:
    std::vector<AnimationClip*> m_Clips;
};
}

TEST(ChainedAllocator, BlocksAreOpenedAsTheRequestsNeedThem)
{
    ChainedAllocator allocator(4096);
    // Asks for an alignment of 8 only; the first block's data starts on a 16-byte boundary all the
    // same.
    void* first = allocator.Allocate(10, 8);
    ASSERT_NE(allocator.GetFirstBlock(), nullptr);
    EXPECT_EQ(first, allocator.GetFirstBlock()->dataStart);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(allocator.GetFirstBlock()->capacity, 4096u);

    // Larger than the block size of 4096, so it gets a block made to measure: 5000 + 15 = 5015
    // bytes.
    void* second = allocator.Allocate(5000, 16);
    ASSERT_NE(allocator.GetLastBlock(), allocator.GetFirstBlock());
    EXPECT_EQ(allocator.GetLastBlock()->capacity, 5015u) << "the request and its alignment slack";
    EXPECT_EQ(second, allocator.GetLastBlock()->dataStart);
    EXPECT_EQ(allocator.GetFirstBlock()->next, allocator.GetLastBlock());

    // Small requests after it go to the last block, aligned.
    uint8_t* third = static_cast<uint8_t*>(allocator.Allocate(3, 4));
    // The slack of the big block is usable room. Offset 5000 is already a multiple of 4, the 3
    // bytes end at 5003, and the next 8-aligned place is offset 5008.
    EXPECT_EQ(third, static_cast<uint8_t*>(second) + 5000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(allocator.Allocate(1, 8)) % 8, 0u);

    // Only the blocks go; the block size stays, so the allocator can be used again.
    allocator.ReleaseAll();
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);
    EXPECT_EQ(allocator.GetLastBlock(), nullptr);
    EXPECT_EQ(allocator.GetCurrentPosition(), nullptr);
    EXPECT_EQ(allocator.GetBlockSize(), 4096u);
}

TEST(ChainedAllocator, ReserveOpensOneBlockForABlobOfKnownSize)
{
    ChainedAllocator allocator(4096);
    // Reserving nothing must not open a block, otherwise an empty blob would cost one.
    allocator.Reserve(0);
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);
    allocator.Reserve(300);
    ASSERT_NE(allocator.GetFirstBlock(), nullptr);
    EXPECT_EQ(allocator.GetFirstBlock()->capacity, 300u) << "a first block of exactly the size";
    EXPECT_EQ(allocator.GetCurrentPosition(), allocator.GetFirstBlock()->dataStart);
    allocator.Allocate(8, 8);
    // 292 bytes are left in the first block, but a reservation promises one unbroken block from
    // its start. As 100 is below the block size, this one gets the full 4096.
    allocator.Reserve(100);
    EXPECT_NE(allocator.GetLastBlock(), allocator.GetFirstBlock()) << "a new block even with room left";
    EXPECT_EQ(allocator.GetLastBlock()->capacity, 4096u);
    EXPECT_EQ(allocator.GetCurrentPosition(), allocator.GetLastBlock()->dataStart);
}

TEST_F(MuscleConstantTest, TheDefaultConstantTakes1876BytesAndReadsBackInEveryKind)
{
    AnimationClip& clip = NewClip();
    const std::vector<uint8_t> bytes = Write(clip);
    // Four bytes for the size field, then the constant.
    ASSERT_EQ(bytes.size(), 4u + 1876u);
    ASSERT_NE(clip.GetMuscleConstantForEditing(), nullptr) << "writing made the default constant";
    // The ten flags end at byte 1878, and two zero bytes bring the stream to 1880, a multiple of
    // 4.
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
    EXPECT_EQ(bytes[bytes.size() - 2], 0);

    const TypeTree tree = Tree(clip);
    // The same bytes through the plain and the versioned read; both must arrive at the same
    // constant.
    AnimationClip* reads[] = {&Read<BinaryRead>(bytes), &ReadVersionedInto(bytes, tree)};
    for (AnimationClip* read : reads)
    {
        const ClipMuscleConstant* c = read->GetMuscleConstantForEditing();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_StopTime, 1.0f);
        EXPECT_TRUE(c->m_KeepOriginalPositionY);
        // The last of the 155 entries, so the default has to reach the whole array.
        EXPECT_EQ(c->m_IndexArray[154], -1);
        EXPECT_EQ(c->m_DeltaPose.m_GoalArray[3].m_X.q.w, 1.0f);
        ASSERT_NE(c->m_Clip.Get(), nullptr) << "a null clip data is laid out as an empty one";
        EXPECT_EQ(c->m_Clip->m_StreamedClip.data.count, 0u);
        EXPECT_TRUE(c->m_ValueArrayDelta.data.IsNull()) << "an empty array keeps a null offset";
        // Writing again has to give the same bytes, which checks the fields not named above.
        EXPECT_EQ(Write(*read), bytes);
    }
    EXPECT_TRUE(LogCapture::Messages().empty());
}

TEST_F(MuscleConstantTest, DistinctValuesRoundTripInEveryKindAndByteOrder)
{
    AnimationClip& clip = NewClip();
    FillDistinct(clip);
    const std::vector<uint8_t> bytes = Write(clip);
    const TypeTree tree = Tree(clip);

    AnimationClip& native = Read<BinaryRead>(bytes);
    AnimationClip& swapped = Read<BinaryReadSwapped>(Swapped(bytes));
    AnimationClip& versioned = ReadVersionedInto(bytes, tree);
    // The helper for versioned reads takes no swap flag, so this read is spelled out. The return
    // type has to be written down: a plain lambda would deduce a value and try to copy the clip.
    AnimationClip& versionedSwapped = [&]() -> AnimationClip& {
        AnimationClip& target = NewClip();
        MuscleClipOf of{&target};
        ReadVersioned(Swapped(bytes), tree, of, "AnimationClip", kSwapEndianess);
        return target;
    }();
    for (AnimationClip* read : {&native, &swapped, &versioned, &versionedSwapped})
    {
        EXPECT_EQ(read->GetMuscleClipSize(), 12345u);
        const ClipMuscleConstant& c = *read->GetMuscleConstantForEditing();
        // m_KeepOriginalPositionY is true by default, so false here must have come from the
        // stream.
        EXPECT_TRUE(c.m_Mirror && c.m_LoopBlend && c.m_HeightFromFeet && !c.m_KeepOriginalPositionY);
        EXPECT_EQ(c.m_Clip->m_Binding->m_ValueArray.count, 2u);
        // Writing uses the native order whatever way the clip was read, so all four must give the
        // original bytes.
        EXPECT_EQ(Write(*read), bytes);
    }
}

TEST_F(MuscleConstantTest, TheTypeTreeDescribesTheStoredForm)
{
    AnimationClip& clip = NewClip();
    const TypeTree tree = Tree(clip);
    const std::string dump = tree.Dump();
    // The size field is stored ahead of the constant, so Children() stands on it and Next() moves
    // on to the muscle clip.
    TypeTreeIterator muscle = tree.Root().Children().Next();
    ASSERT_FALSE(muscle.IsNull());
    EXPECT_STREQ(muscle.GetName(), "m_MuscleClip");
    EXPECT_STREQ(muscle.GetType(), "ClipMuscleConstant");
    // The version a stored tree is compared with; the conversion test lowers it to 1 to trigger
    // the old path.
    EXPECT_EQ(muscle->m_Version, 2);
    for (const char* expected : {"m_Clip OffsetPtr", "data Clip", "m_Binding OffsetPtr", "data ValueArrayConstant",
                                 "m_IndexArray staticvector", "m_GoalArray staticvector", "m_ValueArrayDelta vector",
                                 "data ValueDelta", "m_TDoFArray staticvector", "data float4", "m_StartX xform"})
    {
        // Each entry is a name and a type split at the first space. Both must match on the same
        // node, which may sit at any depth.
        const char* space = std::strchr(expected, ' ');
        const std::string name(expected, space), type(space + 1);
        bool found = false;
        for (const TypeTreeNode& node : tree.GetNodes())
            found |= name == tree.GetString(node.m_NameStrOffset) && type == tree.GetString(node.m_TypeStrOffset);
        EXPECT_TRUE(found) << expected << "\n" << dump;
    }
}

TEST_F(MuscleConstantTest, VersionedReadsKeepDefaultsAndConvertTheFirstVersion)
{
    // A stored clip without "m_MuscleClip".
    SizeOnly sizeOnly;
    TypeTree sizeTree;
    GenerateTypeTree(sizeOnly, "AnimationClip", sizeTree, 0);
    // The tree has no muscle clip to match, yet the clip still ends up with a constant holding the
    // defaults.
    AnimationClip& bare = ReadVersionedInto(WriteBytes(sizeOnly, "AnimationClip"), sizeTree);
    const ClipMuscleConstant* defaults = bare.GetMuscleConstantForEditing();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->m_StopTime, 1.0f);
    EXPECT_TRUE(defaults->m_KeepOriginalPositionY);
    EXPECT_EQ(defaults->m_IndexArray[0], -1);
    // Unlike a clip that was written and read back: there the writer lays out a null clip data as
    // an empty record, here nothing was stored at all.
    EXPECT_EQ(defaults->m_Clip.Get(), nullptr) << "no clip data";

    AnimationClip& source = NewClip();
    ClipMuscleConstant& stored = *source.CreateMuscleConstant();
    // The two flags differ on purpose, since the version 1 conversion shows in m_LoopTime.
    stored.m_LoopBlend = true;
    stored.m_LoopTime = false;
    const std::vector<uint8_t> bytes = Write(source);
    TypeTree tree = Tree(source);
    EXPECT_FALSE(ReadVersionedInto(bytes, tree).GetMuscleConstantForEditing()->m_LoopTime) << "version 2 keeps both";
    // Only the tree is edited. The bytes stay the same, so the version number alone makes the
    // difference between the read above and the one below.
    for (TypeTreeNode& node : tree.GetNodes())
    {
        if (std::strcmp(tree.GetString(node.m_NameStrOffset), "m_MuscleClip") == 0)
            node.m_Version = 1;
    }
    // The stored m_LoopTime is false; with m_LoopBlend set, reading it as version 1 turns it into
    // true.
    EXPECT_TRUE(ReadVersionedInto(bytes, tree).GetMuscleConstantForEditing()->m_LoopTime);
}

TEST_F(MuscleConstantTest, TheKeyStreamReadsBackWordForWord)
{
    // Copies the bit pattern, since the stream keeps floats and whole numbers side by side in one
    // array of 32-bit words.
    auto word = [](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    };
    // Frames at 0 (curve 0: 0, 0, 1, 0), 1 (curve 0: 0, 0, 0, 5) and +infinity.
    const std::vector<uint32_t> words = {word(0.0f), 1, 0, word(0.0f), word(0.0f), word(1.0f), word(0.0f),
                                         word(1.0f), 1, 0, word(0.0f), word(0.0f), word(0.0f), word(5.0f),
                                         word(std::numeric_limits<float>::infinity()), 0};
    AnimationClip& clip = NewClip();
    ClipMuscleConstant& c = *clip.CreateMuscleConstant();
    kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&clip.GetClipAllocator());
    c.m_Clip.Set(data);
    // Sixteen words: seven for each of the two frames (time, key count, curve index, four
    // coefficients) and two for the closing frame, which has no keys.
    kinovar::ResizeBlobArray(data->m_StreamedClip.data, uint32_t(words.size()), &clip.GetClipAllocator());
    std::memcpy(data->m_StreamedClip.data.begin(), words.data(), words.size() * 4);
    data->m_StreamedClip.curveCount = 1;

    const std::vector<uint8_t> bytes = Write(clip);
    // Floats and counts are both 32 bits wide, so one reversal per word serves for the swapped
    // stream without knowing which word is which.
    for (AnimationClip* read : {&Read<BinaryRead>(bytes), &Read<BinaryReadSwapped>(Swapped(bytes))})
    {
        const kinovar::StreamedClip& streamed = read->GetMuscleConstantForEditing()->m_Clip->m_StreamedClip;
        ASSERT_EQ(streamed.data.count, words.size());
        EXPECT_EQ(std::vector<uint32_t>(streamed.data.begin(), streamed.data.end()), words);
        EXPECT_EQ(streamed.curveCount, 1u);
    }
}

TEST_F(MuscleConstantTest, TheStoredSizeDecidesHowTheBlobFillsTheBlocks)
{
    AnimationClip& source = NewClip();
    FillDistinct(source);
    // The laid-out size: a read into one large reservation, measured.
    source.SetMuscleClipSize(1u << 20);
    std::vector<uint8_t> bytes = Write(source);
    AnimationClip& measured = Read<BinaryRead>(bytes);
    const ChainedAllocator& measuredBlocks = measured.GetClipAllocator();
    // Needed for the measurement: the current position belongs to the last block, so subtracting
    // the first block's start is only meaningful when they are the same.
    ASSERT_EQ(measuredBlocks.GetFirstBlock(), measuredBlocks.GetLastBlock());
    // What a block must hold: the bytes used and the alignment slack the
    // allocator keeps free for the last request.
    const uint32_t laidOut =
        uint32_t(measuredBlocks.GetCurrentPosition() - measuredBlocks.GetFirstBlock()->dataStart) + 15;
    // The stored size comes from the stream and may be wrong, so it is limited before memory is
    // set aside for it.
    EXPECT_LT(measuredBlocks.GetFirstBlock()->capacity, 1u << 20) << "never past what the stream can hold";

    for (uint32_t size : {laidOut, laidOut / 2})
    {
        source.SetMuscleClipSize(size);
        bytes = Write(source);
        AnimationClip& read = Read<BinaryRead>(bytes);
        const ChainedAllocator& blocks = read.GetClipAllocator();
        // Both sizes are taken as they are, even the one that is too small.
        EXPECT_EQ(blocks.GetFirstBlock()->capacity, size);
        // With the full size everything fits in one block. With half of it the reservation runs
        // out and the allocator opens more, so the links must work from one block to another.
        EXPECT_EQ(blocks.GetFirstBlock() == blocks.GetLastBlock(), size == laidOut) << size;
        EXPECT_EQ(Write(read), bytes) << "every offset resolves across blocks";
    }
}

TEST_F(MuscleConstantTest, DamagedStreamsLeaveTheClipWithoutAConstant)
{
    AnimationClip& source = NewClip();
    FillDistinct(source);
    const std::vector<uint8_t> bytes = Write(source);
    // The first array count after the index array: m_ValueArrayDelta.
    const size_t indexArrayCount = bytes.size() - 12 - 4 - 3 * 4 - 4 - 2 * 8 - 155 * 4 - 4;
    // Counted back from the end: 12 for the flags and padding, 4 + 12 for the reference pose, 4 +
    // 16 for the deltas, 620 for the indices and 4 for their count, 672 in all. This check stops
    // the test if the layout moves and the offset no longer hits the count of 155.
    ASSERT_EQ(bytes[indexArrayCount], 155);

    std::vector<uint8_t> tooMany = bytes;
    const uint32_t huge = 100000000;
    // Adding 4 + 620 steps over the index array to the count of m_ValueArrayDelta. At 8 bytes an
    // entry, the count now claims 800 million bytes, far more than the stream has.
    std::memcpy(&tooMany[indexArrayCount + 4 + 155 * 4], &huge, 4);
    LogCapture log;
    AnimationClip& corrupt = Read<BinaryRead>(tooMany);
    // The constant is dropped as a whole and not kept half read, the length falls back to 0, and
    // the damage is reported once.
    EXPECT_EQ(corrupt.GetMuscleConstantForEditing(), nullptr);
    EXPECT_EQ(corrupt.GetLength(), 0.0f);
    EXPECT_EQ(log.Messages().size(), 1u);

    // An index array stored longer than 155: the first 155 are kept, the rest
    // passed over, and the fields after it stay in place.
    std::vector<uint8_t> longer = bytes;
    const uint32_t count = 157;
    std::memcpy(&longer[indexArrayCount], &count, 4);
    const int32_t extra[2] = {-7, -8};
    // The two extra indices go in right behind the 155th, so the stream agrees with its new count
    // of 157 and only the fixed array is too short for it.
    longer.insert(longer.begin() + std::ptrdiff_t(indexArrayCount + 4 + 155 * 4),
                  reinterpret_cast<const uint8_t*>(extra), reinterpret_cast<const uint8_t*>(extra) + 8);
    AnimationClip& kept = Read<BinaryRead>(longer);
    const ClipMuscleConstant* c = kept.GetMuscleConstantForEditing();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_IndexArray[154], source.GetMuscleConstantForEditing()->m_IndexArray[154]);
    // Had the 8 extra bytes not been passed over, the first of them, -7, would have been taken for
    // this count.
    EXPECT_EQ(c->m_ValueArrayDelta.count, 2u);
    EXPECT_TRUE(c->m_HeightFromFeet);
    // Written again with 155 entries, so the result equals the stream from before the change.
    EXPECT_EQ(Write(kept), bytes);
}

TEST_F(MuscleConstantTest, ARefusedAllocationLinksNothingAndTheStreamMovesOn)
{
    // An allocator that gives out its first few blocks only.
    struct Refusing : kinovar::memory::Allocator
    {
        ChainedAllocator inner;
        int left;
        explicit Refusing(int count) : left(count) {}
        // The first calls are passed on while the count lasts. With a count of 2, the third call
        // and those after it return null, as the counter only goes further down.
        void* Allocate(size_t size, size_t alignment) override
        {
            return left-- > 0 ? inner.Allocate(size, alignment) : nullptr;
        }
        void Deallocate(void*) override {}
    };
    AnimationClip& source = NewClip();
    FillDistinct(source);
    ClipMuscleConstant& stored = *source.GetMuscleConstantForEditing();
    const std::vector<uint8_t> bytes = Write(source);

    // The head and the clip data's record succeed; the streamed words do not.
    Refusing allocator(2);
    // Wraps the refusing allocator and remembers that a request failed, which Failed() reports
    // after the transfer.
    kinovar::memory::BlobLayoutAllocator layout(allocator);
    // Uses up the first of the two grants; the record for the clip data takes the second.
    ClipMuscleConstant* head = kinovar::CreateBlobRecord<ClipMuscleConstant>(&layout, 16);
    ASSERT_NE(head, nullptr);
    // The constant is read on its own here, so the four bytes of the size field in front of it are
    // left out.
    std::vector<uint8_t> constantBytes(bytes.begin() + 4, bytes.end());
    VectorCacheReader reader(constantBytes, 4096);
    BinaryRead transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(reader, 0, constantBytes.size());
    // Must be set before the transfer, because the arrays and records met while reading take their
    // memory from it.
    transfer.SetAllocator(&layout);
    transfer.Transfer(*head, "m_MuscleClip");
    EXPECT_EQ(transfer.GetCachedReader().End(), constantBytes.size()) << "the whole constant was passed over";
    EXPECT_TRUE(layout.Failed());
    ASSERT_NE(head->m_Clip.Get(), nullptr);
    // Count and link have to agree: a count of 3 over a null link would send a loop over the array
    // through a null pointer.
    EXPECT_EQ(head->m_Clip->m_StreamedClip.data.count, 0u);
    EXPECT_TRUE(head->m_Clip->m_StreamedClip.data.data.IsNull());
    // A record that could not be allocated stays null, and its stored contents are read past all
    // the same.
    EXPECT_TRUE(head->m_Clip->m_Binding.IsNull());
    EXPECT_TRUE(head->m_ValueArrayDelta.data.IsNull());
    // Fields held in the record itself need no memory of their own, so they arrive even after the
    // refusal.
    EXPECT_EQ(head->m_Clip->m_DenseClip.m_FrameCount, stored.m_Clip->m_DenseClip.m_FrameCount);
    EXPECT_EQ(head->m_AverageAngularSpeed, stored.m_AverageAngularSpeed) << "fields after the refusal read in place";
    EXPECT_TRUE(head->m_HeightFromFeet);
}
