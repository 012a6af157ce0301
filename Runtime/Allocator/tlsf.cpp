#include "Runtime/Allocator/tlsf.h"

#include <cstdint>

#include "Runtime/Allocator/AllocatorPoisoning.h"
#include "Runtime/Logging/LogAssert.h"

// Everything here may touch headers inside poisoned pool memory.
#define TLSF_FN TAVIX_NO_SANITIZE_ADDRESS static inline

namespace
{
constexpr int kAlignSizeLog2 = 3;
constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;
constexpr int kSlIndexCountLog2 = 5;
constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;
constexpr int kFlIndexMax = 32;
constexpr int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

// A block header. prevPhys lies in the last word of the previous block and is
// valid only when that block is free; nextFree/prevFree lie in the payload
// and are valid only while this block is free.
struct BlockHeader
{
    BlockHeader* prevPhys;
    size_t size; // bit 0: this block is free; bit 1: the previous block is free
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;
constexpr size_t kHeaderOverhead = sizeof(size_t);
constexpr size_t kStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
constexpr size_t kBlockSizeMax = size_t(1) << kFlIndexMax;

struct Control
{
    BlockHeader nullBlock; // free lists end here instead of at null
    uint32_t flBitmap;
    uint32_t slBitmap[kFlIndexCount];
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

static_assert(kFlIndexCount == 25, "25 first-level classes");
static_assert(kBlockSizeMin == 24, "smallest block");
static_assert(kSmallBlockSize / kSlIndexCount == kAlignSize, "small blocks in 8-byte steps");

constexpr size_t kPoolOverhead = 2 * kHeaderOverhead;
constexpr size_t kMinPoolSize = sizeof(Control) + kPoolOverhead + kBlockSizeMin;
static_assert(kMinPoolSize == 6576, "smallest pool");

TLSF_FN int Fls(size_t x) { return x == 0 ? -1 : 63 - __builtin_clzll(x); }
TLSF_FN int Ffs(uint32_t x) { return x == 0 ? -1 : __builtin_ctz(x); }

TLSF_FN size_t BlockSize(const BlockHeader* b) { return b->size & ~(kFreeBit | kPrevFreeBit); }
TLSF_FN void SetBlockSize(BlockHeader* b, size_t size) { b->size = size | (b->size & (kFreeBit | kPrevFreeBit)); }
TLSF_FN bool IsLast(const BlockHeader* b) { return BlockSize(b) == 0; }
TLSF_FN bool IsFree(const BlockHeader* b) { return (b->size & kFreeBit) != 0; }
TLSF_FN void SetFree(BlockHeader* b) { b->size |= kFreeBit; }
TLSF_FN void SetUsed(BlockHeader* b) { b->size &= ~kFreeBit; }
TLSF_FN bool IsPrevFree(const BlockHeader* b) { return (b->size & kPrevFreeBit) != 0; }
TLSF_FN void SetPrevFree(BlockHeader* b) { b->size |= kPrevFreeBit; }
TLSF_FN void SetPrevUsed(BlockHeader* b) { b->size &= ~kPrevFreeBit; }

TLSF_FN BlockHeader* FromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kStartOffset);
}
TLSF_FN char* ToPtr(BlockHeader* b) { return reinterpret_cast<char*>(b) + kStartOffset; }
TLSF_FN BlockHeader* OffsetToBlock(void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(ptr) + offset);
}
TLSF_FN BlockHeader* NextBlock(BlockHeader* b) { return OffsetToBlock(ToPtr(b), ptrdiff_t(BlockSize(b) - kHeaderOverhead)); }
TLSF_FN BlockHeader* LinkNext(BlockHeader* b)
{
    BlockHeader* next = NextBlock(b);
    next->prevPhys = b;
    return next;
}
TLSF_FN void MarkAsFree(BlockHeader* b)
{
    BlockHeader* next = LinkNext(b);
    SetPrevFree(next);
    SetFree(b);
}
TLSF_FN void MarkAsUsed(BlockHeader* b)
{
    SetPrevUsed(NextBlock(b));
    SetUsed(b);
}

