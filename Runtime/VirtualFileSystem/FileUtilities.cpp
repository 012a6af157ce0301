/*
 * Offers path-level file operations on top of FileEntry, FileAccessor and the FileSystem, from
 * simple queries to copying and moving whole trees. A move first tries the handler's own Move;
 * when that cannot apply, it copies, removes the source and undoes its work on failure. For that
 * undo, CopyTracked lists the paths it brought into being and DeleteCreated removes them again.
 * Entries must be bound to a handler before they are copied or moved, and the reason for a failure
 * is mostly left in an entry's m_Error.
 */
#include "Runtime/VirtualFileSystem/FileUtilities.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UUID.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

namespace
{
// The buffer counts the "%s" marks as well as the texts replacing them, so it is large enough
// while each argument is used at most once. For "'%s' to '%s'" (12) with "x" and "yy" it has 16
// bytes, and the result needs 12 with its terminator. A format with two marks ignores c.
void LogFormatted(uint32_t mode, const char* format, const char* a, const char* b, const char* c = "")
{
    std::vector<char> message(std::strlen(format) + std::strlen(a) + std::strlen(b) + std::strlen(c) + 1);
    std::snprintf(message.data(), message.size(), format, a, b, c);
    LogMessage(message.data(), 0, "", __LINE__, mode, 0);
}

const char* kCleanupMessage = "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.";
const char* kRollbackMessage =
    "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'";

// Copy and Move work within one handler, so callers test this before using them. An entry refused
// for its length has no handler and therefore never matches a bound one.
bool SameHandlers(const FileEntry& a, const FileEntry& b)
{
    return a.m_Handler == b.m_Handler && a.m_AccessorHandler == b.m_AccessorHandler;
}

// Paths a copy brought into being, in creation order (parents first).
typedef std::vector<std::string> CreatedPaths;

// Copies a file or, by calling itself for each item, a whole tree. The first failing item stops
// the copy and leaves the earlier ones in place; created, when given, tells the caller what to
// remove.
bool CopyTracked(FileEntry& from, FileEntry& to, uint32_t flags, CreatedPaths* created)
{
    if (from.m_Handler == nullptr || to.m_Handler == nullptr)
        return false;
    // Sampled before the delete below, so a destination that was there beforehand is not listed as
    // created, even when it is replaced.
    const bool existed = to.m_Handler->Exists(to);
    if (flags & kCopyDeleteDestination)
        to.m_Handler->Delete(to, true);

    if (from.m_Handler->IsDirectory(from))
    {
        to.m_Handler->CreateAsDirectory(to);
        if (!existed && created != nullptr && to.m_Handler->Exists(to))
            created->push_back(to.m_Path);
        FileEntryInfoList items;
        from.m_Handler->Enumerate(from, items, false, nullptr, 0);
        for (FileEntryInfo& item : items)
        {
            // A listing fills only the path of its entries, so a new entry is built here to get a
            // handler.
            FileEntry source(item.entry.m_Path);
            // Only the last component is carried over: item "a/x.txt" copied into "b" becomes
            // "b/x.txt".
            const std::string target = std::string(to.m_Path) + "/" + item.entry.GetLastPathComponent();
            FileEntry destination(target.c_str());
            if (destination.m_Handler == nullptr || !CopyTracked(source, destination, kCopyDeleteDestination, created))
                return false;
        }
        return true;
    }

    bool ok;
    if (SameHandlers(from, to))
        ok = from.m_Handler->Copy(from, to);
    else
        ok = CopyFileThroughAccessors(from, to);
    // Checked whatever ok says, because a failed copy can leave a partial file that the clean-up
    // has to remove.
    if (!existed && created != nullptr && to.m_Handler->Exists(to))
        created->push_back(to.m_Path);
    return ok;
}

// Removes what a failed copy created, newest first; false when something stays.
bool DeleteCreated(const CreatedPaths& created)
{
    bool ok = true;
    // Parents are listed before their children, so walking backwards empties a directory before it
    // is deleted.
    for (size_t i = created.size(); i-- > 0;)
    {
        FileEntry entry(created[i].c_str());
        // A path that is already gone does not count as a failure.
        if (entry.Exists() && !entry.Delete(true))
            ok = false;
    }
    return ok;
}

void CleanupAfterFailedMove(const CreatedPaths& created, FileEntry& from, FileEntry& to)
{
    if (!DeleteCreated(created))
        LogFormatted(kLogError, kCleanupMessage, from.m_Path, to.m_Path);
}

// The source is removed only after the complete copy succeeded. Until then a failure costs nothing
// but the new paths, which are deleted again; after that, files and directories need different
// ways back.
bool MoveByCopyTracked(FileEntry& from, FileEntry& to, uint32_t flags)
{
    CreatedPaths created;
    if (!CopyTracked(from, to, flags, &created))
    {
        CleanupAfterFailedMove(created, from, to);
        return false;
    }

    if (from.m_Handler->IsDirectory(from))
    {
        // Set the source aside first, so that a failed delete can be undone.
        const std::string scratchPath = AppendPathNameExtension(from.m_Path, "tmp");
        FileEntry scratch(scratchPath.c_str());
        if (!SameHandlers(from, scratch))
        {
            // The scratch path is served by another handler or was too long to bind, so it cannot
            // take a rename. Assigning from to scratch makes the delete below work on the source
            // where it stands.
            from.m_Error = kFileSystemErrorCrossDevice;
            scratch = from;
        }
        else if (!from.m_Handler->Move(from, scratch))
        {
            // Only these two codes mean that renaming is unavailable, and the source is then
            // deleted in place. With another error the source is taken to be still whole, so the
            // copy is withdrawn.
            if (from.m_Error != kFileSystemErrorCrossDevice && from.m_Error != kFileSystemErrorNotSupported)
            {
                CleanupAfterFailedMove(created, from, to);
                return false;
            }
            scratch = from;
        }
        if (scratch.Delete(true))
            return true;
        // Callers look for the reason in from, while the delete recorded it in scratch. The copy
        // back uses flags 0, so it does not begin by deleting what is left at from, and the
        // message names to as the backup because the full copy stands there.
        from.m_Error = scratch.m_Error;
        // Part of the source may be gone: put the copied tree back.
        if (!CopyTracked(to, from, 0, nullptr))
            LogFormatted(kLogError | kLogFatal, kRollbackMessage, from.m_Path, to.m_Path, to.m_Path);
        return false;
    }

    // A single file needs no scratch name: if its delete fails, the copy is removed and the source
    // remains.
    if (from.m_Handler->Delete(from, false))
        return true;
    CleanupAfterFailedMove(created, from, to);
    return false;
}
}

