/*
 * Replaces the global new and delete operators with thin forwards to three functions, so that
 * plain, array, aligned and nothrow requests share one path. The throwing forms raise a zero size
 * to 4 before forwarding, while the nothrow forms pass it on unchanged. Every delete form forwards
 * the pointer alone.
 */
#include "Runtime/Allocator/NewDelete/GlobalNewDelete.h"

#include <new>

// The global operators are compiled into every program rather than into the
// base library: where the areas are shared libraries (the sanitizer test
// build) a definition inside one would lose to the sanitizer runtime's own,
// which comes earlier in the symbol search order than any library of ours.

namespace
{
// align_val_t is a scoped enum, so it converts only by an explicit cast; an alignas(64) type
// arrives here as 64.
int32_t AlignmentOf(std::align_val_t alignment) { return int32_t(static_cast<std::size_t>(alignment)); }
}

// The standard wants a non-null pointer even for zero bytes, so operator new(0) asks for 4. 16 is
// the alignment for requests that name none.
void* operator new(std::size_t size) { return GlobalOperatorNew(size == 0 ? 4 : size, 16, "Overloaded New"); }
void* operator new[](std::size_t size) { return GlobalOperatorNew(size == 0 ? 4 : size, 16, "Overloaded New[]"); }
// noexcept leaves null as the way to report failure; a nothrow new expression then skips the
// constructor.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return GlobalOperatorNewNoThrow(size, 16, "Overloaded New");
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return GlobalOperatorNewNoThrow(size, 16, "Overloaded New[]");
}
// The compiler picks the align_val_t forms for types aligned beyond the default new alignment.
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return GlobalOperatorNew(size == 0 ? 4 : size, AlignmentOf(alignment), "Overloaded New");
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return GlobalOperatorNew(size == 0 ? 4 : size, AlignmentOf(alignment), "Overloaded New[]");
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return GlobalOperatorNewNoThrow(size, AlignmentOf(alignment), "Overloaded New");
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return GlobalOperatorNewNoThrow(size, AlignmentOf(alignment), "Overloaded New[]");
}

// The overloads below drop their size and alignment, so GlobalOperatorDelete has to work from the
// pointer alone.
void operator delete(void* ptr) noexcept { GlobalOperatorDelete(ptr); }
void operator delete[](void* ptr) noexcept { GlobalOperatorDelete(ptr); }
// The nothrow deletes run when a constructor throws inside a nothrow new expression.
void operator delete(void* ptr, const std::nothrow_t&) noexcept { GlobalOperatorDelete(ptr); }
void operator delete[](void* ptr, const std::nothrow_t&) noexcept { GlobalOperatorDelete(ptr); }
void operator delete(void* ptr, std::size_t) noexcept { GlobalOperatorDelete(ptr); }
void operator delete[](void* ptr, std::size_t) noexcept { GlobalOperatorDelete(ptr); }
void operator delete(void* ptr, std::align_val_t) noexcept { GlobalOperatorDelete(ptr); }
void operator delete[](void* ptr, std::align_val_t) noexcept { GlobalOperatorDelete(ptr); }
void operator delete(void* ptr, std::size_t, std::align_val_t) noexcept { GlobalOperatorDelete(ptr); }
void operator delete[](void* ptr, std::size_t, std::align_val_t) noexcept { GlobalOperatorDelete(ptr); }
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { GlobalOperatorDelete(ptr); }
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { GlobalOperatorDelete(ptr); }
