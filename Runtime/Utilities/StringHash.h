#pragma once
// 32-bit string hash for name tables. Reentrant.

#include <cstdint>

// FNV-1a over the bytes up to the terminator (each byte sign-extended before
// the exclusive or), then a final avalanche.
uint32_t StringHash32(const char* text);
