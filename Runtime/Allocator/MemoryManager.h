#pragma once
// The one global memory manager. Every allocation of the engine, of its kits
// and of the standard library (through the replaced global operator new and
// delete) arrives here with a memory label, and is routed to an allocator:
//
//   label 1 "TempAlloc"            ALLOC_TEMP_THREAD (calling thread's stack), else label 2
//   label 2 "TempJobAlloc"         ALLOC_TEMP_JOB
//   label 7 "NewDelete"            IOS new_delete (system heap)
//   labels 12-16, 18               ALLOC_GFX
//   label 49 "BaseObject"          ALLOC_GAMEOBJECT
//   labels 56-58                   ALLOC_PROFILER
//   every other label 0-120        ALLOC_DEFAULT
//   labels above 120               custom allocator slot (label - 121)
//   before InitializeMemory and after CleanupMemory: ALLOC_FALLBACK
//
// The manager is built in place in a static arena on first use (during static
// initialisation) and serves every label from the fallback heap until the
// main thread's InitializeMemory installs the real allocators. Blocks handed
// out earlier stay valid: a free under the wrong label, or before/after
// routing, finds the block's owner.
//
// Threads: Allocate, Reallocate and Deallocate may be called from any thread
// at any time; the routing path takes no lock (the routing table changes
// only in InitializeMemory/CleanupMemory on the main thread, while no other
// thread allocates). AttachThread/DetachThread are called by each thread for
// itself (the engine's Thread class does it). EndFrame, GetMemoryOverview and
// custom allocator registration belong to the main thread.

#include <cstdint>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"

class BaseAllocator;

class MemoryManager
{
public:
    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Alignment as the allocators receive it: 1-16 become 16, larger values
    // round up to a multiple of 16, 0 stays 0.
    static int32_t RoundAlignment(int32_t alignment) { return ((alignment - 1) | 15) + 1; }

    // Null on failure; unless options has kAllocateOptionReturnNullIfOutOfMemory
    // a failure writes the out-of-memory report first. Size 0 serves 1 byte.
    void* Allocate(uint64_t size, int32_t alignment, int32_t label, int32_t options, const char* file, int32_t line);
    // Null pointer allocates; size 0 frees and returns null. A block from
    // another allocator than the label's is moved into the label's allocator.
    // Null result: the old block stays valid.
    void* Reallocate(void* ptr, uint64_t size, int32_t alignment, int32_t label, int32_t options, const char* file, int32_t line);
    void Deallocate(void* ptr, int32_t label);

    // Gives the calling thread its temporary allocator; 0 = default size
    // (1 MiB on the main thread, 64 KiB elsewhere). The main thread's first
    // call creates the allocators and starts routing; after CleanupMemory it
    // starts routing again with the same allocators.
    void AttachThread(uint64_t stackSize);
    // Ends the calling thread's use; on the main thread stops routing (the
    // fallback heap serves whatever allocates afterwards; blocks of the
    // routed allocators can still be freed).
    void DetachThread();
    // Frame maintenance of the thread temporary allocator and of every
    // registered allocator; cleanup true at shutdown.
    void EndFrame(bool cleanup);
    // The same for the calling thread's temporary allocator only.
    void EndThreadFrame();
    // Resizes the calling thread's stack-allocator block; its stack must be
    // empty.
    void ResizeThreadTempBlock(uint64_t size);
    // Hooks around the script-heap walk; nothing to do in this build.
    void ThreadLockAllocators() {}
    void ThreadUnlockAllocators() {}

    // Names some callers use for the calls above.
    void FrameMaintenance(bool cleanup) { EndFrame(cleanup); }
    void ThreadInitialize(uint64_t stackSize) { AttachThread(stackSize); }
    void ThreadTempAllocFrameMaintenance() { EndThreadFrame(); }

    // Blocks handed out by the routed heaps since the process started, on
    // every thread: every label but the two temporary ones (the threads'
    // scratch stacks and the job scratch blocks), and not the block a thread
    // takes when it attaches. A frame that allocates nothing from the heaps
    // leaves it unchanged.
    uint64_t GetHeapAllocationCount() const;

    // The label's allocator, or the custom slot's; null when there is none.
    BaseAllocator* AllocatorForLabel(int32_t label) const;
    // Appends the memory overview text.
    void GetMemoryOverview(std::string& text) const;

    // Custom allocators (labels above 120). Registration returns the label to
    // allocate with, or -1 when all slots are taken. The allocator must
    // outlive every block it hands out. Main thread.
    int32_t RegisterCustomAllocator(BaseAllocator* allocator);
    void RemoveCustomAllocator(int32_t label);

    bool IsActive() const { return m_IsActive; }
    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }
    int32_t GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocator(int32_t index) const { return m_Allocators[index]; }
    // The allocator that owns ptr (registered, fallback, custom, thread
    // temporary in that order), or null.
    BaseAllocator* FindOwner(const void* ptr) const;

    enum
    {
        kMaxAllocators = 16,
        kMaxCustomAllocators = 512,
        kDefaultMainThreadStackSize = 1024 * 1024,
        kDefaultThreadStackSize = 64 * 1024,
    };

    // The bodies of Allocate and Deallocate, inlined into the entry points
    // (AllocateMemory, FreeMemory, operator new and delete) so that a request
    // crosses one call less on its way to the allocator.
    inline void* AllocateInline(uint64_t size, int32_t alignment, int32_t label, int32_t options, const char* file,
                                int32_t line);
    inline void DeallocateInline(void* ptr, int32_t label);

private:
    void CreateAllocators();
    void RouteLabels();
    void RegisterAllocator(BaseAllocator* allocator);
    void RouteSmallBlocks();
    void AttachThreadTempAllocator(uint64_t blockSize);
    void FreeToOwner(void* ptr);
    void OutOfMemory(uint64_t size, int32_t alignment, int32_t label, int32_t line, const char* file);
    bool IsSizeOverflow(uint64_t size, int32_t alignment) const;

    int32_t m_NumAllocators = 0;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    bool m_AllocatorsInitialized = false;
    bool m_IsActive = false;
    // Label 1's allocator; held apart from the list.
    BaseAllocator* m_ThreadTempAllocator = nullptr;
    BaseAllocator* m_FallbackAllocator = nullptr;
    BaseAllocator* m_LabelAllocators[kMemLabelCount] = {};
    // A word of at most kMaxCustomAllocators is a free slot linking to the
    // next free one; anything larger is an allocator pointer.
    uintptr_t m_CustomAllocators[kMaxCustomAllocators] = {};
    int32_t m_NextFreeCustomAllocator = 0;
    // What routing used when it was last active (for a restart).
    BaseAllocator* m_RoutedThreadTempAllocator = nullptr;
    mutable Mutex m_CustomAllocatorMutex;
};

MemoryManager& GetMemoryManager();

// InitializeMemory is AttachThread(0) on the main thread; CleanupMemory is
// DetachThread on the main thread.
void InitializeMemory();
void CleanupMemory();
