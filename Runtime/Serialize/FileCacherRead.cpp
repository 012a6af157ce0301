#include "Runtime/Serialize/FileCacherRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
class SynchronousCacherReadService : public CacherReadService
{
public:
    void Request(AsyncReadCommand& command) override
    {
        int fd = ::open(command.path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t done = 0;
        if (fd >= 0)
        {
            uint8_t* out = static_cast<uint8_t*>(command.buffer);
            while (done < command.size)
            {
                ssize_t n = ::pread(fd, out + done, command.size - done, static_cast<off_t>(command.offset + done));
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            ::close(fd);
        }
        command.state.store(done == command.size ? kAsyncReadDone : kAsyncReadFailed, std::memory_order_release);
    }
    void Wait(AsyncReadCommand&) override {}
    void CloseFile(const char*) override {}
    bool GetFileLength(const char* path, size_t& length) override
    {
        struct stat st;
        if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        length = static_cast<size_t>(st.st_size);
        return true;
    }
};

class AsyncCacherReadService : public CacherReadService
{
public:
    void Request(AsyncReadCommand& command) override { AsyncReadRequest(command); }
    void Wait(AsyncReadCommand& command) override { AsyncReadWaitDone(command); }
    void CloseFile(const char* path) override { AsyncReadCloseCachedFile(path); }
    bool GetFileLength(const char* path, size_t& length) override
    {
        if (!IsFileCreated(path))
            return false;
        length = static_cast<size_t>(::GetFileLength(path));
        return true;
    }
};

// Local relative paths become absolute; absolute paths and paths of other
// file systems ("archive:/...", "mem:/...") stay as they are.
std::string MakeAbsolute(const char* path)
{
    if (path[0] == '/' || std::strstr(path, ":/") != nullptr)
        return path;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string(path) : absolute.lexically_normal().string();
}

size_t FileLengthOf(CacherReadService& service, const std::string& path)
{
    size_t length = 0;
    return service.GetFileLength(path.c_str(), length) ? length : 0;
}
}

CacherReadService& GetSynchronousCacherReadService()
{
    static SynchronousCacherReadService s_Service;
    return s_Service;
}

CacherReadService& GetDefaultCacherReadService()
{
    static AsyncCacherReadService s_Service;
    if (GetAsyncReadManager() != nullptr)
        return s_Service;
    return GetSynchronousCacherReadService();
}

FileCacherRead::FileCacherRead(const char* path, size_t blockSize)
    : FileCacherRead(path, blockSize, GetDefaultCacherReadService())
{
}

FileCacherRead::FileCacherRead(const char* path, size_t blockSize, CacherReadService& service)
    : m_Path(MakeAbsolute(path)), m_FileSize(FileLengthOf(service, m_Path)), m_CacheSize(blockSize == 0 ? 1 : blockSize),
      m_Service(service), m_ReadAhead(service, m_Path, m_FileSize, m_CacheSize)
{
    for (Slot& slot : m_Slots)
    {
        slot.buffer = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemFile, m_CacheSize, 16));
        slot.command.path = m_Path;
    }
    m_DirectCommand.path = m_Path;
}

FileCacherRead::~FileCacherRead()
{
    m_ReadAhead.Stop();
    for (Slot& slot : m_Slots)
    {
        m_Service.Wait(slot.command);
        TAVIX_FREE(kMemFile, slot.buffer);
    }
    m_Service.CloseFile(m_Path.c_str());
}

void FileCacherRead::RequestBlock(int index, int32_t block)
{
    Slot& slot = m_Slots[index];
    slot.block = block;
    size_t offset = static_cast<size_t>(block) * m_CacheSize;
    slot.command.buffer = slot.buffer;
    slot.command.offset = offset;
    if (offset >= m_FileSize)
    {
        // Past the end of the file: nothing to read.
        slot.command.size = 0;
        slot.command.state.store(kAsyncReadDone, std::memory_order_release);
        return;
    }
    slot.command.size = std::min(m_CacheSize, m_FileSize - offset);
    m_Service.Request(slot.command);
}

void FileCacherRead::ReadAhead(int32_t block)
{
    if (static_cast<size_t>(block) * m_CacheSize >= m_FileSize)
        return;
    for (const Slot& slot : m_Slots)
    {
        if (slot.block == block)
            return;
    }
    for (int i = 0; i < 2; ++i)
    {
        if (!m_Slots[i].locked && !IsPending(m_Slots[i]))
        {
            RequestBlock(i, block);
            return;
        }
    }
}

bool FileCacherRead::FinishCommand(Slot& slot)
{
    m_Service.Wait(slot.command);
    if (slot.command.GetStatus() != kAsyncReadFailed)
        return true;
    // A failed block read is never taken as data: the slot holds no block
    // (the next lock of that block asks the file again).
    slot.block = -1;
    slot.command.size = 0;
    slot.command.state.store(kAsyncReadDone, std::memory_order_release);
    return false;
}

bool FileCacherRead::InReadAhead(int32_t block) const
{
    const size_t offset = static_cast<size_t>(block) * m_CacheSize;
    return m_ReadAhead.CoveredFrom(offset) > 0;
}

