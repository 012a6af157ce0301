/*
 * Puts render items, pass entries and sort records into drawing order with the help of the job
 * system. Each sort function wraps its comparison in a small functor for ParallelSort, which
 * starts partitioning on the calling thread, hands sub-ranges to a few jobs and reports the end
 * through the caller's fence. Larger pass-entry arrays are sorted as self-contained records and
 * copied back by a further job. The arrays, and the items a comparison reads, must stay in place
 * until that fence completes. Input that is short or already in order is finished on return, with
 * the fence left untouched.
 */
#include "Runtime/RenderLoops/RenderOrdering.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Keeps the sign and the upper seven exponent bits of the float, so one bucket spans a factor of
// four: 2.0 up to just under 8.0 gives 64, and 8.0 gives 65. Negative values land at 128 and above
// and rise with magnitude: -3 gives 192, -10 gives 193. Draws in one bucket count as equally far,
// which leaves later fields free to group them by state.
inline uint32_t DistanceBucket(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

// Ordering by instance ID rather than by address keeps the order independent of where objects lie
// in memory. Null counts as 0.
inline int32_t ShaderID(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

inline int32_t MaterialID(const Material* material)
{
    return material != nullptr ? material->GetInstanceID() : 0;
}

// ---- The sort ----

enum
{
    kInsertionSortLimit = 31,
    kMaxSortJobs = 4,
    kNintherThreshold = 64,
};

template<class T, class Less>
struct SortContext;

// One sub-range given to a job. The thread that claims the slot fills it in; afterwards the job
// reads the range and FinalSortJob reads the fence.
template<class T, class Less>
struct SortSlot
{
    SortContext<T, Less>* context;
    T* first;
    T* last;
    // Partition steps still allowed, carried over so that a job continues the limit of the range
    // it was split from.
    int32_t budget;
    JobFence fence;
    // Set once fence has been written. A claimed slot number alone does not tell FinalSortJob that
    // the fence can be waited on.
    std::atomic<bool> ready;
};

// State shared by the threads of one sort. It lives on the heap because jobs outlast the
// ParallelSort call, and FinalSortJob destroys it.
template<class T, class Less>
struct SortContext
{
    // A copy, since the caller's functor may be a temporary. Pointers inside it still refer to the
    // caller's items.
    Less less;
    // Number of the last claimed slot, -1 before the first claim.
    std::atomic<int32_t> counter;
    int32_t limit;
    SortSlot<T, Less> slots[kMaxSortJobs];
};

// Shifts larger elements up while the value is held aside. Equal elements do not pass each other,
// because less is strict. Callers pass at least one element.
template<class T, class Less>
void InsertionSort(T* first, T* last, const Less& less)
{
    for (T* i = first + 1; i < last; ++i)
    {
        T value = std::move(*i);
        T* j = i;
        for (; j > first && less(value, *(j - 1)); --j)
            *j = std::move(*(j - 1));
        *j = std::move(value);
    }
}

// Returns a pointer to the middle value, not the value, so that the caller can swap the pivot to
// the front. For 7, 2, 5 the first test fails, 7 < 5 fails, and 2 < 5 selects the third.
template<class T, class Less>
T* MedianOfThree(T* a, T* b, T* c, const Less& less)
{
    if (less(*a, *b))
    {
        if (less(*b, *c))
            return b;
        return less(*a, *c) ? c : a;
    }
    if (less(*a, *c))
        return a;
    return less(*b, *c) ? c : b;
}

template<class T, class Less>
T* ChoosePivot(T* first, T* last, const Less& less)
{
    // Offset of the last element, so that back stays inside the range.
    const ptrdiff_t m = (last - first) - 1;
    T* middle = first + m / 2;
    T* back = first + m;
    if (m > kNintherThreshold)
    {
        // Takes the median of three medians from nine samples spread over the range. With 81
        // elements m is 80 and s is 10, so the samples lie at 0, 10, 20, then 30, 40, 50, then 60,
        // 70, 80.
        const ptrdiff_t s = m / 8;
        T* a = MedianOfThree(first, first + s, first + 2 * s, less);
        T* b = MedianOfThree(middle - s, middle, middle + s, less);
        T* c = MedianOfThree(back - 2 * s, back - s, back, less);
        return MedianOfThree(a, b, c, less);
    }
    return MedianOfThree(first, middle, back, less);
}

// Pivot at *first; returns the cut: [first, cut) not greater, [cut, last)
// not less than the pivot, both non-empty.
template<class T, class Less>
T* Partition(T* first, T* last, const Less& less)
{
    // With 5, 7, 3, 9, 2 the pivot is 5: 7 and 2 are swapped, then lo stops at 9 and hi at 3. The
    // cut falls before 9, leaving 5, 2, 3 and 9, 7. The pivot stays at the front of the left part.
    T* lo = first + 1;
    T* hi = last;
    for (;;)
    {
        // Both scans stop at elements equal to the pivot. Swapping equals looks wasteful, but it
        // splits a long run of them near the middle instead of leaving one side almost empty.
        while (lo != last && less(*lo, *first))
            ++lo;
        --hi;
        while (hi != first && less(*first, *hi))
            --hi;
        if (!(lo < hi))
            break;
        std::swap(*lo, *hi);
        ++lo;
    }
    return lo;
}

template<class T, class Less>
void SortRange(SortContext<T, Less>& context, T* first, T* last, int32_t budget);

template<class T, class Less>
void SubRangeJob(void* userData)
{
    SortSlot<T, Less>& slot = *static_cast<SortSlot<T, Less>*>(userData);
    SortRange(*slot.context, slot.first, slot.last, slot.budget);
}

// Hands the range to a free sub-range job; false when none is free.
template<class T, class Less>
bool TryHandToJob(SortContext<T, Less>& context, T* first, T* last, int32_t budget)
{
    // Once every slot is taken, a plain read answers: the counter's line
    // then stays shared instead of bouncing between the sorting threads.
    if (context.counter.load(std::memory_order_relaxed) >= context.limit - 1)
        return false;
    // Several threads can pass the check above together, so the atomic add decides. With a limit
    // of 4 and the counter at 2, two threads get 3 and 4: the first owns the last slot, the second
    // is turned away.
    const int32_t claimed = context.counter.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (claimed >= context.limit)
    {
        // Pulls the counter back after an overshoot so that failed claims do not add up.
        // FinalSortJob still sees every slot as claimed.
        context.counter.store(context.limit, std::memory_order_relaxed);
        return false;
    }
    SortSlot<T, Less>& slot = context.slots[claimed];
    // The range must be complete before ScheduleJob, since the job may start at once on another
    // thread.
    slot.first = first;
    slot.last = last;
    slot.budget = budget;
    ScheduleJob(slot.fence, &SubRangeJob<T, Less>, &slot, kJobKindImmediate);
    // Pairs with the acquire load in FinalSortJob, which makes the fence written by ScheduleJob
    // visible there.
    slot.ready.store(true, std::memory_order_release);
    return true;
}

// Quicksort that hands parts to jobs while slots last. The left part is sorted here or given away,
// then the loop goes on with the right part, so only left parts recurse. Parts share no elements,
// so threads can work on them without locks.
template<class T, class Less>
void SortRange(SortContext<T, Less>& context, T* first, T* last, int32_t budget)
{
    const Less& less = context.less;
    while (last - first > kInsertionSortLimit)
    {
        // Partitioning has gone badly for too long, so heap sort finishes the range and keeps the
        // worst case at n log n comparisons.
        if (budget == 0)
        {
            std::make_heap(first, last, less);
            std::sort_heap(first, last, less);
            return;
        }
        // Allows about three quarters as much each time: 1000, 750, 562, 421 and so on down to 0.
        // The number of partition steps on a path therefore grows only with the logarithm of the
        // count.
        budget = budget / 4 + budget / 2;
        // Partition expects its pivot at the front.
        std::swap(*first, *ChoosePivot(first, last, less));
        T* cut = Partition(first, last, less);
        // A part this short costs less to sort in place than to hand over.
        if (cut - first <= kInsertionSortLimit)
            InsertionSort(first, cut, less);
        else if (!TryHandToJob(context, first, cut, budget))
            SortRange(context, first, cut, budget);
        // Once a job owns the right part, nothing is left to do here. Otherwise the loop takes it
        // on, or ends if it is short enough for the final insertion sort.
        if (last - cut > kInsertionSortLimit && TryHandToJob(context, cut, last, budget))
            return;
        first = cut;
    }
    if (last - first > 1)
        InsertionSort(first, last, less);
}

// Waits for every claimed sub-range job (a job may claim further slots, all
// numbered after its own), then frees the context.
template<class T, class Less>
void FinalSortJob(void* userData)
{
    // Going up in slot order is enough. The first SortRange has returned before this runs, so only
    // jobs can still claim slots, and waiting for slot i brings in any claims its job made before
    // the next counter check.
    SortContext<T, Less>* context = static_cast<SortContext<T, Less>*>(userData);
    for (int32_t i = 0; i < context->limit; ++i)
    {
        if (context->counter.load(std::memory_order_acquire) < i)
            break;
        SortSlot<T, Less>& slot = context->slots[i];
        // The slot can be claimed while its owner is still inside ScheduleJob, so the fence may
        // not be usable yet.
        while (!slot.ready.load(std::memory_order_acquire))
            std::this_thread::yield();
        SyncJobFence(slot.fence);
    }
    // The context was built with placement new, so its destructor is called by hand before the
    // memory goes back.
    context->~SortContext<T, Less>();
    TAVIX_FREE(kMemTempJobAlloc, context);
}

// True when no element is less than the one before it. A frame's draws often
// arrive in the order they sort to (a 2D scene's sprites at one depth fall
// back to their item order): then one pass replaces the whole sort. Other
// input stops it at its first step down, usually within a few elements.
template<class T, class Less>
bool IsAlreadySorted(const T* first, int32_t count, const Less& less)
{
    for (int32_t i = 1; i < count; ++i)
        if (less(first[i], first[i - 1]))
            return false;
    return true;
}

// Sorts the range with a strict ordering. Elements that compare equal may change places, so a
// comparison that needs a fixed order must break its own ties.
template<class T, class Less>
void ParallelSort(JobFence& fence, T* first, int32_t count, const Less& less)
{
    if (count < 2 || IsAlreadySorted(first, count, less))
        return;
    void* memory = TAVIX_MALLOC(kMemTempJobAlloc, sizeof(SortContext<T, Less>));
    SortContext<T, Less>* context = new (memory) SortContext<T, Less>{less, {-1}, GetSortJobLimit(count), {}};
    for (SortSlot<T, Less>& slot : context->slots)
    {
        // Slots and ready flags are set before SortRange, which may start the first job.
        slot.context = context;
        slot.ready.store(false, std::memory_order_relaxed);
    }
    if (count > 1)
        SortRange(*context, first, first + count, count);
    // Without job slots SortRange did the whole sort on this thread, so the context is freed
    // directly and no job is scheduled.
    if (context->limit == 0)
    {
        FinalSortJob<T, Less>(context);
        return;
    }
    // Scheduled after SortRange returns: the fence then covers the sub-range jobs too, since this
    // job waits for them.
    ScheduleJob(fence, &FinalSortJob<T, Less>, context);
}

struct OpaqueEntryLess
{
    const RenderItem* items;
    bool frontToBack;
    bool operator()(const PassEntry& a, const PassEntry& b) const { return OpaquePassEntryLess(items, frontToBack, a, b); }
};

struct TransparentEntryLess
{
    const RenderItem* items;
    bool operator()(const PassEntry& a, const PassEntry& b) const { return TransparentPassEntryLess(items, a, b); }
};

// Compares whole items, which the sort then moves. It passes no withBatchValue, so the
// declaration's default applies.
struct ItemLess
{
    bool frontToBack;
    bool operator()(const RenderItem& a, const RenderItem& b) const { return RenderItemLess(frontToBack, a, b); }
};

// Compares items through their indices, so the sort moves only the indices and the items stay
// where they are.
struct ItemIndexLess
{
    const RenderItem* items;
    bool frontToBack;
    bool withBatchValue;
    bool operator()(uint32_t a, uint32_t b) const
    {
        return RenderItemLess(frontToBack, items[a], items[b], withBatchValue);
    }
};

struct ReplacementLess
{
    bool operator()(const ReplacementSortRecord& a, const ReplacementSortRecord& b) const
    {
        return ReplacementRecordLess(a, b);
    }
};

struct DepthLess
{
    bool operator()(const DepthSortRecord& a, const DepthSortRecord& b) const { return DepthRecordLess(a, b); }
};

// ---- Pass entries through sort records ----

// A pass entry with every field its comparisons read copied from its item.
// Comparing entries reads two items at random, which for a large array waits
// on memory at nearly every step; records are compared where they lie.
struct PassSortRecord
{
    uint32_t sortingKey;
    int16_t queue;
    uint8_t firstPass;
    uint8_t distanceBucket;
    uint32_t lightmapIndices;
    int32_t rendererSortValue;
    int32_t shaderID;
    int32_t materialID;
    float sortDistance;
    uint16_t rendererBatchValue;
    uint16_t materialIndex;
    PassEntry entry;
};

// Returns from the enclosing function when the two sides differ and falls through when they are
// equal. Swapped arguments give descending order. It expands to a bare if, so an else written
// after it would attach to that if.
#define TAVIX_RECORD_ORDER_BY(lhs, rhs) \
    if ((lhs) != (rhs))                 \
        return (lhs) < (rhs);

// OpaquePassEntryLess on records: the same steps in the same order.
struct OpaqueRecordLess
{
    bool frontToBack;
    bool operator()(const PassSortRecord& a, const PassSortRecord& b) const
    {
        TAVIX_RECORD_ORDER_BY(a.sortingKey, b.sortingKey)
        TAVIX_RECORD_ORDER_BY(a.queue, b.queue)
        if (a.firstPass != b.firstPass)
            return a.firstPass != 0;
        if (frontToBack)
            TAVIX_RECORD_ORDER_BY(a.distanceBucket, b.distanceBucket)
        TAVIX_RECORD_ORDER_BY(a.lightmapIndices, b.lightmapIndices)
        TAVIX_RECORD_ORDER_BY(b.rendererSortValue, a.rendererSortValue)
        TAVIX_RECORD_ORDER_BY(a.shaderID, b.shaderID)
        TAVIX_RECORD_ORDER_BY(a.materialID, b.materialID)
        TAVIX_RECORD_ORDER_BY(a.entry.passWord & kPassEntryPassIndexMask, b.entry.passWord & kPassEntryPassIndexMask)
        TAVIX_RECORD_ORDER_BY(b.sortDistance, a.sortDistance)
        TAVIX_RECORD_ORDER_BY(b.rendererBatchValue, a.rendererBatchValue)
        return a.entry.itemIndex < b.entry.itemIndex;
    }
};

// TransparentPassEntryLess on records.
struct TransparentRecordLess
{
    bool operator()(const PassSortRecord& a, const PassSortRecord& b) const
    {
        TAVIX_RECORD_ORDER_BY(a.sortingKey, b.sortingKey)
        TAVIX_RECORD_ORDER_BY(a.queue, b.queue)
        TAVIX_RECORD_ORDER_BY(a.sortDistance, b.sortDistance)
        TAVIX_RECORD_ORDER_BY(a.rendererBatchValue, b.rendererBatchValue)
        TAVIX_RECORD_ORDER_BY(a.materialIndex, b.materialIndex)
        if (a.firstPass != b.firstPass)
            return a.firstPass != 0;
        TAVIX_RECORD_ORDER_BY(a.lightmapIndices, b.lightmapIndices)
        TAVIX_RECORD_ORDER_BY(b.rendererSortValue, a.rendererSortValue)
        TAVIX_RECORD_ORDER_BY(a.shaderID, b.shaderID)
        TAVIX_RECORD_ORDER_BY(a.materialID, b.materialID)
        TAVIX_RECORD_ORDER_BY(a.entry.passWord & kPassEntryPassIndexMask, b.entry.passWord & kPassEntryPassIndexMask)
        return a.entry.itemIndex < b.entry.itemIndex;
    }
};

#undef TAVIX_RECORD_ORDER_BY

// Below this many entries the records cost more than the waits they save.
constexpr int32_t kMinEntriesForSortRecords = 256;

// What the copy-back job needs after the scheduling function has returned. The job owns this
// struct and the records, but not the entries.
struct PassSortWriteBack
{
    PassEntry* entries;
    PassSortRecord* records;
    int32_t count;
};

void WriteBackPassSortRecords(void* userData)
{
    PassSortWriteBack* writeBack = static_cast<PassSortWriteBack*>(userData);
    // Each record carries its entry along through the sort, so reading the records in order yields
    // the sorted entries. Before this job runs, the caller's array still holds the old order.
    for (int32_t i = 0; i < writeBack->count; ++i)
        writeBack->entries[i] = writeBack->records[i].entry;
    TAVIX_FREE(kMemTempJobAlloc, writeBack->records);
    TAVIX_FREE(kMemTempJobAlloc, writeBack);
}

// Sorts the entries' records on the job system, then copies the entries
// back in their order in a job after the sort's.
template<class Less>
void SortPassEntriesByRecords(JobFence& fence, PassEntry* entries, int32_t count, const RenderItem* items,
                              const Less& less)
{
    PassSortRecord* records =
        static_cast<PassSortRecord*>(TAVIX_MALLOC(kMemTempJobAlloc, sizeof(PassSortRecord) * size_t(count)));
    // Filling the records on the calling thread is the only step here that reads the items; the
    // jobs that follow work on the copies.
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderItem& item = items[entries[i].itemIndex];
        PassSortRecord& record = records[i];
        record.sortingKey = item.sortingKey;
        record.queue = item.queue;
        record.firstPass = (entries[i].passWord & kPassEntryFirstPass) != 0 ? 1 : 0;
        // The shift leaves eight bits, so the narrowing loses nothing.
        record.distanceBucket = uint8_t(DistanceBucket(item.sortDistance));
        record.lightmapIndices = item.lightmapIndices;
        record.rendererSortValue = item.rendererSortValue;
        record.shaderID = ShaderID(item.shader);
        record.materialID = MaterialID(item.material);
        record.sortDistance = item.sortDistance;
        record.rendererBatchValue = item.rendererBatchValue;
        record.materialIndex = item.materialIndex;
        record.entry = entries[i];
    }
    // Covers only the sorting of the records. The caller gets the fence of the copy-back job,
    // because the entries are not in order until that has run.
    JobFence sorted;
    ParallelSort(sorted, records, count, less);
    PassSortWriteBack* writeBack =
        static_cast<PassSortWriteBack*>(TAVIX_MALLOC(kMemTempJobAlloc, sizeof(PassSortWriteBack)));
    *writeBack = PassSortWriteBack{entries, records, count};
    ScheduleJobDepends(fence, &WriteBackPassSortRecords, writeBack, sorted);
}
}

