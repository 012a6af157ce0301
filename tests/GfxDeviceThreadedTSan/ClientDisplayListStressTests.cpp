// Display lists of the client device over the recording device, with its
// render thread and without one: a recorded pass runs once and is kept
// unless it cannot be replayed, calls carry fresh values (not the bytes),
// patches follow the pass's sheet, lists nest up to the worker's streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tests/Support/LogCapture.h"

namespace
{
int32_t ListName(const char* text)
{
    return InternShaderPropertyName(text);
}

// The result tells which dimension was asked for, and it differs from 0 and from the 7 used as an
// ordinary texture here, so a default cannot be mistaken for either.
TextureID ListDefaultTexture(int32_t dimension)
{
    return 50 + dimension;
}

class ListTestProgram : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// What the vertex stage received at one SetShadersThreadable.
struct ListStageValues
{
    // In the order of the program's parameters, so index 0 is the first name given to MakeProgram.
    std::vector<Vector4f> vectors;
    std::vector<TextureID> textures;
};

// The recording device with programs to set and the vertex stage's values
// kept per SetShadersThreadable (written on the render thread, read after
// a FinishRendering).
class ListTestDevice : public RecordingGfxDevice
{
public:
    ListTestDevice(GfxDeviceRenderer renderer, int32_t level) : RecordingGfxDevice(renderer, level) {}

    GpuProgram* CreateGpuProgram(int32_t, const char*, uint32_t, GpuProgramCreationOutput&) override
    {
        return TAVIX_NEW(ListTestProgram, kMemGfxDevice)();
    }
    void DestroyGpuProgram(GpuProgram* program) override { TAVIX_DELETE(program, kMemGfxDevice); }
    // Each call adds one entry to both lists, an empty one for a stage without values or
    // parameters, so the same index in calls and fragmentCalls means the same call.
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override
    {
        RecordingGfxDevice::SetShadersThreadable(programs, parameters, values);
        calls.push_back(ReadStage(values[kShaderVertex], parameters[kShaderVertex]));
        fragmentCalls.push_back(ReadStage(values[kShaderFragment], parameters[kShaderFragment]));
    }

