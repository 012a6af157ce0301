// The device's life (initialisation, frames, contexts) and its render state
// on Mesa, GL calls seen through the call recorder.
#include <string>

#include <EGL/egl.h>
#include <vector>

#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/GfxDevice/opengles/device/DeviceTestSupport.h"
#include "tests/GfxDevice/opengles/support/GLCallFormat.h"
#include "tests/GfxDevice/opengles/support/GLCallRecorderGLES.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Only the write mask varies between calls, so two results with the same mask are equal
// descriptions and two with different masks differ in nothing else. The tests on sharing and on
// minimal GL calls rest on this.
GfxBlendState AlphaBlend(uint32_t writeMask)
{
    GfxBlendState blend;
    blend.renderTargetWriteMask = writeMask;
    blend.srcBlend = 5;  // source alpha
    blend.dstBlend = 10; // one minus source alpha
    return blend;
}
}

TEST(DeviceGLESLife, InitialisationWithoutAShellContextFailsLoggedAndMakesNoGLCall)
{
    LogCapture log;
    // The switch belongs to the test shell, not to a device, so it is put back straight after the
    // creation attempt. Later tests would otherwise find no context either.
    SetTestShellContextAvailableGLES(false);
    GfxDeviceGLES* device = CreateTestDeviceGLES(GetDeviceTestLevel());
    SetTestShellContextAvailableGLES(true);
    EXPECT_EQ(device, nullptr);
    EXPECT_TRUE(log.Contains("OpenGL ES: the application shell has no GL context; the device cannot be initialised."));
    // Creation logs an "OPENGL LOG" line once it gets going, so a count of zero shows that it
    // stopped early.
    EXPECT_EQ(log.Count("OPENGL LOG"), 0) << "nothing past the context check ran";
}

TEST_F(DeviceGLESTest, InitialisationNamesTheDeviceAndItsRendererFollowsTheLevel)
{
    // The fixture has already made a device, whose creation message came before this capture. It
    // is destroyed and made again to get the message into the log, and the new one goes into the
    // same member so that the fixture's helpers work on it.
    DestroyTestDeviceGLES(device);
    LogCapture log;
    device = CreateTestDeviceGLES(level);
    ASSERT_NE(device, nullptr);
    const GraphicsCaps& caps = Api().GetCaps();
    // The version comes from the caps, not from a constant, so the check holds for whatever
    // context was obtained: 3 and 2 would require "Creating OpenGL ES 3.2 graphics device".
    EXPECT_EQ(log.Count("OPENGL LOG: Creating OpenGL ES " + std::to_string(caps.majorVersion) + "." +
                        std::to_string(caps.minorVersion) + " graphics device\n"),
              1);
    EXPECT_EQ(device->GetRenderer(), level == 1 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x);
    EXPECT_EQ(device->GetDeviceLevel(), level);
    EXPECT_TRUE(device->IsDeviceReady());
    EXPECT_EQ(GetRealGfxDeviceGLES(), device);
    EXPECT_EQ(g_DeviceStateGLES, &State());
}

// The front face is counter-clockwise exactly when the two flags differ: each one flips the
// winding, and both together cancel out. With neither set it is clockwise.
TEST_F(DeviceGLESTest, FrontFaceFollowsUserBackfaceAndOddNegativeScaleAcrossInvalidation)
{
    const struct
    {
        bool userBackface;
        bool oddNegativeScale;
        GLint frontFace;
    } cases[] = {
        {true, false, GL_CCW},
        {true, true, GL_CW},
        {false, true, GL_CCW},
        {false, false, GL_CW},
    };
    for (const auto& c : cases)
    {
        device->SetUserBackfaceMode(c.userBackface);
        device->SetOddNegativeScale(c.oddNegativeScale);
        GLCallRecorderGLES recorder(Api());
        device->InvalidateState();
        // Only the last glFrontFace of the invalidation decides the final state, so earlier ones
        // are allowed. The query after it confirms that GL holds the same value.
        EXPECT_EQ(recorder.CallsStartingWith("glFrontFace(").back(), FormatGLCall("glFrontFace", GLenum(c.frontFace)));
        EXPECT_EQ(GetInteger(GL_FRONT_FACE), c.frontFace) << c.userBackface << c.oddNegativeScale;
    }
}

// From both flags false, the first call flips the winding to counter-clockwise. The second repeats
// the value and the third sets a flag that is already false, so neither may reach GL.
TEST_F(DeviceGLESTest, FrontFaceChangesOnlyWhenAFlagChanges)
{
    GLCallRecorderGLES recorder(Api());
    device->SetOddNegativeScale(true);
    device->SetOddNegativeScale(true);
    device->SetUserBackfaceMode(false);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{FormatGLCall("glFrontFace", GLenum(GL_CCW))}));
}

