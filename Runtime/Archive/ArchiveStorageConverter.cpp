/*
 * Turns an archive that arrives in pieces into an archive file, either copied byte for byte or
 * unpacked and packed again. Feed stores input in a ring buffer and runs ProcessingStep, directly
 * or on a worker thread. A step parses the header, informs the listener, then moves as much data
 * as the input allows and releases what is used up; it returns 0 when done, 1 when it needs more
 * input and a negative value on failure. OpenOutput comes after the header is parsed, and Finish
 * runs the last step and completes the output.
 */
#include "Runtime/Archive/ArchiveStorageConverter.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveLog.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Archive/FileAccessorStream.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Utilities/Crc32.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

namespace
{
constexpr uint64_t kInputBlockSize = 0x10000;
constexpr uint64_t kCopyPieceSize = 0x8000;
// Also the size of a re-pack read when OpenOutput is given block size 0.
constexpr uint64_t kChecksumPieceSize = 0x20000;
// The writer's blocking threshold: more than this many input bytes unread.
constexpr uint64_t kBlockingThreshold = 7 * kInputBlockSize;
} // namespace

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener)
    , m_Input(TAVIX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile, kInputBlockSize))
    , m_BytesReceived(0)
    , m_ReleasedUpTo(0)
    , m_InputFile(nullptr)
    , m_Reader(nullptr)
    , m_MetadataEnd(0)
    , m_RetryAt(0)
    , m_Processed(0)
    , m_Total(0)
    , m_HeaderParsed(false)
    , m_DirectoryReported(false)
    , m_CopyOutput(nullptr)
    , m_Writer(nullptr)
    , m_ChunkSize(0)
    , m_NoWait(false)
    , m_Threaded(threaded)
    , m_Failed(false)
    , m_WorkerStarted(false)
    , m_CopyChecksum(Crc32Begin())
    , m_CopyChecksumDone(0)
    , m_ReaderInputEnd(0)
{
    // This file reads the same ring data that Feed writes to directly, so its position belongs to
    // the consuming side alone.
    m_InputFile = TAVIX_NEW(MemoryFile, kMemFile)(kMemFile, m_Input, kFilePermissionRead);
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    // The flag is set before the signal, so a worker woken by it does not go back to sleep. The
    // worker must have ended before the deletions below, since its steps use the outputs, the
    // reader and the input.
    m_NoWait = true;
    m_InputSignal.Signal();
    if (m_WorkerStarted)
        m_Worker.WaitForExit(true);
    if (m_CopyOutput != nullptr)
        TAVIX_DELETE(m_CopyOutput, kMemFile);
    if (m_Writer != nullptr)
        TAVIX_DELETE(m_Writer, kMemFile);
    if (m_Reader != nullptr)
    {
        m_Reader->CloseFile();
        m_Reader->Release();
    }
    // The file reads from the ring data, so it goes before the reference to that data is released.
    TAVIX_DELETE(m_InputFile, kMemFile);
    m_Input->Release();
}

// Unthreaded, this returns the result of the step. Threaded, 0 means the bytes were accepted, and
// a failure of the worker shows in a later Feed or in Finish.
int ArchiveStorageConverter::Feed(const void* bytes, uint64_t length)
{
    if (m_Threaded && m_Failed)
        return -1;
    const uint64_t at = m_BytesReceived.load();
    if (length > 0 && m_Input->Write(at, length, bytes) != length)
        return -1;
    // The count grows after the bytes are stored, because the worker takes it as the amount it may
    // parse.
    m_BytesReceived = at + length;
    if (!m_Threaded)
    {
        const int result = ProcessingStep();
        if (result < 0)
            m_Failed = true;
        return result;
    }
    // Checked again because the worker may have failed while Write was waiting for room.
    if (m_Failed)
        return -1;
    if (!m_WorkerStarted)
    {
        // The thread starts with the first Feed, so its first step already finds that call's input
        // counted.
        m_WorkerStarted = m_Worker.Run(WorkerEntry, this);
        if (!m_WorkerStarted)
        {
            m_Failed = true;
            return -1;
        }
    }
    if (!m_NoWait)
        m_InputSignal.Signal();
    return 0;
}

void* ArchiveStorageConverter::WorkerEntry(void* self)
{
    static_cast<ArchiveStorageConverter*>(self)->WorkerLoop();
    return nullptr;
}