    std::vector<ListStageValues> calls;
    std::vector<ListStageValues> fragmentCalls;

private:
    // Walks the packed values as a real device would have to. Two vectors take 4 + 16 + 4 + 16
    // bytes and the closing -1 another 4, so the texture count is then at byte 44. Fields are
    // copied out with memcpy because nothing here guarantees their alignment.
    static ListStageValues ReadStage(const uint8_t* at, const GpuProgramParameters* params)
    {
        ListStageValues stage;
        if (at != nullptr && params != nullptr)
        {
            // The default block {position, value} closed by -1 (no constant
            // buffers here), then the texture block.
            for (int32_t position; std::memcpy(&position, at, 4), at += 4, position >= 0;)
            {
                Vector4f value;
                std::memcpy(&value, at, 16);
                stage.vectors.push_back(value);
                // The step depends on the parameter: a matrix takes 64 bytes, of which only the
                // first 16 are kept above. A wrong step would read value bytes as the next
                // position.
                at += params->GetValueParams()[position].isMatrix ? 64 : 16;
            }
            int32_t count;
            std::memcpy(&count, at, 4);
            for (int32_t i = 0; i < count; ++i)
            {
                TextureID texture;
                // Behind the 4 byte count come records of 12 bytes with the texture in their last
                // 4: the first is at byte 12, the second at 24.
                std::memcpy(&texture, at + 4 + 12 * i + 8, 4);
                stage.textures.push_back(texture);
            }
        }
        return stage;
    }
};

GfxDevice* CreateListTestDevice(GfxDeviceRenderer renderer, int32_t level)
{
    return TAVIX_NEW(ListTestDevice, kMemGfxDevice)(renderer, level);
}

// A list without bytes (no end command either) that tells when it goes.
class ListTestWatchedList : public ThreadedDisplayList
{
public:
    // Passes no data and size 0, so the worker finds no command to read. The flag is held by
    // reference and must outlive the list.
    ListTestWatchedList(GfxDeviceClient& client, const DisplayListContext& context, bool& gone)
        : ThreadedDisplayList(client, nullptr, 0, context), m_Gone(gone)
    {
    }
    ~ListTestWatchedList() override { m_Gone = true; }

private:
    bool& m_Gone;
};

size_t CountListLogEntries(const std::vector<std::string>& log, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& entry : log)
        count += entry.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Runs each test with and without a render thread. Beyond making the client it sets up what
// recorded passes need: the property names, the default textures, a current device, and a sheet
// and programs that the tests fill.
class DisplayListFixture : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        InitializeShaderPropertyNames();
        // Static because only its address is handed over, and that address is used after SetUp has
        // returned. Of the three services just the default texture is given.
        static const ShaderTextureServices services{nullptr, &ListDefaultTexture, nullptr};
        SetShaderTextureServices(&services);
        SetGfxDeviceFactory(kGfxRendererOpenGLES3x, CreateListTestDevice);
        const uint32_t flags = GetParam() ? uint32_t(kGfxCreateThreaded) : 0u;
        client = static_cast<GfxDeviceClient*>(CreateGfxDeviceClient(kGfxRendererOpenGLES3x, flags));
        ASSERT_NE(client, nullptr);
        // GetOrCreateGpuProgram is given no device, so the client is made the current one before a
        // test makes its programs.
        SetGfxDevice(client);
        real = static_cast<ListTestDevice*>(client->GetRealDevice());
        Sync();
        real->ClearLog();
        real->calls.clear();
    }
    void TearDown() override
    {
        // Commands still queued read the programs' parameters.
        if (client != nullptr)
            Sync();
        // The programs go before the current device is taken away and destroyed, since their GPU
        // programs were made through it.
        for (Tessary::SubProgram* program : programs)
            TAVIX_DELETE(program, kMemShader);
        programs.clear();
        // Cleared before the destruction, so that the current device never points at a destroyed
        // client.
        SetGfxDevice(nullptr);
        if (client != nullptr)
            DestroyGfxDevice(client);
        SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        SetShaderTextureServices(nullptr);
        CleanupShaderPropertyNames();
    }
    void Sync() { client->FinishRendering(); }
    // The device's calls without the client's draw notes and syncs.
    std::vector<std::string> Log()
    {
        Sync();
        // A filtered copy, unlike the device's own log, so it stays as it is while further
        // commands run.
        std::vector<std::string> log;
        for (const std::string& entry : real->GetLog())
            if (entry != "BeforeDrawCall()" && entry != "FinishRendering()")
                log.push_back(entry);
        return log;
    }
    // A vertex program reading the given vectors (and 2D textures).
    Tessary::SubProgram* MakeProgram(std::initializer_list<const char*> vectors,
                                     std::initializer_list<const char*> textures = {})
    {
        Tessary::SubProgram* program = TAVIX_NEW(Tessary::SubProgram, kMemShader)(3, "p", 1, "ListTest");
        // TearDown deletes what is in this list, so tests never delete a program. It must outlive
        // the queued commands that read its parameters.
        programs.push_back(program);
        EXPECT_NE(program->GetOrCreateGpuProgram(), nullptr);
        int32_t index = 0;
        // Vectors lie 16 bytes apart in the order of their names: for "_Color" and "_Tint" the
        // offsets are 0 and 16.
        for (const char* name : vectors)
            program->GetParameters().AddVectorParam(16 * index++, 0, 4, name);
        index = 0;
        for (const char* name : textures)
            program->GetParameters().AddTextureParam(index++, -1, name, kTexDim2D);
        // Making the GPU program is itself a device call. Waiting and then clearing keeps it out
        // of the log that the test checks.
        Sync();
        real->ClearLog();
        return program;
    }
    void SetVertexProgram(Tessary::SubProgram* program, const ShaderPropertySheet* properties)
    {
        // Starts with every stage null, so a null program turns the vertex stage off along with
        // the others.
        Tessary::SubProgram* stages[kShaderTypeCount] = {};
        stages[kShaderVertex] = program;
        client->SetShadersMainThread(stages, nullptr, properties);
    }
    // A pass: viewport, the program with the sheet's values, a draw of
    // vertexCount vertices; optionally with a command that cannot be replayed.
    bool RecordPass(GfxDisplayList** list, Tessary::SubProgram* program, const ShaderPropertySheet* properties,
                    bool nameATexture = false, int32_t vertexCount = 3)
    {
        // The commands between here and EndRecording run once on the device as well as being
        // recorded, so a test finds one call of the pass before it has called the list. The result
        // is whether the list was kept.
        EXPECT_TRUE(client->BeginRecording());
        client->SetViewport(RectInt(1, 2, 3, 4));
        SetVertexProgram(program, properties);
        if (nameATexture)
            client->SetTextureName(5, "named");
        client->DrawNullGeometry(kPrimitiveTriangles, vertexCount, 1);
        return client->EndRecording(list, properties);
    }

    GfxDeviceClient* client = nullptr;
    ListTestDevice* real = nullptr;
    std::vector<Tessary::SubProgram*> programs;
    // The default source of values. Tests change it between calls to see which values a list picks
    // up.
    ShaderPropertySheet sheet{kMemShader};
};

