/*
 * Manages the unit buffer behind UTF16String, with m_Owns deciding whether it is freed.
 * Construction from UTF-8 and copying allocate, while borrowing only stores the pointer; a copy of
 * a borrowed string therefore owns its units and may outlive the managed one.
 */
#include "Runtime/Utilities/UTF16String.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/ConvertUTF.h"

UTF16String::UTF16String(const char* utf8)
{
    size_t length = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (length == 0)
        return;
    // One unit per input byte is enough, since no UTF-8 sequence produces more UTF-16 units than
    // it has bytes.
    m_Units = static_cast<uint16_t*>(TAVIX_MALLOC(kMemUTF16String, length * sizeof(uint16_t)));
    m_Owns = true;
    int converted = 0;
    ConvertUTF8toUTF16(utf8, static_cast<int>(length), m_Units, &converted);
    m_Length = converted;
}

UTF16String::UTF16String(const UTF16String& other) { CopyFrom(other); }

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    // Without this test, self-assignment would free the units before copying them.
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
    // Relies on this object already being in the empty state, as the constructor and FreeOwned
    // leave it.
    if (other.m_Length == 0)
        return;
    m_Units = static_cast<uint16_t*>(TAVIX_MALLOC(kMemUTF16String, other.m_Length * sizeof(uint16_t)));
    std::memcpy(m_Units, other.m_Units, other.m_Length * sizeof(uint16_t));
    m_Length = other.m_Length;
    m_Owns = true;
}
