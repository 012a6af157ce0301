// Render targets, surfaces and resolves against a scripted driver: the
// framebuffer cache and its attachments, load and store actions with forced
// vendor rules, deletion across contexts, the level-1 Apple resolve, the
// blitter's refusal of a failed program, refused formats and read-backs.
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureCopyGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureResolveGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tests/GfxDevice/opengles/ScriptedApiFixture.h"
#include "tests/GfxDevice/opengles/support/GLCallFormat.h"
#include "tests/GfxDevice/opengles/support/TargetDeviceGLES.h"
#include "tests/Support/LogCapture.h"

namespace
{
using Calls = std::vector<std::string>;

// A GL entry point is a plain function pointer with no place for user data, so the captured list
// has to be a global. It lives on between tests; each one clears it before the step it looks at.
std::vector<GLenum> s_Invalidated;
// Replaces the list on each call, so a test sees the attachments of the latest call.
void GL_APIENTRY CaptureInvalidate(GLenum, GLsizei count, const GLenum* attachments)
{
    s_Invalidated.assign(attachments, attachments + count);
}

// Builds the log text of one whole call, closing bracket included, so that Count with it as a
// prefix matches exactly that call. The casts matter: the log writes a GLenum in hex, as in
// glGenerateMipmap(0xDE1), and a GLint in decimal, while the GL macros on their own are plain
// ints.
std::string FramebufferRenderbuffer(GLenum attachment, GLuint renderbuffer)
{
    return FormatGLCall("glFramebufferRenderbuffer", GLenum(GL_DRAW_FRAMEBUFFER), attachment, GLenum(GL_RENDERBUFFER),
                        renderbuffer);
}
// The mip level is part of the text, so a texture attached at the wrong level is not counted.
std::string FramebufferTexture(GLenum attachment, GLuint texture, GLint level)
{
    return FormatGLCall("glFramebufferTexture2D", GLenum(GL_DRAW_FRAMEBUFFER), attachment, GLenum(GL_TEXTURE_2D),
                        texture, level);
}
}

// Joins the scripted driver of the base fixture to a device under test. A test adjusts caps, calls
// StartDevice, makes surfaces with NewSurface, clears the driver's call log and then checks which
// calls one step adds. The records from NewSurface belong to the fixture and go back to the device
// in the destructor body, which runs while the device member is still alive.
class RenderTargetsGLESTest : public ScriptedStateFixture
{
protected:
    RenderTargetsGLESTest()
    {
        CreateNativeTextureMaps();
        // A common starting point for the tests. Those that need other capabilities change them
        // before StartDevice if the start or the surface creation depends on them.
        caps.hasMipLevelRendering = true;
        caps.hasStencil = true;
        caps.gles.hasPackedDepthStencil = true;
        caps.gles.maxSamples = 4;
        // Shader compiles and links succeed by default; the blitter test turns each off in turn.
        driver.parameters[GL_COMPILE_STATUS] = 1;
        driver.parameters[GL_LINK_STATUS] = 1;
    }
    ~RenderTargetsGLESTest() override
    {
        // This frees the records. DestroySurface leaves a record readable, so a surface that a
        // test has destroyed is still returned here.
        for (RenderSurfaceGLES* surface : m_Surfaces)
            device.DeallocRenderSurface(surface);
    }

    void StartDevice(int32_t level = 2)
    {
        Start(level);
        device.Start();
        // Drops the start-up calls, so counts begin with what the test itself does.
        driver.calls.clear();
    }

    // A render-texture colour surface (texture, storage made) or, with
    // texture ID 0, a renderbuffer surface.
    RenderSurfaceGLES* NewSurface(bool color, TextureID texture, FormatGLES format, int32_t width = 16,
                                  int32_t height = 16, int32_t samples = 1)
    {
        RenderSurfaceGLES* surface = ToSurfaceGLES(device.AllocRenderSurface(color));
        // Recorded before its storage is made, so the record is returned even when the format is
        // refused.
        m_Surfaces.push_back(surface);
        // The create functions below read the texture ID, size, samples and dimension from the
        // record, so these must be filled in first.
        surface->textureID = texture;
        surface->width = width;
        surface->height = height;
        surface->depth = 1;
        surface->samples = samples;
        surface->dim = kTexDim2D;
        if (color)
            CreateColorSurfaceGLES(device, *surface, format);
        else
            CreateDepthSurfaceGLES(device, *surface, format);
        return surface;
    }

    // Makes a setup with one colour surface; a test that wants more adds them and raises
    // colorCount itself.
    RenderTargetSetupGLES TargetSetup(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int32_t mip = 0)
    {
        RenderTargetSetupGLES setup;
        setup.Init(color, depth);
        setup.mipLevel = mip;
        return setup;
    }

    // Matches by prefix, so "glDraw" counts every kind of draw call and a fully formatted call
    // counts just that one. The count covers everything since the log was last cleared.
    int Count(const char* prefix) const { return int(driver.CallsStartingWith(prefix).size()); }
    // Asks the device each time because the answer changes with the current context. A test that
    // switches contexts must hold on to the reference if it wants the earlier one.
    RenderTargetsGLES& Targets() { return device.GetTargets(); }

    TargetDeviceGLES device{api};

private:
    std::vector<RenderSurfaceGLES*> m_Surfaces;
};