INSTANTIATE_TEST_SUITE_P(Modes, DisplayListFixture, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Threaded" : "WithoutThread";
                         });
}

// Goes through the same pass twice, the second time with a texture name. Both must reach the
// device once, but only the first may give a list.
TEST_P(DisplayListFixture, ARecordedPassRunsOnceAndIsKeptUnlessItCannotBeReplayed)
{
    Tessary::SubProgram* program = MakeProgram({"_Color"});
    sheet.SetVector(ListName("_Color"), Vector4f(1, 0, 0, 1), false);
    for (const bool named : {false, true})
    {
        SCOPED_TRACE(named ? "with a texture name" : "state and draws only");
        real->ClearLog();
        // Differs from the 4 set while recording, so the 4 seen after EndRecording must come from
        // the pass, in the second round as well.
        client->SetGlobalStencilRefBits(0);
        // An address that is neither null nor a list. If EndRecording left the pointer alone for a
        // refused recording, the comparison with null below would fail.
        GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(uintptr_t(1));
        EXPECT_TRUE(client->BeginRecording());
        {
            LogCapture refused;
            // The refusal must not disturb the recording under way: the pass goes on below and is
            // still kept.
            EXPECT_FALSE(client->BeginRecording()) << "one recording at a time";
            EXPECT_NE(refused.Stop().find("being recorded already"), std::string::npos);
        }
        client->SetGlobalStencilRefBits(4);
        client->SetViewport(RectInt(1, 2, 3, 4));
        SetVertexProgram(program, &sheet);
        if (named)
            client->SetTextureName(5, "named");
        client->DrawNullGeometry(kPrimitiveTriangles, 3, 1);
        const bool kept = client->EndRecording(&list, &sheet);
        EXPECT_FALSE(client->IsRecording());
        EXPECT_EQ(kept, !named);
        EXPECT_EQ(list == nullptr, named);

        // Taken before any Call, so the one viewport, shader and draw entry are the recording's
        // own run, which happens even when the list is then dropped.
        const std::vector<std::string> log = Log();
        EXPECT_EQ(CountListLogEntries(log, "SetViewport(1, 2, 3, 4)"), 1u);
        EXPECT_EQ(CountListLogEntries(log, "SetShadersThreadable("), 1u);
        EXPECT_EQ(CountListLogEntries(log, "DrawNullGeometry("), 1u);
        EXPECT_EQ(CountListLogEntries(log, "SetTextureName("), named ? 1u : 0u);
        EXPECT_EQ(client->GetGlobalStencilRefBits(), 4);
        if (list == nullptr)
            continue;

        // A call restores what the recording left: its active stages and
        // its stencil reference bits.
        SetVertexProgram(nullptr, &sheet);
        // Moves the client away from what the recording left, with the vertex stage off and the
        // bits at 1. Otherwise the checks after the call would hold even if it restored nothing.
        client->SetGlobalStencilRefBits(1);
        EXPECT_FALSE(client->IsShaderActive(kShaderVertex));
        list->Call(&sheet);
        EXPECT_TRUE(client->IsShaderActive(kShaderVertex));
        EXPECT_EQ(client->GetGlobalStencilRefBits(), 4);
        list->Release();
        EXPECT_EQ(CountListLogEntries(Log(), "DrawNullGeometry("), 2u);
    }
    LogCapture refused;
    // Null is passed for the list, so the refusal must come before the pointer is written through.
    EXPECT_FALSE(client->EndRecording(nullptr, &sheet)) << "no recording to end";
    EXPECT_NE(refused.Stop().find("without BeginRecording"), std::string::npos);
}

