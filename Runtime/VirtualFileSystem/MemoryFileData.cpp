/*
 * Keeps file contents in memory in three ways: a sparse list of equal blocks, a moving window of
 * blocks for streaming, and one contiguous buffer. The sparse list allocates a block when it is
 * first written. The window takes bytes from a writer and drops blocks at its front when Release
 * is given a position, which can also wake a writer held back by too much unreleased data. The
 * contiguous buffer grows by reallocation, or stays at its given capacity when the caller owns it.
 * In the first and last, LockData keeps the mutex held until UnlockData, so the two calls must be
 * paired.
 */
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// A block index past this is refused: it would need a block list of many
// gigabytes (a corrupt or hostile position, not a real file).
const uint64_t kMaxBlockCount = uint64_t(1) << 27;
}

void MemoryFileData::Release()
{
    // Acquire-release order lets the thread that drops the last reference see what the others
    // wrote before they dropped theirs.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        DeleteWithLabel(this, m_Label);
}

// ---------------------------------------------------------------------------

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(int32_t label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize == 0 ? 8192 : blockSize), m_Size(0), m_LockedCopy(nullptr)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
        TAVIX_FREE(m_Label, block);
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    // Only the block lock is taken, and shared, so reads run side by side and also go on while
    // LockData holds m_Mutex.
    std::shared_lock<std::shared_mutex> lock(m_BlocksLock);
    if (position >= m_Size)
        return 0;
    size = std::min(size, m_Size - position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t copied = 0;
    while (copied < size)
    {
        const uint64_t at = position + copied;
        const uint64_t index = at / m_BlockSize;
        const uint64_t offset = at % m_BlockSize;
        // A piece ends at the block's end: with 8192-byte blocks, 500 bytes at 8000 are copied as
        // 192 from block 0 and 308 from block 1.
        const uint64_t piece = std::min(size - copied, m_BlockSize - offset);
        // Blocks never written (null, or past the list after a grow by
        // SetSize) read as zeros.
        const uint8_t* block = index < m_Blocks.size() ? m_Blocks[index] : nullptr;
        if (block != nullptr)
            std::memcpy(out + copied, block + offset, piece);
        else
            std::memset(out + copied, 0, piece);
        copied += piece;
    }
    return copied;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    if (size == 0)
        return 0;
    // m_Mutex keeps out other writers and a LockData holder, m_BlocksLock keeps out readers.
    // SetSize takes them in the same order; another order could deadlock.
    Mutex::AutoLock lock(m_Mutex);
    std::unique_lock<std::shared_mutex> blocks(m_BlocksLock);
    // The first test catches a sum that wraps round. The second caps the list: with 8192-byte
    // blocks, writes must end below 2^40 bytes. Nothing is changed on refusal.
    if (position + size < position || (position + size) / m_BlockSize >= kMaxBlockCount)
        return 0;
    // An end exactly on a block boundary gives one entry more than needed: 8192 bytes at 0 make
    // two entries, the second staying null.
    const uint64_t blockCount = (position + size) / m_BlockSize + 1;
    if (m_Blocks.size() < blockCount)
        m_Blocks.resize(blockCount, nullptr);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t copied = 0;
    while (copied < size)
    {
        const uint64_t at = position + copied;
        const uint64_t index = at / m_BlockSize;
        const uint64_t offset = at % m_BlockSize;
        const uint64_t piece = std::min(size - copied, m_BlockSize - offset);
        uint8_t*& block = m_Blocks[index];
        if (block == nullptr)
        {
            block = static_cast<uint8_t*>(TAVIX_MALLOC(m_Label, m_BlockSize));
            // Bytes of the block not written now must read as zeros, like
            // the blocks never written.
            std::memset(block, 0, m_BlockSize);
        }
        std::memcpy(block + offset, in + copied, piece);
        copied += piece;
    }
    m_Size = std::max(m_Size, position + copied);
    return copied;
}

