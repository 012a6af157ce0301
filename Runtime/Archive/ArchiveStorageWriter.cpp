/*
 * Turns caller data into archive blocks and keeps the running totals from which the directory and
 * header are built. AddData either gathers bytes into chunks for WriteChunk or hands them straight
 * to WriteStreamPiece; both feed the checksum and extend the block list in file order. The two
 * ways share m_CurrentBlock, m_Compressor and m_OutputBuffer, so one block is ended before the
 * next begins. The header is written last, over room reserved earlier, because its sizes are known
 * only then.
 */
#include "Runtime/Archive/ArchiveStorageWriter.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveLog.h"
#include "Runtime/Archive/ArchiveStream.h"
#include "Runtime/Archive/FileAccessorStream.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Utilities/Crc32.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
constexpr uint64_t kStreamOutputSize = 0x20000;
constexpr uint64_t kCopyPieceSize = 0x8000;
// One chunk must fit the LZ4 block compressor and the u32 block record.
constexpr uint64_t kMaxChunkSize = 0x7E000000;
constexpr int kDefaultLevel = 5;

const char* const kBeginBlockMessage = "BeginBlock must be called before adding any data to the archive '%s'!";

std::string TemporaryPath(const std::string& path)
{
    return path + ".tmp";
}
} // namespace

ArchiveStorageWriter::ArchiveStorageWriter()
    : m_File(nullptr)
    , m_DataBytesWritten(0)
    , m_DataBytesTaken(0)
    , m_Checksum(Crc32Begin())
    , m_Level(kDefaultLevel)
    , m_BlockSize(0)
    , m_Compressor(nullptr)
    , m_StreamState(nullptr)
    , m_BlockOpen(false)
{
    memset(m_Hash, 0, sizeof(m_Hash));
}

ArchiveStorageWriter::~ArchiveStorageWriter()
{
    DestroyCompressor();
    CloseFile();
}

void ArchiveStorageWriter::DestroyCompressor()
{
    // The state is released through the compressor that made it, so this has to come before the
    // compressor itself goes. Both pointers end up null, which lets BeginBlockInternal start
    // afresh.
    if (m_Compressor != nullptr && m_StreamState != nullptr)
        m_Compressor->DestroyStreamState(m_StreamState);
    m_StreamState = nullptr;
    ::DestroyCompressor(m_Compressor, kMemFile);
    m_Compressor = nullptr;
}

void ArchiveStorageWriter::CloseFile()
{
    if (m_File != nullptr)
        TAVIX_DELETE(m_File, kMemFile);
    m_File = nullptr;
}

bool ArchiveStorageWriter::Open(const char* path, bool blocksInfoAfterHeader, bool webCompatible)
{
    m_Path = path != nullptr ? path : "";
    m_NodeNames.clear();
    m_Nodes.clear();
    m_Blocks.clear();
    m_DataBytesWritten = 0;
    m_DataBytesTaken = 0;
    memset(m_Hash, 0, sizeof(m_Hash));
    m_Checksum = Crc32Begin();
    // A fresh header keeps flags of an earlier archive from surviving. FinishInternal reads the
    // flag set next to tell which layout was chosen.
    m_Header = ArchiveStorageHeader();
    m_Header.m_Flags = blocksInfoAfterHeader ? 0u : uint32_t(kArchiveBlocksInfoAtTheEnd);
    if (webCompatible)
        m_Header.SetWebCompatible();

    // The temporary file gets no header: it holds the bare data from offset 0, so FinishInternal
    // can copy all of it and compare the count with m_DataBytesWritten.
    const std::string target = blocksInfoAfterHeader ? TemporaryPath(m_Path) : m_Path;
    CloseFile();
    m_File = TAVIX_NEW(FileAccessor, kMemFile)();
    if (!m_File->Open(target.c_str(), kFilePermissionWrite, 0))
    {
        LogArchiveError("Unable to open archive file for writing: '%s'", target.c_str());
        CloseFile();
        return false;
    }
    if (!blocksInfoAfterHeader)
    {
        // Puts the first data byte right behind the room for the header. GetHeaderSize must give
        // the same value in FinishInternal, or the header would overrun the data or leave a gap.
        if (!m_File->SetFileLength(m_Header.GetHeaderSize()) || !m_File->Seek(0, kFileOriginEnd))
        {
            LogArchiveError("Unable to reserve header in the archive file: '%s'", m_Path.c_str());
            return false;
        }
    }
    return true;
}

