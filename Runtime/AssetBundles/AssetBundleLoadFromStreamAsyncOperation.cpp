/*
 * Turns a download's bytes into a stored archive folder and opens it. The first FeedData creates
 * the converter, whose callbacks choose and lock a folder and open the output; FinishData then
 * ends the conversion, settles the CRC, moves a cached folder to its entry and opens the archive.
 * m_StorageFolder and m_FolderInCache carry the folder choice from the callbacks to the finishing
 * steps, and an empty m_CacheEntryName means the download is uncached. A failing step records a
 * result code, after which further data is refused.
 */
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"

#include <cctype>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/AssetCache/AssetCache.h"
#include "Runtime/AssetCache/CacheInfoFiles.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
const char* const kDataFileName = "__data";
const char* const kLockFileName = "__lock";
const char* const kDefaultMemoryFolderName = "TavixAssetBundle";
constexpr int kMemoryFolderAttempts = 100;
constexpr size_t kMaxMemoryFolderBaseName = 64;
} // namespace

// Unwanted characters are dropped, not replaced: "a/b.c-1" gives "abc-1", and "../" leaves
// nothing, so the default name is used.
std::string GetMemoryFolderBaseName(const std::string& nodePath)
{
    std::string name;
    for (char c : nodePath)
    {
        // The limit counts kept characters, so dropped ones do not use it up.
        if (name.size() == kMaxMemoryFolderBaseName)
            break;
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char can hold for non-ASCII bytes.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
            name += c;
    }
    return name.empty() ? std::string(kDefaultMemoryFolderName) : name;
}

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const std::string& displayName)
    : AssetBundleLoadFromAsyncOperation(displayName)
    , m_Converter(nullptr)
    , m_ThreadedConversion(false)
    , m_Stored(false)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    // The converter goes first because its worker may still be in a callback that uses the lock
    // file. The base destructor, which disposes of the folder, runs after this body and so finds
    // the lock file closed.
    DestroyConverter();
    CloseLockFile();
}

void AssetBundleLoadFromStreamAsyncOperation::DestroyConverter()
{
    // The pointer is detached under the mutex but deleted outside it, so GetProgress and the other
    // readers see null at once and do not wait for the worker to end.
    ArchiveStorageConverter* converter;
    {
        Mutex::AutoLock lock(m_ConverterMutex);
        converter = m_Converter;
        m_Converter = nullptr;
    }
    // Joins the worker, which may still report through SetResult.
    if (converter != nullptr)
        TAVIX_DELETE(converter, kMemFile);
}

