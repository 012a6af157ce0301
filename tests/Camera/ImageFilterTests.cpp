// A camera's image filters on the recording device: their order, what each
// filter of a chain reads and writes, the temporaries' return to the pool,
// and the command-buffer events around the two chains.

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBufferEventLists.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Each filter callback leaves one of these in s_Calls, in call order, so a test can follow the
// textures through a chain once Render returns: entry 0's destination equal to entry 1's source
// means the second filter read what the first was given to write. The pointers are borrowed,
// mostly to be compared.
struct FilterCall
{
    Object* object;
    int32_t filter;
    RenderTexture* source;
    RenderTexture* destination;
    // Copied during the call, because the texture itself may serve another purpose by the time a
    // test looks. It is -1 when the source is null.
    int32_t sourceFormat;
    bool insideFilter;
};
// At file scope because a filter callback is a plain function pointer and cannot carry the fixture
// with it.
std::vector<FilterCall> s_Calls;
// Written by the captureless render loop of the stopped-frame test. It starts at 0, so a loop that
// never ran fails the expected 2.
int32_t s_TakenWhileDrawing = 0;

// Each N makes a separate function with its own address, so two filters on one object can still be
// told apart, both in the recorded number and when one of them is removed. Nothing is drawn into
// the destination.
template<int32_t N>
void RecordFilter(Object* object, RenderTexture* source, RenderTexture* destination)
{
    // The flag has to be sampled here, inside the callback: after the chain has ended it reads
    // false again.
    s_Calls.push_back({object, N, source, destination, source != nullptr ? source->GetColorFormat() : -1,
                       GetImageFilterChainState().insideFilter});
}

// Builds one camera with a FlareLayer beside it and a hand-filled culling output holding a single
// renderer, so that a test only adds filters or command buffers, calls Render and reads s_Calls.
// Render can be repeated on the same output.
class ImageFilterTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        EnableRenderTextures();
        CreateTempBufferPool();
        // A render manager of our own: one made at engine start-up does not
        // fill the camera seams the culling fixture emptied.
        DestroyRenderManager();
        CreateRenderManager();
        // One test counts a message that is logged once only. Without this, an earlier test that
        // had already caused it would leave the count at 0.
        ClearLogMessagesOnce();
        s_Calls.clear();
        // The null pointer ends the list of component names. Their order matters, as it fixes the
        // component indices: Transform 0, Camera 1, GUILayer 2, FlareLayer 3.
        GameObject* go = CreateGameObjectWithComponents("Filtered", "Transform", "Camera", "GUILayer", "FlareLayer",
                                                        nullptr);
        gameObjects.push_back(go);
        filtered = go->QueryComponent<Camera>();
        filtered->SetFar(100.0f);
        flare = &go->GetComponentAtIndex(3);
        recorder = &MakeRecorder("quad", MakeMaterial(MakeShader({"Always"})));
        output.culled = true;
        AddVisible(output, *recorder, Vector3f(0, 0, 10));
        // Last, so that the device calls of the set-up stay out of what a test reads from the log.
        device.ClearLog();
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the camera drops its buffers first, then the render
        // manager goes, then the pool is emptied before it is destroyed, and the base fixture ends
        // last.
        filtered->RemoveAllCommandBuffers();
        DestroyRenderManager();
        GetTempBufferPool()->ReleaseAll();
        DestroyTempBufferPool();
        CameraRenderTest::TearDown();
    }
    void Render() { filtered->Render(output, 2); }
    ImageFilter Filter(Object* object, void (*callback)(Object*, RenderTexture*, RenderTexture*),
                       bool afterOpaque = false, bool toLDR = false)
    {
        ImageFilter filter{object, callback};
        filter.afterOpaque = afterOpaque;
        filter.transformsToLDR = toLDR;
        return filter;
    }
    // The two checks cover opposite mistakes: a texture never given back keeps the taken count
    // above 0, while one given back wrongly shows up as a logged message.
    void ExpectPoolSettled()
    {
        EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
        EXPECT_EQ(0, capture.Count("Attempting to release RenderTexture"));
    }

    Camera* filtered = nullptr;
    Component* flare = nullptr;
    DrawRecorder* recorder = nullptr;
    CullingOutput output;
    // As a member it is constructed before SetUp and destroyed after TearDown.
    LogCapture capture;
};

