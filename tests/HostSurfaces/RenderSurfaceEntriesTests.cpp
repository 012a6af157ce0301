// The engine's entries around a display's frame, on Mesa at GL levels 1 and
// 2: render targets, the final copy of the engine's image into a display,
// recreated and vanished display surfaces.
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Classes/Tavix/GlesHelper.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostInput.h"
#include "Classes/Tavix/HostOptions.h"
#include "Classes/Tavix/HostWindow.h"
#include "Classes/Tavix/RenderSurfaceEntries.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "Classes/UI/SplashScreenController.h"
#include "Runtime/Image/ImageEncoding.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Utilities/PlatformQueries.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "tests/GfxDevice/opengles/support/HeadlessContextGLES.h"
#include "tests/GfxDevice/opengles/support/TargetDeviceGLES.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"
#include "tests/Support/VirtualDisplay.h"

namespace
{
// Four bytes in the order red, green, blue, alpha. A vector compares by content and googletest can
// print it when a check fails.
typedef std::vector<uint8_t> Pixel;

// Each test runs once per GL level, given as the parameter. The fixture owns the surfaces,
// textures and game objects its helpers make, so tests may drop the pointers they get from them.
class RenderSurfaceEntriesTest : public testing::TestWithParam<int32_t>
{
protected:
    void SetUp() override
    {
        const int32_t level = GetParam();
        // Level 1 runs on an ES 2 context and level 2 on an ES 3 context.
        context = std::make_unique<HeadlessContextGLES>(level == 1 ? 2 : 3);
        if (!context->IsValid())
            GTEST_SKIP() << "no headless GLES context";
        CreateNativeTextureMaps();
        api = std::make_unique<ApiGLES>(caps);
        int32_t glLevel = level;
        ASSERT_TRUE(api->Init(glLevel));
        device = std::make_unique<TargetDeviceGLES>(*api);
        device->Start();
        ResetScreenState();
        // The factory has to be in place before InitScreenManager; TearDown clears it after the
        // manager is released.
        SetScreenManagerFactory([]() -> ScreenManager* { return TAVIX_NEW(ScreenManagerIPhone, kMemManager)(); });
        InitScreenManager();
        // Hands the texture back in two ways, as a pointer and as an instance ID; the matching
        // destroy seam below gets the ID.
        Seam<ScreenManagerSeams>().createLowerResBlitTexture = [](int32_t* id) {
            LowerResBlitTexture* texture = LowerResBlitTexture::Create(0, 0);
            *id = texture->GetInstanceID();
            return texture;
        };
        // Looks the ID up first, so a texture that has already been destroyed is passed over.
        Seam<ScreenManagerSeams>().destroyLowerResBlitTexture = [](int32_t id) {
            if (Object* texture = FindLiveObject(id))
                Object::DestroySingleObject(texture);
        };
    }
    void TearDown() override
    {
        // The targets are moved off the surfaces before any of them is destroyed. After a skipped
        // SetUp there is no device and this step falls away.
        if (device != nullptr)
            device->GetTargets().SetActive(RenderTargetsGLES::kSlotDefault, false);
        // The display manager goes while the device still exists, because its displays own GL
        // objects. The device pointer is cleared afterwards, before the device itself goes.
        DisplayManager::Destroy();
        SetDisplayDeviceGLES(nullptr);
        ResetRenderingCapsGLES();
        // Cameras may still point at the surfaces made by MakeImage, so the game objects are
        // destroyed before those surfaces.
        for (GameObject* go : gameObjects)
            DestroyHierarchy(go);
        if (device != nullptr)
        {
            // Surfaces go before the textures they were built over, and both need the api that is
            // released further down.
            for (RenderSurfaceBase* surface : surfaces)
                TavixDestroyRenderSurface(*device, surface);
            for (GLuint texture : textures)
                api->glDeleteTextures(1, &texture);
            TavixDestroyMainDisplaySurfaceGLES(*device);
            GetShellBlitterGLES().Release();
        }
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        // Reset after ReleaseScreenManager, so that the seam which destroys the blit texture is
        // still set when the manager goes.
        Seam<ScreenManagerSeams>() = ScreenManagerSeams{};
        device.reset();
        api.reset();
        context.reset();
    }

    // An engine colour surface over a texture of the size, cleared to the
    // colour, with a depth placeholder: the engine's image at a lower
    // resolution.
    RenderSurfaceBase* MakeImage(int32_t width, int32_t height, const ColorRGBAf& color,
                                 RenderSurfaceBase** depthOut = nullptr)
    {
        // The texture is remembered for TearDown: the surface is built over it, and the two are
        // destroyed separately.
        const GLuint texture = api->CreateTexture(kTexDim2D, kFormatRGBA8GLES, 1, width, height, 1);
        textures.push_back(texture);
        const ShellSurfaceDescGLES desc{uint32_t(width), uint32_t(height), 1, 1, 1};
        const uint32_t internal = api->GetTranslate().GetFormatDesc(kFormatRGBA8GLES).internalFormat;
        RenderSurfaceBase* colorSurface = TavixCreateRenderSurfaceGLES(*device, nullptr, true, texture, 0, internal, desc);
        // No GL depth storage is given here, so the result is a placeholder of the same size that
        // completes the pair for TavixSetRenderTarget.
        RenderSurfaceBase* depthSurface = TavixInitRenderSurface(*device, nullptr, false, desc);
        surfaces.push_back(colorSurface);
        surfaces.push_back(depthSurface);
        // The clear goes through the targets, so the pair has to be made active and prepared
        // first. It stays active when the helper returns; a test that needs another target must
        // set it.
        TavixSetRenderTarget(*device, colorSurface, depthSurface);
        device->GetTargets().Prepare();
        device->GetTargets().Clear(kGfxClearColor, color, 1.0f, 0);
        if (depthOut != nullptr)
            *depthOut = depthSurface;
        return colorSurface;
    }

    // Reads the main display's framebuffer into one Pixel for each screen position. glReadPixels
    // starts at the lower left, so index 0 is the bottom-left pixel. The binding is set back to 0
    // at the end.
    std::vector<Pixel> ReadDisplay(int32_t width, int32_t height)
    {
        std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4, 0);
        api->BindFramebuffer(1, TavixGetMainDisplayFramebufferGLES());
        api->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        api->BindFramebuffer(1, 0);
        std::vector<Pixel> pixels;
        for (size_t i = 0; i < bytes.size(); i += 4)
            pixels.push_back(Pixel(bytes.begin() + long(i), bytes.begin() + long(i) + 4));
        return pixels;
    }