// The cache compares what is attached, not the address of the surface record.
TEST_F(RenderTargetsGLESTest, EqualAttachmentsShareOneFramebuffer)
{
    StartDevice();
    RenderSurfaceGLES* color = NewSurface(true, 101, kFormatRGBA8GLES);
    RenderSurfaceGLES* other = NewSurface(true, 102, kFormatRGBA8GLES);
    driver.calls.clear();

    const GLuint first = Targets().GetFramebuffer(TargetSetup(color, nullptr));
    Targets().SetActiveSetup(TargetSetup(color, nullptr));
    // Binding the setup must reuse the framebuffer of the lookup above, which is why the count
    // below is still one.
    Targets().Prepare();
    RenderSurfaceGLES copy = *color;  // another record of the same texture
    EXPECT_EQ(Targets().GetFramebuffer(TargetSetup(&copy, nullptr)), first);
    EXPECT_EQ(Count("glGenFramebuffers"), 1) << driver.calls.size();
    EXPECT_NE(Targets().GetFramebuffer(TargetSetup(other, nullptr)), first);
    EXPECT_EQ(Count("glGenFramebuffers"), 2);

    // A setup whose only colour surface has no storage is the depth-only one.
    RenderSurfaceGLES* depth = NewSurface(false, 0, kFormatDepth24GLES);
    RenderSurfaceGLES unused = *other;
    // The copy still carries the texture ID of the other surface. The flag alone must take it out
    // of the setup, leaving the depth surface as the sole attachment.
    unused.flags |= kSurfaceCreateNeverUsed;
    EXPECT_EQ(Targets().GetFramebuffer(TargetSetup(&unused, depth)), Targets().GetDepthFramebuffer(depth));
}

// Both rounds ask for mip level 2. Without the capability the texture is attached at level 0 with
// one warning; with it, level 2 is attached silently.
TEST_F(RenderTargetsGLESTest, MipLevelsOtherThanZeroNeedMipRendering)
{
    struct Case
    {
        bool mipRendering;
        GLint attachedLevel;
        int warnings;
    };
    for (const Case& c : {Case{false, 0, 1}, Case{true, 2, 0}})
    {
        caps.hasMipLevelRendering = c.mipRendering;
        StartDevice();
        // The two rounds get texture IDs 110 and 112, so the second cannot be answered from a
        // framebuffer cached for the first.
        RenderSurfaceGLES* color = NewSurface(true, 110 + c.attachedLevel, kFormatRGBA8GLES, 64, 64);
        driver.calls.clear();
        LogCapture log;
        Targets().GetFramebuffer(TargetSetup(color, nullptr, 2));
        EXPECT_EQ(log.CountMessages("Warning: Rendering to mipmap levels other than zero is not supported on this device"),
                  c.warnings);
        EXPECT_EQ(Count(FramebufferTexture(GL_COLOR_ATTACHMENT0, GetTextureNameGLES(color->textureID),
                                           c.attachedLevel).c_str()),
                  1)
            << c.mipRendering;
    }
}

// The stencil attachment follows from the depth surface: a packed format uses the same
// renderbuffer for both, a 16-bit depth attaches 0, and a separate stencil renderbuffer takes
// precedence over the packed one.
TEST_F(RenderTargetsGLESTest, DepthAndStencilAttachments)
{
    StartDevice();
    RenderSurfaceGLES* color = NewSurface(true, 120, kFormatRGBA8GLES);
    RenderSurfaceGLES* packed = NewSurface(false, 0, kFormatDepth24GLES);
    RenderSurfaceGLES* depth16 = NewSurface(false, 0, kFormatDepth16GLES);
    RenderSurfaceGLES* separate = NewSurface(false, 0, kFormatDepth24GLES);
    // Set by hand, because with packed depth-stencil available the creation does not make a
    // separate stencil renderbuffer.
    separate->stencilRenderbuffer = 77;

    struct Case
    {
        RenderSurfaceGLES* depth;
        GLuint stencil;
    };
    for (const Case& c : {Case{packed, packed->renderbuffer}, Case{depth16, 0}, Case{separate, 77}})
    {
        driver.calls.clear();
        Targets().GetFramebuffer(TargetSetup(color, c.depth));
        EXPECT_EQ(Count(FramebufferRenderbuffer(GL_DEPTH_ATTACHMENT, c.depth->renderbuffer).c_str()), 1);
        EXPECT_EQ(Count(FramebufferRenderbuffer(GL_STENCIL_ATTACHMENT, c.stencil).c_str()), 1)
            << "depth renderbuffer " << c.depth->renderbuffer;
    }

    // A packed depth texture on a driver with depth-stencil textures.
    caps.hasDepthStencilTexture = true;
    // Created after the capability was switched on, and with a texture ID, so both attachments
    // must name the texture instead of a renderbuffer.
    RenderSurfaceGLES* texture = NewSurface(false, 121, kFormatDepth24GLES);
    driver.calls.clear();
    Targets().GetFramebuffer(TargetSetup(color, texture));
    const GLuint name = GetTextureNameGLES(121);
    EXPECT_EQ(Count(FramebufferTexture(GL_DEPTH_ATTACHMENT, name, 0).c_str()), 1);
    EXPECT_EQ(Count(FramebufferTexture(GL_STENCIL_ATTACHMENT, name, 0).c_str()), 1);
}

// The packed format is off while stencil for render targets is on, so a format with stencil needs
// two renderbuffers. The 16-bit format has no stencil and must not get a second one.
TEST_F(RenderTargetsGLESTest, DepthWithStencilGetsItsOwnStencilRenderbufferWithoutPacking)
{
    caps.gles.hasPackedDepthStencil = false;
    caps.hasRenderTargetStencil = true;
    StartDevice();
    RenderSurfaceGLES* depth = NewSurface(false, 0, kFormatDepth24GLES);
    EXPECT_NE(depth->stencilRenderbuffer, 0u);
    EXPECT_NE(depth->stencilRenderbuffer, depth->renderbuffer);
    RenderSurfaceGLES* depth16 = NewSurface(false, 0, kFormatDepth16GLES);
    EXPECT_EQ(depth16->stencilRenderbuffer, 0u);
}