TEST_F(ImageFilterTest, FiltersRunInComponentOrderAndLeaveWhenRemoved)
{
    // Components 3, 1, then 3 again: 1 first, the two on 3 in the order added.
    filtered->AddImageFilter(Filter(flare, &RecordFilter<0>));
    filtered->AddImageFilter(Filter(filtered, &RecordFilter<1>));
    filtered->AddImageFilter(Filter(flare, &RecordFilter<2>));
    Render();
    ASSERT_EQ(3u, s_Calls.size());
    // Added as 0, 1, 2 on components 3, 1, 3, the filters run as 1, 0, 2.
    EXPECT_EQ(1, s_Calls[0].filter);
    EXPECT_EQ(0, s_Calls[1].filter);
    EXPECT_EQ(2, s_Calls[2].filter);
    EXPECT_EQ(flare, s_Calls[1].object);
    ExpectPoolSettled();

    // The filter to remove is described by a newly built value, not by a handle. Filter 2 sits on
    // the same object and stays, so the object alone does not decide the match.
    filtered->RemoveImageFilter(Filter(flare, &RecordFilter<0>));
    s_Calls.clear();
    Render();
    ASSERT_EQ(2u, s_Calls.size());
    EXPECT_EQ(1, s_Calls[0].filter);
    EXPECT_EQ(2, s_Calls[1].filter);
}

TEST_F(ImageFilterTest, AChainPingPongsIntoTheFinalTarget)
{
    // One filter reads the scene's temporary and writes the target.
    filtered->AddImageFilter(Filter(filtered, &RecordFilter<0>));
    Render();
    ASSERT_EQ(1u, s_Calls.size());
    RenderTexture* scene = s_Calls[0].source;
    ASSERT_NE(nullptr, scene);
    // The name is read after the frame has ended, which relies on the pool keeping a returned
    // texture alive.
    EXPECT_STREQ("ImageEffects Temp", scene->GetName());
    // A null destination stands for the camera's final target, here and at the end of the longer
    // chain below.
    EXPECT_EQ(nullptr, s_Calls[0].destination);
    EXPECT_TRUE(s_Calls[0].insideFilter);
    ExpectPoolSettled();

    // Three: a new temporary, back into the start, then the target.
    filtered->AddImageFilter(Filter(flare, &RecordFilter<1>));
    filtered->AddImageFilter(Filter(flare, &RecordFilter<2>));
    s_Calls.clear();
    Render();
    ASSERT_EQ(3u, s_Calls.size());
    // With three filters the path is start to other, other to start, start to target, so two
    // temporaries are enough.
    RenderTexture* start = s_Calls[0].source;
    RenderTexture* other = s_Calls[0].destination;
    ASSERT_NE(nullptr, other);
    EXPECT_NE(start, other);
    EXPECT_EQ(other, s_Calls[1].source);
    EXPECT_EQ(start, s_Calls[1].destination);
    EXPECT_EQ(start, s_Calls[2].source);
    EXPECT_EQ(nullptr, s_Calls[2].destination);
    EXPECT_FALSE(GetImageFilterChainState().insideFilter);
    ExpectPoolSettled();
}