// Growing only raises m_Size, with no allocation. Cutting to 10000 with 8192-byte blocks keeps two
// blocks and clears the second from byte 1808 on.
void MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    std::unique_lock<std::shared_mutex> blocks(m_BlocksLock);
    // Keep the block that holds the last bytes below the new size.
    const uint64_t keep = (size + m_BlockSize - 1) / m_BlockSize;
    for (uint64_t i = keep; i < m_Blocks.size(); ++i)
        TAVIX_FREE(m_Label, m_Blocks[i]);
    if (m_Blocks.size() > keep)
        m_Blocks.resize(keep);
    // Bytes past the new end of a partial block must not come back if the
    // file grows again.
    const uint64_t tail = size % m_BlockSize;
    // A null block already reads as zeros, and when growing there is nothing old past the end to
    // clear.
    if (tail != 0 && keep <= m_Blocks.size() && keep > 0 && m_Blocks[keep - 1] != nullptr && size < m_Size)
        std::memset(m_Blocks[keep - 1] + tail, 0, m_BlockSize - tail);
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    std::shared_lock<std::shared_mutex> lock(m_BlocksLock);
    return m_Size;
}

// Returns with m_Mutex held, also when the data is empty and the pointer null, so UnlockData must
// follow each call. m_Size can be read without m_BlocksLock because Write and SetSize need m_Mutex
// before they change it.
bool MultiBlocksMemoryFileData::LockData(void** data)
{
    m_Mutex.Lock();
    m_LockedCopy = nullptr;
    if (m_Size == 0)
    {
        *data = nullptr;
        return true;
    }
    // Contents within the first block are handed out in place. Otherwise the caller gets a joined
    // copy, and changes made to that do not reach the blocks.
    if (m_Size <= m_BlockSize && !m_Blocks.empty() && m_Blocks[0] != nullptr)
    {
        *data = m_Blocks[0];
        return true;
    }
    m_LockedCopy = TAVIX_MALLOC(m_Label, m_Size);
    Read(0, m_Size, m_LockedCopy); // writers wait on the mutex held here
    *data = m_LockedCopy;
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void*)
{
    // The argument is not used; m_LockedCopy tells whether there is a copy to free. It must be
    // freed before the unlock, since the next LockData resets the field.
    if (m_LockedCopy != nullptr)
    {
        TAVIX_FREE(m_Label, m_LockedCopy);
        m_LockedCopy = nullptr;
    }
    m_Mutex.Unlock();
}

// ---------------------------------------------------------------------------

RingBufferMemoryFileData::RingBufferMemoryFileData(int32_t label, uint64_t blockSize)
    : MemoryFileData(label), m_Base(0), m_Available(0), m_BlockSize(blockSize == 0 ? 0x10000 : blockSize),
      m_Closed(false), m_NonBlocking(true)
{
    m_Blocks.reserve(8);
    m_SpareBlocks.reserve(8);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Closed = true;
        m_NonBlocking = true;
    }
    m_WriterSemaphore.Signal();
    for (uint8_t* block : m_Blocks)
        TAVIX_FREE(m_Label, block);
    for (uint8_t* block : m_SpareBlocks)
        TAVIX_FREE(m_Label, block);
}

