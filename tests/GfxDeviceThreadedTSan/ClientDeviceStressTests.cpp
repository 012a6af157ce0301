// The client device over the recording device: with its render thread
// (threaded) and without one (client mode 2, every call direct).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "tests/GfxDeviceThreaded/ThreadedTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Plays a platform on which the real device cannot be made: whatever the renderer and level, the
// answer is null, which drives CreateGfxDeviceClient down its failure path.
GfxDevice* CreateNoRealDeviceForClient(GfxDeviceRenderer, int32_t)
{
    return nullptr;
}

// rfind with position 0 can match only at the start of an entry, so text further in is not
// counted. A prefix ending in "(" matches that one call; one without it, such as "PresentFrame",
// also counts longer names that begin the same way.
size_t CountClientLogEntries(const std::vector<std::string>& log, const char* prefix)
{
    size_t count = 0;
    for (const std::string& entry : log)
        count += entry.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Runs each test twice: parameter true gives the client a render thread, false makes its calls
// direct. Tests call the client and judge the result by the log of the recording device behind it.
// With a thread, that log is written by the worker, so it is read only after Sync or while this
// thread owns the device.
class ClientDeviceFixture : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // Must come before the client is made, since the client's real device comes from this
        // factory; that is also what makes the cast of GetRealDevice to RecordingGfxDevice valid.
        SetGfxDeviceFactory(kGfxRendererOpenGLES3x, CreateRecordingGfxDevice);
        const uint32_t flags = GetParam() ? uint32_t(kGfxCreateThreaded) : 0u;
        client = static_cast<GfxDeviceClient*>(CreateGfxDeviceClient(kGfxRendererOpenGLES3x, flags));
        ASSERT_NE(client, nullptr);
        real = static_cast<RecordingGfxDevice*>(client->GetRealDevice());
        // Making the client already causes device calls. They have to be finished before the log
        // is cleared, or some could land in it afterwards and upset the counts of a test.
        Sync();
        real->ClearLog();
    }
    void TearDown() override
    {
        // The client goes while its factory and threading mode still stand. Both are settings of
        // the whole process, so they are put back afterwards, or the next test would inherit them.
        DestroyGfxDevice(client);
        SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    // Everything sent so far has executed (the worker then waits for more,
    // so its device may be read here).
    void Sync() { client->FinishRendering(); }
    // Gives the device's own log, not a copy, so commands sent later can still change it. Its Sync
    // also reaches the device: the last entry is then "FinishRendering()", which tests that look
    // at the tail must step over.
    const std::vector<std::string>& Log()
    {
        Sync();
        return real->GetLog();
    }

    GfxDeviceClient* client = nullptr;
    // Belongs to the client: no test deletes it, and it must not be used after TearDown has
    // destroyed the client.
    RecordingGfxDevice* real = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Modes, ClientDeviceFixture, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Threaded" : "WithoutThread";
                         });
}

// Each description is asked for twice and must give the same pointer; the counts at the end then
// show how many creations really reached the device since SetUp cleared the log.
TEST_P(ClientDeviceFixture, StateObjectsAreMadeOncePerDescriptionAndDefaultsNever)
{
    GfxBlendState opaque;
    // A write mask of 5 on an otherwise default description must not lead to a new state: the
    // count below allows one CreateBlendState, and the additive description takes it.
    opaque.renderTargetWriteMask = 5;
    const DeviceBlendState* defaultBlend = client->CreateBlendState(opaque);
    EXPECT_EQ(defaultBlend, client->CreateBlendState(opaque));

    GfxBlendState additive;
    additive.dstBlend = 1;
    const DeviceBlendState* made = client->CreateBlendState(additive);
    EXPECT_EQ(made, client->CreateBlendState(additive));
    EXPECT_NE(made, defaultBlend);

    // Both depth descriptions used here, {0, 3} and {1, 3}, must be answered without a creation,
    // as the count of 0 for CreateDepthState shows, and still be two different objects.
    GfxDepthState depth{0, 3};
    EXPECT_EQ(client->CreateDepthState(depth), client->CreateDepthState(depth));
    EXPECT_NE(client->CreateDepthState(depth), client->CreateDepthState(GfxDepthState{1, 3}));

    GfxRasterState biased;
    biased.depthBias = 0;
    biased.slopeScaledDepthBias = 0.5f;
    const DeviceRasterState* raster = client->CreateRasterState(biased);
    EXPECT_EQ(raster, client->CreateRasterState(biased));
    GfxRasterState negativeZero;
    // -0.0f equals 0.0f but has other bytes, so a lookup by raw bytes would miss the default state
    // and make a second one. The count of one CreateRasterState, used up by the biased state,
    // would then be 2.
    negativeZero.slopeScaledDepthBias = -0.0f;
    EXPECT_EQ(client->CreateRasterState(negativeZero), client->CreateRasterState(GfxRasterState{}));

    const std::vector<std::string>& log = Log();
    EXPECT_EQ(CountClientLogEntries(log, "CreateBlendState("), 1u);
    EXPECT_EQ(CountClientLogEntries(log, "CreateDepthState("), 0u);
    EXPECT_EQ(CountClientLogEntries(log, "CreateRasterState("), 1u);
}

