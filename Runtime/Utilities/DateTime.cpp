/*
 * Splits a seconds count into the record's two parts.
 */
#include "Runtime/Utilities/DateTime.h"

DateTime DateTimeFromFileTime(int64_t seconds)
{
    uint64_t bits = static_cast<uint64_t>(seconds);
    DateTime result;
    // Bits 48-63 are dropped: 0x180000000 gives highSeconds 1 and lowSeconds -2147483648.
    result.highSeconds = static_cast<uint16_t>(bits >> 32);
    result.lowSeconds = static_cast<int32_t>(static_cast<uint32_t>(bits));
    return result;
}