TLSF_FN size_t AlignUp(size_t x, size_t align) { return (x + (align - 1)) & ~(align - 1); }
TLSF_FN size_t AlignDown(size_t x, size_t align) { return x - (x & (align - 1)); }
TLSF_FN char* AlignPtr(char* p, size_t align)
{
    return reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(p), align));
}

// 0 for requests that cannot be served (0 bytes, or too large).
TLSF_FN size_t AdjustRequestSize(size_t size, size_t align)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    size_t aligned = AlignUp(size, align);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

TLSF_FN void MappingInsert(size_t size, int* fli, int* sli)
{
    int fl, sl;
    if (size < kSmallBlockSize)
    {
        fl = 0;
        sl = int(size / (kSmallBlockSize / kSlIndexCount));
    }
    else
    {
        fl = Fls(size);
        sl = int(size >> (fl - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
        fl -= kFlIndexShift - 1;
    }
    *fli = fl;
    *sli = sl;
}

// Rounds the request up to the next class so that any block of the class found
// is large enough.
TLSF_FN void MappingSearch(size_t size, int* fli, int* sli)
{
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (Fls(size) - kSlIndexCountLog2)) - 1;
    MappingInsert(size, fli, sli);
}

TLSF_FN BlockHeader* SearchSuitableBlock(Control* control, int* fli, int* sli)
{
    int fl = *fli;
    int sl = *sli;
    uint32_t slMap = control->slBitmap[fl] & (~0u << sl);
    if (slMap == 0)
    {
        uint32_t flMap = fl + 1 < 32 ? control->flBitmap & (~0u << (fl + 1)) : 0;
        if (flMap == 0)
            return nullptr;
        fl = Ffs(flMap);
        *fli = fl;
        slMap = control->slBitmap[fl];
    }
    sl = Ffs(slMap);
    *sli = sl;
    return control->blocks[fl][sl];
}

TLSF_FN void RemoveFreeBlock(Control* control, BlockHeader* b, int fl, int sl)
{
    BlockHeader* prev = b->prevFree;
    BlockHeader* next = b->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == b)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->nullBlock)
        {
            control->slBitmap[fl] &= ~(1u << sl);
            if (control->slBitmap[fl] == 0)
                control->flBitmap &= ~(1u << fl);
        }
    }
}