// State is asked of the client straight after it is set, with no Sync between, so the answers
// cannot depend on the render thread having caught up.
TEST_P(ClientDeviceFixture, QueriesAnswerFromTheMirroredState)
{
    if (GetParam())
    {
        // Setting a value the client already holds must write no command, which shows as an
        // unmoved write position. Only the threaded mode sends commands through the stream, hence
        // the condition.
        const uint32_t before = client->GetCurrentStream()->GetWritePosition();
        client->SetInvertProjectionMatrix(false);
        EXPECT_EQ(client->GetCurrentStream()->GetWritePosition(), before);
    }
    EXPECT_FALSE(client->IsScissorEnabled());
    client->SetScissorRect(RectInt(1, 2, 3, 4));
    EXPECT_TRUE(client->IsScissorEnabled());
    client->DisableScissor();
    EXPECT_FALSE(client->IsScissorEnabled());

    RenderSurfaceHandle color = client->CreateRenderColorSurface(0, 64, 32, 1, 1, kTexDim2D, 0, 0);
    ASSERT_TRUE(color.IsValid());
    Sync();
    // Spoils the width in the surface object after its creation has run. The 64 expected after
    // SetRenderTargets can then not have been read from this field, which would give 0.
    color.object->width = 0;
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    client->SetRenderTargets(setup);
    EXPECT_EQ(client->GetActiveRenderTargetWidth(), 64);

    // Hands the client the very block it gave out, so source and destination may be one object.
    // The bound surface and the target count must come through unchanged.
    client->SetBuiltinParamValues(client->GetBuiltinParamValues());
    EXPECT_EQ(client->GetActiveRenderColorSurface(0).object, color.object);
    EXPECT_EQ(client->GetActiveRenderTargetCount(), 1);

    // The back buffer is bound first so that the surface is no longer a render target when it is
    // destroyed.
    setup.color[0] = client->GetBackBufferColorSurface();
    client->SetRenderTargets(setup);
    client->DestroyRenderSurface(color);
    Sync();
}

