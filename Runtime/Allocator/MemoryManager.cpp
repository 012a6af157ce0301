#include "Runtime/Allocator/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/Allocator/AllocatorPoisoning.h"
#include "Runtime/Allocator/AllocatorStatistics.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/NewDelete/GlobalNewDelete.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/TavixDefaultAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"

// ---------------------------------------------------------------------------
// The arena. The manager exists before any other object of the program, so
// it and every allocator object it creates are placed in one static block
// with a bump pointer: no static constructor runs for any of them, and
// nothing placed here is ever returned.

namespace
{
typedef TavixDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef DynamicHeapAllocator<LowLevelAllocator> FallbackAllocator;
// The temporary allocators: label 1 goes to the calling thread's stack
// allocator, label 2 to the lock-free job allocator.
typedef TLSAllocator<StackAllocator> ThreadTempAllocator;
typedef ThreadsafeLinearAllocator JobTempAllocator;

// A cache line: the allocators' per-thread statistics stripes must not
// share lines with their neighbours.
constexpr size_t kArenaAlignment = 64;
constexpr size_t ArenaSlot(size_t size) { return (size + kArenaAlignment - 1) & ~(kArenaAlignment - 1); }

// Everything that is ever placed in the arena, in creation order.
constexpr size_t kArenaContents = ArenaSlot(sizeof(MemoryManager)) + ArenaSlot(sizeof(FallbackAllocator)) +
                                  ArenaSlot(sizeof(DefaultAllocator)) + ArenaSlot(sizeof(ThreadTempAllocator)) +
                                  ArenaSlot(sizeof(JobTempAllocator)) +
                                  ArenaSlot(sizeof(IphoneNewLabelAllocator)) + 3 * ArenaSlot(sizeof(DefaultAllocator));
constexpr size_t kArenaSize = 11520;
static_assert(kArenaContents <= kArenaSize, "the memory manager's objects no longer fit its static arena");

alignas(kArenaAlignment) unsigned char s_Arena[kArenaSize];
size_t s_ArenaUsed;
MemoryManager* s_MemoryManager;

template<class T, class... Args>
T* NewInArena(Args&&... args)
{
    static_assert(alignof(T) <= kArenaAlignment, "the arena cannot align this object");
    size_t slot = ArenaSlot(sizeof(T));
    if (s_ArenaUsed + slot > kArenaSize)
        __builtin_trap();
    void* memory = s_Arena + s_ArenaUsed;
    s_ArenaUsed += slot;
    return new (memory) T(std::forward<Args>(args)...);
}

constexpr uint64_t kFallbackPoolSize = 1024 * 1024;
constexpr int32_t kJobTempBlockSize = 262144;
constexpr int32_t kJobTempBlockCapacity = 64;
constexpr uint64_t kOverflowMargin = 65536;
constexpr size_t kOutOfMemoryTextSize = 30720;
constexpr size_t kOverviewLineSize = 256;

// Heap allocations made (GetHeapAllocationCount); outside the arena, which
// has no room for the stripes. Constant-initialised.
EventCounter s_HeapAllocations;

// Each label's allocator again where it is a default allocator whose small
// blocks the entry points serve inline (null elsewhere and while routing is
// off). Apart from the manager so that the common way starts with one load
// from a fixed address.
DefaultAllocator* s_SmallBlockAllocators[kMemLabelCount];
// The job allocator again while routing is on (null otherwise): label 2's
// common requests are served inline from it.
JobTempAllocator* s_JobTempAllocator;
// Label 7's allocator again while routing is on and small blocks are used
// (null otherwise): the global operators' small blocks are served inline.
IphoneNewLabelAllocator* s_NewDeleteAllocator;

// The calling thread's own statistics slot, or -1 before its first use
// and for threads beyond the slots (the full way serves those).
inline int32_t OwnStatisticsSlot()
{
    const int32_t slot = AllocatorStatisticsDetail::t_Slot;
    return uint32_t(slot) < uint32_t(AllocatorStatistics::kThreadSlots) ? slot : -1;
}

// Small blocks of the default allocators' labels straight from the calling
// thread's cache, or null (the full way then serves the request). Nothing
// here calls out, so that the entry points' common way needs no stack frame;
// one statistics slot serves both counts.
__attribute__((always_inline)) inline void* AllocateSmallBlock(uint64_t size, int32_t alignment, int32_t label)
{
    if (uint32_t(label) >= uint32_t(kMemLabelCount) || uint32_t(alignment) > 16u)
        return nullptr;
    DefaultAllocator* allocator = s_SmallBlockAllocators[label];
    const int32_t slot = OwnStatisticsSlot();
    if (allocator == nullptr || slot < 0)
        return nullptr;
    void* ptr = allocator->AllocateCached(size, alignment, slot);
    if (ptr != nullptr)
        s_HeapAllocations.IncrementInSlot(slot);
    return ptr;
}

// Frees a small block of the label's own allocator. The ownership test is
// exact: a null or foreign pointer, or a block of another allocator, is left
// to the full way (false).
__attribute__((always_inline)) inline bool FreeSmallBlock(void* ptr, int32_t label)
{
    if (uint32_t(label) >= uint32_t(kMemLabelCount))
        return false;
    DefaultAllocator* allocator = s_SmallBlockAllocators[label];
    const int32_t slot = OwnStatisticsSlot();
    return allocator != nullptr && slot >= 0 && allocator->TryFreeCached(ptr, slot);
}

// The out-of-memory report is built here rather than in a heap string: the
// heap is what just failed.
char s_OutOfMemoryText[kOutOfMemoryTextSize];

bool IsGfxLabel(int32_t label)
{
    return (label >= kMemDynamicGeometry && label <= kMemBatchedGeometry) || label == kMemTexture;
}

bool IsProfilerLabel(int32_t label) { return label >= kMemProfiler && label <= kMemMemoryProfilerString; }

// Appends the overview to a fixed buffer; returns the new length.
size_t FormatOverview(const MemoryManager& manager, char* buffer, size_t capacity, size_t length)
{
    auto append = [&](const char* text) {
        size_t n = std::strlen(text);
        if (length + n >= capacity)
            n = capacity - 1 - length;
        std::memcpy(buffer + length, text, n);
        length += n;
        buffer[length] = '\0';
    };
    append("Memory overview\n\n");
    for (int32_t i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        const BaseAllocator* allocator = manager.GetAllocator(i);
        char line[kOverviewLineSize];
        std::snprintf(line, sizeof(line), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                      size_t(allocator->UsedBytes()), size_t(allocator->PeakUsedBytes()),
                      size_t(allocator->ReservedBytes()));
        append(line);
    }
    return length;
}
}

