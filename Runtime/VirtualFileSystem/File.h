#pragma once
// File: an entry and its accessor kept on the heap, with a retrying open and
// a running position advanced by the reads and writes made through it.
// One thread at a time.

#include <cstdint>

class FileEntry;
class FileAccessor;

enum FileOpenFlags : uint32_t
{
    // Retry a failing open up to 5 attempts, 0.2 s apart.
    kFileOpenFlagRetry = 2,
};

class File
{
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const char* path, int32_t permission, uint32_t flags = 0);
    bool Open(const FileEntry& entry, int32_t permission, uint32_t flags = 0);
    // Logs "Closing file <path>" when the handler's close fails. Nothing open: true.
    bool Close();
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }

    bool Lock(uint32_t operation);
    // Bytes read; the position becomes position + bytes read.
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    uint64_t Read(void* buffer, uint64_t size);
    // True when every byte was written.
    bool Write(const void* data, uint64_t size);
    uint64_t GetFileLength();
    uint64_t GetPosition() const { return m_Position; }

private:
    FileEntry* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
};