    // The object gets a Transform at creation and the camera as an added component. The fixture
    // keeps the game object, not the camera, and destroys its hierarchy in TearDown.
    Camera* MakeCamera()
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", nullptr);
        gameObjects.push_back(go);
        return static_cast<Camera*>(AddComponent(*go, kClassCamera));
    }

    GraphicsCaps caps;
    std::unique_ptr<HeadlessContextGLES> context;
    std::unique_ptr<ApiGLES> api;
    std::unique_ptr<TargetDeviceGLES> device;
    std::vector<RenderSurfaceBase*> surfaces;
    std::vector<GLuint> textures;
    std::vector<GameObject*> gameObjects;
};

// The image has half the display's width and height, so every source pixel covers 2 x 2 on the
// display. A single colour makes linear scaling exact: mixing equal neighbours gives the same
// value, and each of the 727040 pixels can be compared for equality.
TEST_P(RenderSurfaceEntriesTest, TheEngineImageIsCopiedOverTheWholeDisplayThroughTheBlitTexture)
{
    // A 568x320 image on a 1136x640 display: the copy scales it linearly
    // over every pixel of the display.
    ASSERT_TRUE(TavixCreateMainDisplaySurfaceGLES(*device, 1136, 640));
    RenderSurfaceBase* image = MakeImage(568, 320, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f));
    TavixBlitToDisplaySurface(*device, image, TavixGetMainDisplayColorSurface(), TavixGetMainDisplayDepthSurface());

    const std::vector<Pixel> pixels = ReadDisplay(1136, 640);
    // ASSERT stops at the first wrong pixel; EXPECT could print a message for each one.
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], (Pixel{255, 0, 255, 255})) << "pixel " << i;

    LowerResBlitTexture* blit = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->GetDataWidth(), 568);
    EXPECT_EQ(blit->GetDataHeight(), 320);
    // The blit texture takes the size of the image, not of the display, so one texel is 1/568 wide
    // and 1/320 high.
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / 568.0f);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), 1.0f / 320.0f);
    EXPECT_EQ(GetTextureNameGLES(blit->GetTextureID()), GetTextureNameGLES(image->textureID))
        << "the blit texture stands for the image's storage";
    // Asking again returns the same object: the texture is kept by the screen manager and not made
    // for each call.
    EXPECT_EQ(GetScreenManager().GetLowerResBlitTexture(), blit) << "made once";
}

// Each of the three calls lacks something the copy needs: a texture to read from, a source, or a
// destination. Each is logged once and gives up before drawing, so the green put there beforehand
// is still on all 16 x 8 pixels.
TEST_P(RenderSurfaceEntriesTest, ACopyWithoutSourceTextureOrDestinationIsLoggedAndLeavesTheDisplay)
{
    ASSERT_TRUE(TavixCreateMainDisplaySurfaceGLES(*device, 16, 8));
    RenderSurfaceBase* color = TavixGetMainDisplayColorSurface();
    RenderSurfaceBase* depth = TavixGetMainDisplayDepthSurface();
    TavixSetRenderTarget(*device, color, depth);
    device->GetTargets().Prepare();
    device->GetTargets().Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);

    LogCapture log;
    TavixBlitToDisplaySurface(*device, color, color, depth);  // a renderbuffer, no texture
    TavixBlitToDisplaySurface(*device, nullptr, color, depth);
    // Making the image changes the active targets but does not draw into the display, so the green
    // stays valid as evidence.
    RenderSurfaceBase* image = MakeImage(4, 4, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    TavixBlitToDisplaySurface(*device, image, nullptr, depth);
    EXPECT_EQ(log.Messages().size(), 3u);
    for (const Pixel& pixel : ReadDisplay(16, 8))
        ASSERT_EQ(pixel, (Pixel{0, 255, 0, 255}));
}

// A null colour surface with a depth surface is a valid setup and counts as zero colours. The
// second half checks that the start of a main display frame makes the given pair active again.
TEST_P(RenderSurfaceEntriesTest, RenderTargetsOfThePairAndDepthOnlyTargets)
{
    RenderSurfaceBase* depth = nullptr;
    RenderSurfaceBase* color = MakeImage(8, 8, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), &depth);
    TavixSetRenderTarget(*device, nullptr, depth);
    const GfxRenderTargetSetup& active = device->GetActiveRenderTargets();
    EXPECT_EQ(active.colorCount, 0) << "depth only";
    EXPECT_EQ(active.depth.object, depth);
    EXPECT_EQ(active.mipLevel, 0);
    EXPECT_EQ(active.cubemapFace, -1);

    TavixBeginMainDisplayFrame(*device, color, depth);
    EXPECT_EQ(device->GetActiveRenderTargets().colorCount, 1);
    EXPECT_EQ(device->GetActiveRenderTargets().color[0].object, color);
    // The framebuffer is looked up by its pair of surfaces. Building the same pair here must lead
    // to the same framebuffer the targets are about to bind.
    RenderTargetSetupGLES pair;
    pair.Init(ToSurfaceGLES(color), ToSurfaceGLES(depth));
    EXPECT_EQ(device->GetTargets().GetPendingFramebuffer(), device->GetTargets().GetFramebuffer(pair));
}

// The display starts at 64 x 32 and is then announced with a pair of 40 x 24. Default framebuffer,
// screen size and active targets all have to move to the new pair in that single call.
TEST_P(RenderSurfaceEntriesTest, ARecreatedDisplayBecomesTheDefaultTargetAndSizesTheScreen)
{
    ASSERT_TRUE(TavixCreateMainDisplaySurfaceGLES(*device, 64, 32));
    RenderSurfaceBase* depth = nullptr;
    RenderSurfaceBase* color = MakeImage(40, 24, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), &depth);
    TavixOnDisplaySurfaceRecreated(*device, color, depth);
    RenderTargetsGLES& targets = device->GetTargets();
    RenderTargetSetupGLES pair;
    pair.Init(ToSurfaceGLES(color), ToSurfaceGLES(depth));
    EXPECT_EQ(targets.GetDefaultFramebuffer(), targets.GetFramebuffer(pair));
    EXPECT_EQ(GetScreenManager().GetWidth(), 40);
    EXPECT_EQ(GetScreenManager().GetHeight(), 24);
    EXPECT_EQ(device->GetActiveRenderTargets().color[0].object, color);
}

