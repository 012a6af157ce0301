#pragma once
// Read-only files of the application's asset catalog, named by a prefix
// ("res:foo/bar.bytes" is the asset "foo/bar.bytes"). On this host the
// catalog is a folder of plain files, <application>/Data/AssetCatalog; an
// open asset is read into memory whole, as the catalog hands out its data.
//
// Asset names come from scripts: a name with a ".." component is missing,
// so no name reaches outside the catalog folder.

#include <string>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    AssetCatalogFileSystemHandler(const char* prefix, const char* catalogFolder);
    ~AssetCatalogFileSystemHandler() override;

    // The asset name of a path: the leading characters it shares with the
    // prefix are skipped, then every "/" ("res:///foo" and "re/foo" name foo).
    const char* AssetName(const char* path) const;

    bool Open(FileEntry& entry, int32_t permission, uint32_t behaviour) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    // A target past the end or before the start fails and keeps the position;
    // an unknown origin rewinds.
    bool Seek(FileEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetFileLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    bool HandlesPath(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry& entry) override;
    const char* GetName() const override;

    bool IsDirectory(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    // Nothing is locked: the catalog never changes.
    bool Lock(FileEntry& entry, uint32_t operation) override;
    bool Enumerate(FileEntry& directory, FileEntryInfoList& list, bool recursive, void* context, uint32_t filter) override;
    bool Exists(FileEntry& entry) override;

private:
    struct OpenAsset;
    // The file serving a path; false for names that are empty or climb out.
    bool AssetFile(const char* path, std::string& file) const;
    static OpenAsset* Opened(FileEntry& entry);
    static bool ReadFrom(OpenAsset& asset, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);

    std::string m_Prefix;
    std::string m_Folder;
};