MemoryManager& GetMemoryManager()
{
    // No lock: the first call happens during static initialisation, on the
    // main thread, before any other thread exists.
    if (__builtin_expect(s_MemoryManager == nullptr, 0))
        s_MemoryManager = NewInArena<MemoryManager>();
    return *s_MemoryManager;
}

MemoryManager::MemoryManager()
{
    m_FallbackAllocator =
        NewInArena<FallbackAllocator>(kFallbackPoolSize, 0, true, static_cast<LowLevelAllocator*>(nullptr), "ALLOC_FALLBACK");
    for (BaseAllocator*& allocator : m_LabelAllocators)
        allocator = m_FallbackAllocator;
    for (int32_t i = 0; i < kMaxCustomAllocators; ++i)
        m_CustomAllocators[i] = uintptr_t(i + 1);
}

// ---------------------------------------------------------------------------
// Set-up and threads

void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_NumAllocators >= kMaxAllocators)
        __builtin_trap();
    m_Allocators[m_NumAllocators++] = allocator;
}

void MemoryManager::CreateAllocators()
{
    BaseAllocator* defaultAllocator = NewInArena<DefaultAllocator>("ALLOC_DEFAULT");
    for (BaseAllocator*& allocator : m_LabelAllocators)
        allocator = defaultAllocator;

    // Label 1: the threads' stack allocators; label 2: the job allocator.
    m_ThreadTempAllocator = NewInArena<ThreadTempAllocator>("ALLOC_TEMP_THREAD");
    BaseAllocator* jobTempAllocator =
        NewInArena<JobTempAllocator>(kJobTempBlockSize, kJobTempBlockCapacity, "ALLOC_TEMP_JOB");
    m_LabelAllocators[kMemTempJobAlloc] = jobTempAllocator;

    BaseAllocator* newDeleteAllocator = NewInArena<IphoneNewLabelAllocator>("IOS new_delete");
    m_LabelAllocators[kMemNewDelete] = newDeleteAllocator;

    BaseAllocator* gameObjectAllocator = NewInArena<DefaultAllocator>("ALLOC_GAMEOBJECT");
    BaseAllocator* gfxAllocator = NewInArena<DefaultAllocator>("ALLOC_GFX");
    BaseAllocator* profilerAllocator = NewInArena<DefaultAllocator>("ALLOC_PROFILER");
    for (int32_t label = 0; label < kMemLabelCount; ++label)
    {
        if (IsGfxLabel(label))
            m_LabelAllocators[label] = gfxAllocator;
        else if (IsProfilerLabel(label))
            m_LabelAllocators[label] = profilerAllocator;
    }
    m_LabelAllocators[kMemBaseObject] = gameObjectAllocator;
    // Without a thread allocator label 1 is served by label 2.
    m_LabelAllocators[kMemTempAlloc] = m_ThreadTempAllocator != nullptr ? m_ThreadTempAllocator : jobTempAllocator;

    RegisterAllocator(defaultAllocator);
    RegisterAllocator(jobTempAllocator);
    RegisterAllocator(newDeleteAllocator);
    RegisterAllocator(gameObjectAllocator);
    RegisterAllocator(gfxAllocator);
    RegisterAllocator(profilerAllocator);

    m_RoutedThreadTempAllocator = m_ThreadTempAllocator;
    m_AllocatorsInitialized = true;
    m_IsActive = true;
    RouteSmallBlocks();
}

