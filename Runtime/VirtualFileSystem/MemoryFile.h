#pragma once
// MemoryFile: an open file over a MemoryFileData, with its own position.
// Holds one reference to the data until closed. One thread at a time per
// MemoryFile, except ReadAt, which several threads may call at once (the
// data guards its bytes; the position ends after one of the reads); several
// MemoryFiles may share one data.

#include <atomic>
#include <cstdint>

#include "Runtime/VirtualFileSystem/FileSystemTypes.h"
#include "Runtime/VirtualFileSystem/IFile.h"

class MemoryFileData;

class MemoryFile : public IFile
{
public:
    // With data: takes a reference to it. Without: a new empty
    // MultiBlocksMemoryFileData under the label.
    MemoryFile(int32_t label, MemoryFileData* data, int32_t permission);
    ~MemoryFile() override;

    bool IsOpen() override { return m_Data != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Seek(int64_t offset, int32_t origin) override;
    uint64_t Position() override { return m_Position.load(std::memory_order_relaxed); }
    bool SetFileLength(uint64_t length) override;
    uint64_t Size() override;

    MemoryFileData* GetData() const { return m_Data; }

private:
    MemoryFileData* m_Data;
    int32_t m_Permission;
    std::atomic<uint64_t> m_Position;
};