// A new screen size reaches the cameras at once: those whose aspect follows
// the screen take the new one, an aspect a script set stays.
TEST_P(RenderSurfaceEntriesTest, ARecreatedDisplayResetsTheAspectOfCamerasFollowingTheScreen)
{
    ASSERT_TRUE(TavixCreateMainDisplaySurfaceGLES(*device, 64, 32));
    Camera* following = MakeCamera();
    Camera* fixed = MakeCamera();
    // Setting an aspect by hand ends the link to the screen for this camera; the other one keeps
    // an implicit aspect.
    fixed->SetAspect(0.5f);
    RenderSurfaceBase* depth = nullptr;
    RenderSurfaceBase* color = MakeImage(40, 24, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), &depth);
    TavixOnDisplaySurfaceRecreated(*device, color, depth);
    // The screen goes from 64 x 32, an aspect of 2, to 40 x 24, about 1.667. The following camera
    // has to show the new value without a frame in between.
    EXPECT_FLOAT_EQ(following->GetAspect(), 40.0f / 24.0f);
    EXPECT_TRUE(following->IsAspectImplicit());
    EXPECT_FLOAT_EQ(fixed->GetAspect(), 0.5f);
}

// Each of the first two cameras shares one surface with the vanishing pair, the colour or the
// depth. One match is enough to send a camera back, while the third camera, which uses neither,
// keeps both of its targets.
TEST_P(RenderSurfaceEntriesTest, CamerasRenderingIntoAVanishingDisplayGoBackToTheBackBuffer)
{
    RenderSurfaceBase* depth = nullptr;
    RenderSurfaceBase* color = MakeImage(8, 8, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), &depth);
    RenderSurfaceBase* otherDepth = nullptr;
    RenderSurfaceBase* other = MakeImage(8, 8, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), &otherDepth);
    Camera* intoColor = MakeCamera();
    Camera* intoDepth = MakeCamera();
    Camera* elsewhere = MakeCamera();
    intoColor->SetTargetBuffers(nullptr, 1, &color, otherDepth, nullptr);
    intoDepth->SetTargetBuffers(nullptr, 1, &other, depth, nullptr);
    elsewhere->SetTargetBuffers(nullptr, 1, &other, otherDepth, nullptr);

    // The surfaces still exist after this call and belong to the fixture; it is the cameras that
    // let go of them.
    TavixDisplaySurfaceGone(*device, color, depth);
    for (Camera* camera : {intoColor, intoDepth})
    {
        EXPECT_NE(camera->GetTargetColorSurface(0), color);
        EXPECT_NE(camera->GetTargetDepthSurface(), depth);
    }
    EXPECT_EQ(elsewhere->GetTargetColorSurface(0), other);
    EXPECT_EQ(elsewhere->GetTargetDepthSurface(), otherDepth);
}

// A display surface over a layer of the screen size, built as the display
// connection builds it.
struct DisplaySurfaceCase
{
    // The screen is 1136 x 640 in each case. A smaller rendering size asks for a scaled copy, and
    // more than one sample for a resolve, so the cases cover both steps apart, together and not at
    // all.
    uint32_t renderWidth, renderHeight;
    int32_t samples;
};

TEST_P(RenderSurfaceEntriesTest, AKnownColourReachesTheScreenInAllFourConfigurations)
{
    // This local name hides the fixture's member of the same name, which is why the GL calls in
    // this test go through device->GetApi().
    const int32_t api = GetParam() == 1 ? apiOpenGLES2 : apiOpenGLES3;
    InitRenderingGLES(*device, api);
    EXPECT_EQ(IsMultisamplingSupportedGLES(), api == apiOpenGLES3) << "Mesa's ES 2 has no APPLE multisampling";
    // Each case builds a surface from nothing, checks which buffers exist, sends blue through it
    // and destroys it again, so nothing is carried over to the next one.
    const DisplaySurfaceCase cases[] = {{1136, 640, 1}, {568, 320, 1}, {1136, 640, 4}, {568, 320, 4}};
    for (const DisplaySurfaceCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.renderWidth << "x" << c.renderHeight << " at " << c.samples);
        // Layer and surface are local to one round. The surface points at the layer, so its
        // buffers have to be destroyed before the round ends.
        HostLayerGLES layer{1136, 640, nullptr, true, {}};
        TavixDisplaySurfaceGLES surface{};
        surface.layer = &layer;
        surface.api = api;
        surface.screenWidth = 1136;
        surface.screenHeight = 640;
        surface.renderWidth = c.renderWidth;
        surface.renderHeight = c.renderHeight;
        // Without multisampling the count is 0 whatever the case asks for; the engine's colour
        // surface then still reports one sample.
        surface.sampleCount = IsMultisamplingSupportedGLES() ? c.samples : 0;
        // Built from the screen inwards: the screen's own buffers, the optional target and
        // multisample buffers, the depth, and last the engine's surfaces, which describe the
        // buffers made before them.
        CreateScreenBuffersGLES(*device, &surface);
        CreateTargetBuffersGLES(*device, &surface);
        CreateDepthBufferGLES(*device, &surface);
        CreateEngineSurfacesGLES(*device, &surface);

        // The two conditions decide which buffers must exist. At 1136 x 640 with one sample the
        // engine draws straight into the screen's framebuffer and neither extra framebuffer is
        // made.
        const bool scaled = c.renderWidth != 1136;
        const bool multisampled = c.samples > 1 && api == apiOpenGLES3;
        EXPECT_EQ(surface.targetFramebuffer != 0, scaled);
        EXPECT_EQ(surface.msaaFramebuffer != 0, multisampled) << "a 4-sample request at level 1 is single-sampled";
        // A system colour surface is needed once the engine draws somewhere other than the screen.
        // The resolved surface further needs both conditions: samples are first resolved at 568 x
        // 320 and the result is then scaled up.
        EXPECT_EQ(surface.systemColorBuffer != nullptr, scaled || multisampled);
        EXPECT_EQ(surface.resolvedColorBuffer != nullptr, scaled && multisampled);
        EXPECT_EQ(surface.engineColorBuffer->width, int32_t(c.renderWidth));
        EXPECT_EQ(surface.engineColorBuffer->samples, multisampled ? 4 : 1);

        TavixSetRenderTarget(*device, surface.engineColorBuffer, surface.engineDepthBuffer);
        device->GetTargets().Prepare();
        device->GetTargets().Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        // Brings the engine's image into the screen framebuffer, resolving and scaling as the case
        // needs. What follows reads that framebuffer, not the engine's own.
        PreparePresentGLES(*device, &surface);

        std::vector<uint8_t> bytes(1136u * 640u * 4u, 0);
        device->GetApi().BindFramebuffer(1, surface.screenFramebuffer);
        device->GetApi().glReadPixels(0, 0, 1136, 640, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        device->GetApi().BindFramebuffer(1, 0);
        // The test device does not move the targets off destroyed records
        // (the device does): leave them first.
        device->GetTargets().SetActive(RenderTargetsGLES::kSlotDefault, false);
        device->GetTargets().Prepare();
        // Wrong pixels are counted and checked once, so a bad copy gives one message with the
        // extent of the damage instead of hundreds of thousands.
        size_t wrong = 0;
        for (size_t i = 0; i < bytes.size(); i += 4)
            wrong += bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 255 || bytes[i + 3] != 255;
        EXPECT_EQ(wrong, 0u) << "pixels of another colour on the screen";

        DestroyScreenBuffersGLES(*device, &surface);
        DestroyTargetBuffersGLES(*device, &surface);
        DestroyDepthBufferGLES(*device, &surface);
        DestroyEngineSurfacesGLES(*device, &surface);
        // The names are joined with a bitwise or, so a single one left above zero fails the check.
        EXPECT_EQ(surface.screenFramebuffer | surface.targetColorRT | surface.msaaFramebuffer |
                      surface.depthRenderbuffer,
                  0u);
        EXPECT_EQ(surface.engineColorBuffer, nullptr);
    }
    ResetRenderingCapsGLES();
}