TLSF_FN void InsertFreeBlock(Control* control, BlockHeader* b, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    b->nextFree = current;
    b->prevFree = &control->nullBlock;
    current->prevFree = b;
    control->blocks[fl][sl] = b;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

TLSF_FN void BlockRemove(Control* control, BlockHeader* b)
{
    int fl, sl;
    MappingInsert(BlockSize(b), &fl, &sl);
    RemoveFreeBlock(control, b, fl, sl);
}

TLSF_FN void BlockInsert(Control* control, BlockHeader* b)
{
    int fl, sl;
    MappingInsert(BlockSize(b), &fl, &sl);
    InsertFreeBlock(control, b, fl, sl);
}

TLSF_FN bool CanSplit(BlockHeader* b, size_t size) { return BlockSize(b) >= sizeof(BlockHeader) + size; }

TLSF_FN BlockHeader* Split(BlockHeader* b, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(ToPtr(b), ptrdiff_t(size - kHeaderOverhead));
    size_t remainSize = BlockSize(b) - (size + kHeaderOverhead);
    remaining->size = 0;
    SetBlockSize(remaining, remainSize);
    SetBlockSize(b, size);
    MarkAsFree(remaining);
    return remaining;
}

TLSF_FN BlockHeader* Absorb(BlockHeader* prev, BlockHeader* b)
{
    prev->size += BlockSize(b) + kHeaderOverhead;
    LinkNext(prev);
    return prev;
}

TLSF_FN BlockHeader* MergePrev(Control* control, BlockHeader* b)
{
    if (IsPrevFree(b))
    {
        BlockHeader* prev = b->prevPhys;
        BlockRemove(control, prev);
        b = Absorb(prev, b);
    }
    return b;
}

TLSF_FN BlockHeader* MergeNext(Control* control, BlockHeader* b)
{
    BlockHeader* next = NextBlock(b);
    if (IsFree(next))
    {
        BlockRemove(control, next);
        b = Absorb(b, next);
    }
    return b;
}

TLSF_FN void TrimFree(Control* control, BlockHeader* b, size_t size)
{
    if (CanSplit(b, size))
    {
        BlockHeader* remaining = Split(b, size);
        LinkNext(b);
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

TLSF_FN void TrimUsed(Control* control, BlockHeader* b, size_t size)
{
    if (CanSplit(b, size))
    {
        BlockHeader* remaining = Split(b, size);
        SetPrevUsed(remaining);
        remaining = MergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

TLSF_FN BlockHeader* TrimFreeLeading(Control* control, BlockHeader* b, size_t size)
{
    BlockHeader* remaining = b;
    if (CanSplit(b, size))
    {
        remaining = Split(b, size - kHeaderOverhead);
        SetPrevFree(remaining);
        LinkNext(b);
        BlockInsert(control, b);
    }
    return remaining;
}

TLSF_FN BlockHeader* LocateFree(Control* control, size_t size)
{
    int fl = 0, sl = 0;
    BlockHeader* b = nullptr;
    if (size != 0)
    {
        MappingSearch(size, &fl, &sl);
        if (fl < kFlIndexCount)
            b = SearchSuitableBlock(control, &fl, &sl);
    }
    if (b != nullptr)
        RemoveFreeBlock(control, b, fl, sl);
    return b;
}

TLSF_FN void* PrepareUsed(Control* control, BlockHeader* b, size_t size)
{
    if (b == nullptr)
        return nullptr;
    TrimFree(control, b, size);
    MarkAsUsed(b);
    return ToPtr(b);
}

TLSF_FN BlockHeader* FirstBlock(tlsf_t tlsf)
{
    return OffsetToBlock(static_cast<char*>(tlsf) + sizeof(Control), -ptrdiff_t(kHeaderOverhead));
}

void PrintBlock(void* ptr, size_t size, int used, void*)
{
    PrintConsoleMessage("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", unsigned(size),
                        static_cast<void*>(static_cast<char*>(ptr) - kStartOffset));
}
}

size_t tlsf_size() { return sizeof(Control); }
size_t tlsf_min_pool_size() { return kMinPoolSize; }

TAVIX_NO_SANITIZE_ADDRESS tlsf_t tlsf_create_with_pool(void* mem, size_t bytes)
{
    if (bytes < kMinPoolSize)
    {
        PrintConsoleMessage("tlsf_create: Pool size must be at least %d bytes.\n", int(kMinPoolSize));
        return nullptr;
    }
    Control* control = static_cast<Control*>(mem);
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->flBitmap = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSlIndexCount; ++j)
            control->blocks[i][j] = &control->nullBlock;
    }

    size_t poolBytes = AlignDown(bytes - sizeof(Control) - kPoolOverhead, kAlignSize);
    if (poolBytes > kBlockSizeMax - kAlignSize)
        poolBytes = kBlockSizeMax - kAlignSize;
    // The first block's prevPhys would lie before the pool; it is never used
    // because the block is marked as having a used predecessor.
    BlockHeader* block = FirstBlock(control);
    block->size = 0;
    SetBlockSize(block, poolBytes);
    SetFree(block);
    SetPrevUsed(block);
    BlockInsert(control, block);

    // A zero-sized used sentinel ends the pool.
    BlockHeader* sentinel = LinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return control;
}

void tlsf_destroy(tlsf_t) {}

TAVIX_NO_SANITIZE_ADDRESS void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    if (align < kAlignSize)
        align = kAlignSize;
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0)
        return nullptr;

    // Ask for enough that a free block can be cut at an aligned point with
    // room for a free block in front of it.
    const size_t gapMinimum = sizeof(BlockHeader);
    size_t alignedSize = adjust;
    if (align > kAlignSize)
    {
        alignedSize = AdjustRequestSize(adjust + align + gapMinimum, align);
        if (alignedSize == 0)
            return nullptr;
    }

    BlockHeader* block = LocateFree(control, alignedSize);
    if (block == nullptr)
        return nullptr;
    char* ptr = ToPtr(block);
    char* aligned = AlignPtr(ptr, align);
    size_t gap = size_t(aligned - ptr);
    if (gap != 0 && gap < gapMinimum)
    {
        size_t gapRemain = gapMinimum - gap;
        size_t offset = gapRemain > align ? gapRemain : align;
        aligned = AlignPtr(aligned + offset, align);
        gap = size_t(aligned - ptr);
    }
    if (gap != 0)
        block = TrimFreeLeading(control, block, gap);
    return PrepareUsed(control, block, adjust);
}

