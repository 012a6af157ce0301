#include "Runtime/Utilities/StringHash.h"

uint32_t StringHash32(const char* text)
{
    uint32_t h = 0x811C9DC5u;
    for (const char* p = text; *p != '\0'; ++p)
    {
        // Sign extension is part of the hash: bytes from 0x80 up change the
        // upper bits, and stored tables depend on it.
        h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        h *= 16777619u;
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}
