/*
 * Serves files of a catalog folder as read-only assets. A path loses its prefix in AssetName, is
 * checked and joined to the folder in AssetFile, and from there goes either to Open or to the stat
 * calls of Size and Exists. Open copies the file into an OpenAsset record hung on the entry's
 * m_Handle; reads, seeks and position queries then work on that record alone, until Close frees
 * it. The handler itself keeps only its two strings, so whatever changes while a file is open
 * lives in the entry.
 */
#include "Runtime/VirtualFileSystem/AssetCatalogFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/PathNameUtility.h"

// The state of one open asset, owned by the entry's m_Handle from Open to Close. bytes is null
// when length is 0. Open fills the members by position, so their order matters there.
struct AssetCatalogFileSystemHandler::OpenAsset
{
    uint8_t* bytes;
    uint64_t length;
    uint64_t position;
};

namespace
{
// Compares whole components between slashes: "a/../b" and ".." match, while "..a/b" and "a..b" are
// ordinary names.
bool HasParentComponent(const char* name)
{
    for (const char* p = name; *p != '\0';)
    {
        const char* end = std::strchr(p, '/');
        const size_t length = end != nullptr ? size_t(end - p) : std::strlen(p);
        if (length == 2 && p[0] == '.' && p[1] == '.')
            return true;
        if (end == nullptr)
            break;
        p = end + 1;
    }
    return false;
}

// The size of a regular file; false for anything else.
bool RegularFileSize(int fd, uint64_t& size)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = uint64_t(info.st_size);
    return true;
}
}

// A null argument becomes an empty string, since constructing a std::string from a null pointer is
// undefined.
AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix, const char* catalogFolder)
    : m_Prefix(prefix != nullptr ? prefix : ""), m_Folder(catalogFolder != nullptr ? catalogFolder : "")
{
}

AssetCatalogFileSystemHandler::~AssetCatalogFileSystemHandler() {}

// Walks path and prefix together until they differ or either ends, then drops the slashes. The
// result points into the caller's path and lives only as long as it does.
const char* AssetCatalogFileSystemHandler::AssetName(const char* path) const
{
    const char* prefix = m_Prefix.c_str();
    while (*path != '\0' && *prefix != '\0' && *path == *prefix)
    {
        ++path;
        ++prefix;
    }
    while (*path == '/')
        ++path;
    return path;
}

bool AssetCatalogFileSystemHandler::AssetFile(const char* path, std::string& file) const
{
    const char* name = AssetName(path);
    // The check runs on the stripped name, which is exactly what is appended to the folder. On
    // failure file is left untouched.
    if (*name == '\0' || HasParentComponent(name))
        return false;
    file = AppendPathName(m_Folder, name);
    return true;
}

AssetCatalogFileSystemHandler::OpenAsset* AssetCatalogFileSystemHandler::Opened(FileEntry& entry)
{
    return static_cast<OpenAsset*>(entry.m_Handle);
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, int32_t permission, uint32_t)
{
    // A second open would lose the first one's record.
    if (permission != kFilePermissionRead || entry.m_Handle != nullptr)
        return false;
    std::string file;
    if (!AssetFile(entry.m_Path, file))
        return false;
    // O_CLOEXEC keeps the descriptor from leaking into a program started by another thread while
    // the file is being read.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    uint64_t length = 0;
    // The size is taken from the descriptor, not the path, so it belongs to the very file being
    // read even if the name is replaced meanwhile.
    bool ok = RegularFileSize(fd, length);
    uint8_t* bytes = nullptr;
    if (ok && length > 0)
    {
        bytes = static_cast<uint8_t*>(TAVIX_MALLOC_NULL(kMemFile, length));
        ok = bytes != nullptr;
        // read may return fewer bytes than asked, so the loop goes on from done until the whole
        // length is in. Each request is capped at 1 GiB. A result of 0 means the file ended before
        // its measured length, and fails the open like an error does.
        for (uint64_t done = 0; ok && done < length;)
        {
            const ssize_t got = read(fd, bytes + done, size_t(std::min<uint64_t>(length - done, 1u << 30)));
            ok = got > 0;
            done += ok ? uint64_t(got) : 0;
        }
    }
    // The descriptor is needed only for the load. Later changes to the file do not show in an
    // asset that is already open.
    close(fd);
    if (!ok)
    {
        TAVIX_FREE(kMemFile, bytes);
        return false;
    }
    OpenAsset* asset = TAVIX_NEW(OpenAsset, kMemFile){bytes, length, 0};
    // The entry is touched only after everything has succeeded, so a failed open leaves its
    // handlers and its null handle as they were.
    AttachEntry(entry);
    entry.m_Handle = asset;
    return true;
}