// Changes the color before each call. The device must see white from the recording, then red, then
// green.
TEST_P(DisplayListFixture, CallsSendTheListWithFreshValuesAndNotItsBytes)
{
    Tessary::SubProgram* program = MakeProgram({"_Color"});
    const int32_t color = ListName("_Color");
    sheet.SetVector(color, Vector4f(1, 1, 1, 1), false);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(RecordPass(&list, program, &sheet));
    // The size of the recorded bytes, which is what a call would have to send if it copied the
    // list into the stream.
    const uint32_t listSize = static_cast<ThreadedDisplayList*>(list)->GetSize();

    sheet.SetVector(color, Vector4f(1, 0, 0, 1), false);
    const uint32_t before = client->GetCurrentStream()->GetWritePosition();
    list->Call(&sheet);
    if (GetParam())
    {
        // The command, the list's address and one vector.
        const uint32_t sent = client->GetCurrentStream()->GetWritePosition() - before;
        // A 4 byte command, an 8 byte address and a 16 byte vector make 28, and 4 more for
        // alignment give the limit of 32.
        EXPECT_LE(sent, 32u);
        EXPECT_LT(sent, listSize);
    }
    // Changed while the first call may still be queued. That call must have taken its red value
    // with it; one that read the sheet when played could show green.
    sheet.SetVector(color, Vector4f(0, 1, 0, 1), false);
    list->Call(&sheet);
    // The caller's reference may go while calls are still queued.
    list->Release();
    Sync();

    // Three, not two: the first entry is the recording itself.
    ASSERT_EQ(real->calls.size(), 3u);
    const Vector4f expected[3] = {Vector4f(1, 1, 1, 1), Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, 1)};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(real->calls[i].vectors.size(), 1u);
        EXPECT_EQ(real->calls[i].vectors[0], expected[i]) << "call " << i;
    }
    EXPECT_EQ(CountListLogEntries(Log(), "DrawNullGeometry(0, 3, 1)"), 3u);
}

// Covers a value that is unchanged, one that was missing when recorded and a texture that is taken
// away, all through one list.
TEST_P(DisplayListFixture, PatchesFollowTheSheetOfTheCall)
{
    // "_Tint" is nowhere at recording time: found by name at the call.
    // "_MainTex" holds texture 7, then none: the 2D default takes its place.
    Tessary::SubProgram* program = MakeProgram({"_Color", "_Tint"}, {"_MainTex"});
    sheet.SetVector(ListName("_Color"), Vector4f(1, 0, 0, 1), false);
    sheet.SetTextureByID(ListName("_MainTex"), 7, kTexDim2D);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(RecordPass(&list, program, &sheet));

    sheet.SetVector(ListName("_Tint"), Vector4f(0, 0, 1, 1), false);
    // The name stays in the sheet but holds texture 0, which the call must replace with the
    // default for the dimension, 50 + kTexDim2D.
    sheet.SetTextureByID(ListName("_MainTex"), 0, kTexDim2D);
    list->Call(&sheet);
    list->Release();
    Sync();

    ASSERT_EQ(real->calls.size(), 2u);
    const ListStageValues& recorded = real->calls[0];
    const ListStageValues& called = real->calls[1];
    ASSERT_EQ(recorded.vectors.size(), 2u);
    ASSERT_EQ(called.vectors.size(), 2u);
    // The recording ran without "_Tint" in the sheet, so its vector was zero. The same position
    // holds blue in the call, which shows that the missing name was looked up again.
    EXPECT_EQ(recorded.vectors[1], Vector4f(0, 0, 0, 0));
    EXPECT_EQ(called.vectors[0], Vector4f(1, 0, 0, 1));
    EXPECT_EQ(called.vectors[1], Vector4f(0, 0, 1, 1));
    ASSERT_EQ(recorded.textures.size(), 1u);
    ASSERT_EQ(called.textures.size(), 1u);
    EXPECT_EQ(recorded.textures[0], 7);
    EXPECT_EQ(called.textures[0], ListDefaultTexture(kTexDim2D));
}