void ArchiveStorageConverter::WorkerLoop()
{
    while (!m_Worker.IsQuitSignaled())
    {
        const int result = ProcessingStep();
        if (result < 0)
        {
            // Set before blocking is lifted, so a producer released from Write finds the failure
            // in Feed.
            m_Failed = true;
            // Hand back everything so that a waiting producer returns.
            m_Input->SetBlocking(false);
            m_Input->Release(m_Input->GetSize() + kInputBlockSize);
            return;
        }
        // Nothing to do until more input arrives (or everything is done):
        // sleep on the input signal instead of spinning.
        if (!m_NoWait)
            m_InputSignal.WaitForSignal();
        else if (result == 0)
            return;
    }
}

// ---------------------------------------------------------------------------

int ArchiveStorageConverter::ProcessingStep(bool final)
{
    if (!m_HeaderParsed)
    {
        const int result = HeaderStep(final);
        if (result != 0)
            return result;
        // OpenOutput requires the parsed header, and the code below fails without an output, so
        // this callback is the place to open one. It runs in the same step that parsed the header,
        // on the worker when threaded.
        if (m_Listener != nullptr && !m_Listener->OnHeaderRead(*this, *m_Reader))
            return -1;
    }
    // The directory may become readable later than the header, so each step looks again until it
    // has been reported once.
    if (!m_DirectoryReported && m_Reader->IsDirectoryRead())
    {
        m_DirectoryReported = true;
        if (m_Listener != nullptr && !m_Listener->OnDirectoryRead(*this))
            return -1;
    }
    int result;
    if (m_CopyOutput != nullptr)
        result = CopyStep();
    else if (m_Writer != nullptr)
        result = RepackStep();
    else
        return -1;
    // The limit is 7 * 65536 = 458752 bytes: with 500000 received, none released and the step
    // still short of input, blocking ends.
    if (result == 1 && m_Threaded && m_BytesReceived.load() - m_ReleasedUpTo > kBlockingThreshold)
    {
        // A block larger than what the producer may buffer: let the input
        // grow rather than wait for each other forever.
        m_Input->SetBlocking(false);
    }
    if (result == 0)
        m_Input->SetBlocking(false); // trailing bytes must not hold the producer
    return result;
}

int ArchiveStorageConverter::HeaderStep(bool final)
{
    const uint64_t received = m_BytesReceived.load();
    // Once known, the metadata end is kept, so later calls merely compare it with the bytes
    // received instead of probing the header again.
    if (m_MetadataEnd == 0)
    {
        // The longest signature, "TavixArchive" and its terminator, is 13 bytes.
        if (received <= kArchiveLongestSignatureSize - 1)
            return 1;
        // Every attempt starts from the first byte, as an earlier one may have stopped partway.
        m_InputFile->Seek(0, kFileOriginBegin);
        FileAccessor probe;
        if (!probe.Open(CreateFileEntryOverFile(kMemTempAlloc, m_InputFile, false), kFilePermissionRead, 0))
            return -1;
        FileAccessorStream stream(probe);
        ArchiveStorageHeader header;
        if (header.ReadSignature(stream) != 0)
            return -1;
        int result;
        if (header.m_Kind == kArchiveKindLegacyWeb || header.m_Kind == kArchiveKindLegacyRaw)
        {
            ArchiveBlockList blocks;
            result = ReadLegacyHeader(stream, header, blocks);
        }
        else
        {
            result = header.Read(stream); // an older "TavixArchive" is refused here
        }
        if (result != 0)
            return result;
        m_MetadataEnd = header.GetMetadataEnd();
        if (m_MetadataEnd == 0)
            return 1;
    }
    if (received < m_MetadataEnd)
        return 1;
    // A reader that needed more input (a legacy directory past the metadata
    // end) is tried again only once the input has grown by half, so that a
    // trickling download is not parsed from the start for every byte.
    if (received < m_RetryAt && !final)
        return 1;

    ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    m_InputFile->Seek(0, kFileOriginBegin);
    const int result = reader->Initialize(CreateFileEntryOverFile(kMemFile, m_InputFile, false));
    if (result != 0)
    {
        reader->Release();
        // After a try at 10000 bytes the next comes at 15000. Small inputs wait for at least 4096
        // more: 2000 leads to 6096. The final step ignores this mark, since no further input will
        // come.
        m_RetryAt = received + std::max<uint64_t>(received / 2, 4096);
        return result;
    }
    m_Reader = reader;
    // Only the mark moves; nothing is released yet. CopyStep begins at byte 0 and still needs the
    // header bytes.
    m_ReleasedUpTo = m_InputFile->Position();
    m_Processed = 0;
    m_Total = m_Reader->GetTotalUncompressedSize();
    m_HeaderParsed = true;
    // Holding the producer back before this point could stall both sides, because the metadata has
    // to be in the input as a whole before it can be parsed.
    if (m_Threaded)
        m_Input->SetBlocking(true);
    return 0;
}

