// Object data read through the stored-layout-guided versioned read and the
// stream reads. Input: one mode byte, a 16-bit tree length, the stored tree
// (flat form), then the object's bytes.
// Mode: bit 0 reads the tree from the input (else the fixture's own tree is
// used, so the data alone is fuzzed), bit 1 sets kSwapEndianess, bit 2
// installs the basic conversions, bit 3 swaps the tree's metadata.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/CacheReaderBase.h"
#include "fuzz/SerializeFuzzFixture.h"

namespace
{
class BytesSource : public CacheReaderBase
{
public:
    BytesSource(const uint8_t* data, size_t size, size_t blockSize) : m_Data(data), m_Size(size), m_BlockSize(blockSize) {}
    bool DirectRead(void* destination, size_t position, size_t size) override
    {
        size_t available = position < m_Size ? std::min(size, m_Size - position) : 0;
        if (available > 0)
            std::memcpy(destination, m_Data + position, available);
        std::memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
        return available == size;
    }
    bool LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override
    {
        size_t start = size_t(block) * m_BlockSize;
        if (start >= m_Size)
        {
            *begin = *end = nullptr;
            return true;
        }
        *begin = const_cast<uint8_t*>(m_Data) + start;
        *end = *begin + std::min(m_BlockSize, m_Size - start);
        return true;
    }
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    const char* GetPathName() const override { return "fuzz"; }
    size_t GetFileLength() const override { return m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_BlockSize;
};

template<class Kind>
void StreamRead(const uint8_t* data, size_t size)
{
    BytesSource source(data, size, 64);
    FuzzFixture fixture;
    Kind transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, size);
    TransferRoot(transfer, fixture, "FuzzFixture");
    transfer.GetCachedReader().End();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    uint8_t mode = data[0];
    size_t treeSize = size_t(data[1]) | (size_t(data[2]) << 8);
    const uint8_t* treeBytes = data + 3;
    if (treeSize > size - 3)
        treeSize = size - 3;
    const uint8_t* objectBytes = treeBytes + treeSize;
    size_t objectSize = size - 3 - treeSize;

    TypeTree tree;
    if (mode & 1)
    {
        const uint8_t* cursor = treeBytes;
        if (!TypeTree::Read(tree, cursor, treeBytes + treeSize, 17, (mode & 8) != 0))
            return 0;
    }
    else
    {
        FuzzFixture sample;
        GenerateTypeTree(sample, "FuzzFixture", tree, 0);
    }

    if (mode & 4)
        RegisterBasicTypeConversions();
    {
        BytesSource source(objectBytes, objectSize, 64);
        FuzzFixture fixture;
        VersionedRead transfer;
        transfer.InitRead(tree.Root(), 0, objectSize, (mode & 2) ? uint32_t(kSwapEndianess) : 0u, kMemSerialization)
            .InitRead(source, 0, objectSize);
        TransferRoot(transfer, fixture, "FuzzFixture");
        transfer.GetCachedReader().End();
    }
    if (mode & 4)
        ClearConversions();

    StreamRead<BinaryRead>(objectBytes, objectSize);
    StreamRead<BinaryReadSwapped>(objectBytes, objectSize);
    return 0;
}
