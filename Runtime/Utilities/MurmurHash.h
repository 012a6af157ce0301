#pragma once
// MurmurHash2 family by Austin Appleby, implemented as published. Reentrant.

#include <cstddef>
#include <cstdint>

// 64-bit MurmurHash64A (multiplier 0xc6a4a7935bd1e995, shift 47).
uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed);

// MurmurHash2, the plain 32-bit form (multiplier 0x5bd1e995, shift 24):
// the hash starts as the seed XOR the length and ends with the 0-3 tail
// bytes and the final avalanche. Chained over several buffers by passing
// the previous hash as the next seed.
uint32_t MurmurHash2(const void* data, size_t length, uint32_t seed);

// MurmurHash2A, the incremental variant of MurmurHash2: the hash starts as
// the seed, the 0-3 tail bytes are mixed as one word (even when there are
// none), then the length, then the final avalanche. Chained over several
// buffers by passing the previous hash as the next seed.
uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed);
