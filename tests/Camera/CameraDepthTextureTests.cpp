// The camera's depth textures on the recording device: which textures a
// render decides on, the shadow flag of the pass context, and the depth
// texture's pool request, publication and return.
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/Camera/RenderTestSupport.h"

namespace
{
// What the command buffers of the depth texture's "after" event see.
struct AfterDepthEvent
{
    // Counts the runs of the callback, so a test can tell an event that never fired from one that
    // saw an unset texture.
    int32_t calls = 0;
    TextureID published = TextureID();
    TextureID lastPublished = TextureID();
};
AfterDepthEvent s_After;

// Turns the name into a property ID and looks that up in the default pass context's sheet. A
// negative offset means the sheet has no such property. The result is then a default TextureID,
// the same value AfterDepthEvent starts with, so callers need no separate "not found" case.
TextureID GlobalTexture(const char* name)
{
    const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    const int32_t offset = globals.FindPropertyOffset(ShaderPropertyName(name).GetID());
    return offset >= 0 ? globals.GetTextureRecord(offset).textureID : TextureID();
}

// Reads the globals at the moment the event runs. Looking after Render would be too late to tie
// them to the event, because the depth texture is back in the pool by then. The plugin event's
// number is ignored.
void SeeAfterDepthTexture(int32_t)
{
    ++s_After.calls;
    s_After.published = GlobalTexture("_CameraDepthTexture");
    s_After.lastPublished = GlobalTexture("_LastCameraDepthTexture");
}

class CameraDepthTextureTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        GraphicsCaps& caps = EnableRenderTextures();
        caps.hasCameraRenderTextures = true;
        CreateTempBufferPool();
        // Another owner may already have a render manager. Only one made here is destroyed in
        // TearDown.
        madeManager = GetRenderManagerPtr() == nullptr;
        if (madeManager)
            CreateRenderManager();
        quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        SetQualityShadows(1);
        // The flag starts out set, so a test that finds it clear knows that UpdateDepthTextures
        // cleared it.
        GetDefaultPassContext().stateFlags = kPassContextDepthTextureForShadows;
        s_After = AfterDepthEvent{};
        target = static_cast<RenderTexture*>(
            Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        target->SetWidth(320);
        target->SetHeight(240);
        camera->SetTargetTexture(target);
    }
    void TearDown() override
    {
        // The camera drops its command buffers and its target first, while both it and the texture
        // are alive. The target is destroyed after that, so the camera is not left pointing at a
        // dead texture.
        camera->RemoveAllCommandBuffers();
        camera->SetTargetTexture(nullptr);
        Object::DestroySingleObject(target);
        Object::DestroySingleObject(quality);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        GetDefaultPassContext().stateFlags = 0;
        GetRenderManager().SetCurrentCamera(nullptr);
        if (madeManager)
            DestroyRenderManager();
        GetTempBufferPool()->ReleaseAll();
        DestroyTempBufferPool();
        CameraRenderTest::TearDown();
    }
    void SetQualityShadows(int32_t shadows)
    {
        // Writes the value to every level, so the result does not depend on which quality level is
        // current.
        for (QualitySetting& level : quality->GetLevelsForWriting())
            level.shadows = shadows;
    }
    bool ShadowFlag() const
    {
        return (GetDefaultPassContext().stateFlags & kPassContextDepthTextureForShadows) != 0;
    }
    // Sets the two capabilities before asking for the path, because GetRenderingPath answers with
    // the path in effect, not the stored one. The ASSERT leaves this helper only; the calling test
    // would go on after a failure.
    void MakeDeferred()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasDeferredRenderLoop = true;
        caps.hasNativeDepthTexture = true;
        camera->SetRenderingPath(kRenderPathDeferred);
        ASSERT_EQ(kRenderPathDeferred, camera->GetRenderingPath());
    }

    QualitySettings* quality = nullptr;
    RenderTexture* target = nullptr;
    CullingOutput output;
    bool madeManager = false;
};
}