// Copies what is available and moves the asset's position behind it; ReadAt comes through here
// too, so it also changes where the next Read starts. With length 10, a read of 5 at position 8
// copies 2 bytes and leaves the position at 10. Reading at or past the end still returns true with
// a count of 0, so callers must look at the count.
bool AssetCatalogFileSystemHandler::ReadFrom(OpenAsset& asset, uint64_t position, uint64_t size, void* buffer,
                                             uint64_t* bytesRead)
{
    uint64_t n = 0;
    // Testing the position first keeps the unsigned subtraction from wrapping round to a huge
    // count.
    if (position <= asset.length)
        n = std::min(size, asset.length - position);
    // An empty asset has no bytes pointer; n is 0 for it, so memcpy never sees the null.
    if (n > 0)
        std::memcpy(buffer, asset.bytes + position, size_t(n));
    if (bytesRead != nullptr)
        *bytesRead = n;
    asset.position = position + n;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                           uint64_t* bytesRead)
{
    OpenAsset* asset = Opened(entry);
    return asset != nullptr && ReadFrom(*asset, position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    OpenAsset* asset = Opened(entry);
    return asset != nullptr && ReadFrom(*asset, asset->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) { return false; }
bool AssetCatalogFileSystemHandler::Write(FileEntry&, uint64_t, const void*, uint64_t*) { return false; }

// Clearing m_Handle is what marks the entry as closed: a second Close finds nothing and returns
// false, and Open accepts the entry again.
bool AssetCatalogFileSystemHandler::Close(FileEntry& entry)
{
    OpenAsset* asset = Opened(entry);
    if (asset == nullptr)
        return false;
    TAVIX_FREE(kMemFile, asset->bytes);
    TAVIX_DELETE(asset, kMemFile);
    entry.m_Handle = nullptr;
    entry.m_Error = kFileSystemErrorNone;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    OpenAsset* asset = Opened(entry);
    if (asset == nullptr)
        return false;
    // Lengths fit int64: they are file sizes.
    const int64_t length = int64_t(asset->length);
    int64_t target;
    bool overflow = false;
    // An offset from the end counts backwards: with length 100, offset 10 from kFileOriginEnd
    // gives 90, and a negative offset lands past the end and is refused. The overflow builtins
    // catch sums outside int64 before the range check looks at target.
    switch (origin)
    {
        case kFileOriginBegin: target = offset; break;
        case kFileOriginCurrent: overflow = __builtin_add_overflow(int64_t(asset->position), offset, &target); break;
        case kFileOriginEnd: overflow = __builtin_sub_overflow(length, offset, &target); break;
        default: asset->position = 0; return true;
    }
    // Reads copy from the position: one before the data would read outside it.
    if (overflow || target < 0 || target > length)
        return false;
    asset->position = uint64_t(target);
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Position(FileEntry& entry)
{
    OpenAsset* asset = Opened(entry);
    return asset != nullptr ? asset->position : 0;
}

bool AssetCatalogFileSystemHandler::SetFileLength(FileEntry&, uint64_t) { return false; }

// An open asset answers with the length loaded into memory, a closed one with the file's present
// size on disk. A missing file gives 0, the same as an empty one, so use Exists to tell them
// apart.
uint64_t AssetCatalogFileSystemHandler::Size(FileEntry& entry)
{
    if (OpenAsset* asset = Opened(entry))
        return asset->length;
    std::string file;
    struct stat info;
    if (!AssetFile(entry.m_Path, file) || stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return uint64_t(info.st_size);
}

// Requires the complete prefix, unlike AssetName, which also accepts a path that shares only the
// beginning of it.
bool AssetCatalogFileSystemHandler::HandlesPath(const char* path)
{
    return std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

std::string AssetCatalogFileSystemHandler::ToAbsolute(const char* path)
{
    return AppendPathName(m_Prefix, path);
}

bool AssetCatalogFileSystemHandler::IsAbsolute(const char* path)
{
    return HandlesPath(path);
}

// One object serves both the path queries and the open-file operations. Nothing is allocated or
// counted per entry, so attaching twice does no harm and ReleaseEntry has nothing to undo.
void AssetCatalogFileSystemHandler::AttachEntry(FileEntry& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

void AssetCatalogFileSystemHandler::ReleaseEntry(FileEntry&) {}

const char* AssetCatalogFileSystemHandler::GetName() const
{
    return "AssetCatalog";
}

bool AssetCatalogFileSystemHandler::IsDirectory(FileEntry&) { return false; }
bool AssetCatalogFileSystemHandler::CreateAsDirectory(FileEntry&) { return false; }
bool AssetCatalogFileSystemHandler::Delete(FileEntry&, bool) { return false; }
bool AssetCatalogFileSystemHandler::Lock(FileEntry&, uint32_t) { return true; }

bool AssetCatalogFileSystemHandler::Enumerate(FileEntry&, FileEntryInfoList&, bool, void*, uint32_t)
{
    return false;
}

// Only regular files count: a folder inside the catalog does not exist as far as this handler is
// concerned.
bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry)
{
    std::string file;
    struct stat info;
    return AssetFile(entry.m_Path, file) && stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
