#pragma once
// ArchiveFileSystem: a read-only file-system handler that shows the nodes of
// mounted archives as files under one root prefix. A node's full path is its
// reader's mount prefix followed directly by the node's path; a path given to
// the handler loses the root (when it starts with it) and then one leading
// "/" before lookup, so with root "archive:/" the paths "archive:/b1/x",
// "/b1/x" and "b1/x" name the same node.
//
// Two owners: the player-data mount (MountArchive: the handler owns the
// reader) and the asset-bundle file system (AddArchive/RemoveArchive: the
// bundle owns the reader and keeps it alive until it is removed).
//
// Threads: the handler's mutex makes mounting, adding, removing, lookups and
// listings safe against each other; reads through open files run outside it
// and rely on the reader's own locking.

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Archive/ArchiveStorageFormat.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class ArchiveStorageReader;

class ArchiveFileSystem : public FileSystemHandler
{
public:
    // The root is kept without one trailing "/".
    explicit ArchiveFileSystem(const char* root);
    // Releases the readers it mounted; added readers stay their owners'.
    ~ArchiveFileSystem() override;

    // Creates and initialises a reader for the archive file and enters its
    // nodes under the prefix; the archive file stays closed until a node is
    // opened. False when it cannot be read or the path is already mounted.
    bool MountArchive(const char* archivePath, const char* mountPrefix);
    // Enters the reader's nodes (under its mount prefix); takes no reference.
    bool AddArchive(ArchiveStorageReader* reader);
    // Removes the reader and the node paths that lead to it; a path it had
    // shadowed goes back to the archive that holds it.
    void RemoveArchive(ArchiveStorageReader* reader);
    bool HasArchives();

    // FileAccessorHandler: read-only access to the node's bytes.
    bool Open(FileEntry& entry, int32_t permission, uint32_t behaviour) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetFileLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry& entry) override;

    // FileSystemHandler
    bool HandlesPath(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry&) override {}
    const char* GetName() const override { return "Archive"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetLastPathComponent(const char* path) override { return path; }
    bool IsDirectory(FileEntry& entry) override;
    bool IsSymLink(FileEntry&) override { return false; }
    DateTime LastModified(FileEntry&) override { return DateTime(); }
    bool IsLocked(FileEntry&) override { return false; }
    bool SetFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntry&) override { return false; }
    bool CreateAsDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool GetLinkTarget(FileEntry&, FileEntry&) override { return false; }
    bool Lock(FileEntry&, uint32_t) override { return false; }
    bool Copy(FileEntry&, FileEntry&) override { return false; }
    // Error 15 (not supported), false.
    bool Move(FileEntry& from, FileEntry& to) override;
    bool Enumerate(FileEntry& directory, FileEntryInfoList& list, bool recursive, void* context, uint32_t filter) override;
    bool Exists(FileEntry& entry) override;

    const std::string& GetRoot() const { return m_Root; }

private:
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        ArchiveStorageNode node;
    };

    std::string MakeRelative(const char* path) const;
    void EnterNodesLocked(ArchiveStorageReader* reader);
    const NodeRef* FindNodeLocked(const char* path) const;

    std::string m_Root;
    std::vector<ArchiveStorageReader*> m_Archives;
    std::unordered_map<std::string, ArchiveStorageReader*> m_MountedPaths;
    Mutex m_Mutex;
    std::map<std::string, NodeRef> m_Nodes;
};

// Installs the player-data mount: from then on FileSystem::MountPlayerDataArchive
// mounts the data archive through an ArchiveFileSystem rooted at the data folder.
void InstallPlayerDataArchiveMount();
