#pragma once
// Player preferences as the engine's platform code reaches them, and the
// yes/no settings stored in them.
//
// PlayerPrefsGetString / PlayerPrefsSetString are the platform's string
// store. This build keeps the values in process memory; the application
// shell's persistent store takes their place when it exists. Thread-safe.

#include <cstdint>
#include <string>

// The value stored under key, else defaultValue.
std::string PlayerPrefsGetString(const std::string& key, const std::string& defaultValue);
void PlayerPrefsSetString(const std::string& key, const std::string& value);

// Integer preferences, kept in the same store as decimal text: the stored
// value when it is a whole decimal number within 32 bits (optional sign, no
// other characters), else defaultValue.
int32_t PlayerPrefsGetInt(const std::string& key, int32_t defaultValue);
void PlayerPrefsSetInt(const std::string& key, int32_t value);
// Removes the key (a missing key is ignored).
void PlayerPrefsDeleteKey(const std::string& key);

// "yes" gives true, "no" false, anything else (or nothing) the default.
bool GetPreferenceBool(const std::string& key, bool defaultValue);
// Stores "yes" or "no".
void SetPreferenceBool(const std::string& key, bool value);