bool FileCacherRead::TakeFromReadAhead(int index, int32_t block)
{
    const size_t offset = static_cast<size_t>(block) * m_CacheSize;
    if (!InReadAhead(block))
    {
        // The reader went elsewhere (another object, out of order): the
        // window's chunks will not be read; its memory goes back now.
        m_ReadAhead.Stop();
        return false;
    }
    m_ReadAhead.Advance(offset);
    const size_t size = std::min(m_CacheSize, m_FileSize - offset);
    Slot& slot = m_Slots[index];
    if (!m_ReadAhead.Covers(offset, size) || !m_ReadAhead.Copy(slot.buffer, offset, size))
        return false;
    slot.block = block;
    slot.command.buffer = slot.buffer;
    slot.command.offset = offset;
    slot.command.size = size;
    slot.command.state.store(kAsyncReadDone, std::memory_order_release);
    // The file's last block: nothing is left to read ahead.
    if (offset + size >= m_FileSize)
        m_ReadAhead.Stop();
    return true;
}

bool FileCacherRead::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    int chosen = -1;
    for (int i = 0; i < 2; ++i)
        if (m_Slots[i].block == block && block >= 0)
            chosen = i;
    if (chosen == -1)
    {
        if (!IsPending(m_Slots[1]) && !m_Slots[1].locked)
            chosen = 1;
        else if (!IsPending(m_Slots[0]) && !m_Slots[0].locked)
            chosen = 0;
        else
        {
            chosen = m_Slots[0].locked ? 1 : 0;
            FinishCommand(m_Slots[chosen]);
        }
        if (block < 0 || !TakeFromReadAhead(chosen, block))
            RequestBlock(chosen, block);
    }
    // The block after it, unless the window already reads it.
    Slot& other = m_Slots[1 - chosen];
    if (!IsPending(other) && other.block != block + 1 && !other.locked && !InReadAhead(block + 1))
        RequestBlock(1 - chosen, block + 1);

    Slot& slot = m_Slots[chosen];
    if (!FinishCommand(slot))
    {
        *begin = *end = nullptr;
        return false;
    }
    slot.locked = true;
    *begin = slot.buffer;
    *end = slot.buffer + slot.command.size;
    return true;
}

void FileCacherRead::UnlockCacheBlock(int32_t block)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.block == block && slot.locked)
        {
            slot.locked = false;
            return;
        }
    }
}

bool FileCacherRead::ReadDirect(void* destination, size_t position, size_t size)
{
    m_DirectCommand.buffer = destination;
    m_DirectCommand.offset = position;
    m_DirectCommand.size = size;
    m_Service.Request(m_DirectCommand);
    m_Service.Wait(m_DirectCommand);
    if (m_DirectCommand.GetStatus() == kAsyncReadDone)
        return true;
    std::memset(destination, 0, size);
    return false;
}

bool FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    size_t available = size;
    if (position > m_FileSize || m_FileSize - position < size)
    {
        ErrorString("m_FileSize - position < size");
        available = position < m_FileSize ? m_FileSize - position : 0;
        std::memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
    }
    if (available == 0)
        return available == size;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t end = position + available;

    // Inside the window: the bytes it holds are copied, the rest (a range
    // longer than the window) is read directly meanwhile. A read behind the
    // window ends it: the reading is no longer in order.
    if (m_ReadAhead.IsActive() && position < m_ReadAhead.GetBegin())
        m_ReadAhead.Stop();
    const size_t fromWindow = std::min(available, m_ReadAhead.CoveredFrom(position));
    const size_t direct = available - fromWindow;
    if (direct > 0)
    {
        m_DirectCommand.buffer = out + fromWindow;
        m_DirectCommand.offset = position + fromWindow;
        m_DirectCommand.size = direct;
        m_Service.Request(m_DirectCommand);
    }
    size_t failedPrefix = 0;
    if (fromWindow > 0 && !m_ReadAhead.Copy(out, position, fromWindow))
        failedPrefix = fromWindow; // not taken from the window: read below
    // A reader in the middle of an object (it holds a block) that reads a
    // large array directly reads on after it (the array's tail, the next
    // objects): the window keeps those bytes coming while this range is
    // read. Otherwise (a file's header, no window free, the file's last
    // block) the block after goes into an idle slot.
    const bool inObject = m_Slots[0].locked || m_Slots[1].locked;
    if (end >= m_FileSize)
        m_ReadAhead.Stop();
    else if (m_ReadAhead.IsActive())
        m_ReadAhead.Advance(end);
    else if (!inObject || !m_ReadAhead.Start(end))
        ReadAhead(static_cast<int32_t>(end / m_CacheSize));
    bool ok = true;
    if (direct > 0)
    {
        m_Service.Wait(m_DirectCommand);
        ok = m_DirectCommand.GetStatus() == kAsyncReadDone;
        if (!ok)
            std::memset(out + fromWindow, 0, direct);
    }
    if (failedPrefix > 0)
        ok = ReadDirect(out, position, failedPrefix) && ok;
    return ok && available == size;
}
