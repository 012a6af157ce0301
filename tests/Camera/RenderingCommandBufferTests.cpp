// Recording and replaying command buffers on the recording device: the
// stream layout, what replay hands the device and the pass context, the
// temporaries' lifetime, and replay of damaged streams.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/CommandBufferEventLists.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The callback is a plain function with no state of its own, so it records into a static list. The
// list outlives each test, which is why SetUp empties it.
std::vector<int32_t> s_PluginEvents;
void RecordPluginEvent(int32_t eventID) { s_PluginEvents.push_back(eventID); }

class CommandBufferTest : public CameraRenderTest
{
protected:
    // ClearLogMessagesOnce forgets what earlier tests have logged; otherwise a log-once message
    // could stay silent here and the expected counts of 1 would fail. The device log is emptied
    // last, so that calls made during the setup do not show up in DeviceCalls.
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        EnableRenderTextures();
        CreateTempBufferPool();
        ClearLogMessagesOnce();
        s_PluginEvents.clear();
        buffer = RenderingCommandBuffer::Create("Buffer");
        context.applyPassStencil = false;
        RenderTexture::SetActive(nullptr);
        device.ClearLog();
    }
    // Temporaries still held go back to the pool before the buffer loses its reference, and the
    // pool is emptied before it is destroyed. Just one reference is dropped, so a test that adds
    // others must take them back.
    void TearDown() override
    {
        buffer->ReleaseTemporaryRenderTextures();
        buffer->Release();
        GetTempBufferPool()->ReleaseAll();
        DestroyTempBufferPool();
        CameraRenderTest::TearDown();
    }
    void Replay() { buffer->Execute(context); }
    static int32_t Name(const char* text) { return ShaderPropertyName(text).GetID(); }

    RenderingCommandBuffer* buffer = nullptr;
    ShaderPassContext context;
    // Collects messages over the whole test, separately from the device log that ClearLog empties.
    // Loops that expect a count of 1 therefore need a different text for each case.
    LogCapture capture;
};

