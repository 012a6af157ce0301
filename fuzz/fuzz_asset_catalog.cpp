// Fuzzes "res:" files: the input's first line is the path, the rest a
// sequence of reads and seeks on it (one selector byte, then an 8-byte
// value each). Whatever opens must read exactly the catalog file's bytes
// from the position the operations imply; nothing outside the catalog
// folder opens.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Runtime/VirtualFileSystem/AssetCatalogFileSystem.h"

namespace
{
// Empty until MakeCatalog has run, which is how the entry point knows to build the catalog once
// and reuse it for later inputs.
std::string s_Folder;
std::string s_Root;

void RemoveCatalog()
{
    std::error_code error;
    // The error_code overload reports failure without throwing, since this runs during process
    // exit.
    std::filesystem::remove_all(s_Root, error);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A catalog of three assets and a folder, beside a file that must never open.
void MakeCatalog()
{
    char pattern[] = "/tmp/tavix_fuzz_catalog_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        std::abort();
    const std::string root = pattern;
    s_Root = root;
    // Registered after s_Root was constructed, so the handler runs before that string is
    // destroyed.
    std::atexit(&RemoveCatalog);
    s_Folder = root + "/AssetCatalog";
    mkdir(s_Folder.c_str(), 0755);
    mkdir((s_Folder + "/sub").c_str(), 0755);
    std::string bytes;
    // Each byte equals its index, so a read from the wrong position cannot match.
    for (int i = 0; i < 120; ++i)
        bytes.push_back(char(i));
    WriteFile(s_Folder + "/data.bytes", bytes);
    WriteFile(s_Folder + "/sub/x", "nested");
    WriteFile(s_Folder + "/empty", "");
    WriteFile(root + "/outside", "outside the catalog");
}

// Splits the name at slashes and looks for a component that is exactly "..": "sub/../x" climbs
// out, "..a" does not.
bool ClimbsOut(const std::string& name)
{
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        // Without this, end + 1 would wrap to 0 after the last component and the loop would never
        // finish.
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// Consumes up to eight bytes, advancing the caller's pointer and size. Bytes missing at the end of
// the input stay zero.
uint64_t Value(const uint8_t*& data, size_t& size)
{
    uint64_t value = 0;
    const size_t n = size < 8 ? size : 8;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (s_Folder.empty())
        MakeCatalog();
    if (size == 0)
        return 0;
    const uint8_t* newline = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    const size_t pathLength = newline != nullptr ? size_t(newline - data) : size;
    // Leaves room for the terminating zero copied into the entry below.
    if (pathLength >= kMaxPathLength)
        return 0;
    const std::string path(reinterpret_cast<const char*>(data), pathLength);
    data += pathLength;
    size -= pathLength;
    if (size > 0)
    {
        ++data;
        --size;
    }

    AssetCatalogFileSystemHandler handler("res:", s_Folder.c_str());
    FileEntry entry;
    std::memcpy(entry.m_Path, path.c_str(), path.size() + 1);
    handler.AttachEntry(entry);
    // Asked before Open, so the answers can be compared with what opening reveals.
    const uint64_t unopenedSize = handler.Size(entry);
    const bool exists = handler.Exists(entry);
    if (!handler.Open(entry, kFilePermissionRead, 0))
    {
        if (handler.Position(entry) != 0)
            __builtin_trap();
        return 0;
    }
    const std::string name = handler.AssetName(entry.m_Path);
    if (ClimbsOut(name) || !exists)
        __builtin_trap();
    std::ifstream stream(s_Folder + "/" + name, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const uint64_t length = expected.size();
    if (handler.Size(entry) != length || unopenedSize != length)
        __builtin_trap();

    uint64_t position = 0;
    char buffer[256];
    while (size > 0)
    {
        const uint8_t selector = *data++;
        --size;
        const uint64_t value = Value(data, size);
        const int64_t offset = int64_t(value);
        uint64_t from = position;
        // Marks that no read took place; a seek leaves it set and skips the data check below.
        uint64_t read = ~0ull;
        bool ok = true;
        switch (selector % 4)
        {
            case 0: // read at
                // The low byte is the count, at most 255 and so within the buffer; the rest is the
                // offset. 0x0A14 reads 20 bytes from 10.
                from = value >> 8;
                if (!handler.ReadAt(entry, from, value & 0xFF, buffer, &read))
                    __builtin_trap();
                break;
            case 1: // read on
                if (!handler.Read(entry, value & 0xFF, buffer, &read))
                    __builtin_trap();
                break;
            default: // seek from any origin, 0 and 4 among them
            {
                const int32_t origin = int32_t(selector / 4 % 5);
                ok = handler.Seek(entry, offset, origin);
                // 128 bits keep extreme offsets from overflowing. From the end, the offset counts
                // backwards: length 120 and offset 20 give 100.
                __int128 target = 0;
                if (origin == kFileOriginBegin)
                    target = offset;
                else if (origin == kFileOriginCurrent)
                    target = __int128(position) + offset;
                else if (origin == kFileOriginEnd)
                    target = __int128(length) - offset;
                // Origins 0 and 4 must succeed whatever the offset and rewind to 0; a refused seek
                // leaves the position alone.
                const bool valid = origin < 1 || origin > 3 || (target >= 0 && target <= __int128(length));
                if (ok != valid)
                    __builtin_trap();
                if (ok)
                    position = origin < 1 || origin > 3 ? 0 : uint64_t(target);
                break;
            }
        }
        if (read != ~0ull)
        {
            const uint64_t count = value & 0xFF;
            // Reading past the end succeeds with fewer bytes: of 50 asked from 100 in a 120-byte
            // file, 20 arrive, and from 500 none.
            const uint64_t left = from <= length ? length - from : 0;
            if (read != (count < left ? count : left))
                __builtin_trap();
            // The read > 0 test also keeps a start beyond the end from forming a pointer outside
            // expected.
            if (read > 0 && std::memcmp(buffer, expected.data() + from, size_t(read)) != 0)
                __builtin_trap();
            // ReadAt moves the position too, even beyond the end: an empty read from 500 leaves it
            // at 500.
            position = from + read;
        }
        if (handler.Position(entry) != position)
            __builtin_trap();
    }
    // The first close must succeed and a second on the same entry must be refused.
    if (!handler.Close(entry) || handler.Close(entry))
        __builtin_trap();
    return 0;
}