void ArchiveStorageConverter::GiveBackInput(uint64_t position)
{
    // Positions that do not advance are ignored, so the released mark never goes back.
    if (position <= m_ReleasedUpTo)
        return;
    m_ReleasedUpTo = position;
    m_Input->Release(position);
}

// Copies raw source bytes and, separately, decodes the data stream for its checksum. m_Processed
// counts source bytes here, while m_CopyChecksumDone counts uncompressed ones. If either part runs
// out of input the step returns 1, and both resume from their own counters.
int ArchiveStorageConverter::CopyStep()
{
    m_TransferBuffer.resize(kCopyPieceSize);
    int result = 0;
    while (m_Processed < m_Total)
    {
        const uint64_t want = std::min<uint64_t>(m_Total - m_Processed, kCopyPieceSize);
        uint64_t got = 0;
        if (!m_InputFile->ReadAt(m_Processed, want, m_TransferBuffer.data(), &got))
            return -1;
        if (got == 0)
        {
            result = 1;
            break;
        }
        uint64_t written = 0;
        if (!m_CopyOutput->Write(got, m_TransferBuffer.data(), &written) || written != got)
            return -1;
        m_Processed += got;
    }

    // The checksum of the data stream, decoded from the copied bytes as they
    // pass, so a copied archive is checked like a re-packed one.
    const uint64_t streamSize = m_Reader->GetTotalUncompressedSize();
    m_ChecksumBuffer.resize(kChecksumPieceSize);
    while (m_CopyChecksumDone < streamSize)
    {
        const uint64_t want = std::min<uint64_t>(streamSize - m_CopyChecksumDone, kChecksumPieceSize);
        uint64_t got = 0;
        if (!m_Reader->Read(m_CopyChecksumDone, want, m_ChecksumBuffer.data(), &got))
            return -1;
        if (got == 0)
        {
            result = 1;
            break;
        }
        m_CopyChecksum = Crc32Update(m_CopyChecksum, m_ChecksumBuffer.data(), got);
        m_CopyChecksumDone += got;
        // Noted directly after the reader's read, because the copying loop above uses the same
        // input file.
        m_ReaderInputEnd = m_InputFile->Position();
    }
    // Input can go once it has been both copied and decoded: with 300000 bytes copied and decoding
    // at 200000, release stops at 200000.
    GiveBackInput(std::min<uint64_t>(m_Processed, m_ReaderInputEnd));
    return result;
}

// Reads the uncompressed stream in chunks and hands them to the writer, so m_Processed counts
// uncompressed bytes in this mode.
int ArchiveStorageConverter::RepackStep()
{
    m_TransferBuffer.resize(m_ChunkSize);
    while (m_Processed < m_Total)
    {
        const uint64_t want = std::min<uint64_t>(m_Total - m_Processed, m_ChunkSize);
        uint64_t got = 0;
        if (!m_Reader->Read(m_Processed, want, m_TransferBuffer.data(), &got))
            return -1;
        if (got == 0)
            return 1;
        if (!m_Writer->AddData(m_TransferBuffer.data(), got))
            return -1;
        m_Processed += got;
        // The reader draws on this file, so its position after the read shows how much input has
        // been used.
        GiveBackInput(m_InputFile->Position());
    }
    return 0;
}

// ---------------------------------------------------------------------------

