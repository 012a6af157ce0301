#pragma once
// The "__info" records of the asset cache and the folder helpers around them.
//
// Entry record ("__info" in an entry folder), lines each ended by "\n":
//   "-1" (a negative first number marks this format), the entry's last-use
//   time in seconds since the epoch, the number of data files, then one line
//   per data file name in the order given.
// Times and counts are written and read as 64-bit decimals, so times after
// 2038 and sizes above 2 GiB keep their values. Readers split the text at
// "\n" and drop empty pieces; a record larger than kMaxCacheInfoSize, or
// announcing more names than it holds, is unreadable. Unreadable records
// count as absent.
//
// Any thread; every call works on the files it is given.

#include <cstdint>
#include <string>
#include <vector>

// Largest "__info" text read back.
constexpr uint64_t kMaxCacheInfoSize = 1u << 20;

// Seconds since the epoch (the system's calendar time).
int64_t GetCurrentUnixTime();

// Writes folder/"__info" listing the files, stamped with the current time
// (or the given one). Bytes written, 0 when the file cannot be written.
uint64_t WriteCacheInfoFile(const std::string& folder, const std::vector<std::string>& files);
uint64_t WriteCacheInfoFileWithTime(const std::string& folder, const std::vector<std::string>& files, int64_t time);

// Reads folder/"__info" (either output may be null). False when it cannot be
// read, its first number is not negative, its time or count line is
// missing, or (with files) a file name line is missing, even for a count of 0.
bool ReadCacheEntryInfo(const std::string& folder, int64_t* time, std::vector<std::string>* files);
// The same rule over text already read.
bool ParseCacheEntryInfo(const char* text, size_t length, int64_t* time, std::vector<std::string>* files);

// Whole text of a small file, up to maxSize bytes; false when it cannot be
// read or is larger.
bool ReadSmallTextFile(const std::string& path, uint64_t maxSize, std::string& out);

// The total size of the files below a directory; 0 when it is no directory.
int64_t GetFolderSize(const std::string& path);
