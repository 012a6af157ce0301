#pragma once
// Unique identifiers from the system's UUID generator, and their folder-name
// text form (used for temporary cache folders). Any thread.

#include <cstdint>
#include <string>

struct UUIDBytes
{
    uint8_t bytes[16] = {};
};

UUIDBytes GenerateUUID();

// 32 lower-case hex digits: for each of the four words in order, its eight
// nibbles from the lowest to the highest (0x12345678 gives "87654321").
std::string UUIDToHexName(const uint32_t words[4]);
// The same for the 16 bytes read as four little-endian words.
std::string UUIDToHexName(const UUIDBytes& uuid);
