/*
 * Checks the comparisons that order pass entries, render items and sort records, then checks that
 * the sorts built on them deliver that order. A pass entry names its item by index, so its
 * comparison needs the item array as well as the two entries. Tables of rows exercise one key at a
 * time, with neutral items from the fixture as the starting point. The sort tests then feed seeded
 * random or nearly sorted data to the job-based functions. Those functions report through a fence,
 * which has to be synced before the array is read or sorted again.
 */
#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Two items and two pass entries naming them; each row changes a field so
// that entry (or item) a must sort before b at exactly that step, every
// earlier key being equal.
class RenderOrderingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The queue is started only when none is running, and startedQueue makes TearDown stop
        // only a queue that this fixture started.
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Ordering Test Jobs", "Worker Thread", 3);
            startedQueue = true;
        }
        for (int i = 0; i < 2; ++i)
        {
            materials[i] = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
            shaders[i] = static_cast<Shader*>(
                Object::Produce(kClassShader, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        }
        // After the swaps, index 0 holds the lower instance ID of each pair, in whatever order the
        // IDs were handed out. The shader and material rows rely on this when they expect index 0
        // to sort first.
        if (materials[1]->GetInstanceID() < materials[0]->GetInstanceID())
            std::swap(materials[0], materials[1]);
        if (shaders[1]->GetInstanceID() < shaders[0]->GetInstanceID())
            std::swap(shaders[0], shaders[1]);
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; ++i)
        {
            Object::DestroySingleObject(materials[i]);
            Object::DestroySingleObject(shaders[i]);
        }
        if (startedQueue)
            StopGlobalJobQueue();
    }
    // Two of these compare equal on every item key, so a row's change is the only difference
    // between them. Fields not set here are zero. The distance is negative because more negative
    // means farther in these tests: the transparent row puts -20 before -10 as "farther first".
    RenderItem BaseItem() const
    {
        RenderItem item{};
        item.material = materials[0];
        item.shader = shaders[0];
        item.queue = 2000;
        item.sortingKey = 0x80008000u;
        item.sortDistance = -10.0f;
        return item;
    }

    Material* materials[2] = {};
    Shader* shaders[2] = {};
    bool startedQueue = false;
};

// The step name is printed when a check fails. The change is a std::function because some rows
// capture the fixture or local values.
struct Row
{
    const char* step;
    std::function<void(RenderItem& a, RenderItem& b, PassEntry& ea, PassEntry& eb)> change;
};

// Both directions are checked because one is not enough: a comparison that ignores the key fails
// the first check, and one that answers true both ways fails the second.
void ExpectStrictlyBefore(const char* step, const std::function<bool(const PassEntry&, const PassEntry&)>& less,
                          const PassEntry& a, const PassEntry& b)
{
    EXPECT_TRUE(less(a, b)) << step;
    EXPECT_FALSE(less(b, a)) << step;
}
}