void MemoryManager::RouteSmallBlocks()
{
    const bool served = m_IsActive && SmallBlockHeap::kUsedByAllocators;
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        s_SmallBlockAllocators[label] = served ? dynamic_cast<DefaultAllocator*>(m_LabelAllocators[label]) : nullptr;
    s_JobTempAllocator = m_IsActive ? dynamic_cast<JobTempAllocator*>(m_LabelAllocators[kMemTempJobAlloc]) : nullptr;
    s_NewDeleteAllocator = served ? dynamic_cast<IphoneNewLabelAllocator*>(m_LabelAllocators[kMemNewDelete]) : nullptr;
}

// Routing after a shutdown: the same allocators as before.
void MemoryManager::RouteLabels()
{
    BaseAllocator* defaultAllocator = m_Allocators[0];
    for (int32_t label = 0; label < kMemLabelCount; ++label)
    {
        if (IsGfxLabel(label))
            m_LabelAllocators[label] = m_Allocators[4];
        else if (IsProfilerLabel(label))
            m_LabelAllocators[label] = m_Allocators[5];
        else
            m_LabelAllocators[label] = defaultAllocator;
    }
    m_LabelAllocators[kMemTempJobAlloc] = m_Allocators[1];
    m_LabelAllocators[kMemNewDelete] = m_Allocators[2];
    m_LabelAllocators[kMemBaseObject] = m_Allocators[3];
    m_ThreadTempAllocator = m_RoutedThreadTempAllocator;
    m_LabelAllocators[kMemTempAlloc] = m_ThreadTempAllocator != nullptr ? m_ThreadTempAllocator : m_Allocators[1];
    m_IsActive = true;
    RouteSmallBlocks();
}

void MemoryManager::AttachThread(uint64_t stackSize)
{
    uint64_t blockSize = kDefaultThreadStackSize;
    if (CurrentThread::IsMainThread())
    {
        if (!m_AllocatorsInitialized)
            CreateAllocators();
        else if (!m_IsActive)
            RouteLabels();
        blockSize = kDefaultMainThreadStackSize;
    }
    if (stackSize != 0)
        blockSize = stackSize;
    AttachThreadTempAllocator(blockSize);
}

