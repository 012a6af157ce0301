#include "Runtime/Serialize/ConstantString.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr uint32_t kHeaderSize = sizeof(uint32_t);
}

void ConstantString::ReleaseHeapText()
{
    uint32_t* header = Header();
    uint32_t old = __atomic_load_n(header, __ATOMIC_ACQUIRE);
    // The only holder frees without a locked instruction: nobody else can
    // count the text up meanwhile (no other value holds it). The acquire
    // load pairs with the other holders' releasing decrements.
    if ((old & kCountMask) == 1)
    {
        FreeMemory(header, static_cast<int32_t>(old >> kLabelShift));
        m_Text = nullptr;
        return;
    }
    for (;;)
    {
        // A saturated text is the table's to free.
        if ((old & kCountMask) == kSaturatedCount)
            break;
        if (__atomic_compare_exchange_n(header, &old, old - 1, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
        {
            if ((old & kCountMask) == 1)
                FreeMemory(header, static_cast<int32_t>(old >> kLabelShift));
            break;
        }
    }
    m_Text = nullptr;
}

void ConstantString::Assign(const char* text, int32_t label)
{
    Release();
    if (text == nullptr)
    {
        m_Text = kCommonStringEmpty;
        return;
    }
    const size_t length = std::strlen(text);
    const char* common = IsCommonString(text) ? text : GetCommonStringTable().Find(text, length);
    if (common != nullptr)
    {
        m_Text = common;
        return;
    }
    uint32_t* header = static_cast<uint32_t*>(AllocateMemory(length + kHeaderSize + 1, 16, label, 0, "", __LINE__));
    *header = 1u | (static_cast<uint32_t>(label) << kLabelShift);
    char* copy = reinterpret_cast<char*>(header + 1);
    std::memcpy(copy, text, length + 1);
    m_Text = copy;
}

void ConstantString::AssignSharedHeapText(const ConstantString& other)
{
    Release();
    m_Text = other.m_Text;
    if (IsCommonString(m_Text))
        return;
    uint32_t* header = Header();
    uint32_t old = __atomic_load_n(header, __ATOMIC_RELAXED);
    for (;;)
    {
        if ((old & kCountMask) == kSaturatedCount)
            return;
        if (__atomic_compare_exchange_n(header, &old, old + 1, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
            break;
    }
    // This copy took the last count: from now on nobody counts the text,
    // so the table frees it at clean-up.
    if (((old + 1) & kCountMask) == kSaturatedCount)
        GetCommonStringTable().FreeAtCleanup(header, static_cast<int32_t>(old >> kLabelShift));
}