// Gives the number of job slots for a sort: the rounded-down base-2 logarithm minus 5, held
// between 0 and 4. Up to 63 elements give 0, 64 gives 1, 256 gives 3, and 512 or more give 4.
int32_t GetSortJobLimit(int32_t count)
{
    if (count < 2)
        return 0;
    int32_t log2 = 0;
    while ((uint32_t(count) >> (log2 + 1)) != 0)
        ++log2;
    return std::min<int32_t>(kMaxSortJobs, std::max<int32_t>(0, log2 - 5));
}

// ---- Comparisons ----

#define TAVIX_ORDER_BY(lhs, rhs) \
    if ((lhs) != (rhs))          \
        return (lhs) < (rhs);

// Sorting key and queue come first, then entries with the first-pass flag ahead of those without.
// State fields follow, so draws sharing a lightmap, shader and material end up next to each other.
bool OpaquePassEntryLess(const RenderItem* items, bool frontToBack, const PassEntry& a, const PassEntry& b)
{
    const RenderItem& ia = items[a.itemIndex];
    const RenderItem& ib = items[b.itemIndex];
    TAVIX_ORDER_BY(ia.sortingKey, ib.sortingKey)
    TAVIX_ORDER_BY(ia.queue, ib.queue)
    const bool firstA = (a.passWord & kPassEntryFirstPass) != 0;
    const bool firstB = (b.passWord & kPassEntryFirstPass) != 0;
    if (firstA != firstB)
        return firstA;
    // Only the coarse bucket is compared at this point. The exact distance comes after the state
    // fields, where it merely orders draws that agree on them.
    if (frontToBack)
        TAVIX_ORDER_BY(DistanceBucket(ia.sortDistance), DistanceBucket(ib.sortDistance))
    TAVIX_ORDER_BY(ia.lightmapIndices, ib.lightmapIndices)
    TAVIX_ORDER_BY(ib.rendererSortValue, ia.rendererSortValue)
    if (ia.shader != ib.shader)
        return ShaderID(ia.shader) < ShaderID(ib.shader);
    // Pointers are compared first, so the IDs are fetched only when the materials differ.
    if (ia.material != ib.material)
        return MaterialID(ia.material) < MaterialID(ib.material);
    // The mask drops the flag bits of passWord, leaving the pass index alone to decide.
    TAVIX_ORDER_BY(a.passWord & kPassEntryPassIndexMask, b.passWord & kPassEntryPassIndexMask)
    TAVIX_ORDER_BY(ib.sortDistance, ia.sortDistance)
    TAVIX_ORDER_BY(ib.rendererBatchValue, ia.rendererBatchValue)
    return a.itemIndex < b.itemIndex;
}