TEST_F(DeviceGLESTest, EqualDescriptionsGiveOneObjectAndAZeroWriteMaskBindsTheNoColorWriteState)
{
    // State objects are compared by address: the device looks a description up by its contents and
    // hands back the existing object. Masks 15 and 7 must therefore give two objects.
    EXPECT_EQ(device->CreateBlendState(AlphaBlend(15)), device->CreateBlendState(AlphaBlend(15)));
    EXPECT_NE(device->CreateBlendState(AlphaBlend(15)), device->CreateBlendState(AlphaBlend(7)));
    GfxDepthState depth;
    EXPECT_EQ(device->CreateDepthState(depth), device->CreateDepthState(depth));

    GLCallRecorderGLES recorder(Api());
    // The alpha blend factors of this description are dropped, because a mask of zero makes the
    // device bind its shared state instead. That is why no glEnable or glBlendFuncSeparate shows
    // up next to the colour mask.
    device->SetBlendState(device->CreateBlendState(AlphaBlend(0)));
    EXPECT_EQ(State().blendState, State().noColorWriteBlendState);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"glColorMask(0x0, 0x0, 0x0, 0x0)"}))
        << "the no-colour-write state does not blend";
}

TEST_F(DeviceGLESTest, BlendStatesDifferingOnlyInWriteMaskIssueOnlyTheColorMask)
{
    device->SetBlendState(device->CreateBlendState(AlphaBlend(15)));
    GLCallRecorderGLES recorder(Api());
    // Mask 14 is binary 1110 and gives red, green and blue on with alpha off, so the lowest bit is
    // alpha. Blending and its factors match the state bound before recording began, and the second
    // identical call adds nothing.
    device->SetBlendState(device->CreateBlendState(AlphaBlend(14)));
    device->SetBlendState(device->CreateBlendState(AlphaBlend(14)));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"glColorMask(0x1, 0x1, 0x1, 0x0)"}));
}

TEST_F(DeviceGLESTest, BlendingOffAfterOnIsOneDisable)
{
    device->SetBlendState(device->CreateBlendState(AlphaBlend(15)));
    EXPECT_EQ(GetInteger(GL_BLEND), GL_TRUE);
    GLint source = 0;
    Api().glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA);

    GLCallRecorderGLES recorder(Api());
    device->SetBlendState(device->CreateBlendState(GfxBlendState()));
    // 0xBE2 is GL_BLEND. Factors and equations have no effect while blending is off, so they are
    // not written.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"glDisable(0xBE2)"}));
    EXPECT_EQ(GetInteger(GL_BLEND), GL_FALSE);
}

TEST_F(DeviceGLESTest, BlendEquationsAreSetOnlyWhenTheyChangeOrBlendingStarts)
{
    GfxBlendState subtract = AlphaBlend(15);
    // Operation 1 becomes GL_FUNC_SUBTRACT, 0x800A, for colour and alpha alike.
    subtract.blendOp = subtract.blendOpAlpha = 1;  // subtract
    GLCallRecorderGLES recorder(Api());
    device->SetBlendState(device->CreateBlendState(subtract));
    EXPECT_EQ(recorder.Count("glBlendEquationSeparate(0x800A, 0x800A)"), 1);
    recorder.Clear();
    GfxBlendState other = subtract;
    other.dstBlend = 1;
    device->SetBlendState(device->CreateBlendState(other));
    // The prefix also matches glBlendEquationSeparate, so neither form of the call may appear.
    // Only the changed destination factor is sent.
    EXPECT_EQ(recorder.CallsStartingWith("glBlendEquation").size(), 0u) << "equations unchanged";
    EXPECT_EQ(recorder.CallsStartingWith("glBlendFuncSeparate").size(), 1u);
}

TEST_F(DeviceGLESTest, DepthStateTurnsTheTestOnAndOffAndWritesTheMaskOnlyWhenItChanges)
{
    GfxDepthState lessEqual;
    lessEqual.depthFunc = 4;
    lessEqual.depthWrite = 1;
    GLCallRecorderGLES recorder(Api());
    device->SetDepthState(device->CreateDepthState(lessEqual));
    // 0xB71 is GL_DEPTH_TEST and 0x203 is GL_LEQUAL, which is what function 4 maps to.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"glEnable(0xB71)", "glDepthFunc(0x203)", "glDepthMask(0x1)"}));
    recorder.Clear();
    GfxDepthState off = lessEqual;
    // Function 0 means no depth test. The comparison and the write mask are left as they were in
    // GL, so a single glDisable is enough.
    off.depthFunc = 0;
    device->SetDepthState(device->CreateDepthState(off));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"glDisable(0xB71)"}));
}

