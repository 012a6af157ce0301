#pragma once
// The file API the rest of the engine calls with path strings: queries,
// whole-file reads and writes, and copying and moving files and directory
// trees between any two handlers with rollback. Every call runs on the
// calling thread and relies on the handlers' own locks.

#include <cstdint>
#include <set>
#include <string>

#include "Runtime/VirtualFileSystem/FileEntry.h"

std::string ToAbsolutePath(const char* path);
bool IsAbsoluteFilePath(const char* path);
bool IsDirectoryCreated(const char* path);
// Exists and is not a directory.
bool IsFileCreated(const char* path);
// Creates one directory (parents are not created); an existing directory is
// success, an existing file failure. Other failures print
// "CreateDirectory '%s' failed: %s".
bool CreateDirectory(const char* path);
bool DeleteFileOrDirectory(const char* path);
uint64_t GetFileLength(const char* path);
bool SetFileFlags(const char* path, uint32_t mask, uint32_t flags);
bool IsFileLocked(const char* path);
// Inserts the direct items' paths (the filter applied) into the set; true.
bool GetFolderContentsAtPath(const char* path, uint32_t filter, std::set<std::string>& contents);
// The whole file; false (out cleared) when the read is short or fails.
bool ReadTextFile(std::string& out, const char* path);
// Reads at the position; a short read still answers true.
bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size);
// Creates or empties the file and writes the bytes.
bool WriteBytesToFile(const void* data, uint64_t size, const char* path);

enum FileCopyFlags : uint32_t
{
    // Copy: delete the destination first.
    kCopyDeleteDestination = 1,
    // Move ((flags & 3) == 2): replace an existing destination, keeping it
    // as "<to>.bak" until the move succeeded.
    kMoveReplaceDestination = 2,
};

// Files and trees between any two handlers. On failure only what this copy
// created is meant to be removed by the caller (see MoveFileOrDirectory).
bool CopyFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags);
// Renames within a handler, else copies and deletes the source. A failed
// move removes only what it created and restores a replaced destination;
// from's error field tells why it failed.
bool MoveFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags);
bool MoveFileOrDirectoryByCopy(FileEntry& from, FileEntry& to, uint32_t flags);

// Creates the path's missing parents, then the path. An empty path or an
// existing directory is success; an existing file on the way is failure.
bool CreateDirectoryRecursive(const char* path);
// base + 32 hex digits of a new UUID, created; up to attempts tries; "" on failure.
std::string CreateTemporaryCacheDirectory(const char* base, int attempts);
// The local handler's application folder (GetDataFolder, PlayerFolders.h,
// gives the player's data folder inside it).
std::string GetApplicationFolder();