TEST_F(ImageFilterTest, AnHDRChainGivesEachTemporaryBackOnceAfterItsLowRangeFilter)
{
    filtered->SetHDR(true);
    // The last two arguments are afterOpaque and transformsToLDR: this filter runs in the late
    // chain and turns the image to low range. The one after it must therefore find a source in the
    // default format, not the HDR one.
    filtered->AddImageFilter(Filter(filtered, &RecordFilter<0>, false, true));
    filtered->AddImageFilter(Filter(flare, &RecordFilter<1>));
    Render();
    ASSERT_EQ(2u, s_Calls.size());
    EXPECT_EQ(device.GetDefaultHDRRenderTextureFormat(), s_Calls[0].sourceFormat);
    EXPECT_EQ(device.GetDefaultRenderTextureFormat(), s_Calls[1].sourceFormat);
    ExpectPoolSettled();
    // With nothing taken, the free count is the number of textures the pool holds. An extra
    // texture made by the second frame would raise it.
    const int32_t made = GetTempBufferPool()->GetFreeCount();

    // The next frame reuses exactly those textures.
    s_Calls.clear();
    Render();
    EXPECT_EQ(2u, s_Calls.size());
    ExpectPoolSettled();
    EXPECT_EQ(made, GetTempBufferPool()->GetFreeCount());
}

TEST_F(ImageFilterTest, CommandBuffersBracketBothChains)
{
    s_Calls.clear();
    filtered->AddImageFilter(Filter(filtered, &RecordFilter<0>, true));
    filtered->AddImageFilter(Filter(flare, &RecordFilter<1>));
    std::vector<RenderingCommandBuffer*> buffers;
    for (const int32_t event : {12, 13, 18, 19, 20})
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("Event");
        // The event number is stored as the red component, so the device log itself tells which
        // buffer ran.
        buffer->ClearRenderTarget(1, ColorRGBAf(float(event), 0, 0, 1), 1.0f, 0);
        filtered->AddCommandBuffer(event, buffer);
        buffers.push_back(buffer);
    }
    Render();
    std::vector<std::string> clears;
    // Eleven characters reach just past a two-digit red value, as in "Clear(1, 12". An event
    // number of another length would need another cut.
    for (const std::string& call : DeviceCalls({"Clear(1, "}))
        clears.push_back(call.substr(0, 11));
    EXPECT_EQ((std::vector<std::string>{"Clear(1, 12", "Clear(1, 13", "Clear(1, 18", "Clear(1, 19", "Clear(1, 20"}),
              clears);
    ASSERT_EQ(2u, s_Calls.size());
    // The after-opaque filter hands the rest of the scene on: the
    // after-everything chain starts from what it wrote.
    EXPECT_EQ(s_Calls[0].destination, s_Calls[1].source);
    ExpectPoolSettled();
    // This gives up the test's own reference from Create. The buffers stay on the camera's lists
    // until TearDown removes them.
    for (RenderingCommandBuffer* buffer : buffers)
        buffer->Release();
}

TEST_F(ImageFilterTest, AFrameStoppedBeforeItsFiltersStillGivesTheirTexturesBack)
{
    filtered->AddImageFilter(Filter(filtered, &RecordFilter<0>));
    // A camera disabled while it draws skips its after-everything chain.
    SetForwardRenderLoop([](RenderLoopContext& context, dynamic_array<RenderItem>&, bool opaqueHalf, bool) {
        // The loop is called for both halves. Counting and disabling happen in the opaque one
        // only, while the frame's temporaries are still taken.
        if (!opaqueHalf)
            return;
        s_TakenWhileDrawing = GetTempBufferPool()->GetTakenCount();
        context.GetCamera()->SetEnabled(false);
    });
    Render();
    EXPECT_EQ(2, s_TakenWhileDrawing);
    EXPECT_TRUE(s_Calls.empty());
    ExpectPoolSettled();
}

TEST_F(ImageFilterTest, WithoutUsableRenderTexturesFiltersAreRefusedOnce)
{
    // Must follow SetUp, which enables render textures.
    GetGraphicsCaps().npotRenderTextures = kNPOTNone;
    filtered->AddImageFilter(Filter(filtered, &RecordFilter<0>));
    Render();
    // The second frame is what proves the message is not repeated.
    Render();
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(1, capture.CountMessages(
                     "can't use image filters (npot-RT are not supported or RT are disabled completely)"));
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
}
} // namespace
