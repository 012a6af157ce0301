/*
 * Checks that bytes written by one struct can be read into another with a different layout, guided
 * by the stored type tree. Where the tree can stay as generated, a test goes through ReadOld,
 * which writes the object, builds its tree, passes the tree through the flat form and reads into
 * the second struct. Tests that need an altered tree edit its nodes and call ReadVersioned
 * themselves. The small structs form old and new layouts whose fields are matched by name.
 * Conversions are registered before each test and cleared after it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
class VersionedReadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeFieldRenames();
        RegisterBasicTypeConversions();
    }
    void TearDown() override { ClearConversions(); }

    // Writes `stored` and reads it into `current` guided by the stored tree
    // (taken through the flat form, as a file would hold it).
    template<class Stored, class Current>
    void ReadOld(Stored& stored, Current& current, const char* currentName, uint32_t flags = 0)
    {
        std::vector<uint8_t> bytes = WriteBytes(stored);
        TypeTree generated;
        GenerateTypeTree(stored, Stored::GetTypeString(), generated, 0);
        std::vector<uint8_t> flat;
        generated.WriteFlat(flat);
        TypeTree tree;
        const uint8_t* cursor = flat.data();
        // A failed ASSERT_TRUE leaves only this helper, not the calling test: `current` then keeps
        // its initial values and the caller's own checks run on.
        ASSERT_TRUE(TypeTree::Read(tree, cursor, flat.data() + flat.size(), 17, false));
        ReadVersioned(bytes, tree, current, currentName, flags);
    }
};

// Version 1 of a class ...
struct ShipV1
{
    int32_t m_Hull = 0;
    float m_Velocity = 0;
    uint8_t m_Team = 0;
    int16_t m_Fuel = 0;
    int32_t m_Retired = 0;
    static const char* GetTypeString() { return "ShipV1"; }
    template<class T> void Transfer(T& transfer)
    {
        TRANSFER(m_Hull);
        TRANSFER(m_Velocity);
        TRANSFER(m_Team);
        // The padding after the one-byte field belongs to the stored layout, so a reader has to
        // step over it to find m_Fuel.
        transfer.Align();
        TRANSFER(m_Fuel);
        transfer.Align();
        TRANSFER(m_Retired);
    }
};

// ... and version 2: "m_Velocity" renamed "m_Speed", "m_Hull" widened to
// 64 bits, "m_Team" narrowed to a signed byte, "m_Fuel" widened to float
// by way of int, a new field with its default, one field dropped.
struct Ship
{
    // Apart from m_Added, the initial values differ from what the test expects, so a field the
    // reader skipped shows up as a failure.
    int64_t m_Hull = -1;
    float m_Speed = -1;
    int8_t m_Team = 0;
    int32_t m_Fuel = 0;
    int32_t m_Added = 99;
    static const char* GetTypeString() { return "Ship"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_Hull);
        TRANSFER(m_Speed);
        TRANSFER(m_Team);
        transfer.Align();
        TRANSFER(m_Fuel);
        TRANSFER(m_Added);
    }
};

struct ABC
{
    int32_t A = 0, B = 0, C = 0;
    static const char* GetTypeString() { return "ABC"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(A); TRANSFER(B); TRANSFER(C); }
};
struct AC
{
    int32_t A = 0, C = 0;
    static const char* GetTypeString() { return "AC"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(A); TRANSFER(C); }
};
// Declares its members in the order of ABC but transfers them in reverse, so a read by position
// would swap A and C.
struct CBA
{
    int32_t A = 0, B = 0, C = 0;
    static const char* GetTypeString() { return "CBA"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(C); TRANSFER(B); TRANSFER(A); }
};

// Holds one field whose type and stored name are template arguments. The type string is the same
// for each T, so two instances differ only in that field. The name has to be an array with static
// storage, as the constants below are, because a string literal can't be a template argument.
template<class T, const char* kName>
struct Single
{
    T value{};
    static const char* GetTypeString() { return "Single"; }
    template<class K> void Transfer(K& transfer) { transfer.Transfer(value, kName); }
};
constexpr char kValue[] = "value";
constexpr char kOrtho[] = "is ortho graphic";
constexpr char kOrthoNew[] = "orthographic";

struct Strings
{
    std::vector<std::string> m_Names;
    static const char* GetTypeString() { return "Strings"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(m_Names); }
};
struct Ints
{
    std::vector<int32_t> m_Values;
    static const char* GetTypeString() { return "Values"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(m_Values); }
};
struct Bytes
{
    std::vector<uint8_t> m_Values;
    static const char* GetTypeString() { return "Values"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(m_Values); }
};
// Transfers no field: the flags record what the transfer object answers about versions. `version`
// is never stored as data, so the reader can learn the stored number only from the type tree.
struct Versioned
{
    int version;
    bool current = false, storedAtMost1 = false;
    static const char* GetTypeString() { return "Versioned"; }
    template<class T> void Transfer(T& transfer)
    {
        // Must come before the two queries, which compare against the version set here.
        transfer.SetVersion(version);
        current = transfer.IsCurrentVersion();
        storedAtMost1 = transfer.IsStoredVersionAtMost(1);
    }
};
}

TEST_F(VersionedReadTest, OlderLayoutReadsThroughRenameWideningAndNarrowing)
{
    // The rename is keyed by the current type name passed to ReadOld, not by the stored root type
    // "ShipV1".
    RegisterFieldRename("Ship", "m_Velocity", "m_Speed");
    ShipV1 old;
    old.m_Hull = -70000;
    old.m_Velocity = 12.5f;
    // 255 is the byte 0xFF, which the signed m_Team reads back as -1.
    old.m_Team = 255;
    old.m_Fuel = -300;
    old.m_Retired = 5;
    Ship ship;
    ReadOld(old, ship, "Ship");
    EXPECT_EQ(-70000, ship.m_Hull);
    EXPECT_EQ(12.5f, ship.m_Speed);
    EXPECT_EQ(-1, ship.m_Team);
    EXPECT_EQ(-300, ship.m_Fuel);
    EXPECT_EQ(99, ship.m_Added);
}

TEST_F(VersionedReadTest, BasicConversionsFollowNumericRules)
{
    // Counts the table as SetUp leaves it, so adding or removing a basic conversion means changing
    // this number.
    EXPECT_EQ(75u, GetConversionCount());

    Single<int32_t, kValue> seven{7};
    Single<float, kValue> asFloat;
    ReadOld(seven, asFloat, "Single");
    EXPECT_EQ(7.0f, asFloat.value);

    // The low 32 bits of 1 << 40 are zero, so a truncating read would give 0. Keeping 123 shows
    // that the field was left alone.
    Single<int64_t, kValue> big{1ll << 40};
    Single<int32_t, kValue> untouched{123};
    ReadOld(big, untouched, "Single");
    EXPECT_EQ(123, untouched.value);

    Single<uint8_t, kValue> u255{255};
    Single<int8_t, kValue> s8;
    ReadOld(u255, s8, "Single");
    EXPECT_EQ(-1, s8.value);

    // The sign is extended before the value becomes unsigned: -1 turns into 2^64 - 1, not 255.
    Single<int8_t, kValue> minusOne{-1};
    Single<uint64_t, kValue> u64;
    ReadOld(minusOne, u64, "Single");
    EXPECT_EQ(18446744073709551615ull, u64.value);

    // The lowest bit of 2 is clear, so this passes only if the conversion tests for non-zero.
    Single<int32_t, kValue> two{2};
    Single<bool, kValue> flag;
    ReadOld(two, flag, "Single");
    EXPECT_TRUE(flag.value);

    Single<double, kValue> huge{1e300};
    Single<float, kValue> inf;
    ReadOld(huge, inf, "Single");
    EXPECT_TRUE(std::isinf(inf.value));
}

TEST_F(VersionedReadTest, MissingFieldsKeepDefaultsAndOrderDoesNotMatter)
{
    // C is the second stored field but the third current one, so it must be found by name. B has
    // no stored counterpart and keeps 42.
    AC stored{1, 3};
    ABC current{0, 42, 0};
    ReadOld(stored, current, "ABC");
    EXPECT_EQ(1, current.A);
    EXPECT_EQ(42, current.B);
    EXPECT_EQ(3, current.C);

    ABC abc{10, 20, 30};
    CBA reversed;
    ReadOld(abc, reversed, "CBA");
    EXPECT_EQ(10, reversed.A);
    EXPECT_EQ(20, reversed.B);
    EXPECT_EQ(30, reversed.C);
}

TEST_F(VersionedReadTest, EngineRenamesApplyToTheEnclosingType)
{
    // Stored data of a "Camera" with a field "is ortho graphic" fills the
    // current "orthographic"; the same data under another type does not.
    Single<bool, kOrtho> old{true};
    Single<bool, kOrthoNew> camera, other;
    // Both reads use the same struct and data; only the type name passed in differs, and it
    // decides whether the rename applies.
    ReadOld(old, camera, "Camera");
    ReadOld(old, other, "Single");
    EXPECT_TRUE(camera.value);
    EXPECT_FALSE(other.value);
}

TEST_F(VersionedReadTest, ArraysOfVariableElementsAndMissingSize)
{
    // Lengths run from 0 to 12 and include empty strings, so an element's position depends on all
    // those before it.
    Strings stored, read;
    for (int i = 0; i < 1000; ++i)
        stored.m_Names.push_back(std::string(static_cast<size_t>(i % 13), char('a' + i % 26)));
    ReadOld(stored, read, "Strings");
    EXPECT_EQ(stored.m_Names, read.m_Names);

    // A stored array without "size" leaves the count as the current size.
    Ints ints, intsRead;
    ints.m_Values = {5, 6, 7};
    std::vector<uint8_t> bytes = WriteBytes(ints);
    TypeTree tree;
    GenerateTypeTree(ints, "Values", tree, 0);
    // Rename "size" so the stored array has none.
    TypeTreeNode& sizeNode = tree.GetNodes()[3];
    // Node 3 is a position in the generated tree. The check stops the test if the layout changes,
    // before the wrong node gets renamed.
    ASSERT_STREQ("size", TypeTreeIterator(&tree, 3).GetName());
    sizeNode.m_NameStrOffset = tree.GetStringOffset("count");
    // Two elements against three stored ones: the read fills 5 and 6 and never reaches 7.
    intsRead.m_Values = {0, 0};
    ReadVersioned(bytes, tree, intsRead, "Values");
    EXPECT_EQ((std::vector<int32_t>{5, 6}), intsRead.m_Values);
}

TEST_F(VersionedReadTest, ElementsOfAnotherTypeAreConvertedOneByOne)
{
    Bytes stored;
    Ints read;
    // The cast wraps at 256, so element 255 holds 255 and element 256 holds 0.
    for (int i = 0; i < 300; ++i)
        stored.m_Values.push_back(static_cast<uint8_t>(i));
    ReadOld(stored, read, "Values");
    ASSERT_EQ(300u, read.m_Values.size());
    // 255 rather than -1 shows that the bytes are widened as unsigned.
    EXPECT_EQ(255, read.m_Values[255]);
    EXPECT_EQ(44, read.m_Values[300 - 1 - 255]);
}

TEST_F(VersionedReadTest, VersionTestsCompareTheStoredVersion)
{
    Versioned v1{1}, v3{3};
    ReadOld(v1, v3, "Versioned");
    EXPECT_FALSE(v3.current);
    EXPECT_TRUE(v3.storedAtMost1);
}

TEST_F(VersionedReadTest, RootNameMismatchIsLoggedAndTheReadGoesOn)
{
    Single<int32_t, kValue> stored{5}, read;
    std::vector<uint8_t> bytes = WriteBytes(stored);
    TypeTree tree;
    GenerateTypeTree(stored, "Single", tree, 0);
    tree.GetNodes()[0].m_NameStrOffset = tree.GetStringOffset("NotBase");
    LogCapture log;
    ReadVersioned(bytes, tree, read, "Single");
    int logged = log.Count("name != m_OldBaseType.Name ()");
    EXPECT_EQ(1, logged);
    EXPECT_EQ(5, read.value);
}

TEST_F(VersionedReadTest, StoredSizesBeyondTheObjectAreClamped)
{
    // A tree that claims a huge fixed-size field before the one asked for.
    ABC stored{1, 2, 3};
    std::vector<uint8_t> bytes = WriteBytes(stored);
    TypeTree tree;
    GenerateTypeTree(stored, "ABC", tree, 0);
    // Node 1 is A, the first child of the root. With this size C would start at INT_MAX + 4,
    // beyond a signed 32-bit offset.
    tree.GetNodes()[1].m_ByteSize = INT_MAX;
    AC read{-1, -1};
    LogCapture log;
    ReadVersioned(bytes, tree, read, "AC");
    int logged = log.Count(kOutOfBoundsText);
    EXPECT_EQ(1, read.A);
    // C becomes 0 instead of keeping -1: an out-of-range field is overwritten with zero, unlike a
    // missing one. A starts at offset 0 and still reads correctly.
    EXPECT_EQ(0, read.C);
    EXPECT_EQ(1, logged);
}
