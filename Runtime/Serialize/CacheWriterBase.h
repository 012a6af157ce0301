#pragma once
// Block sinks of the cached writer. A sink is used by one thread at a time.

#include <cstddef>
#include <cstdint>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase();

    // Told the final length when writing ends.
    virtual bool CompleteWriting(size_t size) = 0;
    // A finishing step that no sink of this engine supports.
    virtual bool FinishWriting() { return false; }
    virtual void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual const char* GetPathName() const = 0;
    // The length recorded by CompleteWriting.
    virtual size_t GetDataLength() const = 0;
    // Contiguous data, when the sink has it; the base logs and returns null.
    virtual void* GetAddressOfMemory();

    // True for BlockMemoryCacheWriter and the sinks derived from it: the
    // cached writer then calls its block operations directly (inline, no
    // table call), which object cloning's 256-byte blocks make worth it.
    bool IsMemoryBlockSink() const { return m_Kind == kMemoryBlockSink; }

protected:
    enum SinkKind : uint8_t
    {
        kOtherSink,
        kMemoryBlockSink,
    };
    explicit CacheWriterBase(SinkKind kind = kOtherSink) : m_Kind(kind) {}

private:
    SinkKind m_Kind;
};
