#pragma once
// Opening serialized files that lie in memory (tests, tools, fuzzers): a
// block source owning a copy of the bytes, and a one-call open.

#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFile.h"

class OwnedMemoryCacheReader : public CacheReaderBase
{
public:
    OwnedMemoryCacheReader(const uint8_t* data, size_t size, size_t blockSize, const char* pathName);

    bool DirectRead(void* destination, size_t position, size_t size) override;
    bool LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    const char* GetPathName() const override { return m_PathName.c_str(); }
    size_t GetFileLength() const override { return m_Bytes.size(); }
    void* GetAddressOfMemory() override { return m_Bytes.data(); }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_BlockSize;
    std::string m_PathName;
};

// Opens a copy of the bytes; result gets the SerializedFileResult. Null on
// failure (the file is already released).
SerializedFile* OpenSerializedFileFromMemory(const uint8_t* data, size_t size, uint32_t options, const char* pathName,
                                             int32_t& result, size_t blockSize = 7168);
