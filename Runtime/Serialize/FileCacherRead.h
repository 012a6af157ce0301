#pragma once
// The block source of serialized files: two cache blocks over a file, each
// filled by a read command, and read-ahead of the block after the one being
// locked (or after a direct read's range) whenever the other slot is idle, so
// sequential reading overlaps file input with decoding. Shared by every read
// of one file, by one thread at a time.
//
// A large read in the middle of an object (a direct read while a block is
// locked: the array of a big object) also starts a read-ahead window
// (FileReadAhead) after its range: while it lasts, blocks and direct reads
// inside it are copied from its chunks, and the read thread keeps filling
// the chunks ahead of the reader.
//
// The commands go through a CacherReadService: by default the asynchronous
// read thread when it exists (GetDefaultCacherReadService), else a service
// that reads on the calling thread; tests may record them instead.

#include <string>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/FileReadAhead.h"

class CacherReadService
{
public:
    virtual ~CacherReadService() {}
    // Starts the read (status kAsyncReadQueued); a service may complete it
    // at once.
    virtual void Request(AsyncReadCommand& command) = 0;
    // Returns when the command is no longer queued.
    virtual void Wait(AsyncReadCommand& command) = 0;
    // Closes whatever the service keeps open for the path.
    virtual void CloseFile(const char* path) = 0;
    // The length of the file, false when it cannot be opened.
    virtual bool GetFileLength(const char* path, size_t& length) = 0;
};

// Reads on the calling thread with POSIX reads (local paths only).
CacherReadService& GetSynchronousCacherReadService();
// The asynchronous read thread when it has been created, else the
// synchronous service.
CacherReadService& GetDefaultCacherReadService();

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const char* path, size_t blockSize);
    FileCacherRead(const char* path, size_t blockSize, CacherReadService& service);
    ~FileCacherRead() override;

    bool DirectRead(void* destination, size_t position, size_t size) override;
    bool LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t block) override;
    size_t GetCacheSize() const override { return m_CacheSize; }
    const char* GetPathName() const override { return m_Path.c_str(); }
    size_t GetFileLength() const override { return m_FileSize; }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int32_t block = -1;
        bool locked = false;
        AsyncReadCommand command;
    };
    bool IsPending(const Slot& slot) const { return slot.command.GetStatus() == kAsyncReadQueued; }
    void RequestBlock(int slot, int32_t block);
    // Starts reading the block into an idle slot unless a slot holds it or
    // none is idle (or it lies past the end).
    void ReadAhead(int32_t block);
    // Waits for the slot's read; false (the slot emptied) when it failed.
    bool FinishCommand(Slot& slot);
    // Fills the slot with the block from the read-ahead window when the
    // window holds it; false when it does not (or its read failed).
    bool TakeFromReadAhead(int slot, int32_t block);
    // Reads a range through the direct command and waits for it.
    bool ReadDirect(void* destination, size_t position, size_t size);
    bool InReadAhead(int32_t block) const;

    std::string m_Path;
    size_t m_FileSize;
    size_t m_CacheSize;
    CacherReadService& m_Service;
    Slot m_Slots[2];
    AsyncReadCommand m_DirectCommand;
    FileReadAhead m_ReadAhead;
};