TEST_F(CommandBufferTest, RecordsTheStreamLayoutWithItsAlignment)
{
    const int32_t name = Name("_CommandTemp");
    buffer->GetTemporaryRT(name, 16, 16, 0, 0, 1, 0, 1);
    buffer->SetRenderTarget(RenderTargetIdentifier::Temporary(name));
    buffer->ClearRenderTarget(7, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    buffer->Blit(RenderTargetIdentifier::Temporary(name), RenderTargetIdentifier::Builtin(2), 0, -1);
    buffer->ReleaseTemporaryRT(name);
    EXPECT_EQ(136u, buffer->GetSize());

    // A plug-in event at 4 modulo 8 is preceded by 4 padding bytes; its
    // record holds the callback index in 8 bytes.
    RenderingCommandBuffer* plugin = RenderingCommandBuffer::Create("Plugin");
    plugin->ReleaseTemporaryRT(name);
    // The release record takes bytes 0 to 7 and the event's id bytes 8 to 11. Byte 12 is not a
    // multiple of 8, so padding fills 12 to 15 and the record starts at 16: index in 16 to 23,
    // event in 24 to 27, rounded up to end at 32.
    plugin->IssuePluginEvent(5, 9);
    EXPECT_EQ(8u + 4 + 4 + 16, plugin->GetSize());
    uint32_t id;
    uint64_t index;
    int32_t event;
    std::memcpy(&id, plugin->GetData() + 8, 4);
    std::memcpy(&index, plugin->GetData() + 16, 8);
    std::memcpy(&event, plugin->GetData() + 24, 4);
    EXPECT_EQ(uint32_t(kCommandIssuePluginEvent), id);
    EXPECT_EQ(5u, index);
    EXPECT_EQ(9, event);
    plugin->Release();
}

TEST_F(CommandBufferTest, AnEmptyBufferTouchesNothing)
{
    Replay();
    EXPECT_TRUE(device.GetLog().empty());
    EXPECT_FALSE(context.applyPassStencil);
}

TEST_F(CommandBufferTest, AnUnknownCommandEndsReplayWithOneErrorAndRestoresNoTarget)
{
    const uint32_t unknown = 99;
    // Writes the bare id with no record behind it. Replay cannot know how long an unknown record
    // is, so it cannot find the next command either: it has to stop, and the clear recorded below
    // must not run.
    buffer->AppendRaw(&unknown, 4);
    buffer->ClearRenderTarget(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    Replay();
    Replay();
    // Both replays meet the same id, yet the message appears once. It gives 16 as the previous
    // command although 99 is the first in the stream. No target was set before the stop, so none
    // is restored.
    EXPECT_EQ(1, capture.CountMessages("Unknown RenderingCommandBuffer command: 99 (previous command: 16) in Buffer"));
    EXPECT_TRUE(DeviceCalls({"Clear(", "SetRenderTargets("}).empty());
    EXPECT_FALSE(context.applyPassStencil);
}

// No release is recorded, so the temporary outlives Execute and stays taken from the pool until
// ReleaseTemporaryRenderTextures hands it back. That call acts at once, while ReleaseTemporaryRT
// only records a command for the next replay.
TEST_F(CommandBufferTest, TemporariesAreTargetsAndGlobalsUntilReleased)
{
    const int32_t name = Name("_CommandTemp");
    buffer->GetTemporaryRT(name, 16, 16, 0, 0, 1, 0, 1);
    buffer->SetRenderTarget(RenderTargetIdentifier::Temporary(name), 0, -1);
    buffer->ClearRenderTarget(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    Replay();

    ASSERT_EQ(1, buffer->GetTemporaryCount());
    EXPECT_EQ(1, GetTempBufferPool()->GetTakenCount());
    EXPECT_GE(context.properties.FindPropertyOffset(name), 0);
    // Drawn into the temporary, then the back buffer is active again.
    const std::vector<std::string> calls = DeviceCalls({"SetRenderTargets(", "Clear("});
    // The three calls are the bind of the temporary, the clear and the return to the back buffer.
    // A backward search from position 0 can match only at the start, so rfind giving 0 is a prefix
    // test.
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(0u, calls[1].rfind("Clear(1, 0 1 0 1", 0));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());

    buffer->ReleaseTemporaryRenderTextures();
    EXPECT_EQ(0, buffer->GetTemporaryCount());
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
}

// A temporary asks for its depth buffer in bits; the pool gets its depth
// format, so executing the buffer again reuses the texture it made.
TEST_F(CommandBufferTest, ATemporarysDepthBitsGiveThePoolsDepthFormatAndItsTextureIsReused)
{
    const int32_t name = Name("_CommandTemp");
    const struct
    {
        int32_t bits, format;
    } cases[] = {{0, 0}, {16, 1}, {24, 2}, {32, 2}};
    TempBufferPool& pool = *GetTempBufferPool();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bits);
        RenderingCommandBuffer* depthBuffer = RenderingCommandBuffer::Create("Depth");
        depthBuffer->GetTemporaryRT(name, 16, 16, 0, c.bits, 1, 0, 1);
        for (int run = 0; run < 2; ++run)
        {
            depthBuffer->Execute(context);
            ASSERT_EQ(1, depthBuffer->GetTemporaryCount());
            // After run 0 the texture lies free, so run 1 must take it and bring the count back to
            // 0. If the request did not match and a second texture were made, the first would
            // still lie there and the count would be 1.
            EXPECT_EQ(0, pool.GetFreeCount()) << "execution " << run << " made another texture";
            depthBuffer->ReleaseTemporaryRenderTextures();
            EXPECT_EQ(1, pool.GetFreeCount());
        }
        depthBuffer->Release();
        // The free texture is the one a request for that depth format gets.
        RenderTexture* texture = pool.GetTempBuffer(16, 16, c.format, 0, 0, kTempBufferReadWriteDefault, 1);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(0, pool.GetFreeCount());
        EXPECT_EQ(c.format, texture->GetDepthFormat());
        // Empties the pool for the next case; a free texture left over from this one would upset
        // the count of 0 expected there.
        pool.ReleaseAll();
    }
    EXPECT_EQ(0, capture.Count("Invalid DepthBufferFormat!"));
}