std::string ToAbsolutePath(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->ToAbsolutePath(path) : std::string(path != nullptr ? path : "");
}

bool IsAbsoluteFilePath(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->IsAbsolutePath(path);
}

bool IsDirectoryCreated(const char* path)
{
    FileEntry entry(ToAbsolutePath(path).c_str());
    return entry.IsExistingDirectory();
}

bool IsFileCreated(const char* path)
{
    FileEntry entry(ToAbsolutePath(path).c_str());
    // A missing path also passes the first test, so Exists decides between a file and nothing.
    return !entry.IsDirectory() && entry.Exists();
}

bool CreateDirectory(const char* path)
{
    const std::string absolute = ToAbsolutePath(path);
    FileEntry entry(absolute.c_str());
    // An existing directory counts as success and an existing file as failure, both without a
    // message.
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDirectory())
        return true;
    FileSystem* fileSystem = GetFileSystem();
    PrintConsoleMessage("CreateDirectory '%s' failed: %s\n", absolute.c_str(),
                        fileSystem != nullptr ? fileSystem->GetLastErrorString().c_str() : "");
    return false;
}

bool DeleteFileOrDirectory(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->DeletePath(path, true);
}

uint64_t GetFileLength(const char* path)
{
    FileEntry entry(path);
    return entry.GetSize();
}

bool SetFileFlags(const char* path, uint32_t mask, uint32_t flags)
{
    FileEntry entry(path);
    return entry.SetFlags(mask, flags);
}

bool IsFileLocked(const char* path)
{
    FileEntry entry(path);
    return entry.IsLocked();
}

bool GetFolderContentsAtPath(const char* path, uint32_t filter, std::set<std::string>& contents)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return true;
    FileEntryInfoList items;
    // The paths are added to what contents already holds, and the set merges duplicates. The
    // result of the listing is not passed on.
    fileSystem->Enumerate(path, items, false, filter);
    for (const FileEntryInfo& item : items)
        contents.insert(item.entry.m_Path);
    return true;
}

bool ReadTextFile(std::string& out, const char* path)
{
    FileEntry entry(path);
    const uint64_t size = entry.GetSize();
    FileAccessor file;
    // When opening fails, out keeps its old content; after a failed read it is cleared.
    if (!file.Open(entry, kFilePermissionRead, 0))
        return false;
    out.resize(size);
    bool ok = true;
    if (size != 0)
    {
        uint64_t bytesRead = 0;
        // A short read counts as failure: 7 bytes from a file of 10 give false and an empty
        // string. An empty file skips the read and succeeds.
        ok = file.Read(size, out.data(), &bytesRead) && bytesRead == size;
    }
    file.Close();
    if (!ok)
        out.clear();
    return ok;
}

bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor file;
    if (!file.Open(path, kFilePermissionRead, 0))
        return false;
    uint64_t bytesRead = 0;
    const bool ok = file.ReadAt(position, size, buffer, &bytesRead);
    file.Close();
    return ok;
}

bool WriteBytesToFile(const void* data, uint64_t size, const char* path)
{
    FileAccessor file;
    // Write permission truncates or creates, so earlier content is gone even if the write then
    // fails.
    if (!file.Open(path, kFilePermissionWrite, 0))
        return false;
    uint64_t bytesWritten = 0;
    const bool ok = file.Write(size, data, &bytesWritten);
    file.Close();
    return ok;
}

