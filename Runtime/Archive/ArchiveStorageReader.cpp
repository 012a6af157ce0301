/*
 * Turns offsets in an archive's uncompressed stream into file reads and decodings. Initialize
 * builds prefix sums over the block table; Read searches them for the first block and walks on
 * from there. ReadFromBlock then takes one of three ways: a plain file read for stored blocks, a
 * decoding straight into the caller's memory for a whole block that no entry holds, or a copy out
 * of a cache entry. Entries are chosen under the cache mutex and kept by a user count and a busy
 * flag while decoding runs outside it. Internally 0 means done, 1 means bytes are not there yet,
 * and negative means failure.
 */
#include "Runtime/Archive/ArchiveStorageReader.h"

#include <sched.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveLog.h"
#include "Runtime/Archive/ArchiveStream.h"
#include "Runtime/Archive/FileAccessorStream.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MappedReadGuard.h"

// One entry of the block cache: a decoded block, or a window of a streamed one.
struct ArchiveCachedBlock
{
    // Marks an entry that holds nothing. Lookups compare block numbers, so no reader finds such an
    // entry, while its buffers stay ready for reuse.
    static constexpr uint32_t kNoBlock = UINT32_MAX;

    uint32_t block = kNoBlock;
    // The output covers block bytes windowStart up to, but not including, windowStart +
    // windowLength. For a block decoded whole that is 0 up to its size. The output vector may be
    // larger than the window, so its size says nothing about valid bytes.
    uint32_t windowStart = 0;
    uint32_t windowLength = 0;
    std::vector<uint8_t> output;
    // Readers holding the entry. While it is not zero, TakeFreeEntryLocked leaves the entry alone.
    std::atomic<int32_t> userCount{ 0 };
    // 1 while the entry is being filled. For a streamed block it stays 1 as long as a reader owns
    // the entry, because decoding the next window overwrites the output.
    std::atomic<int32_t> busy{ 0 };
    // Value of m_UseCounter at the last use; the free entry with the lowest stamp is reused first.
    int64_t stamp = 0;
    // Decoder state of a streamed block, and the kind whose decompressor made it.
    void* streamState = nullptr;
    uint32_t streamKind = 0;
    // Compressed bytes. For a streamed block those from inputPosition to inputLength are still
    // undecoded, and compressedBytesRead is where in the block the next file read starts. For a
    // block decoded whole it is only scratch space.
    std::vector<uint8_t> input;
    uint32_t inputLength = 0;
    uint32_t inputPosition = 0;
    uint32_t compressedBytesRead = 0;
};

namespace
{
// A legacy web archive's LZMA data starts with 5 property bytes and an 8-byte size field, followed
// by the compressed stream. ReadFileBytes leaves the size field out, so the decoder sees the
// properties and the stream back to back.
constexpr uint32_t kLzmaPropertiesSize = 5;
constexpr uint32_t kLzmaSizeFieldSize = 8;
constexpr uint64_t kMaxDirectoryProbeSize = 64u << 20;

// LZ4 encodes at most 255 bytes per byte of input (long runs of one byte).
bool FitsLz4Ratio(uint64_t compressed, uint64_t uncompressed)
{
    // The product is taken in 64 bits, so 32-bit sizes cannot overflow it. Ten compressed bytes
    // may claim at most 10 * 255 + 64 = 2614 bytes; a larger claim is refused before memory is
    // reserved for it.
    return uncompressed <= compressed * 255 + 64;
}

// Never waits: of several threads trying at once, one gets true and the others move on. Whoever
// gets true must store 0 in busy again.
bool TryTakeBusy(ArchiveCachedBlock& entry)
{
    int32_t expected = 0;
    return entry.busy.compare_exchange_strong(expected, 1);
}

// One decoding from a file's view, run under the mapped-read guard.
struct ViewDecoding
{
    const IDecompressor* decompressor;
    const uint8_t* input;
    uint8_t* output;
    uint32_t inputSize;
    uint32_t outputSize;
    // Starts false and is set only once the decoder has returned, so a decoding that was cut short
    // never looks finished.
    bool decoded;
};

// Has the plain function-and-context shape that CallWithMappedReadGuard takes; the outcome
// therefore travels back in the context.
void DecodeViewBytes(void* context)
{
    ViewDecoding& d = *static_cast<ViewDecoding*>(context);
    d.decoded = d.decompressor->Decompress(d.input, &d.inputSize, d.output, &d.outputSize);
}

// Waits for another reader to finish filling a shared entry: a few yields,
// then 10 ms sleeps, as decoding a block takes well under a millisecond.
void WaitWhileBusy(ArchiveCachedBlock& entry)
{
    // The caller must already count as a user and must not hold the cache mutex: a filler that
    // fails takes that mutex before it clears busy, so waiting with it held would block both
    // threads.
    for (int spin = 0; entry.busy.load() != 0; ++spin)
    {
        if (spin < 64)
            sched_yield();
        else
        {
            const timespec pause = { 0, 10 * 1000 * 1000 };
            nanosleep(&pause, nullptr);
        }
    }
}
} // namespace