TEST_P(DisplayListFixture, EachStagesPatchesRefreshItsOwnValues)
{
    // The stages' values sit one after another in the recorded bytes: each
    // stage's patches must land in its own part.
    Tessary::SubProgram* vertex = MakeProgram({"_Color"});
    // Shares "_Color" with the vertex program, so a patch written into the wrong stage leaves an
    // old color in one of the two. "_Tint" belongs to this stage alone and comes second.
    Tessary::SubProgram* fragment = MakeProgram({"_Color", "_Tint"});
    sheet.SetVector(ListName("_Color"), Vector4f(1, 0, 0, 1), false);
    sheet.SetVector(ListName("_Tint"), Vector4f(0, 1, 0, 1), false);
    ASSERT_TRUE(client->BeginRecording());
    Tessary::SubProgram* stages[kShaderTypeCount] = {};
    stages[kShaderVertex] = vertex;
    stages[kShaderFragment] = fragment;
    client->SetShadersMainThread(stages, nullptr, &sheet);
    client->DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, &sheet));

    // Both values change after the recording, so each one seen in the replay must have been
    // patched.
    sheet.SetVector(ListName("_Color"), Vector4f(0, 0, 1, 1), false);
    sheet.SetVector(ListName("_Tint"), Vector4f(1, 1, 0, 1), false);
    list->Call(&sheet);
    list->Release();
    Sync();

    // Entry 0 of each list is the recording and entry 1 the call, so only index 1 is checked for
    // the new values.
    ASSERT_EQ(real->calls.size(), 2u);
    ASSERT_EQ(real->fragmentCalls.size(), 2u);
    ASSERT_EQ(real->calls[1].vectors.size(), 1u);
    ASSERT_EQ(real->fragmentCalls[1].vectors.size(), 2u);
    EXPECT_EQ(real->calls[1].vectors[0], Vector4f(0, 0, 1, 1));
    EXPECT_EQ(real->fragmentCalls[1].vectors[0], Vector4f(0, 0, 1, 1));
    EXPECT_EQ(real->fragmentCalls[1].vectors[1], Vector4f(1, 1, 0, 1));
}

// The inner list is called while the outer one is recorded, with a sheet of its own. Every later
// replay of the outer list must use the values of that moment.
TEST_P(DisplayListFixture, AListCalledInsideAListPlaysWithItsOwnValuesAtEveryReplay)
{
    Tessary::SubProgram* program = MakeProgram({"_Color"});
    ShaderPropertySheet innerSheet(kMemShader);
    innerSheet.SetVector(ListName("_Color"), Vector4f(0, 0, 1, 1), false);
    GfxDisplayList* inner = nullptr;
    ASSERT_TRUE(RecordPass(&inner, program, &innerSheet));

    ASSERT_TRUE(client->BeginRecording());
    client->SetViewport(RectInt(5, 6, 7, 8));
    inner->Call(&innerSheet);
    client->SetViewport(RectInt(9, 10, 11, 12));
    GfxDisplayList* outer = nullptr;
    ASSERT_TRUE(client->EndRecording(&outer, &sheet));
    // The outer list keeps the inner one alive.
    inner->Release();
    // Turns the inner sheet white after the recording. The replays must still show blue, as the
    // outer list is called with another sheet and carries the inner values itself.
    innerSheet.SetVector(ListName("_Color"), Vector4f(1, 1, 1, 1), false);
    // Both recordings have run their passes on the device by now. They are waited for and
    // forgotten, so that only the replays are counted.
    Sync();
    real->ClearLog();
    real->calls.clear();

    outer->Call(&sheet);
    outer->Call(&sheet);
    // Follows both replays, so it shows that the worker came back to the main stream after leaving
    // the nested lists.
    client->SetViewport(RectInt(0, 0, 1, 1));
    outer->Release();

    // Compared as prefixes, which lets the shader entry stand without its arguments. The inner
    // pass has to appear between the outer list's two viewports.
    const std::vector<std::string> once = {"SetViewport(5, 6, 7, 8)", "SetViewport(1, 2, 3, 4)",
                                           "SetShadersThreadable(", "DrawNullGeometry(0, 3, 1)",
                                           "SetViewport(9, 10, 11, 12)"};
    std::vector<std::string> expected;
    for (int replay = 0; replay < 2; ++replay)
        expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back("SetViewport(0, 0, 1, 1)");
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i].rfind(expected[i], 0), 0u) << log[i];
    // One shader call for each replay, because the recordings' own calls were cleared above.
    ASSERT_EQ(real->calls.size(), 2u);
    for (const ListStageValues& call : real->calls)
        EXPECT_EQ(call.vectors.at(0), Vector4f(0, 0, 1, 1));
}

