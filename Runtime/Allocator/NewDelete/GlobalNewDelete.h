#pragma once

#include <cstddef>
#include <cstdint>

// The memory manager's side of the global operator new and delete family
// (label 7 "NewDelete"). A throwing new that runs out of memory writes the
// report and ends the process; the nothrow form answers null.
void* GlobalOperatorNew(std::size_t size, int32_t alignment, const char* file);
void* GlobalOperatorNewNoThrow(std::size_t size, int32_t alignment, const char* file) noexcept;
void GlobalOperatorDelete(void* ptr) noexcept;