ArchiveStorageReader::ArchiveStorageReader()
    : m_RefCount(1)
    , m_DirectoryRead(false)
    , m_File(nullptr)
    , m_DataStart(0)
    , m_OpenCount(0)
    , m_ConcurrentReads(false)
    , m_View(nullptr)
    , m_ViewSize(0)
    , m_ViewBroken(false)
    , m_KnownFileSize(0)
    , m_SkipLzmaSizeField(false)
    , m_UseCounter(0)
{
    memset(m_Hash, 0, sizeof(m_Hash));
    // Null means not created yet, which is what GetDecompressor tests. The slots are set by hand
    // because a default-constructed atomic need not hold a defined value.
    for (std::atomic<IDecompressor*>& d : m_Decompressors)
        d = nullptr;
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    // The cache goes first: stream states are destroyed through the decompressors that made them,
    // and those are destroyed right after.
    FreeCache();
    for (std::atomic<IDecompressor*>& d : m_Decompressors)
    {
        DestroyDecompressor(d.load(), kMemFile);
        d = nullptr;
    }
    if (m_Path.GetHandler() != nullptr)
        m_Path.Lock(kFileLockRelease);
    UnmapViewLocked();
    if (m_File != nullptr)
        TAVIX_DELETE(m_File, kMemFile);
    m_File = nullptr;
}

void ArchiveStorageReader::Release()
{
    // The acquire-release order makes writes done by other threads before their own Release
    // visible to the thread that runs the destructor.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        this->~ArchiveStorageReader();
        OperatorDeleteWithLabel(this, kMemFile);
    }
}

// ---------------------------------------------------------------------------
// Opening and the archive's tables

int ArchiveStorageReader::Initialize(const char* path)
{
    return Initialize(FileEntry(path != nullptr ? path : ""));
}

int ArchiveStorageReader::Initialize(const FileEntry& entry)
{
    m_Path = entry;
    if (!OpenFile())
        return -1;
    int result = ReadArchiveTables();
    if (result == 0)
    {
        m_DataStart = m_Header.GetDataOffset();
        FileAccessorStream file(*m_File);
        // The seek only tests that the data start can be reached; later reads give their own
        // offsets and do not depend on the stream's position.
        if (!file.Seek(static_cast<int64_t>(m_DataStart), kArchiveSeekBegin))
            result = 1;
    }
    if (result != 0)
    {
        // A result of 1 is not logged here, as it only says that the data ended early. In both
        // cases the tables are emptied and the user added by OpenFile is removed again.
        if (result == -1)
            LogArchiveError("Unable to read header from archive file: %s", m_Path.GetPath());
        m_Blocks.clear();
        m_Nodes.clear();
        CloseFile();
        return result;
    }

    // The block shrinks by the size field that ReadFileBytes skips. A block of 1000 bytes becomes
    // 992: 5 property bytes and 987 bytes of stream. This has to happen before the offsets below
    // are summed.
    if (m_Header.m_Kind == kArchiveKindLegacyWeb && m_Blocks.size() == 1 && m_Blocks[0].compressedSize > kLzmaSizeFieldSize)
    {
        m_SkipLzmaSizeField = true;
        m_Blocks[0].compressedSize -= kLzmaSizeFieldSize;
    }
    m_UncompressedBounds.assign(m_Blocks.size() + 1, 0);
    m_CompressedOffsets.assign(m_Blocks.size() + 1, 0);
    // Prefix sums with a leading 0: blocks of 100 and 50 bytes give the bounds 0, 100, 150. Block
    // i spans bounds i to i + 1, and the last bound is the total.
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        m_UncompressedBounds[i + 1] = m_UncompressedBounds[i] + m_Blocks[i].uncompressedSize;
        m_CompressedOffsets[i + 1] = m_CompressedOffsets[i] + m_Blocks[i].compressedSize;
    }
    return 0;
}

int ArchiveStorageReader::ReadArchiveTables()
{
    FileAccessorStream file(*m_File);
    if (m_Header.ReadSignature(file) != 0)
        return -1;
    int result;
    switch (m_Header.m_Kind)
    {
        case kArchiveKindLegacyRaw:
        case kArchiveKindOlder:
            result = ReadLegacyArchive(file, m_Header, m_Blocks, m_Nodes);
            m_DirectoryRead = result == 0;
            break;
        case kArchiveKindLegacyWeb:
            result = ReadLegacyHeader(file, m_Header, m_Blocks);
            // The directory lies inside the compressed stream, so it cannot be read here;
            // FeedDirectoryProbe looks for it in what Read decodes.
            m_DirectoryRead = false;
            break;
        default:
            result = ReadCurrentTables(file);
            break;
    }
    // Block tables of all kinds pass this check, so later code can rely on the size caps when it
    // reserves output.
    if (result == 0 && !ValidateBlocks())
        result = -1;
    return result;
}

