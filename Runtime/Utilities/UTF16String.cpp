#include "Runtime/Utilities/UTF16String.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "Runtime/Allocator/MemoryMacros.h"

int32_t ConvertUTF8ToUTF16(const char* utf8, uint32_t length, uint16_t* out)
{
    if (length == 0)
        return 0;
    // glibc's iconv rejects malformed sequences, overlong forms and encoded
    // surrogates, which is exactly the validation wanted here.
    iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return 0;
    char* in = const_cast<char*>(utf8);
    size_t inLeft = length;
    char* outBytes = reinterpret_cast<char*>(out);
    // Every UTF-8 byte yields at most one unit (a 4-byte sequence gives two).
    size_t outLeft = static_cast<size_t>(length) * sizeof(uint16_t);
    size_t result = iconv(converter, &in, &inLeft, &outBytes, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1) || inLeft != 0)
        return 0;
    return static_cast<int32_t>((outBytes - reinterpret_cast<char*>(out)) / sizeof(uint16_t));
}

UTF16String::UTF16String(const char* utf8)
{
    size_t length = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (length == 0)
        return;
    m_Units = static_cast<uint16_t*>(TAVIX_MALLOC(kMemUTF16String, length * sizeof(uint16_t)));
    m_Owns = true;
    m_Length = ConvertUTF8ToUTF16(utf8, static_cast<uint32_t>(length), m_Units);
}

UTF16String::UTF16String(const UTF16String& other) { CopyFrom(other); }

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this == &other)
        return *this;
    FreeOwned();
    CopyFrom(other);
    return *this;
}

UTF16String::~UTF16String() { FreeOwned(); }

void UTF16String::BorrowManagedString(const uint16_t* units, int32_t length)
{
    FreeOwned();
    if (units == nullptr || length <= 0)
        return;
    m_Units = const_cast<uint16_t*>(units);
    m_Length = length;
    m_Owns = false;
}

void UTF16String::FreeOwned()
{
    if (m_Owns)
        TAVIX_FREE(kMemUTF16String, m_Units);
    m_Units = nullptr;
    m_Length = 0;
    m_Owns = false;
}

void UTF16String::CopyFrom(const UTF16String& other)
{
    if (other.m_Length == 0)
        return;
    m_Units = static_cast<uint16_t*>(TAVIX_MALLOC(kMemUTF16String, other.m_Length * sizeof(uint16_t)));
    std::memcpy(m_Units, other.m_Units, other.m_Length * sizeof(uint16_t));
    m_Length = other.m_Length;
    m_Owns = true;
}
