#pragma once
// MemoryFileSystem: whole files kept in memory behind the handler interface,
// under paths containing its prefix ("mem:" for the FileSystem's own, made
// from "mem:/"). Keys ignore ASCII case; the root directory has key "".
// An open memory file is a MemoryFile (IFile) in the entry's handle.
//
// One writer at a time per file; many readers, who may open while nobody
// writes. Unsupported operations answer false and record nothing.
//
// Threads: the handler's mutex guards the node table; reading and writing an
// open file takes only the file data's own lock. Any thread; several threads
// may read one open file with ReadAt at once.

#include <map>
#include <string>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class MemoryFileData;

class MemoryFileSystem : public FileSystemHandler
{
public:
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

    bool Open(FileEntry& entry, int32_t permission, uint32_t behaviour) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetFileLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;
    bool SupportsConcurrentReadAt() const override { return true; }

    // The prefix occurs anywhere in the path.
    bool HandlesPath(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry&) override {}
    const char* GetName() const override { return "Memory"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsSymLink(FileEntry&) override { return false; }
    DateTime LastModified(FileEntry&) override { return DateTime(); }
    bool IsLocked(FileEntry& entry) override;
    bool SetFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool GetLinkTarget(FileEntry&, FileEntry&) override { return false; }
    bool Lock(FileEntry& entry, uint32_t operation) override;
    bool Copy(FileEntry&, FileEntry&) override { return false; }
    // Files only; replaces an existing target file that is not open for writing.
    bool Move(FileEntry& from, FileEntry& to) override;
    bool Enumerate(FileEntry& directory, FileEntryInfoList& list, bool recursive, void* context, uint32_t filter) override;
    bool Exists(FileEntry& entry) override;

    // The node key of a path: past the prefix and the "/" after it, one
    // trailing "/" removed, ASCII lower-cased.
    std::string GetKey(const char* path) const;

private:
    enum NodeState
    {
        kNodeOpenForRead = 1,
        kNodeOpenForWrite = 2,
        kNodeClosed = 8,
    };
    struct Node
    {
        MemoryFileData* data = nullptr; // null: a directory
        DateTime time;
        int32_t state = kNodeClosed;
    };
    typedef std::map<std::string, Node*> NodeMap;

    Node* FindNode(const std::string& key);
    void FreeNode(NodeMap::iterator it);
    static bool IsDescendantKey(const std::string& key, const std::string& parent);

    NodeMap m_Nodes;
    Mutex m_Mutex;
    std::string m_Prefix;
};

// An entry over a memory block wrapped as a SingleBlockMemoryFileData (the
// caller's bytes; owned when takeOwnership), opened through an IFileAdapter
// that owns the file. No handler, empty path; open it once.
FileEntry CreateMemoryFileEntry(int32_t label, int32_t permission, void* data, uint64_t size, bool takeOwnership);
