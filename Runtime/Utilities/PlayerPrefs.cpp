#include "Runtime/Utilities/PlayerPrefs.h"

#include <map>

#include <mutex>

namespace
{
struct PrefsStore
{
    std::mutex mutex;
    std::map<std::string, std::string> values;
};

PrefsStore& GetStore()
{
    static PrefsStore s_Store;
    return s_Store;
}
}

std::string PlayerPrefsGetString(const std::string& key, const std::string& defaultValue)
{
    PrefsStore& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    auto it = store.values.find(key);
    return it != store.values.end() ? it->second : defaultValue;
}

void PlayerPrefsSetString(const std::string& key, const std::string& value)
{
    PrefsStore& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.values[key] = value;
}

bool GetPreferenceBool(const std::string& key, bool defaultValue)
{
    std::string value = PlayerPrefsGetString(key, std::string());
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetPreferenceBool(const std::string& key, bool value) { PlayerPrefsSetString(key, value ? "yes" : "no"); }
