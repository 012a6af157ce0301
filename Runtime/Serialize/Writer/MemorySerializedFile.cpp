/*
 * Serves a private copy of a byte buffer as a block source and opens a serialized file on top of
 * it, so the caller's buffer may go away after the call.
 */
#include "Runtime/Serialize/Writer/MemorySerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

OwnedMemoryCacheReader::OwnedMemoryCacheReader(const uint8_t* data, size_t size, size_t blockSize, const char* pathName)
    : m_Bytes(data, data + size), m_BlockSize(blockSize == 0 ? 1 : blockSize), m_PathName(pathName)
{
}

// A read past the end copies what exists, fills the rest with zeros and returns false, so the
// destination is fully written either way.
bool OwnedMemoryCacheReader::DirectRead(void* destination, size_t position, size_t size)
{
    size_t available = position < m_Bytes.size() ? std::min(size, m_Bytes.size() - position) : 0;
    if (available > 0)
        std::memcpy(destination, m_Bytes.data() + position, available);
    std::memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
    return available == size;
}

bool OwnedMemoryCacheReader::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    size_t start = size_t(block) * m_BlockSize;
    // A block past the end is an empty range, not a failure. With 10000 bytes and blocks of 7168,
    // block 1 holds 2832 bytes and block 2 is empty.
    if (block < 0 || start >= m_Bytes.size())
    {
        *begin = *end = nullptr;
        return true;
    }
    *begin = m_Bytes.data() + start;
    *end = *begin + std::min(m_BlockSize, m_Bytes.size() - start);
    return true;
}

SerializedFile* OpenSerializedFileFromMemory(const uint8_t* data, size_t size, uint32_t options, const char* pathName,
                                             int32_t& result, size_t blockSize)
{
    SerializedFile* file = CreateSerializedFile();
    CacheReaderBase* reader = TAVIX_NEW(OwnedMemoryCacheReader, kMemFile)(data, size, blockSize, pathName);
    result = file->InitWithReader(reader, ResourceImageGroup(), options, 0, -1);
    if (result != kSerializedFileOk)
    {
        file->Release();
        return nullptr;
    }
    return file;
}
