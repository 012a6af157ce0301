// The layer's memory: every block through the installed callbacks; the
// defaults are the engine's allocator, labelled by what the block is for.
#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"

namespace
{
// Sends the layer's allocations through one set of three callbacks, which by default lead to the
// engine's allocator under a label picked from the block's type. The set can be changed only while
// no System is alive. The type given to Free should match the one given to Allocate, since the
// default picks its label from it.
int32_t LabelForType(FMOD_MEMORY_TYPE type)
{
    // Types are bit flags; a block with both a stream bit and the sample bit counts as stream
    // memory.
    if (type & (FMOD_MEMORY_STREAM_FILE | FMOD_MEMORY_STREAM_DECODE))
        return kMemFMODStream;
    if (type & FMOD_MEMORY_SAMPLEDATA)
        return kMemFMODSample;
    if (type & FMOD_MEMORY_DSP_BUFFER)
        return kMemFMODExtraDSP;
    return kMemFMOD;
}

void* DefaultAlloc(unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    return AllocateMemory(size, 16, LabelForType(type), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

void* DefaultRealloc(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    return ReallocateMemory(ptr, size, 16, LabelForType(type), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

void DefaultFree(void* ptr, FMOD_MEMORY_TYPE type, const char*)
{
    FreeMemory(ptr, LabelForType(type));
}

struct MemoryCallbacks
{
    FMOD_MEMORY_ALLOCCALLBACK alloc = DefaultAlloc;
    FMOD_MEMORY_REALLOCCALLBACK realloc = DefaultRealloc;
    FMOD_MEMORY_FREECALLBACK free = DefaultFree;
};
MemoryCallbacks g_Callbacks;
}

namespace SoundLibrary
{
extern std::atomic<int> g_LiveSystems;

void* Allocate(size_t size, FMOD_MEMORY_TYPE type)
{
    // The callbacks take a 32-bit size. Without this test a request of 0x100000010 bytes would be
    // cut to 16 and succeed.
    if (size == 0 || size > 0xFFFFFFFFu)
        return nullptr;
    return g_Callbacks.alloc(static_cast<unsigned int>(size), type, "");
}

void Free(void* ptr, FMOD_MEMORY_TYPE type)
{
    // Callers may pass null, and custom callbacks never see it.
    if (ptr != nullptr)
        g_Callbacks.free(ptr, type, "");
}
}

FMOD_RESULT FMOD_Memory_Initialize(FMOD_MEMORY_ALLOCCALLBACK alloc, FMOD_MEMORY_REALLOCCALLBACK realloc,
                                   FMOD_MEMORY_FREECALLBACK free)
{
    // Blocks already handed out must go back to the allocator they came from.
    if (SoundLibrary::g_LiveSystems.load() != 0)
        return FMOD_ERR_INITIALIZED;
    const bool all = alloc && realloc && free;
    const bool none = !alloc && !realloc && !free;
    if (!all && !none)
        return FMOD_ERR_INVALID_PARAM;
    // Starts from the defaults, so three nulls restore them.
    g_Callbacks = MemoryCallbacks();
    if (all)
    {
        g_Callbacks.alloc = alloc;
        g_Callbacks.realloc = realloc;
        g_Callbacks.free = free;
    }
    return FMOD_OK;
}