TEST_F(RenderOrderingTest, EachStepOfThePassEntryComparisonsDecidesInItsDirection)
{
    // A bucket step: sort distances whose top 8 bits differ.
    const float nearer = 1.0f, farther = 1000000.0f;
    // Some values also test how a key is read. Queue -5 before 10 needs a signed comparison, and
    // lightmaps 1 before 0x80000000 needs an unsigned one. In the shader row the materials point
    // the other way, so the shader must decide first. In the bucket row the later distance step
    // would prefer the larger value, b, so a wins only if the bucket is compared before it. The
    // distance row uses -1 and -1.5, which share their top 8 bits and so fall into one bucket.
    const std::vector<Row> opaqueRows = {
        {"sorting key", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.sortingKey = 1; b.sortingKey = 2; }},
        {"queue", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.queue = -5; b.queue = 10; }},
        {"first pass", [](RenderItem&, RenderItem&, PassEntry& ea, PassEntry&) { ea.passWord |= kPassEntryFirstPass; }},
        {"bucket", [&](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.sortDistance = nearer; b.sortDistance = farther; }},
        {"lightmaps", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.lightmapIndices = 1; b.lightmapIndices = 0x80000000u; }},
        {"sort value descending", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.rendererSortValue = 3; b.rendererSortValue = -3; }},
        {"shader", [this](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.shader = shaders[0]; b.shader = shaders[1]; b.material = materials[0]; a.material = materials[1]; }},
        {"material", [this](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.material = materials[0]; b.material = materials[1]; }},
        {"pass index", [](RenderItem&, RenderItem&, PassEntry& ea, PassEntry& eb) { ea.passWord = 1; eb.passWord = 2; }},
        {"distance descending", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.sortDistance = -1.0f; b.sortDistance = -1.5f; }},
        {"batch value descending", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.rendererBatchValue = 9; b.rendererBatchValue = 2; }},
        {"item index", [](RenderItem&, RenderItem&, PassEntry&, PassEntry&) {}},
    };
    for (const Row& row : opaqueRows)
    {
        // Fresh items and entries for each row keep one row's change from leaking into the next.
        // Entry a names item 0 and b names item 1, which is all that decides the "item index" row.
        RenderItem items[2] = {BaseItem(), BaseItem()};
        PassEntry a{nullptr, 0, 0}, b{nullptr, 1, 0};
        row.change(items[0], items[1], a, b);
        ExpectStrictlyBefore(row.step, [&](const PassEntry& x, const PassEntry& y) {
            return OpaquePassEntryLess(items, true, x, y);
        }, a, b);
    }
    // Front to back off: the bucket no longer decides before the material.
    {
        RenderItem items[2] = {BaseItem(), BaseItem()};
        items[0].sortDistance = farther;  // bucket says b first...
        items[1].sortDistance = nearer;
        items[0].material = materials[0];  // ...the material says a first
        items[1].material = materials[1];
        PassEntry a{nullptr, 0, 0}, b{nullptr, 1, 0};
        EXPECT_TRUE(OpaquePassEntryLess(items, false, a, b));
        EXPECT_FALSE(OpaquePassEntryLess(items, true, a, b));
    }

    // Here the distance comes right after the queue and runs back to front, with no bucket step.
    // The batch value sorts ascending, the reverse of the opaque order, and the first-pass flag
    // counts only after the material index.
    const std::vector<Row> transparentRows = {
        {"sorting key", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.sortingKey = 0x80008000u; b.sortingKey = 0x80018000u; }},
        {"queue", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.queue = 3000; b.queue = 3001; }},
        {"farther first", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.sortDistance = -20.0f; b.sortDistance = -10.0f; }},
        {"batch value", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.rendererBatchValue = 1; b.rendererBatchValue = 2; }},
        {"material index", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.materialIndex = 0; b.materialIndex = 1; }},
        {"first pass", [](RenderItem&, RenderItem&, PassEntry& ea, PassEntry&) { ea.passWord |= kPassEntryFirstPass; }},
        {"lightmaps", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.lightmapIndices = 0; b.lightmapIndices = 7; }},
        {"sort value descending", [](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.rendererSortValue = 1; b.rendererSortValue = 0; }},
        {"shader", [this](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.shader = shaders[0]; b.shader = shaders[1]; }},
        {"material", [this](RenderItem& a, RenderItem& b, PassEntry&, PassEntry&) { a.material = materials[0]; b.material = materials[1]; }},
        {"pass index", [](RenderItem&, RenderItem&, PassEntry& ea, PassEntry& eb) { ea.passWord = 0; eb.passWord = 3; }},
        {"item index", [](RenderItem&, RenderItem&, PassEntry&, PassEntry&) {}},
    };
    for (const Row& row : transparentRows)
    {
        RenderItem items[2] = {BaseItem(), BaseItem()};
        PassEntry a{nullptr, 0, 0}, b{nullptr, 1, 0};
        row.change(items[0], items[1], a, b);
        ExpectStrictlyBefore(row.step, [&](const PassEntry& x, const PassEntry& y) {
            return TransparentPassEntryLess(items, x, y);
        }, a, b);
    }
}

