/*
 * Writes nested structures into one growing byte buffer, tracking open blocks on a stack. Push
 * appends a zeroed region and makes it the top block; scalar writes go at that block's position,
 * and Pop returns to the enclosing one. TransferOffsetPtr stores the distance to where the next
 * block will start and sets the flag that makes the next field open it. ReduceCopy can afterwards
 * drop that block if the same bytes already occur earlier. The buffer belongs to the caller and
 * must outlive the writer.
 */
#include "Runtime/Serialize/BlobWrite.h"

#include "Runtime/Logging/LogAssert.h"

bool IsTargetPlatform64Bit(int32_t platform)
{
    return platform == -2 || platform == 19 || platform == 24 || platform == 25;
}

// Works for alignments that are not powers of two; 0 and 1 leave the value alone. For example, 13
// with alignment 8 gives 20 / 8 * 8 = 16.
static uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

BlobWrite::BlobWrite(dynamic_array<uint8_t>& buffer, int32_t flags, int32_t targetPlatform)
    : m_Buffer(buffer), m_Flags(flags), m_TargetPlatform(targetPlatform),
      m_WideOffsets(IsTargetPlatform64Bit(targetPlatform)), m_Swap((flags & kBlobSwapEndianFlag) != 0),
      m_Chunks(kMemAnimation)
{
}

BlobWrite::~BlobWrite()
{
    for (BlobBlock* chunk : m_Chunks)
        TAVIX_FREE(kMemAnimation, chunk);
}

BlobBlock& BlobWrite::Top()
{
    const size_t index = m_BlockCount - 1;
    return m_Chunks[index / kBlocksPerChunk][index % kBlocksPerChunk];
}

void BlobWrite::Push(size_t size, const void* source, size_t alignment)
{
    const uint64_t offset = RoundUp(m_Buffer.size(), alignment);
    // Blocks live in fixed chunks of 128 and only the array of chunk pointers grows, so a
    // reference from Top() stays valid across a Push.
    if (m_BlockCount == m_Chunks.size() * kBlocksPerChunk)
        m_Chunks.push_back(static_cast<BlobBlock*>(TAVIX_MALLOC(kMemAnimation, sizeof(BlobBlock) * kBlocksPerChunk)));
    // The count goes up first because Top() indexes the last counted block.
    ++m_BlockCount;
    Top() = BlobBlock{offset, 0, source, size};
    m_Buffer.resize_initialized(offset + size, 0);
    // Fields that follow belong inside this block until an offset pointer asks for another.
    m_NextFieldOpensBlock = false;
}

void BlobWrite::Pop()
{
    if (m_BlockCount == 0)
    {
        ErrorString("BlobWrite::Pop with no open block");
        return;
    }
    --m_BlockCount;
    // A chunk is freed only once two chunks' worth of records are unused, so pushing and popping
    // around a chunk boundary does not allocate and free each time. With 3 chunks this happens
    // when the count falls to 128.
    if (m_Chunks.size() * kBlocksPerChunk - m_BlockCount >= 2 * kBlocksPerChunk)
    {
        TAVIX_FREE(kMemAnimation, m_Chunks.back());
        m_Chunks.resize_uninitialized(m_Chunks.size() - 1);
    }
}

void BlobWrite::AlignPosition(size_t alignment)
{
    BlobBlock& top = Top();
    // Adds the bytes missing to the next multiple. With offset 20, position 1 and alignment 8, (0
    // - 1 - 20) & 7 is 3, so the position becomes 4 and the sum 24.
    top.position += (0 - top.position - uint32_t(top.offset)) & (alignment - 1);
}

void BlobWrite::WriteBytes(const void* data, size_t size, size_t elementSize)
{
    BlobBlock& top = Top();
    const uint64_t at = top.offset + top.position;
    // The size is compared with the space left instead of being added to the position, so a huge
    // size cannot wrap around and pass.
    if (at > m_Buffer.size() || size > m_Buffer.size() - at)
    {
        ErrorString("BlobWrite: a field runs past the end of its block");
        return;
    }
    std::memcpy(m_Buffer.data() + at, data, size);
    // Swapping happens in the buffer after the copy, which leaves the caller's object untouched.
    if (m_Swap && elementSize > 1)
        SwapEndianArray(m_Buffer.data() + at, int(elementSize), size / elementSize);
    top.position += size;
}

void BlobWrite::WriteOffsetValue(uint64_t position, int64_t value)
{
    const size_t width = m_WideOffsets ? 8 : 4;
    if (position > m_Buffer.size() || width > m_Buffer.size() - position)
    {
        ErrorString("BlobWrite: an offset lies outside the buffer");
        return;
    }
    uint8_t* at = m_Buffer.data() + position;
    if (m_WideOffsets)
    {
        if (m_Swap)
            SwapEndianBytes(value);
        std::memcpy(at, &value, 8);
    }
    else
    {
        int32_t narrow = int32_t(value);
        if (m_Swap)
            SwapEndianBytes(narrow);
        std::memcpy(at, &narrow, 4);
    }
}

void BlobWrite::TransferOffsetPtr(bool hasTarget, BlobOffsetPtrRecord* record, size_t alignment)
{
    // A null pointer has no target block, so the next field goes into the block already open.
    m_NextFieldOpensBlock = hasTarget;
    BlobBlock& top = Top();
    const uint64_t field = top.offset + top.position;
    // Predicts where Push will put the target, so the target must be the next block pushed, with
    // the same alignment. With 20 bytes used, alignment 8 and the field at 4, the target is 24 and
    // the stored offset 20.
    const uint64_t target = RoundUp(m_Buffer.size(), alignment);
    WriteOffsetValue(field, hasTarget ? int64_t(target - field) : 0);
    if (record != nullptr)
    {
        if (hasTarget)
            *record = BlobOffsetPtrRecord{field, target, m_Buffer.size()};
        else
            *record = BlobOffsetPtrRecord{kBlobNullOffset, kBlobNullOffset, kBlobNullOffset};
    }
    // WriteOffsetValue takes an absolute position and does not advance the block, so that is done
    // here.
    top.position += m_WideOffsets ? 8 : 4;
}

void BlobWrite::ReduceCopy(const BlobOffsetPtrRecord& record, size_t alignment)
{
    if (!m_ReduceCopy || record.targetStart == kBlobNullOffset || record.targetStart == 0)
        return;
    const uint64_t length = m_Buffer.size();
    const uint64_t target = record.targetStart;
    if (target > length || record.lengthBeforeTarget > target)
        return;
    const uint64_t size = length - target;
    const uint64_t step = alignment > 0 ? alignment : 1;
    // Stepping by the alignment from 0 tries only starts that are aligned for the target.
    for (uint64_t start = 0; start < target; start += step)
    {
        // A candidate may overlap the copy's own bytes; it must lie wholly
        // inside the buffer.
        if (start + size > length)
            break;
        if (std::memcmp(m_Buffer.data() + start, m_Buffer.data() + target, size) == 0)
        {
            // The field now refers backwards: a match at 8 for a field at 40 stores -32.
            WriteOffsetValue(record.fieldPosition, int64_t(start) - int64_t(record.fieldPosition));
            // Cuts back to the length before the target, which also removes the padding inserted
            // to align it.
            m_Buffer.resize_uninitialized(record.lengthBeforeTarget);
            return;
        }
    }
}
