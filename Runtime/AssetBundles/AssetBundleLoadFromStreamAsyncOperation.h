#pragma once
// AssetBundleLoadFromStreamAsyncOperation: stores a bundle archive while its
// bytes arrive. The download feeds it block by block (FeedData) and tells it
// when the body is complete (FinishData). An archive converter, created on
// the first data, recognises the archive, asks this operation where to
// write (OnHeaderRead: a new folder in the asset cache's temporary area when
// the download asked for caching and the cache can take it, else a "mem:/"
// folder) and stores it there as "__data", holding "__lock" locked
// meanwhile. Finishing checks the CRC, commits a cached folder to its entry
// in the asset cache (replacing an older one) and opens the stored archive;
// the base class then integrates it on the main thread.
//
// Nothing enters the cache before its CRC has been checked. An entry folder
// that a loaded bundle still reads is never deleted for a new download: the
// new one then loads uncached, like one whose old folder cannot be removed.
//
// Threads: FeedData and FinishData on the download's thread, one after the
// other; with threaded conversion the converter's worker calls OnHeaderRead
// and OnDirectoryRead, and FinishData joins it before it reads anything the
// worker wrote. GetProgress, GetArchiveSize and SetPriority may be called
// from any thread while data arrives.

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Archive/ArchiveStorageConverter.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/VirtualFileSystem/File.h"

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    // Block size of the stored archive.
    static constexpr uint32_t kStoredBlockSize = 131072;

    explicit AssetBundleLoadFromStreamAsyncOperation(const std::string& displayName);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    // Converted bytes over the archive's total (0 before the header; 1 once
    // the archive is stored).
    float GetProgress() const override;
    void SetPriority(int32_t priority) override;

    // Listener of the converter (its worker thread when threaded).
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;
    bool OnDirectoryRead(ArchiveStorageConverter& converter) override;

    // False when the data is refused (after an error, or once finished) or
    // the conversion failed.
    bool FeedData(const void* bytes, size_t count);
    // True when the archive is stored, verified and opened.
    bool FinishData();
    // The archive size its header gives, 0 before the header is read.
    uint64_t GetArchiveSize() const;

    // Set by the creator before the first data.
    void SetCacheEntryName(const std::string& name) { m_CacheEntryName = name; }
    const std::string& GetCacheEntryName() const { return m_CacheEntryName; }
    void SetThreadedConversion(bool threaded) { m_ThreadedConversion = threaded; }

private:
    bool PrepareCacheFolder(ArchiveStorageConverter& converter);
    bool PrepareMemoryFolder(ArchiveStorageConverter& converter);
    bool FinishConversion();
    bool StoreInCache();
    void CloseLockFile();
    void DestroyConverter();

    ArchiveStorageConverter* m_Converter;
    // Guards the converter pointer against its destruction for the readers
    // on other threads; the feeding thread alone creates and destroys it.
    mutable Mutex m_ConverterMutex;
    File m_LockFile;
    std::string m_CacheEntryName;
    bool m_ThreadedConversion;
    std::atomic<bool> m_Stored;
};

// The base name of a "mem:/" folder made from an archive entry path: its
// letters, digits, "-" and "_" (at most 64), or "TavixAssetBundle" when none
// remain. The path comes from downloaded data: it never becomes a path.
std::string GetMemoryFolderBaseName(const std::string& nodePath);
