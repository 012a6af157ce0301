#pragma once
// HandlerChain: stacks handlers so that an upper one shadows a lower one. The
// member added last is asked first. Members are not owned. An entry opened
// through the chain is bound to the member that opened it, so the open-file
// operations of the chain itself answer false / 0.
//
// Threads: add members before the chain is in use; then any thread.

#include <vector>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class HandlerChain : public FileSystemHandler
{
public:
    void AddHandler(FileSystemHandler* handler);

    bool Open(FileEntry& entry, int32_t permission, uint32_t behaviour) override;
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return true; }
    bool Seek(FileEntry&, int64_t, int32_t) override { return false; }
    uint64_t Position(FileEntry&) override { return 0; }
    bool SetFileLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry& entry) override;

    bool HandlesPath(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry&) override {}
    const char* GetName() const override { return "Chain"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsSymLink(FileEntry& entry) override;
    DateTime LastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool GetLinkTarget(FileEntry& entry, FileEntry& target) override;
    bool Lock(FileEntry& entry, uint32_t operation) override;
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    // Every member appends, newest first; answers false (judge by the list).
    bool Enumerate(FileEntry& directory, FileEntryInfoList& list, bool recursive, void* context, uint32_t filter) override;
    bool Exists(FileEntry& entry) override;

private:
    // The newest member that has the entry's file, or null.
    FileSystemHandler* FindExisting(FileEntry& entry);
    template<class F> bool AnyMember(F&& call);

    std::vector<FileSystemHandler*> m_Handlers;
};