int ArchiveStorageReader::ReadCurrentTables(ArchiveStream& file)
{
    int result = m_Header.Read(file);
    if (result != 0)
        return result;
    const int64_t offset = m_Header.GetBlocksInfoOffset();
    if (offset < 0 || !file.Seek(offset, kArchiveSeekBegin))
        return 1;
    const bool withDirectory = (m_Header.m_Flags & kArchiveBlocksAndDirectoryInfoCombined) != 0;
    const uint32_t kind = m_Header.GetCompressionType();
    if (kind == kCompressionNone)
    {
        result = ReadBlocksInfo(file, m_Hash, m_Blocks);
        if (result == 0 && withDirectory)
            result = ReadDirectory(file, m_Header, m_Nodes);
    }
    else
    {
        const uint32_t packed = m_Header.m_CompressedBlocksInfoSize;
        const uint32_t plain = m_Header.m_UncompressedBlocksInfoSize;
        const IDecompressor* decompressor = GetDecompressor(kind);
        // The sizes come from the header, so they are checked before either buffer is made. An
        // empty packed region cannot hold tables and counts as damage.
        if (decompressor == nullptr || packed == 0 || plain > kArchiveMaxBlocksInfoSize ||
            ((kind == kCompressionLz4 || kind == kCompressionLz4HC) && !FitsLz4Ratio(packed, plain)))
            return -1;
        // The compressed region must be there before room is made for it.
        if (static_cast<uint64_t>(offset) + packed > file.Size())
            return 1;
        std::vector<uint8_t> compressed(packed);
        uint64_t got = 0;
        if (!file.Read(packed, compressed.data(), &got) || got != packed)
            return 1;
        std::vector<uint8_t> region(plain);
        uint32_t inSize = packed, outSize = plain;
        // Decompress gets the room in outSize and gives back the bytes it wrote. Anything but
        // exactly the announced size is refused, since the tables would otherwise be parsed partly
        // from untouched zeros.
        if (!decompressor->Decompress(compressed.data(), &inSize, region.data(), &outSize) || outSize != plain)
            return 1;
        MemoryArchiveStream stream(region.data(), region.size());
        result = ReadBlocksInfo(stream, m_Hash, m_Blocks);
        if (result == 0 && withDirectory)
            result = ReadDirectory(stream, m_Header, m_Nodes);
    }
    m_DirectoryRead = result == 0;
    return result;
}

bool ArchiveStorageReader::ValidateBlocks() const
{
    for (const ArchiveStorageBlock& block : m_Blocks)
    {
        const uint32_t kind = block.GetCompressionType();
        if (kind >= kCompressionCount)
            return false;
        // These blocks need no buffer of their full size: stored ones are read straight into the
        // caller's memory and streamed ones are decoded a window at a time. Equal sizes mean
        // stored, by the same rule as in ReadFromBlock.
        if (kind == kCompressionNone || block.IsStreamed() || block.compressedSize == block.uncompressedSize)
            continue;
        // Decoded whole: the output is reserved at once.
        if (block.uncompressedSize > kArchiveMaxWholeBlockSize)
            return false;
        if ((kind == kCompressionLz4 || kind == kCompressionLz4HC) && !FitsLz4Ratio(block.compressedSize, block.uncompressedSize))
            return false;
    }
    return true;
}

bool ArchiveStorageReader::HasStreamedCompressedBlocks() const
{
    for (const ArchiveStorageBlock& block : m_Blocks)
        if (block.IsStreamed() && block.GetCompressionType() != kCompressionNone)
            return true;
    return false;
}

const IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t kind)
{
    if (kind >= sizeof(m_Decompressors) / sizeof(m_Decompressors[0]))
        return nullptr;
    IDecompressor* existing = m_Decompressors[kind].load(std::memory_order_acquire);
    if (existing != nullptr)
        return existing;
    IDecompressor* made = CreateDecompressor(kind, kMemFile);
    if (made == nullptr)
        return nullptr;
    // Two first users may race: one object wins, the other is dropped.
    if (!m_Decompressors[kind].compare_exchange_strong(existing, made, std::memory_order_acq_rel))
    {
        DestroyDecompressor(made, kMemFile);
        // The failed exchange has put the winner's pointer into existing, so both threads end up
        // using the same object.
        return existing;
    }
    return made;
}

// ---------------------------------------------------------------------------
// The open file

bool ArchiveStorageReader::OpenFile()
{
    Mutex::AutoLock lock(m_FileMutex);
    // The first user sees 0 and goes on to open the file; later users only raise the count. Each
    // OpenFile that succeeds needs one CloseFile.
    if (m_OpenCount++ > 0)
        return true;
    if (m_File != nullptr)
        TAVIX_DELETE(m_File, kMemFile);
    m_File = TAVIX_NEW(FileAccessor, kMemFile)();
    if (!m_File->Open(m_Path, kFilePermissionRead, 0))
    {
        LogArchiveError("Unable to open archive file: %s", m_Path.GetPath());
        return false;
    }
    if (m_File->SupportsConcurrentReadAt())
    {
        m_View = static_cast<const uint8_t*>(m_File->MapView(&m_ViewSize));
        m_ViewBroken.store(false, std::memory_order_relaxed);
        // Stored last and with release order: a reader that sees true in ReadStoredBytes without
        // taking the lock is then sure to see the opened m_File too.
        m_ConcurrentReads.store(true, std::memory_order_release);
    }
    return true;
}

void ArchiveStorageReader::UnmapViewLocked()
{
    if (m_View != nullptr && m_File != nullptr)
        m_File->UnmapView(m_View, m_ViewSize);
    m_View = nullptr;
    m_ViewSize = 0;
}