// Distance ranks above shader and material here, because blended draws give the right picture only
// in depth order. Grouping by state can only break ties, and the item index settles what is left,
// so the unstable sort still gives a fixed order.
bool TransparentPassEntryLess(const RenderItem* items, const PassEntry& a, const PassEntry& b)
{
    const RenderItem& ia = items[a.itemIndex];
    const RenderItem& ib = items[b.itemIndex];
    TAVIX_ORDER_BY(ia.sortingKey, ib.sortingKey)
    TAVIX_ORDER_BY(ia.queue, ib.queue)
    TAVIX_ORDER_BY(ia.sortDistance, ib.sortDistance)
    TAVIX_ORDER_BY(ia.rendererBatchValue, ib.rendererBatchValue)
    TAVIX_ORDER_BY(ia.materialIndex, ib.materialIndex)
    const bool firstA = (a.passWord & kPassEntryFirstPass) != 0;
    const bool firstB = (b.passWord & kPassEntryFirstPass) != 0;
    if (firstA != firstB)
        return firstA;
    TAVIX_ORDER_BY(ia.lightmapIndices, ib.lightmapIndices)
    TAVIX_ORDER_BY(ib.rendererSortValue, ia.rendererSortValue)
    if (ia.shader != ib.shader)
        return ShaderID(ia.shader) < ShaderID(ib.shader);
    if (ia.material != ib.material)
        return MaterialID(ia.material) < MaterialID(ib.material);
    TAVIX_ORDER_BY(a.passWord & kPassEntryPassIndexMask, b.passWord & kPassEntryPassIndexMask)
    return a.itemIndex < b.itemIndex;
}

