#include "Runtime/Utilities/BundleInfo.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Runtime/Logging/LogAssert.h"

const char* const kBundleInfoFileName = "application.info";
const char* const kBundleIdentifierKey = "CFBundleIdentifier";

namespace
{
const size_t kMaxInfoBytes = 64 * 1024;

struct InfoStore
{
    std::mutex mutex;
    BundleInfoEntries entries;
    // The launch storyboard's name, copied on first ask so callers can keep
    // the pointer; reset by every load.
    std::string storyboard;
    bool storyboardRead = false;
    bool hasStoryboard = false;
};

InfoStore& GetStore()
{
    static InfoStore s_Store;
    return s_Store;
}

bool IsKeyCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-' || c == '~';
}

bool IsValidKey(const std::string& key)
{
    if (key.empty())
        return false;
    for (char c : key)
    {
        if (!IsKeyCharacter(c))
            return false;
    }
    return true;
}

bool IsControlCharacter(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

bool HasControlCharacter(const std::string& value)
{
    for (char c : value)
    {
        if (IsControlCharacter(c))
            return true;
    }
    return false;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void Replace(BundleInfoEntries& entries)
{
    InfoStore& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.entries.swap(entries);
    store.storyboard.clear();
    store.storyboardRead = false;
    store.hasStoryboard = false;
}

std::string LineError(size_t line, const char* why)
{
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "line %zu: %s", line, why);
    return buffer;
}
}

bool ParseBundleInfo(const char* text, size_t length, BundleInfoEntries& entries, std::string& error)
{
    entries.clear();
    error.clear();
    if (text == nullptr && length != 0)
    {
        error = "no text";
        return false;
    }
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < length)
    {
        ++lineNumber;
        const char* newline = static_cast<const char*>(std::memchr(text + start, '\n', length - start));
        const size_t end = newline != nullptr ? size_t(newline - text) : length;
        std::string line(text + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
        {
            error = LineError(lineNumber, "no \"=\" between key and value");
            break;
        }
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (!IsValidKey(key))
        {
            error = LineError(lineNumber, "bad key");
            break;
        }
        if (HasControlCharacter(value))
        {
            error = LineError(lineNumber, "control character in the value");
            break;
        }
        if (!entries.emplace(std::move(key), std::move(value)).second)
        {
            error = LineError(lineNumber, "key given twice");
            break;
        }
    }
    if (!error.empty())
    {
        entries.clear();
        return false;
    }
    return true;
}

std::string SerializeBundleInfo(const BundleInfoEntries& entries)
{
    std::string text;
    for (const auto& entry : entries)
    {
        if (!IsValidKey(entry.first) || HasControlCharacter(entry.second))
            continue;
        text += entry.first;
        text += '=';
        text += entry.second;
        text += '\n';
    }
    return text;
}

bool LoadBundleInfo(const std::string& path)
{
    BundleInfoEntries entries;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        Replace(entries);
        return true;
    }
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() <= kMaxInfoBytes)
        text.append(buffer, got);
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);

    std::string error;
    if (readFailed)
        error = "it could not be read";
    else if (text.size() > kMaxInfoBytes)
        error = "it is larger than 64 KiB";
    else if (!ParseBundleInfo(text.data(), text.size(), entries, error))
        error = "it is corrupt (" + error + ")";
    if (!error.empty())
    {
        ErrorString(("Application info file \"" + path + "\" ignored: " + error + ".").c_str());
        entries.clear();
        Replace(entries);
        return false;
    }
    auto identifier = entries.find(kBundleIdentifierKey);
    if (identifier != entries.end() && !IsValidBundleIdentifier(identifier->second))
        ErrorString(("Application info file \"" + path + "\": bundle identifier \"" + identifier->second +
                     "\" is not letters, digits, \"-\" and \".\"; it is not used.").c_str());
    Replace(entries);
    return true;
}

void SetBundleInfo(const BundleInfoEntries& entries)
{
    BundleInfoEntries copy = entries;
    Replace(copy);
}

bool GetBundleInfoString(const char* key, std::string& value)
{
    if (key == nullptr)
        return false;
    InfoStore& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    auto it = store.entries.find(key);
    if (it == store.entries.end())
        return false;
    value = it->second;
    return true;
}

bool GetBundleInfoBool(const char* key, bool defaultValue)
{
    std::string value;
    if (!GetBundleInfoString(key, value))
        return defaultValue;
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i]))
        ++i;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        ++i;
    while (i < value.size() && value[i] == '0')
        ++i;
    if (i == value.size())
        return false;
    const char c = value[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int32_t GetBundleInfoInt(const char* key, int32_t defaultValue)
{
    std::string value;
    if (!GetBundleInfoString(key, value))
        return defaultValue;
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i]))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    int64_t magnitude = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    {
        magnitude = magnitude * 10 + (value[i] - '0');
        if (magnitude > int64_t(INT32_MAX) + 1)
            magnitude = int64_t(INT32_MAX) + 1;
    }
    const int64_t result = negative ? -magnitude : magnitude;
    return result > INT32_MAX ? INT32_MAX : int32_t(result);
}

std::vector<std::string> GetBundleInfoList(const char* key)
{
    std::vector<std::string> items;
    std::string value;
    if (!GetBundleInfoString(key, value))
        return items;
    size_t start = 0;
    while (start <= value.size())
    {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos)
            comma = value.size();
        size_t first = start, last = comma;
        while (first < last && IsBlank(value[first]))
            ++first;
        while (last > first && IsBlank(value[last - 1]))
            --last;
        if (last > first)
            items.emplace_back(value, first, last - first);
        start = comma + 1;
    }
    return items;
}

bool IsValidBundleIdentifier(const std::string& identifier)
{
    if (identifier.empty() || identifier.size() > 255 || identifier[0] == '.')
        return false;
    for (char c : identifier)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string GetBundleIdentifier()
{
    std::string identifier;
    if (!GetBundleInfoString(kBundleIdentifierKey, identifier) || !IsValidBundleIdentifier(identifier))
        return std::string();
    return identifier;
}

const char* TavixGetLaunchStoryboardName()
{
    InfoStore& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!store.storyboardRead)
    {
        auto it = store.entries.find("UILaunchStoryboardName");
        store.storyboardRead = true;
        store.hasStoryboard = it != store.entries.end();
        store.storyboard = store.hasStoryboard ? it->second : std::string();
    }
    return store.hasStoryboard ? store.storyboard.c_str() : nullptr;
}
