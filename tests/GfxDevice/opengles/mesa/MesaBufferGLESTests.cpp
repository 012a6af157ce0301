// Buffers on Mesa: the buffer pool's reuse and trimming, clearing, and the
// constant buffers' change tracking.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "tests/GfxDevice/opengles/mesa/MesaTestSupport.h"
#include "tests/GfxDevice/opengles/support/GLCallRecorderGLES.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The manager is process-wide: each test ends without one, whatever it
// asserted.
struct ManagerScope
{
    // A failed ASSERT returns from the test body early; the destructor still runs then.
    ~ManagerScope() { BufferManagerGLES::Destroy(); }
};

// A buffer of the size, written and used this frame, then released.
DataBufferGLES* UseAndRelease(uint32_t size, int32_t usage = 1)
{
    // The null upload gives the buffer storage without contents, and MarkUsed stamps it with the
    // current frame, from which the wait before reuse is counted.
    DataBufferGLES* buffer = BufferManagerGLES::Get().Acquire(size, usage, false);
    buffer->Upload(0, size, nullptr);
    buffer->MarkUsed();
    buffer->Release();
    // The caller no longer owns this buffer. The pointer is good for comparing, and for queries
    // only as long as the manager still keeps the buffer.
    return buffer;
}

void AdvanceFrames(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        BufferManagerGLES::Get().AdvanceFrame();
}

std::vector<uint8_t> ReadBack(ApiGLES& api, const DataBufferGLES& buffer)
{
    // Filled with a value that none of the tests expect, so a failed mapping cannot pass for a
    // cleared buffer.
    std::vector<uint8_t> bytes(buffer.GetSize(), 0xCD);
    // The returned target is the one the buffer was really bound to, so the map and unmap calls
    // have to use it.
    const GLenum target = api.BindBuffer(buffer.GetBuffer(), buffer.GetTarget());
    const void* mapped = api.glMapBufferRange(target, 0, GLsizeiptr(bytes.size()), GL_MAP_READ_BIT);
    if (mapped != nullptr)
        std::memcpy(bytes.data(), mapped, bytes.size());
    api.glUnmapBuffer(target);
    return bytes;
}

// Constant buffers whose GL buffers go with the test.
struct ConstantsScope
{
    explicit ConstantsScope(ApiGLES& api) : constants(api) {}
    // Clear runs while the member and the fixture's context still exist, which deleting GL buffers
    // needs.
    ~ConstantsScope() { constants.Clear(); }
    ConstantBuffersGLES constants;
};
}

TEST_F(MesaLevel2Test, ReleasedBufferReachesThePoolFourFramesAfterItsLastUse)
{
    ResetState();
    ManagerScope scope;
    BufferManagerGLES& manager = BufferManagerGLES::Get();
    // Last used in frame 0: it is still pending in frame 3 and moves to the pool in frame 4.
    DataBufferGLES* buffer = UseAndRelease(1500);
    EXPECT_EQ(manager.GetPendingCount(), 1u);
    AdvanceFrames(3);
    EXPECT_EQ(manager.GetPooledCount(), 0u) << "the GPU may still read it";
    EXPECT_TRUE(buffer->IsInFlight());
    AdvanceFrames(1);
    EXPECT_EQ(manager.GetPooledCount(), 1u);
    EXPECT_EQ(manager.GetPendingCount(), 0u);
}

TEST_F(MesaLevel2Test, AcquireTakesTheSmallestPooledBufferBelowTwiceTheSize)
{
    ResetState();
    ManagerScope scope;
    BufferManagerGLES& manager = BufferManagerGLES::Get();
    DataBufferGLES* small = UseAndRelease(1500);
    DataBufferGLES* large = UseAndRelease(3000);
    AdvanceFrames(4);
    ASSERT_EQ(manager.GetPooledCount(), 2u);

    // The limit is twice the request: 1500 is below 2000 and fits, 3000 is not and does not.
    DataBufferGLES* first = manager.Acquire(1000, 1, false);
    EXPECT_EQ(first, small);
    EXPECT_EQ(first->GetSize(), 1500u) << "a reused buffer keeps its size";
    DataBufferGLES* second = manager.Acquire(700, 1, false);
    EXPECT_NE(second, large) << "3000 bytes is not below twice 700";
    EXPECT_EQ(second->GetSize(), 700u);
    // By size the 3000 byte buffer would do, being below 4000. Only the different usage rules it
    // out, so it is the one left in the pool.
    DataBufferGLES* third = manager.Acquire(2000, 2, false);
    EXPECT_NE(third, large) << "pools are per usage";
    EXPECT_EQ(manager.GetPooledCount(), 1u);
    for (DataBufferGLES* buffer : {first, second, third})
        buffer->Release();
}

TEST_F(MesaLevel2Test, IdlePooledBuffersAreTrimmedEveryTenthFrameLargeOnesSooner)
{
    ResetState();
    ManagerScope scope;
    BufferManagerGLES& manager = BufferManagerGLES::Get();
    AdvanceFrames(1);
    UseAndRelease(600000);  // last used in frame 1
    // Last used in the same frame as the large buffer, yet it stays until frame 60 instead of
    // frame 10, so size alone makes the difference.
    UseAndRelease(100);
    AdvanceFrames(8);  // frame 9: both pooled, no trim yet
    EXPECT_EQ(manager.GetPooledCount(), 2u);
    AdvanceFrames(1);  // frame 10: 9 idle frames + a size penalty of 50 reach 59
    EXPECT_EQ(manager.GetPooledCount(), 1u);
    // Trims happen in between, in frames 20, 30, 40 and 50, but 49 idle frames without a size
    // penalty are still short of 59.
    AdvanceFrames(40);  // frame 50: 49 idle frames
    EXPECT_EQ(manager.GetPooledCount(), 1u);
    AdvanceFrames(10);  // frame 60: 59 idle frames
    EXPECT_EQ(manager.GetPooledCount(), 0u);
}