// Finds the place in memory for a stream position, adding blocks up to it, and sets pieceEnd to
// the stream position where that block ends. Null means the position lies before m_Base, already
// given back, or too far ahead; pieceEnd is then left alone.
uint8_t* RingBufferMemoryFileData::GetWritePointer(uint64_t position, uint64_t* pieceEnd)
{
    m_Mutex.Lock();
    // In blocking mode a writer pauses once more than seven blocks' worth of bytes are unreleased,
    // 458752 with 0x10000-byte blocks. The lock is dropped for the wait because Release needs it
    // to move the base. The amount is not tested again after waking, so this slows the writer
    // rather than setting a hard limit.
    if (!m_NonBlocking && m_Available > 7 * m_BlockSize)
    {
        m_Mutex.Unlock();
        m_WriterSemaphore.WaitForSignal();
        m_Mutex.Lock();
    }
    uint8_t* pointer = nullptr;
    if (position >= m_Base && (position - m_Base) / m_BlockSize < kMaxBlockCount)
    {
        const uint64_t index = (position - m_Base) / m_BlockSize;
        while (m_Blocks.size() <= index)
        {
            uint8_t* block;
            if (!m_SpareBlocks.empty())
            {
                block = m_SpareBlocks.back();
                m_SpareBlocks.pop_back();
            }
            else
            {
                block = static_cast<uint8_t*>(TAVIX_MALLOC(m_Label, m_BlockSize));
            }
            m_Blocks.push_back(block);
        }
        // With base 65536 and 65536-byte blocks, position 70000 has offset 4464 in block 0, and
        // its piece ends at 131072. The pointer outlives the lock because growing the list moves
        // only the list, not the blocks.
        const uint64_t offset = (position - m_Base) % m_BlockSize;
        pointer = m_Blocks[index] + offset;
        *pieceEnd = position - offset + m_BlockSize;
    }
    m_Mutex.Unlock();
    return pointer;
}

// Copies block by block and stops short when no write pointer is given. m_Available grows by the
// bytes copied, whatever their position, so writes must follow one another without gap or overlap
// for the count to match the contents.
uint64_t RingBufferMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < size)
    {
        uint64_t pieceEnd = 0;
        uint8_t* pointer = GetWritePointer(position + written, &pieceEnd);
        if (pointer == nullptr)
            break;
        const uint64_t piece = std::min(size - written, pieceEnd - (position + written));
        // The block cannot be given back while its bytes are not yet
        // available, so the copy runs without the lock.
        std::memcpy(pointer, in + written, piece);
        {
            // Counted only after the copy, so that a reader never gets bytes still being written.
            Mutex::AutoLock lock(m_Mutex);
            m_Available += piece;
        }
        written += piece;
    }
    return written;
}

// Never waits for data: it returns fewer bytes when it reaches the end of what is available, or
// when the position is before m_Base. Reading frees nothing; the reader calls Release for that.
uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t read = 0;
    while (read < size)
    {
        const uint8_t* source;
        uint64_t piece;
        {
            Mutex::AutoLock lock(m_Mutex);
            const uint64_t at = position + read;
            if (at < m_Base)
                break;
            const uint64_t relative = at - m_Base;
            const uint64_t index = relative / m_BlockSize;
            if (index >= m_Blocks.size() || relative >= m_Available)
                break;
            const uint64_t offset = relative % m_BlockSize;
            piece = std::min({size - read, m_BlockSize - offset, m_Available - relative});
            source = m_Blocks[index] + offset;
        }
        // Copied outside the lock, so the range being read must not be released meanwhile: its
        // block could be reused by the writer.
        std::memcpy(out + read, source, piece);
        read += piece;
    }
    return read;
}

uint64_t RingBufferMemoryFileData::GetSize()
{
    // Bytes given back still count, so this is the end of the stream so far and not the amount
    // held in memory.
    Mutex::AutoLock lock(m_Mutex);
    return m_Base + m_Available;
}

// Gives back whole blocks before the position and keeps them as spares for GetWritePointer. A
// block ending exactly at the position stays: with 65536-byte blocks and base 0, position 131072
// frees one block, not two.
void RingBufferMemoryFileData::Release(uint64_t position)
{
    bool moved = false;
    bool signal = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        size_t count = 0;
        while (m_Base + m_BlockSize < position && count < m_Blocks.size())
        {
            m_SpareBlocks.push_back(m_Blocks[count]);
            ++count;
            m_Base += m_BlockSize;
            m_Available -= std::min(m_Available, m_BlockSize);
        }
        if (count > 0)
        {
            m_Blocks.erase(m_Blocks.begin(), m_Blocks.begin() + count);
            moved = true;
            signal = !m_NonBlocking;
        }
    }
    // Signalled after the lock is gone, since a woken writer takes that lock first. One call
    // signals once, however many blocks it freed.
    if (moved && signal)
        m_WriterSemaphore.Signal();
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    if (!blocking)
    {
        {
            // The flag must change before the signal, so that a writer arriving later does not
            // start a new wait.
            Mutex::AutoLock lock(m_Mutex);
            m_NonBlocking = true;
        }
        m_WriterSemaphore.Signal();
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    // Start from count 0. Drained rather than recreated: a writer woken a
    // moment ago may still be on its way into the wait.
    while (m_WriterSemaphore.TryWait())
    {
    }
    if (!m_Closed)
        m_NonBlocking = false;
}