TEST_F(RenderTargetsGLESTest, DestroyingTheActiveTargetSwitchesToTheDefaultOne)
{
    StartDevice();
    RenderSurfaceGLES* defaultColor = nullptr;
    RenderSurfaceGLES* defaultDepth = nullptr;
    // The two null pointers are filled in by this call with the default surfaces, which the checks
    // below compare against. Framebuffer 5 stands for the one supplied from outside.
    Targets().SetDefaultTarget(defaultColor, defaultDepth, 5);
    RenderSurfaceGLES* color = NewSurface(true, 130, kFormatRGBA8GLES);
    RenderSurfaceGLES* depth = NewSurface(false, 0, kFormatDepth24GLES);
    Targets().SetActiveSetup(TargetSetup(color, depth));
    Targets().Prepare();
    const GLuint framebuffer = api.GetFramebufferBinding(0);
    // If the target already used framebuffer 5, the later check for 5 would prove nothing.
    ASSERT_NE(framebuffer, 5u);
    // Kept because destroying the surface sets the field in the record to 0.
    const GLuint renderbuffer = depth->renderbuffer;
    device.ClearLog();
    driver.calls.clear();

    LogCapture log;
    Targets().DestroySurface(color, &device.GetContextStates());
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"RenderTexture warning: Destroying active render texture. Switching to main context."});
    // The active setup is what was asked for and the bound setup is what GL was last given. Both
    // must move to the default target, or one of them would still point to the destroyed surface.
    EXPECT_EQ(Targets().GetActiveSetup().color[0], defaultColor);
    EXPECT_EQ(Targets().GetBoundSetup().color[0], defaultColor);
    EXPECT_EQ(api.GetFramebufferBinding(0), 5u);
    EXPECT_EQ(Count("glDeleteFramebuffers"), 1);
    EXPECT_EQ(device.GetLog(), std::vector<std::string>{"DeleteTexture(130)"});
    EXPECT_EQ(GetTextureNameGLES(130), 0u) << "the record went with the texture";

    // The depth surface of the destroyed pair is still in no framebuffer
    // the cache keeps; destroying it deletes its renderbuffer only.
    driver.calls.clear();
    log.Clear();
    // The pair was left when its colour surface went, so this surface is no longer active and no
    // warning may appear.
    Targets().DestroySurface(depth, nullptr);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(Count(FormatGLCall("glDeleteRenderbuffers", 1, static_cast<const GLuint*>(&renderbuffer)).c_str()), 1);
    EXPECT_EQ(depth->renderbuffer, 0u);
}

TEST_F(RenderTargetsGLESTest, MakeCurrentWithTheMainKeyReturnsTheFirstContext)
{
    StartDevice();
    ContextStatesGLES& states = device.GetContextStates();
    ContextStateGLES* first = states.GetCurrent();
    // Just the address serves as the context key; the value is not used.
    int otherContext = 0;
    ContextStateGLES& second = states.MakeCurrent(api, &otherContext);
    EXPECT_NE(&second, first);
    EXPECT_EQ(&states.MakeCurrent(api, &otherContext), &second) << "a known key keeps its state";
    driver.calls.clear();
    // The main key must lead back to the state that existed before any switch. If it were treated
    // as a new key, the count at the end would be 3.
    EXPECT_EQ(&states.MakeCurrent(api, ContextStatesGLES::kMainContextKey), first);
    EXPECT_GT(Count("glBindFramebuffer"), 0) << "the state reset runs for the chosen context";
    EXPECT_EQ(states.GetCount(), 2u);
}

// Framebuffer objects are not shared between GL contexts, so a name may be deleted only while its
// own context is current. Destroying a surface therefore deletes the current context's framebuffer
// at once and queues the deletion for the others.
TEST_F(RenderTargetsGLESTest, FramebuffersOfOtherContextsGoWhenTheyBecomeCurrent)
{
    StartDevice();
    ContextStatesGLES& states = device.GetContextStates();
    RenderSurfaceGLES* color = NewSurface(true, 140, kFormatRGBA8GLES);
    // Held as a reference, since Targets() returns the other context's object after the switch.
    RenderTargetsGLES& mainTargets = Targets();
    mainTargets.GetColorFramebuffer(color);
    const size_t cached = mainTargets.GetFramebufferCount();

    int otherContext = 0;
    states.MakeCurrent(api, &otherContext);
    // Gives the second context its own framebuffer for the same surface.
    Targets().GetColorFramebuffer(color);
    driver.calls.clear();
    Targets().DestroySurface(color, &states);
    EXPECT_EQ(Count("glDeleteFramebuffers"), 1) << "this context's own framebuffer";
    EXPECT_EQ(mainTargets.GetFramebufferCount(), cached) << "the main context's waits until it is current";

    states.MakeCurrent(api, ContextStatesGLES::kMainContextKey);
    // Cleared after the switch, so the deletion counted below must come from ProcessDeletions.
    driver.calls.clear();
    mainTargets.ProcessDeletions();
    EXPECT_EQ(Count("glDeleteFramebuffers"), 1);
    EXPECT_EQ(mainTargets.GetFramebufferCount(), cached - 1);
    mainTargets.ProcessDeletions();
    // The log was not cleared after the first pass, so a count that is still 1 means the second
    // pass deleted nothing.
    EXPECT_EQ(Count("glDeleteFramebuffers"), 1) << "the queue is empty now";
}