// Binds a 64x64 color surface with a 32x32 depth surface. The mismatch is only reported: the real
// device must still receive both.
TEST_P(ClientDeviceFixture, MismatchedTargetsAreReportedAndBoundAnyway)
{
    LogCapture capture;
    RenderSurfaceHandle color = client->CreateRenderColorSurface(0, 64, 64, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = client->CreateRenderDepthSurface(0, 32, 32, 1, kTexDim2D, 1, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    client->SetRenderTargets(setup);
    // Checked before the Sync, so the message has to come from the calling thread inside
    // SetRenderTargets and not from the worker later.
    EXPECT_TRUE(capture.Contains("Dimensions of color surface does not match dimensions of depth surface"));
    Sync();
    // The client's handles point at its own surface objects. ClientRenderSurface::Real gives the
    // device's object behind one, which is what the real device has bound.
    EXPECT_EQ(real->GetActiveRenderTargets().color[0].object, ClientRenderSurface::Real(color.object));
    EXPECT_EQ(real->GetActiveRenderTargets().depth.object, ClientRenderSurface::Real(depth.object));

    setup.color[0] = client->GetBackBufferColorSurface();
    setup.depth = client->GetBackBufferDepthSurface();
    client->SetRenderTargets(setup);
    client->DestroyRenderSurface(color);
    client->DestroyRenderSurface(depth);
    Sync();
}

// Follows the contents state of two bound surfaces through clears and keeps, then checks that a
// hint is passed on with the device's surface in place of the client's.
TEST_P(ClientDeviceFixture, KeptContentsForgetTheirStateAndSurfaceHintsReachTheDevice)
{
    client->SetSurfaceContentsTracking(true);
    RenderSurfaceHandle color = client->CreateRenderColorSurface(0, 32, 32, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = client->CreateRenderDepthSurface(0, 32, 32, 1, kTexDim2D, 1, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    client->SetRenderTargets(setup);
    client->Clear(kGfxClearAll, ColorRGBAf{0, 0, 0, 0}, 1.0f, 0);
    // Read without a Sync: the state is set on the calling thread when the clear is issued, not
    // when the worker runs it.
    ASSERT_EQ(GfxDeviceClient::GetContentsState(color.object), uint32_t(kClientSurfaceContentsCleared));
    ASSERT_EQ(GfxDeviceClient::GetContentsState(depth.object), uint32_t(kClientSurfaceContentsCleared));

    // One surface, then every bound one; null is ignored.
    client->KeepSurfaceContents(depth.object);
    client->KeepSurfaceContents(nullptr);
    EXPECT_EQ(GfxDeviceClient::GetContentsState(depth.object), uint32_t(kClientSurfaceContentsUnknown));
    EXPECT_EQ(GfxDeviceClient::GetContentsState(color.object), uint32_t(kClientSurfaceContentsCleared));
    // Puts the depth surface back to cleared. Without this it would still be unknown from the
    // single keep above, and the check after KeepTargetContents would pass even if that call left
    // depth alone.
    client->Clear(kGfxClearDepth, ColorRGBAf{0, 0, 0, 0}, 1.0f, 0);
    client->KeepTargetContents();
    EXPECT_EQ(GfxDeviceClient::GetContentsState(color.object), uint32_t(kClientSurfaceContentsUnknown));
    EXPECT_EQ(GfxDeviceClient::GetContentsState(depth.object), uint32_t(kClientSurfaceContentsUnknown));

    // The hint and both its values cross to the real device's surfaces.
    Sync();
    // Cleared only after the Sync, when the worker has nothing left to log, so that the entries
    // gathered below come from the two hints alone.
    real->ClearLog();
    client->SetSurfaceHint(color.object, 0, -4);
    client->SetSurfaceHint(depth.object, 0, -4);
    std::vector<std::string> hints;
    for (const std::string& entry : Log())
        if (entry.rfind("PrepareRenderSurface(", 0) == 0)
            hints.push_back(entry);
    // 64 bytes are enough: "PrepareRenderSurface(" takes 21 characters, a 64-bit address at most
    // 18 and ", 0, -4)" 8, which makes 47 and the terminator.
    char expected[2][64];
    std::snprintf(expected[0], sizeof(expected[0]), "PrepareRenderSurface(%p, 0, -4)",
                  static_cast<const void*>(ClientRenderSurface::Real(color.object)));
    std::snprintf(expected[1], sizeof(expected[1]), "PrepareRenderSurface(%p, 0, -4)",
                  static_cast<const void*>(ClientRenderSurface::Real(depth.object)));
    EXPECT_EQ(hints, (std::vector<std::string>{expected[0], expected[1]}));

    setup.color[0] = client->GetBackBufferColorSurface();
    setup.depth = client->GetBackBufferDepthSurface();
    client->SetRenderTargets(setup);
    client->DestroyRenderSurface(color);
    client->DestroyRenderSurface(depth);
    Sync();
}

// Fences are numbered from 1 with a render thread. Without one there is nothing to wait for: each
// number is 0 and waiting on any value returns without a message.
TEST_P(ClientDeviceFixture, CPUFencesCountAndRefuseFencesNotYetInserted)
{
    LogCapture capture;
    if (!GetParam())
    {
        EXPECT_EQ(client->GetNextCPUFence(), 0u);
        EXPECT_EQ(client->InsertCPUFence(), 0u);
        client->WaitOnCPUFence(5);
        EXPECT_FALSE(capture.Contains("CPU fence is invalid or very old!"));
        return;
    }
    // Asking for the next fence does not use it up: the query gives 1, the insertion then gives 1
    // as well, and only after that does the query give 2.
    EXPECT_EQ(client->GetNextCPUFence(), 1u);
    EXPECT_EQ(client->InsertCPUFence(), 1u);
    EXPECT_EQ(client->GetNextCPUFence(), 2u);
    // Fence 2 has not been inserted, so no command in the stream could ever complete it. The wait
    // must report this and return, or the test would hang here.
    client->WaitOnCPUFence(2);
    EXPECT_TRUE(capture.Contains("CPU fence is invalid or very old!"));
    // Fence 1 was inserted, so this waits until the worker has passed it, which is why the
    // completed fence can be compared below without a Sync. Fence 0 lies before the first one and
    // must return too.
    client->WaitOnCPUFence(1);
    client->WaitOnCPUFence(0);
    EXPECT_EQ(client->GetWorker()->GetCompletedFence(), 1u);
}

// A present is pending only with a render thread, and BeginFrame is what waits for it. Three
// presents are sent and all three must reach the device.
TEST_P(ClientDeviceFixture, TheMainThreadRunsAtMostOneFrameAhead)
{
    client->PresentFrame();
    EXPECT_EQ(client->IsPresentPending(), GetParam());
    client->BeginFrame();
    EXPECT_FALSE(client->IsPresentPending());
    // Two presents in a row, then two BeginFrames: neither pair may hang, and nothing may be
    // pending afterwards.
    client->PresentFrame();
    client->PresentFrame();
    client->BeginFrame();
    client->BeginFrame();
    EXPECT_FALSE(client->IsPresentPending());
    EXPECT_EQ(CountClientLogEntries(Log(), "PresentFrame"), 3u);
}

// Two nested acquisitions must move the device between the threads once only: the inner pair
// leaves no entry in the log.
TEST_P(ClientDeviceFixture, OwnershipLendsTheDeviceOnceForNestedBrackets)
{
    client->AcquireThreadOwnership();
    client->AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    // A serialising operation goes straight to the device on this thread.
    client->SetViewport(RectInt(0, 0, 8, 8));
    // The log is read without a Sync because this thread owns the device now. A Sync would also
    // add its own entry and take the place of the viewport as the last one.
    EXPECT_EQ(real->GetLog().back(), "SetViewport(0, 0, 8, 8)");
    client->ReleaseThreadOwnership();
    EXPECT_FALSE(client->IsSerializing() && !GetParam());
    client->ReleaseThreadOwnership();
    EXPECT_EQ(client->IsSerializing(), GetParam());
    const std::vector<std::string>& log = Log();
    if (GetParam())
    {
        // With a thread the device changes hands twice: the worker lets go and this thread takes
        // it, then the same the other way round. The viewport lies between the two exchanges, so
        // it ran while the device was lent.
        const std::vector<std::string> expected = {"ReleaseThreadOwnership()", "AcquireThreadOwnership()",
                                                   "SetViewport(0, 0, 8, 8)", "ReleaseThreadOwnership()",
                                                   "AcquireThreadOwnership()"};
        // Only the first five entries are compared, since the Sync inside Log() adds its own
        // behind them.
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5), expected);
        EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    }
    else
    {
        EXPECT_EQ(CountClientLogEntries(log, "AcquireThreadOwnership"), 0u);
    }
}

// The same operations on the recording device directly and through the
// client give the same calls.
TEST_P(ClientDeviceFixture, ThreeHundredOperationsReachTheDeviceAsDirectCalls)
{
    RecordingGfxDevice direct;
    // Takes the base class, so the very same code drives the bare recording device and the client.
    // Ten calls a round over 30 rounds make the 300 expected below; the creations before the loop
    // are filtered out.
    auto run = [](GfxDevice& device) {
        GfxBlendState blend;
        blend.dstBlend = 10;
        const DeviceBlendState* blends[2] = {device.CreateBlendState(GfxBlendState{}), device.CreateBlendState(blend)};
        const DeviceDepthState* depth = device.CreateDepthState(GfxDepthState{1, 4});
        const DeviceRasterState* raster = device.CreateRasterState(GfxRasterState{kCullFront, 0, 0.0f});
        GfxRenderTargetSetup setup;
        // The surfaces are asked of the device under test, since each device has its own back
        // buffer objects.
        setup.color[0] = device.GetBackBufferColorSurface();
        setup.depth = device.GetBackBufferDepthSurface();
        setup.colorCount = 1;
        for (int32_t i = 0; i < 30; ++i)
        {
            Matrix4x4f matrix;
            matrix.SetIdentity();
            // Changes one element with the round, as the clear's stencil value does, so a lost,
            // repeated or reordered round shows up as a different entry and not only as a wrong
            // count.
            matrix.Get(0, 3) = float(i);
            device.BeginFrame();
            device.SetRenderTargets(setup);
            device.SetBlendState(blends[i % 2]);
            device.SetDepthState(depth);
            device.SetRasterState(raster);
            device.SetWorldMatrix(matrix);
            device.SetViewMatrix(matrix);
            device.Clear(kGfxClearAll, ColorRGBAf{0.1f * float(i % 10), 0, 0, 1}, 1.0f, i);
            device.EndFrame();
            device.PresentFrameWithInfo(nullptr);
        }
    };
    run(direct);
    run(*client);
    // Addresses are numbered over the whole log before the creations are filtered out, so an
    // address that first appears in a creation keeps the number it got there.
    const std::vector<std::string> expected = NormalizedGfxLog(direct.GetLog());
    std::vector<std::string> got = NormalizedGfxLog(Log());
    // The client made its state objects at creation; what follows must match.
    std::vector<std::string> expectedCalls;
    for (const std::string& entry : expected)
        if (entry.rfind("Create", 0) != 0)
            expectedCalls.push_back(entry);
    std::vector<std::string> gotCalls;
    // Only the client's side drops "FinishRendering()": Log() puts it there, while the direct
    // device is read without one.
    for (const std::string& entry : got)
        if (entry.rfind("Create", 0) != 0 && entry != "FinishRendering()")
            gotCalls.push_back(entry);
    // Checked apart from the contents, because two logs that had both lost the same calls would
    // still be equal.
    EXPECT_EQ(gotCalls.size(), 300u);
    EXPECT_EQ(gotCalls, expectedCalls);
}

// A write goes through staging memory when there is a render thread, and the amount given to
// EndBufferWrite decides what is sent: nothing for 0 bytes, one command for 100.
TEST_P(ClientDeviceFixture, BufferWritesStageWhatTheyWriteAndFreeIt)
{
    VertexBuffer* buffer = client->CreateVertexBuffer();
    std::vector<uint8_t> bytes(640, 7);
    client->UpdateBuffer(buffer, kGfxBufferUsageDynamic, 0, bytes.size(), bytes.data(), 0);
    // A size of 0 asks for the whole buffer: after the 640 byte update, the staging block must be
    // 640 bytes.
    uint8_t* staging = static_cast<uint8_t*>(client->BeginBufferWrite(buffer, 0, 0));
    ASSERT_NE(staging, nullptr);
    if (GetParam())
    {
        EXPECT_EQ(ThreadedBuffer::From(buffer)->stagingSize, 640u);
    }
    const uint32_t before = client->GetCurrentStream()->GetWritePosition();
    // Nothing was written, so with a thread no command may be sent. The buffer must be ready for
    // another BeginBufferWrite right after.
    client->EndBufferWrite(buffer, 0);
    if (GetParam())
    {
        EXPECT_EQ(client->GetCurrentStream()->GetWritePosition(), before);
    }
    staging = static_cast<uint8_t*>(client->BeginBufferWrite(buffer, 0, 0));
    ASSERT_NE(staging, nullptr);
    std::memset(staging, 3, 100);
    client->EndBufferWrite(buffer, 100);
    const std::vector<std::string>& log = Log();
    // The empty write never leaves the client when there is a thread, so the device sees one end.
    // Without a thread both ends are direct calls, which makes two.
    EXPECT_EQ(CountClientLogEntries(log, "EndBufferWrite("), GetParam() ? 1u : 2u);
    const std::string& last = log[log.size() - 2];  // before the synchronising FinishRendering
    EXPECT_EQ(last.substr(0, 15), "EndBufferWrite(");
    EXPECT_EQ(last.substr(last.size() - 6), ", 100)");
    client->DeleteBuffer(buffer);
    Sync();
}

// The same layout asked for twice must give one pointer, with no command written for the second
// request.
TEST_P(ClientDeviceFixture, IdenticalLayoutsShareOneDeclaration)
{
    ChannelLayoutKey layout{};
    layout.channels[0].stream = 0;
    layout.channels[0].format = 0;
    layout.channels[0].dimension = 3;
    VertexDeclaration* first = client->GetVertexDeclaration(layout);
    const uint32_t afterFirst = client->GetCurrentStream()->GetWritePosition();
    EXPECT_EQ(first, client->GetVertexDeclaration(layout));
    // The second asks the render thread for nothing.
    EXPECT_EQ(client->GetCurrentStream()->GetWritePosition(), afterFirst);
    Sync();
    // The client's declaration wraps the device's. After the Sync the wrapped one must be what the
    // device itself finds for this layout.
    EXPECT_EQ(ThreadedVertexDeclaration::Real(first), real->GetVertexDeclaration(layout));
}

namespace
{
class ReplyTestProgram : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// Programs made slowly on the render thread, so that a reply read before
// the worker wrote it shows.
class SlowProgramDevice : public RecordingGfxDevice
{
public:
    SlowProgramDevice(GfxDeviceRenderer renderer, int32_t level) : RecordingGfxDevice(renderer, level) {}
    // The 20 ms come before the program exists, so a caller that does not wait for the reply
    // returns with its result still unwritten. Programs are kept in the order they were made.
    GpuProgram* CreateGpuProgram(int32_t, const char*, uint32_t, GpuProgramCreationOutput&) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        GpuProgram* program = TAVIX_NEW(ReplyTestProgram, kMemGfxDevice)();
        made.push_back(program);
        return program;
    }
    void DestroyGpuProgram(GpuProgram* program) override { TAVIX_DELETE(program, kMemGfxDevice); }
    // Filled on the render thread, so the test reads it only after FinishRendering.
    std::vector<GpuProgram*> made;
};

GfxDevice* CreateSlowProgramDevice(GfxDeviceRenderer renderer, int32_t level)
{
    return TAVIX_NEW(SlowProgramDevice, kMemGfxDevice)(renderer, level);
}
}

// A threaded device that is not installed as the current one still waits
// for the render thread's reply to each synchronous command: the program
// returned is the one the device made, also after an ownership bracket,
// whose replies would otherwise be left to release a later wait early.
TEST(ClientDeviceCreation, ADeviceNotInstalledGetsEachSynchronousReply)
{
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, CreateSlowProgramDevice);
    GfxDeviceClient* client = static_cast<GfxDeviceClient*>(
        CreateGfxDeviceClient(kGfxRendererOpenGLES3x, uint32_t(kGfxCreateThreaded) | uint32_t(kGfxCreateDontInstall)));
    ASSERT_NE(client, nullptr);
    SlowProgramDevice* real = static_cast<SlowProgramDevice*>(client->GetRealDevice());
    GpuProgramCreationOutput output;
    GpuProgram* first = client->CreateGpuProgram(0, "first", 5, output);
    // The bracket makes the worker answer as well. If one of those answers were left over, the
    // wait for the second program would end during its 20 ms and return a wrong pointer.
    client->AcquireThreadOwnership();
    client->ReleaseThreadOwnership();
    GpuProgram* second = client->CreateGpuProgram(0, "second", 6, output);
    client->FinishRendering();
    ASSERT_EQ(real->made.size(), 2u);
    EXPECT_EQ(first, real->made[0]);
    EXPECT_EQ(second, real->made[1]);
    // The test deletes the programs itself, through the device that allocated them, so this has to
    // happen before the client and its device are destroyed.
    for (GpuProgram* program : real->made)
        real->DestroyGpuProgram(program);
    DestroyGfxDevice(client);
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

// With and without a thread, a factory that returns null must give a null client and leave the
// threading mode direct, so that later code does not act as if a render thread existed.
TEST(ClientDeviceCreation, AFailedRealDeviceLeavesNoClient)
{
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, CreateNoRealDeviceForClient);
    for (uint32_t flags : {uint32_t(kGfxCreateThreaded), 0u})
    {
        EXPECT_EQ(CreateGfxDeviceClient(kGfxRendererOpenGLES3x, flags), nullptr);
        EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
    }
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
}

