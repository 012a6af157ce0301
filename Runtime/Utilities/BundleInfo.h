#pragma once
// The application's info file: facts about the application that the data
// builder writes beside the data set ("application.info" in the data
// folder) and the player reads once at start-up: the bundle identifier and
// what the shell asks before the game runs (status bar, supported
// orientations, launch storyboard, loading indicator style).
//
// Format: UTF-8 text of at most 64 KiB, one entry per line as "key=value"
// (a line may end in "\r\n"); empty lines and lines starting with "#" are
// skipped. A key is letters, digits and "_", ".", "-", "~", and appears
// once; a value is any text without control characters. A list value
// separates its items with ",". Any other line makes the whole file
// corrupt: it is refused, not half read.
//
// Loading happens on the main thread before the engine starts; the queries
// may then be called from any thread until the info is loaded again.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

extern const char* const kBundleInfoFileName;  // "application.info"
extern const char* const kBundleIdentifierKey; // "CFBundleIdentifier"

typedef std::map<std::string, std::string> BundleInfoEntries;

// The text into entries; false with the reason ("line 3: ...") and no
// entries when the text is not a well-formed info file.
bool ParseBundleInfo(const char* text, size_t length, BundleInfoEntries& entries, std::string& error);
// Entries as file text (keys in order). Entries that could not be read back
// (a bad key, a value with a control character) are left out.
std::string SerializeBundleInfo(const BundleInfoEntries& entries);

// Replaces the info with the file's. A missing file gives no entries (true):
// data sets built before the info file existed still run. An unreadable,
// oversized or corrupt file is logged as an error and gives no entries
// (false).
bool LoadBundleInfo(const std::string& path);
// Replaces the info (tests, tools); an empty map clears it.
void SetBundleInfo(const BundleInfoEntries& entries);

// The value as stored; false when the key is absent.
bool GetBundleInfoString(const char* key, std::string& value);
// The value read as a yes/no answer: after blanks, a sign and leading
// zeros, "Y", "y", "T", "t" or a digit 1-9 is yes, anything else no
// ("YES", "true", "1" and "007" are yes; "NO", "0", "" are no). The default
// when absent.
bool GetBundleInfoBool(const char* key, bool defaultValue);
// The value's leading decimal integer (after blanks and a sign; 0 without
// digits, clamped to the int range). The default when absent.
int32_t GetBundleInfoInt(const char* key, int32_t defaultValue);
// The items of a list value, blanks around each item trimmed, empty items
// dropped; none when absent.
std::vector<std::string> GetBundleInfoList(const char* key);

// The application's bundle identifier ("com.example.game"): letters, digits,
// "-" and "." only, not starting with "." and at most 255 bytes, so it can
// name a file. Empty when absent or not of that form (a bad one is logged
// once, by LoadBundleInfo).
std::string GetBundleIdentifier();
bool IsValidBundleIdentifier(const std::string& identifier);

// The launch storyboard's name ("UILaunchStoryboardName"), or null when the
// info has none. The text is kept until the info is loaded again.
const char* TavixGetLaunchStoryboardName();