TEST_F(RenderOrderingTest, ItemAndRecordComparisonsAndEqualItemsAreNotLess)
{
    // Items carry no pass word and no index of their own, so the first pass, pass index and item
    // index steps have no row here. The distances -1 and -1.25 again share a bucket, which leaves
    // the exact distance to decide.
    const std::vector<std::pair<const char*, std::function<void(RenderItem&, RenderItem&)>>> rows = {
        {"sorting key", [](RenderItem& a, RenderItem& b) { a.sortingKey = 5; b.sortingKey = 6; }},
        {"queue", [](RenderItem& a, RenderItem& b) { a.queue = 1; b.queue = 2; }},
        {"bucket", [](RenderItem& a, RenderItem& b) { a.sortDistance = 1.0f; b.sortDistance = 1.0e6f; }},
        {"lightmaps", [](RenderItem& a, RenderItem& b) { a.lightmapIndices = 0; b.lightmapIndices = 1; }},
        {"sort value descending", [](RenderItem& a, RenderItem& b) { a.rendererSortValue = 1; b.rendererSortValue = 0; }},
        {"material", [this](RenderItem& a, RenderItem& b) { a.material = materials[0]; b.material = materials[1]; }},
        {"distance descending", [](RenderItem& a, RenderItem& b) { a.sortDistance = -1.0f; b.sortDistance = -1.25f; }},
        {"batch value descending", [](RenderItem& a, RenderItem& b) { a.rendererBatchValue = 2; b.rendererBatchValue = 1; }},
    };
    for (const auto& row : rows)
    {
        RenderItem a = BaseItem(), b = BaseItem();
        row.second(a, b);
        EXPECT_TRUE(RenderItemLess(true, a, b)) << row.first;
        EXPECT_FALSE(RenderItemLess(true, b, a)) << row.first;
    }
    // An item must not sort before itself; std::sort and std::stable_sort require this of a
    // comparison, and the tests below pass these functions to them.
    const RenderItem same = BaseItem();
    EXPECT_FALSE(RenderItemLess(true, same, same));

    // The first field outranks the second: 1 before 2 wins although 9 is greater than 0. The next
    // two lines show the second field ascending and the third descending, 5 before 4.
    EXPECT_TRUE(ReplacementRecordLess({1, 9, 0, 0}, {2, 0, 0, 1}));
    EXPECT_TRUE(ReplacementRecordLess({1, 1, 0, 0}, {1, 2, 0, 1}));
    EXPECT_TRUE(ReplacementRecordLess({1, 1, 5, 0}, {1, 1, 4, 1}));
    EXPECT_TRUE(DepthRecordLess({1, 9}, {2, 0}));
    // Equal keys are not less even though the second fields are 0 and 1, so that field is no
    // tie-breaker and records with equal keys may end up in either order.
    EXPECT_FALSE(DepthRecordLess({2, 0}, {2, 1}));
}

TEST_F(RenderOrderingTest, TheJobLimitFollowsTheElementCount)
{
    // The counts sit on both sides of the steps: 63 gives 0 and 64 gives 1, 127 gives 1 and 128
    // gives 2, 511 gives 3 and 512 gives 4. The last case shows that the limit stays at 4 for
    // large inputs.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {63, 0}, {64, 1}, {127, 1}, {128, 2}, {511, 3}, {512, 4}, {100000, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, GetSortJobLimit(c.first)) << c.first;
}

TEST_F(RenderOrderingTest, RandomPassEntriesSortLikeStdSortWithTheSameComparison)
{
    // A fixed seed makes the engine give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(72);
    for (const int count : {10, 100, 1000, 20000})
    {
        // There are about half as many items as entries, so several entries name the same item: 10
        // entries share 6 items. The added 1 keeps the modulo below from dividing by zero for very
        // small counts.
        std::vector<RenderItem> items(static_cast<size_t>(count / 2 + 1));
        for (RenderItem& item : items)
        {
            item = BaseItem();
            // The narrow ranges, such as 3 sorting keys and 4 queues, make ties frequent, so the
            // later keys have to decide many of the comparisons.
            item.sortingKey = 0x80008000u + uint32_t(random() % 3);
            item.queue = int16_t(2000 + random() % 4);
            item.sortDistance = -float(random() % 50);
            item.material = materials[random() % 2];
            item.shader = shaders[random() % 2];
            item.rendererBatchValue = uint16_t(random() % 3);
            item.materialIndex = uint16_t(random() % 2);
        }
        std::vector<PassEntry> entries(static_cast<size_t>(count));
        for (PassEntry& entry : entries)
            entry = PassEntry{nullptr, int32_t(random() % items.size()),
                              uint32_t(random() % 3) | (random() % 2 ? kPassEntryFirstPass : 0u)};
        for (const bool opaque : {true, false})
        {
            // std::sort is not stable, but that cannot change the expected result: the item index
            // is the last key, so two entries tie only when their item and pass word agree.
            std::vector<PassEntry> expected = entries;
            std::sort(expected.begin(), expected.end(), [&](const PassEntry& a, const PassEntry& b) {
                return opaque ? OpaquePassEntryLess(items.data(), true, a, b)
                              : TransparentPassEntryLess(items.data(), a, b);
            });
            std::vector<PassEntry> sorted = entries;
            JobFence fence;
            // The jobs look up items by index while they sort, so the items must stay alive and
            // unchanged until the fence is synced.
            SortPassEntries(fence, sorted.data(), int32_t(sorted.size()), items.data(), true, opaque);
            SyncJobFence(fence);
            // Entries of the same item and pass word are interchangeable.
            for (size_t i = 0; i < sorted.size(); ++i)
            {
                ASSERT_EQ(expected[i].itemIndex, sorted[i].itemIndex) << count << " at " << i;
                ASSERT_EQ(expected[i].passWord, sorted[i].passWord) << count << " at " << i;
            }
            // Sorted again as they are, and with a near and a far pair swapped.
            for (const size_t apart : {size_t(0), size_t(1), sorted.size() / 2})
            {
                std::vector<PassEntry> again = sorted;
                // For 1000 entries the swap starts at 333 and reaches 334 for the near pair or 833
                // for the far one. With apart at 0 the input is already sorted.
                const size_t at = again.size() / 3;
                // The bound keeps the partner inside the array for very small inputs, where one
                // step past a third of the size may be the end.
                if (apart > 0 && at + apart < again.size())
                    std::swap(again[at], again[at + apart]);
                SortPassEntries(fence, again.data(), int32_t(again.size()), items.data(), true, opaque);
                SyncJobFence(fence);
                for (size_t i = 0; i < again.size(); ++i)
                {
                    // A swap changes only positions, so the same expected list still applies.
                    ASSERT_EQ(expected[i].itemIndex, again[i].itemIndex) << count << " apart " << apart << " at " << i;
                    ASSERT_EQ(expected[i].passWord, again[i].passWord) << count << " apart " << apart << " at " << i;
                }
            }
        }
    }
}