TAVIX_NO_SANITIZE_ADDRESS bool tlsf_resize_in_place(tlsf_t tlsf, void* ptr, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    BlockHeader* block = FromPtr(ptr);
    BlockHeader* next = NextBlock(block);
    size_t current = BlockSize(block);
    size_t combined = current + BlockSize(next) + kHeaderOverhead;
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0)
        return false;
    if (adjust > current && (!IsFree(next) || adjust > combined))
        return false;
    if (adjust > current)
    {
        MergeNext(control, block);
        MarkAsUsed(block);
    }
    TrimUsed(control, block, adjust);
    return true;
}

TAVIX_NO_SANITIZE_ADDRESS void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = static_cast<Control*>(tlsf);
    BlockHeader* block = FromPtr(ptr);
    MarkAsFree(block);
    block = MergePrev(control, block);
    block = MergeNext(control, block);
    BlockInsert(control, block);
}

TAVIX_NO_SANITIZE_ADDRESS size_t tlsf_block_size(const void* ptr)
{
    return ptr == nullptr ? 0 : BlockSize(FromPtr(ptr));
}

TAVIX_NO_SANITIZE_ADDRESS int tlsf_check(tlsf_t tlsf)
{
    Control* control = static_cast<Control*>(tlsf);
    int faults = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        for (int j = 0; j < kSlIndexCount; ++j)
        {
            bool flSet = (control->flBitmap & (1u << i)) != 0;
            bool slSet = (control->slBitmap[i] & (1u << j)) != 0;
            BlockHeader* block = control->blocks[i][j];
            if (!flSet && control->slBitmap[i] != 0) faults++;
            if (!slSet)
            {
                if (block != &control->nullBlock) faults++;
                continue;
            }
            if (!flSet || block == &control->nullBlock)
            {
                faults++;
                continue;
            }
            for (; block != &control->nullBlock; block = block->nextFree)
            {
                int fl, sl;
                if (!IsFree(block) || IsPrevFree(block)) faults++;
                BlockHeader* next = NextBlock(block);
                if (IsFree(next) || !IsPrevFree(next)) faults++;
                if (BlockSize(block) < kBlockSizeMin) faults++;
                MappingInsert(BlockSize(block), &fl, &sl);
                if (fl != i || sl != j) faults++;
            }
        }
    }
    return faults;
}

TAVIX_NO_SANITIZE_ADDRESS void tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = PrintBlock;
    BlockHeader* block = FirstBlock(tlsf);
    while (block != nullptr && !IsLast(block))
    {
        walker(ToPtr(block), BlockSize(block), IsFree(block) ? 0 : 1, user);
        block = NextBlock(block);
    }
}
