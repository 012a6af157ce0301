/*
 * Packs and unpacks values bit by bit over one buffer with separate write and read positions, both
 * counted in bits. Writers go through AddBits, which makes room or refuses, and then through
 * WriteBitsFromValue or, when byte aligned, a plain memcpy. Readers compare against the unread
 * bits before moving the read position. The buffer is the inline array, an allocated block or
 * outside bytes, and m_Owned and m_ReadOnly decide who frees it and whether it may be written.
 */
#include "Runtime/Platform/RakNet/BitStream.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace RakNet
{
BitStream::BitStream() : m_Data(m_Inline), m_BitsAllocated(sizeof(m_Inline) * 8)
{
}

BitStream::BitStream(size_t initialBytes) : BitStream()
{
    // Sizes that fit the inline array allocate nothing, so the capacity is never below that
    // array's.
    if (initialBytes > sizeof(m_Inline))
    {
        m_Data = static_cast<uint8_t*>(TAVIX_MALLOC(kMemNetwork, initialBytes));
        m_BitsAllocated = initialBytes * 8;
    }
}

BitStream::BitStream(const uint8_t* data, size_t lengthInBytes, bool copyData) : BitStream()
{
    if (!copyData)
    {
        // The const is cast away only to fit the member's type; m_ReadOnly makes AddBits refuse
        // before a writer touches these bytes.
        m_Data = const_cast<uint8_t*>(data);
        m_Owned = false;
        m_ReadOnly = true;
        m_BitsAllocated = lengthInBytes * 8;
        m_BitsUsed = lengthInBytes * 8;
        return;
    }
    if (lengthInBytes > sizeof(m_Inline))
    {
        m_Data = static_cast<uint8_t*>(TAVIX_MALLOC(kMemNetwork, lengthInBytes));
        m_BitsAllocated = lengthInBytes * 8;
    }
    // The size test keeps memcpy from being handed a null pointer for an empty stream.
    if (lengthInBytes != 0)
        std::memcpy(m_Data, data, lengthInBytes);
    m_BitsUsed = lengthInBytes * 8;
}

BitStream::~BitStream()
{
    // Inline storage is owned too but was never allocated, hence both tests.
    if (m_Owned && m_Data != m_Inline)
        TAVIX_FREE(kMemNetwork, m_Data);
}

void BitStream::Reset()
{
    m_BitsUsed = 0;
    m_ReadOffset = 0;
}

bool BitStream::AddBits(size_t bitCount)
{
    if (m_ReadOnly)
        return false;
    const size_t needed = m_BitsUsed + bitCount;
    if (needed <= m_BitsAllocated)
        return true;
    // Capacity is in bits, so a quarter of it is double in bytes: 2048 bits give 512 bytes. A
    // single write that needs more gets just what it needs.
    size_t bytes = m_BitsAllocated / 4; // twice the current size
    const size_t neededBytes = (needed + 7) / 8;
    if (bytes < neededBytes)
        bytes = neededBytes;
    uint8_t* fresh = static_cast<uint8_t*>(TAVIX_MALLOC(kMemNetwork, bytes));
    // Runs before the caller advances m_BitsUsed, so only bits already written are copied; the
    // rest of the new block stays uninitialised.
    std::memcpy(fresh, m_Data, GetNumberOfBytesUsed());
    if (m_Data != m_Inline)
        TAVIX_FREE(kMemNetwork, m_Data);
    m_Data = fresh;
    m_BitsAllocated = bytes * 8;
    return true;
}

void BitStream::WriteBitsFromValue(uint64_t value, uint32_t bitCount)
{
    if (bitCount == 0 || bitCount > 64 || !AddBits(bitCount))
        return;
    // Drops bits above bitCount. 64 is left out because shifting a 64-bit value by 64 is
    // undefined.
    if (bitCount < 64)
        value &= (uint64_t(1) << bitCount) - 1;
    uint32_t left = bitCount;
    // Each pass fills the rest of one byte from the value's top bits. Writing 5 in 3 bits with 6
    // bits used puts binary 10 in the last two bits, then 1 in the top bit of the next byte.
    while (left > 0)
    {
        const size_t byteIndex = m_BitsUsed >> 3;
        const uint32_t used = uint32_t(m_BitsUsed & 7);
        const uint32_t room = 8 - used;
        const uint32_t take = left < room ? left : room;
        const uint8_t part = uint8_t((value >> (left - take)) & ((1u << take) - 1));
        const uint8_t shifted = uint8_t(part << (room - take));
        // A fresh byte is assigned whole, which clears leftovers from before a Reset. A started
        // byte keeps its first bits: for 3 used, the mask's low byte is 0xE0.
        if (used == 0)
            m_Data[byteIndex] = shifted;
        else
            m_Data[byteIndex] = uint8_t((m_Data[byteIndex] & (0xFF00u >> used)) | shifted);
        m_BitsUsed += take;
        left -= take;
    }
}

void BitStream::Write0()
{
    WriteBitsFromValue(0, 1);
}

void BitStream::Write1()
{
    WriteBitsFromValue(1, 1);
}

void BitStream::WriteBits(const uint8_t* input, size_t bitCount, bool rightAligned)
{
    if (bitCount == 0 || !AddBits(bitCount))
        return;
    const size_t fullBytes = bitCount / 8;
    if ((m_BitsUsed & 7) == 0)
    {
        std::memcpy(m_Data + (m_BitsUsed >> 3), input, fullBytes);
        m_BitsUsed += fullBytes * 8;
    }
    else
    {
        for (size_t i = 0; i < fullBytes; ++i)
            WriteBitsFromValue(input[i], 8);
    }
    const uint32_t rest = uint32_t(bitCount & 7);
    if (rest != 0)
    {
        const uint8_t last = input[fullBytes];
        // Left-aligned input has its bits at the top of the last byte: 3 bits of 0xA0 are shifted
        // by 5 to give 5. Right-aligned input needs no shift, as the mask in WriteBitsFromValue
        // drops the high bits.
        WriteBitsFromValue(rightAligned ? last : uint8_t(last >> (8 - rest)), rest);
    }
}

void BitStream::Write(BitStream& other)
{
    Write(other, other.GetNumberOfUnreadBits());
}

bool BitStream::Write(BitStream& other, size_t bitCount)
{
    // Both checks come before either stream moves, so a refusal leaves both positions alone.
    if (other.GetNumberOfUnreadBits() < bitCount || !AddBits(bitCount))
        return false;
    // Whole bytes at once when both positions are byte aligned.
    if ((other.m_ReadOffset & 7) == 0 && (m_BitsUsed & 7) == 0)
    {
        const size_t bytes = bitCount / 8;
        std::memcpy(m_Data + (m_BitsUsed >> 3), other.m_Data + (other.m_ReadOffset >> 3), bytes);
        m_BitsUsed += bytes * 8;
        other.m_ReadOffset += bytes * 8;
        bitCount -= bytes * 8;
    }
    // Handles what the byte copy left, or everything when either side is unaligned. Of 77 bits, an
    // aligned copy moves 72 and leaves 5; unaligned, they go as 32, 32 and 13.
    while (bitCount > 0)
    {
        const uint32_t take = bitCount < 32 ? uint32_t(bitCount) : 32u;
        uint64_t value = 0;
        other.ReadBitsToValue(value, take);
        WriteBitsFromValue(value, take);
        bitCount -= take;
    }
    return true;
}

void BitStream::AlignWriteToByteBoundary()
{
    const uint32_t rest = uint32_t(m_BitsUsed & 7);
    if (rest != 0)
        WriteBitsFromValue(0, 8 - rest);
}

void BitStream::SetWriteOffset(size_t bitOffset)
{
    if (bitOffset <= m_BitsUsed)
    {
        // When cutting, the read position is pulled back too, so it never lies past the end.
        m_BitsUsed = bitOffset;
        if (m_ReadOffset > m_BitsUsed)
            m_ReadOffset = m_BitsUsed;
        return;
    }
    // Extending writes real zeros, since the storage may hold old bytes. A read-only stream
    // refuses them and keeps its length.
    size_t grow = bitOffset - m_BitsUsed;
    while (grow > 0)
    {
        const uint32_t take = grow < 64 ? uint32_t(grow) : 64u;
        WriteBitsFromValue(0, take);
        grow -= take;
    }
}

void BitStream::WriteBigEndian(const uint8_t* hostBytes, size_t size)
{
    // Large enough because the Write and Read templates limit numbers to 8 bytes.
    uint8_t wire[8];
    for (size_t i = 0; i < size; ++i)
        wire[i] = hostBytes[size - 1 - i]; // the host is little-endian
    WriteBits(wire, size * 8, true);
}

bool BitStream::ReadBitsToValue(uint64_t& value, uint32_t bitCount)
{
    if (bitCount > 64 || GetNumberOfUnreadBits() < bitCount)
        return false;
    uint64_t result = 0;
    uint32_t left = bitCount;
    while (left > 0)
    {
        const size_t byteIndex = m_ReadOffset >> 3;
        const uint32_t used = uint32_t(m_ReadOffset & 7);
        const uint32_t room = 8 - used;
        const uint32_t take = left < room ? left : room;
        // Takes the topmost unread bits of the byte; appending them below the earlier ones
        // rebuilds the most-significant-first order.
        const uint8_t part = uint8_t((m_Data[byteIndex] >> (room - take)) & ((1u << take) - 1));
        result = (result << take) | part;
        m_ReadOffset += take;
        left -= take;
    }
    value = result;
    return true;
}

bool BitStream::ReadBit(bool& value)
{
    uint64_t bit = 0;
    if (!ReadBitsToValue(bit, 1))
        return false;
    value = bit != 0;
    return true;
}

bool BitStream::ReadBits(uint8_t* output, size_t bitCount, bool rightAligned)
{
    // Checked once for the whole length, so the reads below cannot run short and their results are
    // not tested.
    if (GetNumberOfUnreadBits() < bitCount)
        return false;
    const size_t fullBytes = bitCount / 8;
    if ((m_ReadOffset & 7) == 0)
    {
        std::memcpy(output, m_Data + (m_ReadOffset >> 3), fullBytes);
        m_ReadOffset += fullBytes * 8;
    }
    else
    {
        for (size_t i = 0; i < fullBytes; ++i)
        {
            uint64_t byte = 0;
            ReadBitsToValue(byte, 8);
            output[i] = uint8_t(byte);
        }
    }
    const uint32_t rest = uint32_t(bitCount & 7);
    if (rest != 0)
    {
        uint64_t last = 0;
        ReadBitsToValue(last, rest);
        // A partial byte lands in the low bits or, left-aligned, in the high bits; the remaining
        // bits of that output byte become zero.
        output[fullBytes] = rightAligned ? uint8_t(last) : uint8_t(last << (8 - rest));
    }
    return true;
}

bool BitStream::ReadBigEndian(uint8_t* hostBytes, size_t size)
{
    uint8_t wire[8];
    if (!ReadBits(wire, size * 8, true))
        return false;
    for (size_t i = 0; i < size; ++i)
        hostBytes[i] = wire[size - 1 - i];
    return true;
}

bool BitStream::IgnoreBits(size_t bitCount)
{
    if (GetNumberOfUnreadBits() < bitCount)
        return false;
    m_ReadOffset += bitCount;
    return true;
}

void BitStream::AlignReadToByteBoundary()
{
    const size_t aligned = (m_ReadOffset + 7) & ~size_t(7);
    // Clamped because the last byte may be partial: at bit 9 of 12, the boundary 16 is past the
    // end and the position becomes 12.
    m_ReadOffset = aligned < m_BitsUsed ? aligned : m_BitsUsed;
}
} // namespace RakNet