void ArchiveStorageReader::CloseFile()
{
    Mutex::AutoLock lock(m_FileMutex);
    // A call without a matching OpenFile does nothing, and the count does not drop below zero.
    if (m_OpenCount <= 0 || --m_OpenCount > 0)
        return;
    m_ConcurrentReads.store(false, std::memory_order_relaxed);
    // The view is given back through m_File, so this must come before the accessor is deleted.
    UnmapViewLocked();
    if (m_File != nullptr)
    {
        m_File->Close();
        TAVIX_DELETE(m_File, kMemFile);
        m_File = nullptr;
    }
    // Runs with the file mutex held, so the lock order is file mutex, then cache mutex. Code that
    // holds the cache mutex must not take the file mutex, or the two threads could block each
    // other. Entries are deleted whatever their user count, so no read may still be running.
    FreeCache();
}

int ArchiveStorageReader::ReadStoredBytes(uint64_t offset, uint64_t size, void* destination, uint64_t* bytesRead)
{
    *bytesRead = 0;
    // The caller is a user of the open file, so it stays open meanwhile; a
    // file whose positional reads may run side by side needs no lock.
    if (m_ConcurrentReads.load(std::memory_order_acquire))
        return ReadFileBytes(offset, size, static_cast<uint8_t*>(destination), bytesRead);
    Mutex::AutoLock lock(m_FileMutex);
    return ReadFileBytes(offset, size, static_cast<uint8_t*>(destination), bytesRead);
}

int ArchiveStorageReader::ReadFileBytes(uint64_t offset, uint64_t size, uint8_t* dest, uint64_t* bytesRead)
{
    uint64_t done = 0;
    if (m_File == nullptr)
        return -2;
    // Offsets count as if the size field did not exist. With m_SkipLzmaSizeField set, a read of 10
    // bytes at offset 3 takes bytes 3 and 4, moves the offset to 5, then to 13, and takes the
    // remaining 8 bytes from there.
    if (m_SkipLzmaSizeField)
    {
        if (offset < kLzmaPropertiesSize && size > 0)
        {
            const uint64_t head = std::min<uint64_t>(kLzmaPropertiesSize - offset, size);
            uint64_t got = 0;
            if (!m_File->ReadAt(m_DataStart + offset, head, dest, &got))
                return -2;
            done = got;
            // Stops at a short read: going on would put later bytes behind a gap in the
            // destination. The short count is a result, not a failure.
            if (got < head)
            {
                *bytesRead = done;
                return 0;
            }
            offset += head;
        }
        offset += kLzmaSizeFieldSize;
    }
    if (size > done)
    {
        uint64_t got = 0;
        if (!m_File->ReadAt(m_DataStart + offset, size - done, dest + done, &got))
            return -2;
        done += got;
    }
    *bytesRead = done;
    return 0;
}

// ---------------------------------------------------------------------------
// Reading the data stream

bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* destination, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (m_Blocks.empty() || m_UncompressedBounds.size() != m_Blocks.size() + 1)
        return false;
    const uint64_t total = m_UncompressedBounds.back();
    if (offset >= total)
        return false;
    // upper_bound finds the first bound above the offset, and the block before it holds the byte.
    // With bounds 0, 100, 150, offset 100 gives index 2 and so block 1. Blocks of size zero repeat
    // a bound and are stepped over. The check against the total keeps the index inside the list.
    uint32_t block = static_cast<uint32_t>(std::upper_bound(m_UncompressedBounds.begin(), m_UncompressedBounds.end(), offset) -
                                           m_UncompressedBounds.begin()) - 1;
    uint8_t* dest = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    // A size reaching past the end is no error: the loop runs out of blocks and the caller gets a
    // shorter count. A size of zero gives true and zero bytes.
    while (done < size && block < m_Blocks.size())
    {
        const uint64_t position = offset + done;
        const uint64_t inBlock = position - m_UncompressedBounds[block];
        const uint64_t length = std::min(size - done, m_UncompressedBounds[block + 1] - position);
        uint64_t got = 0;
        // A failure in a later block fails the whole read: the count stays 0, although earlier
        // blocks have already written to the destination.
        if (ReadFromBlock(block, inBlock, length, dest + done, &got) < 0)
            return false;
        done += got;
        if (got < length)
            break;
        ++block;
    }
    if (done > 0 && !m_DirectoryRead.load(std::memory_order_acquire))
        FeedDirectoryProbe(offset, dest, done);
    if (bytesRead != nullptr)
        *bytesRead = done;
    return true;
}

