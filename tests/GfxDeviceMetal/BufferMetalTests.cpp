/*
 * These tests pin down how a Metal buffer manages its storage slots: which updates keep them, how
 * writes move through them from frame to frame, and which write ranges are refused. They set the
 * backend's frame counter by hand and look into MetalBufferStorage directly, so no real frames are
 * needed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "tests/GfxDeviceMetal/MetalTestSupport.h"

namespace
{
class BufferMetalTest : public MetalFixture
{
protected:
    void TearDown() override
    {
        DestroyMetalBuffer(m_Buffer);
        MetalFixture::TearDown();
    }
    // The fixture remembers only the last buffer made here, and TearDown destroys just that one; a
    // test that needs a second buffer has to create and destroy it itself.
    GfxBuffer* Make(GfxBufferKind kind = kGfxBufferKindVertex)
    {
        m_Buffer = CreateMetalBuffer(kind);
        return m_Buffer;
    }
    GfxBuffer* m_Buffer = nullptr;
};

// The slots' buffers, held so that a replaced one cannot come back at the
// same address.
struct BufferSlotsSnapshot
{
    MetalRef<MTLBuffer> slots[MetalBufferStorage::kSlotCount];
    explicit BufferSlotsSnapshot(GfxBuffer* buffer)
    {
        for (int i = 0; i < MetalBufferStorage::kSlotCount; ++i)
            slots[i].Set(GetMetalBufferStorage(buffer)->slots[i].buffer.Get());
    }
};
}

TEST_F(BufferMetalTest, UpdatesReuseStorageOnlyForSameSizeDynamicUsages)
{
    const uint8_t data[64] = {1, 2, 3};
    GfxBuffer* buffer = Make();
    struct Case
    {
        int32_t usage;
        bool reused;
        int slots;
    };
    // usage 0 always recreates its one slot; 1 and 2 keep their four;
    // other dynamic usages have four, made anew.
    const Case cases[] = {{0, false, 1}, {1, true, 4}, {2, true, 4}, {3, false, 4}};
    for (const Case& c : cases)
    {
        // The first update brings the buffer into the case's usage, so that the second is a repeat
        // with the same usage and size. Only that repeat is judged.
        UpdateMetalBuffer(buffer, c.usage, 0, sizeof(data), data);
        BufferSlotsSnapshot before(buffer);
        UpdateMetalBuffer(buffer, c.usage, 0, sizeof(data), data);
        MetalBufferStorage& storage = *GetMetalBufferStorage(buffer);
        for (int i = 0; i < MetalBufferStorage::kSlotCount; ++i)
        {
            SCOPED_TRACE(testing::Message() << "usage " << c.usage << " slot " << i);
            const bool present = i < c.slots;
            ASSERT_EQ(present, bool(storage.slots[i].buffer));
            if (!present)
                continue;
            EXPECT_EQ(c.reused, before.slots[i].Get() == storage.slots[i].buffer.Get());
            EXPECT_EQ(0, std::memcmp(data, storage.slots[i].buffer->contents(), sizeof(data)));
            // An offset of -1 means that no write is open on the slot.
            EXPECT_EQ(-1, storage.slots[i].mappedOffset);
        }
        EXPECT_EQ(sizeof(data), buffer->GetBufferSize());
    }
}

TEST_F(BufferMetalTest, GoingBackToStaticReleasesTheExtraSlots)
{
    GfxBuffer* buffer = Make(kGfxBufferKindIndex);
    UpdateMetalBuffer(buffer, kGfxBufferUsageDynamic, 0, 32, nullptr);
    // The write in a new frame moves the buffer off slot 0; otherwise the check that going static
    // returns to slot 0 would prove nothing.
    GetMetalBackendState().frameCounter.store(5);
    ASSERT_NE(nullptr, BeginMetalBufferWrite(buffer, 0, 32));
    EndMetalBufferWrite(buffer);
    ASSERT_EQ(1u, GetMetalBufferStorage(buffer)->currentSlot);
    UpdateMetalBuffer(buffer, kGfxBufferUsageStatic, 0, 32, nullptr);
    MetalBufferStorage& storage = *GetMetalBufferStorage(buffer);
    EXPECT_EQ(0u, storage.currentSlot);
    EXPECT_TRUE(storage.slots[0].buffer);
    for (int i = 1; i < MetalBufferStorage::kSlotCount; ++i)
        EXPECT_FALSE(storage.slots[i].buffer);
    EXPECT_FALSE(storage.multiSlot);
}

TEST_F(BufferMetalTest, WritesAdvanceOneSlotPerFrame)
{
    GfxBuffer* buffer = Make();
    UpdateMetalBuffer(buffer, kGfxBufferUsageDynamic, 0, 64, nullptr);
    MetalBackendState& state = GetMetalBackendState();
    state.frameCounter.store(1);
    // This write starts at byte 16 and the next at byte 0, so if both get the same slot their
    // pointers differ by exactly 16.
    uint8_t* first = static_cast<uint8_t*>(BeginMetalBufferWrite(buffer, 16, 16));
    EndMetalBufferWrite(buffer);
    uint8_t* second = static_cast<uint8_t*>(BeginMetalBufferWrite(buffer, 0, 16));
    MetalBufferStorage& storage = *GetMetalBufferStorage(buffer);
    // The mapped range is read before the write ends, while it still describes the open write.
    EXPECT_EQ(0, storage.slots[storage.currentSlot].mappedOffset);
    EXPECT_EQ(16, storage.slots[storage.currentSlot].mappedSize);
    EndMetalBufferWrite(buffer);
    EXPECT_EQ(first, second + 16);  // the same slot twice in one frame
    EXPECT_EQ(1u, storage.currentSlot);
    for (uint32_t frame = 2; frame <= 5; ++frame)
    {
        // The four slots wrap around: frames 2, 3, 4 and 5 use slots 2, 3, 0 and 1.
        state.frameCounter.store(frame);
        ASSERT_NE(nullptr, BeginMetalBufferWrite(buffer, 0, 0));
        EndMetalBufferWrite(buffer);
        EXPECT_EQ(frame % 4, storage.currentSlot);
    }
    // Two writes in frame 1 and one in each of frames 2 to 5 make six. Each counts the full 64
    // bytes, though the writes asked for 16 or 0, and the initial update without data counts
    // nothing.
    EXPECT_EQ(6u, state.bufferUploads[kGfxBufferKindVertex].uploads);
    EXPECT_EQ(6u * 64u, state.bufferUploads[kGfxBufferKindVertex].bytes);
}

TEST_F(BufferMetalTest, WritesOutsideTheBufferGetNull)
{
    GfxBuffer* buffer = Make();
    UpdateMetalBuffer(buffer, kGfxBufferUsageStatic, 0, 64, nullptr);
    struct Case
    {
        size_t offset, size;
        bool ok;
    };
    // 60 + 8 ends at 68, past the 64 bytes, and an offset of 64 is refused even for an empty
    // write. In the last case the sum wraps around to 8, so a check of offset plus size alone
    // would let it through.
    const Case cases[] = {{0, 64, true}, {60, 4, true}, {60, 8, false}, {65, 0, false}, {64, 0, false},
                          {size_t(-8), 16, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << " + " << c.size);
        void* at = BeginMetalBufferWrite(buffer, c.offset, c.size);
        EXPECT_EQ(c.ok, at != nullptr);
        // Ending is called after refused writes as well, so it must cope with no write being open.
        EndMetalBufferWrite(buffer);
    }
    // This buffer was never given a size, so there is nothing to write into.
    GfxBuffer* empty = CreateMetalBuffer(kGfxBufferKindIndex);
    EXPECT_EQ(nullptr, BeginMetalBufferWrite(empty, 0, 4));
    DestroyMetalBuffer(empty);
}