// Each list calls the one before it and draws afterwards, so the vertex counts in the log tell
// which levels were played.
TEST_P(DisplayListFixture, NestingPastTheWorkersStreamsIsLoggedAndTheInnerListSkipped)
{
    // lists[0] draws 1 vertex; lists[i] calls lists[i - 1], then draws i + 1.
    GfxDisplayList* lists[5] = {};
    LogCapture capture;
    for (int32_t i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(client->BeginRecording());
        if (i > 0)
            lists[i - 1]->Call(&sheet);
        client->DrawNullGeometry(kPrimitiveTriangles, i + 1, 1);
        ASSERT_TRUE(client->EndRecording(&lists[i], &sheet));
    }
    Sync();
    // The message already comes while recording: lists[4] runs its pass with four lists beneath
    // it. The recording itself is still kept.
    EXPECT_NE(capture.Stop().find("display lists nested deeper than 4"), std::string::npos);
    real->ClearLog();

    LogCapture again;
    // Five levels deep, one more than can be played. The innermost list is left out, and the other
    // four still draw.
    lists[4]->Call(&sheet);
    client->SetViewport(RectInt(3, 3, 3, 3));
    const std::vector<std::string> log = Log();
    // The inner draws come first, since each list makes its call before its own draw: 2, 3, 4, 5.
    // The draw of 1 vertex is missing, and the viewport shows that the main stream went on as
    // usual.
    const std::vector<std::string> expected = {"DrawNullGeometry(0, 2, 1)", "DrawNullGeometry(0, 3, 1)",
                                               "DrawNullGeometry(0, 4, 1)", "DrawNullGeometry(0, 5, 1)",
                                               "SetViewport(3, 3, 3, 3)"};
    EXPECT_EQ(log, expected);
    EXPECT_NE(again.Stop().find("nested deeper"), std::string::npos);
    for (GfxDisplayList* list : lists)
        list->Release();
    Sync();
}

TEST_P(DisplayListFixture, AListTheStreamBreaksOffInsideIsStillReleased)
{
    // Reading the list fails at once: the render thread stops with the list
    // still its current stream, and the device's end must drop it.
    bool gone = false;
    const DisplayListContext context;
    GfxDisplayList* list = TAVIX_NEW(ListTestWatchedList, kMemGfxDevice)(*client, context, gone);
    {
        LogCapture broken;
        list->Call(nullptr);
        // Gives up the test's own reference, so from here the list is kept alive only by what the
        // worker holds.
        list->Release();
        Sync();
        EXPECT_NE(broken.Stop().find("out of step"), std::string::npos);
    }
    SetGfxDevice(nullptr);
    DestroyGfxDevice(client);
    // The client is destroyed inside the test so that the flag can be checked afterwards. Null
    // tells TearDown to skip its Sync and the second destruction.
    client = nullptr;
    EXPECT_TRUE(gone);
}

