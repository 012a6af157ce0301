/*
 * Reads and writes the small text records of entry folders and adds up folder sizes. Writing
 * builds the whole text in memory and reports success only when every byte went out and the file
 * closed. Reading goes from ReadCacheEntryInfo through the size-limited ReadSmallTextFile to
 * ParseCacheEntryInfo, which stores its outputs as it advances, so a false result can come with a
 * time already set.
 */
#include "Runtime/AssetCache/CacheInfoFiles.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
const char* const kInfoFileName = "__info";

// A whole line as a 64-bit decimal (optional sign); false for anything else.
bool ParseInt64(const std::string& line, int64_t& value)
{
    if (line.empty())
        return false;
    // strtoll reports overflow through errno but does not clear it on success, so a stale value
    // would reject good input. "12a" fails because parsing stops at the "a".
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(line.c_str(), &end, 10);
    if (errno != 0 || end == line.c_str() || *end != '\0')
        return false;
    value = parsed;
    return true;
}
} // namespace

int64_t GetCurrentUnixTime()
{
    return static_cast<int64_t>(std::time(nullptr));
}

uint64_t WriteCacheInfoFile(const std::string& folder, const std::vector<std::string>& files)
{
    return WriteCacheInfoFileWithTime(folder, files, GetCurrentUnixTime());
}

uint64_t WriteCacheInfoFileWithTime(const std::string& folder, const std::vector<std::string>& files, int64_t time)
{
    // For time 1000 and files a and b the lines are -1, 1000, 2, a, b.
    std::string text = "-1\n";
    text += std::to_string(time) + "\n";
    text += std::to_string(files.size()) + "\n";
    for (const std::string& file : files)
        text += file + "\n";

    const std::string path = AppendPathName(folder, kInfoFileName);
    FileAccessor file;
    if (!file.Open(path.c_str(), kFilePermissionWrite, 0))
        return 0;
    // Backup exclusion where the platform has one.
    SetFileFlags(path.c_str(), 10, 10);
    uint64_t written = 0;
    const bool ok = file.Write(text.size(), text.data(), &written) && written == text.size();
    // Close comes first in the condition so that it runs after a failed write too.
    if (!file.Close() || !ok)
        return 0;
    return text.size();
}

bool ParseCacheEntryInfo(const char* text, size_t length, int64_t* time, std::vector<std::string>* files)
{
    if (files != nullptr)
        files->clear();
    const std::vector<std::string> lines = SplitByCharacter(text, length, '\n');
    int64_t marker = 0;
    if (lines.empty() || !ParseInt64(lines[0], marker) || marker >= 0)
        return false;
    if (lines.size() < 2)
        return false;
    int64_t stamp = 0;
    // An unreadable time does not reject the record; it becomes 0, which AddEntry takes as
    // unknown.
    if (!ParseInt64(lines[1], stamp))
        stamp = 0;
    if (time != nullptr)
        *time = stamp;
    if (lines.size() < 3)
        return false;
    if (files == nullptr)
        return true;
    if (lines.size() < 4)
        return false;
    int64_t count = 0;
    if (!ParseInt64(lines[2], count) || count < 0)
        return false;
    // The names present bound the list: a count beyond them reserves nothing.
    const size_t present = lines.size() - 3;
    // A count of 5 with 2 names present copies 2 and returns false; a count of 1 with 2 present
    // copies the first and returns true.
    const size_t wanted = static_cast<uint64_t>(count) < present ? size_t(count) : present;
    files->assign(lines.begin() + 3, lines.begin() + 3 + wanted);
    return static_cast<uint64_t>(count) <= present;
}

bool ReadSmallTextFile(const std::string& path, uint64_t maxSize, std::string& out)
{
    out.clear();
    FileAccessor file;
    if (!file.Open(path.c_str(), kFilePermissionRead, 0))
        return false;
    const uint64_t size = file.Size();
    if (size > maxSize)
        return false;
    out.resize(size);
    uint64_t read = 0;
    // An empty file succeeds without a read; a short read fails and leaves the output empty.
    const bool ok = size == 0 || (file.Read(size, out.data(), &read) && read == size);
    file.Close();
    if (!ok)
        out.clear();
    return ok;
}

bool ReadCacheEntryInfo(const std::string& folder, int64_t* time, std::vector<std::string>* files)
{
    std::string text;
    if (!ReadSmallTextFile(AppendPathName(folder, kInfoFileName), kMaxCacheInfoSize, text))
    {
        if (files != nullptr)
            files->clear();
        return false;
    }
    return ParseCacheEntryInfo(text.data(), text.size(), time, files);
}

namespace
{
// Deep enough for any folder the cache writes; a link cycle ends here.
constexpr int kMaxFolderDepth = 32;

int64_t FolderSize(const std::string& path, int depth)
{
    // The start folder is depth 0, so folders at depth 32 still count and deeper ones add 0.
    if (depth > kMaxFolderDepth || !IsDirectoryCreated(path.c_str()))
        return 0;
    std::set<std::string> items;
    GetFolderContentsAtPath(path.c_str(), 0, items);
    int64_t size = 0;
    for (const std::string& item : items)
    {
        if (IsDirectoryCreated(item.c_str()))
            size += FolderSize(item, depth + 1);
        else
            size += static_cast<int64_t>(GetFileLength(item.c_str()));
    }
    return size;
}
} // namespace

int64_t GetFolderSize(const std::string& path)
{
    return FolderSize(path, 0);
}
