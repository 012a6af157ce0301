#pragma once
// ArchiveStorageWriter produces a current-layout archive file from blocks of
// data and a list of nodes:
//
//   Open(path, blocksInfoAfterHeader, webCompatible)
//   { BeginBlock(kind, level, blockSize) | BeginStreamedBlock(kind, level), AddData... }...
//   AddNode(path, flags, offset, size)...   (any time after Open)
//   Finish(&crc)
//
// A chunked block cuts the data into chunks of blockSize bytes, each one
// block of the archive, compressed on its own (stored as kind 0 when it does
// not shrink). A streamed block is one block written as it comes; only kind 0
// (stored) has a stream encoder. Node offsets refer to the uncompressed data
// stream, the concatenation of every AddData. Finish writes the blocks-info
// region (uncompressed, with the directory) and the header, and returns the
// CRC-32 (Crc32.h) of the uncompressed data.
//
// Layouts: blocksInfoAfterHeader false: [header][data][blocks info], written
// straight to the path; true: [header][blocks info][data], the data gathered
// in "<path>.tmp" and copied at Finish.
//
// Every failure is logged (mode error) and answered with false; the file
// stays as written so far. One thread at a time; no lock.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveStorageFormat.h"

class FileAccessor;
class ICompressor;

class ArchiveStorageWriter
{
public:
    ArchiveStorageWriter();
    ~ArchiveStorageWriter();
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;

    bool Open(const char* path, bool blocksInfoAfterHeader, bool webCompatible);
    // blockSize: the largest uncompressed size of one chunk (1 to 0x7E000000).
    bool BeginBlock(uint32_t compressionType, int level, uint64_t blockSize);
    bool BeginStreamedBlock(uint32_t compressionType, int level);
    bool AddData(const void* data, uint64_t length);
    bool AddNode(const char* path, uint32_t flags, int64_t offset, int64_t size);
    bool Finish(uint32_t* checksum);

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const ArchiveBlockList& GetBlocks() const { return m_Blocks; }
    const ArchiveNodeList& GetNodes() const { return m_Nodes; }

private:
    bool BeginBlockInternal(bool streamed, uint32_t compressionType, int level, uint64_t blockSize);
    bool EndBlock(bool final);
    bool WriteChunk(const uint8_t* data, uint64_t length);
    bool WriteStreamPiece(const uint8_t* data, uint64_t length, bool final);
    bool WriteToFile(const void* data, uint64_t length);
    bool FinishInternal();
    void CloseFile();
    void DestroyCompressor();

    std::string m_Path;
    FileAccessor* m_File;
    std::map<std::string, size_t> m_NodeNames;
    ArchiveStorageHeader m_Header;
    uint8_t m_Hash[kArchiveHashSize];
    ArchiveBlockList m_Blocks;
    ArchiveNodeList m_Nodes;
    uint64_t m_DataBytesWritten;
    uint64_t m_DataBytesTaken;
    uint32_t m_Checksum;
    int m_Level;
    uint64_t m_BlockSize;
    ICompressor* m_Compressor;
    void* m_StreamState;
    std::vector<uint8_t> m_InputBuffer;
    std::vector<uint8_t> m_OutputBuffer;
    ArchiveStorageBlock m_CurrentBlock;
    bool m_BlockOpen;
};