// Compares items without any pass information. There is no last tie-break by index, so items equal
// in all these fields may end up in either order.
bool RenderItemLess(bool frontToBack, const RenderItem& a, const RenderItem& b, bool withBatchValue)
{
    TAVIX_ORDER_BY(a.sortingKey, b.sortingKey)
    TAVIX_ORDER_BY(a.queue, b.queue)
    if (frontToBack)
        TAVIX_ORDER_BY(DistanceBucket(a.sortDistance), DistanceBucket(b.sortDistance))
    TAVIX_ORDER_BY(a.lightmapIndices, b.lightmapIndices)
    TAVIX_ORDER_BY(b.rendererSortValue, a.rendererSortValue)
    if (a.material != b.material)
        return MaterialID(a.material) < MaterialID(b.material);
    // Larger values come first in both remaining steps. With withBatchValue false, items that
    // reach the last line count as equal; with it true, a batch value of 7 goes ahead of 3.
    TAVIX_ORDER_BY(b.sortDistance, a.sortDistance)
    return withBatchValue && b.rendererBatchValue < a.rendererBatchValue;
}

// Both keys ascend while the batch value descends; records equal in all three have no fixed order.
bool ReplacementRecordLess(const ReplacementSortRecord& a, const ReplacementSortRecord& b)
{
    TAVIX_ORDER_BY(a.sortingKey, b.sortingKey)
    TAVIX_ORDER_BY(a.sortKey, b.sortKey)
    return b.rendererBatchValue < a.rendererBatchValue;
}