// Equal sizes and no multisampling leave the surface without target, multisample and system
// buffers, so the missing depth is the one thing that differs from the plainest display.
TEST_P(RenderSurfaceEntriesTest, WithoutDepthAndStencilTheEngineDepthIsAPlaceholderOfTheDisplaysSize)
{
    InitRenderingGLES(*device, GetParam() == 1 ? apiOpenGLES2 : apiOpenGLES3);
    HostLayerGLES layer{64, 32, nullptr, true, {}};
    TavixDisplaySurfaceGLES surface{};
    surface.layer = &layer;
    surface.api = GetParam() == 1 ? apiOpenGLES2 : apiOpenGLES3;
    surface.screenWidth = surface.renderWidth = 64;
    surface.screenHeight = surface.renderHeight = 32;
    // Has to be set before the create calls, which decide by it whether a depth renderbuffer is
    // made.
    surface.noDepthAndStencil = 1;
    CreateScreenBuffersGLES(*device, &surface);
    CreateTargetBuffersGLES(*device, &surface);
    CreateDepthBufferGLES(*device, &surface);
    CreateEngineSurfacesGLES(*device, &surface);
    EXPECT_EQ(surface.depthRenderbuffer, 0u);
    // The engine expects a pair of surfaces, so it gets a depth surface even though there is no GL
    // buffer behind it. Its size must match the display's 64 x 32.
    ASSERT_NE(surface.engineDepthBuffer, nullptr);
    EXPECT_EQ(surface.engineDepthBuffer->flags, 0x40u);
    EXPECT_EQ(surface.engineDepthBuffer->width, 64);
    EXPECT_EQ(surface.engineDepthBuffer->height, 32);
    EXPECT_EQ(surface.systemColorBuffer, nullptr) << "equal sizes, one sample: no system surfaces";
    EXPECT_EQ(surface.targetFramebuffer | surface.msaaFramebuffer, 0u);
    DestroyScreenBuffersGLES(*device, &surface);
    DestroyTargetBuffersGLES(*device, &surface);
    DestroyDepthBufferGLES(*device, &surface);
    DestroyEngineSurfacesGLES(*device, &surface);
    ResetRenderingCapsGLES();
}

// A placeholder without a record is made only for a selected API.
TEST_P(RenderSurfaceEntriesTest, APlaceholderIsMadeOnlyForASelectedRenderingAPI)
{
    const ShellSurfaceDescGLES desc{48, 24, 1, 1, 1};
    // With no API selected the call returns null and makes nothing, so there is nothing to hand to
    // the fixture.
    SetHostSelectedRenderingAPI(apiNone);
    EXPECT_EQ(TavixInitRenderSurface(*device, nullptr, false, desc), nullptr);
    SetHostSelectedRenderingAPI(GetParam() == 1 ? apiOpenGLES2 : apiOpenGLES3);
    RenderSurfaceBase* placeholder = TavixInitRenderSurface(*device, nullptr, false, desc);
    // The selection is global. It is dropped before the ASSERT below, which may leave the test
    // early.
    ForgetSelectedRenderingAPI();
    ASSERT_NE(placeholder, nullptr);
    surfaces.push_back(placeholder);
    EXPECT_EQ(placeholder->flags, 0x40u);
    EXPECT_EQ(placeholder->width, 48);
    EXPECT_EQ(placeholder->height, 24);
}

