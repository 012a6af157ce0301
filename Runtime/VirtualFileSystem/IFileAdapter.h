#pragma once
// IFileAdapter presents an open IFile as a file of the entry layer, so that a
// FileAccessor can open and read it like a path. The entry it comes in has no
// file-system handler and an empty path.
//
// Ownership: the adapter lives until its Close, which frees the adapter
// itself (and the IFile when it owns it). Open such an entry exactly once,
// through one FileAccessor; copies of the entry made before that close must
// not be used afterwards.

#include <cstdint>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class IFile;

class IFileAdapter : public FileAccessorHandler
{
public:
    IFileAdapter(IFile* file, int32_t label, bool ownsFile);

    // Puts the file into the entry's handle; true whatever the permission.
    bool Open(FileEntry& entry, int32_t permission, uint32_t behaviour) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Closes and frees an owned file (its close result), then frees this
    // adapter and clears the entry's accessor handler and handle.
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetFileLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

private:
    IFile* m_File;
    int32_t m_Label;
    bool m_OwnsFile;
};

// An entry whose accessor handler is a new adapter (allocated under label)
// over the open file.
FileEntry CreateFileEntryOverFile(int32_t label, IFile* file, bool owns);
// The same service under the name the download code uses.
inline FileEntry CreateFileEntryFromAdapter(int32_t label, IFile* file, bool owns)
{
    return CreateFileEntryOverFile(label, file, owns);
}
