#pragma once
// FileAccessor: an open file over its own FileEntry. Every operation goes to
// the entry's accessor handler (false / 0 without one). The destructor closes
// what is still open. One thread at a time, except ReadAt where
// SupportsConcurrentReadAt says several threads may read at once.

#include <cstdint>

#include "Runtime/VirtualFileSystem/FileEntry.h"

class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // Copies the entry (or builds one from the path) and opens it with a
    // FilePermission. The accessor counts as open from here on, even when
    // the open fails (closing a failed open is harmless). A file still open
    // from an earlier Open is closed first.
    bool Open(const FileEntry& entry, int32_t permission, uint32_t behaviour);
    bool Open(const char* path, int32_t permission, uint32_t behaviour);

    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, int32_t origin);
    uint64_t Position();
    bool SetFileLength(uint64_t length);
    uint64_t Size();
    bool SupportsConcurrentReadAt() const;
    // See FileAccessorHandler::MapView.
    const void* MapView(uint64_t* size);
    void UnmapView(const void* view, uint64_t size);
    // Not open: true.
    bool Close();

    FileEntry& GetEntry() { return m_Entry; }
    const FileEntry& GetEntry() const { return m_Entry; }

private:
    bool OpenEntry(int32_t permission, uint32_t behaviour);
    void CloseBeforeReopen();

    FileEntry m_Entry;
    bool m_Open;
};

// Copies a file's bytes from one entry to another through accessors, in
// 64 KiB pieces of temporary memory; the destination is created or
// truncated. Used wherever two handlers have no faster way between them.
bool CopyFileThroughAccessors(FileEntry& from, FileEntry& to);