bool ArchiveStorageConverter::OpenOutput(const char* path, uint32_t compressionType, uint32_t blockSize)
{
    // One output per converter, and none before the header, whose block list decides between
    // copying and re-packing.
    if (m_CopyOutput != nullptr || m_Writer != nullptr || !m_HeaderParsed)
        return false;
    bool repack = false;
    for (const ArchiveStorageBlock& block : m_Reader->GetBlocks())
    {
        const uint32_t kind = block.GetCompressionType();
        // A single unsuitable block re-packs the whole archive. A compressed streamed block is
        // always unsuitable. When LZ4 is asked for, an LZ4HC block may stay, since both share one
        // data format, but an LZMA block may not; for other types the block's type must match
        // exactly.
        if (block.IsStreamed() && kind != kCompressionNone)
            repack = true;
        else if (compressionType == kCompressionLz4 ? (kind == kCompressionLzma || kind > kCompressionLz4HC) : kind != compressionType)
            repack = true;
    }
    // A source that does not state its size (legacy raw below format 2)
    // cannot be copied byte for byte: it is re-packed instead.
    if (m_Reader->GetHeader().m_FileSize <= 0)
        repack = true;

    if (repack)
    {
        // This sets how much RepackStep reads at a time; the writer still receives the caller's
        // own blockSize, even when it is 0.
        m_ChunkSize = blockSize != 0 ? blockSize : static_cast<uint32_t>(kChecksumPieceSize);
        m_Writer = TAVIX_NEW(ArchiveStorageWriter, kMemFile)();
        bool ok = m_Writer->Open(path, false, false);
        if (ok)
            ok = compressionType == kCompressionNone ? m_Writer->BeginStreamedBlock(kCompressionNone, 1)
                                                     : m_Writer->BeginBlock(compressionType, 1, blockSize);
        if (!ok)
        {
            // Clearing the pointer after a failure lets OpenOutput be called again and keeps
            // ProcessingStep from using a writer that did not open.
            TAVIX_DELETE(m_Writer, kMemFile);
            m_Writer = nullptr;
        }
        return ok;
    }

    m_CopyOutput = TAVIX_NEW(FileAccessor, kMemFile)();
    if (!m_CopyOutput->Open(path, kFilePermissionWrite, 0))
    {
        TAVIX_DELETE(m_CopyOutput, kMemFile);
        m_CopyOutput = nullptr;
        LogArchiveError("Unable to open archive file for writing: '%s'", path);
        return false;
    }
    // The total changes from uncompressed bytes to source file bytes, the unit in which CopyStep
    // counts.
    m_Total = static_cast<uint64_t>(m_Reader->GetHeader().m_FileSize);
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t* checksum)
{
    m_NoWait = true;
    m_InputSignal.Signal();
    if (m_WorkerStarted)
    {
        // With the worker gone, the final step can run on the calling thread without sharing the
        // state.
        m_Worker.WaitForExit(true);
        m_WorkerStarted = false;
    }
    if (m_Failed)
        return false;
    // A result of 1 is a failure too: no more input will come, so the archive is incomplete.
    if (ProcessingStep(true) != 0)
        return false;
    if (m_CopyOutput != nullptr)
    {
        if (!m_CopyOutput->Close())
        {
            LogArchiveError("Failed to close archive file after conversion");
            return false;
        }
        // Set on success alone; it covers the decoded data stream, not the bytes of the copied
        // file.
        if (checksum != nullptr)
            *checksum = Crc32End(m_CopyChecksum);
        return true;
    }
    if (m_Writer == nullptr || !m_Reader->IsDirectoryRead())
        return false;
    // Nodes are added last because the directory may become readable only after data has passed.
    // Their offsets refer to the uncompressed stream, so they stay valid under the new
    // compression.
    for (const ArchiveStorageNode& node : m_Reader->GetNodes())
        m_Writer->AddNode(node.path.c_str(), node.flags, node.offset, node.size);
    return m_Writer->Finish(checksum);
}

const ArchiveNodeList* ArchiveStorageConverter::GetNodes() const
{
    if (!m_HeaderParsed || !m_Reader->IsDirectoryRead())
        return nullptr;
    // The list belongs to the reader, so the pointer must not be used after the converter is
    // destroyed.
    return &m_Reader->GetNodes();
}

uint64_t ArchiveStorageConverter::GetSourceFileSize() const
{
    return m_HeaderParsed ? static_cast<uint64_t>(m_Reader->GetHeader().m_FileSize) : 0;
}

uint64_t ArchiveStorageConverter::GetExpectedSize() const
{
    if (!m_HeaderParsed)
        return 0;
    // Data counts at its uncompressed size, so a compressed output normally ends up smaller.
    return m_Reader->GetTotalUncompressedSize() + m_Reader->GetHeader().GetHeaderSize() + GetBlocksInfoSize(m_Reader->GetBlocks()) +
           GetDirectorySize(m_Reader->GetNodes());
}

float ArchiveStorageConverter::GetProgress() const
{
    // The test also prevents a division by zero. Both numbers share a unit that depends on the
    // mode; copying 300 of 1200 source bytes gives 0.25.
    if (!m_HeaderParsed || m_Total == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(m_Processed.load()) / static_cast<double>(m_Total.load()));
}

void ArchiveStorageConverter::SetPriority(int32_t priority)
{
    m_Worker.SetPriority(priority);
}
