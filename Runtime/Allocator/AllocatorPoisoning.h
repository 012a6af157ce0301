#pragma once
// AddressSanitizer marks for memory that the engine's own heaps manage. In a
// sanitizer build the bytes of a pool or block that no caller asked for are
// poisoned, so that overflows of engine blocks are reported like overflows
// of system heap blocks. Elsewhere these expand to nothing.

#include <cstddef>

// 1 in a sanitizer build with AddressSanitizer on: gcc says so with
// __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIX_CLANG_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(TAVIX_SANITIZE) && (defined(__SANITIZE_ADDRESS__) || defined(TAVIX_CLANG_ADDRESS_SANITIZER))
#define TAVIX_ADDRESS_SANITIZER 1
#else
#define TAVIX_ADDRESS_SANITIZER 0
#endif

#if TAVIX_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define TAVIX_POISON_MEMORY(addr, size) ASAN_POISON_MEMORY_REGION((addr), (size))
#define TAVIX_UNPOISON_MEMORY(addr, size) ASAN_UNPOISON_MEMORY_REGION((addr), (size))
// For code that walks heap metadata lying inside poisoned memory.
#define TAVIX_NO_SANITIZE_ADDRESS __attribute__((no_sanitize_address))
#else
#define TAVIX_POISON_MEMORY(addr, size) ((void)(addr), (void)(size))
#define TAVIX_UNPOISON_MEMORY(addr, size) ((void)(addr), (void)(size))
#define TAVIX_NO_SANITIZE_ADDRESS
#endif
