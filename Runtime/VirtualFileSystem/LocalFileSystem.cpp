/*
 * Implements the file layer on POSIX calls, with a buffered stream and its descriptor kept
 * together in the entry's handle. Open creates that record and Close frees it; in between,
 * sequential calls use the stream while positional reads use the descriptor and leave a mark that
 * later sequential calls settle. Path operations work on the entry's path and need no open file.
 * Failures are mostly recorded in the entry's error field. The application and caches paths are
 * process-wide, set from outside and guarded by one mutex.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/PlatformQueries.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// A function-local static is built on first use, so the mutex is ready even for calls made while
// other globals are still being constructed.
Mutex& FolderMutex()
{
    static Mutex mutex;
    return mutex;
}
char g_ApplicationPath[kPathBufferSize] = "";
char g_UserCachesPath[kPathBufferSize] = "";

// An open local file. Positional reads go to the descriptor (pread), so
// several threads may read one open file at once; the stream catches up
// with where the last of them ended only when its own position is next used.
struct LocalOpenFile
{
    FILE* stream = nullptr;
    int descriptor = -1;
    // Lets ReadAt skip the flush for read-only files, so parallel readers stay off the shared
    // stream.
    bool writable = false;
    // End of the last positional read not yet applied to the stream; -1 none.
    std::atomic<int64_t> readEnd{ -1 };
};

inline LocalOpenFile* FileOf(FileEntry& entry) { return static_cast<LocalOpenFile*>(entry.m_Handle); }
inline FILE* StreamOf(FileEntry& entry) { return entry.m_Handle != nullptr ? FileOf(entry)->stream : nullptr; }

inline void RecordErrno(FileEntry& entry) { entry.m_Error = FileSystemErrorFromErrno(errno); }

// The error record of a read that may run beside other positional reads of
// the same entry.
inline void RecordReadError(FileEntry& entry, int32_t error)
{
    // Parallel readers may store here at the same moment, which would be a data race on a plain
    // int. The last store wins; no other data is published through it, so relaxed order is enough.
    std::atomic_ref<int32_t>(entry.m_Error).store(error, std::memory_order_relaxed);
}

// Before an operation that uses the stream's own position: a positional
// read leaves the position after the bytes it read, as a seek and a read
// would have.
bool SettlePosition(FileEntry& entry)
{
    // The caller has already checked that the entry is open. The exchange takes the mark exactly
    // once: after a ReadAt of 50 bytes at 100 it holds 150, the stream moves to 150, and a second
    // call finds -1 and does nothing.
    LocalOpenFile* file = FileOf(entry);
    const int64_t end = file->readEnd.exchange(-1, std::memory_order_relaxed);
    if (end < 0 || ftello(file->stream) == off_t(end))
        return true;
    if (fseeko(file->stream, off_t(end), SEEK_SET) == 0)
        return true;
    RecordErrno(entry);
    return false;
}
}

void SetApplicationPath(const char* path)
{
    Mutex::AutoLock lock(FolderMutex());
    // The getters copy under the same lock, so they never see a half-written path.
    CopyPathIntoEntryBuffer(g_ApplicationPath, path);
}

void SetUserCachesPath(const char* path)
{
    Mutex::AutoLock lock(FolderMutex());
    CopyPathIntoEntryBuffer(g_UserCachesPath, path);
}

// ---------------------------------------------------------------------------
// Open files

bool LocalFileSystemPosix::Open(FileEntry& entry, int32_t permission, uint32_t)
{
    // Bound before the open is tried, so a failed open still leaves the entry attached here, with
    // a null handle.
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    entry.m_Handle = nullptr;
    // "e": the descriptor is not inherited by child processes.
    FILE* stream = nullptr;
    // Cleared so that an old error code is not taken for the reason of this failure.
    errno = 0;
    switch (permission)
    {
        case kFilePermissionRead: stream = std::fopen(entry.m_Path, "rbe"); break;
        case kFilePermissionWrite: stream = std::fopen(entry.m_Path, "wbe"); break;
        case kFilePermissionReadWrite:
            stream = std::fopen(entry.m_Path, "r+be");
            // Only a missing file is created. Other errors, such as denied access, fall through to
            // the failure branch with their own code.
            if (stream == nullptr && errno == ENOENT)
            {
                // Create the missing file without truncating: a file that
                // appeared meanwhile keeps its bytes.
                const int fd = open(entry.m_Path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
                if (fd >= 0)
                {
                    stream = fdopen(fd, "r+b");
                    // A failed fdopen does not take over the descriptor, so it must be closed here
                    // or it would leak.
                    if (stream == nullptr)
                        close(fd);
                }
            }
            break;
        case kFilePermissionAppend:
            stream = std::fopen(entry.m_Path, "abe");
            // Append mode writes at the end anyway; the seek makes Position report the existing
            // length before the first write.
            if (stream != nullptr)
                fseeko(stream, 0, SEEK_END);
            break;
        default:
            entry.m_Error = kFileSystemErrorFailure;
            return false;
    }
    if (stream == nullptr)
    {
        entry.m_Error = FileSystemErrorFromErrno(errno);
        return false;
    }
    // Allocated only once the stream is open, so the failure paths above have no record to free.
    LocalOpenFile* file = TAVIX_NEW(LocalOpenFile, kMemFile)();
    file->stream = stream;
    file->descriptor = fileno(stream);
    file->writable = permission != kFilePermissionRead;
    entry.m_Handle = file;
    entry.m_Error = kFileSystemErrorNone;
    return true;
}

bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    LocalOpenFile* file = FileOf(entry);
    if (file == nullptr)
        return false;
    *bytesRead = 0;
    // File offsets are signed 64-bit, so a larger position would turn negative in the casts below.
    if (position > uint64_t(INT64_MAX))
    {
        RecordReadError(entry, FileSystemErrorFromErrno(EINVAL));
        return false;
    }
    // Keeps position + size within the signed range: at INT64_MAX - 10, a request for 100 bytes
    // becomes 10.
    size = std::min(size, uint64_t(INT64_MAX) - position);
    // Bytes written through the stream and still in its buffer belong to
    // the file the read sees.
    if (file->writable && std::fflush(file->stream) != 0)
    {
        RecordReadError(entry, FileSystemErrorFromErrno(errno));
        return false;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    bool ok = true;
    while (done < size)
    {
        // The system moves at most about 2 GiB per call.
        const size_t want = size_t(std::min<uint64_t>(size - done, 1u << 30));
        // pread leaves the descriptor's own offset alone, which is what lets several threads read
        // at once. Short reads continue from where they stopped, and interrupted calls are
        // repeated. End of file ends the loop with ok still true, so a read at the end succeeds
        // with 0 bytes, unlike Read.
        const ssize_t n = pread(file->descriptor, out + done, want, off_t(position + done));
        if (n > 0)
            done += uint64_t(n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
        {
            RecordReadError(entry, FileSystemErrorFromErrno(errno));
            ok = false;
            break;
        }
    }
    *bytesRead = done;
    // Stored after a failure too, covering the bytes that did arrive. With parallel reads, the
    // last one to store decides the later stream position.
    file->readEnd.store(int64_t(position + done), std::memory_order_relaxed);
    if (ok)
        RecordReadError(entry, kFileSystemErrorNone);
    return ok;
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr || !SettlePosition(entry))
        return false;
    // The stream's error flag is sticky; without this an earlier failure would be reported again
    // by the test below.
    clearerr(stream);
    *bytesRead = std::fread(buffer, 1, size, stream);
    if (std::ferror(stream))
    {
        RecordErrno(entry);
        return false;
    }
    entry.m_Error = kFileSystemErrorNone;
    // End of file answers false with no error recorded, so the error field tells it apart from a
    // real failure.
    return *bytesRead > 0;
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    FILE* stream = StreamOf(entry);
    // The pending mark must be consumed before the seek. Otherwise Write, which settles again,
    // would move the stream from the requested position back to the end of the last positional
    // read.
    if (stream == nullptr || !SettlePosition(entry))
        return false;
    if (fseeko(stream, off_t(position), SEEK_SET) != 0)
    {
        *bytesWritten = 0;
        RecordErrno(entry);
        return false;
    }
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr || !SettlePosition(entry))
        return false;
    // An empty write may come with no buffer at all; fwrite must not see it.
    if (size == 0)
    {
        *bytesWritten = 0;
        return true;
    }
    clearerr(stream);
    *bytesWritten = std::fwrite(data, 1, size, stream);
    // Success here means the stream accepted the bytes. They may still sit in its buffer, so a
    // full disk can show up only at a later flush or at Close.
    if (std::ferror(stream))
    {
        RecordErrno(entry);
        return false;
    }
    entry.m_Error = kFileSystemErrorNone;
    return true;
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    LocalOpenFile* file = FileOf(entry);
    // Closing an entry that is not open counts as success, so a repeated Close does no harm.
    if (file == nullptr)
        return true;
    FILE* stream = file->stream;
    // The record goes first, with the stream kept in a local. fclose gives up the stream even when
    // it fails, so the entry must end up closed either way.
    TAVIX_DELETE(file, kMemFile);
    entry.m_Handle = nullptr;
    entry.m_Error = kFileSystemErrorNone;
    // Buffered bytes are written out here, so this result is the last word on whether earlier
    // writes reached the file.
    if (std::fclose(stream) != 0)
    {
        RecordErrno(entry);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    FILE* stream = StreamOf(entry);
    // Settling first makes a seek from the current position count from the end of the last
    // positional read.
    if (stream == nullptr || !SettlePosition(entry))
        return false;
    // A value that is neither current nor end counts from the start.
    const int whence = origin == kFileOriginCurrent ? SEEK_CUR : origin == kFileOriginEnd ? SEEK_END : SEEK_SET;
    return fseeko(stream, off_t(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Position(FileEntry& entry)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return 0;
    // A pending mark is the logical position already, so it is reported without moving the stream.
    const int64_t readEnd = FileOf(entry)->readEnd.load(std::memory_order_relaxed);
    if (readEnd >= 0)
        return uint64_t(readEnd);
    const off_t position = ftello(stream);
    return position < 0 ? 0 : uint64_t(position);
}

const void* LocalFileSystemPosix::MapView(FileEntry& entry, uint64_t* size)
{
    *size = 0;
    LocalOpenFile* file = FileOf(entry);
    struct stat status;
    // Empty files answer null as well, because mmap rejects a length of 0.
    if (file == nullptr || fstat(file->descriptor, &status) != 0 || status.st_size <= 0)
        return nullptr;
    // The mapping outlives the descriptor, so it stays valid after Close until UnmapView is called
    // with the same size.
    void* view = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_SHARED, file->descriptor, 0);
    if (view == MAP_FAILED)
        return nullptr;
    *size = uint64_t(status.st_size);
    return view;
}

void LocalFileSystemPosix::UnmapView(FileEntry&, const void* view, uint64_t size)
{
    if (view != nullptr)
        munmap(const_cast<void*>(view), size_t(size));
}

bool LocalFileSystemPosix::SetFileLength(FileEntry& entry, uint64_t length)
{
    // Bytes still buffered in an open stream would land after the cut.
    if (FILE* stream = StreamOf(entry))
        std::fflush(stream);
    // Works by path, so the entry need not be open.
    if (truncate(entry.m_Path, off_t(length)) != 0)
    {
        RecordErrno(entry);
        return false;
    }
    return true;
}

uint64_t LocalFileSystemPosix::Size(FileEntry& entry)
{
    struct stat status;
    if (FILE* stream = StreamOf(entry))
    {
        // What was written through the stream counts too.
        std::fflush(stream);
        // The descriptor still names the open file if its path has since been renamed or removed.
        // The path is asked only when there is no open stream or this call fails.
        if (fstat(FileOf(entry)->descriptor, &status) == 0)
            return uint64_t(status.st_size);
    }
    if (stat(entry.m_Path, &status) != 0)
        return 0;
    return uint64_t(status.st_size);
}

// ---------------------------------------------------------------------------
// Paths

const std::string& LocalFileSystemPosix::GetHomeFolder()
{
    // Resolved once per handler, even with several threads calling; later changes to HOME are not
    // noticed. After that the string is no longer written, so returning a reference is sound.
    std::call_once(m_HomeFolderOnce, [this] {
        if (const char* home = std::getenv("HOME"))
        {
            m_HomeFolder = home;
            return;
        }
        struct passwd record;
        struct passwd* found = nullptr;
        char buffer[4096];
        // The record's strings point into the local buffer, so the folder has to be copied out
        // before the lambda returns. If nothing is found, the home folder stays empty.
        if (getpwuid_r(getuid(), &record, buffer, sizeof(buffer), &found) == 0 && found != nullptr && found->pw_dir)
            m_HomeFolder = found->pw_dir;
    });
    return m_HomeFolder;
}

std::string LocalFileSystemPosix::ToAbsolute(const char* path)
{
    if (path == nullptr)
        return FileSystem::GetCurrentDirectory();
    if (path[0] == '/')
        return path;
    // With the home folder /home/u, "~/x" becomes "/home/u/x".
    if (path[0] == '~')
        return GetHomeFolder() + (path + 1);
    return AppendPathName(FileSystem::GetCurrentDirectory(), path);
}

void LocalFileSystemPosix::AttachEntry(FileEntry& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

bool LocalFileSystemPosix::GetParentDirectory(const char* path, std::string& parent)
{
    if (path == nullptr)
        return false;
    // Works on a copy with backslashes turned into slashes and trailing ones removed: "/a/b/"
    // gives "/a", and "/a" gives an empty parent with true. A path without a separator, such as
    // "a", answers false and leaves parent untouched.
    std::string copy(path);
    std::replace(copy.begin(), copy.end(), '\\', '/');
    while (!copy.empty() && (copy.back() == '/' || copy.back() == '\\'))
        copy.pop_back();
    const size_t slash = copy.rfind('/');
    if (slash == std::string::npos)
        return false;
    parent = copy.substr(0, slash);
    return true;
}

const char* LocalFileSystemPosix::GetLastPathComponent(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // The result points into the caller's string and lives only as long as it. Trailing slashes
    // are not skipped, so "a/b/" gives an empty component. Backslashes count only when there is no
    // forward slash.
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

// ---------------------------------------------------------------------------
// Queries

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry)
{
    struct stat status;
    // stat follows links, so a link to a directory counts as a directory; Delete has to rule links
    // out separately for this reason.
    return stat(entry.m_Path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(FileEntry& entry)
{
    struct stat status;
    return lstat(entry.m_Path, &status) == 0 && S_ISLNK(status.st_mode);
}

DateTime LocalFileSystemPosix::LastModified(FileEntry& entry)
{
    struct stat status;
    if (stat(entry.m_Path, &status) != 0)
        return DateTime();
    return DateTimeFromFileTime(int64_t(status.st_mtime));
}

bool LocalFileSystemPosix::Exists(FileEntry& entry)
{
    // Follows links, so a dangling link does not exist by this test although IsSymLink answers
    // true for it.
    return access(entry.m_Path, F_OK) == 0;
}

bool LocalFileSystemPosix::IsLocked(FileEntry& entry)
{
    struct stat status;
    if (stat(entry.m_Path, &status) != 0)
        return false;
    if (S_ISDIR(status.st_mode))
    {
        FileEntryInfoList items;
        // A directory is locked when something inside it is. One level is listed here, and child
        // directories lead to their own listing; the set drops repeated paths.
        Enumerate(entry, items, false, nullptr, 0);
        std::set<std::string> paths;
        for (const FileEntryInfo& item : items)
            paths.insert(item.entry.m_Path);
        for (const std::string& path : paths)
        {
            FileEntry child(path.c_str());
            if (child.IsLocked())
                return true;
        }
        return false;
    }
    // flock needs a descriptor, and a file that cannot be opened is reported as locked.
    const int fd = open(entry.m_Path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    // Tries to take the exclusive lock without waiting. It conflicts with shared locks too, and
    // with locks this process holds through another open of the file.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(fd, LOCK_UN);
    close(fd);
    return locked;
}

// ---------------------------------------------------------------------------
// Changes

bool LocalFileSystemPosix::SetFlags(FileEntry&, uint32_t, uint32_t)
{
    // Reports success without touching the file; the flags have no effect in this handler.
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntry& entry)
{
    // Mode "w" empties a file that already exists.
    FILE* stream = std::fopen(entry.m_Path, "we");
    if (stream == nullptr)
    {
        RecordErrno(entry);
        return false;
    }
    std::fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileEntry& entry)
{
    // An existing path fails here with EEXIST, and the parent must already exist.
    if (mkdir(entry.m_Path, 0755) != 0)
    {
        RecordErrno(entry);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    struct stat status;
    // A link is removed itself, never followed: descending into a link to a directory would delete
    // the contents of its target.
    const bool isLink = lstat(entry.m_Path, &status) == 0 && S_ISLNK(status.st_mode);
    if (!isLink && IsDirectory(entry))
    {
        if (recursive)
        {
            FileEntryInfoList items;
            // The listing is complete before the first child is removed, so the directory is not
            // changed while it is being read.
            Enumerate(entry, items, false, nullptr, 0);
            for (const FileEntryInfo& item : items)
            {
                FileEntry child(item.entry.m_Path);
                child.Delete(true);
            }
        }
        // Children's results are not checked above; one that survived makes rmdir fail, which is
        // how the failure reaches the caller. Without recursive, only an empty directory can be
        // removed.
        if (rmdir(entry.m_Path) != 0)
        {
            RecordErrno(entry);
            return false;
        }
        return true;
    }
    if (unlink(entry.m_Path) != 0)
    {
        RecordErrno(entry);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::GetLinkTarget(FileEntry& entry, FileEntry& target)
{
    if (IsSymLink(entry))
    {
        char buffer[1024];
        const ssize_t length = readlink(entry.m_Path, buffer, sizeof(buffer));
        // readlink adds no terminator and cuts long targets silently. A result that fills all 1024
        // bytes may be cut, so at most 1023 are accepted, which also leaves room for the
        // terminator.
        if (length < 0 || size_t(length) >= sizeof(buffer))
            return false;
        buffer[length] = '\0';
        target.Set(buffer);
        return true;
    }
    // An entry that is not a link is its own target.
    target.Set(entry.m_Path);
    return true;
}

bool LocalFileSystemPosix::Lock(FileEntry& entry, uint32_t operation)
{
    if (operation == kFileLockRelease)
    {
        FILE* stream = StreamOf(entry);
        if (stream == nullptr || flock(fileno(stream), LOCK_UN) != 0)
            return false;
        // Releasing also closes the file, because the lock is tied to the open handle that Lock
        // may have created.
        return Close(entry);
    }
    // Opening for read and write creates a missing file, so a lock file need not exist beforehand.
    if (StreamOf(entry) == nullptr && !Open(entry, kFilePermissionReadWrite, 1))
        return false;
    const int kind = operation == kFileLockShared ? LOCK_SH : LOCK_EX;
    // Never waits: a conflicting lock makes the call fail at once, and the entry is then closed.
    if (flock(fileno(StreamOf(entry)), kind | LOCK_NB) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::Copy(FileEntry& from, FileEntry& to)
{
    return CopyFileThroughAccessors(from, to);
}

bool LocalFileSystemPosix::Move(FileEntry& from, FileEntry& to)
{
    const std::string source = ToAbsolute(from.m_Path);
    const std::string target = ToAbsolute(to.m_Path);
    errno = 0;
    // rename replaces an existing target file in one step but cannot cross file systems. The
    // outcome is recorded in from only, in both cases.
    from.m_Error = rename(source.c_str(), target.c_str()) == 0 ? kFileSystemErrorNone : FileSystemErrorFromErrno(errno);
    return from.m_Error == kFileSystemErrorNone;
}

bool LocalFileSystemPosix::Enumerate(FileEntry& directory, FileEntryInfoList& list, bool recursive, void* context, uint32_t filter)
{
    DIR* dir = opendir(directory.m_Path);
    if (dir == nullptr)
    {
        RecordErrno(directory);
        return false;
    }
    std::string prefix(directory.m_Path);
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';

    bool ok = true;
    while (struct dirent* item = readdir(dir))
    {
        const char* name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const std::string path = prefix + name;
        // This check is also what makes the fixed-size copies of the path below fit, terminator
        // included.
        if (path.size() > kMaxPathLength)
        {
            // Left out rather than cut: a cut path names another file.
            char message[256];
            std::snprintf(message, sizeof(message), "Path is too long (%zu characters, at most %d): %.96s...",
                          path.size(), int(kMaxPathLength), path.c_str());
            ErrorString(message);
            ok = false;
            continue;
        }

        FileEntryInfo info;
        std::memcpy(info.entry.m_Path, path.c_str(), path.size() + 1);
        struct stat linkStatus;
        struct stat status;
        // Both calls are needed: lstat tells whether the item is a link, stat describes what it
        // leads to.
        const bool haveLink = lstat(path.c_str(), &linkStatus) == 0;
        info.isSymLink = haveLink && S_ISLNK(linkStatus.st_mode);
        // A dangling link reports what lstat says of the link itself.
        const bool haveTarget = stat(path.c_str(), &status) == 0;
        const struct stat* shown = haveTarget ? &status : haveLink ? &linkStatus : nullptr;
        info.isDirectory = shown != nullptr && S_ISDIR(shown->st_mode);
        info.modified = shown != nullptr ? DateTimeFromFileTime(int64_t(shown->st_mtime)) : DateTime();
        info.isHidden = name[0] == '.';

        // Skipping a directory here also skips everything beneath it, since the descent comes
        // later.
        if (IsFilteredOut(name, info.isDirectory, info.isHidden, filter))
            continue;
        // Worked out before info is moved into the list. Links to directories are listed but not
        // entered, so a link pointing back to a parent cannot cause endless recursion.
        const bool descend = recursive && info.isDirectory && !info.isSymLink;
        list.push_back(std::move(info));
        if (descend)
        {
            FileEntry child;
            std::memcpy(child.m_Path, path.c_str(), path.size() + 1);
            AttachEntry(child);
            // A directory is listed before its contents. A failure below ends the whole walk, but
            // items already appended stay in the list, and the loop is left by break so that the
            // directory is still closed.
            if (!Enumerate(child, list, recursive, context, filter))
            {
                ok = false;
                break;
            }
        }
    }
    closedir(dir);
    return ok;
}

// ---------------------------------------------------------------------------
// Platform folders

std::string LocalFileSystemPosix::GetApplicationPath()
{
    Mutex::AutoLock lock(FolderMutex());
    // The returned string is built before the lock is released, so the caller gets a copy of its
    // own.
    return g_ApplicationPath;
}

std::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

std::string LocalFileSystemPosix::GetApplicationManagedPath()
{
    return AppendPathName(GetApplicationDataPath(), "Managed");
}

// The one rule for the player's data folder (GetDataFolder asks this).
std::string LocalFileSystemPosix::GetApplicationDataPath()
{
    return AppendPathName(GetApplicationContentsPath(), "Data");
}

std::string LocalFileSystemPosix::GetUserCachesPath()
{
    std::string path = GetUserAppDataPath();
    // Without a usable HOME there is no base folder, and the empty string is passed on instead of
    // a path built from nothing.
    if (path.empty())
        return path;
    path = AppendPathName(path, "Caches");
    // A folder that already exists is the normal case. Other failures are only printed, and the
    // path is returned all the same.
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        PrintConsoleMessage("CreateDirectory '%s' failed: %s\n", path.c_str(), std::strerror(errno));
    return path;
}

std::string LocalFileSystemPosix::GetUserAppDataPath()
{
    return GetUserConfigPath();
}

std::string LocalFileSystemPosix::GetUserConfigPath()
{
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset. Unlike GetHomeFolder, this reads the variable on each call
    // and does not turn to the user database.
    if (home == nullptr || home[0] == '\0')
        return std::string();
    std::string path = AppendPathName(home, ".config/tavix3d");
    struct stat status;
    if (!(stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)))
    {
        PrintConsoleMessage("Creating user config folder: %s\n", path.c_str());
        // Mode 0700 keeps the configuration private to the user, where other folders are created
        // with 0755.
        mkdir(path.c_str(), 0700);
    }
    return path;
}

std::string LocalFileSystemPosix::GetLastErrorString()
{
    return std::string();
}

bool LocalFileSystemiPhone::SetFlags(FileEntry& entry, uint32_t mask, uint32_t flags)
{
    return SetFileExcludedFromBackup(entry.m_Path, mask, flags);
}

std::string LocalFileSystemiPhone::GetApplicationContentsPath()
{
    // The application path itself is the contents folder here, so no last component is removed as
    // in the POSIX handler.
    return GetApplicationPath();
}

std::string LocalFileSystemiPhone::GetUserCachesPath()
{
    // Returns what SetUserCachesPath stored, empty until it has been called. No folder is created
    // here.
    Mutex::AutoLock lock(FolderMutex());
    return g_UserCachesPath;
}