TEST_F(CameraDepthTextureTest, AForwardCameraWithModeZeroMakesNoneAndClearsTheShadowFlag)
{
    camera->SetDepthTextureMode(0);
    camera->UpdateDepthTextures(output);
    EXPECT_EQ(nullptr, camera->GetDepthTexture());
    EXPECT_EQ(nullptr, camera->GetDepthNormalsTexture());
    EXPECT_FALSE(ShadowFlag());
    // The taken count is checked besides the null pointers, so a texture requested from the pool
    // and then forgotten would show up too.
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
}

TEST_F(CameraDepthTextureTest, ADeferredCameraReadingNativeDepthMakesNeitherWithModeThree)
{
    MakeDeferred();
    camera->SetDepthTextureMode(3);
    camera->UpdateDepthTextures(output);
    EXPECT_EQ(nullptr, camera->GetDepthTexture());
    EXPECT_EQ(nullptr, camera->GetDepthNormalsTexture());
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
    // Deferred with shadows in the quality level: the loop's own depth
    // serves the shadows.
    EXPECT_TRUE(ShadowFlag());
}

TEST_F(CameraDepthTextureTest, TheShadowFlagNeedsShadowsAndAPerspectiveCamera)
{
    struct Case
    {
        bool orthographic;
        int32_t shadows;
        bool flag;
    };
    // The first row is the one that keeps the flag. Each other row changes a single condition from
    // it: an orthographic camera, then shadows switched off. A failure therefore points at one
    // condition.
    const Case cases[] = {{false, 1, true}, {true, 1, false}, {false, 0, false}};
    camera->SetDepthTextureMode(1);
    // The pool sizes the texture by the current camera.
    GetRenderManager().SetCurrentCamera(camera);
    for (const Case& c : cases)
    {
        camera->SetOrthographic(c.orthographic);
        SetQualityShadows(c.shadows);
        // Set again in each round, since a flag left clear by one case would otherwise carry over
        // into the next.
        GetDefaultPassContext().stateFlags = kPassContextDepthTextureForShadows;
        camera->UpdateDepthTextures(output);
        EXPECT_EQ(c.flag, ShadowFlag()) << c.orthographic << " " << c.shadows;
        // The texture is made in all three cases because mode 1 asks for it; the shadow conditions
        // affect the flag alone.
        EXPECT_NE(nullptr, camera->GetDepthTexture());
        // Nothing may still be rendering into the texture when it goes back to the pool, so the
        // active target is dropped before the release.
        RenderTexture::SetActive(nullptr);
        camera->ReleaseDepthTextures();
    }
}

TEST_F(CameraDepthTextureTest, ModeOneRendersAPointFilteredViewportSizedTexturePublishedBeforeEventOne)
{
    RenderingCommandBuffer* after = RenderingCommandBuffer::Create("After depth");
    after->IssuePluginEvent(RegisterRenderingPluginCallback(&SeeAfterDepthTexture), 0);
    camera->AddCommandBuffer(Camera::kCameraEventAfterDepthTexture, after);
    // Gives up the test's own reference once the camera has the buffer. The buffer still runs in
    // the renders below, as the call counts show.
    after->Release();
    camera->SetDepthTextureMode(1);
    GetRenderManager().SetCurrentCamera(camera);
    output.culled = true;
    camera->Render(output, kRenderFlagSetTarget);

    // Back in the pool after the render.
    EXPECT_EQ(nullptr, camera->GetDepthTexture());
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
    ASSERT_EQ(1, GetTempBufferPool()->GetFreeCount());
    ASSERT_EQ(1, s_After.calls);

    // The pool's free texture is the one the render had.
    camera->UpdateDepthTextures(output);
    RenderTexture* texture = camera->GetDepthTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(0, GetTempBufferPool()->GetFreeCount());
    EXPECT_STREQ("Camera DepthTexture", texture->GetName());
    EXPECT_EQ(320, texture->GetWidth());
    EXPECT_EQ(240, texture->GetHeight());
    EXPECT_EQ(1, texture->GetColorFormat());
    EXPECT_EQ(0, texture->GetSettings().m_FilterMode);
    // This update ran the event a second time and overwrote both fields, which is why they match
    // the texture now held and why the count is 2.
    EXPECT_EQ(texture->GetTextureID(), s_After.published);
    EXPECT_EQ(texture->GetTextureID(), s_After.lastPublished);
    EXPECT_EQ(2, s_After.calls);
    RenderTexture::SetActive(nullptr);
}
