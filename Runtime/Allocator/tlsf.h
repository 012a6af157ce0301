#pragma once
// Two-level segregated fit (TLSF) pools: constant-time allocation and free
// inside one memory block. 25 first-level size classes (powers of two up to
// 2^32), 32 second-level subdivisions each; blocks below 256 bytes are
// classed in 8-byte steps. Blocks are 8-byte aligned with an 8-byte header;
// the smallest block is 24 bytes; the largest request is 2^32 - 1 bytes.
//
// The control structure sits at the start of the pool memory; the rest is
// one free block at creation. Not thread-safe: the owner serialises calls.
//
// In a sanitizer build these routines may read and write block headers that
// lie inside poisoned memory (the owner poisons everything no caller asked
// for), so they are not instrumented.

#include <cstddef>

typedef void* tlsf_t;
// ptr: the block's user pointer; used: 0 free, 1 in use.
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

// Bytes of the control structure, and the smallest pool accepted (6,576).
size_t tlsf_size();
size_t tlsf_min_pool_size();

// Formats mem (8-byte aligned) as a pool of bytes bytes. Pools smaller than
// tlsf_min_pool_size() are refused with a console message (null result).
tlsf_t tlsf_create_with_pool(void* mem, size_t bytes);
// Nothing to release: the memory belongs to the caller.
void tlsf_destroy(tlsf_t tlsf);

// Null when no free block fits. align is a power of two.
void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t bytes);
// Resizes a used block without moving it; false (block unchanged) when the
// block cannot grow in place.
bool tlsf_resize_in_place(tlsf_t tlsf, void* ptr, size_t bytes);
void tlsf_free(tlsf_t tlsf, void* ptr);
// Usable size of a used block (at least the size asked for).
size_t tlsf_block_size(const void* ptr);

// Consistency check of the free lists and bitmaps; the number of faults.
int tlsf_check(tlsf_t tlsf);
// Visits every block of the pool; a null walker prints each block as
// "\t%p %s size: %x (%p)\n".
void tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user);
