/*
 * Checks what the GLES API layer detects, loads and translates when it runs on Mesa's software
 * renderer. The fixture chosen by a test decides the kind of context: level 2 (ES 3), level 1 (ES
 * 2), one with extensions hidden, or one that is clamped. Most tests then only read the resulting
 * capabilities, function pointers and format rows, while the label and debug tests also make GL
 * calls and look at the effect. The same groups of texture formats are checked under several
 * fixtures, so a change in detection shows up as a difference between them.
 */
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/opengles/DebugGLES.h"
#include "Runtime/GfxDevice/opengles/ProcAddressGLES.h"
#include "tests/GfxDevice/opengles/mesa/MesaTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Uses EXPECT, so a wrong format does not hide the ones after it, and prints the number because a
// group is checked in a single call.
void ExpectSupported(const GraphicsCaps& caps, std::initializer_list<int32_t> formats, bool expected)
{
    for (int32_t format : formats)
        EXPECT_EQ(caps.SupportsTextureFormat(format), expected) << "texture format " << format;
}

// The lists hold the engine's texture format numbers, not GL enums. At namespace scope the array
// behind an initializer_list lives as long as the program, so passing the list by value is fine.
constexpr std::initializer_list<int32_t> kDXT = {10, 11, 12};
constexpr std::initializer_list<int32_t> kPVRTC = {30, 31, 32, 33};
constexpr std::initializer_list<int32_t> kATC = {35, 36};
// 34, which is ETC1, is left out because it does not always go with this group: level 1 supports
// 34 and refuses 41 to 47.
constexpr std::initializer_list<int32_t> kETC2AndEAC = {41, 42, 43, 44, 45, 46, 47};
constexpr std::initializer_list<int32_t> kASTC = {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
}

TEST_F(MesaLevel2Test, CoreNamesResolveFromTheProgramsOwnNamespace)
{
    // The GLES library stays linked although nothing references its symbols.
    EXPECT_NE(GetGLProcAddress("glGetString"), nullptr);
    // Equal addresses show that the table's core entry is the library's exported function.
    EXPECT_EQ(reinterpret_cast<void*>(api.glGetString), GetGLProcAddress("glGetString"));
    EXPECT_EQ(GetGLProcAddress("glLabelObjectEXT"), nullptr) << "extension names are not exported";
}

TEST_F(MesaLevel2Test, GoldenCapabilities)
{
    // These are exact values for one driver release and one fixture; another Mesa release may
    // change them without a fault in the detection.
    EXPECT_EQ(level, 2);
    // The level is one below the ES version: level 2 is ES 3 here, and level 1 is ES 2 in
    // Level1Record.
    EXPECT_EQ(caps.gles.featureLevel, 2);
    EXPECT_EQ(caps.gles.esVersion, 3);
    EXPECT_EQ(caps.driverVersionString, "Mesa 22.3.6");
    // Only the start is compared, since the rest of Mesa's renderer string describes the LLVM
    // build and the vector width, which differ between machines.
    EXPECT_EQ(caps.rendererString.rfind("llvmpipe", 0), 0u) << caps.rendererString;
    EXPECT_EQ(caps.versionString, caps.fullVersionString);
    EXPECT_EQ(caps.majorVersion, 3);
    EXPECT_EQ(caps.shaderCaps, 40);
    EXPECT_EQ(caps.maxTexImageUnits, 32);
    EXPECT_EQ(caps.gles.maxVertexAttributes, 11);
    EXPECT_EQ(caps.gles.maxSamples, 4);
    EXPECT_EQ(caps.gles.textureSwizzleMode, 2);
    EXPECT_TRUE(caps.gles.hasTextureStorage);
    EXPECT_TRUE(caps.gles.hasDebugLabel);
    EXPECT_FALSE(caps.gles.hasDebugOutput);
    EXPECT_TRUE(caps.gles.isPowerVR);
    // The trailing space is part of the value.
    EXPECT_EQ(caps.gles.shaderProgramTypes, "gles3 ");
    ExpectSupported(caps, kDXT, true);
    ExpectSupported(caps, {34}, true);
    ExpectSupported(caps, kETC2AndEAC, true);
    ExpectSupported(caps, kASTC, true);
    ExpectSupported(caps, kPVRTC, false);
    ExpectSupported(caps, kATC, false);
    // A separate flag that has to agree with formats 10 to 12; under the clamp both are off.
    EXPECT_TRUE(caps.hasS3TCCompression);
}

TEST_F(MesaLevel2Test, DriverLoaderIsUsedOnlyForReportedExtensions)
{
    // "GL_EXT_multisampled_render_to_texture" is not reported: the core
    // multisample storage stays although the loader would answer its name.
    EXPECT_EQ(reinterpret_cast<void*>(api.glRenderbufferStorageMultisample),
              GetGLProcAddress("glRenderbufferStorageMultisample"));
    // The plain lookup gives null for glLabelObjectEXT, as
    // CoreNamesResolveFromTheProgramsOwnNamespace checks, so a pointer here must have come from
    // the driver's loader.
    EXPECT_NE(api.glLabelObjectEXT, nullptr);
    EXPECT_NE(api.glGetObjectLabelEXT, nullptr);
}