// Connecting a screen makes an entry in the display manager and nothing more. View and surface are
// made in the first TavixGetDisplaySurface call, which the checks before and after it show.
TEST_P(RenderSurfaceEntriesTest, AnExternalScreenIsRegisteredAtOnceAndGetsItsSurfaceWhenAskedFor)
{
    InitRenderingGLES(*device, GetParam() == 1 ? apiOpenGLES2 : apiOpenGLES3);
    SetDisplayDeviceGLES(device.get());
    // Both screens live on the stack and the manager knows them by address, so an address also
    // serves as the key for display and TavixIsDisplayAvailable.
    HostScreen mainScreen{320.0f, 240.0f, 2.0f, 2.0f, true};
    DisplayManager& manager = DisplayManager::Instance();
    manager.registerScreen(&mainScreen);
    EXPECT_EQ(TavixGetDisplayCount(), 1) << "no external screen";

    // The native scale is not a number on purpose. Used as it is, it would spoil the pixel size;
    // counted as 1, the screen of 40 x 30 points gives 40 x 30 pixels.
    HostScreen external{40.0f, 30.0f, 1.0f, std::nanf(""), false};
    manager.screenDidConnect(&external);
    EXPECT_EQ(TavixGetDisplayCount(), 2);
    ASSERT_TRUE(TavixIsDisplayAvailable(&external));
    EXPECT_FALSE(manager.display(&external)->hasView()) << "no view until the engine asks";
    EXPECT_EQ(manager.display(&external)->surfaceGLES(), nullptr);

    // A size that no screen can have, so an output left alone can be told from one set to zero.
    int32_t width = -7, height = -7;
    HostScreen stranger;
    TavixGetDisplaySurface(&stranger, &width, &height);
    EXPECT_EQ(width, -7) << "a screen without connection leaves the outputs";
    TavixGetDisplaySurface(&external, &width, &height);
    EXPECT_EQ(width, 40) << "native pixels; a scale that is not a number counts as 1";
    EXPECT_EQ(height, 30);
    const TavixDisplaySurfaceGLES* surface = manager.display(&external)->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(manager.display(&external)->hasView());
    EXPECT_NE(surface->screenFramebuffer, 0u);
    EXPECT_EQ(surface->targetFramebuffer | surface->msaaFramebuffer, 0u) << "single-sampled at the screen's size";
}

// A camera that targets a further display takes that display's size: its
// native pixels before it has a surface, the surface's after.
TEST_P(RenderSurfaceEntriesTest, ACameraOnAnExternalDisplayTakesThatDisplaysSize)
{
    InitRenderingGLES(*device, GetParam() == 1 ? apiOpenGLES2 : apiOpenGLES3);
    SetDisplayDeviceGLES(device.get());
    // Cleared first, so that the seam found afterwards is the one InstallDisplayManager sets.
    Seam<CameraSeams>().getDisplaySize = nullptr;
    InstallDisplayManager();
    HostScreen mainScreen{320.0f, 240.0f, 1.0f, 1.0f, true};
    DisplayManager::Instance().registerScreen(&mainScreen);
    // A screen of 40 x 30 points at a scale of 2 has 80 x 60 native pixels, which is the size the
    // camera reports before a surface exists.
    HostConnectExternalScreen(1, 40.0f, 30.0f, 2.0f);
    Camera* camera = MakeCamera();
    camera->SetTargetDisplay(1);
    float width = 0.0f, height = 0.0f;
    // Asks the camera anew at each call; the display's state changes between the calls while the
    // camera itself is not touched.
    const auto viewportSize = [&] {
        const Rectf viewport = camera->GetScreenViewportRect();
        width = viewport.width;
        height = viewport.height;
    };
    viewportSize();
    EXPECT_EQ(width, 80.0f);
    EXPECT_EQ(height, 60.0f);
    EXPECT_EQ(DisplayManager::Instance().display(HostGetExternalScreen(1))->surfaceGLES(), nullptr)
        << "asking for the size makes no surface";

    int32_t surfaceWidth = 0, surfaceHeight = 0;
    TavixGetDisplaySurface(HostGetExternalScreen(1), &surfaceWidth, &surfaceHeight);
    viewportSize();
    EXPECT_EQ(width, float(surfaceWidth));
    EXPECT_EQ(height, float(surfaceHeight));

    // The camera still targets display 1, which is gone, and has to fall back instead of keeping
    // the last size it saw.
    HostDisconnectExternalScreen(1);
    viewportSize();
    EXPECT_NE(width, float(surfaceWidth)) << "a display that is gone: the screen manager's size";
    // TearDown resets the screen manager's seams but not these two, so the test takes them back
    // itself.
    Seam<CameraSeams>().getDisplaySize = nullptr;
    Seam<PlayerLoopServices>().getDisplayCount = nullptr;
}

TEST_P(RenderSurfaceEntriesTest, ADisconnectMovesCamerasOffTheDisplayBeforeItsObjectsGo)
{
    InitRenderingGLES(*device, GetParam() == 1 ? apiOpenGLES2 : apiOpenGLES3);
    SetDisplayDeviceGLES(device.get());
    HostScreen mainScreen{320.0f, 240.0f, 1.0f, 1.0f, true};
    HostScreen external{32.0f, 16.0f, 1.0f, 1.0f, false};
    DisplayManager& manager = DisplayManager::Instance();
    manager.registerScreen(&mainScreen);
    manager.screenDidConnect(&external);
    int32_t width = 0, height = 0;
    TavixGetDisplaySurface(&external, &width, &height);
    const TavixDisplaySurfaceGLES* surface = manager.display(&external)->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    // The addresses are copied while the surface exists. After the disconnect they are compared as
    // values and not read through, since the objects behind them are gone.
    RenderSurfaceBase* color = surface->engineColorBuffer;
    RenderSurfaceBase* depth = surface->engineDepthBuffer;
    Camera* camera = MakeCamera();
    camera->SetTargetBuffers(nullptr, 1, &color, depth, nullptr);
    // Done before the disconnect, which destroys the display's objects, so that the active targets
    // do not refer to them.
    device->GetTargets().SetActive(RenderTargetsGLES::kSlotDefault, false);

    manager.screenDidDisconnect(&external);
    EXPECT_NE(camera->GetTargetColorSurface(0), color);
    EXPECT_NE(camera->GetTargetDepthSurface(), depth);
    EXPECT_FALSE(TavixIsDisplayAvailable(&external));
    EXPECT_EQ(TavixGetDisplayCount(), 1);
    // Disconnecting twice is allowed: the second call finds no entry and leaves the count at 1.
    manager.screenDidDisconnect(&external);  // unknown now: nothing happens
    EXPECT_EQ(TavixGetDisplayCount(), 1);
}