bool ArchiveStorageWriter::BeginBlock(uint32_t compressionType, int level, uint64_t blockSize)
{
    return BeginBlockInternal(false, compressionType, level, blockSize);
}

bool ArchiveStorageWriter::BeginStreamedBlock(uint32_t compressionType, int level)
{
    return BeginBlockInternal(true, compressionType, level, UINT32_MAX);
}

bool ArchiveStorageWriter::BeginBlockInternal(bool streamed, uint32_t compressionType, int level, uint64_t blockSize)
{
    // Flushes what the previous block still holds while its compressor, level and flags are in
    // force. The input buffer is cleared further down, and unwritten data would be lost there.
    if (m_BlockOpen && !EndBlock(true))
        return false;
    if (compressionType > kCompressionTypeMask)
        return false;
    // A chunk of 0 bytes would never fill; one above the codec's limit
    // would not fit the 32-bit block record.
    if (!streamed && (blockSize == 0 || blockSize > kMaxChunkSize))
    {
        LogArchiveError("Invalid block size %llu for the archive '%s'", static_cast<unsigned long long>(blockSize), m_Path.c_str());
        return false;
    }

    // Reuses the compressor when the kind is unchanged. A streamed block also needs a new stream
    // state; if that cannot be made, the state is dropped and tried once more below. A change of
    // kind drops the compressor too, and for kCompressionNone it then stays null, which tells the
    // write methods to store the bytes.
    if (m_Compressor != nullptr)
    {
        bool keep = m_Compressor->GetCompressionType() == compressionType;
        if (keep && streamed)
        {
            if (m_StreamState != nullptr)
            {
                m_Compressor->DestroyStreamState(m_StreamState);
                m_StreamState = nullptr;
            }
            keep = m_Compressor->CreateStreamState(&m_StreamState, level);
        }
        if (!keep)
        {
            if (m_StreamState != nullptr)
                m_Compressor->DestroyStreamState(m_StreamState);
            m_StreamState = nullptr;
            if (m_Compressor->GetCompressionType() != compressionType)
                DestroyCompressor();
        }
    }
    m_Level = level;
    m_BlockSize = blockSize;
    if (compressionType != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(compressionType, kMemFile);
        if (m_Compressor == nullptr)
            return false;
    }
    if (streamed && m_StreamState == nullptr && m_Compressor != nullptr)
    {
        if (!m_Compressor->CreateStreamState(&m_StreamState, level))
            return false;
    }
    // Holds the running totals of a streamed block; in a chunked one it is the template for the
    // flags of each chunk.
    m_CurrentBlock = ArchiveStorageBlock();
    m_CurrentBlock.flags = static_cast<uint16_t>((streamed ? kArchiveBlockStreamed : 0) | compressionType);
    m_InputBuffer.clear();
    m_BlockOpen = true;
    return true;
}

bool ArchiveStorageWriter::WriteToFile(const void* data, uint64_t length)
{
    uint64_t written = 0;
    // A short write counts as failure, because the block sizes and the size check in
    // FinishInternal depend on exact byte counts.
    return m_File != nullptr && m_File->Write(length, data, &written) && written == length;
}

