#pragma once
// Player preferences: typed entries (text, integer, float) by key, kept in
// memory and written to one file per application when the player names it
// (SetPreferencesFile); without a file they last for the process. Every "@"
// of a key becomes "_", so "a@b" and "a_b" are one entry. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct PreferenceValue
{
    enum Kind : uint8_t
    {
        kString = 0,
        kInt = 1,
        kFloat = 2,
    };
    Kind kind = kString;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string text;
};
typedef std::map<std::string, PreferenceValue> PreferenceEntries;

// Stores the value as text; returns true.
bool SetPreferenceString(const std::string& key, const std::string& value);
// The stored text when the entry is text, else defaultValue.
std::string GetPreferenceString(const std::string& key, const std::string& defaultValue);
// The stored integer when the entry is an integer (text and floats give the
// default: "3" is not 3).
int32_t GetPreferenceInt(const std::string& key, int32_t defaultValue);
void PlayerPrefsSetInt(const std::string& key, int32_t value);
void SetPreferenceFloat(const std::string& key, float value);
// Removes the key (a missing key is ignored).
void PlayerPrefsDeleteKey(const std::string& key);

// Replaces the entries with those of the file at path (none when it is
// missing; a corrupt file gives none and one warning) and writes there from
// then on. An empty path keeps entries in memory only, and empties them.
// While path does not exist yet, the entries come from formerPath when
// given (a file the application kept under an earlier name, left in place).
void SetPreferencesFile(const std::string& path, const std::string& formerPath = std::string());
// Writes the entries to the file (a temporary file renamed over it, so a
// crash mid-write keeps the old one); true without a file, and true with
// no write when the file already holds exactly these entries.
bool SyncPreferences();

// The file's bytes into entries; false (entries empty) when malformed.
bool ParsePreferences(const void* data, size_t size, PreferenceEntries& entries);
std::string SerializePreferences(const PreferenceEntries& entries);

// "yes" gives true, "no" false, anything else (or nothing) the default.
bool GetPreferenceBool(const std::string& key, bool defaultValue);
// Stores "yes" or "no".
void SetPreferenceBool(const std::string& key, bool value);
