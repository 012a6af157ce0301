#pragma once
// The bytes of memory files. A MemoryFileData is reference counted (1 at
// creation; Retain / Release, freed under its label at zero) and guards its
// bytes with its own mutex, so any thread may read or write it.
//
//   MultiBlocksMemoryFileData  growable file in equal blocks (8192 bytes);
//                              a block never written reads as zeros;
//                              readers share its block lock, so several
//                              threads copy out at once.
//   RingBufferMemoryFileData   a stream written at the end and given back
//                              from the front; with blocking on, one writer
//                              runs at most ~7 blocks ahead of one reader.
//   SingleBlockMemoryFileData  one contiguous buffer, the caller's or owned.

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

class MemoryFileData
{
public:
    explicit MemoryFileData(int32_t label) : m_Label(label), m_RefCount(1) {}
    virtual ~MemoryFileData() {}
    MemoryFileData(const MemoryFileData&) = delete;
    MemoryFileData& operator=(const MemoryFileData&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys and frees the data when the last reference goes.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    int32_t GetLabel() const { return m_Label; }

    // Holds the data's lock and gives all bytes as one block to read (null
    // when empty); pair with UnlockData. False when no contiguous view exists.
    virtual bool LockData(void** data) = 0;
    virtual void UnlockData(void* data) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t size, void* destination) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;

protected:
    int32_t m_Label;
    Mutex m_Mutex;

private:
    std::atomic<int32_t> m_RefCount;
};

class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    MultiBlocksMemoryFileData(int32_t label, uint64_t blockSize = 8192);
    ~MultiBlocksMemoryFileData() override;

    bool LockData(void** data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    // Frees the blocks wholly past the new size; a partial last block keeps
    // its bytes below the size (those past it read as zeros if regrown).
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

private:
    uint64_t m_BlockSize;
    // Changes of the blocks and the size hold the data's mutex, then this
    // lock alone; reads take it shared only.
    std::shared_mutex m_BlocksLock;
    std::vector<uint8_t*> m_Blocks;
    uint64_t m_Size;
    void* m_LockedCopy;
};

class RingBufferMemoryFileData : public MemoryFileData
{
public:
    RingBufferMemoryFileData(int32_t label, uint64_t blockSize);
    // Closes the buffer, wakes a waiting writer and frees every block.
    ~RingBufferMemoryFileData() override;

    bool LockData(void**) override { return false; }
    void UnlockData(void*) override {}
    // Never waits; 0 for positions already given back.
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    // With blocking on, waits (once per piece) while more than 7 blocks are unread.
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetSize(uint64_t) override {}
    uint64_t GetSize() override;

    // False: the writer never waits and a waiting writer is woken. True: the
    // writer waits when too much is buffered (unless the buffer is closed).
    void SetBlocking(bool blocking);
    // Gives back the blocks that end before the position (to the spare list).
    void Release(uint64_t position);
    // Release() still drops a reference.
    using MemoryFileData::Release;

private:
    uint8_t* GetWritePointer(uint64_t position, uint64_t* pieceEnd);

    uint64_t m_Base;
    std::vector<uint8_t*> m_Blocks;
    std::vector<uint8_t*> m_SpareBlocks;
    uint64_t m_Available;
    uint64_t m_BlockSize;
    bool m_Closed;
    bool m_NonBlocking;
    Semaphore m_WriterSemaphore; // a blocked writer waits here
};

class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With data: the caller's bytes of that size (owned when takeOwnership:
    // freed under label, and may grow). Without: an owned buffer with room
    // for size bytes and size 0.
    SingleBlockMemoryFileData(int32_t label, void* data, uint64_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void** data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    // Caller's bytes: cut to the capacity. Owned: grows as needed.
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

private:
    bool Reserve(uint64_t capacity);

    uint8_t* m_Data;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_Owned;
};
