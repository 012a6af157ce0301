// The file cacher and its read-ahead window under any order of reads: block
// locks, direct reads with and without a block locked (inside an object or
// not), whole object reads through a cached reader, over a file cut short
// after it was opened. Whatever the order, a read answers what the file
// holds: the bytes when it succeeds, and it fails exactly when it reaches
// past what can still be read.
// Input: block size byte, file length (u16, in 64-byte units), readable
// length (u16, in the same units; 0xFFFF = all), then ops of 7 bytes: kind,
// position (u24), size (u24), both reduced to the file (little-endian).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"

namespace
{
const size_t kMaxFileSize = size_t(3) << 20;

// The file's bytes, made once: a file of any length is a prefix.
const uint8_t* Content()
{
    static std::vector<uint8_t> s_Bytes = [] {
        std::vector<uint8_t> bytes(kMaxFileSize);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 13 + i / 4093);
        return bytes;
    }();
    return s_Bytes.data();
}

class MemoryReadService : public CacherReadService
{
public:
    MemoryReadService(size_t fileSize, size_t readable) : m_FileSize(fileSize), m_Readable(readable) {}
    void Request(AsyncReadCommand& command) override
    {
        const bool ok = command.offset + command.size <= m_Readable;
        if (ok)
            std::memcpy(command.buffer, Content() + command.offset, command.size);
        command.state.store(ok ? kAsyncReadDone : kAsyncReadFailed);
    }
    void Wait(AsyncReadCommand&) override {}
    void CloseFile(const char*) override {}
    bool GetFileLength(const char*, size_t& length) override
    {
        length = m_FileSize;
        return true;
    }

private:
    size_t m_FileSize;
    size_t m_Readable;
};

// The bytes equal the file's at position.
bool SameAsFile(const uint8_t* bytes, size_t position, size_t size)
{
    return size == 0 || std::memcmp(bytes, Content() + position, size) == 0;
}

uint32_t Read24(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const size_t blockSize = 64 + size_t(data[0]) * 96;
    const size_t fileSize = size_t(data[1] | data[2] << 8) * 64 % kMaxFileSize;
    const uint16_t readableUnits = uint16_t(data[3] | data[4] << 8);
    const size_t readable = readableUnits == 0xFFFF ? fileSize : std::min<size_t>(fileSize, size_t(readableUnits) * 64);
    MemoryReadService service(fileSize, readable);
    FileCacherRead cacher("fuzz", blockSize, service);
    std::vector<uint8_t> out;
    for (size_t at = 5; at + 7 <= size; at += 7)
    {
        const uint8_t kind = data[at] % 3;
        const size_t position = fileSize == 0 ? 0 : Read24(data + at + 1) % fileSize;
        const size_t length = Read24(data + at + 4) % (fileSize - position + 1);
        const bool readableRange = length == 0 || position + length <= readable;
        out.assign(length, 0xEE);
        if (kind == 2)
        {
            // Not inside an object (a header read).
            const bool ok = cacher.DirectRead(out.data(), position, length);
            Check(ok == readableRange);
            Check(!ok || SameAsFile(out.data(), position, length));
            continue;
        }
        if (kind == 1)
        {
            // A block and a direct read inside it, as a reader in an object.
            const int32_t block = int32_t(position / blockSize);
            uint8_t* begin;
            uint8_t* end;
            const bool locked = cacher.LockCacheBlock(block, &begin, &end);
            const size_t blockEnd = std::min(fileSize, (size_t(block) + 1) * blockSize);
            Check(locked == (blockEnd <= readable));
            const size_t blockStart = size_t(block) * blockSize;
            Check(!locked || (size_t(end - begin) == blockEnd - blockStart && SameAsFile(begin, blockStart, blockEnd - blockStart)));
            const bool ok = cacher.DirectRead(out.data(), position, length);
            Check(ok == readableRange);
            Check(!ok || SameAsFile(out.data(), position, length));
            if (locked)
            {
                // The locked block stays intact while the window moves.
                Check(SameAsFile(begin, blockStart, blockEnd - blockStart));
                cacher.UnlockCacheBlock(block);
            }
            continue;
        }
        if (length == 0)
            continue;
        CachedReader reader;
        reader.InitRead(cacher, position, length);
        reader.Read(out.data(), length);
        reader.End();
        Check(reader.IsOutOfBounds() || SameAsFile(out.data(), position, length));
        Check(!reader.IsOutOfBounds() || readable < fileSize);
    }
    return 0;
}