bool ArchiveStorageWriter::AddData(const void* data, uint64_t length)
{
    if (!m_BlockOpen)
    {
        LogArchiveError(kBeginBlockMessage, m_Path.c_str());
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (m_CurrentBlock.IsStreamed())
    {
        if (!m_InputBuffer.empty())
        {
            LogArchiveError("Compression buffer must not be used for the streamed block!");
            return false;
        }
        // One streamed block holds less than 4 GiB: its sizes are 32-bit.
        if (uint64_t(m_CurrentBlock.uncompressedSize) + length > UINT32_MAX)
        {
            LogArchiveError("Streamed block of the archive '%s' would exceed 4 GiB!", m_Path.c_str());
            return false;
        }
        return WriteStreamPiece(bytes, length, false);
    }

    uint64_t remaining = length;
    // Fills chunks step by step. With a block size of 100, 30 bytes gathered and 250 coming in,
    // the first turn takes 70 and writes the full chunk, the second writes 100 directly, and the
    // third leaves 80 in the buffer for the next call or EndBlock.
    while (remaining > 0)
    {
        // The buffer is emptied as soon as it is full, so gathered stays below m_BlockSize, take
        // is at least 1 and the loop moves on.
        const uint64_t gathered = m_InputBuffer.size();
        const uint64_t take = remaining < m_BlockSize - gathered ? remaining : m_BlockSize - gathered;
        if (gathered == 0 && take == m_BlockSize)
        {
            // A whole chunk straight from the caller's memory.
            if (!WriteChunk(bytes, take))
                return false;
        }
        else
        {
            m_InputBuffer.insert(m_InputBuffer.end(), bytes, bytes + take);
            if (m_InputBuffer.size() == m_BlockSize)
            {
                const bool ok = WriteChunk(m_InputBuffer.data(), m_InputBuffer.size());
                m_InputBuffer.clear();
                if (!ok)
                    return false;
            }
        }
        bytes += take;
        remaining -= take;
    }
    return true;
}

bool ArchiveStorageWriter::WriteChunk(const uint8_t* data, uint64_t length)
{
    // EndBlock comes here with an empty buffer when the data ended on a chunk boundary; no block
    // of 0 bytes is recorded then.
    if (length == 0)
        return true;
    // Summed before compression, so the checksum does not depend on kind, level or block size.
    m_Checksum = Crc32Update(m_Checksum, data, length);
    m_DataBytesTaken += length;

    const uint8_t* out = data;
    uint64_t outLength = length;
    uint32_t kind = kCompressionNone;
    if (m_Compressor != nullptr)
    {
        if (m_OutputBuffer.size() < length)
            m_OutputBuffer.resize(length);
        // Goes in as the room available and comes back as the size produced. A 1000-byte chunk
        // packed to 700 is written as 700 bytes with the codec's kind; one that fails or ends at
        // 1000 is stored raw, with both sizes 1000.
        uint32_t packed = static_cast<uint32_t>(length);
        if (m_Compressor->Compress(data, static_cast<uint32_t>(length), m_OutputBuffer.data(), &packed, m_Level) && packed < length)
        {
            out = m_OutputBuffer.data();
            outLength = packed;
            kind = m_Compressor->GetCompressionType();
        }
    }
    if (!WriteToFile(out, outLength))
    {
        LogArchiveError("Failed to write compressed chunk to the archive '%s'!", m_Path.c_str());
        return false;
    }
    m_DataBytesWritten += outLength;
    ArchiveStorageBlock block;
    block.uncompressedSize = static_cast<uint32_t>(length);
    block.compressedSize = static_cast<uint32_t>(outLength);
    block.flags = static_cast<uint16_t>((m_CurrentBlock.flags & ~kArchiveBlockCompressionTypeMask) | kind);
    m_Blocks.push_back(block);
    m_CurrentBlock.uncompressedSize = 0;
    m_CurrentBlock.compressedSize = 0;
    return true;
}

// AddData calls this with data and final false; EndBlock calls it with no data and final true,
// which flushes the codec and records the block.
bool ArchiveStorageWriter::WriteStreamPiece(const uint8_t* data, uint64_t length, bool final)
{
    if (length > 0)
    {
        m_Checksum = Crc32Update(m_Checksum, data, length);
        m_DataBytesTaken += length;
    }
    uint64_t produced = 0;
    if (m_Compressor != nullptr)
    {
        if (m_OutputBuffer.size() < kStreamOutputSize)
            m_OutputBuffer.resize(kStreamOutputSize);
        uint64_t consumedTotal = 0;
        // Each turn offers what is left and writes what came out. Without final the loop stops
        // once the input is consumed. With it, the loop goes on until a call takes nothing and
        // yields nothing, because the codec may hold more output than one buffer fits.
        for (;;)
        {
            const uint64_t left = length - consumedTotal;
            // Offers at most 0x7FFFFFFF bytes at a time. Of 3 GiB, the first call offers
            // 2147483647; if all are used, 1073741825 remain for the second.
            uint32_t inSize = static_cast<uint32_t>(left < 0x7FFFFFFF ? left : 0x7FFFFFFF);
            uint32_t outSize = static_cast<uint32_t>(kStreamOutputSize);
            // The end is signalled only when this offer covers everything left, so the codec is
            // not told to close the stream early.
            const bool last = final && left == inSize;
            if (!m_Compressor->CompressStream(m_StreamState, left > 0 ? data + consumedTotal : nullptr, &inSize,
                                              m_OutputBuffer.data(), &outSize, last))
            {
                LogArchiveError("Failed to compress stream when creating archive '%s'!", m_Path.c_str());
                return false;
            }
            if (outSize > 0 && !WriteToFile(m_OutputBuffer.data(), outSize))
            {
                LogArchiveError("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
                return false;
            }
            consumedTotal += inSize;
            produced += outSize;
            if (consumedTotal < length)
                continue;
            if (!final || (inSize == 0 && outSize == 0))
                break;
        }
    }
    else if (length > 0)
    {
        if (!WriteToFile(data, length))
        {
            LogArchiveError("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
            return false;
        }
        produced = length;
    }
    m_DataBytesWritten += produced;
    m_CurrentBlock.uncompressedSize += static_cast<uint32_t>(length);
    m_CurrentBlock.compressedSize += static_cast<uint32_t>(produced);
    // The whole streamed block becomes one record, and only once it ends; one that received no
    // data adds none.
    if (final && m_CurrentBlock.uncompressedSize > 0)
    {
        m_Blocks.push_back(m_CurrentBlock);
        m_CurrentBlock.uncompressedSize = 0;
        m_CurrentBlock.compressedSize = 0;
    }
    return true;
}

// Flushes the open block but leaves m_BlockOpen set: BeginBlockInternal goes on to replace the
// block, and FinishInternal clears the flag itself.
bool ArchiveStorageWriter::EndBlock(bool final)
{
    if (!m_BlockOpen)
    {
        LogArchiveError(kBeginBlockMessage, m_Path.c_str());
        return false;
    }
    if (m_CurrentBlock.IsStreamed())
        return WriteStreamPiece(nullptr, 0, final);
    const bool ok = WriteChunk(m_InputBuffer.data(), m_InputBuffer.size());
    m_InputBuffer.clear();
    return ok;
}

bool ArchiveStorageWriter::AddNode(const char* path, uint32_t flags, int64_t offset, int64_t size)
{
    const std::string name = path != nullptr ? path : "";
    if (!m_NodeNames.emplace(name, m_Nodes.size()).second)
    {
        LogArchiveError("Node '%s' already exists in the archive", name.c_str());
        return false;
    }
    // Comparing with INT64_MAX - size avoids a sum that could overflow; size is known to be
    // non-negative by then.
    if (offset < 0 || size < 0 || offset > INT64_MAX - size)
    {
        LogArchiveError("Node '%s' has no valid range in the archive", name.c_str());
        return false;
    }
    const int64_t end = offset + size;
    for (const ArchiveStorageNode& node : m_Nodes)
    {
        // Ranges are half-open, so neighbours may touch. Beside a node at 0 of size 100, offset
        // 100 with size 50 passes, as 100 < 100 is false, while offset 90 with size 20 is refused:
        // 0 < 110 and 90 < 100.
        if (node.offset < end && offset < node.offset + node.size)
        {
            LogArchiveError("Node '%s' overlaps with existing node '%s' in the archive", name.c_str(), node.path.c_str());
            return false;
        }
    }
    ArchiveStorageNode node;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path = name;
    m_Nodes.push_back(node);
    return true;
}

bool ArchiveStorageWriter::Finish(uint32_t* checksum)
{
    if (!FinishInternal())
        return false;
    if (checksum != nullptr)
        *checksum = Crc32End(m_Checksum);
    return true;
}

bool ArchiveStorageWriter::FinishInternal()
{
    const char* path = m_Path.c_str();
    if (!EndBlock(true))
    {
        LogArchiveError("Unable to process final block of to archive file: '%s'", path);
        return false;
    }
    const bool infoAfterHeader = (m_Header.m_Flags & kArchiveBlocksInfoAtTheEnd) == 0;
    if (infoAfterHeader)
    {
        // Closed explicitly so that a failure shows up here, before the data is read back through
        // a second accessor.
        if (m_File == nullptr || !m_File->Close())
        {
            LogArchiveError("Failed to close temporary archive file: '%s'", path);
            return false;
        }
        CloseFile();
        m_File = TAVIX_NEW(FileAccessor, kMemFile)();
        if (!m_File->Open(path, kFilePermissionWrite, 0))
        {
            LogArchiveError("Unable to open final archive file for writing: %s", path);
            return false;
        }
        if (!m_File->SetFileLength(m_Header.GetHeaderSize()) || !m_File->Seek(0, kFileOriginEnd))
        {
            LogArchiveError("Unable to reserve header in the archive file: '%s'", path);
            return false;
        }
    }
    if (m_File == nullptr)
    {
        LogArchiveError("Unable to write directory to archive file: '%s'", path);
        return false;
    }

    // The blocks-info region with the directory. An LZ4HC compressor would be
    // offered it, but none exists, so it is always written uncompressed.
    MemoryArchiveStream region;
    // Lands after the data in one layout and directly after the reserved header in the other,
    // since m_File stands at its end in both.
    if (!WriteBlocksInfo(region, m_Hash, m_Blocks) || !WriteDirectory(region, m_Nodes) ||
        !WriteToFile(region.GetBuffer().data(), region.GetBuffer().size()))
    {
        LogArchiveError("Unable to write directory to archive file: '%s'", path);
        return false;
    }
    const uint64_t regionSize = region.GetBuffer().size();
    if (regionSize > UINT32_MAX)
    {
        LogArchiveError("Unable to write directory to archive file: '%s'", path);
        return false;
    }
    // Clears the low seven flag bits before marking the directory as part of the region. The two
    // sizes are equal because the region is stored uncompressed.
    m_Header.m_Flags = (m_Header.m_Flags & ~0x7Fu) | kArchiveBlocksAndDirectoryInfoCombined;
    m_Header.m_CompressedBlocksInfoSize = static_cast<uint32_t>(regionSize);
    m_Header.m_UncompressedBlocksInfoSize = static_cast<uint32_t>(regionSize);
    m_Header.m_FileSize = static_cast<int64_t>(regionSize + m_Header.GetHeaderSize() + m_DataBytesWritten);

    if (infoAfterHeader)
    {
        const std::string temporary = TemporaryPath(m_Path);
        FileAccessor source;
        if (!source.Open(temporary.c_str(), kFilePermissionRead, 0))
        {
            LogArchiveError("Unable to open temporary archive file for reading: '%s'", path);
            return false;
        }
        std::vector<uint8_t> piece(kCopyPieceSize);
        uint64_t copied = 0;
        // Read and write errors just end the loop; the comparison afterwards catches both. 80000
        // bytes go over as 32768, 32768 and 14464, then a read of 0 stops it.
        for (;;)
        {
            uint64_t got = 0;
            if (!source.Read(piece.size(), piece.data(), &got) || got == 0)
                break;
            if (!WriteToFile(piece.data(), got))
                break;
            copied += got;
        }
        if (copied != m_DataBytesWritten)
        {
            LogArchiveError("Copying data failed when creating archive file: '%s'", path);
            return false;
        }
        // The temporary file is deleted only after the counts match, and closed first because some
        // platforms refuse to delete an open file.
        source.Close();
        GetFileSystem()->DeletePath(temporary.c_str(), false);
    }

    if (!m_File->Seek(0, kFileOriginBegin))
    {
        LogArchiveError("Unable to seek archive file: '%s'", path);
        return false;
    }
    FileAccessorStream headerStream(*m_File);
    if (!m_Header.Write(headerStream))
    {
        LogArchiveError("Unable to write header to archive file: '%s'", path);
        return false;
    }
    const uint64_t expected = m_Header.GetHeaderSize() + m_DataBytesWritten + regionSize;
    const uint64_t actual = m_File->Size();
    if (actual != expected)
    {
        LogArchiveError("Mismatching archive size: '%s'. Expected %llu, got %llu", path, static_cast<unsigned long long>(expected),
                        static_cast<unsigned long long>(actual));
        return false;
    }
    if (!m_File->Close())
    {
        LogArchiveError("Failed to close archive file: '%s'", path);
        return false;
    }
    CloseFile();
    // Further AddData or Finish calls are refused until a new block begins.
    m_BlockOpen = false;
    return true;
}
