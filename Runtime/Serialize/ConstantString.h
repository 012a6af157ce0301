#pragma once
// ConstantString: an immutable name shared by the objects that carry it
// (object names, type and field names, mesh and shader names). One pointer
// to zero-terminated text, which is either
// - inside the common-string block (CommonString.h): never counted, never
//   freed, so common names cost no allocation and copy for free; or
// - in a heap block {32-bit header: count in bits 0-15, memory label in bits
//   16-31} followed by the text; the pointer points just past the header.
// The empty value points at the block's empty text (its last byte).
//
// The count saturates at 0xFFFF: a text with that many holders stops being
// counted and is freed by the common-string table's clean-up instead (a
// wrapping count would free a text still in use).
//
// Threads: counting is atomic, so values may be copied and released on any
// thread; one value is changed by one thread at a time.

#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/CommonString.h"

class ConstantString
{
public:
    enum : uint32_t
    {
        kCountMask = 0xFFFFu,
        kSaturatedCount = 0xFFFFu,
        kLabelShift = 16,
    };

    ConstantString() : m_Text(kCommonStringEmpty) {}
    ConstantString(const char* text, int32_t label) : m_Text(kCommonStringEmpty) { Assign(text, label); }
    ConstantString(const ConstantString& other) : m_Text(kCommonStringEmpty) { CopyConstruct(other); }
    ConstantString(ConstantString&& other) noexcept : m_Text(other.m_Text) { other.m_Text = kCommonStringEmpty; }
    ~ConstantString()
    {
        Release();
        m_Text = nullptr;
    }

    ConstantString& operator=(const ConstantString& other)
    {
        AssignShared(other);
        return *this;
    }
    ConstantString& operator=(ConstantString&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            m_Text = other.m_Text;
            other.m_Text = kCommonStringEmpty;
        }
        return *this;
    }

    // Points at the block's copy when the text is a common one, else copies
    // it into a new heap block (count 1) under label. Null assigns "".
    void Assign(const char* text, int32_t label);
    // Shares other's text (one atomic increment for a heap text). Inline
    // between common texts, which cost nothing to share.
    void AssignShared(const ConstantString& other)
    {
        if (m_Text == other.m_Text)
            return;
        if (IsCommonString(other.m_Text) && (m_Text == nullptr || IsCommonString(m_Text)))
        {
            m_Text = other.m_Text;
            return;
        }
        AssignSharedHeapText(other);
    }
    void CopyConstruct(const ConstantString& other) { AssignShared(other); }

    const char* c_str() const { return m_Text; }
    bool empty() const { return m_Text[0] == '\0'; }
    size_t size() const { return std::strlen(m_Text); }

    // Whether the text lives in a counted heap block.
    bool IsHeapText() const { return !IsCommonString(m_Text); }
    // The count of a heap text (kSaturatedCount once saturated), 0 for a common one.
    uint32_t GetRefCount() const { return IsHeapText() ? *Header() & kCountMask : 0u; }

    bool operator==(const ConstantString& other) const
    {
        return m_Text == other.m_Text || std::strcmp(m_Text, other.m_Text) == 0;
    }
    bool operator!=(const ConstantString& other) const { return !(*this == other); }
    bool operator==(const char* text) const { return std::strcmp(m_Text, text != nullptr ? text : "") == 0; }
    bool operator!=(const char* text) const { return !(*this == text); }

private:
    uint32_t* Header() const { return reinterpret_cast<uint32_t*>(const_cast<char*>(m_Text)) - 1; }
    // Inline for common texts, which are never counted.
    void Release()
    {
        if (m_Text != nullptr && !IsCommonString(m_Text))
            ReleaseHeapText();
    }
    void ReleaseHeapText();
    void AssignSharedHeapText(const ConstantString& other);

    const char* m_Text;
};