// No main screen is registered here, so the display count is that of external screens alone.
// Connecting number 2 again replaces its connection: the count stays at 1, cameras let go of the
// old surface and the new connection starts without one.
TEST_P(RenderSurfaceEntriesTest, AScreenConnectedAgainDetachesCamerasFromItsOldSurface)
{
    InitRenderingGLES(*device, GetParam() == 1 ? apiOpenGLES2 : apiOpenGLES3);
    SetDisplayDeviceGLES(device.get());
    HostConnectExternalScreen(2, 32.0f, 16.0f, 1.0f);
    // Fetched once and used before and after the second connect, so the screen object for a number
    // has to stay the same across connections.
    HostScreen* screen = HostGetExternalScreen(2);
    int32_t width = 0, height = 0;
    TavixGetDisplaySurface(screen, &width, &height);
    const TavixDisplaySurfaceGLES* surface = DisplayManager::Instance().display(screen)->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    RenderSurfaceBase* color = surface->engineColorBuffer;
    Camera* camera = MakeCamera();
    camera->SetTargetBuffers(nullptr, 1, &color, surface->engineDepthBuffer, nullptr);
    device->GetTargets().SetActive(RenderTargetsGLES::kSlotDefault, false);

    HostConnectExternalScreen(2, 64.0f, 32.0f, 2.0f);
    EXPECT_NE(camera->GetTargetColorSurface(0), color) << "no camera keeps the destroyed surface";
    EXPECT_EQ(TavixGetDisplayCount(), 1) << "one connection for the screen";
    EXPECT_EQ(DisplayManager::Instance().display(screen)->surfaceGLES(), nullptr) << "a new connection, no surface yet";
    TavixGetDisplaySurface(screen, &width, &height);
    // The new connection has 64 x 32 points at a scale of 2, which gives 128 x 64 pixels. The old
    // surface was 32 x 16.
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);
    {
        LogCapture log;
        // Refusing the number leaves one message in the log and no new connection, as the
        // unchanged count below confirms.
        HostConnectExternalScreen(8, 10.0f, 10.0f, 1.0f);
        EXPECT_EQ(log.Messages().size(), 1u) << "screen 8 is refused";
    }
    EXPECT_EQ(TavixGetDisplayCount(), 1);
    HostDisconnectExternalScreen(2);
    EXPECT_EQ(TavixGetDisplayCount(), 0);
}

// Follows the main display from creation to destruction: its surface is the default target, a
// screenshot waits for permission and is then taken by present, and after the surface is destroyed
// the screen remains connected with nothing to present.
TEST_P(RenderSurfaceEntriesTest, TheMainDisplayIsTheMainScreensSurfaceAndItsPresentTakesAPendingScreenshot)
{
    ASSERT_TRUE(TavixCreateMainDisplaySurfaceGLES(*device, 64, 32));
    DisplayManager& manager = DisplayManager::Instance();
    ASSERT_NE(manager.mainDisplay(), nullptr);
    const TavixDisplaySurfaceGLES* surface = manager.mainDisplay()->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(TavixGetDisplayCount(), 1);
    EXPECT_EQ(TavixGetMainDisplayColorSurface(), surface->engineColorBuffer);
    EXPECT_EQ(TavixGetMainDisplayFramebufferGLES(), surface->screenFramebuffer) << "one sample at the screen's size";
    EXPECT_EQ(device->GetTargets().GetDefaultFramebuffer(), surface->screenFramebuffer);

    // The display table reads the main display through the host's seams.
    InstallDisplayManager();
    const DisplayInfo* info = GetDisplayInfo(0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 64);
    EXPECT_EQ(info->height, 32);
    EXPECT_EQ(GetDisplayInfo(1), nullptr);
    // These seams are global and not reset by TearDown. They are cleared right after the display
    // table has been read, as the rest of the test does not need them.
    Seam<PlatformQuerySeams>().getScreenCount = nullptr;
    Seam<PlatformQuerySeams>().fillDisplayInfo = nullptr;
    Seam<PlayerLoopServices>().getDisplayCount = nullptr;

    // A request waits until screenshots are enabled on the display, then the
    // next present captures it from what the frame left.
    Seam<ScreenshotSeams>().grabScreenshot = &TavixGrabMainDisplayGLES;
    // Fills the display with green, the content that both the stored screenshot and the direct
    // grab below take from it.
    TavixSetRenderTarget(*device, surface->engineColorBuffer, surface->engineDepthBuffer);
    device->GetTargets().Prepare();
    device->GetTargets().Clear(kGfxClearAll, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // The level is part of the name so that the two runs of this test do not share a file.
    const std::string path = testing::TempDir() + "main_display_" + std::to_string(GetParam()) + ".png";
    // Removes a file left by an earlier run, which could otherwise be read as if this run had
    // written it.
    std::remove(path.c_str());
    // The image is stored through the engine's file system.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    // The file system is global and may already exist. The test destroys it just in the case where
    // it made it.
    if (ownFileSystem)
        CreateFileSystem();
    ASSERT_TRUE(QueueScreenshot(path));
    // The display is presented, so the result is 1, but the queued screenshot stays pending until
    // screenshots are enabled.
    EXPECT_EQ(manager.present(), 1);
    EXPECT_TRUE(IsScreenshotRequested()) << "not enabled yet";
    TavixEnableMainDisplayScreenshots();
    EXPECT_EQ(manager.present(), 1);
    EXPECT_FALSE(IsScreenshotRequested());
    // The file is completed on another thread; reading it earlier could find it absent or cut
    // short.
    WaitForScreenshotThread();
    Seam<ScreenshotSeams>().grabScreenshot = nullptr;
    if (ownFileSystem)
        DestroyFileSystem();
    std::ifstream png(path, std::ios::binary);
    // A PNG file starts with 8 signature bytes, then 4 bytes of chunk length and 4 of chunk type.
    // Width and height follow as big-endian numbers at offsets 16 and 20, so 24 bytes are enough.
    // A width of 64 is stored as 0, 0, 0, 64.
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof(header));
    ASSERT_TRUE(png.good()) << path;
    EXPECT_EQ((header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]), 64);
    EXPECT_EQ((header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]), 32);
    std::remove(path.c_str());

    ScreenshotImage image;
    ASSERT_TRUE(TavixGrabMainDisplayGLES(1, image));
    EXPECT_EQ(std::vector<uint8_t>(image.rgba.begin(), image.rgba.begin() + 4), (Pixel{0, 255, 0, 255}));

    // The targets are left before the surface they use is destroyed.
    device->GetTargets().SetActive(RenderTargetsGLES::kSlotDefault, false);
    TavixDestroyMainDisplaySurfaceGLES(*device);
    EXPECT_EQ(TavixGetMainDisplayFramebufferGLES(), 0u);
    EXPECT_EQ(device->GetTargets().GetDefaultFramebuffer(), 0u) << "no longer the default target";
    EXPECT_EQ(TavixGetDisplayCount(), 1) << "the screen stays connected";
    // The screen is still counted as a display, but without a surface it adds nothing to the
    // number presented.
    EXPECT_EQ(manager.present(), 0);
}

