/*
 * Gathers tests for small utilities: UUID names, file times, yes/no preferences, the copy buffer,
 * UTF-16 strings, objects created through the runtime registry, and the tick clock. The
 * static-object tests count live instances while the registry's initialise and cleanup runs create
 * and destroy them. Several of the utilities keep process-wide state, so the tests either restore
 * it or use keys of their own.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "Runtime/Utilities/CopyBuffer.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/MachTime.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/LazyStaticObject.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/UUID.h"

TEST(UUIDTest, HexNameWritesEachWordLowestNibbleFirst)
{
    // 0x12345678 is written from its lowest digit up as "87654321", and 0x0000000A becomes
    // "a0000000", padded to eight digits.
    const uint32_t words[4] = {0x12345678u, 0, 0xFFFFFFFFu, 0x0000000Au};
    EXPECT_EQ(UUIDToHexName(words), "8765432100000000ffffffffa0000000");
}

TEST(UUIDTest, GeneratedNamesAreDistinctAndReadBytesLittleEndian)
{
    // The bytes 78 56 34 12 form the word 0x12345678. Only the first eight digits are compared, as
    // no other bytes are set here.
    UUIDBytes fixed;
    fixed.bytes[0] = 0x78;
    fixed.bytes[1] = 0x56;
    fixed.bytes[2] = 0x34;
    fixed.bytes[3] = 0x12;
    EXPECT_EQ(UUIDToHexName(fixed).substr(0, 8), "87654321");

    std::set<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.insert(UUIDToHexName(GenerateUUID()));
    // The set drops duplicates, so a size of 100 means no name was repeated.
    EXPECT_EQ(names.size(), 100u);
    EXPECT_EQ(names.begin()->size(), 32u);
}

TEST(DateTimeTest, SplitsFileTimeIntoHighAndLowParts)
{
    DateTime zero;
    EXPECT_EQ(zero.highSeconds, 0);
    // The upper 32 bits are 0xABCD. The lower ones, 0x80000001, are stored in a signed field and
    // read as -2147483647.
    DateTime t = DateTimeFromFileTime(0x0000ABCD80000001LL);
    EXPECT_EQ(t.highSeconds, 0xABCD);
    EXPECT_EQ(t.zero, 0);
    EXPECT_EQ(t.lowSeconds, static_cast<int32_t>(0x80000001u));
}

TEST(PreferenceBoolTest, OnlyYesAndNoAreRead)
{
    EXPECT_TRUE(GetPreferenceBool("never written", true));
    EXPECT_FALSE(GetPreferenceBool("never written", false));
    SetPreferenceString("maybe", "maybe");
    // An entry that is neither "yes" nor "no" gives the default, as if it were absent.
    EXPECT_TRUE(GetPreferenceBool("maybe", true));
    SetPreferenceBool("flag", false);
    EXPECT_EQ(GetPreferenceString("flag", ""), "no");
    // The default is the opposite of the stored value, so the result must come from the entry.
    EXPECT_FALSE(GetPreferenceBool("flag", true));
    SetPreferenceBool("flag", true);
    EXPECT_EQ(GetPreferenceString("flag", ""), "yes");
    EXPECT_TRUE(GetPreferenceBool("flag", false));
}

TEST(CopyBufferTest, HoldsTheLastText)
{
    EXPECT_EQ(GetSystemCopyBuffer(), "");
    SetSystemCopyBuffer("copied");
    EXPECT_EQ(GetSystemCopyBuffer(), "copied");
    // The buffer is process-wide, so it is emptied again for tests that expect it to start that
    // way.
    SetSystemCopyBuffer("");
}

TEST(UTF16StringTest, ConvertsCopiesAndBorrows)
{
    UTF16String empty("");
    // Empty text allocates nothing, so there are no units and nothing is owned.
    EXPECT_EQ(empty.GetUnits(), nullptr);
    EXPECT_FALSE(empty.IsOwned());

    // "aé€😀": one unit each, the emoji as U+FFFD (no surrogate pairs).
    UTF16String text("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    // Ten bytes of UTF-8 become four units. The assertion stops the test before the loop could
    // index past a shorter result.
    ASSERT_EQ(text.GetLength(), 4);
    const uint16_t expected[] = {0x61, 0xE9, 0x20AC, 0xFFFD};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text.GetUnits()[i], expected[i]);

    UTF16String copy(text);
    EXPECT_NE(copy.GetUnits(), text.GetUnits());
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_EQ(copy.GetLength(), 4);

    const uint16_t managed[] = {0x48, 0x69};
    // Borrowing points at the caller's array without copying it, so the array must outlive that
    // use. The assignment below makes the string own a copy again.
    copy.BorrowManagedString(managed, 2);
    EXPECT_EQ(copy.GetUnits(), managed);
    EXPECT_FALSE(copy.IsOwned());
    copy = text;
    EXPECT_TRUE(copy.IsOwned());
    copy.BorrowManagedString(nullptr, 0);
    EXPECT_EQ(copy.GetLength(), 0);
    EXPECT_EQ(copy.GetUnits(), nullptr);
}

TEST(UTF16StringTest, InvalidUTF8GivesLengthZeroAndACutTailIsDropped)
{
    // In order: a continuation byte without a lead, an overlong form, an encoded surrogate, and an
    // invalid lead after a valid letter. In the last case the good "a" is lost as well, since one
    // bad sequence voids the whole text.
    for (const char* bad : {"\x80", "\xc0\xaf", "\xed\xa0\x80", "a\xff\x80\x80\x80\x80\x80"})
    {
        UTF16String text(bad);
        EXPECT_EQ(text.GetLength(), 0) << bad;
        EXPECT_TRUE(text.IsOwned());
    }
    // Here the text ends in the middle of a two-byte sequence, which costs only that character.
    UTF16String cut("a\xc3");
    ASSERT_EQ(cut.GetLength(), 1);
    EXPECT_EQ(cut.GetUnits()[0], 'a');
}

namespace
{
// Goes up on construction and down on destruction, so 0 after cleanup means that nothing was
// leaked or destroyed twice.
int g_Alive = 0;
struct Counted
{
    Counted() { ++g_Alive; }
    ~Counted() { --g_Alive; }
};

// Refuses construction while g_RefuseConstruction is set.
bool g_RefuseConstruction = false;
struct Refusing
{
    Refusing()
    {
        if (g_RefuseConstruction)
            throw std::runtime_error("refused");
    }
};

class RuntimeStaticTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ExecuteRuntimeInitializations();
        m_Start = GetRuntimeInitializeAndCleanupCount();
    }
    // The statics are locals of each test, so the entries they registered must be gone before a
    // later run could reach them.
    void TearDown() override { TruncateRuntimeInitializeAndCleanup(m_Start); }
    int32_t m_Start = 0;
};
}

TEST_F(RuntimeStaticTest, CreationModes)
{
    RuntimeStatic<Counted> now(kMemUtility, 16, "Now", "Area", kRuntimeStaticCreateNow);
    RuntimeStatic<Counted> atInit(kMemUtility, 16, "AtInit", "", kRuntimeStaticCreateAtInitialize);
    RuntimeStatic<Counted> onDemand(kMemUtility, 16, nullptr, nullptr, kRuntimeStaticCreateOnDemand);
    EXPECT_TRUE(now.Exists());
    EXPECT_FALSE(atInit.Exists());
    // Only the create-now object exists at this point; the other two have merely been set up.
    EXPECT_EQ(g_Alive, 1);

    ExecuteRuntimeInitializations();
    EXPECT_TRUE(atInit.Exists());
    EXPECT_FALSE(onDemand.Exists());
    Counted* first = onDemand.GetOrCreate();
    EXPECT_EQ(onDemand.GetOrCreate(), first);
    // The second GetOrCreate returned the existing object, so the count is one for each of the
    // three modes.
    EXPECT_EQ(g_Alive, 3);
    EXPECT_STREQ(now.GetName(), "Now");
    EXPECT_STREQ(now.GetAreaName(), "Area");
    // A null name reads back as an empty string, never as null.
    EXPECT_STREQ(onDemand.GetName(), "");

    // Cleanup destroys the objects of all three modes, including the one made on demand.
    ExecuteRuntimeCleanupsDownTo(m_Start);
    EXPECT_EQ(g_Alive, 0);
    EXPECT_FALSE(now.Exists());
    EXPECT_FALSE(onDemand.Exists());
}

TEST_F(RuntimeStaticTest, LongNamesAreCutTo31Characters)
{
    RuntimeStatic<Counted> named(kMemUtility, 16, "0123456789012345678901234567890123456789", "", kRuntimeStaticCreateOnDemand);
    EXPECT_EQ(std::string(named.GetName()).size(), 31u);
}

TEST_F(RuntimeStaticTest, AFailedConstructionLeavesNoObjectAndFreesItsStorage)
{
    // The storage given back is checked by the leak checker at exit.
    LazyStaticObject<Refusing> lazy(kMemUtility, 16, "Refusing", "", kRuntimeStaticCreateOnDemand);
    g_RefuseConstruction = true;
    // The exception reaches the caller, and the object stays absent so that a later call can try
    // again.
    EXPECT_THROW(lazy.GetOrCreate(), std::runtime_error);
    EXPECT_FALSE(lazy.Exists());
    g_RefuseConstruction = false;
    EXPECT_NE(nullptr, lazy.GetOrCreate());
    ExecuteRuntimeCleanupsDownTo(m_Start);
    EXPECT_FALSE(lazy.Exists());
}

TEST(MachTimeTest, TicksAreMonotonicNanoseconds)
{
    EXPECT_EQ(QueryMachTimebase().numerator, 1u);
    EXPECT_EQ(QueryMachTimebase().denominator, 1u);
    EXPECT_EQ(MachTimeToNanoseconds(0), 0u);
    // With a ratio of 1/1 even the largest tick count converts without overflow.
    EXPECT_EQ(MachTimeToNanoseconds(UINT64_MAX), UINT64_MAX);
    const uint64_t first = GetMachAbsoluteTime();
    const uint64_t second = GetMachAbsoluteTime();
    // Two readings may fall on the same tick, so equality is allowed.
    EXPECT_LE(first, second);
    EXPECT_EQ(MachTimeToNanoseconds(second - first), second - first);
}
