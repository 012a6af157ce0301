#pragma once
// The one global memory manager. Built in place on first use (during static
// initialisation), it serves every label from a fallback heap until
// InitializeMemory installs the real allocators on the main thread.

#include <cstdint>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"

class MemoryManager
{
public:
    void* Allocate(uint64_t size, int32_t alignment, int32_t label, int32_t options, const char* file, int32_t line);
    void* Reallocate(void* ptr, uint64_t size, int32_t alignment, int32_t label, int32_t options, const char* file, int32_t line);
    void Deallocate(void* ptr, int32_t label);

    // Gives the calling thread its temporary allocator; 0 = default size.
    // The main thread's first call initialises the allocators.
    void AttachThread(uint64_t stackSize);
    // Ends the calling thread's use; on the main thread shuts routing down.
    void DetachThread();
    // Frame maintenance of every allocator; cleanup at shutdown.
    void EndFrame(bool cleanup);
    // Appends the memory overview text.
    void GetMemoryOverview(std::string& text) const;
};

MemoryManager& GetMemoryManager();

// InitializeMemory is AttachThread(0) on the main thread; CleanupMemory is
// DetachThread on the main thread.
void InitializeMemory();
void CleanupMemory();
