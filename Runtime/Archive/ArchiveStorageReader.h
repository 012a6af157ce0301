#pragma once
// ArchiveStorageReader opens one archive file of any variant, parses its
// header, block table and directory, and serves reads of the uncompressed
// data stream at any offset. Compressed blocks are decoded into a shared
// block cache, so several member files and several threads can read the same
// archive at once.
//
// Lifecycle: created with a reference count of 1 (TAVIX_NEW under kMemFile,
// given back with Release). Initialize leaves the file open with one user;
// every further user calls OpenFile before reading and CloseFile after; the
// last CloseFile closes the file and empties the cache.
//
// Threads: Read may run on several threads at once. The file mutex guards
// the open count, the file's size and the positioned reads of a file whose
// handler cannot take them on several threads at once (a local file's can:
// those reads take no lock); the cache mutex
// guards the cache array, stamps and block assignment; decoding runs outside
// both. A block that is not streamed is decoded once and shared by its
// readers; a streamed block (one compression stream decoded front to back in
// 128 KiB windows) belongs to one reader at a time. A legacy web archive's
// directory is found inside its LZMA stream by the first reads from offset
// 0; until then the node list is empty.
//
// Untrusted input: every count, size and offset of the file is checked
// against the file and against caps before anything is reserved; a
// corrupt archive is logged and answered with a failure, never a crash.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveStorageFormat.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

class FileAccessor;
struct ArchiveCachedBlock;

// Largest block that is decoded whole (not streamed), and largest
// blocks-info region: anything above is treated as a damaged archive.
constexpr uint32_t kArchiveMaxWholeBlockSize = 64u << 20;
constexpr uint32_t kArchiveMaxBlocksInfoSize = 64u << 20;
// Window of a streamed block, and input piece read for it.
constexpr uint32_t kArchiveStreamWindowSize = 0x20000;

class ArchiveStorageReader
{
public:
    ArchiveStorageReader();
    ArchiveStorageReader(const ArchiveStorageReader&) = delete;
    ArchiveStorageReader& operator=(const ArchiveStorageReader&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys and frees the reader (label File) with the last reference.
    void Release();

    // Opens the file and reads header, block table and directory.
    // 0 success (file left open, one user), 1 the data ended early, -1 not a
    // supported or a damaged archive ("Unable to read header from archive
    // file: %s" is logged for -1).
    int Initialize(const char* path);
    int Initialize(const FileEntry& entry);

    // Adds a user of the open file, opening it for the first one.
    bool OpenFile();
    // Removes a user; the last closes the file and frees the cache.
    void CloseFile();

    // Reads from the uncompressed data stream; the file must be open. False
    // at or past the end, or when a block cannot be read or decoded; a
    // truncated block gives fewer bytes.
    bool Read(uint64_t offset, uint64_t size, void* destination, uint64_t* bytesRead);

    // Some block is both streamed and compressed (no random access there).
    bool HasStreamedCompressedBlocks() const;

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const ArchiveBlockList& GetBlocks() const { return m_Blocks; }
    const ArchiveNodeList& GetNodes() const { return m_Nodes; }
    bool IsDirectoryRead() const { return m_DirectoryRead.load(std::memory_order_acquire); }
    const std::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(const std::string& prefix) { m_MountPrefix = prefix; }
    // Block count + 1 entries; the last is the total uncompressed size.
    const std::vector<uint64_t>& GetUncompressedBounds() const { return m_UncompressedBounds; }
    uint64_t GetTotalUncompressedSize() const { return m_UncompressedBounds.empty() ? 0 : m_UncompressedBounds.back(); }
    const FileEntry& GetPath() const { return m_Path; }

protected:
    virtual ~ArchiveStorageReader();

private:

    int ReadArchiveTables();
    int ReadCurrentTables(class ArchiveStream& file);
    bool ValidateBlocks() const;

    // Blocks of the file at data start + offset (the legacy web archive's
    // size field is skipped). Result: 0 read (maybe short), -2 failed.
    int ReadStoredBytes(uint64_t offset, uint64_t size, void* destination, uint64_t* bytesRead);
    // The same with the file mutex held, or not needed.
    int ReadFileBytes(uint64_t offset, uint64_t size, uint8_t* destination, uint64_t* bytesRead);
    // Reads within one block; <0 failure, else bytes in *bytesRead.
    int ReadFromBlock(uint32_t block, uint64_t offsetInBlock, uint64_t length, uint8_t* destination, uint64_t* bytesRead);
    // The block's compressed bytes are all in the file.
    bool BlockBytesPresent(uint32_t block);
    int DecodeBlockInto(ArchiveCachedBlock& scratch, uint32_t block, uint8_t* destination);
    // Decodes an LZ4 block whole straight from the file's view into
    // destination. False when the view cannot serve it: no view, the block
    // lies past it, it does not decode, or the file was cut short under it
    // (the caller then reads the bytes as usual).
    bool DecodeBlockFromView(uint32_t block, const IDecompressor& decompressor, uint8_t* destination);
    void UnmapViewLocked();

    ArchiveCachedBlock* FindCachedBlock(uint32_t block, uint64_t offsetInBlock);
    ArchiveCachedBlock* AcquireCachedBlock(uint32_t block, int* result);
    ArchiveCachedBlock* TakeFreeEntryLocked();
    void AssignCachedBlock(ArchiveCachedBlock& entry, uint32_t block);
    void ReleaseCachedBlock(ArchiveCachedBlock& entry);
    int DecodeWholeBlock(ArchiveCachedBlock& entry);
    int DecodeNextWindow(ArchiveCachedBlock& entry);
    void FreeCache();
    void FreeEntry(ArchiveCachedBlock* entry);

    const IDecompressor* GetDecompressor(uint32_t kind);
    void FeedDirectoryProbe(uint64_t offset, const uint8_t* bytes, uint64_t size);

    std::atomic<int32_t> m_RefCount;
    ArchiveStorageHeader m_Header;
    uint8_t m_Hash[kArchiveHashSize];
    ArchiveBlockList m_Blocks;
    ArchiveNodeList m_Nodes;
    std::vector<uint64_t> m_UncompressedBounds;
    std::vector<uint64_t> m_CompressedOffsets;
    std::vector<uint8_t> m_DirectoryProbe;
    Mutex m_ProbeMutex;
    std::atomic<bool> m_DirectoryRead;
    FileEntry m_Path;
    FileAccessor* m_File;
    uint64_t m_DataStart;
    int32_t m_OpenCount;
    // The open file's positional reads may run side by side (set on open).
    std::atomic<bool> m_ConcurrentReads;
    // A read-only view of such a file's bytes at open (none for other
    // files): LZ4 blocks inside it are decoded from it, without a copy.
    const uint8_t* m_View;
    uint64_t m_ViewSize;
    std::atomic<bool> m_ViewBroken;
    std::atomic<uint64_t> m_KnownFileSize;
    Mutex m_FileMutex;
    std::string m_MountPrefix;
    bool m_SkipLzmaSizeField;
    std::vector<ArchiveCachedBlock*> m_Cache;
    Mutex m_CacheMutex;
    int64_t m_UseCounter;
    // Created on first need, then read without a lock.
    std::atomic<IDecompressor*> m_Decompressors[5];
};
