/*
 * Exercises the process-wide memory manager, which routes each label to an allocator and finds a
 * block's owner by asking about its address. Until it is initialised, and again after
 * CleanupMemory, requests go to a fallback heap, while blocks made earlier stay reachable through
 * their owners. The tests share that one manager with the operators new and delete, so they
 * compare counters with values read beforehand, and they undo what they change: custom labels are
 * removed and the manager is started again after the shutdown test.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{
MemoryManager& Manager() { return GetMemoryManager(); }

// Gives a printable text even when a label has no allocator, so a failed comparison shows "(none)"
// instead of handling a null name.
const char* AllocatorName(int32_t label)
{
    BaseAllocator* allocator = Manager().AllocatorForLabel(label);
    return allocator != nullptr ? allocator->GetName() : "(none)";
}

// Asks by address only and never reads the block, so it may also be used on pointers that were
// already freed.
const char* OwnerName(const void* ptr)
{
    BaseAllocator* owner = Manager().FindOwner(ptr);
    return owner != nullptr ? owner->GetName() : "(none)";
}

// A custom allocator that refuses every request and counts them.
class RefusingAllocator : public BaseAllocator
{
public:
    RefusingAllocator() : BaseAllocator("refusing") {}
    // The three mutating calls share one counter, so a count of zero proves that nothing at all
    // reached this allocator.
    void* Allocate(uint64_t, int32_t) override { ++calls; return nullptr; }
    void* Reallocate(void*, uint64_t, int32_t) override { ++calls; return nullptr; }
    void Deallocate(void*) override { ++calls; }
    // It never claims an address, so an owner search passes over it while it is registered.
    bool Contains(const void*) const override { return false; }
    uint64_t BlockSize(const void*) const override { return 0; }
    int calls = 0;
};

// Holds a custom label for one scope. Removal in the destructor empties the slot again even when
// an assertion leaves the test early, which matters because other checks expect the first slot to
// be free.
struct CustomLabel
{
    CustomLabel() : label(Manager().RegisterCustomAllocator(&allocator)) {}
    ~CustomLabel() { Manager().RemoveCustomAllocator(label); }
    // Must stay declared before label: members are initialised in declaration order, and label's
    // initialiser registers this object's address.
    RefusingAllocator allocator;
    int32_t label;
};

// Allocated during static initialisation, before the manager routes labels.
struct EarlyBlock
{
    // Byte i holds i * 3, cut to 8 bits, a pattern that is checked after the block has moved to
    // another allocator.
    EarlyBlock()
    {
        ptr = AllocateMemory(64, 16, kMemDefault);
        for (int i = 0; i < 64; ++i)
            static_cast<unsigned char*>(ptr)[i] = static_cast<unsigned char>(i * 3);
    }
    void* ptr;
};
EarlyBlock s_EarlyBlock;
}

TEST(MemoryManager, RoutesLabelsToTheirAllocators)
{
    // An inactive manager sends labels to the fallback, so none of the names below would match.
    ASSERT_TRUE(Manager().IsActive());
    struct Case { int32_t label; const char* allocator; };
    const Case cases[] = {
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB"}, {kMemNewDelete, "IOS new_delete"},
        {kMemDynamicGeometry, "ALLOC_GFX"},   {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"}, {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},   {kMemTexture, "ALLOC_GFX"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"}, {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfiler, "ALLOC_PROFILER"}, {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemTempLabels, "ALLOC_DEFAULT"},    {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemDefault, "ALLOC_DEFAULT"},       {kMemParticles, "ALLOC_DEFAULT"},
        {kMemShader, "ALLOC_DEFAULT"},        {kMemCulling, "ALLOC_DEFAULT"},
        {kMemLabel102, "ALLOC_DEFAULT"},      {kMemEditorMetric, "ALLOC_DEFAULT"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(AllocatorName(c.label), c.allocator) << GetMemoryLabelName(c.label);
    // Label 1 is the thread allocator, or label 2's when threads have none.
    EXPECT_TRUE(std::string(AllocatorName(kMemTempAlloc)) == "ALLOC_TEMP_THREAD" ||
                std::string(AllocatorName(kMemTempAlloc)) == "ALLOC_TEMP_JOB")
        << AllocatorName(kMemTempAlloc);

    // Labels above 120 are custom slots, empty unless registered.
    EXPECT_EQ(Manager().AllocatorForLabel(kMemLabelCount), nullptr);
    // There are 512 custom slots, so + 511 is the last one and + 512 is already out of range.
    // Unused slots, labels past the end and negative labels all answer null.
    EXPECT_EQ(Manager().AllocatorForLabel(kMemLabelCount + 511), nullptr);
    EXPECT_EQ(Manager().AllocatorForLabel(kMemLabelCount + 512), nullptr);
    EXPECT_EQ(Manager().AllocatorForLabel(-1), nullptr);
    {
        CustomLabel custom;
        EXPECT_EQ(custom.label, kMemLabelCount); // first free slot
        EXPECT_EQ(Manager().AllocatorForLabel(custom.label), &custom.allocator);
        EXPECT_STREQ(GetMemoryLabelName(custom.label), "Custom");
    }
    // The scope has ended, so the slot must be empty again.
    EXPECT_EQ(Manager().AllocatorForLabel(kMemLabelCount), nullptr);
}

TEST(MemoryManager, BlocksComeFromTheirLabelsAllocator)
{
    for (int32_t label : {kMemDefault, kMemNewDelete, kMemBaseObject, kMemTexture, kMemProfiler, kMemTempJobAlloc})
    {
        void* block = AllocateMemory(48, 16, label);
        ASSERT_NE(block, nullptr);
        // The owner is found from the address alone and has to agree with the routing by label.
        EXPECT_EQ(Manager().FindOwner(block), Manager().AllocatorForLabel(label)) << label;
        FreeMemory(block, label);
        // The job allocator answers by address range, so only the heaps can
        // say the block is gone.
        if (label != kMemTempJobAlloc)
        {
            // The pointer serves only as an address here. The check asks that this label's
            // allocator has let go of it and makes no claim about other allocators.
            EXPECT_NE(Manager().FindOwner(block), Manager().AllocatorForLabel(label)) << label;
        }
    }
    void* object = ::operator new(24);
    // Plain operator new must land in the same allocator as label kMemNewDelete.
    EXPECT_STREQ(OwnerName(object), "IOS new_delete");
    ::operator delete(object);
}

// The operators' small blocks (their own inline way) and system blocks are
// both label 7's: owned while live, refused once freed, moved with their
// bytes, and freed by another thread than the one that made them.
TEST(MemoryManager, OperatorNewBlocksOfEverySizeAreTheNewLabelsOwn)
{
    BaseAllocator* newDelete = Manager().AllocatorForLabel(kMemNewDelete);
    for (std::size_t size : {std::size_t(1), std::size_t(40), std::size_t(1008), std::size_t(4096)})
    {
        // The pointer comes from the operator but is resized through the label's function and
        // released by the operator again, so both must treat it as the same kind of block.
        char* block = static_cast<char*>(::operator new(size));
        EXPECT_EQ(Manager().FindOwner(block), newDelete) << size;
        EXPECT_GE(newDelete->BlockSize(block), size) << size;
        std::memset(block, 7, size);
        char* moved = static_cast<char*>(ReallocateMemory(block, size * 2, 16, kMemNewDelete));
        ASSERT_NE(moved, nullptr);
        // The last byte of the old contents is the first to be lost if the move copies too little.
        EXPECT_EQ(moved[size - 1], 7) << size;
        EXPECT_FALSE(newDelete->TryDeallocate(moved + 8)) << size;  // inside the block
        ::operator delete(moved);
        // After the delete the address must be unknown to the allocator, and the next check has it
        // refuse a second release.
        EXPECT_NE(Manager().FindOwner(moved), newDelete) << size;
        EXPECT_FALSE(newDelete->TryDeallocate(moved)) << size;
    }
    void* crossing = ::operator new(48);
    // The join makes sure that the other thread's delete is complete before the owner is looked
    // up.
    std::thread([crossing] { ::operator delete(crossing); }).join();
    EXPECT_NE(Manager().FindOwner(crossing), newDelete);
}

TEST(MemoryManager, RoundsAlignment)
{
    struct Case { int32_t alignment; int32_t rounded; };
    // Zero stays zero and anything else goes up to a multiple of 16, not to a power of two: 17
    // becomes 32, but 100 becomes 112.
    for (Case c : {Case{0, 0}, Case{1, 16}, Case{4, 16}, Case{16, 16}, Case{17, 32}, Case{64, 64}, Case{100, 112}})
        EXPECT_EQ(MemoryManager::RoundAlignment(c.alignment), c.rounded) << c.alignment;

    for (int32_t label : {kMemDefault, kMemNewDelete, kMemBaseObject, kMemTempAlloc, kMemTempJobAlloc})
    {
        for (int32_t alignment : {0, 4, 16, 64, 256})
        {
            void* block = AllocateMemory(10, alignment, label);
            // Requests of 16 or less, zero included, are still served at 16.
            uintptr_t expected = alignment > 16 ? uintptr_t(alignment) : 16u;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % expected, 0u) << label << " " << alignment;
            // Growing from 10 to 3000 bytes makes a move likely, and the new place must honour the
            // alignment as well.
            void* moved = ReallocateMemory(block, 3000, alignment, label);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % expected, 0u) << label << " " << alignment;
            FreeMemory(moved, label);
        }
    }
}

TEST(MemoryManager, ZeroSizesAndNullPointers)
{
    // A request for nothing still returns a real block, counted as one byte, which the caller has
    // to free like any other.
    void* block = AllocateMemory(0, 16, kMemDefault);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Manager().FindOwner(block)->BlockSize(block), 1u);
    FreeMemory(block, kMemDefault);

    // Reallocating null acts as a plain allocation under the given label.
    void* fresh = ReallocateMemory(nullptr, 32, 16, kMemDefault);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(OwnerName(fresh), "ALLOC_DEFAULT");
    BaseAllocator* defaultAllocator = Manager().AllocatorForLabel(kMemDefault);
    int32_t count = defaultAllocator->AllocationCount();
    // Reallocating to zero frees the block and returns null. The count falls by one, and fresh
    // must not be freed again.
    EXPECT_EQ(ReallocateMemory(fresh, 0, 16, kMemDefault), nullptr);
    EXPECT_EQ(defaultAllocator->AllocationCount(), count - 1);

    FreeMemory(nullptr, kMemDefault);
    FreeMemory(nullptr, kMemTempAlloc);
}

TEST(MemoryManager, FreeUnderAWrongLabelReachesTheOwner)
{
    // The wrong label names a different allocator in every pair but one: kMemDefault and
    // kMemTempOverflow both lead to ALLOC_DEFAULT, so that free differs in label only.
    struct Case { int32_t allocatedUnder; int32_t freedUnder; };
    const Case cases[] = {
        {kMemDefault, kMemBaseObject}, {kMemBaseObject, kMemDefault}, {kMemNewDelete, kMemDefault},
        {kMemDefault, kMemNewDelete},  {kMemTexture, kMemProfiler},   {kMemDefault, kMemTempOverflow},
        {kMemBaseObject, kMemTempLabels},
    };
    for (const Case& c : cases)
    {
        BaseAllocator* owner = Manager().AllocatorForLabel(c.allocatedUnder);
        void* block = AllocateMemory(80, 16, c.allocatedUnder);
        // Confirms ownership first; otherwise the check after the free could pass without the
        // block ever having been there.
        ASSERT_TRUE(owner->Contains(block));
        FreeMemory(block, c.freedUnder);
        EXPECT_FALSE(owner->Contains(block)) << c.allocatedUnder << " freed under " << c.freedUnder;
    }
}

TEST(MemoryManager, TempAllocOnAThreadWithoutStackAllocatorUsesTheJobAllocator)
{
    // A plain thread never attached to the manager.
    void* block = nullptr;
    // The block outlives the thread that made it, and the join makes the pointer ready to read
    // here.
    std::thread([&] { block = AllocateMemory(100, 16, kMemTempAlloc); }).join();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Manager().FindOwner(block), Manager().AllocatorForLabel(kMemTempJobAlloc));
    // Freed under label 1 from another plain thread: the job allocator takes
    // it back without complaint.
    LogCapture console;
    // This second thread is not attached either, so its free cannot rely on any stack allocator of
    // its own.
    std::thread([&] { FreeMemory(block, kMemTempAlloc); }).join();
    EXPECT_EQ(console.Text(), "");
}

TEST(MemoryManager, BlockFromBeforeInitialisationMovesOnReallocation)
{
    // s_EarlyBlock was filled before main, when the manager was not yet routing, so its block
    // belongs to the fallback heap.
    BaseAllocator* fallback = Manager().GetFallbackAllocator();
    ASSERT_STREQ(OwnerName(s_EarlyBlock.ptr), "ALLOC_FALLBACK");
    int32_t fallbackBlocks = fallback->AllocationCount();

    // The label points to an allocator that does not own the block. The manager therefore takes
    // new memory from the label's allocator, copies the bytes and returns the old block to its
    // owner.
    void* moved = ReallocateMemory(s_EarlyBlock.ptr, 128, 16, kMemDefault);
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(OwnerName(moved), "ALLOC_DEFAULT");
    EXPECT_EQ(fallback->AllocationCount(), fallbackBlocks - 1); // the old block went back
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(moved)[i], static_cast<unsigned char>(i * 3));
    // The reallocation consumed the early block, so the static must not keep its address.
    s_EarlyBlock.ptr = nullptr;
    FreeMemory(moved, kMemDefault);
}

TEST(MemoryManager, SizeOverflowIsRefusedBeforeAnyAllocator)
{
    // The refusing allocator acts as a witness: any request passed on to it would raise its
    // counter.
    CustomLabel custom;
    LogCapture console;
    // 100 below the largest 64-bit value, so adding room for alignment or bookkeeping would wrap
    // round to a small number.
    const uint64_t huge = ~uint64_t(0) - 100;
    EXPECT_EQ(AllocateMemory(huge, 16, custom.label), nullptr);
    void* block = AllocateMemory(16, 16, kMemDefault);
    EXPECT_EQ(ReallocateMemory(block, huge, 16, custom.label), nullptr);
    // Even 60000 bytes below the limit is refused, so the guard leaves a wider margin than the
    // alignment alone needs.
    EXPECT_EQ(ReallocateMemory(block, ~uint64_t(0) - 60000, 16, kMemDefault), nullptr);
    EXPECT_EQ(custom.allocator.calls, 0);
    std::string text = console.Text();
    // Three refused calls must leave three messages. Each search starts one past the previous hit,
    // so no message is counted twice.
    size_t first = text.find("Overflow in memory allocator");
    ASSERT_NE(first, std::string::npos) << text;
    size_t second = text.find("Overflow in memory allocator", first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_NE(text.find("Overflow in memory allocator", second + 1), std::string::npos) << text;
    // The old block is untouched by the refused reallocation.
    EXPECT_STREQ(OwnerName(block), "ALLOC_DEFAULT");
    FreeMemory(block, kMemDefault);
}

TEST(MemoryManager, OutOfMemoryReport)
{
    std::string overview;
    Manager().GetMemoryOverview(overview);
    {
        CustomLabel custom;
        LogCapture console;
        // The caller asks for alignment 4, but the report names 16, the value after rounding. The
        // file and line passed here appear in the report as given.
        EXPECT_EQ(AllocateMemory(100, 4, custom.label, 0, "File.cpp", 77), nullptr);
        // The allocator is asked exactly once; a refusal is not followed by another attempt.
        EXPECT_EQ(custom.allocator.calls, 1);
        const std::string expected = "Could not allocate memory: System out of memory!\n"
                                     "Trying to allocate: 100B with 16 alignment. MemoryLabel: Custom\n"
                                     "Allocation happend at: Line:77 in File.cpp\n"
                                     "Memory overview\n\n";
        // Printed as console text first, then logged.
        ASSERT_GE(console.Lines().size(), 2u);
        EXPECT_EQ(console.Lines()[0].type, kLogConsolePlain);
        EXPECT_EQ(console.Lines()[0].text.substr(0, expected.size()), expected);
        EXPECT_NE(console.Lines()[0].text.find("[ ALLOC_DEFAULT ] used: "), std::string::npos);
        EXPECT_NE(console.Lines()[1].text.find("Could not allocate memory: System out of memory!"), std::string::npos);

        // The caller that accepts null gets no report.
        console.Clear();
        EXPECT_EQ(AllocateMemory(100, 16, custom.label, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
        EXPECT_EQ(console.Text(), "");
    }
    {
        // A real exhaustion of the system heap, under a named label.
        LogCapture console;
        // 1 << 50 is 1125899906842624, the number the report must print. It is small enough to
        // pass the overflow guard, so the failure comes from the allocator itself.
        EXPECT_EQ(AllocateMemory(uint64_t(1) << 50, 16, kMemTexture, 0, "", 12), nullptr);
        EXPECT_NE(console.Text().find("Trying to allocate: 1125899906842624B with 16 alignment. MemoryLabel: Texture\n"
                                      "Allocation happend at: Line:12 in \n"),
                  std::string::npos)
            << console.Text();
    }
    {
        // A failed reallocation keeps the old block.
        LogCapture console;
        void* block = AllocateMemory(32, 16, kMemDefault);
        std::memset(block, 7, 32);
        // The first attempt stays with the block's own allocator, while the second names another
        // one and so would need a move. In both cases the old block may be released only after new
        // memory has been obtained.
        EXPECT_EQ(ReallocateMemory(block, uint64_t(1) << 50, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
        EXPECT_EQ(ReallocateMemory(block, uint64_t(1) << 50, 16, kMemBaseObject, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
        EXPECT_EQ(console.Text(), "");
        EXPECT_STREQ(OwnerName(block), "ALLOC_DEFAULT");
        // The last of the 32 bytes is still there, so neither failed attempt disturbed the
        // contents.
        EXPECT_EQ(static_cast<unsigned char*>(block)[31], 7);
        FreeMemory(block, kMemDefault);
    }
}

namespace
{
// Death tests read the dying process's standard error.
int ConsoleToStderr(int32_t, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return 0;
}
}

TEST(MemoryManagerDeathTest, OperatorNewEndsTheProcessWhenMemoryRunsOut)
{
    // The hook is set inside the death statement, so it takes effect in the dying process and
    // leaves this one's console alone. The volatile pointer keeps the compiler from removing an
    // allocation whose result is never used.
    EXPECT_DEATH(
        {
            SetConsoleHook(ConsoleToStderr);
            void* volatile block = ::operator new(std::size_t(1) << 50);
            (void)block;
        },
        "Could not allocate memory: System out of memory!\n"
        "Trying to allocate: 1125899906842624B with 16 alignment. MemoryLabel: NewDelete\n"
        "Allocation happend at: Line:0 in Overloaded New\n");
    // The non-throwing form answers null instead.
    LogCapture console;
    // With std::nothrow the same size must come back as null and the process must go on.
    EXPECT_EQ(::operator new(std::size_t(1) << 50, std::nothrow), nullptr);
}

TEST(MemoryManager, OverviewListsTheRegisteredAllocatorsInOrder)
{
    // The leading text shows that the overview is appended to the string and does not replace it.
    std::string overview = "before\n";
    Manager().GetMemoryOverview(overview);
    const char* names[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    // An assertion rather than an expectation, because the loop below indexes six allocators.
    ASSERT_EQ(Manager().GetAllocatorCount(), 6);
    // The later comparison takes 25 characters: 7 for "before" and its line break, 17 for the
    // heading with its two, and the bracket that opens the first allocator's line.
    std::string expected = "before\nMemory overview\n\n";
    for (int32_t i = 0; i < 6; ++i)
    {
        BaseAllocator* allocator = Manager().GetAllocator(i);
        EXPECT_STREQ(allocator->GetName(), names[i]);
        expected += FormatString("[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", names[i],
                                 size_t(allocator->UsedBytes()), size_t(allocator->PeakUsedBytes()),
                                 size_t(allocator->ReservedBytes()));
    }
    // The statistics move with every allocation of this very test binary, so
    // compare the shape line by line rather than the numbers.
    EXPECT_EQ(overview.substr(0, 25), expected.substr(0, 25));
    for (const char* name : names)
        EXPECT_NE(overview.find(std::string("[ ") + name + " ] used: "), std::string::npos) << name;
}

TEST(MemoryManager, ShutdownRoutesToTheFallbackAndKeepsOwnersReachable)
{
    // Both blocks are made while routing is active, so they belong to ordinary allocators and not
    // to the fallback when shutdown comes.
    void* routed = AllocateMemory(40, 16, kMemBaseObject);
    void* object = ::operator new(40);
    std::memset(routed, 5, 40);
    // Has to be fetched before the shutdown, since afterwards the label leads to the fallback and
    // the old allocator could not be named through it.
    BaseAllocator* gameObjects = Manager().AllocatorForLabel(kMemBaseObject);

    CleanupMemory();
    EXPECT_FALSE(Manager().IsActive());
    // Labels still get an allocator after shutdown, so code that runs late can go on allocating.
    EXPECT_EQ(Manager().AllocatorForLabel(kMemBaseObject), Manager().GetFallbackAllocator());
    void* late = AllocateMemory(40, 16, kMemBaseObject);
    EXPECT_STREQ(OwnerName(late), "ALLOC_FALLBACK");
    // Blocks of the routed allocators are still freed and moved correctly
    // (static destructors run after shutdown).
    void* moved = ReallocateMemory(routed, 80, 16, kMemBaseObject);
    // The label now routes to the fallback, so the grown block lands there, while the old one is
    // released by the allocator that owned it.
    EXPECT_STREQ(OwnerName(moved), "ALLOC_FALLBACK");
    EXPECT_FALSE(gameObjects->Contains(routed));
    EXPECT_EQ(static_cast<unsigned char*>(moved)[39], 5);
    // Only the address is asked about; volatile keeps the compiler from
    // reading that as a use of the freed block.
    volatile uintptr_t objectAddress = reinterpret_cast<uintptr_t>(object);
    ::operator delete(object);
    EXPECT_EQ(Manager().FindOwner(reinterpret_cast<void*>(objectAddress)), nullptr);

    // Start-up again routes to the same allocators.
    InitializeMemory();
    EXPECT_TRUE(Manager().IsActive());
    // The same allocator object serves the label as before, so blocks that outlived the shutdown
    // still have a valid owner.
    EXPECT_EQ(Manager().AllocatorForLabel(kMemBaseObject), gameObjects);
    // The count is still six: starting again must not register the allocators a second time.
    EXPECT_EQ(Manager().GetAllocatorCount(), 6);
    BaseAllocator* fallback = Manager().GetFallbackAllocator();
    int32_t fallbackBlocks = fallback->AllocationCount();
    // Both blocks live in the fallback heap, though kMemDefault now routes elsewhere. They are
    // found by owner, and the fallback's count drops by two.
    FreeMemory(late, kMemDefault);
    FreeMemory(moved, kMemDefault);
    EXPECT_EQ(fallback->AllocationCount(), fallbackBlocks - 2);
}

namespace
{
void* s_RegistryBlock;
void AllocateInInitialize(void*) { s_RegistryBlock = AllocateMemory(256, 16, kMemBaseObject); }
// Leaves the pointer as it is, so the test can ask afterwards whether any allocator still owns
// that address.
void FreeInCleanup(void*) { FreeMemory(s_RegistryBlock, kMemBaseObject); }
}

TEST(MemoryManager, RuntimeInitialisationRunsOnARoutedManager)
{
    // The player's order: memory first, then the run-time registry; clean-ups
    // run before the frame-end clean-up and CleanupMemory.
    ExecuteRuntimeInitializations();
    // Taken after the pending entries have run, so it marks the boundary between what others
    // registered and the pair added here.
    int32_t start = GetRuntimeInitializeAndCleanupCount();
    RegisterRuntimeInitializeAndCleanup(AllocateInInitialize, FreeInCleanup, 100);
    // The second run has to pick up the entry registered since the first; s_RegistryBlock is set
    // only by it.
    ExecuteRuntimeInitializations();
    EXPECT_STREQ(OwnerName(s_RegistryBlock), "ALLOC_GAMEOBJECT");
    // Stops at start, so only the clean-up registered by this test runs and the earlier entries
    // remain in force.
    ExecuteRuntimeCleanupsDownTo(start);
    EXPECT_EQ(Manager().FindOwner(s_RegistryBlock), nullptr);
    // Drops this test's entry from the registry, so later runs do not call its functions again.
    TruncateRuntimeInitializeAndCleanup(start);
    Manager().EndFrame(false);
    Manager().EndThreadFrame();
}

// The default allocators' small blocks: a thread's first ones take the
// allocator's full way (no cache or statistics slot yet), later ones the
// routing's inline way. Either way what the manager reports stays exact,
// blocks freed on another thread included, and each block counts once as a
// heap allocation.
TEST(MemoryManager, SmallBlockStatisticsStayExact)
{
    // The sizes add up to 7134 bytes, so two rounds must raise the used bytes by 14268. The
    // figures follow the requested sizes, without any rounding.
    const uint64_t sizes[] = {1, 16, 100, 1008, 1009, 5000};
    uint64_t total = 0;
    for (uint64_t size : sizes)
        total += size;
    for (int32_t label : {kMemDefault, kMemBaseObject})
    {
        BaseAllocator* allocator = Manager().AllocatorForLabel(label);
        const uint64_t usedBefore = allocator->UsedBytes();
        const int32_t countBefore = allocator->AllocationCount();
        std::vector<void*> blocks;
        // Room for all 12 pointers is reserved beforehand. Otherwise the vector would grow through
        // operator new between the two readings of the allocation count and spoil the exact
        // result.
        blocks.reserve(2 * std::size(sizes));
        uint64_t made = 0;
        // A new thread starts without a cache or statistics slot, so the first round begins on the
        // full way and the second can use the inline one.
        std::thread([&] {
            const uint64_t before = Manager().GetHeapAllocationCount();
            for (int round = 0; round < 2; ++round)
            {
                for (uint64_t size : sizes)
                    blocks.push_back(AllocateMemory(size, 16, label));
            }
            made = Manager().GetHeapAllocationCount() - before;
        }).join();
        EXPECT_EQ(made, 2 * std::size(sizes)) << label;
        EXPECT_EQ(allocator->UsedBytes(), usedBefore + 2 * total) << label;
        EXPECT_EQ(allocator->AllocationCount(), countBefore + 2 * int32_t(std::size(sizes))) << label;
        // The thread that made these blocks has ended, so all of them are freed from a different
        // thread and the figures must still return to their starting values.
        for (void* block : blocks)
        {
            EXPECT_EQ(Manager().FindOwner(block), allocator) << label;
            FreeMemory(block, label);
        }
        EXPECT_EQ(allocator->UsedBytes(), usedBefore) << label;
        EXPECT_EQ(allocator->AllocationCount(), countBefore) << label;
    }

    // The high-water mark of one thread's blocks is exact.
    BaseAllocator* allocator = Manager().AllocatorForLabel(kMemDefault);
    // The vector's own storage comes from operator new and so from another allocator; it does not
    // disturb the figures read here.
    const uint64_t usedBefore = allocator->UsedBytes();
    const uint64_t peakBefore = allocator->PeakUsedBytes();
    std::vector<void*> blocks(4096);
    for (void*& block : blocks)
        block = AllocateMemory(1000, 16, kMemDefault);
    for (void* block : blocks)
        FreeMemory(block, kMemDefault);
    EXPECT_EQ(allocator->UsedBytes(), usedBefore);
    // All 4096 blocks are live at once before the first is freed, which adds 4,096,000 bytes. An
    // earlier, higher peak must be kept, hence the maximum.
    EXPECT_EQ(allocator->PeakUsedBytes(), std::max(peakBefore, usedBefore + 4096 * 1000));
}

TEST(MemoryManager, ConcurrentAllocationAcrossLabels)
{
    const int32_t labels[] = {kMemDefault, kMemNewDelete, kMemBaseObject, kMemTempAlloc, kMemTempJobAlloc, kMemTexture};
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so no lock is needed, and the main thread reads
    // them after the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&, t] {
            std::vector<std::pair<void*, int32_t>> live;
            for (int i = 0; i < 4000; ++i)
            {
                // The offset t keeps the threads on different labels at the same step: at i = 0
                // they use the first four labels in turn.
                int32_t label = labels[(i + t) % 6];
                auto* block = static_cast<unsigned char*>(AllocateMemory(16 + (i % 200), 16, label));
                if (block == nullptr)
                {
                    failures[t]++;
                    continue;
                }
                // Marks the block with its thread's number. If two threads were ever given the
                // same memory, one would find the other's mark when it frees.
                block[0] = static_cast<unsigned char>(t);
                live.emplace_back(block, label);
                if (i % 3 == 0)
                {
                    // Takes the middle of the list, so blocks are not freed simply in the order
                    // they were made or its reverse. The list cannot be empty, since a block was
                    // added just above.
                    auto [ptr, allocatedUnder] = live[live.size() / 2];
                    live.erase(live.begin() + live.size() / 2);
                    if (static_cast<unsigned char*>(ptr)[0] != t)
                        failures[t]++;
                    // Every other free names the wrong label on purpose.
                    FreeMemory(ptr, (i % 2 == 0) ? allocatedUnder : kMemDefault);
                }
            }
            // Whatever is still live goes back under its own label, so every block a thread
            // obtained is freed before it ends.
            for (auto [ptr, label] : live)
                FreeMemory(ptr, label);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(failures[t], 0);
}