// One row for each way a don't-care load can go: Adreno invalidates, PowerVR clears once, and a
// driver that is neither does nothing.
TEST_F(RenderTargetsGLESTest, DontCareLoadsInvalidateOnAdrenoAndClearOnPowerVR)
{
    caps.gles.hasInvalidateFramebuffer = true;
    struct Case
    {
        bool adreno;
        bool powerVR;
        GLuint defaultFramebuffer;
        std::vector<GLenum> invalidated;
        size_t clears;
    };
    // GL wants these names when framebuffer 0 is bound and the attachment names for any other
    // framebuffer, hence the two Adreno rows with 0 and 6.
    const std::vector<GLenum> named = {GL_COLOR, GL_DEPTH, GL_STENCIL};
    const std::vector<GLenum> attachments = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    for (const Case& c : {Case{true, false, 0, named, 0}, Case{true, false, 6, attachments, 0},
                          Case{false, true, 6, {}, 1}, Case{false, false, 6, {}, 0}})
    {
        caps.gles.isAdreno = c.adreno;
        caps.gles.isPowerVR = c.powerVR;
        StartDevice();
        // Installed after StartDevice in each round, so the start cannot put another entry in its
        // place.
        api.glInvalidateFramebuffer = &CaptureInvalidate;
        s_Invalidated.clear();
        device.clears.clear();
        RenderSurfaceGLES* color = nullptr;
        RenderSurfaceGLES* depth = nullptr;
        Targets().SetDefaultTarget(color, depth, c.defaultFramebuffer);
        Targets().SetActive(RenderTargetsGLES::kSlotDefault, true);
        Targets().Prepare();
        // The row is printed as three joined numbers: "106" is Adreno, not PowerVR, framebuffer 6.
        EXPECT_EQ(s_Invalidated, c.invalidated) << c.adreno << c.powerVR << c.defaultFramebuffer;
        // An assertion, because the checks below index the list.
        ASSERT_EQ(device.clears.size(), c.clears);
        if (c.clears > 0)
        {
            EXPECT_TRUE(device.clears[0].color && device.clears[0].depth && device.clears[0].stencil);
            EXPECT_EQ(device.clears[0].value, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        }
    }
}

// The clear on load is held back until the target is used. If the first use is a clear of all
// buffers over the whole surface, the load clear would be wasted work and is dropped.
TEST_F(RenderTargetsGLESTest, AFullClearReplacesTheClearOnLoad)
{
    caps.gles.isPowerVR = true;
    StartDevice();
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    Targets().SetDefaultTarget(color, depth, 6);
    // The default surfaces get a size here so that the 8 by 8 viewport further down covers just a
    // part of them.
    color->width = depth->width = 32;
    color->height = depth->height = 32;
    Targets().SetActive(RenderTargetsGLES::kSlotDefault, true);
    // No Prepare comes first; Clear has to bring the target into use and settle the pending load
    // itself.
    Targets().Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    ASSERT_EQ(device.clears.size(), 1u) << "only the clear asked for";
    EXPECT_EQ(device.clears[0].value, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(device.clears[0].stencil) << "a back-buffer depth surface has stencil";

    // A partial clear leaves the load rule in force.
    Targets().SetActive(RenderTargetsGLES::kSlotDefault, true);
    // The next clear is partial in two ways, a smaller viewport and colour alone. The rest of the
    // target would keep undefined contents, so the load clear must come first.
    Targets().SetViewport(RectInt(0, 0, 8, 8));
    device.clears.clear();
    Targets().Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    ASSERT_EQ(device.clears.size(), 2u);
    EXPECT_EQ(device.clears[0].value, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    // The second entry is the clear asked for, which names colour only; the first is the opaque
    // black one made by the load rule.
    EXPECT_FALSE(device.clears[1].depth);
}

// glInvalidateFramebuffer works on the framebuffer that is bound, so the discard has to be carried
// out before the next target replaces the old one.
TEST_F(RenderTargetsGLESTest, DiscardedContentsOfTheOutgoingTargetAreInvalidated)
{
    caps.gles.hasInvalidateFramebuffer = true;
    StartDevice();
    api.glInvalidateFramebuffer = &CaptureInvalidate;
    RenderSurfaceGLES* color = NewSurface(true, 150, kFormatRGBA8GLES);
    RenderSurfaceGLES* depth = NewSurface(false, 0, kFormatDepth24GLES);
    RenderSurfaceGLES* other = NewSurface(true, 151, kFormatRGBA8GLES);
    Targets().SetActiveSetup(TargetSetup(color, depth));
    Targets().Prepare();
    Targets().MarkDiscard(depth);
    // This surface is not in use, so the mark must be ignored. Otherwise it would lose its
    // contents later, when it does become a target.
    Targets().MarkDiscard(other);
    EXPECT_EQ(depth->storeAction, 1);
    EXPECT_EQ(other->storeAction, 0) << "not part of the active target";
    // Removes anything the first Prepare invalidated, so the list below belongs to the switch.
    s_Invalidated.clear();
    Targets().SetActiveSetup(TargetSetup(other, nullptr));
    // The depth format is packed, so discarding the surface names stencil as well as depth. Colour
    // was not marked and is absent.
    EXPECT_EQ(s_Invalidated, (std::vector<GLenum>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}));
    // The mark is used up by the switch, so the next use of the surface stores its contents again.
    EXPECT_EQ(depth->storeAction, 0);
}

TEST_F(RenderTargetsGLESTest, ViewportAndScissorReachGLOnlyWhenBoundAndChanged)
{
    StartDevice();
    RenderSurfaceGLES* color = NewSurface(true, 160, kFormatRGBA8GLES, 64, 32);
    Targets().SetActiveSetup(TargetSetup(color, nullptr));
    // The target is active but not yet bound, so the rectangle is just remembered.
    Targets().SetViewport(RectInt(1, 2, 3, 4));
    EXPECT_EQ(Count("glViewport"), 0) << "applied when the target is bound";
    Targets().Prepare();
    EXPECT_EQ(driver.CallsStartingWith("glViewport"), Calls{"glViewport(1, 2, 3, 4)"});
    // No scissor was set, so binding applies the full 64 by 32 surface.
    EXPECT_EQ(driver.CallsStartingWith("glScissor"), Calls{"glScissor(0, 0, 64, 32)"});
    // The same rectangle again sends nothing. Only after ResetApplied does Prepare send it once
    // more, which makes the count 2 and not 3.
    Targets().SetViewport(RectInt(1, 2, 3, 4));
    Targets().ResetApplied();
    Targets().Prepare();
    EXPECT_EQ(Count("glViewport"), 2) << "forgotten by the reset";
    Targets().SetViewport(RectInt(1, 2, 3, 4));
    EXPECT_EQ(Count("glViewport"), 2);
}

// Level 1 resolves with the Apple extension, which takes its source from the read binding and its
// destination from the draw binding.
TEST_F(RenderTargetsGLESTest, AppleResolveAtLevelOne)
{
    caps.hasMultiSample = true;
    StartDevice(1);
    // The scripted driver hands out its function under a general type, so it is cast to the type
    // of this entry. It is installed after the start, which cannot then overwrite it.
    api.glResolveMultisampleFramebufferAPPLE = reinterpret_cast<decltype(api.glResolveMultisampleFramebufferAPPLE)>(
        ScriptedDriverGLES::FunctionFor("glResolveMultisampleFramebufferAPPLE"));
    RenderSurfaceGLES* source = NewSurface(true, 0, kFormatRGBA8GLES, 16, 16, 4);
    RenderSurfaceGLES* destination = NewSurface(true, 170, kFormatRGBA8GLES);
    Targets().SetActiveSetup(TargetSetup(source, nullptr));
    Targets().Prepare();
    const GLuint current = api.GetFramebufferBinding(0);
    // Looked up before the log is cleared, so that creating this framebuffer does not add calls to
    // the exact list below.
    const GLuint target = Targets().GetColorFramebuffer(destination);
    driver.calls.clear();
    ResolveColorSurfaceGLES(device, *destination, *source);
    // The whole call list is compared because the order counts: both bindings must be in place
    // before the resolve. Afterwards the read binding is 0 and the draw binding is the active
    // target again, so drawing can go on.
    EXPECT_EQ(driver.calls, (Calls{FormatGLCall("glBindFramebuffer", GLenum(GL_READ_FRAMEBUFFER), current),
                                   FormatGLCall("glBindFramebuffer", GLenum(GL_DRAW_FRAMEBUFFER), target),
                                   "glResolveMultisampleFramebufferAPPLE()",
                                   FormatGLCall("glBindFramebuffer", GLenum(GL_READ_FRAMEBUFFER), GLuint(0)),
                                   FormatGLCall("glBindFramebuffer", GLenum(GL_DRAW_FRAMEBUFFER), current)}));
}

TEST_F(RenderTargetsGLESTest, MultisampledSurfacesNeedAResolveOnlyWithoutRenderToTexture)
{
    caps.hasMultiSample = true;
    StartDevice();
    // Asks for 8 samples where the fixture's driver allows 4.
    RenderSurfaceGLES* msaa = NewSurface(true, 0, kFormatRGBA8GLES, 16, 16, 8);
    EXPECT_EQ(msaa->samples, 4) << "clamped to the driver's maximum";
    EXPECT_EQ(driver.CallsStartingWith("glRenderbufferStorageMultisample"),
              Calls{FormatGLCall("glRenderbufferStorageMultisample", GLenum(GL_RENDERBUFFER), 4, GLenum(GL_RGBA8), 16,
                                 16)});
    RenderSurfaceGLES* half = NewSurface(true, 180, kFormatRGBA16FGLES);
    struct Case
    {
        bool multisample, renderToTexture, blit;
        const RenderSurfaceGLES* other;
        bool needs;
    };
    // Rows of the multisampled surface: no resolve without multisampling, none when the driver
    // renders straight to a texture, and one otherwise, with or without a second surface.
    for (const Case& c : {Case{false, false, true, nullptr, false}, Case{true, true, true, nullptr, false},
                          Case{true, false, true, nullptr, true}, Case{true, false, true, half, true}})
    {
        // The capabilities change after the surface was made, so the answer must come from their
        // present values and not from ones stored at creation.
        caps.hasMultiSample = c.multisample;
        caps.hasMultiSampleRenderToTexture = c.renderToTexture;
        caps.gles.hasBlitFramebuffer = c.blit;
        EXPECT_EQ(NeedsResolveGLES(api, *msaa, c.other), c.needs);
    }
    RenderSurfaceGLES* single = NewSurface(true, 181, kFormatRGBA8GLES);
    EXPECT_FALSE(NeedsResolveGLES(api, *single, nullptr));
    // One sample alone needs no resolve, as the line above shows; here it is the difference in
    // format between the two surfaces that asks for one.
    EXPECT_TRUE(NeedsResolveGLES(api, *single, half)) << "float into integer colour goes through a resolve blit";
}

TEST_F(RenderTargetsGLESTest, FormatRowZeroIsRefused)
{
    StartDevice();
    LogCapture log;
    RenderSurfaceGLES* color = NewSurface(true, 0, kFormatNoneGLES);
    RenderSurfaceGLES* depth = NewSurface(false, 0, kFormatNoneGLES);
    // One message for each surface. No GL object may be made, and both records stay usable with
    // renderbuffer 0.
    EXPECT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(Count("glGenRenderbuffers"), 0);
    EXPECT_EQ(color->renderbuffer, 0u);
    EXPECT_EQ(depth->renderbuffer, 0u);
}

TEST_F(RenderTargetsGLESTest, BlitterWithoutAProgramReportsFailureOnce)
{
    StartDevice();
    // Set after the start, so just the blitter's own shaders fail to compile.
    driver.parameters[GL_COMPILE_STATUS] = 0;
    driver.parameters[GL_INFO_LOG_LENGTH] = 0;
    TextureBlitterGLES blitter;
    LogCapture log;
    EXPECT_FALSE(blitter.Init(device, TextureBlitterGLES::kAlphaCopy, false));
    EXPECT_FALSE(blitter.IsInitialized());
    EXPECT_TRUE(log.Contains("Texture blitter: its copy program could not be built; nothing will be copied."));
    // The compile failure must end the build before a program or a vertex buffer is made, so there
    // is nothing left over to delete.
    EXPECT_EQ(Count("glCreateProgram"), 0);
    EXPECT_EQ(Count("glGenBuffers"), 0);
    driver.calls.clear();
    // The failure is remembered. Without that, each copy would compile the shaders and log the
    // message again.
    EXPECT_FALSE(blitter.Init(device, TextureBlitterGLES::kAlphaCopy, false));
    EXPECT_TRUE(driver.calls.empty()) << "no second attempt";
    // Drawing with a blitter that failed must be harmless, since callers may go on without looking
    // at the result of Init.
    blitter.BlitFull(device, 1);
    EXPECT_EQ(Count("glDraw"), 0);

    // Stands between the two failures, because Init on a blitter that has already failed makes no
    // new attempt.
    blitter.Release();
    driver.parameters[GL_COMPILE_STATUS] = 1;
    driver.parameters[GL_LINK_STATUS] = 0;
    EXPECT_FALSE(blitter.Init(device, TextureBlitterGLES::kAlphaCopy, false)) << "a program that does not link";
}

TEST_F(RenderTargetsGLESTest, ReadbackRefusesRectanglesOutsideTheImage)
{
    StartDevice();
    uint8_t pixels[8 * 8 * 4];
    // A fixed pattern in every byte, so the check at the end notices any write to the image.
    std::fill(std::begin(pixels), std::end(pixels), 0xAB);
    ImageReference image(8, 8, 32, kTexFormatRGBA32, pixels);
    struct Case
    {
        int32_t width, height, x, y;
    };
    // The last two numbers are the position in the 8 by 8 image. Width 8 at x 1 and width 4 at x 5
    // both end at 9, one column too far; then come a negative y and an empty width. In the last
    // row x plus width exceeds the 32-bit range, so a test of the sum alone could wrap to a
    // negative number and accept it.
    for (const Case& c : {Case{8, 8, 1, 0}, Case{4, 4, 5, 0}, Case{4, 4, 0, -1}, Case{0, 4, 0, 0},
                          Case{0x7FFFFFFF, 1, 1, 0}})
    {
        LogCapture log;
        EXPECT_FALSE(ReadbackImageGLES(device, image, 0, 0, c.width, c.height, c.x, c.y));
        // Each refusal logs exactly one message.
        EXPECT_EQ(log.Messages().size(), 1u);
    }
    EXPECT_EQ(Count("glReadPixels"), 0);
    EXPECT_TRUE(std::all_of(std::begin(pixels), std::end(pixels), [](uint8_t b) { return b == 0xAB; }));

    // A format read-back cannot fill: false, quietly.
    uint8_t dxt[64] = {};
    ImageReference compressed(8, 8, 32, kTexFormatDXT1, dxt);
    LogCapture log;
    EXPECT_FALSE(ReadbackImageGLES(device, compressed, 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(Count("glReadPixels"), 0);
}

TEST_F(RenderTargetsGLESTest, GrabFromARenderbufferFallsBackByFormat)
{
    // Level 1 without framebuffer blits: copies GL can make, then a read and
    // upload for RGBA8, then nothing.
    caps.gles.hasBlitFramebuffer = false;
    StartDevice(1);
    RenderSurfaceGLES* rgba = NewSurface(true, 0, kFormatRGBA8GLES);
    RenderSurfaceGLES* rgb565 = NewSurface(true, 0, kFormatRGB565GLES);
    RenderSurfaceGLES* intoRGBA = NewSurface(true, 190, kFormatRGBA8GLES);
    RenderSurfaceGLES* intoRGB = NewSurface(true, 191, kFormatRGB8GLES);
    RenderSurfaceGLES* intoHalf = NewSurface(true, 192, kFormatRGBA16FGLES);
    struct Case
    {
        RenderSurfaceGLES* source;
        RenderSurfaceGLES* destination;
        const char* call;
        int errors;
    };
    // glCopyTexSubImage2D may drop components but not invent them, so RGBA8 copies into RGBA8 and
    // RGB8. RGB565 has no alpha for an RGBA8 destination and goes through a read and an upload. A
    // half-float destination has neither way and logs an error.
    for (const Case& c : {Case{rgba, intoRGBA, "glCopyTexSubImage2D", 0}, Case{rgba, intoRGB, "glCopyTexSubImage2D", 0},
                          Case{rgb565, intoRGBA, "glTexSubImage2D", 0}, Case{rgba, intoHalf, nullptr, 1}})
    {
        // The grab reads from the active target, so each row makes its source active first.
        Targets().SetActiveSetup(TargetSetup(c.source, nullptr));
        Targets().Prepare();
        const GLuint draw = api.GetFramebufferBinding(0);
        driver.calls.clear();
        LogCapture log;
        GrabIntoRenderTextureGLES(device, *c.destination, 0, 0, 8, 8);
        EXPECT_EQ(log.CountMessages(FormatString("Unsupported render texture format :%d", int32_t(c.destination->format))),
                  c.errors);
        // Checks all three ways in each row, so a second copy by another way is noticed too. The
        // names can be counted by prefix because none of them begins with another.
        for (const char* call : {"glCopyTexSubImage2D", "glTexSubImage2D", "glBlitFramebuffer"})
            EXPECT_EQ(Count(call), c.call != nullptr && std::string(call) == c.call ? 1 : 0)
                << call << " into row " << c.destination->format;
        // A grab must leave the draw binding as it found it, or the next draw would go to the
        // wrong target.
        EXPECT_EQ(api.GetFramebufferBinding(0), draw);
    }
}

TEST(TextureBlitterGLESTextTest, ProgramTextsFollowTheLevelAndTheOutputMode)
{
    const std::string level1 = TextureBlitterGLES::GetFragmentSource(1, TextureBlitterGLES::kAlphaCopy, false);
    EXPECT_EQ(level1.find("#version"), std::string::npos);
    // rfind with position 0 looks at the start of the text alone, so a result of 0 means the text
    // begins with this string.
    EXPECT_EQ(level1.rfind("\n#define ATTRIBUTE_IN attribute\n", 0), 0u) << "an empty version line";
    EXPECT_NE(level1.find("#define FRAG_COLOR gl_FragColor\n"), std::string::npos);
    EXPECT_NE(level1.find("#define SAMPLE_TEXTURE_2D texture2D\n"), std::string::npos);
    EXPECT_EQ(TextureBlitterGLES::GetVertexSource(1).find("#version"), std::string::npos);
    EXPECT_EQ(TextureBlitterGLES::GetVertexSource(2).rfind("#version 300 es\n#define ATTRIBUTE_IN in\n", 0), 0u);
    // Levels 2 and 4 get the same version line; level 7 gets a desktop one.
    EXPECT_EQ(TextureBlitterGLES::GetFragmentSource(4, 0, false).rfind("#version 300 es\n", 0), 0u);
    EXPECT_EQ(TextureBlitterGLES::GetFragmentSource(7, 0, false).rfind("#version 150\n", 0), 0u);

    struct Case
    {
        int32_t alphaMode;
        bool sRGB;
        const char* output;
    };
    // The four combinations of both switches. Mode 0 writes an alpha of 1.0 and mode 1 passes the
    // source alpha on; the sRGB conversion touches the colour but not the alpha.
    for (const Case& c : {Case{0, false, "    FRAG_COLOR = vec4(c.rgb, 1.0);\n"}, Case{1, false, "    FRAG_COLOR = c;\n"},
                          Case{0, true, "    FRAG_COLOR = vec4(LinearToSRGB(c.rgb), 1.0);\n"},
                          Case{1, true, "    FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);\n"}})
    {
        const std::string text = TextureBlitterGLES::GetFragmentSource(2, c.alphaMode, c.sRGB);
        EXPECT_NE(text.find(c.output), std::string::npos) << text;
        // The conversion function is in the text exactly when the output line uses it.
        EXPECT_EQ(text.find("vec3 LinearToSRGB(vec3 c)\n") != std::string::npos, c.sRGB);
    }
}

TEST_F(RenderTargetsGLESTest, MipMappedTexturesGetTheirMipsAfterRendering)
{
    StartDevice();
    RenderSurfaceGLES* plain = NewSurface(true, 200, kFormatRGBA8GLES);
    RenderSurfaceGLES* mipmapped = NewSurface(true, 201, kFormatRGBA8GLES);
    // Both flags are needed: the first says that the texture has mips, the second that they are
    // made automatically. The last part of the test removes the second.
    mipmapped->flags = kSurfaceCreateMipmap | kSurfaceCreateAutoGenerateMips;
    RenderTargetSetupGLES setup = TargetSetup(plain, nullptr);
    setup.color[1] = mipmapped;
    setup.colorCount = 2;
    Targets().SetActiveSetup(setup);
    Targets().Prepare();
    // Both start as don't-care, so the checks below show that GenerateMips changes the action even
    // for the surface without mips. With a load action, the next use of the target keeps what was
    // rendered.
    plain->loadAction = mipmapped->loadAction = kLoadActionDontCare;
    driver.calls.clear();
    Targets().GenerateMips();
    // 0xDE1 is GL_TEXTURE_2D. A single call means the plain surface was skipped.
    EXPECT_EQ(driver.CallsStartingWith("glGenerateMipmap"), Calls{"glGenerateMipmap(0xDE1)"});
    EXPECT_EQ(plain->loadAction, kLoadActionLoad);
    EXPECT_EQ(mipmapped->loadAction, kLoadActionLoad);
    mipmapped->flags = kSurfaceCreateMipmap;
    driver.calls.clear();
    Targets().GenerateMips();
    EXPECT_TRUE(driver.CallsStartingWith("glGenerateMipmap").empty()) << "mips kept by whoever renders them";
}

TEST_F(RenderTargetsGLESTest, ShadowMapDepthTexturesCompare)
{
    StartDevice();
    struct Case
    {
        uint32_t flags;
        TextureID texture;
        int compares;
    };
    // The last row has the shadow-map flag but texture ID 0, which makes a renderbuffer, and that
    // has no texture parameters to set.
    for (const Case& c : {Case{kSurfaceCreateShadowmap, 210, 1}, Case{0, 211, 0}, Case{kSurfaceCreateShadowmap, 0, 0}})
    {
        // Filled in by hand because NewSurface has no way to pass the flags, and they must be set
        // before the storage is made.
        RenderSurfaceGLES* depth = ToSurfaceGLES(device.AllocRenderSurface(false));
        depth->textureID = c.texture;
        depth->width = depth->height = 16;
        depth->samples = 1;
        depth->dim = kTexDim2D;
        depth->flags = c.flags;
        driver.calls.clear();
        CreateDepthSurfaceGLES(device, *depth, kFormatDepth24GLES);
        EXPECT_EQ(Count(FormatGLCall("glTexParameteri", GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_COMPARE_MODE),
                                     GLint(GL_COMPARE_REF_TO_TEXTURE)).c_str()),
                  c.compares);
        // With this function a lookup passes when the reference depth is less than or equal to the
        // stored one.
        EXPECT_EQ(Count(FormatGLCall("glTexParameteri", GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_COMPARE_FUNC),
                                     GLint(GL_LEQUAL)).c_str()),
                  c.compares);
        // The fixture does not know this surface, so the test destroys its GL objects and then
        // returns the record, in that order.
        Targets().DestroySurface(depth, nullptr);
        device.DeallocRenderSurface(depth);
    }
}

TEST_F(RenderTargetsGLESTest, DepthResolveBlitsTheBoundDepthIntoTheSurface)
{
    StartDevice();
    RenderSurfaceGLES* color = NewSurface(true, 220, kFormatRGBA8GLES);
    RenderSurfaceGLES* depth = NewSurface(false, 0, kFormatDepth24GLES);
    RenderSurfaceGLES* copy = NewSurface(false, 221, kFormatDepth24GLES);
    // Made active but not prepared, so the resolve has to bind the target itself before it can
    // read its depth.
    Targets().SetActiveSetup(TargetSetup(color, depth));
    // Looked up early to keep its creation out of the log and to have its name for the check
    // below.
    const GLuint target = Targets().GetDepthFramebuffer(copy);
    driver.calls.clear();
    ResolveDepthGLES(device, *copy);
    // Depth is the single buffer copied, and GL_NEAREST is the filter GL demands for a depth blit.
    EXPECT_EQ(driver.CallsStartingWith("glBlitFramebuffer"),
              Calls{FormatGLCall("glBlitFramebuffer", 0, 0, 16, 16, 0, 0, 16, 16, GLbitfield(GL_DEPTH_BUFFER_BIT),
                                 GLenum(GL_NEAREST))});
    EXPECT_EQ(api.GetFramebufferBinding(0), Targets().GetCurrentFramebuffer()) << "the target is bound again";
    // The destination's framebuffer must not stay bound, or later draws would land in the copy.
    EXPECT_NE(Targets().GetCurrentFramebuffer(), target);
    EXPECT_TRUE(Targets().IsPrepared());
}

TEST_F(RenderTargetsGLESTest, ShellSurfacesNameTheShellsObjects)
{
    StartDevice();
    // A texture of the shell's gets a texture ID mapped to it; a surface
    // that has one keeps it.
    const TextureID created = RegisterShellSurfaceGLES(device, nullptr, 42, true);
    EXPECT_NE(created, 0);
    EXPECT_EQ(GetTextureNameGLES(created), 42u);
    // The last argument says whether the object is a texture. For one that is not, no texture ID
    // is made and the result is 0.
    EXPECT_EQ(RegisterShellSurfaceGLES(device, nullptr, 43, false), 0);
    ShellSurfaceDescGLES desc;
    desc.width = 40;
    desc.height = 30;
    desc.samples = 16;
    RenderSurfaceGLES* surface = CreateShellRenderSurfaceGLES(device, nullptr, true, kTexDim2D, created, 0,
                                                              kFormatRGBA8GLES, 0, desc);
    ASSERT_NE(surface, nullptr);
    // The surface already has an ID, so the ID stays and its GL name moves from 42 to 44. Whoever
    // holds the ID then finds the new texture.
    EXPECT_EQ(RegisterShellSurfaceGLES(device, surface, 44, true), created);
    EXPECT_EQ(GetTextureNameGLES(created), 44u);
    EXPECT_EQ(surface->samples, 4) << "clamped to the driver's maximum";
    EXPECT_EQ(surface->backBuffer, 1);
    EXPECT_EQ(surface->width, 40);
    EXPECT_EQ(Count("glGenTextures"), 0) << "the shell's texture is used as it is";

    // A surface without storage only records the description.
    RenderSurfaceGLES* placeholder = CreateShellRenderSurfaceGLES(device, nullptr, false, kTexDim2D, 0, 9,
                                                                  kFormatDepth24GLES, kSurfaceCreateNeverUsed, desc);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->flags, kSurfaceCreateNeverUsed);
    // The renderbuffer name 9 was passed in but is not taken over, because the flag says the
    // surface has no storage.
    EXPECT_EQ(placeholder->renderbuffer, 0u);
    EXPECT_EQ(placeholder->height, 30);
    EXPECT_EQ(placeholder->colorSurface, 0);
    // Neither surface came from NewSurface, so the test returns both itself.
    device.DeallocRenderSurface(surface);
    device.DeallocRenderSurface(placeholder);
    // The texture record is kept apart from the surface and the device, so it is erased
    // separately; otherwise the ID would go on naming texture 44.
    EraseTextureRecordGLES(created);
}
