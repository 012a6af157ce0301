#pragma once
// BlobWrite: lays a tree of structures out as one contiguous, aligned byte
// block in which structures refer to each other by relative offsets (the
// distance from the offset field to its target), so the block can be copied
// or freed in one piece. The animation code's constant data is written this
// way.
//
// A field transfer follows one protocol (TransferScalar and
// TransferScalarArray do it for plain values):
//  1. when NextFieldOpensBlock(), Push the field (size, source, alignment);
//  2. align the top block's write position to the field's alignment;
//  3. write the value and advance;
//  4. Pop when step 1 pushed.
// An offset pointer is TransferOffsetPtr, then the target's transfer (which
// opens its block where the pointer says), then ReduceCopy.
//
// Threads: a plain value; one thread uses it.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/SwapEndianBytes.h"

struct BlobBlock
{
    uint64_t offset;    // of the block in the buffer
    uint64_t position;  // write position within the block
    const void* source; // the object the block comes from
    uint64_t size;      // bytes
};
static_assert(sizeof(BlobBlock) == 32, "32-byte block records");

// What TransferOffsetPtr hands back for ReduceCopy; every field is
// kBlobNullOffset for a null pointer.
struct BlobOffsetPtrRecord
{
    uint64_t fieldPosition;
    uint64_t targetStart;
    uint64_t lengthBeforeTarget;
};
constexpr uint64_t kBlobNullOffset = 0xFFFFF;

// Transfer flag bit asking for byte-swapped output.
constexpr int32_t kBlobSwapEndianFlag = 1 << 9;

// Platform numbers whose pointers are 8 bytes.
bool IsTargetPlatform64Bit(int32_t platform);

class BlobWrite
{
public:
    BlobWrite(dynamic_array<uint8_t>& buffer, int32_t flags, int32_t targetPlatform);
    ~BlobWrite();
    BlobWrite(const BlobWrite&) = delete;
    BlobWrite& operator=(const BlobWrite&) = delete;

    void Push(size_t size, const void* source, size_t alignment);
    void Pop();

    void TransferOffsetPtr(bool hasTarget, BlobOffsetPtrRecord* record, size_t alignment);
    void WriteOffsetValue(uint64_t position, int64_t value);
    void ReduceCopy(const BlobOffsetPtrRecord& record, size_t alignment);

    bool WideOffsetPtrs() const { return false; }
    void Align() {}

    bool NextFieldOpensBlock() const { return m_NextFieldOpensBlock; }
    void SetReduceCopy(bool reduce) { m_ReduceCopy = reduce; }
    bool GetReduceCopy() const { return m_ReduceCopy; }
    bool HasWideOffsets() const { return m_WideOffsets; }
    bool ShouldSwapEndian() const { return m_Swap; }
    int32_t GetFlags() const { return m_Flags; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    size_t GetBlockDepth() const { return m_BlockCount; }
    size_t GetBlockChunkCount() const { return m_Chunks.size(); }
    // The top block (the stack must not be empty).
    BlobBlock& Top();

    // Aligns the top block's write position so block offset + position is a
    // multiple of the alignment (a power of two).
    void AlignPosition(size_t alignment);

    // Writes raw bytes at the top block's write position, swapping each
    // element of elementSize bytes when asked, and advances.
    void WriteBytes(const void* data, size_t size, size_t elementSize);

    template<class T>
    void TransferScalar(const T& value)
    {
        const bool opens = m_NextFieldOpensBlock;
        if (opens)
            Push(sizeof(T), &value, alignof(T));
        AlignPosition(alignof(T));
        WriteBytes(&value, sizeof(T), sizeof(T));
        if (opens)
            Pop();
    }

    // A run of plain scalars as one field (an offset pointer's array target).
    template<class T>
    void TransferScalarArray(const T* data, size_t count)
    {
        const bool opens = m_NextFieldOpensBlock;
        if (opens)
            Push(sizeof(T) * count, data, alignof(T));
        AlignPosition(alignof(T));
        WriteBytes(data, sizeof(T) * count, sizeof(T));
        if (opens)
            Pop();
    }

private:
    enum { kBlocksPerChunk = 128 };

    dynamic_array<uint8_t>& m_Buffer;
    int32_t m_Flags;
    int32_t m_TargetPlatform;
    bool m_NextFieldOpensBlock = true;
    bool m_ReduceCopy = false;
    bool m_WideOffsets;
    bool m_Swap;
    dynamic_array<BlobBlock*> m_Chunks;
    size_t m_BlockCount = 0;
};