// Both requests run before the release, so for a moment two entries share one ID. The release
// returns one texture, which leaves one entry, one texture taken and one free, and the later
// target still resolves by that name.
TEST_F(CommandBufferTest, AReleaseRemovesTheFirstOfTwoTemporariesOfOneName)
{
    const int32_t name = Name("_CommandTemp");
    buffer->GetTemporaryRT(name, 16, 16, 0, 0, 1, 0, 1);
    buffer->GetTemporaryRT(name, 32, 32, 0, 0, 1, 0, 1);
    buffer->ReleaseTemporaryRT(name);
    buffer->SetRenderTarget(RenderTargetIdentifier::Temporary(name));
    Replay();
    ASSERT_EQ(1, buffer->GetTemporaryCount());
    EXPECT_EQ(1, GetTempBufferPool()->GetTakenCount());
    EXPECT_EQ(1, GetTempBufferPool()->GetFreeCount());
    // The second (32 x 32) was found: no warning.
    EXPECT_EQ(0, capture.Count("not found"));
}

TEST_F(CommandBufferTest, UnresolvableTargetsWarnOnceAndAreSkipped)
{
    const struct
    {
        RenderTargetIdentifier target;
        const char* warning;
    } cases[] = {
        {RenderTargetIdentifier::Builtin(3),
         "CommandBuffer: built-in render texture type 3 not found while executing Buffer (SetRenderTarget)"},
        {RenderTargetIdentifier::Temporary(Name("_NeverMade")),
         "CommandBuffer: temporary render texture _NeverMade not found while executing Buffer (SetRenderTarget)"},
    };
    // The cases share one buffer, so its commands and the device log are cleared first. As the
    // target never changes, even the call that would restore the back buffer must be missing from
    // the log.
    for (const auto& c : cases)
    {
        buffer->ClearCommands();
        device.ClearLog();
        buffer->SetRenderTarget(c.target);
        Replay();
        Replay();
        EXPECT_EQ(1, capture.CountMessages(c.warning)) << c.warning;
        EXPECT_TRUE(DeviceCalls({"SetRenderTargets("}).empty()) << c.warning;
    }
    // Type 2 without a current camera is the back buffer.
    buffer->ClearCommands();
    device.ClearLog();
    buffer->SetRenderTarget(RenderTargetIdentifier::Builtin(2), 0, -1);
    Replay();
    EXPECT_FALSE(DeviceCalls({"SetRenderTargets("}).empty());
}

TEST_F(CommandBufferTest, GlobalsLandInThePassContext)
{
    const int32_t f = Name("_CmdFloat"), v = Name("_CmdVector"), m = Name("_CmdMatrix");
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.m_Data[12] = 5.0f;
    buffer->SetGlobalFloat(f, 0.25f);
    buffer->SetGlobalVector(v, Vector4f(1, 2, 3, 4));
    buffer->SetGlobalMatrix(m, matrix);
    Replay();
    ASSERT_GE(context.properties.FindFloatIndex(f), 0);
    EXPECT_EQ(0.25f, context.properties.GetFloatValue(context.properties.FindFloatIndex(f)));
    EXPECT_EQ(Vector4f(1, 2, 3, 4), context.properties.GetVectorValue(context.properties.FindVectorIndex(v)));
    EXPECT_GE(context.properties.FindMatrixIndex(m), 0);
}

TEST_F(CommandBufferTest, PluginEventsCallOnlyRegisteredCallbacks)
{
    const uint64_t index = RegisterRenderingPluginCallback(&RecordPluginEvent);
    EXPECT_EQ(index, RegisterRenderingPluginCallback(&RecordPluginEvent));
    buffer->IssuePluginEvent(index, 7);
    buffer->IssuePluginEvent(index + 1000, 8);
    buffer->IssuePluginEvent(index, 9);
    Replay();
    Replay();
    // An unknown index is skipped and does not end the stream: event 9 behind it still arrives.
    // Each of the two replays delivers 7 and 9, while the message about the missing callback is
    // logged once for both.
    EXPECT_EQ((std::vector<int32_t>{7, 9, 7, 9}), s_PluginEvents);
    EXPECT_EQ(1, capture.Count("unknown plug-in callback"));
}

