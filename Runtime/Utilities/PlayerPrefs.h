#pragma once
// Player preferences as the engine's platform code reaches them, and the
// yes/no settings stored in them.
//
// PlayerPrefsGetString / PlayerPrefsSetString are the platform's string
// store. This build keeps the values in process memory; the application
// shell's persistent store takes their place when it exists. Thread-safe.

#include <string>

// The value stored under key, else defaultValue.
std::string PlayerPrefsGetString(const std::string& key, const std::string& defaultValue);
void PlayerPrefsSetString(const std::string& key, const std::string& value);

// "yes" gives true, "no" false, anything else (or nothing) the default.
bool GetPreferenceBool(const std::string& key, bool defaultValue);
// Stores "yes" or "no".
void SetPreferenceBool(const std::string& key, bool value);