// The window's pixels as the X server has them, RGBA with the top row first.
std::vector<uint8_t> ReadWindowPixels(void* window, int32_t width, int32_t height)
{
    // SDL reads the version field to learn which layout of the structure the caller was built
    // with, so it has to be filled in before the query.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    std::vector<uint8_t> rgba;
    // An empty result tells the caller that no pixels could be read; the callers check the size
    // before they look at the first pixel.
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) || info.subsystem != SDL_SYSWM_X11)
        return rgba;
    // Waits until the server has handled the requests sent so far, so the image holds what was
    // last drawn into the window.
    XSync(info.info.x11.display, False);
    // The requested rectangle has to lie inside a window that is on the screen, or the X server
    // answers with an error instead of an image.
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return rgba;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // Takes the pixel as 0xRRGGBB: a value of 0x0000FF becomes 0, 0, 255. Alpha is set to
            // 255 because the screen image carries none, which keeps the result comparable with
            // the grabbed RGBA image.
            const unsigned long pixel = XGetPixel(image, x, y);
            rgba.insert(rgba.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), 255});
        }
    // The image is allocated by Xlib and has to be freed here, after the last pixel was copied.
    XDestroyImage(image);
    return rgba;
}

// Without a display the test runs itself again under a virtual one.
bool RunUnderVirtualDisplay()
{
    // A result of false means that a display is there and the caller should run its body. True
    // means the work was done elsewhere or cannot be done, and the caller returns at once.
    if (HostHasDisplay())
        return false;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    char self[4096] = {};
    // The variable marks the inner run; without it, a virtual display that SDL cannot use would
    // start one process after another. readlink writes no terminating zero, so the buffer is
    // zeroed and one byte is held back.
    if (std::getenv("TAVIX_UNDER_XVFB") != nullptr || readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0)
        return true;
    if (!VirtualDisplay::IsInstalled())
    {
        std::printf("Xvfb is not installed: the window is not compared\n");
        return true;
    }
    // Its lifetime spans the inner run: the display has to stay up until system has returned.
    VirtualDisplay display;
    if (!display.Start())
    {
        ADD_FAILURE() << display.Error();
        return true;
    }
    // The process ID keeps runs that happen at the same time from writing to one output file.
    const std::string output = testing::TempDir() + "window_test_" + std::to_string(getpid()) + ".txt";
    // The filter names the suite and the test in full, including the level suffix, so the inner
    // process runs this one test. Both output streams go to the file, whose text becomes the
    // failure message.
    const std::string command = "DISPLAY=" + display.Name() + " TAVIX_UNDER_XVFB=1 '" + self + "' --gtest_filter='" +
                                test->test_suite_name() + "." + test->name() + "' >'" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(status, 0) << text.str();
    // The exit status alone is not enough. A filter that matches nothing, or a test that skips
    // itself, also ends with 0, but neither counts as one passed test.
    EXPECT_NE(text.str().find("[  PASSED  ] 1 test"), std::string::npos) << text.str();
    std::remove(output.c_str());
    return true;
}

