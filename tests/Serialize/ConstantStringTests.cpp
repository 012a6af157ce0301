/*
 * Checks where ConstantString keeps its text and who frees it. A text found in the common string
 * block is used in place, an empty or null text points at that block's last byte, and other text
 * gets a counted heap block that its copies share. The fixture registers a recording allocator
 * under a label of its own, so its tests can judge sharing and release by the requests made and
 * the blocks still live. The last tests check the lookup table and the hash behind the common
 * block.
 */
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Serialize/ConstantString.h"

namespace
{
// A custom label whose allocator records its requests and live blocks.
class RecordingAllocator : public BaseAllocator
{
public:
    RecordingAllocator() : BaseAllocator("recording") {}
    void* Allocate(uint64_t size, int32_t alignment) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 11 bytes at alignment 4 become 12. The list below keeps the unrounded request.
        void* block = std::aligned_alloc(size_t(alignment), (size_t(size) + alignment - 1) / alignment * alignment);
        sizes.push_back(size);
        live.insert(block);
        return block;
    }
    void* Reallocate(void*, uint64_t, int32_t) override { return nullptr; }
    void Deallocate(void* ptr) override
    {
        live.erase(ptr);
        std::free(ptr);
    }
    bool Contains(const void* ptr) const override { return live.count(const_cast<void*>(ptr)) != 0; }
    uint64_t BlockSize(const void*) const override { return 0; }

    // Grows with each allocation and is not reduced by a free, so its length counts requests,
    // while live holds what is not yet freed.
    std::vector<uint64_t> sizes;
    std::set<void*> live;
};

class ConstantStringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        label = GetMemoryManager().RegisterCustomAllocator(&allocator);
        ASSERT_GE(label, 0);
    }
    // The strings of a test body are gone by now, so their blocks went back through the label
    // while it was still registered.
    void TearDown() override { GetMemoryManager().RemoveCustomAllocator(label); }

    RecordingAllocator allocator;
    int32_t label = -1;
};

// Heap text has a 32-bit header right before its first character. Use this on heap text only: for
// a text in the common block, those four bytes are not a header.
const uint32_t& HeaderOf(const ConstantString& value)
{
    return *(reinterpret_cast<const uint32_t*>(value.c_str()) - 1);
}
}

TEST_F(ConstantStringTest, CommonNamesPointIntoTheBlockAndAreNeverCounted)
{
    ConstantString name("m_Name", label);
    EXPECT_EQ(kCommonStringBuffer + FindCommonStringOffset("m_Name"), name.c_str());
    EXPECT_FALSE(name.IsHeapText());
    ConstantString copy(name);
    ConstantString assigned;
    assigned = copy;
    EXPECT_EQ(name.c_str(), copy.c_str());
    EXPECT_EQ(name.c_str(), assigned.c_str());
    EXPECT_EQ(0u, name.GetRefCount());
    EXPECT_TRUE(allocator.sizes.empty());
}

TEST_F(ConstantStringTest, HeapTextIsCountedUnderItsLabelAndFreedWithItsLastHolder)
{
    {
        ConstantString player("Player", label);
        ASSERT_EQ(1u, allocator.sizes.size());
        EXPECT_EQ(11u, allocator.sizes[0]); // header, six characters, terminator
        // The holder count sits in the low 16 bits and the label in the high ones: label 3 with
        // one holder gives 0x00030001.
        EXPECT_EQ(1u | uint32_t(label) << 16, HeaderOf(player));
        EXPECT_STREQ("Player", player.c_str());
        {
            ConstantString copy(player);
            EXPECT_EQ(player.c_str(), copy.c_str());
            EXPECT_EQ(2u, player.GetRefCount());
            // A move hands over the holder's share, so the count stays at 2 and the source becomes
            // empty; its destructor then has nothing to release.
            ConstantString moved(std::move(copy));
            EXPECT_EQ(2u, player.GetRefCount());
            EXPECT_TRUE(copy.empty());
        }
        EXPECT_EQ(1u, player.GetRefCount());
        ConstantString other;
        other = player;
        EXPECT_EQ(2u, player.GetRefCount());
        EXPECT_EQ(1u, allocator.live.size());
    }
    EXPECT_TRUE(allocator.live.empty());
    EXPECT_EQ(1u, allocator.sizes.size());
}