int ArchiveStorageReader::ReadFromBlock(uint32_t block, uint64_t offsetInBlock, uint64_t length, uint8_t* destination, uint64_t* bytesRead)
{
    *bytesRead = 0;
    const ArchiveStorageBlock& info = m_Blocks[block];
    // Equal sizes mean the bytes were stored as they are, whatever type the block names. Streamed
    // blocks are excepted and go through their decoder even then.
    const bool stored = info.GetCompressionType() == kCompressionNone ||
                        (!info.IsStreamed() && info.compressedSize == info.uncompressedSize);
    if (stored)
    {
        // Limits the read to this block's own bytes, so it cannot run on into those of the next
        // block.
        const uint64_t available = offsetInBlock < info.compressedSize ? info.compressedSize - offsetInBlock : 0;
        return ReadStoredBytes(m_CompressedOffsets[block] + offsetInBlock, std::min(length, available), destination, bytesRead);
    }

    // A whole block that nobody holds is decoded straight into the caller's
    // memory: sequential readers of whole blocks never pay for a copy.
    if (!info.IsStreamed() && offsetInBlock == 0 && length == info.uncompressedSize)
    {
        ArchiveCachedBlock* scratch = nullptr;
        {
            Mutex::AutoLock lock(m_CacheMutex);
            bool held = false;
            for (ArchiveCachedBlock* entry : m_Cache)
                held = held || entry->block == block;
            if (!held)
            {
                scratch = TakeFreeEntryLocked();
                // The entry forgets its old block, so no reader finds it and waits while it serves
                // as scratch. DecodeBlockInto may also overwrite the input buffer, which would
                // ruin a streamed block that still had undecoded bytes there.
                if (scratch->block != ArchiveCachedBlock::kNoBlock)
                    scratch->block = ArchiveCachedBlock::kNoBlock;
                scratch->userCount = 1;
            }
        }
        if (scratch != nullptr)
        {
            const int result = DecodeBlockInto(*scratch, block, destination);
            {
                Mutex::AutoLock lock(m_CacheMutex);
                scratch->stamp = ++m_UseCounter;
                scratch->userCount = 0;
                scratch->busy = 0;
            }
            // A whole block that is not all in the file yet (result 1) gives zero bytes and no
            // error, so Read ends with a short count.
            if (result < 0)
                return result;
            *bytesRead = result == 0 ? length : 0;
            return 0;
        }
    }

    ArchiveCachedBlock* entry = FindCachedBlock(block, offsetInBlock);
    int result = 0;
    if (entry == nullptr)
    {
        entry = AcquireCachedBlock(block, &result);
        if (entry == nullptr)
            return result < 0 ? result : 0;
    }
    uint64_t done = 0;
    // Each turn copies from the window or moves it forward. For a streamed block and a fresh
    // entry, offset 300000 passes the windows at 0 and 131072; the one at 262144 holds it, and the
    // copy starts 37856 bytes into the output. Windows only move forward, so an offset before the
    // window ends the loop.
    while (done < length)
    {
        const uint64_t position = offsetInBlock + done;
        const uint64_t windowEnd = uint64_t(entry->windowStart) + entry->windowLength;
        if (position >= entry->windowStart && position < windowEnd)
        {
            const uint64_t n = std::min(length - done, windowEnd - position);
            memcpy(destination + done, entry->output.data() + (position - entry->windowStart), n);
            done += n;
        }
        else if (position >= windowEnd && info.IsStreamed())
        {
            result = DecodeNextWindow(*entry);
            // Success with an empty window means the block has ended; without this test the loop
            // would never finish.
            if (result != 0 || entry->windowLength == 0)
                break;
        }
        else
        {
            break;
        }
    }
    ReleaseCachedBlock(*entry);
    *bytesRead = done;
    return result < 0 ? result : 0;
}

bool ArchiveStorageReader::BlockBytesPresent(uint32_t block)
{
    // compressedSize leaves out the skipped size field, but the file still contains it, so its 8
    // bytes are added back to find where the block really ends.
    uint64_t end = m_DataStart + m_CompressedOffsets[block] + m_Blocks[block].compressedSize;
    if (m_SkipLzmaSizeField)
        end += kLzmaSizeFieldSize;
    // Files only grow (a download buffer) or stay: ask the file only when the
    // size seen last is not enough.
    if (end <= m_KnownFileSize.load(std::memory_order_relaxed))
        return true;
    Mutex::AutoLock lock(m_FileMutex);
    if (m_File == nullptr)
        return false;
    const uint64_t size = m_File->Size();
    m_KnownFileSize.store(size, std::memory_order_relaxed);
    return end <= size;
}

// Decodes a whole block (not streamed) into destination, using the entry's
// input buffer for the compressed bytes. 0 done, 1 the bytes are not all
// there yet, <0 failure.
int ArchiveStorageReader::DecodeBlockInto(ArchiveCachedBlock& scratch, uint32_t block, uint8_t* destination)
{
    const ArchiveStorageBlock& info = m_Blocks[block];
    const IDecompressor* decompressor = GetDecompressor(info.GetCompressionType());
    if (decompressor == nullptr)
        return -1;
    // Asked before the input buffer grows, so a truncated file does not cost memory for bytes it
    // lacks.
    if (!BlockBytesPresent(block))
        return 1;
    if (DecodeBlockFromView(block, *decompressor, destination))
        return 0;
    // The buffer only grows and is reused from block to block, so it may be larger than this
    // block; the sizes passed on come from the block table.
    if (scratch.input.size() < info.compressedSize)
        scratch.input.resize(info.compressedSize);
    uint64_t got = 0;
    if (ReadStoredBytes(m_CompressedOffsets[block], info.compressedSize, scratch.input.data(), &got) != 0)
        return -2;
    if (got != info.compressedSize)
        return 1;
    uint32_t inSize = info.compressedSize, outSize = info.uncompressedSize;
    if (!decompressor->Decompress(scratch.input.data(), &inSize, destination, &outSize) || outSize != info.uncompressedSize)
        return -1;
    return 0;
}

