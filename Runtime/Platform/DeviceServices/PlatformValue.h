#pragma once
// A value as the device's property lists hold it: a string, a number with its
// type character, a date, raw data, an array or a dictionary. Notification
// user info is a dictionary of these. Values own their children (a tree); a
// dictionary's keys are values too, so a key of the wrong kind can be held
// and refused by whoever converts it.
//
// Number type characters: 'c' boolean, 'i' 32-bit, 'q' 64-bit integer,
// 'f' single, 'd' double; any other character is a kind the engine does not
// convert (an unsigned integer, for example).
//
// Not thread-safe; main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"

class PlatformValue;
typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemDefault>> PlatformBytes;
typedef std::vector<PlatformValue, StlAllocator<PlatformValue, kMemDefault>> PlatformValueList;

class PlatformValue
{
public:
    enum Kind : uint8_t
    {
        kString,
        kNumber,
        kDate,
        kData,
        kArray,
        kDictionary,
        // Anything else a list may hold (a null marker, an object of another
        // class): never converted.
        kOther,
    };

    PlatformValue() : m_Kind(kOther) {}
    explicit PlatformValue(Kind kind) : m_Kind(kind) {}

    static PlatformValue String(const char* utf8, size_t length);
    static PlatformValue String(const std::string& utf8) { return String(utf8.data(), utf8.size()); }
    static PlatformValue Integer(char type, int64_t value);
    static PlatformValue Real(char type, double value);
    // Seconds since 2001-01-01 00:00 UTC.
    static PlatformValue Date(double seconds);
    static PlatformValue Data(const void* bytes, size_t length);

    Kind GetKind() const { return m_Kind; }
    // String text (UTF-8 as given) or data bytes.
    const PlatformBytes& GetBytes() const { return m_Bytes; }
    char GetNumberType() const { return m_NumberType; }
    int64_t GetInteger() const { return m_Integer; }
    // Real numbers and dates.
    double GetReal() const { return m_Real; }

    // Arrays: the elements in order.
    const PlatformValueList& GetItems() const { return m_Items; }
    void Append(PlatformValue value) { m_Items.push_back(std::move(value)); }

    // Dictionaries: keys and values alternate in GetItems (key 2i, value
    // 2i + 1), in insertion order. Setting a key that is already there (same
    // kind and bytes) replaces its value.
    int32_t GetEntryCount() const { return int32_t(m_Items.size() / 2); }
    const PlatformValue& GetKey(int32_t entry) const { return m_Items[size_t(entry) * 2]; }
    const PlatformValue& GetValue(int32_t entry) const { return m_Items[size_t(entry) * 2 + 1]; }
    void SetValueForKey(PlatformValue key, PlatformValue value);
    // The value of a string key, or null.
    const PlatformValue* Find(const char* key) const;

private:
    Kind m_Kind;
    char m_NumberType = 0;
    int64_t m_Integer = 0;
    double m_Real = 0.0;
    PlatformBytes m_Bytes;
    PlatformValueList m_Items;
};
