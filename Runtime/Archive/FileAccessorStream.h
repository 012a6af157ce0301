#pragma once
// ArchiveStream over an open FileAccessor, so the format's field readers and
// writers work on any file of the file system (disk, memory, archive member,
// a download buffer). Borrowed: the accessor must outlive the stream.

#include "Runtime/Archive/ArchiveStream.h"

class FileAccessor;

class FileAccessorStream : public ArchiveStream
{
public:
    explicit FileAccessorStream(FileAccessor& file) : m_File(file) {}

    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Seek(int64_t offset, ArchiveSeekOrigin origin) override;
    uint64_t Position() override;
    uint64_t Size() override;

private:
    FileAccessor& m_File;
};