TEST_F(ConstantStringTest, EmptyAndNullTextsPointAtTheBlocksLastByte)
{
    ConstantString fresh;
    EXPECT_EQ(kCommonStringBuffer + kCommonStringBufferSize - 1, fresh.c_str());
    EXPECT_TRUE(fresh == "");
    EXPECT_TRUE(fresh.empty());

    ConstantString fromNull("Player", label);
    fromNull.Assign(nullptr, label);
    EXPECT_EQ(fresh.c_str(), fromNull.c_str());
    ConstantString fromEmpty("", label);
    EXPECT_EQ(fresh.c_str(), fromEmpty.c_str());
    EXPECT_TRUE(allocator.live.empty());
}

TEST_F(ConstantStringTest, ReassigningReleasesTheOldTextAndEqualityComparesText)
{
    ConstantString a("Player", label);
    ConstantString b("Player", label); // a second block with the same text
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "Player");
    EXPECT_TRUE(a != "Enemy");
    a.Assign("Enemy", label);
    EXPECT_EQ(2u, allocator.live.size());
    // "Base" is a common text, so this frees the "Enemy" block without a new one; the next line
    // drops the last "Player" block.
    a.Assign("Base", label);
    b = a;
    EXPECT_TRUE(allocator.live.empty());
}

// A 16-bit count would wrap at 65,536 holders and free the text while the
// first holder still uses it; saturated texts wait for the table's clean-up
// instead (ASan reports both the early free and a leak).
TEST(ConstantString, SeventyThousandCopiesFreeNothingEarly)
{
    ConstantString original("a name no common table holds", kMemString);
    {
        // With the original this makes 70,001 holders, past what 16 bits can count. Once saturated
        // the count no longer moves, so destroying the copies cannot bring it down to zero.
        std::vector<ConstantString> copies(70000, original);
        EXPECT_EQ(uint32_t(ConstantString::kSaturatedCount), original.GetRefCount());
        EXPECT_EQ(original.c_str(), copies.back().c_str());
    }
    EXPECT_EQ(uint32_t(ConstantString::kSaturatedCount), original.GetRefCount());
    EXPECT_STREQ("a name no common table holds", original.c_str());
    ConstantString late(original);
    EXPECT_STREQ("a name no common table holds", late.c_str());
}

TEST(CommonStringTable, EveryTextOfTheBlockResolvesToItself)
{
    const CommonStringTable& table = GetCommonStringTable();
    int entries = 0;
    for (int i = 0; i < CommonStringTable::kBucketCount; ++i)
    {
        const dynamic_array<CommonStringTable::Entry>& bucket = table.GetBucket(i);
        EXPECT_EQ(bucket.size(), bucket.capacity()) << "bucket " << i;
        EXPECT_EQ(kMemString, bucket.get_memory_label());
        for (const CommonStringTable::Entry& entry : bucket)
        {
            EXPECT_EQ(entry.hash, CommonStringHash(entry.text));
            EXPECT_EQ(uint32_t(i), entry.hash % CommonStringTable::kBucketCount);
            ++entries;
        }
    }
    EXPECT_EQ(kCommonStringCount, entries); // the empty text included

    for (const char* text = kCommonStringBuffer; text < kCommonStringBuffer + kCommonStringBufferSize;
         text += std::strlen(text) + 1)
    {
        // The copy has another address, so this lookup must match by content. As each text must
        // resolve to its own position, the block cannot hold the same text twice.
        std::string copy(text);
        EXPECT_EQ(text, FindCommonString(table, copy.c_str())) << text;
        EXPECT_EQ(text, FindCommonString(table, text));
    }
    EXPECT_EQ(nullptr, FindCommonString(table, "Player"));
    EXPECT_EQ(nullptr, FindCommonString(table, nullptr));
}

TEST(CommonStringTable, HashTakesEachByteAsSigned)
{
    struct Case { const char* text; uint32_t hash; };
    // A long text folds its top four bits back in.
    for (Case c : {Case{"", 0u}, {"A", 0x41u}, {"AB", 0x452u}, {"\xE9", 0x0FFFFF19u},
                   {"m_ScriptingClassIdentifier", 0x03761A22u}})
        EXPECT_EQ(c.hash, CommonStringHash(c.text)) << c.text;
}
