#pragma once
// The common-string table: 100 zero-terminated texts in one fixed block of
// 1043 bytes ("AABB" at offset 0 ... the empty text at 1042). Type trees
// store a name that is one of these as its offset with bit 31 set.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Mutex.h"

enum
{
    kCommonStringBufferSize = 1043,
    kCommonStringCount = 100,
};
constexpr uint32_t kCommonStringBit = 0x80000000u;

extern const char kCommonStringBuffer[kCommonStringBufferSize];

// The empty text: the block's last byte.
constexpr const char* kCommonStringEmpty = kCommonStringBuffer + kCommonStringBufferSize - 1;

inline bool IsCommonString(const char* text)
{
    return text >= kCommonStringBuffer && text < kCommonStringBuffer + kCommonStringBufferSize;
}

// The ELF hash of a text, each byte taken as a signed value.
uint32_t CommonStringHash(const char* text);

// The lookup table of the block's texts (the empty one included): 19
// buckets of {hash, text} under label kMemString, each exactly as large as
// its entries. Made at run-time initialisation (or on first use before it),
// destroyed at run-time clean-up; read-only in between, so any thread may
// look texts up.
class CommonStringTable
{
public:
    enum { kBucketCount = 19 };
    struct Entry
    {
        uint32_t hash;
        const char* text;
    };

    CommonStringTable();
    CommonStringTable(const CommonStringTable&) = delete;
    CommonStringTable& operator=(const CommonStringTable&) = delete;

    // The block's copy of text (of the given length), or null.
    const char* Find(const char* text) const;
    const char* Find(const char* text, size_t length) const
    {
        // Most texts that are not in the block fail on their first byte and
        // length alone, before any hashing.
        if (length >= 32 || (m_LengthsByFirstByte[static_cast<unsigned char>(text[0])] & (1u << length)) == 0)
            return nullptr;
        return FindIndexed(text, length);
    }
    const dynamic_array<Entry>& GetBucket(int index) const { return m_Buckets[index]; }

    // Takes a heap block whose owners stopped counting (a constant string
    // whose count saturated): the table frees it, under its label, when it
    // is destroyed. Any thread.
    void FreeAtCleanup(void* block, int32_t label);
    ~CommonStringTable();

private:
    struct HeldBlock
    {
        void* block;
        int32_t label;
    };

    const char* FindIndexed(const char* text, size_t length) const;
    static uint32_t IndexSlot(const char* text, size_t length);

    enum { kIndexSlots = 256 };

    dynamic_array<Entry> m_Buckets[kBucketCount];
    // Bit n of entry b: the block holds a text of length n starting with b.
    uint32_t m_LengthsByFirstByte[256] = {};
    // The lookup's own index (cheaper than the ELF hash of the buckets): an
    // open-addressed table keyed by a text's length and three of its bytes;
    // each slot holds 1 + the text's position in m_IndexTexts, 0 when free.
    uint8_t m_IndexSlots[kIndexSlots] = {};
    const char* m_IndexTexts[kCommonStringCount + 1] = {};
    uint8_t m_IndexLengths[kCommonStringCount + 1] = {};
    Mutex m_HeldMutex;
    dynamic_array<HeldBlock> m_HeldBlocks{kMemString};
};

CommonStringTable& GetCommonStringTable();

// The block's copy of a text: the text itself when it already points into
// the block, null for null and for texts that are not there.
const char* FindCommonString(const CommonStringTable& table, const char* text);

// The offset of a text in the block, -1 when it is not there. A pointer
// into the block is taken directly.
int32_t FindCommonStringOffset(const char* text);
