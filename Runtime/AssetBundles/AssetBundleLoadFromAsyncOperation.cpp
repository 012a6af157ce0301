#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleNaming.h"
#include "Runtime/AssetBundles/AssetBundleUnload.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Utilities/Crc32.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
// Opening flag of a bundle's serialized files.
constexpr uint32_t kBundleStreamFlags = 256;
constexpr uint64_t kCrcPieceSize = 32768;

Hash128 HashFromWords(const uint32_t words[4])
{
    Hash128 hash;
    std::memcpy(hash.u64, words, sizeof(hash.u64));
    return hash;
}
} // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const std::string& displayName)
    : m_FolderInCache(false)
    , m_ArchiveReader(nullptr)
    , m_ExpectedCrc(0)
    , m_AssetBundleInstanceID(kInstanceIDNone)
    , m_Result(kResultSuccess)
    , m_DisplayName(displayName)
    , m_CompatibilityChecks(true)
{
    // The creator's reference and the feeding download's.
    Retain();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    DestroyArchiveReader();
    if (!m_StorageFolder.empty())
    {
        if (m_FolderInCache)
        {
            if (CachingManager* caching = GetCachingManagerPtr())
                caching->ReleaseEntry(m_StorageFolder);
        }
        else
        {
            DeleteFileOrDirectory(m_StorageFolder.c_str());
        }
    }
}

void AssetBundleLoadFromAsyncOperation::DestroyArchiveReader()
{
    if (m_ArchiveReader != nullptr)
    {
        m_ArchiveReader->Release();
        m_ArchiveReader = nullptr;
    }
}

std::string AssetBundleLoadFromAsyncOperation::GetStandardMessage(int32_t code, const std::string& displayName)
{
    const char* format;
    switch (code)
    {
        case kResultCancelled: format = "Cancelled loading AssetBundle '%s'."; break;
        case kResultInvalidCrc: format = "AssetBundle '%s' has invalid crc!"; break;
        case kResultCacheFailed: format = "Failed to initialize cache for the AssetBundle '%s'."; break;
        case kResultNotValidAssetBundle: format = "The '%s' file is not a valid AssetBundle."; break;
        case kResultNoSerializedData:
            format = "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
            break;
        case kResultNotCompatible:
            format = "The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.";
            break;
        case kResultAlreadyLoaded:
            format = "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already loaded.";
            break;
        case kResultReadFailed: format = "Failed to read data for the AssetBundle '%s'."; break;
        case kResultDecompressFailed: format = "Failed to decompress data for the AssetBundle '%s'."; break;
        default: format = "The AssetBundle '%s' can't be loaded because of internal error."; break;
    }
    return FormatString(format, displayName.c_str());
}

void AssetBundleLoadFromAsyncOperation::SetResult(int32_t code, const char* text)
{
    if (code == kResultSuccess)
        return;
    std::string stored;
    {
        Mutex::AutoLock lock(m_Mutex);
        int32_t expected = kResultSuccess;
        if (!m_Result.compare_exchange_strong(expected, code, std::memory_order_seq_cst))
            return; // an earlier error wins
        m_ErrorText = text != nullptr ? std::string(text) : GetStandardMessage(code, m_DisplayName);
        stored = m_ErrorText;
    }
    if (code != kResultCancelled)
        ErrorString(stored);
}

std::string AssetBundleLoadFromAsyncOperation::GetErrorMessage() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ErrorText;
}

std::string FormatCrcMismatch(uint32_t expected, uint32_t calculated, const std::string& displayName)
{
    return FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", expected,
                        calculated, displayName.c_str());
}

// ---------------------------------------------------------------------------
// The stored archive

bool AssetBundleLoadFromAsyncOperation::OpenStoredArchive(const std::string& path)
{
    DestroyArchiveReader();
    ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    m_ArchiveReader = reader;
    bool ok = reader->Initialize(path.c_str()) == 0 && reader->IsDirectoryRead() && !reader->GetNodes().empty();
    if (ok)
    {
        for (const ArchiveStorageBlock& block : reader->GetBlocks())
        {
            if (block.GetCompressionType() != 0 && block.IsStreamed())
                ok = false;
        }
    }
    if (ok)
        ok = VerifyCrc(*reader);
    if (!ok)
    {
        DestroyArchiveReader();
        return false;
    }
    reader->CloseFile();
    return true;
}

bool AssetBundleLoadFromAsyncOperation::VerifyCrc(ArchiveStorageReader& reader)
{
    if (m_ExpectedCrc == 0)
        return true;
    uint64_t total = 0;
    for (const ArchiveStorageBlock& block : reader.GetBlocks())
        total += block.uncompressedSize;
    uint8_t* buffer = static_cast<uint8_t*>(TAVIX_MALLOC(kMemTempAlloc, kCrcPieceSize));
    uint32_t crc = Crc32Begin();
    for (uint64_t offset = 0; offset < total;)
    {
        uint64_t got = 0;
        if (!reader.Read(offset, std::min(total - offset, kCrcPieceSize), buffer, &got) || got == 0)
            break;
        crc = Crc32Update(crc, buffer, size_t(got));
        offset += got;
    }
    TAVIX_FREE(kMemTempAlloc, buffer);
    crc = Crc32End(crc);
    if (crc == m_ExpectedCrc)
        return true;
    SetResult(kResultInvalidCrc, FormatCrcMismatch(m_ExpectedCrc, crc, m_DisplayName).c_str());
    return false;
}

