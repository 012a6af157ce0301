#include "Runtime/Utilities/PlayerPrefs.h"

#include <charconv>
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

int32_t PlayerPrefsGetInt(const std::string& key, int32_t defaultValue)
{
    const std::string text = PlayerPrefsGetString(key, std::string());
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    int32_t value = 0;
    std::from_chars_result result = std::from_chars(begin, end, value);
    if (begin == end || result.ec != std::errc() || result.ptr != end)
        return defaultValue;
    return value;
}

void PlayerPrefsSetInt(const std::string& key, int32_t value) { PlayerPrefsSetString(key, std::to_string(value)); }

void PlayerPrefsDeleteKey(const std::string& key)
{
    PrefsStore& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.values.erase(key);
}
