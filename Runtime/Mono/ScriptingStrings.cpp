#include "Runtime/Mono/ScriptingStrings.h"

#include <cstdint>
#include <cstring>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/ConvertUTF.h"

namespace
{
// Texts up to this many units convert on the stack.
const size_t kStackUnits = 256;

// A conversion buffer: on the stack when small, else temporary memory.
template<class Unit>
class ConversionBuffer
{
public:
    explicit ConversionBuffer(size_t units)
        : m_Heap(units > kStackUnits ? static_cast<Unit*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, units * sizeof(Unit), 16))
                                     : nullptr)
    {
    }
    ~ConversionBuffer()
    {
        if (m_Heap != nullptr)
            TAVIX_FREE(kMemTempAlloc, m_Heap);
    }
    ConversionBuffer(const ConversionBuffer&) = delete;
    ConversionBuffer& operator=(const ConversionBuffer&) = delete;
    Unit* Get() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    Unit m_Stack[kStackUnits];
    Unit* m_Heap;
};

bool IsContinuation(uint8_t byte) { return (byte & 0xc0) == 0x80; }
}

size_t ConvertUTF8toUTF16Replacing(const char* source, size_t byteCount, uint16_t* output)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(source);
    const uint8_t* end = p + byteCount;
    size_t written = 0;
    while (p < end)
    {
        const uint8_t lead = *p;
        if (lead < 0x80)
        {
            output[written++] = lead;
            ++p;
            continue;
        }
        // Length and the range of the second byte that keep the sequence
        // well formed (no overlong forms, no surrogates, nothing past U+10FFFF).
        int length = 0;
        uint8_t low = 0x80, high = 0xbf;
        uint32_t codePoint = 0;
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2, codePoint = lead & 0x1f;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3, codePoint = lead & 0x0f;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4, codePoint = lead & 0x07;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        }
        int taken = 1;
        bool valid = length != 0;
        while (valid && taken < length)
        {
            if (p + taken >= end || !IsContinuation(p[taken]) ||
                (taken == 1 && (p[taken] < low || p[taken] > high)))
            {
                valid = false;
                break;
            }
            codePoint = (codePoint << 6) | (p[taken] & 0x3f);
            ++taken;
        }
        p += taken;
        if (!valid)
        {
            // The lead byte and any well-formed continuation bytes after it
            // form one maximal invalid subsequence: one replacement.
            output[written++] = 0xfffd;
            continue;
        }
        if (codePoint >= 0x10000)
        {
            codePoint -= 0x10000;
            output[written++] = uint16_t(0xd800 + (codePoint >> 10));
            output[written++] = uint16_t(0xdc00 + (codePoint & 0x3ff));
        }
        else
        {
            output[written++] = uint16_t(codePoint);
        }
    }
    return written;
}

ScriptingString* ScriptingStringNewWithLength(const char* utf8, size_t byteCount)
{
    MonoDomain* domain = mono_domain_get();
    if (utf8 == nullptr || domain == nullptr)
        return nullptr;
    // ASCII text (most of what natives hand scripts, a keyboard's text read
    // every frame among it) is widened straight into the new string: the
    // runtime's own conversion goes through a temporary heap copy.
    size_t ascii = 0;
    while (ascii < byteCount && static_cast<unsigned char>(utf8[ascii]) < 0x80)
        ++ascii;
    if (ascii == byteCount && byteCount <= size_t(INT32_MAX))
    {
        MonoString* string = mono_string_new_size(domain, int32_t(byteCount));
        if (string == nullptr)
            return nullptr;
        mono_unichar2* chars = mono_string_chars(string);
        for (size_t i = 0; i < byteCount; ++i)
            chars[i] = mono_unichar2(static_cast<unsigned char>(utf8[i]));
        return string;
    }
    // The runtime refuses (returns null for) text that is not valid UTF-8.
    if (ScriptingString* string = mono_string_new_len(domain, utf8, unsigned(byteCount)))
        return string;
    ConversionBuffer<uint16_t> buffer(byteCount);
    const size_t units = ConvertUTF8toUTF16Replacing(utf8, byteCount, buffer.Get());
    return mono_string_new_utf16(domain, buffer.Get(), int32_t(units));
}

ScriptingString* ScriptingStringNew(const char* utf8)
{
    if (utf8 == nullptr)
        return nullptr;
    return ScriptingStringNewWithLength(utf8, std::strlen(utf8));
}

int32_t ScriptingStringGetUTF16(ScriptingString* string, const uint16_t** units)
{
    const int32_t length = string != nullptr ? mono_string_length(string) : 0;
    *units = length > 0 ? reinterpret_cast<const uint16_t*>(mono_string_chars(string)) : nullptr;
    return length;
}

ScriptingString* ScriptingStringNewUTF16(const uint16_t* units, int32_t length)
{
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return nullptr;
    static const mono_unichar2 kEmpty = 0;
    return mono_string_new_utf16(domain, units != nullptr ? reinterpret_cast<const mono_unichar2*>(units) : &kEmpty,
                                 length > 0 && units != nullptr ? length : 0);
}

std::string ScriptingStringToUTF8(ScriptingString* string)
{
    if (string == nullptr)
        return std::string();
    const int units = mono_string_length(string);
    const uint16_t* chars = reinterpret_cast<const uint16_t*>(mono_string_chars(string));
    // Names, tags and keys that scripts pass many times a frame are ASCII:
    // their units are their bytes, so they skip the conversion and its buffer.
    // A short one is narrowed and tested in one branch-free pass (the OR of
    // its units is below 0x80 only if every unit is).
    if (units <= 64)
    {
        char bytes[64];
        uint16_t any = 0;
        for (int i = 0; i < units; ++i)
        {
            bytes[i] = char(chars[i]);
            any |= chars[i];
        }
        if (any < 0x80)
            return std::string(bytes, size_t(units));
    }
    int ascii = 0;
    while (ascii < units && chars[ascii] < 0x80)
        ++ascii;
    if (ascii == units)
    {
        std::string text(size_t(units), '\0');
        for (int i = 0; i < units; ++i)
            text[size_t(i)] = char(chars[i]);
        return text;
    }
    ConversionBuffer<char> buffer(size_t(units) * 4);
    int bytes = 0;
    ConvertUTF16toUTF8(chars, units, buffer.Get(), &bytes);
    return std::string(buffer.Get(), size_t(bytes));
}