bool DepthRecordLess(const DepthSortRecord& a, const DepthSortRecord& b)
{
    return a.sortKey < b.sortKey;
}

#undef TAVIX_ORDER_BY

// Chooses between sorting the entries directly and sorting through records. In the direct case the
// comparisons run inside jobs and read items until the fence completes, so the caller must not
// move or change the items before then.
void SortPassEntries(JobFence& fence, PassEntry* entries, int32_t count, const RenderItem* items, bool frontToBack,
                     bool opaque)
{
    if (count < kMinEntriesForSortRecords)
    {
        if (opaque)
            ParallelSort(fence, entries, count, OpaqueEntryLess{items, frontToBack});
        else
            ParallelSort(fence, entries, count, TransparentEntryLess{items});
        return;
    }
    // Entries already in order (checked on the entries: one pass) need no
    // records.
    if (opaque ? IsAlreadySorted(entries, count, OpaqueEntryLess{items, frontToBack})
               : IsAlreadySorted(entries, count, TransparentEntryLess{items}))
        return;
    if (opaque)
        SortPassEntriesByRecords(fence, entries, count, items, OpaqueRecordLess{frontToBack});
    else
        SortPassEntriesByRecords(fence, entries, count, items, TransparentRecordLess{});
}

void SortRenderItems(JobFence& fence, RenderItem* items, int32_t count, bool frontToBack)
{
    ParallelSort(fence, items, count, ItemLess{frontToBack});
}

