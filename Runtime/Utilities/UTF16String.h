#pragma once
// A string of UTF-16 code units, owned (freed with the object under label
// "UTF16String") or borrowed from a managed string (not owned; must not
// outlive it). The empty state is {null, 0, not owned}.
// Threads: a plain value type, no shared state.

#include <cstdint>

class UTF16String
{
public:
    UTF16String() = default;
    // Converts UTF-8 text with ConvertUTF8toUTF16 (ConvertUTF.h): code points
    // above U+FFFF become U+FFFD, a sequence cut by the text's end is dropped.
    // Text with an illegal sequence leaves length 0 with an owned buffer.
    explicit UTF16String(const char* utf8);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Points at a managed string's characters without copying (null or
    // length 0 gives the empty state). The script binding passes the managed
    // string's units and length.
    void BorrowManagedString(const uint16_t* units, int32_t length);

    const uint16_t* GetUnits() const { return m_Units; }
    int32_t GetLength() const { return m_Length; }
    bool IsOwned() const { return m_Owns; }

private:
    void FreeOwned();
    void CopyFrom(const UTF16String& other);

    uint16_t* m_Units = nullptr;
    int32_t m_Length = 0;
    bool m_Owns = false;
};