TEST_F(MesaLevel2Test, LabelsReadBack)
{
    GLuint texture = 0;
    api.glGenTextures(1, &texture);
    // glGenTextures only reserves a name; the object exists from its first bind, and a label needs
    // an existing object. The buffer below is bound for the same reason.
    api.glBindTexture(GL_TEXTURE_2D, texture);
    // A length of -1 means that the label ends at its terminator.
    api.ObjectLabel(kLabelTexture, texture, -1, "sky");
    GLuint buffer = 0;
    api.glGenBuffers(1, &buffer);
    api.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // An explicit length wins over the terminator: 5 characters of "vertsX" leave "verts".
    api.ObjectLabel(kLabelBuffer, buffer, 5, "vertsX");

    char text[64] = {};
    GLsizei length = 0;
    api.GetObjectLabel(kLabelTexture, texture, sizeof(text), &length, text);
    EXPECT_STREQ(text, "sky");
    // The reported length does not count the terminator.
    EXPECT_EQ(length, 3);
    api.GetObjectLabel(kLabelBuffer, buffer, sizeof(text), &length, text);
    EXPECT_STREQ(text, "verts");

    api.glDeleteBuffers(1, &buffer);
    api.glDeleteTextures(1, &texture);
}

TEST_F(MesaLevel2Test, DebugOutputPrintsDriverMessages)
{
    // Detection leaves debug output off here; switched on, the driver's
    // messages reach the console through the callback.
    caps.gles.hasDebugOutput = true;
    caps.gles.hasDebugKHR = true;
    ASSERT_NE(api.glDebugMessageCallback, nullptr);
    LogCapture capture;
    api.GetDebug().Enable();
    // This value names no GL capability, so the call raises an error, and that error is the driver
    // message the test waits for.
    api.glEnable(0xFFFF);
    EXPECT_EQ(capture.Count("OPENGL DEBUG: OpenGL: error(high) "), 1) << capture.Text();
    api.glDisable(GL_DEBUG_OUTPUT);
}

TEST_F(MesaLevel2Test, FormatTranslation)
{
    const TranslateGLES& translate = api.GetTranslate();
    // ES 3 has no alpha-only sized format, so format 1 is stored in the red channel and the
    // swizzle makes shaders see it as alpha.
    const FormatDescGLES& alpha = translate.GetFormatDesc(translate.GetFormat(1, false));
    EXPECT_EQ(alpha.internalFormat, uint32_t(GL_R8));
    EXPECT_EQ(alpha.externalFormat, uint32_t(GL_RED));
    EXPECT_EQ(alpha.swizzle, uint32_t(kSwizzleAlphaFromRed));
    // The second argument asks for sRGB. Format 4 has such a variant, while format 7 stays plain
    // RGB565 although sRGB was asked for.
    EXPECT_EQ(translate.GetFormat(4, true), kFormatSRGB8A8GLES);
    EXPECT_EQ(translate.GetFormat(7, true), kFormatRGB565GLES);
    EXPECT_EQ(translate.GetFramebufferTarget(0), uint32_t(GL_DRAW_FRAMEBUFFER));
    EXPECT_EQ(translate.GetTextureTarget(kTexDim3D), uint32_t(GL_TEXTURE_3D));
    EXPECT_EQ(translate.GetObjectLabelKind(kLabelBuffer), uint32_t(GL_BUFFER_OBJECT_EXT));
    // The immutable flag goes with texture storage; at level 1, which has none, the same row has
    // no flags.
    EXPECT_NE(translate.GetFormatDesc(kFormatRGBA8GLES).flags & kFormatFlagImmutable, 0u);
}

TEST_F(MesaLevel1Test, Level1Record)
{
    EXPECT_EQ(level, 1);
    EXPECT_EQ(caps.gles.esVersion, 2);
    EXPECT_EQ(caps.majorVersion, 2);
    EXPECT_EQ(caps.minorVersion, 0);
    EXPECT_EQ(caps.shaderCaps, 30);
    EXPECT_TRUE(caps.isGLESLevel1);
    EXPECT_FALSE(caps.hasMultiSample);
    // One sample means no multisampling, in line with hasMultiSample above.
    EXPECT_EQ(caps.gles.maxSamples, 1);
    EXPECT_EQ(caps.gles.textureSwizzleMode, 1);
    EXPECT_FALSE(caps.gles.hasTextureStorage);
    EXPECT_FALSE(caps.hasSRGBTextures);
    // Core ES 2.0 has neither multiple render targets, 3D textures nor packed depth-stencil, so
    // these three depend on the driver's extensions.
    EXPECT_TRUE(caps.gles.hasMultipleRenderTargets);
    EXPECT_TRUE(caps.has3DTexture);
    EXPECT_TRUE(caps.gles.hasPackedDepthStencil);
    EXPECT_EQ(caps.gles.maxTransformFeedbackBuffers, 0);
    EXPECT_EQ(caps.gles.shaderProgramTypes, "gles ");
    ExpectSupported(caps, kDXT, true);
    ExpectSupported(caps, {34}, true);
    ExpectSupported(caps, kETC2AndEAC, false);
    ExpectSupported(caps, {14}, true);
    EXPECT_FALSE(caps.SupportsTextureFormat(9));
}