bool ArchiveStorageReader::DecodeBlockFromView(uint32_t block, const IDecompressor& decompressor, uint8_t* destination)
{
    const ArchiveStorageBlock& info = m_Blocks[block];
    const uint32_t kind = info.GetCompressionType();
    // Only LZ4's decoder may be left by a jump: it allocates nothing.
    if (m_View == nullptr || m_SkipLzmaSizeField || (kind != kCompressionLz4 && kind != kCompressionLz4HC) ||
        m_ViewBroken.load(std::memory_order_relaxed))
        return false;
    // This offset has no correction for a skipped size field, which is why such archives are
    // turned away above.
    const uint64_t start = m_DataStart + m_CompressedOffsets[block];
    // The first test keeps the subtraction from wrapping. With a view of 1000 bytes and a start of
    // 900, a block of 200 fails because only 100 remain. Bytes added to the file after it was
    // mapped also lie outside the view and are read normally.
    if (start > m_ViewSize || info.compressedSize > m_ViewSize - start)
        return false;
    ViewDecoding decoding = { &decompressor, m_View + start, destination, info.compressedSize, info.uncompressedSize, false };
    if (!CallWithMappedReadGuard(DecodeViewBytes, &decoding))
    {
        // Cut short by someone else: reading the bytes tells how much is left.
        m_ViewBroken.store(true, std::memory_order_relaxed);
        return false;
    }
    // A block that does not decode is read as bytes too: that tells a file
    // cut short inside its last page (zeros past the end) from a damaged one.
    return decoding.decoded && decoding.outputSize == info.uncompressedSize;
}

// ---------------------------------------------------------------------------
// The block cache

ArchiveCachedBlock* ArchiveStorageReader::FindCachedBlock(uint32_t block, uint64_t offsetInBlock)
{
    const bool streamed = m_Blocks[block].IsStreamed();
    m_CacheMutex.Lock();
    for (ArchiveCachedBlock* entry : m_Cache)
    {
        if (entry->block != block)
            continue;
        if (streamed)
        {
            // Another reader owns this decoder, so the search goes on. If no entry fits, the
            // caller gets one of its own and decodes the block from its start.
            if (!TryTakeBusy(*entry))
                continue;
            // The end of the window is included: a reader continuing exactly there needs just the
            // next window. Offsets before the window or beyond its end are not served from this
            // entry. On a match busy stays taken until ReleaseCachedBlock.
            if (entry->windowStart <= offsetInBlock && offsetInBlock <= uint64_t(entry->windowStart) + entry->windowLength)
            {
                entry->userCount.fetch_add(1);
                entry->stamp = ++m_UseCounter;
                m_CacheMutex.Unlock();
                return entry;
            }
            entry->busy = 0;
            continue;
        }
        // The user is added while the mutex is held, so the entry cannot be
        // handed to another block while this reader waits for its filling.
        entry->userCount.fetch_add(1);
        m_CacheMutex.Unlock();
        WaitWhileBusy(*entry);
        m_CacheMutex.Lock();
        // The filling failed and the filler cleared the block number. This reader gives up its
        // hold and gets null, so ReadFromBlock tries to fill an entry itself.
        if (entry->block != block)
        {
            entry->userCount.fetch_sub(1);
            m_CacheMutex.Unlock();
            return nullptr;
        }
        entry->stamp = ++m_UseCounter;
        m_CacheMutex.Unlock();
        return entry;
    }
    m_CacheMutex.Unlock();
    return nullptr;
}

// Under the cache mutex: the free entry released longest ago, or a new one;
// it comes back busy.
ArchiveCachedBlock* ArchiveStorageReader::TakeFreeEntryLocked()
{
    ArchiveCachedBlock* best = nullptr;
    for (ArchiveCachedBlock* entry : m_Cache)
    {
        if (entry->userCount.load() != 0 || !TryTakeBusy(*entry))
            continue;
        // The best candidate so far is kept busy and given back when an older one turns up. With
        // stamps 7, 3 and 5, the first is taken, then dropped for the second, and the third is
        // given back at once.
        if (best == nullptr || entry->stamp < best->stamp)
        {
            if (best != nullptr)
                best->busy = 0;
            best = entry;
        }
        else
        {
            entry->busy = 0;
        }
    }
    // The cache grows only when all entries are in use and shrinks only in FreeCache, so a lone
    // reader gets by with one entry.
    if (best == nullptr)
    {
        best = TAVIX_NEW(ArchiveCachedBlock, kMemFile)();
        best->stamp = ++m_UseCounter;
        best->busy = 1;
        m_Cache.push_back(best);
    }
    return best;
}