// ---------------------------------------------------------------------------
// Integration

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    if (GetResult() != kResultSuccess)
    {
        DestroyArchiveReader();
        SetFailed(GetErrorMessage());
        return;
    }
    if (m_ArchiveReader == nullptr)
        return;

    const ArchiveNodeList& nodes = m_ArchiveReader->GetNodes();
    const std::string& firstNode = nodes.front().path;
    m_ArchiveReader->SetMountPrefix(GetAssetBundleMountName(firstNode));
    std::vector<std::string> paths;
    for (const ArchiveStorageNode& node : nodes)
    {
        if ((node.flags & kArchiveNodeSerializedFile) == 0)
            continue;
        // A node whose path could leave the bundle's folder is never opened.
        const std::string path = GetAssetBundleSerializedFilePath(firstNode, node.path);
        if (!path.empty())
            paths.push_back(path);
    }
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (paths.empty())
    {
        SetResult(kResultNoSerializedData);
        SetFailed(GetErrorMessage());
        return;
    }
    if (persistent == nullptr)
    {
        SetResult(kResultNotCompatible);
        SetFailed(GetErrorMessage());
        return;
    }

    persistent->Lock();
    for (const std::string& path : paths)
    {
        if (persistent->IsStreamOpen(path))
        {
            persistent->Unlock();
            SetResult(kResultAlreadyLoaded);
            SetFailed(GetErrorMessage());
            return;
        }
    }
    AssetBundleFileSystem* bundleFiles = GetAssetBundleFileSystem();
    bundleFiles->AddArchive(m_ArchiveReader);
    std::string error;
    bool opened = true;
    for (const std::string& path : paths)
    {
        if (!persistent->LoadExternalStream(path, path, kBundleStreamFlags, 0, -1))
        {
            opened = false;
            break;
        }
    }
    if (opened && m_CompatibilityChecks)
    {
        for (const std::string& path : paths)
        {
            if (!CheckSerializedFileCompatibility(path, m_DisplayName, error))
            {
                opened = false;
                break;
            }
        }
    }
    persistent->Unlock();
    if (!opened)
    {
        SetResult(kResultNotCompatible, error.empty() ? nullptr : error.c_str());
        UnloadAssetBundleStreams(paths);
        bundleFiles->RemoveArchive(m_ArchiveReader);
        SetFailed(GetErrorMessage());
        return;
    }
    if (!CreateAssetBundle(paths))
        SetFailed(GetErrorMessage());
}

bool AssetBundleLoadFromAsyncOperation::CreateAssetBundle(const std::vector<std::string>& paths)
{
    PersistentManager& persistent = GetPersistentManager();
    AssetBundle* bundle = nullptr;
    for (int64_t localIdentifier : {int64_t(1), int64_t(2)})
    {
        if (persistent.GetSerializedClassIDAtPath(paths.front(), localIdentifier) != kClassAssetBundle)
            continue;
        const InstanceID instanceID = persistent.LookupInstanceID(paths.front(), localIdentifier);
        bundle = dynamic_object_cast<AssetBundle>(InstanceIDToObject(instanceID));
        break;
    }
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(Object::Produce(kClassAssetBundle, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        bundle->Reset();
        bundle->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        bundle->m_RuntimeCompatibility = 0;
    }

    bundle->m_ArchiveReader = m_ArchiveReader;
    m_ArchiveReader = nullptr;
    bundle->m_StorageFolder.swap(m_StorageFolder);
    m_StorageFolder.clear();
    bundle->m_FolderInCache = m_FolderInCache;

    std::string error;
    if (m_CompatibilityChecks && !CheckAssetBundleRuntimeCompatibility(*bundle, m_DisplayName, error))
    {
        SetResult(kResultNotCompatible, error.c_str());
        UnloadAssetBundle(bundle);
        return false;
    }
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->RegisterAssetBundle(bundle);
    m_AssetBundleInstanceID.store(bundle->GetInstanceID(), std::memory_order_seq_cst);
    return true;
}

// ---------------------------------------------------------------------------
// Compatibility

bool CheckAssetBundleRuntimeCompatibility(const AssetBundle& bundle, const std::string& displayName, std::string& error)
{
    error.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    error = FormatString("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of "
                         "the Tavix runtime. Rebuild the AssetBundle to fix this error.",
                         displayName.c_str());
    return false;
}

bool CheckSerializedFileCompatibility(const std::string& path, const std::string& displayName, std::string& error)
{
    error.clear();
    PersistentManager* persistent = GetPersistentManagerPtr();
    SerializedFile* file = persistent != nullptr ? persistent->GetSerializedFile(path) : nullptr;
    if (file == nullptr)
        return false;
    if (file->HasTypeTrees())
        return true;
    const BuildSettings* settings = GetBuildSettingsPtr();
    for (const SerializedFile::TypeMap::value_type& record : file->GetTypes())
    {
        const bool script = record.first < 0;
        Hash128 expected;
        if (settings != nullptr)
            expected = script ? settings->GetScriptHash(HashFromWords(record.second.scriptID))
                              : settings->GetRuntimeClassHash(record.first);
        if (expected == HashFromWords(record.second.typeHash))
            continue;
        error = FormatString(script ? "The AssetBundle '%s' could not be loaded because it references scripts that are not "
                                      "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error."
                                    : "The AssetBundle '%s' could not be loaded because it contains run-time classes of "
                                      "incompatible version. Rebuild the AssetBundle to fix this error.",
                             displayName.c_str());
        return false;
    }
    return true;
}
