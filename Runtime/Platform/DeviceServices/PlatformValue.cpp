/*
 * Builds values of the various kinds and handles dictionaries, whose keys and values alternate in
 * m_Items. SetValueForKey and Find both walk those pairs from the front, so lookups take linear
 * time.
 */
#include "Runtime/Platform/DeviceServices/PlatformValue.h"

#include <cstring>

PlatformValue PlatformValue::String(const char* utf8, size_t length)
{
    PlatformValue value(kString);
    // The length decides, not a terminator, so zero bytes inside the text are kept; null gives an
    // empty string whatever the length.
    value.m_Bytes.assign(utf8 != nullptr ? utf8 : "", utf8 != nullptr ? length : 0);
    return value;
}

PlatformValue PlatformValue::Integer(char type, int64_t integer)
{
    PlatformValue value(kNumber);
    value.m_NumberType = type;
    value.m_Integer = integer;
    // GetReal therefore works for integers too, rounded beyond 2^53.
    value.m_Real = double(integer);
    return value;
}

PlatformValue PlatformValue::Real(char type, double real)
{
    PlatformValue value(kNumber);
    value.m_NumberType = type;
    value.m_Real = real;
    return value;
}

PlatformValue PlatformValue::Date(double seconds)
{
    PlatformValue value(kDate);
    value.m_Real = seconds;
    return value;
}

PlatformValue PlatformValue::Data(const void* bytes, size_t length)
{
    PlatformValue value(kData);
    if (bytes != nullptr && length > 0)
        value.m_Bytes.assign(static_cast<const char*>(bytes), length);
    return value;
}

void PlatformValue::SetValueForKey(PlatformValue key, PlatformValue value)
{
    for (size_t i = 0; i + 1 < m_Items.size(); i += 2)
    {
        const PlatformValue& existing = m_Items[i];
        // The real is compared by its bits, so a NaN key matches itself while 0.0 and -0.0 differ.
        // Keys of kind kOther, or with items of their own, match nothing and are always appended.
        if (existing.m_Kind == key.m_Kind && existing.m_Kind != kOther && existing.m_Bytes == key.m_Bytes &&
            existing.m_NumberType == key.m_NumberType && existing.m_Integer == key.m_Integer &&
            std::memcmp(&existing.m_Real, &key.m_Real, sizeof(double)) == 0 && existing.m_Items.empty() &&
            key.m_Items.empty())
        {
            m_Items[i + 1] = std::move(value);
            return;
        }
    }
    m_Items.push_back(std::move(key));
    m_Items.push_back(std::move(value));
}

// The pointer leads into m_Items, so it holds only until the dictionary is next changed.
const PlatformValue* PlatformValue::Find(const char* key) const
{
    const size_t length = std::strlen(key);
    for (size_t i = 0; i + 1 < m_Items.size(); i += 2)
        if (m_Items[i].m_Kind == kString && m_Items[i].m_Bytes.size() == length &&
            std::memcmp(m_Items[i].m_Bytes.data(), key, length) == 0)
            return &m_Items[i + 1];
    return nullptr;
}
