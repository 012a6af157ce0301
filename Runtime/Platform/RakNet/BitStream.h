#pragma once
// RakNet::BitStream: the bit stream every network message is built in and
// read from.
//
// Conventions (the wire's, whatever the host's byte order):
// - Multi-byte numbers (16-, 32- and 64-bit integers, float, double) are
//   written most significant byte first, at the current bit position (no
//   alignment).
// - A bool is one bit (1 true).
// - WriteBits copies bytes in memory order, each byte most significant bit
//   first; the last, partial byte gives its low bits when right-aligned.
//   WriteBitsFromValue writes the low n bits of a number, most significant
//   first.
// - Raw bytes (Write(const char*, n)) are copied as they are.
//
// Every read checks the unread bits first and fails (false, destination
// untouched) when too few are left; a failed read consumes nothing.
//
// Storage: 256 bytes inside the object, then a block of the network label
// that grows by doubling; Reset keeps the block, so a stream reused for every
// message stops allocating once it has seen the largest one. A stream made
// over outside bytes without copying reads them in place and never writes.
//
// Threads: a plain value; one thread uses it at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace RakNet
{
class BitStream
{
public:
    BitStream();
    // An empty stream with room for initialBytes.
    explicit BitStream(size_t initialBytes);
    // A stream over lengthInBytes bytes to read: copied when copyData is set,
    // else read in place (the caller keeps them alive; writes are refused).
    BitStream(const uint8_t* data, size_t lengthInBytes, bool copyData);
    ~BitStream();
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    // Empties the stream (read and write positions 0); storage is kept.
    void Reset();
    void ResetReadPointer() { m_ReadOffset = 0; }
    void ResetWritePointer() { m_BitsUsed = 0; }

    // Writing.
    void Write0();
    void Write1();
    void Write(bool value) { value ? Write1() : Write0(); }
    template<class T>
    std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>> Write(T value)
    {
        static_assert(sizeof(T) <= 8, "numbers of at most 64 bits");
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        WriteBigEndian(bytes, sizeof(T));
    }
    // Raw bytes at the current bit position.
    void Write(const char* data, size_t byteCount) { WriteBits(reinterpret_cast<const uint8_t*>(data), byteCount * 8, true); }
    void WriteBytes(const uint8_t* data, size_t byteCount) { WriteBits(data, byteCount * 8, true); }
    // The unread bits of another stream (its read position moves to its end).
    void Write(BitStream& other);
    // bitCount bits of another stream from its read position; false (nothing
    // written) when it has fewer unread bits.
    bool Write(BitStream& other, size_t bitCount);
    void WriteBits(const uint8_t* input, size_t bitCount, bool rightAligned = true);
    // The low bitCount (at most 64) bits of value, most significant first.
    void WriteBitsFromValue(uint64_t value, uint32_t bitCount);
    void AlignWriteToByteBoundary();

    // Reading.
    bool ReadBit(bool& value);
    bool Read(bool& value) { return ReadBit(value); }
    template<class T>
    std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, bool> Read(T& value)
    {
        static_assert(sizeof(T) <= 8, "numbers of at most 64 bits");
        uint8_t bytes[sizeof(T)];
        if (!ReadBigEndian(bytes, sizeof(T)))
            return false;
        std::memcpy(&value, bytes, sizeof(T));
        return true;
    }
    bool Read(char* output, size_t byteCount) { return ReadBits(reinterpret_cast<uint8_t*>(output), byteCount * 8, true); }
    bool ReadBytes(uint8_t* output, size_t byteCount) { return ReadBits(output, byteCount * 8, true); }
    bool ReadBits(uint8_t* output, size_t bitCount, bool rightAligned = true);
    // bitCount (at most 64) bits, most significant first, into the low bits.
    bool ReadBitsToValue(uint64_t& value, uint32_t bitCount);
    bool IgnoreBits(size_t bitCount);
    bool IgnoreBytes(size_t byteCount) { return IgnoreBits(byteCount * 8); }
    void AlignReadToByteBoundary();

    size_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    size_t GetWriteOffset() const { return m_BitsUsed; }
    size_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    size_t GetReadOffset() const { return m_ReadOffset; }
    // Clamped to the bits written.
    void SetReadOffset(size_t bitOffset) { m_ReadOffset = bitOffset < m_BitsUsed ? bitOffset : m_BitsUsed; }
    // Cuts the stream or extends it (new bits zero) to bitOffset.
    void SetWriteOffset(size_t bitOffset);
    size_t GetNumberOfUnreadBits() const { return m_BitsUsed > m_ReadOffset ? m_BitsUsed - m_ReadOffset : 0; }
    const uint8_t* GetData() const { return m_Data; }
    uint8_t* GetData() { return m_Data; }

private:
    void WriteBigEndian(const uint8_t* hostBytes, size_t size);
    bool ReadBigEndian(uint8_t* hostBytes, size_t size);
    // Room for bitCount more bits; false for a stream over outside bytes.
    bool AddBits(size_t bitCount);

    uint8_t* m_Data;
    size_t m_BitsUsed = 0;
    size_t m_BitsAllocated;
    size_t m_ReadOffset = 0;
    bool m_Owned = true;     // m_Data is ours (inline storage or our block)
    bool m_ReadOnly = false; // over outside bytes, not copied
    uint8_t m_Inline[256];
};
} // namespace RakNet