// A table of patches run straight through ComputeDisplayListPatchValue, followed by checks on
// where PatchValue may write.
TEST_P(DisplayListFixture, PatchValuesComeFromTheBuiltinBlockTheSheetOrTheirDefaults)
{
    BuiltinParamValues builtins;
    builtins.SetVectorParam(kShaderVecTime, Vector4f(0.5f, 2, 3, 4));
    BuiltinTextureRecord& lightmap = builtins.GetWritableTextureParam(BuiltinShaderTextureParam(2));
    // A record that exists but holds no texture. The cube dimension makes its default differ from
    // the 2D one.
    lightmap.textureID = 0;
    lightmap.dimension = kTexDimCube;
    const int32_t color = ListName("_Color");
    sheet.SetVector(color, Vector4f(1, 2, 3, 4), false);
    sheet.SetFloat(ListName("_Level"), false, 0.25f);
    sheet.SetMatrix(ListName("_Matrix"), Matrix4x4f::identity());
    // A valid place in the sheet, used in the first case together with a built-in name to show
    // that the name decides.
    const int32_t colorOffset = sheet.FindVectorIndex(color);
    const int32_t vectorBuiltin = ShaderPropertyName::kBuiltinVectorMask;
    const int32_t matrixBuiltin = ShaderPropertyName::kBuiltinMatrixMask;
    const int32_t textureBuiltin = ShaderPropertyName::kBuiltinTextureMask;

    // One patch with its value as floats. The kind chooses how the patch is read and how much is
    // written.
    struct Case
    {
        const char* what;
        int32_t kind;
        ParameterPatch patch;
        std::vector<float> expected;  // as many floats as the value holds
    };
    const std::vector<float> zero4 = {0, 0, 0, 0};
    std::vector<float> identity(16, 0.0f);
    identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
    // A texture's value is three integers, but the table compares floats, so their bits are
    // carried over unchanged. The small numbers used here give no NaN, which would never compare
    // equal.
    const auto bits = [](int32_t a, int32_t b, int32_t c) {
        float out[3];
        const int32_t in[3] = {a, b, c};
        std::memcpy(out, in, 12);
        return std::vector<float>(out, out + 3);
    };
    // The patch's first two fields are its place in the sheet and its name; the last two are
    // copied in front of the texture. The built-in texture 0 thus gives 3, 4 and the cube default,
    // while a built-in index past the block gives three zeros, without even the 3 and 4.
    const Case cases[] = {
        {"built-in name wins over a valid sheet offset", ParameterPatchList::kVectors,
         {colorOffset, vectorBuiltin | kShaderVecTime, 0, 0, 0}, {0.5f, 2, 3, 4}},
        {"built-in float reads x", ParameterPatchList::kFloats, {-1, vectorBuiltin | kShaderVecTime, 0, 0, 0}, {0.5f}},
        {"built-in vector index past the block", ParameterPatchList::kVectors,
         {-1, vectorBuiltin | kShaderVecCount, 0, 0, 0}, zero4},
        {"built-in matrix index past the block", ParameterPatchList::kMatrices,
         {-1, matrixBuiltin | 0x3fffffff, 0, 0, 0}, identity},
        {"built-in texture index past the block", ParameterPatchList::kTextures,
         {-1, textureBuiltin | kShaderTexCount, 0, 3, 4}, bits(0, 0, 0)},
        {"built-in texture 0 takes its dimension's default", ParameterPatchList::kTextures,
         {-1, textureBuiltin | 2, 0, 3, 4}, bits(3, 4, ListDefaultTexture(kTexDimCube))},
        {"sheet offset", ParameterPatchList::kVectors, {colorOffset, color, 0, 0, 0}, {1, 2, 3, 4}},
        {"negative offset: by name", ParameterPatchList::kFloats, {-1, ListName("_Level"), 0, 0, 0}, {0.25f}},
        {"sheet offset past the sheet", ParameterPatchList::kVectors, {1 << 20, color, 0, 0, 0}, zero4},
        {"missing float", ParameterPatchList::kFloats, {-1, ListName("_Nowhere"), 0, 0, 0}, {0.0f}},
        {"missing matrix", ParameterPatchList::kMatrices, {-1, ListName("_Nowhere"), 0, 0, 0}, identity},
        {"texture with a negative offset", ParameterPatchList::kTextures, {-1, ListName("_MainTex"), 0, 3, 4},
         bits(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        float out[16];
        // Filled with a pattern first, so a value that was never written cannot pass for one of
        // the expected zeros.
        std::memset(out, 0xCD, sizeof(out));
        ComputeDisplayListPatchValue(c.kind, c.patch, &sheet, &builtins, reinterpret_cast<uint8_t*>(out));
        EXPECT_EQ(std::vector<float>(out, out + c.expected.size()), c.expected) << c.what;
    }

    // Patching writes inside the list's bytes only.
    DisplayListContext context;
    // Twenty bytes leave room for one vector, at offset 4 at the latest.
    const uint8_t bytes[20] = {};
    ThreadedDisplayList* list = ThreadedDisplayList::Create(*client, bytes, sizeof(bytes), context);
    const float value[4] = {1, 2, 3, 4};
    // 4 + 16 = 20, so this ends exactly at the list's last byte and must be written.
    list->PatchValue(ParameterPatchList::kVectors, ParameterPatch{0, color, 4, 0, 0}, value);
    // 8 + 16 = 24 goes past the end. Had any of it been written, the vector read back at 4 would
    // begin 1, 1 and not 1, 2.
    list->PatchValue(ParameterPatchList::kVectors, ParameterPatch{0, color, 8, 0, 0}, value);
    // The largest offset: adding 16 wraps round to 15, which would pass a test of the sum against
    // 20.
    list->PatchValue(ParameterPatchList::kVectors, ParameterPatch{0, color, ~uint64_t(0), 0, 0}, value);
    float written[4];
    std::memcpy(written, list->GetData() + 4, 16);
    EXPECT_EQ(std::vector<float>(written, written + 4), std::vector<float>(value, value + 4));
    EXPECT_EQ(list->GetSize(), 20u);
    list->Release();
}