TEST_F(MesaLevel1Test, ExtensionsComeFromTheDriversString)
{
    EXPECT_TRUE(api.QueryExtension("GL_EXT_texture_compression_dxt1"));
    // This name is only the beginning of a reported one. A plain substring search would find it,
    // so the query has to match whole names.
    EXPECT_FALSE(api.QueryExtension("GL_EXT_texture_compression"));
    EXPECT_EQ(api.GetExtensionString(), api.GetDriverString(3));
    // The shell's query asks the context made last.
    ASSERT_EQ(g_ApiGLES, &api);
    EXPECT_TRUE(TavixHasGLESExtension("GL_EXT_texture_compression_dxt1"));
    EXPECT_FALSE(TavixHasGLESExtension("GL_EXT_texture_compression"));
    // A null name is answered with false.
    EXPECT_FALSE(TavixHasGLESExtension(nullptr));
}

TEST_F(MesaLevel1Test, UnsizedFormatRows)
{
    const TranslateGLES& translate = api.GetTranslate();
    const FormatDescGLES& rgba = translate.GetFormatDesc(kFormatRGBA8GLES);
    EXPECT_EQ(rgba.internalFormat, uint32_t(GL_RGBA8));
    EXPECT_EQ(rgba.externalFormat, uint32_t(GL_RGBA));
    EXPECT_EQ(rgba.flags, 0u);
    // Without sRGB textures at this level, the sRGB row falls back to plain RGBA.
    EXPECT_EQ(translate.GetFormatDesc(kFormatSRGB8A8GLES).internalFormat, uint32_t(GL_RGBA));
    EXPECT_EQ(translate.GetFormatDesc(kFormatBGRA8GLES).externalFormat, uint32_t(GL_BGRA_EXT));
    // The OES half float enum has a different value from the core GL_HALF_FLOAT of ES 3, so the
    // two cannot be swapped between levels.
    EXPECT_EQ(translate.GetFormatDesc(kFormatR16FGLES).type, uint32_t(GL_HALF_FLOAT_OES));
    EXPECT_EQ(translate.GetFormatDesc(kFormatETC1GLES).internalFormat, uint32_t(GL_ETC1_RGB8_OES));
}

TEST_F(MesaNoExtensionsTest, EveryExtensionQueryIsFalse)
{
    // The other level 2 tests show that the driver does offer DXT and debug labels, so false here
    // comes from the fixture and not from Mesa.
    for (const char* name : {"GL_KHR_debug", "GL_EXT_debug_label", "GL_EXT_texture_compression_dxt1"})
        EXPECT_FALSE(api.QueryExtension(name)) << name;
    EXPECT_FALSE(api.GetExtensionString().empty()) << "the driver's list is still printed";
    // The pointer stays null without its extension, so hasDebugLabel has to be checked before a
    // label call.
    EXPECT_EQ(api.glLabelObjectEXT, nullptr);
    EXPECT_FALSE(caps.gles.hasDebugLabel);
    ExpectSupported(caps, kDXT, false);
    ExpectSupported(caps, kASTC, false);
    // ETC2 and EAC are core in ES 3 and ETC1 follows them, so these survive without extensions
    // while DXT and ASTC do not.
    ExpectSupported(caps, {34}, true);
    ExpectSupported(caps, kETC2AndEAC, true);
    EXPECT_EQ(caps.maxAnisoLevel, 1);
}

TEST_F(MesaClampedTest, ClampedKeepsExtensionFeaturesOff)
{
    EXPECT_TRUE(caps.gles.isForceClamped);
    ExpectSupported(caps, kDXT, false);
    ExpectSupported(caps, kPVRTC, false);
    ExpectSupported(caps, kATC, false);
    ExpectSupported(caps, kASTC, false);
    // ETC1 takes the ETC2 rule, which ES 3 grants.
    ExpectSupported(caps, {34}, true);
    ExpectSupported(caps, kETC2AndEAC, true);
    EXPECT_FALSE(caps.hasS3TCCompression);
    EXPECT_EQ(caps.maxAnisoLevel, 1);
    EXPECT_FALSE(caps.gles.hasSRGBDecode);
    EXPECT_FALSE(caps.hasBlendAdvanced);
    // Multisampled renderbuffers are core in ES 3, so the clamp leaves them on.
    EXPECT_TRUE(caps.hasMultiSample);
    EXPECT_TRUE(caps.gles.hasDebugLabel) << "labels are not an extension-gated feature of the clamp";
}