// Reserves 16 vertices and 24 indices but releases only 12 and 18. The released counts are the
// ones that must appear in the draw's record and, with a thread, in the real device's reservation.
TEST_P(ClientDeviceFixture, DynamicChunksReachTheRealDynamicVBOByValue)
{
    DynamicVBO& vbo = client->GetDynamicVBO();
    VertexChannelBindings bindings{};
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(24, 16, 24, kPrimitiveTriangles, &chunk));
    // Fills just the 288 bytes that are released, out of the 384 reserved.
    std::memset(chunk.vertexData, 5, 24 * 12);
    for (uint16_t i = 0; i < 18; ++i)
        chunk.indexData[i] = i;
    vbo.ReleaseChunk(chunk, 12, 18);
    const uint32_t before = client->GetCurrentStream()->GetWritePosition();
    vbo.DrawChunk(chunk, bindings, 1u, nullptr);
    if (GetParam())
    {
        // The draw's record carries the released counts and no parameters.
        const uint32_t after = client->GetCurrentStream()->GetWritePosition();
        ASSERT_GT(after, before);
        const char* base = client->GetCurrentStream()->GetWriteBase();
        uint32_t id = 0;
        std::memcpy(&id, base + before, 4);
        EXPECT_EQ(id, uint32_t(kGfxCmd_DynamicVBOChunkDraw));
        GfxCmdDynamicVBODrawRecord record;
        // The record follows the 4 byte command number at the next multiple of 8. With before at
        // 100 that is 111 & ~7 = 104; at 104 it is 115 & ~7 = 112.
        std::memcpy(&record, base + ((before + 4u + 7u) & ~7u), sizeof(record));
        const uint32_t values[5] = {record.params.stride, record.params.firstVertexByte, record.params.vertexCount,
                                    record.params.firstIndexByte, record.params.indexCount};
        EXPECT_EQ(std::vector<uint32_t>(values, values + 5), (std::vector<uint32_t>{24, 0, 12, 0, 18}));
        EXPECT_EQ(record.hasParams, 0);
        EXPECT_EQ(record.chunk.chunkNumber, chunk.chunkNumber);
    }
    // The real dynamic VBO saw one chunk, its release and its draw, in order;
    // the render thread reserves only what was released.
    std::vector<std::string> calls;
    // Each entry is cut at its last comma, which drops the final argument: the release of 12
    // vertices and 18 indices becomes "DynamicVBO::ReleaseChunk(12".
    for (const std::string& entry : Log())
        if (entry.rfind("DynamicVBO::", 0) == 0)
            calls.push_back(entry.substr(0, entry.rfind(',')));
    EXPECT_EQ(calls, (std::vector<std::string>{GetParam() ? "DynamicVBO::GetChunk(24, 12, 18" : "DynamicVBO::GetChunk(24, 16, 24",
                                               "DynamicVBO::ReleaseChunk(12",
                                               "DynamicVBO::DrawChunk(12, 18"}));
}

