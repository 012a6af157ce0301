#pragma once
// The date-time record of file times: a 16-bit high part of the seconds
// count, a 16-bit field kept 0, and the low 32 bits of the seconds count.

#include <cstdint>

struct DateTime
{
    uint16_t highSeconds = 0;
    uint16_t zero = 0;
    int32_t lowSeconds = 0;
};

// From a 64-bit file modification time in seconds: high part = bits 32-47,
// low part = bits 0-31.
DateTime DateTimeFromFileTime(int64_t seconds);
