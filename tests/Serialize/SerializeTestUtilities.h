/*
 * Lets a test write a value to a byte vector and read it back in one call. WriteBytes runs a
 * BinaryWrite into a block writer and joins the blocks. ReadBytes and ReadVersioned put the vector
 * behind a VectorCacheReader with a chosen block size, so tests can place block borders inside
 * values, and return the end position of the cached reader.
 */
#pragma once
// Helpers shared by the serialization tests: byte-vector sources, one-call
// write and read of a value through each kind, and log capture.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Support/LogCapture.h"

// A block source over a byte vector that counts what goes through it.
class VectorCacheReader : public CacheReaderBase
{
public:
    VectorCacheReader(const std::vector<uint8_t>& bytes, size_t blockSize) : m_Bytes(bytes), m_BlockSize(blockSize) {}

    // A read past the end still fills the whole destination: 8 bytes at position 36 of a 40-byte
    // vector give 4 copied bytes, 4 zeros and a false result.
    bool DirectRead(void* destination, size_t position, size_t size) override
    {
        directBytes += size;
        size_t available = position < m_Bytes.size() ? std::min(size, m_Bytes.size() - position) : 0;
        std::memcpy(destination, m_Bytes.data() + position, available);
        std::memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
        return available == size;
    }
    // The last block may be short, and a block beyond the data succeeds with a null range. With 40
    // bytes and a block size of 12, block 3 covers 36 to 40 and block 4 is empty.
    bool LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override
    {
        lockedBlocks.push_back(block);
        size_t start = size_t(block) * m_BlockSize;
        if (start >= m_Bytes.size())
        {
            *begin = *end = nullptr;
            return true;
        }
        *begin = const_cast<uint8_t*>(m_Bytes.data()) + start;
        *end = *begin + std::min(m_BlockSize, m_Bytes.size() - start);
        return true;
    }
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    const char* GetPathName() const override { return "test.bytes"; }
    size_t GetFileLength() const override { return m_Bytes.size(); }

    size_t directBytes = 0;
    std::vector<int32_t> lockedBlocks;

private:
    // Held by reference, so the vector must outlive the reader.
    const std::vector<uint8_t>& m_Bytes;
    size_t m_BlockSize;
};

inline std::vector<uint8_t> CollectBlocks(BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // Blocks are not contiguous in memory, and the last one is copied just up to the data length.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

// The value is taken as non-const because one Transfer method serves both writing and reading.
template<class T>
std::vector<uint8_t> WriteBytes(T& data, const char* className = "Test", uint32_t flags = 0)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(flags, writer);
    TransferRoot(transfer, data, className);
    EXPECT_TRUE(transfer.CompleteWriting());
    return CollectBlocks(writer);
}

// Reads through a kind; returns the end position reached.
template<class Kind, class T>
size_t ReadBytes(const std::vector<uint8_t>& bytes, T& data, uint32_t flags = 0, size_t blockSize = 7168)
{
    VectorCacheReader source(bytes, blockSize);
    Kind transfer(flags, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    TransferRoot(transfer, data, "Test");
    return transfer.GetCachedReader().End();
}

template<class T>
size_t ReadVersioned(const std::vector<uint8_t>& bytes, const TypeTree& stored, T& data, const char* className,
                     uint32_t flags = 0, size_t blockSize = 7168)
{
    VectorCacheReader source(bytes, blockSize);
    VersionedRead transfer;
    // The first InitRead takes the stored tree and returns the reader that the second one connects
    // to the byte source.
    transfer.InitRead(stored.Root(), 0, bytes.size(), flags, kMemSerialization).InitRead(source, 0, bytes.size());
    TransferRoot(transfer, data, className);
    return transfer.GetCachedReader().End();
}

inline const char* kOutOfBoundsText = "[Position out of bounds!]";