TEST_F(DeviceGLESTest, ADepthSurfaceWithoutStorageKeepsTheDepthTestOff)
{
    // The display's depth surface (the default target is active) without storage.
    RenderSurfaceGLES color = {};
    RenderSurfaceGLES depth = {};
    depth.flags = kSurfaceCreateNeverUsed;
    device->SetBackBufferColorDepthSurface(&color, &depth);
    // The device looks at the active depth surface when it binds a depth state, so the test is
    // only meaningful if the display's surface is the active one.
    ASSERT_EQ(device->GetActiveRenderDepthSurface().object, device->GetBackBufferDepthSurface().object);
    GfxDepthState lessEqual;
    lessEqual.depthFunc = 4;
    device->SetDepthState(device->CreateDepthState(lessEqual));
    // The device swaps the requested state for its disabled one, so the tracked state and GL agree
    // that there is no depth test.
    EXPECT_EQ(State().depthState, State().disabledDepthState);
    EXPECT_EQ(GetInteger(GL_DEPTH_TEST), GL_FALSE);
}

TEST_F(DeviceGLESTest, GlobalDepthBiasIsAddedAndItsIntegerPartBecomesTheUnits)
{
    device->SetGlobalDepthBias(0.5f, 0.25f);
    GfxRasterState raster;
    raster.depthBias = 1;
    GLCallRecorderGLES recorder(Api());
    device->SetRasterState(device->CreateRasterState(raster));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"glPolygonOffset(0.25, 1)", "glEnable(0x8037)"}));
    EXPECT_EQ(State().rasterState->sourceState.depthBias, 1);

    // Without the global bias the same state binds its own values again.
    device->SetGlobalDepthBias(0.0f, 0.0f);
    recorder.Clear();
    device->SetRasterState(device->CreateRasterState(raster));
    device->SetRasterState(device->CreateRasterState(raster));
    // The offset stays enabled from before, so only its values are sent. The second call finds the
    // same state bound and sends nothing.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"glPolygonOffset(0, 1)"}));
}