TEST_F(RenderOrderingTest, ItemsAndRecordsSortInOrderWhateverTheSplit)
{
    std::mt19937 random(7);
    std::vector<RenderItem> items(5000);
    for (RenderItem& item : items)
    {
        item = BaseItem();
        // With 5 queues and 100 distances there are at most 500 combinations for 5000 items, so
        // ties are certain.
        item.queue = int16_t(random() % 5);
        item.sortDistance = -float(random() % 100);
    }
    std::vector<RenderItem> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const RenderItem& a, const RenderItem& b) { return RenderItemLess(false, a, b); });
    JobFence fence;
    SortRenderItems(fence, items.data(), int32_t(items.size()), false);
    SyncJobFence(fence);
    for (size_t i = 0; i < items.size(); ++i)
    {
        // Only the queue and the distance vary between items, so comparing these two fields is
        // enough, and the order among tied items does not matter.
        ASSERT_EQ(expected[i].queue, items[i].queue);
        ASSERT_EQ(expected[i].sortDistance, items[i].sortDistance);
    }

    std::vector<DepthSortRecord> depth(3000);
    // The 3000 records share 400 possible keys, so many are equal. The check below accepts equal
    // keys in any order.
    for (size_t i = 0; i < depth.size(); ++i)
        depth[i] = DepthSortRecord{uint32_t(random() % 400), int32_t(i)};
    SortDepthRecords(fence, depth.data(), int32_t(depth.size()));
    SyncJobFence(fence);
    EXPECT_TRUE(std::is_sorted(depth.begin(), depth.end(), DepthRecordLess));
    std::vector<ReplacementSortRecord> replacement(700);
    for (size_t i = 0; i < replacement.size(); ++i)
        replacement[i] = ReplacementSortRecord{uint32_t(random() % 3), uint32_t(random() % 9), uint16_t(random() % 4),
                                               int32_t(i)};
    SortReplacementRecords(fence, replacement.data(), int32_t(replacement.size()));
    SyncJobFence(fence);
    EXPECT_TRUE(std::is_sorted(replacement.begin(), replacement.end(), ReplacementRecordLess));
}

// Input in order, or out of order only at its far end, at one pair in the
// middle or throughout, comes out sorted.
TEST_F(RenderOrderingTest, SortedAndNearlySortedInputComesOutSorted)
{
    const int32_t count = 4000;
    // Keys come in runs of three: 0, 0, 0, 1, 1, 1 and so on, up to 1333 for record 3999. The
    // input thus holds ties even before it is disturbed.
    const auto ascending = [&] {
        std::vector<DepthSortRecord> records(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            records[size_t(i)] = DepthSortRecord{uint32_t(i / 3), i};
        return records;
    };
    struct Case
    {
        const char* name;
        std::function<void(std::vector<DepthSortRecord>&)> disturb;
    };
    // The second case sends the last record to the front, among the other zeros. The third swaps
    // key 500 at position 1500 with key 833 at position 2500, leaving the input sorted except for
    // those two. The reversed case puts nearly every pair in the wrong order.
    const Case cases[] = {
        {"in order", [](std::vector<DepthSortRecord>&) {}},
        {"last is least", [](std::vector<DepthSortRecord>& r) { r.back().sortKey = 0; }},
        {"one pair swapped", [](std::vector<DepthSortRecord>& r) { std::swap(r[1500], r[2500]); }},
        {"reversed", [](std::vector<DepthSortRecord>& r) { std::reverse(r.begin(), r.end()); }},
    };
    for (const Case& c : cases)
    {
        std::vector<DepthSortRecord> records = ascending();
        c.disturb(records);
        JobFence fence;
        SortDepthRecords(fence, records.data(), count);
        SyncJobFence(fence);
        EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), DepthRecordLess)) << c.name;
    }
}
