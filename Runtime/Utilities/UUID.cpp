/*
 * Draws 16 bytes from libuuid and spells identifiers as hex names; the byte overload packs its
 * input into words and hands them to the word overload.
 */
#include "Runtime/Utilities/UUID.h"

#include <cstring>
#include <uuid/uuid.h>

UUIDBytes GenerateUUID()
{
    UUIDBytes result;
    uuid_t uuid;
    uuid_generate(uuid);
    static_assert(sizeof(uuid_t) == sizeof(result.bytes));
    std::memcpy(result.bytes, uuid, sizeof(result.bytes));
    return result;
}

std::string UUIDToHexName(const uint32_t words[4])
{
    static const char kDigits[] = "0123456789abcdef";
    std::string name(32, '0');
    for (int w = 0; w < 4; ++w)
    {
        uint32_t word = words[w];
        for (int n = 0; n < 8; ++n, word >>= 4)
            name[w * 8 + n] = kDigits[word & 15];
    }
    return name;
}

std::string UUIDToHexName(const UUIDBytes& uuid)
{
    uint32_t words[4];
    for (int w = 0; w < 4; ++w)
    {
        const uint8_t* b = uuid.bytes + w * 4;
        // Built with shifts, so the name does not depend on the machine's byte order. Bytes 0x12,
        // 0x34 start the name with "2143": each byte appears with its nibbles swapped.
        words[w] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return UUIDToHexName(words);
}
