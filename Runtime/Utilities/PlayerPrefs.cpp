#include "Runtime/Utilities/PlayerPrefs.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// File: "TVXP", version 1, entry count, then per entry its kind byte, key
// (32-bit length, bytes) and value (text: length and bytes; integer and
// float: 4 bytes), all little-endian.
const char kMagic[4] = {'T', 'V', 'X', 'P'};
const uint32_t kVersion = 1;

struct PrefsStore
{
    std::mutex mutex;
    PreferenceEntries values;
    std::string path;
};

PrefsStore& GetStore()
{
    static PrefsStore s_Store;
    return s_Store;
}

std::string MapKey(const std::string& key)
{
    std::string mapped = key;
    for (char& c : mapped)
    {
        if (c == '@')
            c = '_';
    }
    return mapped;
}

void Store(const std::string& key, const PreferenceValue& value)
{
    PrefsStore& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.values[MapKey(key)] = value;
}

// A copy of the entry; false when absent.
bool Load(const std::string& key, PreferenceValue& value)
{
    PrefsStore& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    auto it = store.values.find(MapKey(key));
    if (it == store.values.end())
        return false;
    value = it->second;
    return true;
}

void Put32(std::string& out, uint32_t value)
{
    char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    out.append(bytes, 4);
}

struct Reader
{
    const uint8_t* data;
    size_t left;

    bool Get32(uint32_t& value)
    {
        if (left < 4)
            return false;
        value = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
        data += 4;
        left -= 4;
        return true;
    }
    bool GetText(std::string& text)
    {
        uint32_t length = 0;
        if (!Get32(length) || length > left)
            return false;
        text.assign(reinterpret_cast<const char*>(data), length);
        data += length;
        left -= length;
        return true;
    }
};

bool ReadWholeFile(const std::string& path, std::string& bytes, bool& missing)
{
    missing = false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        missing = true;
        return false;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}
}

bool ParsePreferences(const void* data, size_t size, PreferenceEntries& entries)
{
    entries.clear();
    Reader reader{static_cast<const uint8_t*>(data), size};
    uint32_t version = 0, count = 0;
    if (size < 4 || std::memcmp(data, kMagic, 4) != 0)
        return false;
    reader.data += 4;
    reader.left -= 4;
    if (!reader.Get32(version) || version != kVersion || !reader.Get32(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (reader.left < 1)
            break;
        PreferenceValue value;
        const uint8_t kind = *reader.data++;
        --reader.left;
        std::string key;
        if (kind > PreferenceValue::kFloat || !reader.GetText(key))
            break;
        value.kind = PreferenceValue::Kind(kind);
        bool ok = true;
        uint32_t word = 0;
        if (kind == PreferenceValue::kString)
            ok = reader.GetText(value.text);
        else if ((ok = reader.Get32(word)))
        {
            if (kind == PreferenceValue::kInt)
                value.intValue = int32_t(word);
            else
                std::memcpy(&value.floatValue, &word, 4);
        }
        if (!ok)
            break;
        entries[MapKey(key)] = value;
        if (i + 1 == count && reader.left == 0)
            return true;
    }
    const bool whole = count == 0 && reader.left == 0;
    if (!whole)
        entries.clear();
    return whole;
}

std::string SerializePreferences(const PreferenceEntries& entries)
{
    std::string out(kMagic, 4);
    Put32(out, kVersion);
    Put32(out, uint32_t(entries.size()));
    for (const auto& [key, value] : entries)
    {
        out.push_back(char(value.kind));
        Put32(out, uint32_t(key.size()));
        out += key;
        if (value.kind == PreferenceValue::kString)
        {
            Put32(out, uint32_t(value.text.size()));
            out += value.text;
        }
        else if (value.kind == PreferenceValue::kInt)
            Put32(out, uint32_t(value.intValue));
        else
        {
            uint32_t word;
            std::memcpy(&word, &value.floatValue, 4);
            Put32(out, word);
        }
    }
    return out;
}

void SetPreferencesFile(const std::string& path, const std::string& formerPath)
{
    PreferenceEntries entries;
    if (!path.empty())
    {
        std::string bytes, source = path;
        bool missing = false;
        bool read = ReadWholeFile(source, bytes, missing);
        if (missing && !formerPath.empty())
        {
            bytes.clear();
            source = formerPath;
            read = ReadWholeFile(source, bytes, missing);
        }
        if (!read && !missing)
            WarningString(("Player preferences could not be read from \"" + source + "\"; starting with none.").c_str());
        else if (!missing && !ParsePreferences(bytes.data(), bytes.size(), entries))
            WarningString(("Player preferences file \"" + source + "\" is corrupt; starting with none.").c_str());
    }
    PrefsStore& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.values.swap(entries);
    store.path = path;
}

bool SyncPreferences()
{
    PrefsStore& store = GetStore();
    std::string bytes, path;
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        if (store.path.empty())
            return true;
        bytes = SerializePreferences(store.values);
        path = store.path;
    }
    // A file that already holds these entries is left as it is: the write
    // and its flush to the disk cost a shut-down tens of milliseconds on a
    // busy disk, for bytes that would not change.
    std::string current;
    bool missing = false;
    if (ReadWholeFile(path, current, missing) && current == bytes)
        return true;
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file != nullptr;
    if (ok)
    {
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        ok = std::fflush(file) == 0 && ok;
        ok = fsync(fileno(file)) == 0 && ok;
        ok = std::fclose(file) == 0 && ok;
    }
    if (ok)
        ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        std::remove(temporary.c_str());
        ErrorString(("Player preferences could not be written to \"" + path + "\".").c_str());
    }
    return ok;
}

bool SetPreferenceString(const std::string& key, const std::string& value)
{
    PreferenceValue entry;
    entry.text = value;
    Store(key, entry);
    return true;
}

std::string GetPreferenceString(const std::string& key, const std::string& defaultValue)
{
    PreferenceValue value;
    return Load(key, value) && value.kind == PreferenceValue::kString ? value.text : defaultValue;
}

int32_t GetPreferenceInt(const std::string& key, int32_t defaultValue)
{
    PreferenceValue value;
    return Load(key, value) && value.kind == PreferenceValue::kInt ? value.intValue : defaultValue;
}

void PlayerPrefsSetInt(const std::string& key, int32_t value)
{
    PreferenceValue entry;
    entry.kind = PreferenceValue::kInt;
    entry.intValue = value;
    Store(key, entry);
}

void SetPreferenceFloat(const std::string& key, float value)
{
    PreferenceValue entry;
    entry.kind = PreferenceValue::kFloat;
    entry.floatValue = value;
    Store(key, entry);
}

void PlayerPrefsDeleteKey(const std::string& key)
{
    PrefsStore& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.values.erase(MapKey(key));
}

bool GetPreferenceBool(const std::string& key, bool defaultValue)
{
    const std::string value = GetPreferenceString(key, std::string());
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetPreferenceBool(const std::string& key, bool value)
{
    SetPreferenceString(key, value ? "yes" : "no");
}
