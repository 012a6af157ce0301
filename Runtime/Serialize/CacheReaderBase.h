#pragma once
// Block sources of the cached reader. A source hands out its data as
// fixed-size cache blocks (the last one may be shorter) and can copy any
// range directly for large reads. A source is used by one thread at a time.

#include <cstddef>
#include <cstdint>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase();

    // Copies size bytes from an absolute position, bypassing the blocks.
    // Returns false when the bytes could not all be read (the destination is
    // then zero-filled where nothing was read).
    virtual bool DirectRead(void* destination, size_t position, size_t size) = 0;
    // Makes a block's bytes available; [begin, end) is empty for a block
    // that lies past the end of the data. False when the block's bytes could
    // not be read ([begin, end) is then empty): the reading fails, it never
    // goes on over missing bytes. The reader reports it (the source logs
    // nothing itself), so a read logs one error.
    virtual bool LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual const char* GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // Contiguous data, when the source has it; the base logs and returns null.
    virtual void* GetAddressOfMemory();

    // True for MemoryCacherReadBlocks: the cached reader then calls its block
    // operations directly (inline, no table call), since every object cloned
    // or read from memory sets a reader up and ends it.
    bool IsMemoryBlocksSource() const { return m_Kind == kMemoryBlocksSource; }

protected:
    enum SourceKind : uint8_t
    {
        kOtherSource,
        kMemoryBlocksSource,
    };
    explicit CacheReaderBase(SourceKind kind = kOtherSource) : m_Kind(kind) {}

private:
    SourceKind m_Kind;
};

// Logs the one corruption message of the serialization readers (any thread).
void LogCorruptedFileError(const char* pathName);
