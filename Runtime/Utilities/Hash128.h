#pragma once
// A 128-bit hash value (two 64-bit halves, zero when constructed) and its
// text form. Reentrant.

#include <cstdint>
#include <string>

struct Hash128
{
    uint64_t u64[2] = {0, 0};

    bool operator==(const Hash128& other) const { return u64[0] == other.u64[0] && u64[1] == other.u64[1]; }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
};

// 32 lower-case hex digits, two per byte in memory order.
std::string Hash128ToString(const Hash128& hash);
