#pragma once
// SpookyHash V2 by Bob Jenkins: 128-bit non-cryptographic hash. The seeds go
// in and the two result words come back through them, so keys can be
// chained. Reentrant.

#include <cstddef>
#include <cstdint>

void SpookyHash128(const void* data, size_t length, uint64_t* seed1, uint64_t* seed2);
