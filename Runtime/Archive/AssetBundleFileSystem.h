#pragma once
// AssetBundleFileSystem owns the "archive:/" path space: the members of every
// loaded bundle archive are reachable there. It mounts itself in the global
// FileSystem while at least one bundle is present and hands every entry of
// its space to one ArchiveFileSystem holding the readers of all bundles.
//
// Threads: the bundle loader adds and removes readers; the archive handler
// locks its own tables, and the global instance is created under a lock.

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    AssetBundleFileSystem();
    ~AssetBundleFileSystem() override;

    // Mounts this handler (first bundle), creates the archive handler on
    // first use and enters the reader's members. The caller keeps the reader
    // alive until RemoveArchive.
    bool AddArchive(ArchiveStorageReader* reader);
    void RemoveArchive(ArchiveStorageReader* reader);
    // Unmounts when no bundle is left.
    void UnmountIfUnused();

    bool IsMounted() const { return m_Mounted; }
    ArchiveFileSystem* GetArchiveHandler() const { return m_ArchiveHandler; }

    // Entries are never bound here: the archive handler serves them.
    bool Open(FileEntry&, int32_t, uint32_t) override { return false; }
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return false; }
    bool Seek(FileEntry&, int64_t, int32_t) override { return false; }
    uint64_t Position(FileEntry&) override { return 0; }
    bool SetFileLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry&) override { return 0; }

    bool HandlesPath(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry&) override {}
    const char* GetName() const override { return "ArchiveRedirect"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool CreateAsDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Enumerate(FileEntry&, FileEntryInfoList&, bool, void*, uint32_t) override { return false; }
    bool Exists(FileEntry&) override { return false; }
    // Error 15, false.
    bool Lock(FileEntry& entry, uint32_t operation) override;

private:
    ArchiveFileSystem* m_ArchiveHandler;
    const char* m_Prefix;
    bool m_Mounted;
};

// The process-wide instance, created on first use with the prefix "archive:/".
AssetBundleFileSystem* GetAssetBundleFileSystem();
// Destroys the instance (run-time clean-up at shutdown; tests).
void DestroyAssetBundleFileSystem();