// One write position taken at the start is compared once at the end, so a command sent by any of
// these calls fails the test.
TEST_P(ClientDeviceFixture, EmptyOrOversizedChunksSendNothing)
{
    if (!GetParam())
        GTEST_SKIP() << "without a thread every call goes to the real dynamic VBO";
    DynamicVBO& vbo = client->GetDynamicVBO();
    VertexChannelBindings bindings{};
    const uint32_t start = client->GetCurrentStream()->GetWritePosition();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(24, 4, 0, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 0, 0);
    // An indexed chunk released without indices.
    ASSERT_TRUE(vbo.GetChunk(24, 4, 6, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 4, 0);
    // In the order stride, first vertex byte, vertices, first index byte, indices: six indices
    // over no vertices, so there is nothing to draw.
    const DynamicVBODrawParams noVertices{24, 0, 0, 0, 6};
    vbo.DrawChunk(chunk, bindings, 1u, nullptr, &noVertices);
    // stride × vertices past 32 bits fails before anything is allocated.
    EXPECT_FALSE(vbo.GetChunk(0x10000u, 0x10000u, 0, kPrimitiveTriangles, &chunk));
    EXPECT_EQ(client->GetCurrentStream()->GetWritePosition(), start);
}

// The real device refuses the chunk after the client has already sent its data. The worker must
// still read past that data, or it would take vertex bytes for the next command.
TEST_P(ClientDeviceFixture, AChunkTheRenderThreadCannotHaveIsDroppedAndTheStreamStaysInStep)
{
    if (!GetParam())
        GTEST_SKIP() << "the data crosses only to a render thread";
    real->SetFailDynamicVBOChunks(true);
    DynamicVBO& vbo = client->GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    // More than one streamed piece of vertices, then indices.
    ASSERT_TRUE(vbo.GetChunk(48, 100, 30, kPrimitiveTriangles, &chunk));
    // 4800 bytes of vertices and 60 of indices, all of which the worker has to consume although it
    // has nowhere to put them.
    std::memset(chunk.vertexData, 1, 48 * 100);
    std::memset(chunk.indexData, 0, 30 * 2);
    vbo.ReleaseChunk(chunk, 100, 30);
    // A probe behind the dropped chunk: it arrives with its own values only if the worker found
    // the next command at the right place.
    client->SetViewport(RectInt(3, 4, 5, 6));
    const std::vector<std::string>& log = Log();
    EXPECT_EQ(CountClientLogEntries(log, "DynamicVBO::GetChunk(48, 100, 30, "), 1u);
    EXPECT_EQ(CountClientLogEntries(log, "DynamicVBO::ReleaseChunk("), 0u);
    EXPECT_EQ(CountClientLogEntries(log, "SetViewport(3, 4, 5, 6)"), 1u);
    real->SetFailDynamicVBOChunks(false);
}

namespace
{
struct ReleaseCountedData final : public ThreadSharedObject
{
    explicit ReleaseCountedData(std::atomic<bool>* gone) : m_Gone(gone) {}
    void DeleteSelf() override
    {
        // The flag is set before the object deletes itself, as m_Gone is a member and cannot be
        // read afterwards. It is atomic because the release may run on the render thread while the
        // test thread reads it.
        m_Gone->store(true);
        delete this;
    }
    std::atomic<bool>* m_Gone;
};
}

// The engine's clean-up releases what the render thread still holds of
// textures: a deletion and a shared data's release queued behind a long
// run of commands are done once the clean-up's step returns (without a
// render thread they were done at their calls).
TEST_P(ClientDeviceFixture, TheCleanUpsTextureStepReleasesWhatTheRenderThreadHolds)
{
    const TextureID texture = client->CreateTextureID();
    const uint8_t pixels[16] = {};
    client->UploadTexture2D(texture, kTexDim2D, pixels, sizeof(pixels), 2, 2, kTexFormatARGB32, 1, 0, 0, 0);
    Sync();
    ASSERT_NE(real->FindTexture(texture), nullptr);
    std::atomic<bool> gone{false};
    ReleaseCountedData* shared = new ReleaseCountedData(&gone);
    // Gives the render thread a long queue, so that the deletion and the release are most likely
    // still waiting when the clean-up starts. Were they done already, the test would not show that
    // the clean-up waits.
    for (int32_t i = 0; i < 20000; ++i)
        client->SetViewport(RectInt(i, 0, 1, 1));
    client->DeleteTexture(texture);
    client->ReleaseSharedTextureData(shared);
    // ClearPendingTextureReleases takes no device, so the client has to be the current one. The
    // checks follow without a Sync, which leaves the waiting to the clean-up itself.
    SetGfxDevice(client);
    ClearPendingTextureReleases();
    EXPECT_TRUE(gone.load()) << "the shared data was released";
    EXPECT_EQ(real->FindTexture(texture), nullptr) << "the texture was deleted";
    SetGfxDevice(nullptr);
}
