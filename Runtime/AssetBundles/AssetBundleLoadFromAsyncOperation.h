#pragma once
// AssetBundleLoadFromAsyncOperation: the main-thread half of loading a bundle
// archive that has been stored in a folder ("__data"): queued on the preload
// manager (Perform does nothing), its integration mounts the archive under
// "archive:/", opens its serialized files through the persistent manager,
// checks that they fit this runtime, finds or creates the AssetBundle object
// and registers it with the bundle manager. The stream operation
// (AssetBundleLoadFromStreamAsyncOperation) is the half that stores the
// archive while it arrives.
//
// Results: a code and a text; the first error wins (one compare-and-swap
// under the mutex, so two threads never both win) and is logged once, except
// code 1. After an error nothing more happens but the clean-up, and once the
// operation is done HasFailed and the base error message tell the same.
//
// Ownership: construction leaves the reference count at 2 (the creator and
// the download that feeds it each release once). The archive reader, the
// storage folder and its cache flag pass to the bundle when it is created;
// until then the destructor disposes of them (an in-cache folder's in-use
// mark is released, a "mem:/" folder deleted).
//
// Threads: SetResult and the error text from any thread (the mutex guards
// the text); the result code and the bundle instance ID are published with a
// full barrier. IntegrateMainThread runs on the main thread with no other
// thread working on the operation.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Preload/PreloadManagerOperation.h"
#include "Runtime/Threads/Mutex.h"

class AssetBundle;
class ArchiveStorageReader;

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    enum Result : int32_t
    {
        kResultSuccess = 0,
        kResultCancelled = 1,
        kResultInvalidCrc = 2,
        kResultCacheFailed = 3,
        kResultNotValidAssetBundle = 4,
        kResultNoSerializedData = 5,
        kResultNotCompatible = 6,
        kResultAlreadyLoaded = 7,
        kResultReadFailed = 8,
        kResultDecompressFailed = 9,
    };

    // The display name (the download's URL) is the '%s' of every message.
    explicit AssetBundleLoadFromAsyncOperation(const std::string& displayName);
    ~AssetBundleLoadFromAsyncOperation() override;

    void Perform() override {}
    void IntegrateMainThread() override;

    // The first non-zero code wins; its text is the given one or the code's
    // standard message. Logged as an error unless the code is 1.
    void SetResult(int32_t code, const char* text = nullptr);
    int32_t GetResult() const { return m_Result.load(std::memory_order_seq_cst); }
    // The error text, "" while there is none (read under the mutex).
    std::string GetErrorMessage() const;
    static std::string GetStandardMessage(int32_t code, const std::string& displayName);

    // 0 until the bundle exists.
    InstanceID GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID.load(std::memory_order_seq_cst); }
    uint32_t GetExpectedCrc() const { return m_ExpectedCrc; }
    void SetExpectedCrc(uint32_t crc) { m_ExpectedCrc = crc; }
    bool GetCompatibilityChecks() const { return m_CompatibilityChecks; }
    void SetCompatibilityChecks(bool checks) { m_CompatibilityChecks = checks; }
    const std::string& GetDisplayName() const { return m_DisplayName; }
    const std::string& GetStorageFolder() const { return m_StorageFolder; }
    bool IsFolderInCache() const { return m_FolderInCache; }

protected:
    // Opens the stored archive (header, blocks, directory), refuses streamed
    // compressed blocks, verifies the CRC when one is expected, then ends the
    // reader's current use. The reader stays with the operation on success.
    bool OpenStoredArchive(const std::string& path);
    // Reads the archive's whole data stream back and compares its CRC-32
    // with the expected one (success without one); code 2 on a mismatch.
    bool VerifyCrc(ArchiveStorageReader& reader);
    void DestroyArchiveReader();

    std::string m_StorageFolder;
    bool m_FolderInCache;
    ArchiveStorageReader* m_ArchiveReader;
    uint32_t m_ExpectedCrc;

private:
    bool CreateAssetBundle(const std::vector<std::string>& paths);

    std::atomic<InstanceID> m_AssetBundleInstanceID;
    std::atomic<int32_t> m_Result;
    std::string m_ErrorText;
    mutable Mutex m_Mutex;
    std::string m_DisplayName;
    bool m_CompatibilityChecks;
};

// The "CRC Mismatch..." text of a wrong CRC (lower-case hexadecimal values).
std::string FormatCrcMismatch(uint32_t expected, uint32_t calculated, const std::string& displayName);

// A bundle whose runtime compatibility is 0 fails (error text set).
bool CheckAssetBundleRuntimeCompatibility(const AssetBundle& bundle, const std::string& displayName, std::string& error);
// A serialized file opened by the persistent manager: with type trees it
// passes; without, every type record's stored hash must equal the build
// settings' hash of its class (or script). Persistent manager's lock held.
bool CheckSerializedFileCompatibility(const std::string& path, const std::string& displayName, std::string& error);