// With three passes, -1 expands to three draws and the valid indices are 0 to 2, so 3 is the first
// index past the end.
TEST_F(CommandBufferTest, DrawPassIndexMinusOneDrawsEveryPassAndABadIndexNone)
{
    Material* material = MakeMaterial(MakeShader({"", "", ""}));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    buffer->DrawProcedural(matrix, material->GetInstanceID(), -1, kPrimitiveTriangles, 3, 1, nullptr);
    Replay();
    EXPECT_EQ(3u, DeviceCalls({"DrawNullGeometry("}).size());

    buffer->ClearCommands();
    device.ClearLog();
    buffer->DrawProcedural(matrix, material->GetInstanceID(), 3, kPrimitiveTriangles, 3, 1, nullptr);
    Replay();
    Replay();
    EXPECT_TRUE(DeviceCalls({"DrawNullGeometry("}).empty());
    EXPECT_EQ(1, capture.CountMessages("RenderingCommandBuffer: invalid pass index 3 in DrawProcedural"));
}

// The first half resolves only the source, so nothing is drawn. The second half records the
// request for the temporary ahead of the blit, because names are looked up during replay, in
// stream order.
TEST_F(CommandBufferTest, BlitsDrawIntoTheirDestinationOnlyWhenBothEndsResolve)
{
    const int32_t name = Name("_BlitTemp");
    Material* material = MakeMaterial(MakeShader({"", ""}));
    // A destination never obtained: one warning over two replays, no quad.
    buffer->Blit(RenderTargetIdentifier::Builtin(2), RenderTargetIdentifier::Temporary(name),
                 material->GetInstanceID(), -1);
    Replay();
    Replay();
    EXPECT_EQ(1, capture.CountMessages(
                     "CommandBuffer: temporary render texture _BlitTemp not found while executing Buffer (Blit destination)"));
    EXPECT_TRUE(DeviceCalls({"ImmediateBegin("}).empty());

    // Obtained first: every pass drawn into the temporary, then the back
    // buffer is bound again.
    buffer->ClearCommands();
    device.ClearLog();
    buffer->GetTemporaryRT(name, 16, 16, 0, 0, 1, 0, 1);
    buffer->Blit(RenderTargetIdentifier::Builtin(2), RenderTargetIdentifier::Temporary(name),
                 material->GetInstanceID(), -1);
    Replay();
    EXPECT_EQ(2u, DeviceCalls({"ImmediateBegin("}).size());
    const std::vector<std::string> targets = DeviceCalls({"SetRenderTargets("});
    ASSERT_EQ(2u, targets.size());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

// Meshes live above cameras: a stand-in mesh of one submesh, whose buffers
// are only ever handed on to the recording device.
alignas(16) unsigned char s_MeshStandIn[16];
Mesh* FindStandInMesh(int32_t id) { return id == 77 ? reinterpret_cast<Mesh*>(s_MeshStandIn) : nullptr; }
int32_t StandInSubMeshCount(const Mesh*) { return 1; }
void StandInBuffers(Mesh*, uint32_t, MeshDrawBuffers* buffers)
{
    buffers->streamCount = 1;
    buffers->streams[0].buffer = reinterpret_cast<GfxBuffer*>(s_MeshStandIn);
}
DrawBuffersRange StandInRange(const Mesh*, int32_t, bool)
{
    DrawBuffersRange range;
    range.indexCount = 3;
    range.vertexCount = 3;
    return range;
}

TEST_F(CommandBufferTest, DrawMeshDrawsEveryPassForMinusOneAndNoneForABadIndex)
{
    // The mesh seams are global, so the old set is kept and put back at the end. The checks in
    // between are EXPECT, which carry on after a failure; an ASSERT would leave early and skip the
    // restore.
    const MeshDrawSeams savedMeshes = Seam<MeshDrawSeams>();
    Seam<MeshDrawSeams>() = MeshDrawSeams{&StandInSubMeshCount, &StandInBuffers, &StandInRange};
    Seam<CameraSeams>().findMesh = &FindStandInMesh;
    Material* material = MakeMaterial(MakeShader({"", "", ""}));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    buffer->DrawMesh(matrix, 77, material->GetInstanceID(), 0, -1, nullptr);
    buffer->DrawMesh(matrix, 78, material->GetInstanceID(), 0, -1, nullptr);  // no such mesh
    Replay();
    EXPECT_EQ(3u, DeviceCalls({"DrawBuffers("}).size());

    buffer->ClearCommands();
    device.ClearLog();
    buffer->DrawMesh(matrix, 77, material->GetInstanceID(), 0, 3, nullptr);
    Replay();
    Replay();
    EXPECT_TRUE(DeviceCalls({"DrawBuffers("}).empty());
    EXPECT_EQ(1, capture.CountMessages("RenderingCommandBuffer: invalid pass index 3 in DrawMesh"));
    Seam<MeshDrawSeams>() = savedMeshes;
}

TEST_F(CommandBufferTest, DamagedStreamsEndWithOneErrorAndStillRestore)
{
    // A target change, then a clear record cut short: the error, no clear,
    // and the back buffer set again.
    buffer->SetRenderTarget(RenderTargetIdentifier::Builtin(2));
    const uint32_t clear = kCommandClearRenderTarget;
    buffer->AppendRaw(&clear, 4);
    // The colour of a clear alone takes four floats, 16 bytes, so 8 bytes cannot be a whole
    // record. The target has already changed by then, hence two SetRenderTargets calls from one
    // command: the bind and the restore.
    buffer->AppendRaw("abcdefgh", 8);
    Replay();
    EXPECT_EQ(1, capture.Count("runs past the end of Buffer"));
    EXPECT_TRUE(DeviceCalls({"Clear("}).empty());
    EXPECT_EQ(2u, DeviceCalls({"SetRenderTargets("}).size());
    EXPECT_FALSE(context.applyPassStencil);

    // Nine colour targets and a property block larger than the stream.
    const struct
    {
        uint32_t id;
        size_t recordSize;
        size_t countOffset;
        int32_t count;
        const char* error;
    } cases[] = {
        {kCommandSetMultipleRenderTargets, 120, 0, 9, "9 colour targets"},
        {kCommandDrawMesh, 80, 76, 1 << 20, "property block of command 1 runs past the end"},
    };
    for (const auto& c : cases)
    {
        buffer->ClearCommands();
        device.ClearLog();
        // The record has its full length and is zero except for the count. In the mesh draw the
        // count fills bytes 76 to 79, the last of 80, and claims 1 << 20 = 1048576 although only
        // the short clear follows. In the target record it sits at byte 0.
        std::vector<uint8_t> record(c.recordSize, 0);
        std::memcpy(record.data() + c.countOffset, &c.count, 4);
        buffer->AppendRaw(&c.id, 4);
        buffer->AppendRaw(record.data(), record.size());
        buffer->ClearRenderTarget(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        Replay();
        EXPECT_EQ(1, capture.Count(c.error)) << c.error;
    }
}
} // namespace

namespace
{
// Each buffer clears with its event ID as the red value, so the device log tells which event ran
// and when. They are added as 20, 10, 11, 3 and must replay as 10, 11, 20, in the order of the
// frame.
TEST_F(CommandBufferTest, ACameraReplaysItsEventsInFrameOrderAndReturnsTheTemporaries)
{
    DrawRecorder& renderer = MakeRecorder("quad", MakeMaterial(MakeShader({"Always"})));
    CullingOutput output;
    output.culled = true;
    AddVisible(output, renderer, Vector3f(0, 0, 10));

    const int32_t name = Name("_CameraTemp");
    RenderingCommandBuffer* events[4];
    const int32_t eventIDs[4] = {Camera::kCameraEventAfterEverything, Camera::kCameraEventBeforeForwardOpaque,
                                 Camera::kCameraEventAfterForwardOpaque, 3};
    for (int32_t i = 0; i < 4; ++i)
    {
        events[i] = RenderingCommandBuffer::Create("Event");
        events[i]->ClearRenderTarget(1, ColorRGBAf(float(eventIDs[i]), 0, 0, 1), 1.0f, 0);
        camera->AddCommandBuffer(eventIDs[i], events[i]);
        EXPECT_EQ(2, events[i]->GetRefCount());
    }
    // Recording after AddCommandBuffer still takes effect, because the camera holds this very
    // buffer and not a copy. No release is recorded, so the temporary comes back only if the
    // camera returns it.
    events[0]->GetTemporaryRT(name, 16, 16, 0, 0, 1, 0, 1);
    // Refused: outside the camera's events, and null.
    camera->AddCommandBuffer(23, events[0]);
    camera->AddCommandBuffer(0, nullptr);
    EXPECT_EQ(2, events[0]->GetRefCount());
    EXPECT_EQ(2, capture.Count("CommandBuffer: cannot add"));

    device.ClearLog();
    camera->Render(output, 2);
    // Event 3 (depth-normals) is not reached by a forward frame.
    std::vector<std::string> clears;
    for (const std::string& call : DeviceCalls({"Clear(1, "}))
        clears.push_back(call.substr(0, 11));
    EXPECT_EQ((std::vector<std::string>{"Clear(1, 10", "Clear(1, 11", "Clear(1, 20"}), clears);
    EXPECT_EQ(std::vector<std::string>{"quad"}, draws);
    // The frame's end gave the temporary back.
    EXPECT_EQ(0, events[0]->GetTemporaryCount());
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
    // The free texture proves that the temporary was really obtained during the frame; the two
    // zero counts would also hold if the request had never run.
    EXPECT_EQ(1, GetTempBufferPool()->GetFreeCount());

    camera->RemoveCommandBuffer(Camera::kCameraEventAfterEverything, events[0]);
    EXPECT_EQ(1, events[0]->GetRefCount());
    camera->RemoveAllCommandBuffers();
    // The loop variable hides the fixture's member of the same name, which TearDown releases.
    // These four are down to the test's own reference, given up here.
    for (RenderingCommandBuffer* buffer : events)
    {
        EXPECT_EQ(1, buffer->GetRefCount());
        buffer->Release();
    }
}

TEST_F(CommandBufferTest, CopiedListsOwnIndependentBuffers)
{
    CommandBufferEventLists lists(4);
    buffer->SetGlobalFloat(Name("_CmdFloat"), 1.0f);
    lists.Add(2, buffer);
    CommandBufferEventLists copy(1);
    copy.CopyFrom(lists);
    ASSERT_EQ(4, copy.GetEventCount());
    ASSERT_EQ(1u, copy.GetList(2).size());
    RenderingCommandBuffer* copied = copy.GetList(2)[0];
    EXPECT_NE(buffer, copied);
    // CopyFrom makes a new buffer whose one reference belongs to the copied list, while Add shares
    // the caller's buffer and raises its count. RemoveAll drops that reference, so copied must not
    // be used after it.
    EXPECT_EQ(1, copied->GetRefCount());
    EXPECT_EQ(buffer->GetSize(), copied->GetSize());
    EXPECT_EQ(0, std::memcmp(buffer->GetData(), copied->GetData(), buffer->GetSize()));
    EXPECT_EQ("Buffer", copied->GetName());
    copy.RemoveAll();
    lists.RemoveAll();
    EXPECT_EQ(1, buffer->GetRefCount());
}
} // namespace

namespace
{
BaseRenderer* s_FoundRenderer = nullptr;
// A plain function cannot capture the test's renderer, so it is passed through the static above.
// Only instance ID 42 finds it.
BaseRenderer* FindTestRenderer(int32_t instanceID) { return instanceID == 42 ? s_FoundRenderer : nullptr; }

TEST_F(CommandBufferTest, DrawRendererDrawsItsPassesAtItsWorldMatrix)
{
    Material* material = MakeMaterial(MakeShader({"", "", ""}));
    DrawRecorder& renderer = MakeRecorder("renderer", material);
    s_FoundRenderer = &renderer;
    Seam<CameraSeams>().findRenderer = &FindTestRenderer;
    buffer->DrawRenderer(42, material->GetInstanceID(), 0, -1);
    buffer->DrawRenderer(42, material->GetInstanceID(), 0, 3);
    buffer->DrawRenderer(7, material->GetInstanceID(), 0, 0); // no such renderer: nothing, silently
    Replay();
    Seam<CameraSeams>().findRenderer = nullptr;
    // The three draws come from pass -1. The record with pass 3 sets the matrix and then logs, and
    // ID 7 does neither, so the matrix calls add up to 2.
    EXPECT_EQ((std::vector<std::string>{"renderer", "renderer", "renderer"}), draws);
    // Set for both draws of the found renderer, before the pass is checked.
    EXPECT_EQ(2u, DeviceCalls({"SetWorldMatrixAndType("}).size());
    EXPECT_EQ(1, capture.CountMessages("RenderingCommandBuffer: invalid pass index 3 in DrawRenderer"));
}
} // namespace
