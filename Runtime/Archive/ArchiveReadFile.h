#pragma once
// ArchiveReadFile: one node of an archive opened as a read-only file. It
// holds a reference to the archive's reader and one user of its open file for
// as long as it is open. One thread at a time per file; several files of one
// archive may be read on different threads at once.

#include "Runtime/Archive/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/IFile.h"

class ArchiveStorageReader;

class ArchiveReadFile : public IFile
{
public:
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveStorageNode& node);
    ~ArchiveReadFile() override;

    bool IsOpen() override { return m_Reader != nullptr; }
    bool Close() override;
    // Past the node's end: 0 bytes, false. At the end: 0 bytes, and the
    // reader's answer (false when the node ends the data stream).
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t* bytesWritten) override;
    bool Write(uint64_t, const void*, uint64_t* bytesWritten) override;
    // Targets at or beyond the node's size fail.
    bool Seek(int64_t offset, int32_t origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetFileLength(uint64_t) override { return false; }
    uint64_t Size() override { return static_cast<uint64_t>(m_Node.size); }

private:
    ArchiveStorageReader* m_Reader;
    ArchiveStorageNode m_Node;
    uint64_t m_Position;
};