TEST_P(RenderSurfaceEntriesTest, UnderAVirtualDisplayTheSplashIsInTheWindowUntilTheFirstFrame)
{
    if (RunUnderVirtualDisplay())
        return;
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tavix_splash_window_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string bundle = pattern;
    {
        // An image of 8 x 8 that is blue throughout: bytes 2 and 3 of each pixel, blue and alpha,
        // are 255. Scaling it to any window size keeps the colour.
        std::vector<uint8_t> blue(8 * 8 * 4, 0);
        for (size_t i = 0; i < blue.size(); i += 4)
            blue[i + 2] = blue[i + 3] = 255;
        dynamic_array<uint8_t> png(kMemTempAlloc);
        ASSERT_TRUE(EncodeImageToPNG(ImageReference(8, 8, 32, kTexFormatRGBA32, blue.data()), png));
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the splash looks for it.
        std::ofstream(bundle + "/LaunchImage.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                          std::streamsize(png.size()));
    }
    // The window is opened before the main display surface is created, so that the display's layer
    // can take it.
    ASSERT_TRUE(OpenHostWindow("splash test", 96, 64));
    SetDisplayDeviceGLES(device.get());
    InitRenderingGLES(*device, GetParam() == 1 ? apiOpenGLES2 : apiOpenGLES3);
    ASSERT_TRUE(TavixCreateMainDisplaySurfaceGLES(*device, 96, 64));

    SplashDevice phone;
    // The splash gets the same 96 x 64 as the window and the main display, so its image covers the
    // corner that is checked.
    phone.screenWidth = 96.0f;
    phone.screenHeight = 64.0f;
    phone.systemMajor = 9;
    SplashScreenController splash;
    splash.create(phone, 96.0f, 64.0f, 1.0f, bundle);
    ASSERT_EQ(SplashScreen::Instance()->imageName(), "LaunchImage");
    std::vector<uint8_t> window = ReadWindowPixels(GetHostMainWindow(), 96, 64);
    // The size check comes before the first pixel is used, since ReadWindowPixels returns an empty
    // vector when it fails.
    ASSERT_EQ(window.size(), 96u * 64u * 4u);
    EXPECT_EQ(std::vector<uint8_t>(window.begin(), window.begin() + 4), (Pixel{0, 0, 255, 255})) << "the splash";

    // The first frame takes the window's place; the splash goes with it.
    const TavixDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    // The frame is drawn into the engine's surfaces while the splash is still shown; the window
    // changes when present copies the frame into it.
    TavixSetRenderTarget(*device, surface->engineColorBuffer, surface->engineDepthBuffer);
    device->GetTargets().Prepare();
    device->GetTargets().Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Removed before the present, so that the copy is the last thing drawn into the window.
    RemoveSplashScreen();
    EXPECT_EQ(DisplayManager::Instance().present(), 1);
    window = ReadWindowPixels(GetHostMainWindow(), 96, 64);
    EXPECT_EQ(std::vector<uint8_t>(window.begin(), window.begin() + 4), (Pixel{255, 0, 0, 255})) << "the first frame";
    CloseHostWindow();
    std::filesystem::remove_all(bundle);
}

// Compares three views of one frame: the image grabbed from the display, the window as the X
// server holds it, and the colours that were drawn. After that an external screen goes through
// connect, draw, hide, show and disconnect.
TEST_P(RenderSurfaceEntriesTest, UnderAVirtualDisplayEachWindowShowsWhatItsScreenRenderbufferHolds)
{
    if (RunUnderVirtualDisplay())
        return;
    ASSERT_TRUE(OpenHostWindow("window test", 96, 64));
    SetDisplayDeviceGLES(device.get());
    InitRenderingGLES(*device, GetParam() == 1 ? apiOpenGLES2 : apiOpenGLES3);
    ASSERT_TRUE(TavixCreateMainDisplaySurfaceGLES(*device, 96, 64));
    const TavixDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    EXPECT_EQ(surface->layer->window, GetHostMainWindow());

    // Red, and green over the top-left quarter: rows reach the window the
    // right way up.
    TavixSetRenderTarget(*device, surface->engineColorBuffer, surface->engineDepthBuffer);
    device->GetTargets().Prepare();
    device->GetTargets().Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // GL counts rows from the bottom, so a box starting at y 32 with height 32 covers the upper
    // half of the 64 rows, and a width of 48 the left half of 96. Unequal quarters reveal a
    // flipped or mirrored copy, which one colour could not.
    api->glEnable(GL_SCISSOR_TEST);
    api->glScissor(0, 32, 48, 32);
    api->glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    api->glClear(GL_COLOR_BUFFER_BIT);
    // Switched off again because a scissor left on would also cut off later clears and copies.
    api->glDisable(GL_SCISSOR_TEST);

    ScreenshotImage image;
    // Taken before the present, so it shows what the renderbuffer held and can serve as the
    // reference for the window.
    ASSERT_TRUE(TavixGrabMainDisplayGLES(1, image)) << "what -screenshot writes";
    // The count is read first and compared as a difference, because earlier steps may already have
    // shown frames in the window.
    const uint32_t shown = GetHostWindowFrameCount();
    EXPECT_EQ(DisplayManager::Instance().present(), 1);
    EXPECT_EQ(GetHostWindowFrameCount(), shown + 1);
    EXPECT_EQ(eglGetCurrentContext(), context->GetContext()) << "the window's copy leaves the engine's context current";
    const std::vector<uint8_t> window = ReadWindowPixels(GetHostMainWindow(), 96, 64);
    // Equal sizes are needed for the byte comparison below, which indexes both images with one
    // counter.
    ASSERT_EQ(window.size(), image.rgba.size());
    // The image has its top row first: the first pixel is the green upper left corner and the last
    // one the red lower right.
    EXPECT_EQ(std::vector<uint8_t>(image.rgba.begin(), image.rgba.begin() + 4), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(image.rgba.end() - 4, image.rgba.end()), (Pixel{255, 0, 0, 255}));
    size_t different = 0;
    for (size_t i = 0; i < window.size(); ++i)
        different += window[i] != image.rgba[i];
    EXPECT_EQ(different, 0u) << "the window differs from the read-back image";

    // An external screen from an input line gets its own window when the
    // engine asks for its surface; hiding it keeps frames out of it.
    HostInputEvent connect;
    // In a screen event the finger field holds the number of the screen, and the values hold
    // width, height and scale. This one connects screen 3 with 40 x 30 points at a scale of 1.
    connect.kind = kHostEventScreen;
    connect.action = kHostActionConnect;
    connect.finger = 3;
    connect.values[0] = 40.0;
    connect.values[1] = 30.0;
    connect.values[2] = 1.0;
    ApplyHostPlayerInput(connect);
    HostScreen* external = HostGetExternalScreen(3);
    int32_t width = 0, height = 0;
    // This request makes the view, and with it the window; the checks on the layer below depend on
    // it.
    TavixGetDisplaySurface(external, &width, &height);
    DisplayConnection* display = DisplayManager::Instance().display(external);
    ASSERT_NE(display, nullptr);
    void* externalWindow = display->layer().window;
    ASSERT_NE(externalWindow, nullptr);
    EXPECT_TRUE(display->layer().shown);
    const TavixDisplaySurfaceGLES* externalSurface = display->surfaceGLES();
    ASSERT_NE(externalSurface, nullptr);
    TavixSetRenderTarget(*device, externalSurface->engineColorBuffer, externalSurface->engineDepthBuffer);
    device->GetTargets().Prepare();
    device->GetTargets().Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    // One for the main display and one for the external screen.
    EXPECT_EQ(DisplayManager::Instance().present(), 2);
    const std::vector<uint8_t> externalPixels = ReadWindowPixels(externalWindow, 40, 30);
    ASSERT_EQ(externalPixels.size(), 40u * 30u * 4u);
    EXPECT_EQ(std::vector<uint8_t>(externalPixels.begin(), externalPixels.begin() + 4), (Pixel{0, 0, 255, 255}));
    // Hiding keeps the window and changes its visibility, so the same SDL window can be asked
    // before and after.
    display->shouldShowWindow(false);
    EXPECT_NE(SDL_GetWindowFlags(static_cast<SDL_Window*>(externalWindow)) & SDL_WINDOW_HIDDEN, 0u);
    display->shouldShowWindow(true);
    EXPECT_EQ(SDL_GetWindowFlags(static_cast<SDL_Window*>(externalWindow)) & SDL_WINDOW_HIDDEN, 0u);

    // The disconnect destroys the external display's surfaces, which are still the active targets
    // from the blue clear above.
    device->GetTargets().SetActive(RenderTargetsGLES::kSlotDefault, false);
    // Copied from the connect event so that the screen number is the same; the action is what
    // makes it a disconnect.
    HostInputEvent disconnect = connect;
    disconnect.action = kHostActionDisconnect;
    ApplyHostPlayerInput(disconnect);
    EXPECT_FALSE(TavixIsDisplayAvailable(external));
    CloseHostWindow();
}

// The generated names, Level1 and Level2, become part of the test's full name.
// RunUnderVirtualDisplay passes that name as the filter, so they have to be unique and made of
// characters that googletest accepts.
INSTANTIATE_TEST_SUITE_P(Levels, RenderSurfaceEntriesTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "Level" + std::to_string(info.param);
                         });
}
