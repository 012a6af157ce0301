// Fuzzes the converter: untrusted bytes fed in pieces (the first byte picks
// the piece size and the requested kind), header recognition, the copy and
// re-pack paths and the writer behind them.

#include <cstddef>
#include <cstdint>

#include "Runtime/Archive/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "fuzz/ArchiveFuzzSupport.h"

namespace
{
const char* const kOutputPath = "mem:/fuzz/__data";

class Listener : public IArchiveStorageConverterListener
{
public:
    explicit Listener(uint32_t kind) : m_Kind(kind) {}
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        // Sources announcing more than this are not worth the fuzzer's time.
        if (converter.GetExpectedSize() > (64u << 20))
            return false;
        return converter.OpenOutput(kOutputPath, m_Kind, 0x20000);
    }
    bool OnDirectoryRead(ArchiveStorageConverter&) override { return true; }

private:
    uint32_t m_Kind;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeArchiveFuzzing();
    if (size < 1)
        return 0;
    const size_t piece = 1 + (data[0] & 0x7F) * 37;
    const uint32_t kind = (data[0] & 0x80) ? 0 : 2;
    ++data;
    --size;
    {
        Listener listener(kind);
        ArchiveStorageConverter converter(&listener, false);
        int result = 1;
        for (size_t at = 0; at < size && result >= 0; at += piece)
            result = converter.Feed(data + at, piece < size - at ? piece : size - at);
        uint32_t crc = 0;
        if (result >= 0)
            converter.Finish(&crc);
        converter.GetProgress();
    }
    DeleteFileOrDirectory(kOutputPath);
    return 0;
}