ArchiveCachedBlock* ArchiveStorageReader::AcquireCachedBlock(uint32_t block, int* result)
{
    ArchiveCachedBlock* entry;
    {
        Mutex::AutoLock lock(m_CacheMutex);
        entry = TakeFreeEntryLocked();
        // The block number is set before decoding begins and under the same lock, so other readers
        // of a block that is not streamed find this entry and wait for it instead of decoding
        // again.
        AssignCachedBlock(*entry, block);
        entry->userCount = 1;
    }
    const bool streamed = m_Blocks[block].IsStreamed();
    *result = streamed ? DecodeNextWindow(*entry) : DecodeWholeBlock(*entry);
    // A streamed block that ended early keeps its entry: the bytes decoded so far can be served,
    // and decoding can go on when more arrive. A whole block is of no use in part and is given up.
    if (*result < 0 || (*result == 1 && !streamed))
    {
        Mutex::AutoLock lock(m_CacheMutex);
        // Cleared before busy is, so a reader leaving WaitWhileBusy sees that the block is gone.
        entry->block = ArchiveCachedBlock::kNoBlock;
        entry->userCount.fetch_sub(1);
        entry->busy = 0;
        return nullptr;
    }
    // Lets waiting readers share the finished output; the user count still protects it. A streamed
    // entry stays busy because its reader may move the window.
    if (!streamed)
        entry->busy = 0;
    return entry;
}

void ArchiveStorageReader::AssignCachedBlock(ArchiveCachedBlock& entry, uint32_t block)
{
    const ArchiveStorageBlock& info = m_Blocks[block];
    const uint32_t kind = info.GetCompressionType();
    const bool wantsStream = info.IsStreamed() && kind != kCompressionNone;
    // A stream state fits only the kind of decompressor that made it. One of the same kind is kept
    // and passed to CreateStreamState again below.
    if (entry.streamState != nullptr && (!wantsStream || entry.streamKind != kind))
    {
        if (const IDecompressor* owner = m_Decompressors[entry.streamKind].load())
            owner->DestroyStreamState(entry.streamState);
        entry.streamState = nullptr;
    }
    entry.block = block;
    entry.windowStart = 0;
    entry.windowLength = 0;
    entry.inputLength = 0;
    entry.inputPosition = 0;
    entry.compressedBytesRead = 0;
    entry.stamp = ++m_UseCounter;
    if (wantsStream)
    {
        // Called under the cache mutex, which is recursive.
        const IDecompressor* decompressor = GetDecompressor(kind);
        // If no state can be made the entry is still assigned; DecodeNextWindow then finds
        // streamState null and returns -1.
        if (decompressor != nullptr && decompressor->CreateStreamState(&entry.streamState, info.uncompressedSize))
            entry.streamKind = kind;
    }
}

void ArchiveStorageReader::ReleaseCachedBlock(ArchiveCachedBlock& entry)
{
    Mutex::AutoLock lock(m_CacheMutex);
    entry.stamp = ++m_UseCounter;
    entry.userCount.fetch_sub(1);
    // Only streamed entries are still busy here. Busy of a shared entry was cleared after its
    // filling and must not be touched by one reader among several.
    if (entry.block != ArchiveCachedBlock::kNoBlock && m_Blocks[entry.block].IsStreamed())
        entry.busy = 0;
}

int ArchiveStorageReader::DecodeWholeBlock(ArchiveCachedBlock& entry)
{
    const ArchiveStorageBlock& info = m_Blocks[entry.block];
    const uint32_t kind = info.GetCompressionType();
    const IDecompressor* decompressor = GetDecompressor(kind);
    if (decompressor == nullptr && kind != kCompressionNone)
        return -1;
    // A truncated file: nothing is reserved for bytes that are not there.
    if (!BlockBytesPresent(entry.block))
        return 1;
    if (entry.output.size() < info.uncompressedSize)
        entry.output.resize(info.uncompressedSize);
    entry.windowStart = 0;
    // The window stays empty until the decoding has succeeded, so a failed filling offers no
    // bytes.
    entry.windowLength = 0;
    uint64_t got = 0;
    if (kind == kCompressionNone || info.compressedSize == info.uncompressedSize)
    {
        if (ReadStoredBytes(m_CompressedOffsets[entry.block], info.compressedSize, entry.output.data(), &got) != 0)
            return -2;
        if (got < info.compressedSize)
            return 1;
    }
    else if (const int decoded = DecodeBlockInto(entry, entry.block, entry.output.data()); decoded != 0)
        return decoded;
    entry.windowLength = info.uncompressedSize;
    return 0;
}

