/*
 * Checks how GL entry points are found and put into their slots, how extensions are queried, and
 * how simple calls reach a scripted driver. A test first describes the driver through its exported
 * names, the names its loader answers for and its reported extensions; loading at a feature level
 * then fills the slots, so that setup must come before the load. Level 1 stands for ES 2 and level
 * 2 for ES 3.0. Later tests change capabilities after loading, since those are read when a call is
 * made.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "tests/GfxDevice/opengles/ScriptedApiFixture.h"
#include "tests/GfxDevice/opengles/support/TestSupportGLES.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Keeps the name of each core entry and drops its result type and parameters. The expected names
// are thus built from the entry list itself and follow it when entries are added or moved.
#define TAVIX_TEST_CORE_NAME(name, result, params) #name,
const std::vector<std::string> kCoreNames = {TAVIX_GLES_CORE_ENTRIES(TAVIX_TEST_CORE_NAME)};
#undef TAVIX_TEST_CORE_NAME

bool Contains(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
}

using ApiGLESLoadTest = ScriptedApiFixture;

TEST_F(ApiGLESLoadTest, CoreNamesAreLookedUpFirstInListOrderAndFillTheirSlots)
{
    Load(2);
    // This must be an ASSERT: with fewer lookups than core names, the range copied below would run
    // past the end of the vector.
    ASSERT_GE(driver.exportedLookups.size(), kCoreNames.size());
    const std::vector<std::string> first(driver.exportedLookups.begin(),
                                         driver.exportedLookups.begin() + std::ptrdiff_t(kCoreNames.size()));
    EXPECT_EQ(first, kCoreNames);
    // Two slots are compared as samples, to show that the addresses found land under their own
    // names and are not shifted along the list.
    EXPECT_EQ(Address(api.glActiveTexture), ScriptedDriverGLES::FunctionFor("glActiveTexture"));
    EXPECT_EQ(Address(api.glClearBufferSubData), ScriptedDriverGLES::FunctionFor("glClearBufferSubData"));
    // Core names are never trusted to the extension loader.
    EXPECT_FALSE(Contains(driver.loaderLookups, "glActiveTexture"));
}

// The extension's function wins although the driver exports the core one too, and being exported
// is enough: the test reports no extension.
TEST_F(ApiGLESLoadTest, MultisampleStorageOfRenderToTextureReplacesTheCoreFunction)
{
    driver.Export("glRenderbufferStorageMultisampleEXT");
    Load(2);
    EXPECT_EQ(Address(api.glRenderbufferStorageMultisample),
              ScriptedDriverGLES::FunctionFor("glRenderbufferStorageMultisampleEXT"));
    // Guards the check above, which would prove nothing if the scripted driver gave both names the
    // same address.
    EXPECT_NE(Address(api.glRenderbufferStorageMultisample),
              ScriptedDriverGLES::FunctionFor("glRenderbufferStorageMultisample"));
}

TEST_F(ApiGLESLoadTest, CoreMultisampleStaysWhenOnlyTheLoaderKnowsTheExtensionName)
{
    // The loader answers for every name, so without the extension reported
    // its answer is never taken.
    driver.ProvideThroughLoader("glRenderbufferStorageMultisampleEXT");
    Load(2);
    EXPECT_EQ(Address(api.glRenderbufferStorageMultisample),
              ScriptedDriverGLES::FunctionFor("glRenderbufferStorageMultisample"));
    // With no extension reported, a whole load at this level gets by without asking the loader for
    // a single name.
    EXPECT_TRUE(driver.loaderLookups.empty());
}

// glDiscardFramebufferEXT takes the same parameters as glInvalidateFramebuffer, so it can live in
// that slot and callers need not know which of the two they reach.
TEST_F(ApiGLESLoadTest, ES2DiscardServesAsInvalidation)
{
    driver.Unexport("glInvalidateFramebuffer");
    driver.ProvideThroughLoader("glDiscardFramebufferEXT");
    driver.extensions = {"GL_EXT_discard_framebuffer"};
    Load(1);
    EXPECT_EQ(Address(api.glInvalidateFramebuffer), ScriptedDriverGLES::FunctionFor("glDiscardFramebufferEXT"));
}

// GL libraries export ES 3's invalidation whatever context is current, and
// an ES 2 context answers it with GL_INVALID_OPERATION: at ES 2 the slot
// holds the discard or nothing; at ES 3 the core function stays.
TEST_F(ApiGLESLoadTest, AtES2TheExportedES3InvalidationIsNeverTaken)
{
    driver.ProvideThroughLoader("glDiscardFramebufferEXT");
    driver.extensions = {"GL_EXT_discard_framebuffer"};
    Load(1);
    EXPECT_EQ(Address(api.glInvalidateFramebuffer), ScriptedDriverGLES::FunctionFor("glDiscardFramebufferEXT"));
    // The discard extension is still reported, so this shows that the level decides and not the
    // presence of the extension.
    Load(2);
    EXPECT_EQ(Address(api.glInvalidateFramebuffer), ScriptedDriverGLES::FunctionFor("glInvalidateFramebuffer"));
    driver.extensions = {};
    // Now neither source is acceptable. The slot must be null: the ES 3 export is refused at this
    // level, and the pointer of the load before must not survive.
    Load(1);
    EXPECT_EQ(api.glInvalidateFramebuffer, nullptr);
}

// The name is exported but its extension is not reported, so it must not even be looked up. The
// multisample replacement above differs: there an exported name is taken without any reported
// extension.
TEST_F(ApiGLESLoadTest, ConditionedFallbackNeedsItsExtension)
{
    driver.Unexport("glInvalidateFramebuffer");
    driver.Export("glDiscardFramebufferEXT");
    Load(1);
    EXPECT_EQ(api.glInvalidateFramebuffer, nullptr);
    EXPECT_FALSE(Contains(driver.exportedLookups, "glDiscardFramebufferEXT"));
}

// The reported extension picks the name before any lookup. Once GL_EXT_draw_buffers is seen, the
// EXT name is the single candidate, and its failure leaves the slot null instead of moving on to
// the NV name.
TEST_F(ApiGLESLoadTest, ReportedEXTDrawBuffersWithoutItsFunctionNeverTriesTheNVName)
{
    driver.Unexport("glDrawBuffers");
    // The NV function is offered both ways, through the loader and as an export, so a null slot
    // can only mean that it was passed over.
    driver.ProvideThroughLoader("glDrawBuffersNV");
    driver.Export("glDrawBuffersNV");
    driver.extensions = {"GL_EXT_draw_buffers", "GL_NV_draw_buffers"};
    Load(1);
    EXPECT_EQ(api.glDrawBuffers, nullptr);
    EXPECT_TRUE(Contains(driver.exportedLookups, "glDrawBuffersEXT"));
    EXPECT_FALSE(Contains(driver.exportedLookups, "glDrawBuffersNV"));
    EXPECT_FALSE(Contains(driver.loaderLookups, "glDrawBuffersNV"));
}

TEST_F(ApiGLESLoadTest, NVDrawBuffersWhenOnlyTheNVExtensionIsReported)
{
    driver.Unexport("glDrawBuffers");
    driver.ProvideThroughLoader("glDrawBuffersNV");
    driver.extensions = {"GL_NV_draw_buffers"};
    Load(1);
    EXPECT_EQ(Address(api.glDrawBuffers), ScriptedDriverGLES::FunctionFor("glDrawBuffersNV"));
}

TEST_F(ApiGLESLoadTest, ExtensionOnlyFunctionsComeFromTheLoaderOnlyWithTheirExtension)
{
    driver.ProvideThroughLoader("glLabelObjectEXT");
    driver.ProvideThroughLoader("glGetObjectLabelEXT");
    Load(2);
    EXPECT_EQ(api.glLabelObjectEXT, nullptr);
    // Checking the slot is not enough, because a loader may return an address for a name the
    // driver does not support. The name must not reach the loader at all.
    EXPECT_FALSE(Contains(driver.loaderLookups, "glLabelObjectEXT"));

    driver.extensions = {"GL_EXT_debug_label"};
    Load(2);
    EXPECT_EQ(Address(api.glLabelObjectEXT), ScriptedDriverGLES::FunctionFor("glLabelObjectEXT"));
    EXPECT_EQ(Address(api.glGetObjectLabelEXT), ScriptedDriverGLES::FunctionFor("glGetObjectLabelEXT"));
}

// Each function walks the suffixes by itself. For glPatchParameteri the OES name is missing and
// EXT is taken; for glPatchParameterfv both exist and OES comes first.
TEST_F(ApiGLESLoadTest, PatchParameterFallsBackToOESThenEXT)
{
    driver.Unexport("glPatchParameteri");
    driver.Unexport("glPatchParameterfv");
    driver.Export("glPatchParameteriEXT");
    driver.Export("glPatchParameterfvOES");
    driver.Export("glPatchParameterfvEXT");
    Load(2);
    EXPECT_EQ(Address(api.glPatchParameteri), ScriptedDriverGLES::FunctionFor("glPatchParameteriEXT"));
    EXPECT_EQ(Address(api.glPatchParameterfv), ScriptedDriverGLES::FunctionFor("glPatchParameterfvOES"));
}

// Both names are exported for both loads, so the difference comes from the level alone: level 3
// takes the KHR name and level 8 the plain one.
TEST_F(ApiGLESLoadTest, DebugNamesDependOnTheLevel)
{
    driver.Export("glDebugMessageControlKHR");
    driver.Export("glDebugMessageControl");
    Load(3);
    EXPECT_EQ(Address(api.glDebugMessageControl), ScriptedDriverGLES::FunctionFor("glDebugMessageControlKHR"));
    Load(8);
    EXPECT_EQ(Address(api.glDebugMessageControl), ScriptedDriverGLES::FunctionFor("glDebugMessageControl"));
}

TEST_F(ApiGLESLoadTest, ReloadingForgetsTheFallbacksOfTheFormerLoad)
{
    driver.extensions = {"GL_EXT_debug_label"};
    driver.ProvideThroughLoader("glLabelObjectEXT");
    Load(2);
    // Without a filled slot here, the null check after the second load would hold for the wrong
    // reason.
    ASSERT_NE(api.glLabelObjectEXT, nullptr);
    // The loader still knows the function; only the report is gone. A null slot therefore shows
    // that the second load decided afresh.
    driver.extensions.clear();
    Load(2);
    EXPECT_EQ(api.glLabelObjectEXT, nullptr);
}

using ApiGLESExtensionTest = ScriptedApiFixture;

// Level 1 has one string with all names separated by spaces, so a plain substring search is not
// enough. GL_EXT_sRGB is also the beginning of GL_EXT_sRGB_write_control, and the search has to go
// on past that partial hit when the real entry comes later. XGL_EXT_sRGB covers a hit that does
// not start at an entry's beginning.
TEST_F(ApiGLESExtensionTest, Level1MatchesWholeEntriesOfTheExtensionString)
{
    struct Case
    {
        std::vector<std::string> list;
        bool expected;
    };
    const Case cases[] = {
        {{"GL_EXT_sRGB_write_control"}, false},
        {{"GL_EXT_sRGB_write_control", "GL_EXT_sRGB"}, true},
        {{"GL_EXT_sRGB", "GL_EXT_sRGB_write_control"}, true},
        {{"XGL_EXT_sRGB"}, false},
        {{}, false},
    };
    for (const Case& c : cases)
    {
        driver.extensions = c.list;
        Load(1);
        EXPECT_EQ(api.QueryExtension("GL_EXT_sRGB"), c.expected) << testing::PrintToString(c.list);
    }
}

TEST_F(ApiGLESExtensionTest, Level1WithoutAnExtensionStringAnswersFalse)
{
    driver.extensions = {"GL_EXT_sRGB"};
    // The driver gives no strings at all, although the extension is in its list; the query has to
    // cope with that and the extension string comes back empty.
    driver.answersStrings = false;
    Load(1);
    EXPECT_FALSE(api.QueryExtension("GL_EXT_sRGB"));
    EXPECT_EQ(api.GetExtensionString(), "");
}

TEST_F(ApiGLESExtensionTest, LaterLevelsCompareEachIndexedName)
{
    driver.extensions = {"GL_EXT_sRGB_write_control", "GL_KHR_debug"};
    Load(2);
    EXPECT_TRUE(api.QueryExtension("GL_KHR_debug"));
    EXPECT_FALSE(api.QueryExtension("GL_EXT_sRGB"));
    EXPECT_FALSE(api.QueryExtension("GL_KHR"));
    // From this level on the string is put together from the indexed names, each with a space in
    // front, hence the leading space. At level 1 the driver's string is passed on as it is,
    // without one.
    EXPECT_EQ(api.GetExtensionString(), " GL_EXT_sRGB_write_control GL_KHR_debug");
}

TEST_F(ApiGLESExtensionTest, Level1ExtensionStringIsTheDriversOwn)
{
    driver.extensions = {"GL_A", "GL_B"};
    Load(1);
    EXPECT_EQ(api.GetExtensionString(), "GL_A GL_B");
}

TEST_F(ApiGLESExtensionTest, NoExtensionsOptionMakesEveryQueryFalse)
{
    driver.extensions = {"GL_KHR_debug", "GL_EXT_debug_label"};
    driver.ProvideThroughLoader("glLabelObjectEXT");
    // The option has to be in force before Load, since loading asks for extensions too. The null
    // label function below shows that the loader obeys the same switch as the direct query.
    ScopedCommandLineGLES commandLine({"-no-extensions"});
    // Both levels are run because they look extensions up in different ways, by string and by
    // index.
    for (int32_t level : {1, 2})
    {
        Load(level);
        EXPECT_FALSE(api.QueryExtension("GL_KHR_debug"));
        EXPECT_FALSE(api.QueryExtension("GL_EXT_debug_label"));
        EXPECT_EQ(api.glLabelObjectEXT, nullptr);
    }
}

using ApiGLESCallTest = ScriptedApiFixture;

TEST_F(ApiGLESCallTest, SubmitKinds)
{
    Load(2);
    // Kind 0 flushes and kind 1 waits for the GPU to finish. Values outside these two, including
    // negative ones, issue nothing.
    const std::pair<int32_t, std::vector<std::string>> cases[] = {
        {0, {"glFlush()"}}, {1, {"glFinish()"}}, {2, {}}, {-1, {}}};
    for (const auto& [kind, expected] : cases)
    {
        driver.calls.clear();
        api.Submit(kind);
        EXPECT_EQ(driver.calls, expected) << kind;
    }
}

TEST_F(ApiGLESCallTest, DriverStringsByIndex)
{
    Load(2);
    EXPECT_STREQ(api.GetDriverString(0), "Scripted Vendor");
    EXPECT_STREQ(api.GetDriverString(1), "Scripted Renderer");
    EXPECT_STREQ(api.GetDriverString(2), "OpenGL ES 3.0 Scripted 1.0");
    // Indices outside the table give null and not an empty string, so a caller has to check before
    // using the result as text.
    EXPECT_EQ(api.GetDriverString(4), nullptr);
    EXPECT_EQ(api.GetDriverString(-1), nullptr);
}

TEST_F(ApiGLESCallTest, IntegerOfANameTheDriverLacksIsZero)
{
    Load(2);
    driver.integers[GL_MAX_SAMPLES] = 4;
    EXPECT_EQ(api.GetInteger(GL_MAX_SAMPLES), 4);
    // The scripted driver has no value for this name, and the answer must then be a defined 0.
    EXPECT_EQ(api.GetInteger(GL_MAX_SAMPLES_IMG), 0);
}

// Load alone does not turn caching on; that comes with the state reset. Both enables of blending
// therefore reach GL.
TEST_F(ApiGLESCallTest, EnableWithoutCachingReachesGLEveryTime)
{
    Load(2);
    driver.calls.clear();
    api.Enable(kCapBlend);
    api.Enable(kCapBlend);
    api.Disable(kCapScissorTest);
    // The count is one past the last capability and has no GL enumerant, so the call is dropped.
    api.Enable(kCapabilityCountGLES);
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"glEnable(0xBE2)", "glEnable(0xBE2)", "glDisable(0xC11)"}));
    EXPECT_TRUE(api.IsEnabled(kCapBlend));
    EXPECT_FALSE(api.IsEnabled(kCapScissorTest));
}

TEST_F(ApiGLESCallTest, FramebufferBitsQueryOnlyWhatTheDriverHas)
{
    Load(2);
    driver.integers = {{GL_RED_BITS, 5},   {GL_GREEN_BITS, 6}, {GL_BLUE_BITS, 5},      {GL_ALPHA_BITS, 0},
                       {GL_DEPTH_BITS, 24}, {GL_STENCIL_BITS, 8}, {GL_SAMPLES, 4}, {GL_SAMPLE_BUFFERS, 1}};
    FramebufferBitsGLES bits = api.GetFramebufferBits();
    EXPECT_EQ(bits.red, 5);
    EXPECT_EQ(bits.depth, 24);
    // The driver would answer 8 for stencil and 4 for samples, but the capabilities are not set
    // yet, so both fields stay 0. The second query finds the same driver values once the
    // capabilities allow it.
    EXPECT_EQ(bits.stencil, 0);
    EXPECT_EQ(bits.samples, 0);

    caps.hasStencil = true;
    caps.hasMultiSample = true;
    bits = api.GetFramebufferBits();
    EXPECT_EQ(bits.stencil, 8);
    EXPECT_EQ(bits.samples, 4);
    EXPECT_EQ(bits.sampleBuffers, 1);
    EXPECT_EQ(bits.coverageSamples, 0);
}

TEST_F(ApiGLESCallTest, LabelsGoThroughTheInterfaceTheDriverHas)
{
    driver.extensions = {"GL_EXT_debug_label", "GL_KHR_debug"};
    driver.ProvideThroughLoader("glLabelObjectEXT");
    driver.ProvideThroughLoader("glObjectLabelKHR");
    Load(2);
    // The label types are GL enumerants picked from the capabilities at the time of Init, so the
    // table has to be built before the first label and again after hasDebugKHR changes.
    api.GetTranslate().Init(caps, 2);

    driver.calls.clear();
    api.ObjectLabel(kLabelTexture, 5, 3, "tex");
    EXPECT_TRUE(driver.calls.empty()) << "no labelling without the capability";

    caps.gles.hasDebugLabel = true;
    api.ObjectLabel(kLabelBuffer, 5, 3, "buf");
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"glLabelObjectEXT(0x9151, 0x5, 3, \"buf\")"}));

    driver.calls.clear();
    caps.gles.hasDebugKHR = true;
    // The two interfaces number object types differently: a buffer is 0x9151 for glLabelObjectEXT
    // and 0x82E0 for glObjectLabelKHR. Without this second Init the KHR function would be handed
    // the EXT number.
    api.GetTranslate().Init(caps, 2);
    api.ObjectLabel(kLabelBuffer, 5, 3, "buf");
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"glObjectLabelKHR(0x82E0, 0x5, 3, \"buf\")"}));
}

TEST_F(ApiGLESCallTest, InitWithoutADriverVersionFails)
{
    driver.answersStrings = false;
    LogCapture capture;
    int32_t level = 2;
    EXPECT_FALSE(api.Init(level));
    // An ASSERT, because the next line reads the first message and must not do so on an empty
    // list.
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_NE(capture.Messages()[0].find("no usable GL context"), std::string::npos);
    // The global is set even though Init failed, so a non-null g_ApiGLES does not mean that a
    // context is usable.
    EXPECT_EQ(g_ApiGLES, &api);
}

TEST_F(ApiGLESCallTest, InitRecordsTheCurrentContext)
{
    // Static, so the lambda can use its address without a capture; a lambda that captures could
    // not be passed as a plain function pointer.
    static int s_Context;
    SetCurrentContextQueryGLES([]() -> void* { return &s_Context; });
    int32_t level = 2;
    LogCapture capture;
    EXPECT_TRUE(api.Init(level));
    // The query is process-wide, so it is taken back before the checks and later tests do not see
    // this context.
    SetCurrentContextQueryGLES(nullptr);
    EXPECT_EQ(api.GetContext(), &s_Context);
    EXPECT_EQ(caps.gles.featureLevel, 2);
}