void AssetBundleLoadFromStreamAsyncOperation::CloseLockFile()
{
    // This check makes the call repeatable: StoreInCache closes the file early and the destructor
    // calls in again.
    if (!m_LockFile.IsOpen())
        return;
    m_LockFile.Lock(kFileLockRelease);
    m_LockFile.Close();
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress() const
{
    // The flag is tested first because a finished operation has no converter, and the fall-back
    // below would report 0.
    if (m_Stored.load(std::memory_order_acquire))
        return 1.0f;
    Mutex::AutoLock lock(m_ConverterMutex);
    return m_Converter != nullptr ? m_Converter->GetProgress() : 0.0f;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int32_t priority)
{
    // A priority set before the first data still reaches the converter, because FeedData hands it
    // GetPriority() on creation.
    AssetBundleLoadFromAsyncOperation::SetPriority(priority);
    Mutex::AutoLock lock(m_ConverterMutex);
    if (m_Converter != nullptr)
        m_Converter->SetPriority(priority);
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetArchiveSize() const
{
    // The size is 0 again once finishing has destroyed the converter, so it has to be read while
    // data arrives.
    Mutex::AutoLock lock(m_ConverterMutex);
    return m_Converter != nullptr ? m_Converter->GetSourceFileSize() : 0;
}

// ---------------------------------------------------------------------------
// Feeding

bool AssetBundleLoadFromStreamAsyncOperation::FeedData(const void* bytes, size_t count)
{
    // With threaded conversion, an error the worker reported after an earlier block is noticed
    // here, on the next call.
    if (GetResult() != kResultSuccess || m_ArchiveReader != nullptr || m_Stored.load())
        return false;
    if (m_Converter == nullptr)
    {
        ArchiveStorageConverter* converter = TAVIX_NEW(ArchiveStorageConverter, kMemFile)(this, m_ThreadedConversion);
        converter->SetPriority(GetPriority());
        Mutex::AutoLock lock(m_ConverterMutex);
        m_Converter = converter;
    }
    // A null or empty block is accepted and only makes sure that a converter exists. On failure,
    // the code set below counts only if no callback has already reported a more exact one.
    if (bytes != nullptr && count != 0 && m_Converter->Feed(bytes, count) < 0)
    {
        SetResult(kResultDecompressFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishData()
{
    if (GetResult() != kResultSuccess || m_ArchiveReader != nullptr || m_Stored.load())
        return false;
    if (!FinishConversion())
    {
        SetResult(kResultDecompressFailed); // an earlier error keeps its place
        return false;
    }
    m_Stored.store(true, std::memory_order_release);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishConversion()
{
    // No converter means that no data was ever fed; FinishData then reports code 9.
    if (m_Converter == nullptr)
        return false;
    uint32_t crc = 0;
    const bool finished = m_Converter->Finish(&crc);
    // Destroying the converter joins the worker, so an error it reported late is seen by the next
    // test, and the folder and entry name it wrote can be read without a lock.
    DestroyConverter();
    if (!finished || GetResult() != kResultSuccess)
        return false;
    // A calculated CRC of 0 counts as "none available". After a match the expected value is
    // cleared, so OpenStoredArchive does not read the whole file back for a second check. An
    // uncached folder without a calculated CRC keeps the value, and the final OpenStoredArchive
    // checks it.
    if (m_ExpectedCrc != 0 && crc != 0)
    {
        if (crc != m_ExpectedCrc)
        {
            SetResult(kResultInvalidCrc, FormatCrcMismatch(m_ExpectedCrc, crc, GetDisplayName()).c_str());
            return false;
        }
        m_ExpectedCrc = 0;
    }
    const std::string dataPath = AppendPathName(m_StorageFolder, kDataFileName);
    if (m_ExpectedCrc != 0 && !m_CacheEntryName.empty())
    {
        // No CRC came out of the conversion: the stored file is checked
        // before it may enter the cache.
        if (!OpenStoredArchive(dataPath))
            return false;
        // This reader was opened on the temporary path, which the move in StoreInCache ends, so it
        // must be gone before then.
        DestroyArchiveReader();
        m_ExpectedCrc = 0;
    }
    if (!StoreInCache())
        return false;
    // The path is built again because StoreInCache may have changed m_StorageFolder, which leaves
    // dataPath out of date.
    return OpenStoredArchive(AppendPathName(m_StorageFolder, kDataFileName));
}

// ---------------------------------------------------------------------------
// Listener

bool AssetBundleLoadFromStreamAsyncOperation::OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&)
{
    // Failing to get a cache folder is no error by itself; code 3 is set only when the memory
    // folder fails too.
    if (!PrepareCacheFolder(converter) && !PrepareMemoryFolder(converter))
    {
        SetResult(kResultCacheFailed);
        return false;
    }
    // Backup exclusion where the platform has one.
    SetFileFlags(m_StorageFolder.c_str(), 3, 3);
    if (!m_LockFile.Open(AppendPathName(m_StorageFolder, kLockFileName).c_str(), kFilePermissionWrite))
    {
        SetResult(kResultCacheFailed);
        return false;
    }
    m_LockFile.Lock(kFileLockExclusive);

    CachingManager* caching = GetCachingManagerPtr();
    const bool compress = caching != nullptr && caching->GetCompressCachedData();
    if (converter.OpenOutput(AppendPathName(m_StorageFolder, kDataFileName).c_str(), compress ? kCompressionLz4 : kCompressionNone,
                             kStoredBlockSize))
        return true;
    SetResult(kResultDecompressFailed);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnDirectoryRead(ArchiveStorageConverter& converter)
{
    const ArchiveNodeList* nodes = converter.GetNodes();
    if (nodes != nullptr)
    {
        // One node flagged as a serialized file is enough. An archive with none, or without a node
        // list, ends with code 4.
        for (const ArchiveStorageNode& node : *nodes)
        {
            if ((node.flags & kArchiveNodeSerializedFile) != 0)
                return true;
        }
    }
    SetResult(kResultNotValidAssetBundle);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheFolder(ArchiveStorageConverter& converter)
{
    if (m_CacheEntryName.empty())
        return false;
    AssetCache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr)
        return false;
    const std::string entryFolder = cache->GetPath(m_CacheEntryName, false);
    // The order of the tests matters: an entry in use short-circuits the condition and never
    // reaches the deletion.
    if (IsDirectoryCreated(entryFolder.c_str()) &&
        (cache->IsEntryInUse(entryFolder) || !DeleteFileOrDirectory(entryFolder.c_str())))
    {
        WarningString(FormatString("Couldn't remove existing cached file '%s'.", entryFolder.c_str()));
        return false;
    }
    const int64_t expected = static_cast<int64_t>(converter.GetExpectedSize());
    // FreeSpace is asked for the full size, not the shortfall: with 20 bytes free and 50 expected,
    // it is called with 50.
    if (cache->GetFreeBytes() < expected && !cache->FreeSpace(expected))
    {
        WarningString("Not enough space in cache to write file.");
        return false;
    }
    const std::string folder = GetCachingTempFolder();
    if (folder.empty())
    {
        WarningString(FormatString("Couldn't create temporary cache directory '%s'!", folder.c_str()));
        return false;
    }
    m_StorageFolder = folder;
    m_FolderInCache = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder(ArchiveStorageConverter& converter)
{
    // Clearing the name makes FinishConversion and StoreInCache treat the download as uncached,
    // even if caching was requested.
    m_CacheEntryName.clear();
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return false;
    fileSystem->AcquireMemoryFileSystem();
    const ArchiveNodeList* nodes = converter.GetNodes();
    const std::string base =
        GetMemoryFolderBaseName(nodes != nullptr && !nodes->empty() ? nodes->front().path : std::string());
    const std::string folder = CreateTemporaryCacheDirectory(AppendPathName("mem:/", base).c_str(), kMemoryFolderAttempts);
    if (folder.empty())
        return false;
    m_StorageFolder = folder;
    m_FolderInCache = false;
    return true;
}

// ---------------------------------------------------------------------------
// Committing to the cache

bool AssetBundleLoadFromStreamAsyncOperation::StoreInCache()
{
    // An uncached folder already lies where it will be read, so there is nothing to commit.
    if (m_CacheEntryName.empty())
        return true;
    const std::string& name = GetDisplayName();
    const uint64_t infoBytes = WriteCacheInfoFile(m_StorageFolder, {kDataFileName});
    if (infoBytes == 0)
    {
        SetResult(kResultCacheFailed,
                  FormatString("Couldn't write cache header file when caching AssetBundle '%s'.", name.c_str()).c_str());
        return false;
    }
    // The size is taken before the move, while the file is still under the temporary folder.
    const uint64_t dataBytes = GetFileLength(AppendPathName(m_StorageFolder, kDataFileName).c_str());
    // The lock file is closed before it is deleted, and both happen before the move, so that the
    // entry folder receives no "__lock".
    CloseLockFile();
    DeleteFileOrDirectory(AppendPathName(m_StorageFolder, kLockFileName).c_str());

    // The cache is looked up afresh, not kept from PrepareCacheFolder, so one that has gone since
    // then ends in code 3.
    AssetCache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr || cache->GetPath("", true).empty())
    {
        SetResult(kResultCacheFailed, FormatString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                                                   m_StorageFolder.c_str(), name.c_str())
                                          .c_str());
        return false;
    }
    const std::string entryFolder = cache->GetPath(m_CacheEntryName, false);
    // Until the move succeeds m_StorageFolder keeps naming the temporary folder, so after a
    // failure that is the folder the base destructor disposes of.
    if (!MoveCacheFolder(m_StorageFolder, entryFolder))
    {
        SetResult(kResultCacheFailed, FormatString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                                                   m_StorageFolder.c_str(), entryFolder.c_str(), name.c_str())
                                          .c_str());
        return false;
    }
    SetFileFlags(AppendPathName(entryFolder, kDataFileName).c_str(), 1, 1);
    cache->MarkEntryInUse(entryFolder);
    // The entry's size is the info file plus the data: 200 and 1000000 bytes are entered as
    // 1000200.
    cache->AddEntry(entryFolder, static_cast<int64_t>(infoBytes + dataBytes));
    m_StorageFolder = entryFolder;
    m_FolderInCache = true;
    return true;
}