// ---------------------------------------------------------------------------

SingleBlockMemoryFileData::SingleBlockMemoryFileData(int32_t label, void* data, uint64_t size, bool takeOwnership)
    : MemoryFileData(label), m_Data(nullptr), m_Size(0), m_Capacity(0), m_Owned(true)
{
    // Given data is the contents at once, with size and capacity equal. Without data, size is only
    // capacity set aside and the file starts empty. A buffer taken over is later resized and freed
    // under m_Label, so it must come from the matching allocator.
    if (data != nullptr)
    {
        m_Data = static_cast<uint8_t*>(data);
        m_Size = size;
        m_Capacity = size;
        m_Owned = takeOwnership;
    }
    else if (size > 0)
    {
        m_Data = static_cast<uint8_t*>(TAVIX_MALLOC(label, size));
        m_Capacity = size;
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Data != nullptr)
        TAVIX_FREE(m_Label, m_Data);
}

// Called with m_Mutex held. On failure the old buffer and capacity stay as they were; m_Size is
// left to the caller in either case.
bool SingleBlockMemoryFileData::Reserve(uint64_t capacity)
{
    if (capacity <= m_Capacity)
        return true;
    if (!m_Owned)
        return false;
    void* grown = TAVIX_REALLOC(m_Label, m_Data, capacity);
    if (grown == nullptr)
        return false;
    m_Data = static_cast<uint8_t*>(grown);
    m_Capacity = capacity;
    return true;
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    const uint64_t count = std::min(size, m_Size - position);
    // An empty read may come with no buffer at all.
    if (count == 0)
        return 0;
    std::memcpy(destination, m_Data + position, count);
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position + size < position)
        return 0;
    // A caller's buffer cannot grow, so the write is clipped: 20 bytes at 90 in a 100-byte buffer
    // store 10. An owned buffer at least doubles, which keeps appends from reallocating each time:
    // from capacity 100, an end at 120 gives 200 and an end at 500 gives 500.
    if (!m_Owned)
    {
        if (position >= m_Capacity)
            return 0;
        size = std::min(size, m_Capacity - position);
    }
    else if (position + size > m_Capacity && !Reserve(std::max(2 * m_Capacity, position + size)))
    {
        return 0;
    }
    // Must come before the gap is filled: an empty write past the end leaves the size unchanged.
    if (size == 0)
        return 0;
    // A gap between the old end and the position reads as zeros.
    if (position > m_Size)
        std::memset(m_Data + m_Size, 0, position - m_Size);
    std::memcpy(m_Data + position, source, size);
    // Overwriting bytes in the middle must not shorten the file.
    m_Size = std::max(m_Size, position + size);
    return size;
}

// Shrinking keeps the capacity and the old bytes, which is why growing again clears from the old
// end. When the buffer cannot grow, the size stops at the capacity, and the caller learns this
// only from GetSize.
void SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size > m_Capacity && !Reserve(size))
        size = m_Capacity; // caller's bytes cannot grow
    if (size > m_Size)
        std::memset(m_Data + m_Size, 0, size - m_Size);
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

bool SingleBlockMemoryFileData::LockData(void** data)
{
    // The buffer itself is handed out, not a copy. The mutex stays held because a Write or SetSize
    // from another thread could reallocate it and leave the pointer dangling; reads wait too.
    m_Mutex.Lock();
    *data = m_Size == 0 ? nullptr : m_Data;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*)
{
    m_Mutex.Unlock();
}