TEST_F(MesaLevel2Test, AReusedBufferIsClearedWhenAsked)
{
    ResetState();
    ManagerScope scope;
    BufferManagerGLES& manager = BufferManagerGLES::Get();
    DataBufferGLES* buffer = manager.Acquire(256, 8, false);
    // A pattern other than zero, so that leftover contents and cleared ones cannot be confused.
    const std::vector<uint8_t> ones(256, 0x11);
    buffer->Upload(0, 256, ones.data());
    EXPECT_EQ(ReadBack(api, *buffer), ones);
    buffer->MarkUsed();
    buffer->Release();
    AdvanceFrames(4);

    // 256 is below twice 200, so the pooled buffer is taken and keeps its 256 bytes.
    DataBufferGLES* again = manager.Acquire(200, 8, true);
    ASSERT_EQ(again, buffer);
    // The whole buffer is cleared, including the 56 bytes beyond the 200 asked for.
    EXPECT_EQ(ReadBack(api, *again), std::vector<uint8_t>(256, 0));
    again->Release();
}

TEST_F(MesaLevel2Test, InvalidUsageIsReportedAndDrawsDynamically)
{
    ResetState();
    ManagerScope scope;
    LogCapture log;
    DataBufferGLES* buffer = BufferManagerGLES::Get().Acquire(64, 12, false);
    EXPECT_NE(log.Text().find("ERROR: Invalid DataBufferGLES usage: 12"), std::string::npos) << log.Text();
    EXPECT_EQ(buffer->GetGLUsage(), GLenum(GL_DYNAMIC_DRAW));
    // Created after Acquire, so that only the calls made by the upload are recorded.
    GLCallRecorderGLES recorder(api);
    buffer->Upload(0, 64, nullptr);
    // 0x88E8 is GL_DYNAMIC_DRAW, which shows that the fallback usage reaches the driver; the null
    // allocates storage without contents.
    EXPECT_EQ(recorder.CallsStartingWith("glBufferData"), std::vector<std::string>{"glBufferData(0x8F37, 64, null, 0x88E8)"});
    recorder.recording = false;
    buffer->Release();
}

TEST_F(MesaLevel2Test, OnlyChangedBytesMakeTheBufferDirty)
{
    ResetState();
    ConstantsScope scope(api);
    ConstantBuffersGLES& constants = scope.constants;
    constants.Add(7, 64);
    // The second argument is the uniform binding point, which the end of the test reads back from
    // GL as index 2.
    const int32_t index = constants.Find(7, 2, 64);
    ASSERT_EQ(index, 0);
    // A first upload leaves the entry clean, so that the later flags come from SetData alone.
    constants.Upload();
    EXPECT_FALSE(constants.GetEntry(index).dirty);

    const float value = 0.5f;
    constants.SetData(index, 16, &value, 4);
    EXPECT_TRUE(constants.GetEntry(index).dirty);
    constants.Upload();
    constants.SetData(index, 16, &value, 4);
    EXPECT_FALSE(constants.GetEntry(index).dirty) << "the same 4 bytes again";
    const float vector[4] = {0.5f, 1.0f, 2.0f, 3.0f};
    // The first 4 bytes equal what is stored and the 12 after them do not, so the comparison has
    // to cover the whole written range.
    constants.SetData(index, 16, vector, 16);
    EXPECT_TRUE(constants.GetEntry(index).dirty);

    GLCallRecorderGLES recorder(api);
    constants.Upload();
    // However many writes came before, one upload sends the changes in a single call.
    EXPECT_EQ(recorder.CallsStartingWith("glBufferSubData").size(), 1u);
    recorder.recording = false;
    GLint bound = 0;
    api.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 2, &bound);
    EXPECT_EQ(GLuint(bound), constants.GetEntry(index).buffer);
}

TEST_F(MesaLevel2Test, WritePastTheEndIsRefused)
{
    ResetState();
    ConstantsScope scope(api);
    ConstantBuffersGLES& constants = scope.constants;
    constants.Add(7, 32);
    const int32_t index = constants.Find(7, -1, 32);
    // Brings the entry to a clean state; otherwise the refused write could not be told from an
    // accepted one by the dirty flag.
    constants.Upload();
    const float vector[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    LogCapture log;
    // 24 + 16 = 40 is past the 32 bytes. The write is dropped whole: the 8 bytes that would fit
    // are not taken either, as the clean flag below shows.
    constants.SetData(index, 24, vector, 16);
    EXPECT_TRUE(log.Contains("Constant buffer write of 16 bytes at offset 24 does not fit its 32 bytes"))
        << log.Text();
    EXPECT_FALSE(constants.GetEntry(index).dirty);
    // 16 + 16 = 32 ends exactly at the size, so the bound is inclusive.
    constants.SetData(index, 16, vector, 16);
    EXPECT_TRUE(constants.GetEntry(index).dirty) << "the last bytes of the buffer are writable";
}