// The index array must hold valid positions in items. withBatchValue adds the batch value as the
// last tie-break.
void SortRenderItemIndices(JobFence& fence, uint32_t* indices, int32_t count, const RenderItem* items,
                           bool frontToBack, bool withBatchValue)
{
    ParallelSort(fence, indices, count, ItemIndexLess{items, frontToBack, withBatchValue});
}

// Mode 1 forces front-to-back sorting, mode 0 leaves it to the graphics capabilities, and other
// values turn it off.
bool SortsOpaqueFrontToBack(int32_t opaqueSortMode)
{
    return opaqueSortMode == 1 || (opaqueSortMode == 0 && !GetGraphicsCaps().disablesDefaultFrontToBackSorting);
}

void SortOpaqueItemIndices(JobFence& fence, uint32_t* indices, int32_t count, const RenderItem* items,
                           int32_t opaqueSortMode, bool withBatchValue)
{
    // Starts from 0, 1, 2 and so on, so whatever the caller left in the array is overwritten; it
    // only needs room for count entries. Items already in order then pass the sorted check and
    // keep this sequence.
    for (int32_t i = 0; i < count; ++i)
        indices[i] = uint32_t(i);
    SortRenderItemIndices(fence, indices, count, items, SortsOpaqueFrontToBack(opaqueSortMode), withBatchValue);
}

void SortReplacementRecords(JobFence& fence, ReplacementSortRecord* records, int32_t count)
{
    ParallelSort(fence, records, count, ReplacementLess{});
}

// Compares a single key inside the record, so no items have to be kept for it, only the record
// array itself.
void SortDepthRecords(JobFence& fence, DepthSortRecord* records, int32_t count)
{
    ParallelSort(fence, records, count, DepthLess{});
}
