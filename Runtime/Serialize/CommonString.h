#pragma once
// The common-string table: 100 zero-terminated texts in one fixed block of
// 1043 bytes ("AABB" at offset 0 ... the empty text at 1042). Type trees
// store a name that is one of these as its offset with bit 31 set.

#include <cstdint>

enum
{
    kCommonStringBufferSize = 1043,
    kCommonStringCount = 100,
};
constexpr uint32_t kCommonStringBit = 0x80000000u;

extern const char kCommonStringBuffer[kCommonStringBufferSize];

// The offset of a text in the table, -1 when it is not there. A pointer
// into the table is taken directly.
int32_t FindCommonStringOffset(const char* text);
