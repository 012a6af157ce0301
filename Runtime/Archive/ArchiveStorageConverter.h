#pragma once
// ArchiveStorageConverter turns an archive that arrives piece by piece (a
// bundle being downloaded) into an archive file on disk while the data is
// still arriving. It buffers the input in a ring buffer, recognises the
// archive once its header and block table are present, asks its listener
// where to write (the listener calls OpenOutput), and then either copies the
// bytes unchanged (every block already has an accepted kind) or decodes the
// data stream and re-packs it with ArchiveStorageWriter.
//
// Feed results: 0 all data processed (threaded: accepted), 1 more input is
// needed, -1 failure. Finish returns the CRC-32 (Crc32.h) of the uncompressed
// data stream in both modes, so that the caller's check always applies.
//
// Threads: one producer calls Feed; with threaded on, a worker thread runs
// the processing, the listener's callbacks and the writer, and the producer
// waits while more than about 7 input blocks of 64 KiB are unprocessed.
// Finish and the destructor join the worker first. Not threaded: everything
// runs inside Feed on the caller's thread (and the input never blocks).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveStorageFormat.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class ArchiveStorageConverter;
class ArchiveStorageReader;
class ArchiveStorageWriter;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;

class IArchiveStorageConverterListener
{
public:
    // Header and block table are parsed; call OpenOutput here. False aborts.
    virtual bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
    // The directory is complete. False aborts.
    virtual bool OnDirectoryRead(ArchiveStorageConverter& converter) = 0;

protected:
    ~IArchiveStorageConverterListener() {}
};

class ArchiveStorageConverter
{
public:
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    int Feed(const void* bytes, uint64_t length);
    // Chooses copying or re-packing into compressionType with blockSize chunks.
    bool OpenOutput(const char* path, uint32_t compressionType, uint32_t blockSize);
    bool Finish(uint32_t* checksum);

    // The reader's nodes once its directory is read, else null.
    const ArchiveNodeList* GetNodes() const;
    uint64_t GetSourceFileSize() const;
    uint64_t GetExpectedSize() const;
    float GetProgress() const;
    void SetPriority(int32_t priority);

    bool IsCopying() const { return m_CopyOutput != nullptr; }

private:
    static void* WorkerEntry(void* self);
    void WorkerLoop();
    int ProcessingStep(bool final = false);
    int HeaderStep(bool final);
    int CopyStep();
    int RepackStep();
    void GiveBackInput(uint64_t position);

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Input;
    std::atomic<uint64_t> m_BytesReceived;
    uint64_t m_ReleasedUpTo;
    MemoryFile* m_InputFile;
    ArchiveStorageReader* m_Reader;
    uint64_t m_MetadataEnd;
    // After a reader could not be made yet, the input size to try again at.
    uint64_t m_RetryAt;
    std::atomic<uint64_t> m_Processed;
    std::atomic<uint64_t> m_Total;
    std::atomic<bool> m_HeaderParsed;
    bool m_DirectoryReported;
    FileAccessor* m_CopyOutput;
    ArchiveStorageWriter* m_Writer;
    std::vector<uint8_t> m_TransferBuffer;
    uint32_t m_ChunkSize;
    Thread m_Worker;
    std::atomic<bool> m_NoWait;
    Semaphore m_InputSignal;
    bool m_Threaded;
    std::atomic<bool> m_Failed;
    bool m_WorkerStarted;

    // Copy mode: the CRC comes from decoding what was copied.
    uint32_t m_CopyChecksum;
    uint64_t m_CopyChecksumDone;
    uint64_t m_ReaderInputEnd;
    std::vector<uint8_t> m_ChecksumBuffer;
};
