#include "Runtime/Utilities/Crc32.h"

#include <zlib.h>

// zlib keeps the register complemented between calls; the engine's running
// value is the register itself (Crc32Begin / Crc32End do the complements).
uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length)
{
    if (length == 0)
        return crc; // zlib answers a null buffer with its initial value
    return ~static_cast<uint32_t>(crc32_z(~crc, static_cast<const Bytef*>(bytes), length));
}