int ArchiveStorageReader::DecodeNextWindow(ArchiveCachedBlock& entry)
{
    const ArchiveStorageBlock& info = m_Blocks[entry.block];
    const IDecompressor* decompressor = GetDecompressor(info.GetCompressionType());
    if (decompressor == nullptr || entry.streamState == nullptr)
        return -1;
    // Moves past the previous window, whose bytes are about to be overwritten. The caller must own
    // the entry through busy.
    entry.windowStart += entry.windowLength;
    entry.windowLength = 0;
    // The last window is shorter: a block of 300000 bytes is decoded as 131072, 131072 and 37856.
    // At the end of the block the length is 0, which gives success with an empty window.
    const uint32_t length = std::min<uint32_t>(info.uncompressedSize - entry.windowStart, kArchiveStreamWindowSize);
    if (length == 0)
        return 0;
    if (entry.output.size() < kArchiveStreamWindowSize)
        entry.output.resize(kArchiveStreamWindowSize);
    if (entry.input.size() < kArchiveStreamWindowSize)
        entry.input.resize(kArchiveStreamWindowSize);

    int result = 0;
    uint32_t produced = 0;
    while (produced < length)
    {
        // Reads more only when the current piece is used up; leftover input carries over to the
        // next window, as pieces of input and windows of output do not end together.
        if (entry.inputPosition == entry.inputLength && entry.compressedBytesRead < info.compressedSize)
        {
            const uint32_t want = std::min<uint32_t>(info.compressedSize - entry.compressedBytesRead, kArchiveStreamWindowSize);
            uint64_t got = 0;
            if (ReadStoredBytes(m_CompressedOffsets[entry.block] + entry.compressedBytesRead, want, entry.input.data(), &got) != 0)
            {
                result = -2;
                break;
            }
            entry.inputLength = static_cast<uint32_t>(got);
            entry.inputPosition = 0;
            // Counts only what was really read, so after a short read a later call goes on from
            // where the file ended.
            entry.compressedBytesRead += static_cast<uint32_t>(got);
        }
        const bool inputLeft = entry.inputPosition < entry.inputLength;
        // True when all input is used up but the block's final window is not full yet. The decoder
        // is then called without input, so that it can give out what it still holds.
        const bool last = entry.compressedBytesRead == info.compressedSize && !inputLeft &&
                          uint64_t(entry.windowStart) + length == info.uncompressedSize;
        // No input could be read although the block has more to produce: the data ends early, and
        // the window keeps what was decoded.
        if (!inputLeft && !last)
        {
            result = 1;
            break;
        }
        uint32_t inSize = entry.inputLength - entry.inputPosition;
        uint32_t outSize = length - produced;
        if (!decompressor->DecompressStream(entry.streamState, inputLeft ? entry.input.data() + entry.inputPosition : nullptr, &inSize,
                                            entry.output.data() + produced, &outSize, last))
        {
            result = -1;
            break;
        }
        // The decoder neither took nor gave anything, so calling it again would loop forever.
        if (inSize == 0 && outSize == 0)
        {
            result = 1;
            break;
        }
        entry.inputPosition += inSize;
        produced += outSize;
    }
    // Also set after a failure or an early end, so the window describes exactly the bytes produced
    // and the next call continues right behind them.
    entry.windowLength = produced;
    return result;
}

void ArchiveStorageReader::FreeEntry(ArchiveCachedBlock* entry)
{
    // streamKind remembers which decompressor made the state; that same one has to destroy it.
    const IDecompressor* owner = m_Decompressors[entry->streamKind].load();
    if (entry->streamState != nullptr && owner != nullptr)
        owner->DestroyStreamState(entry->streamState);
    TAVIX_DELETE(entry, kMemFile);
}

void ArchiveStorageReader::FreeCache()
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (ArchiveCachedBlock* entry : m_Cache)
        FreeEntry(entry);
    m_Cache.clear();
}

// ---------------------------------------------------------------------------
// Directory of a legacy web archive, found in the decoded stream

void ArchiveStorageReader::FeedDirectoryProbe(uint64_t offset, const uint8_t* bytes, uint64_t size)
{
    Mutex::AutoLock lock(m_ProbeMutex);
    // Checked again under the mutex, since another reader may have completed the directory after
    // Read tested the flag.
    if (m_DirectoryRead.load() || (m_Header.m_Kind != kArchiveKindLegacyWeb && m_Header.m_Kind != kArchiveKindLegacyRaw))
        return;
    ArchiveNodeList nodes;
    // The first read often holds the whole directory, so it is tried in place before anything is
    // copied.
    if (offset == 0 && m_DirectoryProbe.empty())
    {
        MemoryArchiveStream stream(bytes, size);
        if (ReadDirectory(stream, m_Header, nodes) == 0)
        {
            // The list is put in place before the flag is set, so whoever sees IsDirectoryRead
            // return true also sees the complete nodes.
            m_Nodes.swap(nodes);
            m_DirectoryRead = true;
            return;
        }
    }
    // Collect the stream from its start, contiguously, up to a cap: a
    // directory that never completes must not make the probe grow forever.
    if (offset > m_DirectoryProbe.size() || offset + size <= m_DirectoryProbe.size() || offset + size > kMaxDirectoryProbeSize)
        return;
    // Drops the part already collected. With 1000 bytes collected, a read of 700 bytes at offset
    // 600 skips 400 and adds 300, making 1300. A read starting beyond the collected bytes was
    // turned away above, as it would leave a gap.
    const uint64_t skip = m_DirectoryProbe.size() - offset;
    m_DirectoryProbe.insert(m_DirectoryProbe.end(), bytes + skip, bytes + size);
    // Parsing starts over from the first byte each time the probe grows, so no parser state is
    // kept between reads.
    MemoryArchiveStream stream(m_DirectoryProbe.data(), m_DirectoryProbe.size());
    if (ReadDirectory(stream, m_Header, nodes) == 0)
    {
        m_Nodes.swap(nodes);
        // Swapping with an empty vector gives the memory back; clear would keep it reserved as
        // long as the reader lives.
        std::vector<uint8_t>().swap(m_DirectoryProbe);
        m_DirectoryRead = true;
    }
}