bool CopyFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags)
{
    // Without a list of created paths, a copy that fails midway leaves what it has already made.
    return CopyTracked(from, to, flags, nullptr);
}

bool MoveFileOrDirectoryByCopy(FileEntry& from, FileEntry& to, uint32_t flags)
{
    if (from.m_Handler == nullptr || to.m_Handler == nullptr)
        return false;
    return MoveByCopyTracked(from, to, flags);
}

bool MoveFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags)
{
    if (from.m_Handler == nullptr || to.m_Handler == nullptr)
        return false;
    if (SameHandlers(from, to))
    {
        if (from.m_Handler->Move(from, to))
            return true;
        // Codes 10 and 15 say that this handler cannot do the move itself, so copying is worth
        // trying. Another code is a real failure and is returned with nothing copied.
        if (from.m_Error != kFileSystemErrorCrossDevice && from.m_Error != kFileSystemErrorNotSupported)
            return false;
    }
    else
    {
        from.m_Error = kFileSystemErrorCrossDevice;
    }

    const bool replace = (flags & 3) == kMoveReplaceDestination && to.m_Handler->Exists(to);
    FileEntry backup;
    if (replace)
    {
        const std::string backupPath = AppendPathNameExtension(to.m_Path, "bak");
        backup.Set(backupPath.c_str());
        // The backup is made by a rename, which needs one handler for both paths. A backup path
        // over 1039 characters also ends here, since Set leaves that entry unbound.
        if (!SameHandlers(backup, to))
        {
            to.m_Error = kFileSystemErrorCrossDevice;
            return false;
        }
        if (!to.m_Handler->Move(to, backup))
            return false;
        // Mask 11 selects bits 1, 2 and 8, and value 3 contains 1 and 2 of them. The result is not
        // checked, so the move goes on either way.
        backup.m_Handler->SetFlags(backup, 11, 3);
    }

    // With the old destination renamed away, CopyTracked finds nothing at to and lists the new
    // paths as created. A failed copy is therefore cleared from there, which makes room for the
    // backup to be renamed back.
    if (MoveByCopyTracked(from, to, flags))
    {
        // A backup that cannot be deleted is only logged, because the move itself is already
        // complete.
        if (replace && !backup.m_Handler->Delete(backup, true))
            LogFormatted(kLogError, "Unable to delete backup after file move operation from '%s' to '%s'.", from.m_Path,
                         to.m_Path);
        return true;
    }
    if (replace)
    {
        if (!SameHandlers(backup, to))
            backup.m_Error = kFileSystemErrorCrossDevice;
        else if (!backup.m_Handler->Move(backup, to))
            LogFormatted(kLogError | kLogFatal, kRollbackMessage, from.m_Path, to.m_Path, backup.m_Path);
    }
    return false;
}

// Works from the path up to the nearest existing directory and creates the rest on the way back.
// For "a/b/c" with only "a" present, the inner call makes "a/b" and this one then makes "a/b/c".
// An empty or null path succeeds without doing anything, and directories made before a failure
// stay.
bool CreateDirectoryRecursive(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return true;
    FileEntry entry(path);
    if (entry.IsExistingDirectory())
        return true;
    const std::string parent = DeleteLastPathNameComponent(path);
    // The comparison with path ends the recursion when there is no further component to remove.
    if (!parent.empty() && parent != path)
    {
        FileEntry parentEntry(parent.c_str());
        if (!parentEntry.IsExistingDirectory())
        {
            // A parent that exists here is not a directory, so nothing can be created below it.
            if (parentEntry.Exists() || !CreateDirectoryRecursive(parent.c_str()))
                return false;
        }
    }
    if (entry.Exists())
        return false; // a file stands where the directory should be
    return entry.CreateAsDirectory();
}

std::string CreateTemporaryCacheDirectory(const char* base, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // The name is joined to base without a separator, so base must end in "/" for the
        // directory to lie inside it.
        const std::string candidate = std::string(base != nullptr ? base : "") + UUIDToHexName(GenerateUUID());
        // The longer message adds 45 characters, so a path of 1039 needs 1085 bytes with the
        // terminator and fits in 1104. snprintf cuts longer ones.
        char message[kPathBufferSize + 64];
        FileEntry entry(candidate.c_str());
        if (entry.Exists())
        {
            std::snprintf(message, sizeof(message), "Temporary cache directory '%s' exists", candidate.c_str());
            LogMessage(message, 0, "", __LINE__, kLogScriptingWarning, 0);
            continue;
        }
        if (!entry.CreateAsDirectory())
        {
            std::snprintf(message, sizeof(message), "Failed to create temporary cache directory '%s'", candidate.c_str());
            LogMessage(message, 0, "", __LINE__, kLogScriptingWarning, 0);
            continue;
        }
        return candidate;
    }
    // Reached when every attempt failed or attempts is zero or less; callers recognise failure by
    // the empty string.
    return std::string();
}

std::string GetApplicationFolder()
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->GetLocalHandler()->GetApplicationContentsPath() : std::string();
}
