#pragma once
// The read-ahead window of a file cacher: a ring of a few large chunks of the
// file, each filled by one read command, kept ahead of a reader that goes
// through the file in order. While the reader decodes one object, the read
// thread is already copying the next objects' bytes, so a large array is a
// copy from a chunk that has arrived instead of a read of its own that the
// reader waits for.
//
// The window starts one chunk ahead and grows by a chunk each time the
// reader passes one (to kChunkCount - 1 chunks ahead), so a reader that jumps
// about costs at most one chunk of wasted reading per jump. Chunks start on
// block boundaries and hold whole blocks. A chunk whose read failed is never
// taken as data: the caller reads the range itself, as it would without the
// window (same bytes, same errors).
//
// Memory: kChunkCount chunks of about kChunkBytes, taken when the window
// starts and given back when it stops (the reader reaches the file's end,
// reads a block outside the window or a range behind it, the cacher ends).
// At most kMaxWindows windows exist in the process at once; a cacher that
// finds none free reads as it would without.
// Used by the one thread that reads through its cacher.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Files/AsyncReadManager.h"

class CacherReadService;

class FileReadAhead
{
public:
    enum { kChunkCount = 4, kChunkBytes = 128 * 1024, kMaxWindows = 4 };

    FileReadAhead(CacherReadService& service, const std::string& path, size_t fileSize, size_t blockSize);
    ~FileReadAhead();
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    bool IsActive() const { return m_Buffer != nullptr; }
    // Starts the window at the block holding position. False (nothing
    // started) when the file has no more than one block after position or
    // every window of the process is in use.
    bool Start(size_t position);
    // Waits for the chunks still being read and gives the memory back.
    void Stop();

    // The reader has come to position (not behind the window): chunks
    // wholly before its block are refilled further on, up to the current
    // distance ahead. A position past the window moves the window there.
    void Advance(size_t position);
    // The bytes from position on that the window has requested (0 when
    // position lies outside it).
    size_t CoveredFrom(size_t position) const
    {
        return IsActive() && m_Count > 0 && position >= GetBegin() && position < m_End ? m_End - position : 0;
    }
    bool Covers(size_t position, size_t size) const { return size > 0 && CoveredFrom(position) >= size; }
    // Copies a covered range, waiting for its chunks. False when a chunk's
    // read failed: nothing is taken, the window stops.
    bool Copy(void* destination, size_t position, size_t size);
    // The file offsets of the first requested byte and after the last.
    size_t GetBegin() const { return m_Count > 0 ? m_Chunks[m_First].offset : m_End; }
    size_t GetEnd() const { return m_End; }

private:
    struct Chunk
    {
        uint8_t* buffer = nullptr;
        size_t offset = 0;
        AsyncReadCommand command;
    };
    size_t BlockStart(size_t position) const { return position - position % m_BlockSize; }
    Chunk& ChunkAt(int i) { return m_Chunks[(m_First + i) % kChunkCount]; }
    // Requests chunks at the end until the window reaches position + the
    // distance ahead (or the file's end, or the ring is full).
    void FillTo(size_t position);
    void WaitAll();

    CacherReadService& m_Service;
    size_t m_FileSize;
    size_t m_BlockSize;
    size_t m_ChunkSize;
    uint8_t* m_Buffer = nullptr;
    Chunk m_Chunks[kChunkCount];
    int m_First = 0;
    int m_Count = 0;
    int m_ChunksAhead = 1;
    size_t m_End = 0;

    static std::atomic<int> s_Windows;
};