void MemoryManager::AttachThreadTempAllocator(uint64_t blockSize)
{
    // A thread attached twice keeps the stack allocator it has (its blocks
    // may still be live).
    if (m_ThreadTempAllocator == nullptr || m_ThreadTempAllocator->IsReady())
        return;
    // Straight from the label's allocator: a thread starting is not the work
    // of the frame it starts in (GetHeapAllocationCount leaves it out).
    BaseAllocator* allocator = AllocatorForLabel(kMemManager);
    void* memory = allocator != nullptr ? allocator->Allocate(sizeof(StackAllocator), 16) : nullptr;
    if (memory == nullptr)
        return;
    StackAllocator* stack =
        new (memory) StackAllocator(blockSize, "ALLOC_TEMP_THREAD", m_LabelAllocators[kMemTempJobAlloc]);
    m_ThreadTempAllocator->AttachThread(stack);
}

void MemoryManager::DetachThread()
{
    for (int32_t i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->DetachThread();
    if (m_ThreadTempAllocator != nullptr)
        m_ThreadTempAllocator->DetachThread();
    if (!CurrentThread::IsMainThread() || !m_IsActive)
        return;

    // Routing stops. The allocators are kept (their objects live in the
    // arena, which never returns anything): blocks they handed out are still
    // freed by static destructors that run after this, and the ownership
    // search must find them then.
    m_ThreadTempAllocator = nullptr;
    m_IsActive = false;
    for (BaseAllocator*& allocator : m_LabelAllocators)
        allocator = m_FallbackAllocator;
    RouteSmallBlocks();
}

void MemoryManager::EndFrame(bool cleanup)
{
    if (m_ThreadTempAllocator != nullptr)
        m_ThreadTempAllocator->EndFrame(cleanup);
    for (int32_t i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->EndFrame(cleanup);
}

void MemoryManager::EndThreadFrame()
{
    if (m_ThreadTempAllocator != nullptr)
        m_ThreadTempAllocator->EndFrame(false);
}

void MemoryManager::ResizeThreadTempBlock(uint64_t size)
{
    if (m_ThreadTempAllocator == nullptr)
        return;
    if (StackAllocator* stack = static_cast<ThreadTempAllocator*>(m_ThreadTempAllocator)->GetCurrentAllocator())
        stack->ResizeBlock(size);
}

// ---------------------------------------------------------------------------
// Routing

bool MemoryManager::IsSizeOverflow(uint64_t size, int32_t alignment) const
{
    // The alignment is sign-extended, as the rounding is.
    uint64_t total;
    return __builtin_add_overflow(size, uint64_t(int64_t(alignment)), &total) ||
           __builtin_add_overflow(total, kOverflowMargin, &total);
}

BaseAllocator* MemoryManager::AllocatorForLabel(int32_t label) const
{
    if (label >= 0 && label < kMemLabelCount)
        return m_LabelAllocators[label];
    int32_t slot = label - kMemLabelCount;
    if (slot < 0 || slot >= kMaxCustomAllocators)
        return nullptr;
    uintptr_t word = m_CustomAllocators[slot];
    return word > uintptr_t(kMaxCustomAllocators) ? reinterpret_cast<BaseAllocator*>(word) : nullptr;
}

void* MemoryManager::Allocate(uint64_t size, int32_t alignment, int32_t label, int32_t options, const char* file,
                              int32_t line)
{
    if (void* ptr = AllocateSmallBlock(size, alignment, label))
        return ptr;
    return AllocateInline(size, alignment, label, options, file, line);
}

void MemoryManager::Deallocate(void* ptr, int32_t label)
{
    if (!FreeSmallBlock(ptr, label))
        DeallocateInline(ptr, label);
}

__attribute__((always_inline)) inline void* MemoryManager::AllocateInline(uint64_t size, int32_t alignment,
                                                                           int32_t label, int32_t options,
                                                                           const char* file, int32_t line)
{
    if (size == 0)
        size = 1;
    alignment = RoundAlignment(alignment);
    if (IsSizeOverflow(size, alignment))
    {
        LogMessage("Overflow in memory allocator", 0, "", 1020, kLogFatal | kLogError, 0);
        return nullptr;
    }
    if (!m_IsActive)
        return m_FallbackAllocator->Allocate(size, alignment);

    if (label == kMemTempAlloc)
    {
        if (m_ThreadTempAllocator != nullptr)
        {
            if (void* ptr = m_ThreadTempAllocator->Allocate(size, alignment))
                return ptr;
        }
        label = kMemTempJobAlloc;
    }
    BaseAllocator* allocator = AllocatorForLabel(label);
    void* ptr = allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
    if (ptr == nullptr)
    {
        if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemory(size, alignment, label, line, file);
    }
    else if (label != kMemTempJobAlloc)
        s_HeapAllocations.Increment();
    return ptr;
}

__attribute__((always_inline)) inline void MemoryManager::DeallocateInline(void* ptr, int32_t label)
{
    if (ptr == nullptr)
        return;
    if (!m_IsActive)
    {
        FreeToOwner(ptr);
        return;
    }
    if (label == kMemTempAlloc)
    {
        if (m_ThreadTempAllocator != nullptr && m_ThreadTempAllocator->TryDeallocate(ptr))
            return;
        label = kMemTempJobAlloc;
    }
    if (label == kMemTempJobAlloc)
    {
        // The job allocator recognises its own blocks by their headers.
        m_LabelAllocators[kMemTempJobAlloc]->Deallocate(ptr);
        return;
    }
    // Every other label, 0 and 3 included, tests ownership first: a block
    // freed under the wrong label must never reach an allocator that would
    // read a header it does not have.
    BaseAllocator* allocator = AllocatorForLabel(label);
    if (allocator == nullptr || !allocator->TryDeallocate(ptr))
        FreeToOwner(ptr);
}

BaseAllocator* MemoryManager::FindOwner(const void* ptr) const
{
    for (int32_t i = 0; i < m_NumAllocators; ++i)
    {
        if (m_Allocators[i]->IsReady() && m_Allocators[i]->Contains(ptr))
            return m_Allocators[i];
    }
    if (m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    {
        Mutex::AutoLock lock(m_CustomAllocatorMutex);
        for (uintptr_t word : m_CustomAllocators)
        {
            BaseAllocator* allocator = word > uintptr_t(kMaxCustomAllocators) ? reinterpret_cast<BaseAllocator*>(word) : nullptr;
            if (allocator != nullptr && allocator->Contains(ptr))
                return allocator;
        }
    }
    BaseAllocator* threadTemp = m_ThreadTempAllocator != nullptr ? m_ThreadTempAllocator : m_RoutedThreadTempAllocator;
    if (threadTemp != nullptr && threadTemp->Contains(ptr))
        return threadTemp;
    return nullptr;
}

void MemoryManager::FreeToOwner(void* ptr)
{
    if (BaseAllocator* owner = FindOwner(ptr))
        owner->Deallocate(ptr);
    else if (m_IsActive)
        std::free(ptr);
}

void* MemoryManager::Reallocate(void* ptr, uint64_t size, int32_t alignment, int32_t label, int32_t options,
                                const char* file, int32_t line)
{
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    alignment = RoundAlignment(alignment);
    if (IsSizeOverflow(size, alignment))
    {
        LogMessage("Overflow in memory allocator", 0, "", 1088, kLogFatal | kLogError, 0);
        return nullptr;
    }
    if (!m_IsActive)
    {
        // Blocks of the routed allocators may still be alive after shutdown:
        // those are moved below.
        if (m_FallbackAllocator->Contains(ptr))
            return m_FallbackAllocator->Reallocate(ptr, size, alignment);
    }
    else
    {
        if (label == kMemTempAlloc)
        {
            if (m_ThreadTempAllocator != nullptr && m_ThreadTempAllocator->Contains(ptr))
            {
                if (void* moved = m_ThreadTempAllocator->Reallocate(ptr, size, alignment))
                    return moved;
            }
            label = kMemTempJobAlloc;
        }
        BaseAllocator* allocator = AllocatorForLabel(label);
        if (allocator != nullptr && allocator->Contains(ptr))
        {
            void* moved = allocator->Reallocate(ptr, size, alignment);
            if (moved == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
                OutOfMemory(size, alignment, label, line, file);
            if (moved != nullptr && label != kMemTempJobAlloc)
                s_HeapAllocations.Increment();
            return moved;
        }
    }

    // The block belongs to another allocator (another label, or it was
    // handed out before routing started): move it into the label's one.
    BaseAllocator* owner = FindOwner(ptr);
    if (owner == nullptr)
        return nullptr; // not a block of this process's allocators
    uint64_t oldSize = owner->BlockSize(ptr);
    void* fresh = Allocate(size, alignment, label, options, file, line);
    if (fresh == nullptr)
        return nullptr;
    // The owner may report a usable size past what was asked for, whose
    // bytes a sanitizer build keeps poisoned; the block is freed right after.
    TAVIX_UNPOISON_MEMORY(ptr, oldSize);
    std::memcpy(fresh, ptr, size < oldSize ? size : oldSize);
    owner->Deallocate(ptr);
    return fresh;
}

// ---------------------------------------------------------------------------
// Reports

void MemoryManager::OutOfMemory(uint64_t size, int32_t alignment, int32_t label, int32_t line, const char* file)
{
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    char* text = s_OutOfMemoryText;
    int length = std::snprintf(text, kOutOfMemoryTextSize,
                               "Could not allocate memory: System out of memory!\n"
                               "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n"
                               "Allocation happend at: Line:%d in %s\n",
                               size_t(size), alignment, GetMemoryLabelName(label), line, file != nullptr ? file : "");
    if (length < 0)
        length = 0;
    FormatOverview(*this, text, kOutOfMemoryTextSize, size_t(length) < kOutOfMemoryTextSize ? size_t(length) : kOutOfMemoryTextSize - 1);
    PrintConsoleMessage("%s", text);
    LogMessage(text, 0, "", 982, kLogReportBug | kLogFatal | kLogError, 0);
}

uint64_t MemoryManager::GetHeapAllocationCount() const { return s_HeapAllocations.Total(); }

void MemoryManager::GetMemoryOverview(std::string& text) const
{
    char buffer[kMaxAllocators * kOverviewLineSize + 64];
    buffer[0] = '\0';
    FormatOverview(*this, buffer, sizeof(buffer), 0);
    text += buffer;
}

// ---------------------------------------------------------------------------
// Custom allocators

int32_t MemoryManager::RegisterCustomAllocator(BaseAllocator* allocator)
{
    if (allocator == nullptr)
        return -1;
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    int32_t slot = m_NextFreeCustomAllocator;
    if (slot >= kMaxCustomAllocators)
        return -1;
    m_NextFreeCustomAllocator = int32_t(m_CustomAllocators[slot]);
    m_CustomAllocators[slot] = reinterpret_cast<uintptr_t>(allocator);
    return slot + kMemLabelCount;
}

void MemoryManager::RemoveCustomAllocator(int32_t label)
{
    int32_t slot = label - kMemLabelCount;
    if (slot < 0 || slot >= kMaxCustomAllocators)
        return;
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    if (m_CustomAllocators[slot] <= uintptr_t(kMaxCustomAllocators))
        return;
    m_CustomAllocators[slot] = uintptr_t(m_NextFreeCustomAllocator);
    m_NextFreeCustomAllocator = slot;
}

// ---------------------------------------------------------------------------
// Entry points

void InitializeMemory() { GetMemoryManager().AttachThread(0); }
void CleanupMemory() { GetMemoryManager().DetachThread(); }

namespace
{
// The entry points' full ways, apart so that their fast ways stay frameless.
__attribute__((noinline)) void* AllocateMemoryFully(uint64_t size, int32_t alignment, int32_t label, int32_t options,
                                                    const char* file, int32_t line)
{
    return GetMemoryManager().AllocateInline(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void FreeMemoryFully(void* ptr, int32_t label)
{
    GetMemoryManager().DeallocateInline(ptr, label);
}

// Label 2 apart, so that the small blocks' way keeps no stack frame.
__attribute__((noinline)) void* AllocateJobTempMemory(uint64_t size, int32_t alignment, int32_t options,
                                                      const char* file, int32_t line)
{
    if (JobTempAllocator* allocator = s_JobTempAllocator)
    {
        if (void* ptr = allocator->TryAllocateFast(size, alignment))
            return ptr;
    }
    return AllocateMemoryFully(size, alignment, kMemTempJobAlloc, options, file, line);
}
}

void* AllocateMemory(uint64_t size, int32_t alignment, int32_t label, int32_t options, const char* file, int32_t line)
{
    if (label == kMemTempJobAlloc)
        return AllocateJobTempMemory(size, alignment, options, file, line);
    if (void* ptr = AllocateSmallBlock(size, alignment, label))
        return ptr;
    return AllocateMemoryFully(size, alignment, label, options, file, line);
}

void* ReallocateMemory(void* ptr, uint64_t size, int32_t alignment, int32_t label, int32_t options, const char* file,
                       int32_t line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

void FreeMemory(void* ptr, int32_t label)
{
    if (label == kMemTempJobAlloc)
    {
        if (JobTempAllocator* allocator = s_JobTempAllocator)
        {
            allocator->DeallocateFast(ptr);
            return;
        }
    }
    else if (FreeSmallBlock(ptr, label))
    {
        return;
    }
    FreeMemoryFully(ptr, label);
}

void* OperatorNewWithLabel(uint64_t size, int32_t label, int32_t alignment, const char* file, int32_t line)
{
    return GetMemoryManager().Allocate(size, alignment, label, 0, file, line);
}

void OperatorDeleteWithLabel(void* ptr, int32_t label) { GetMemoryManager().Deallocate(ptr, label); }

// ---------------------------------------------------------------------------
// The bodies of the global operator new and delete family (label 7
// "NewDelete"); the operators themselves are in NewDelete/GlobalNewDelete.cpp.

namespace
{
__attribute__((noinline)) void* GlobalOperatorNewFully(std::size_t size, int32_t alignment, const char* file)
{
    void* ptr = GetMemoryManager().AllocateInline(size, alignment, kMemNewDelete, 0, file, 0);
    // C++ callers of a throwing operator new cannot handle null, and the
    // engine never throws: the report has been written, end here.
    if (ptr == nullptr)
        std::abort();
    return ptr;
}

__attribute__((noinline)) void GlobalOperatorDeleteFully(void* ptr)
{
    GetMemoryManager().DeallocateInline(ptr, kMemNewDelete);
}
}

// The operators take the small blocks' inline way first, as AllocateMemory
// and FreeMemory do, so that a container node costs about what malloc does.
void* GlobalOperatorNew(std::size_t size, int32_t alignment, const char* file)
{
    if (IphoneNewLabelAllocator* allocator = s_NewDeleteAllocator)
    {
        const int32_t slot = OwnStatisticsSlot();
        if (slot >= 0)
        {
            if (void* ptr = allocator->AllocateCached(size, alignment))
            {
                s_HeapAllocations.IncrementInSlot(slot);
                return ptr;
            }
        }
    }
    return GlobalOperatorNewFully(size, alignment, file);
}

void* GlobalOperatorNewNoThrow(std::size_t size, int32_t alignment, const char* file) noexcept
{
    return GetMemoryManager().Allocate(size, alignment, kMemNewDelete, 0, file, 0);
}

void GlobalOperatorDelete(void* ptr) noexcept
{
    if (IphoneNewLabelAllocator* allocator = s_NewDeleteAllocator; allocator != nullptr && allocator->TryFreeCached(ptr))
        return;
    GlobalOperatorDeleteFully(ptr);
}
