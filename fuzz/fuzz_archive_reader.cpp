// Fuzzes opening an archive from untrusted bytes and reading its data stream:
// header, blocks info, directory, every variant, the block cache and the
// streamed windows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveStorageFormat.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStream.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "fuzz/ArchiveFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeArchiveFuzzing();
    {
        MemoryArchiveStream stream(data, size);
        IsArchiveFile(stream);
    }

    ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    const FileEntry entry = CreateMemoryFileEntry(kMemFile, kFilePermissionRead, const_cast<uint8_t*>(data), size, false);
    if (reader->Initialize(entry) == 0)
    {
        std::vector<uint8_t> buffer(1 << 18);
        uint64_t got = 0;
        const uint64_t total = reader->GetTotalUncompressedSize();
        // The whole stream front to back in windows (finds a legacy directory).
        for (uint64_t at = 0; at < total && at < (1u << 20);)
        {
            if (!reader->Read(at, buffer.size(), buffer.data(), &got) || got == 0)
                break;
            at += got;
        }
        // Each node, and a read that moves backwards inside it.
        for (const ArchiveStorageNode& node : reader->GetNodes())
        {
            const uint64_t length = node.size < int64_t(buffer.size()) ? uint64_t(node.size) : buffer.size();
            reader->Read(uint64_t(node.offset), length, buffer.data(), &got);
            if (length > 2)
                reader->Read(uint64_t(node.offset) + length / 2, length / 2, buffer.data(), &got);
            reader->Read(uint64_t(node.offset), 1, buffer.data(), &got);
        }
        reader->CloseFile();
    }
    reader->Release();
    return 0;
}