TEST_F(DeviceGLESTest, ForcedCullModeOverridesTheBoundStateUntilItIsCleared)
{
    GfxRasterState front;
    front.cullMode = kCullFront;
    device->SetRasterState(device->CreateRasterState(front));
    EXPECT_EQ(GetInteger(GL_CULL_FACE_MODE), GL_FRONT);
    device->SetForceCullMode(kCullOff);
    EXPECT_EQ(GetInteger(GL_CULL_FACE), GL_FALSE);
    // kCullUnknown lifts the override. The device has to remember the state last asked for, since
    // the one bound at this point is the variant with culling off.
    device->SetForceCullMode(kCullUnknown);
    EXPECT_EQ(GetInteger(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(GetInteger(GL_CULL_FACE_MODE), GL_FRONT) << "the state asked for, not the forced variant";
}

// glClear obeys the colour, depth and stencil write masks, so the states bound first would block
// or limit each part of the clear: no colour, no depth and only the low four stencil bits. The
// device must bind variants with full masks before it clears.
TEST_F(DeviceGLESTest, ClearWithStateOverrideWritesEverythingItClearsAndKeepsTheVariantsBound)
{
    device->SetBlendState(device->CreateBlendState(AlphaBlend(0)));
    GfxDepthState noWrite;
    noWrite.depthWrite = 0;
    device->SetDepthState(device->CreateDepthState(noWrite));
    GfxStencilState stencil;
    stencil.writeMask = 0x0F;
    device->SetStencilState(device->CreateStencilState(stencil), 3);

    GLCallRecorderGLES recorder(Api());
    device->ClearWithStateOverride(true, true, true, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 7, 0.5f);
    EXPECT_EQ(recorder.Count("glColorMask(0x1, 0x1, 0x1, 0x1)"), 1);
    EXPECT_EQ(recorder.Count("glDepthMask(0x1)"), 1);
    EXPECT_EQ(recorder.Count("glStencilMask(0xFF)"), 1);
    // 0x4500 is the colour bit 0x4000, the stencil bit 0x400 and the depth bit 0x100 in one call.
    EXPECT_EQ(recorder.Count("glClear(0x4500)"), 1);
    EXPECT_EQ(State().blendState->sourceState.renderTargetWriteMask, 15u);
    EXPECT_EQ(State().depthState->sourceState.depthWrite, 1);
    EXPECT_EQ(State().stencilState->sourceState.writeMask, 0xFF);
    // The reference set with the stencil state survives; the 7 passed to the clear does not
    // replace it.
    EXPECT_EQ(State().stencilRef, 3);
}

TEST_F(DeviceGLESTest, ScissorIsEnabledOnceAndViewportAndScissorReadBack)
{
    GLCallRecorderGLES recorder(Api());
    device->SetScissorRect(RectInt(1, 2, 3, 4));
    device->SetScissorRect(RectInt(5, 6, 7, 8));
    // 0xC11 is GL_SCISSOR_TEST. The second rectangle changes the values only, and a repeated
    // DisableScissor is likewise dropped.
    EXPECT_EQ(recorder.Count("glEnable(0xC11)"), 1);
    EXPECT_TRUE(device->IsScissorEnabled());
    EXPECT_EQ(device->GetScissorRect(), RectInt(5, 6, 7, 8));
    device->DisableScissor();
    device->DisableScissor();
    EXPECT_EQ(recorder.Count("glDisable(0xC11)"), 1);
    device->SetViewport(RectInt(0, 0, 32, 16));
    EXPECT_EQ(device->GetViewport(), RectInt(0, 0, 32, 16));
}

TEST_F(DeviceGLESTest, InvalidationForgetsTheBoundStatesAndAFrameEndsWithAPresent)
{
    device->SetBlendState(device->CreateBlendState(AlphaBlend(15)));
    device->InvalidateState();
    EXPECT_EQ(State().blendState, State().defaultBlendState);
    EXPECT_EQ(GetInteger(GL_BLEND), GL_FALSE);

    // The count is compared with one taken just before the frame, so presents made earlier do not
    // matter.
    const uint32_t presents = GetTestShellPresentCountGLES();
    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    device->PresentFrame();
    EXPECT_EQ(GetTestShellPresentCountGLES(), presents + 1);
}

TEST_F(DeviceGLESTest, BeginFrameMakesTheDefaultTargetActiveWithDontCareLoads)
{
    RenderTargetsGLES& targets = device->GetTargets();
    RenderSurfaceGLES offscreen = {};
    offscreen.width = offscreen.height = 8;
    offscreen.samples = 1;
    offscreen.colorSurface = 1;
    RenderTargetSetupGLES other;
    // The setup keeps the surface's address, so the local surface must outlive its time as the
    // active target. BeginFrame below replaces it before the test returns.
    other.Init(&offscreen, nullptr);
    targets.SetActiveSetup(other);
    ASSERT_EQ(targets.GetActiveSetup().color[0], &offscreen);

    device->BeginFrame();
    const RenderTargetSetupGLES& active = targets.GetActiveSetup();
    EXPECT_EQ(active.color[0], device->GetBackBufferColorSurface().object);
    EXPECT_EQ(active.depth, device->GetBackBufferDepthSurface().object);
    EXPECT_EQ(active.colorLoadAction, kLoadActionDontCare);
    EXPECT_EQ(active.depthLoadAction, kLoadActionDontCare);
    // The load action has to reach the surfaces as well as the setup, so both are checked.
    EXPECT_EQ(active.color[0]->loadAction, kLoadActionDontCare);
    EXPECT_EQ(active.depth->loadAction, kLoadActionDontCare);
    EXPECT_EQ(targets.GetPendingFramebuffer(), device->GetDefaultFramebuffer());
    device->EndFrame();
}

// EGL's current context belongs to the calling thread. Releasing must leave this thread with none,
// and acquiring must bring back the same context, not a new one.
TEST_F(DeviceGLESTest, ThreadOwnershipReleasesAndRetakesTheMainContext)
{
    const EGLContext main = eglGetCurrentContext();
    ASSERT_NE(main, EGL_NO_CONTEXT);
    device->ReleaseThreadOwnership();
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    device->AcquireThreadOwnership();
    EXPECT_EQ(eglGetCurrentContext(), main);
}

TEST_F(DeviceGLESTest, InvalidStateRecoveryFollowsTheShellsContextCheck)
{
    // The first argument says whether the context is usable, and HandleInvalidState returns it.
    // The second says whether it was recreated, which triggers the rebuild.
    SetTestShellContextCheckGLES(false, false);
    EXPECT_FALSE(device->HandleInvalidState());

    // A recreated context: every GL object is made again, the display is the
    // default target again and frames go on.
    LogCapture log;
    SetTestShellContextCheckGLES(true, true);
    // A state other than the default is bound first, so that the reset done by the recovery can be
    // seen.
    device->SetBlendState(device->CreateBlendState(AlphaBlend(15)));
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_TRUE(log.Contains("Cannot reload shaders on this platform"));
    EXPECT_EQ(State().blendState, State().defaultBlendState);
    EXPECT_EQ(device->GetTargets().GetActiveSetup().color[0], device->GetBackBufferColorSurface().object);
    device->BeginFrame();
    device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    device->EndFrame();
    // A usable context that was not recreated also counts as success.
    SetTestShellContextCheckGLES(true, false);
    EXPECT_TRUE(device->HandleInvalidState());
}
