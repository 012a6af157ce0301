/*
 * Checks how capabilities are worked out from a driver's version, strings, integers, extensions
 * and the requested feature level. A test scripts those answers, runs one detection through the
 * fixture and reads the filled capabilities, the final level and the console text. The
 * capabilities and the scripted integers live on between detections of one test, so later steps
 * build on earlier ones unless they replace them. Command-line options must be in place before a
 * detection starts.
 */
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/DetectGraphicsCapsGLES.h"
#include "tests/GfxDevice/opengles/ScriptedApiFixture.h"
#include "tests/GfxDevice/opengles/support/TestSupportGLES.h"
#include "tests/Support/LogCapture.h"

namespace
{
class DetectCapsTest : public ScriptedApiFixture
{
protected:
    // Loads the entries and detects; returns the final level.
    int32_t Detect(int32_t level)
    {
        // Detection asks the driver through the loaded entries, so they have to be loaded first,
        // and for the requested level.
        Load(level);
        LogCapture capture;
        // The level is passed on to be changed: detection may lower it, and the local copy is what
        // the caller gets back.
        DetectGraphicsCapsGLES(api, caps, level);
        console = capture.Text();
        return level;
    }

    // Sets two entries and keeps the other integers; the version stays until a test sets it again
    // or replaces the whole map.
    void SetVersion(int32_t major, int32_t minor)
    {
        driver.integers[GL_MAJOR_VERSION] = major;
        driver.integers[GL_MINOR_VERSION] = minor;
    }

    std::string console;
};
}

// A level above what the driver offers is lowered to match it: 13 on a 4.1 driver becomes 9 and on
// 3.3 becomes 7. A lower request is not raised, so 8 on 4.5 stays 8. On 2.1 the request of 13
// stands, and the ES levels 2 and 3 are kept as asked.
TEST_F(DetectCapsTest, DesktopLevelIsLoweredToTheDriversVersion)
{
    const struct
    {
        int32_t requested, major, minor, level, shaderLevel;
    } cases[] = {
        {13, 4, 1, 9, 41}, {13, 3, 2, 6, 40}, {13, 3, 3, 7, 40}, {8, 4, 5, 8, 40},
        {13, 4, 5, 13, 50}, {13, 2, 1, 13, 50}, {2, 3, 0, 2, 40}, {3, 3, 1, 3, 50},
    };
    for (const auto& c : cases)
    {
        SetVersion(c.major, c.minor);
        EXPECT_EQ(Detect(c.requested), c.level) << c.requested << " on " << c.major << "." << c.minor;
        EXPECT_EQ(caps.gles.featureLevel, c.level);
        EXPECT_EQ(caps.shaderCaps, c.shaderLevel);
    }
}

TEST_F(DetectCapsTest, Level1TakesVersion2Point0WithoutAskingTheDriver)
{
    // The driver's answer of 3.2 has to be ignored: GL_MAJOR_VERSION and GL_MINOR_VERSION are not
    // part of ES 2, so level 1 cannot rely on them.
    SetVersion(3, 2);
    Detect(1);
    EXPECT_EQ(caps.majorVersion, 2);
    EXPECT_EQ(caps.minorVersion, 0);
    EXPECT_EQ(caps.shaderCaps, 30);
}

// The ES version is the major digit after the words OpenGL ES, with any number of spaces between,
// and 0 for a desktop text. What follows the version number is the driver's own version, with its
// inner double space kept, or n/a if nothing follows. A text that lacks the word OpenGL gets it
// put in front.
TEST_F(DetectCapsTest, VersionTextGivesESVersionAndDriverVersion)
{
    const struct
    {
        const char* text;
        int32_t esVersion;
        const char* driverVersion;
        const char* deviceVersion;
    } cases[] = {
        {"OpenGL ES 3.0 Vendor Build  1.2.3", 3, "Vendor Build  1.2.3", "OpenGL ES 3.0 Vendor Build  1.2.3"},
        {"OpenGL  ES   3.1", 3, "n/a", "OpenGL  ES   3.1"},
        {"OpenGL ES 2.0", 2, "n/a", "OpenGL ES 2.0"},
        {"4.1 Vendor 10.2", 0, "n/a", "OpenGL 4.1 Vendor 10.2"},
        {"OpenGL 4.5 core", 0, "n/a", "OpenGL 4.5 core"},
    };
    for (const auto& c : cases)
    {
        driver.version = c.text;
        Detect(2);
        EXPECT_EQ(caps.gles.esVersion, c.esVersion) << c.text;
        EXPECT_EQ(caps.driverVersionString, c.driverVersion) << c.text;
        EXPECT_EQ(caps.versionString, c.deviceVersion) << c.text;
    }
}

TEST_F(DetectCapsTest, VendorFlagsFromRendererAndVendorTexts)
{
    const struct
    {
        const char* renderer;
        const char* vendor;
        // A pointer to member lets each row name the flag it expects, so one loop serves all
        // vendors.
        bool GraphicsCapsGLES::*flag;
    } cases[] = {
        {"Mali-G76", "ARM", &GraphicsCapsGLES::isMali},
        {"Adreno (TM) 640", "Qualcomm", &GraphicsCapsGLES::isAdreno},
        {"NVIDIA Tegra", "NVIDIA Corporation", &GraphicsCapsGLES::isTegra},
        {"Intel(R) HD", "Intel", &GraphicsCapsGLES::isIntel},
        {"AMD Radeon", "AMD", &GraphicsCapsGLES::isAMDOrATI},
        {"ATI Radeon", "ATI", &GraphicsCapsGLES::isAMDOrATI},
        {"Vivante GC7000", "Vivante", &GraphicsCapsGLES::isVivante},
        {"GeForce", "NVIDIA Corporation", &GraphicsCapsGLES::isNvidia},
    };
    for (const auto& c : cases)
    {
        // Starts each row from cleared flags, so one left set by the row before cannot make this
        // row pass.
        caps.gles = GraphicsCapsGLES();
        driver.renderer = c.renderer;
        driver.vendor = c.vendor;
        Detect(2);
        EXPECT_TRUE(caps.gles.*c.flag) << c.renderer;
        // The tile-based-renderer paths run on every device.
        EXPECT_TRUE(caps.gles.isPowerVR) << c.renderer;
        EXPECT_TRUE(caps.gles.isPowerVROrMali) << c.renderer;
    }
}

TEST_F(DetectCapsTest, LimitsAreClamped)
{
    driver.extensions = {"GL_EXT_texture_filter_anisotropic"};
    // Most values lie above the limit in the code, which is what shows: 48 texture units become
    // 32, 16 attributes 11, 16 color attachments 8 and 90 uniform bindings 64. The anisotropy of
    // 16 passes unchanged.
    driver.integers = {{GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 48}, {GL_MAX_VERTEX_ATTRIBS, 16},
                       {GL_MAX_COLOR_ATTACHMENTS, 16},           {GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 16},
                       {GL_MAX_UNIFORM_BUFFER_BINDINGS, 90},     {GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, 16}};
    Detect(2);
    EXPECT_EQ(caps.maxTexImageUnits, 32);
    EXPECT_EQ(caps.maxTexUnits, 32);
    EXPECT_EQ(caps.maxTexCoords, 32);
    EXPECT_EQ(caps.gles.maxVertexAttributes, 11);
    EXPECT_EQ(caps.maxMRTs, 8);
    EXPECT_EQ(caps.gles.maxUniformBufferBindings, 64);
    EXPECT_EQ(caps.maxAnisoLevel, 16);
    EXPECT_TRUE(caps.hasAnisoFilter);
    EXPECT_TRUE(caps.gles.hasVertexTextureUnits);
}

TEST_F(DetectCapsTest, A565DefaultFramebufferOnESGivesBackBufferFormat4)
{
    driver.integers = {{GL_RED_BITS, 5}, {GL_GREEN_BITS, 6}, {GL_BLUE_BITS, 5}};
    Detect(2);
    EXPECT_EQ(caps.gles.backBufferFormat, 4);
    // The 5, 6, 5 bit counts are still in place from above, so the different result comes from the
    // desktop level alone.
    SetVersion(4, 5);
    Detect(13);
    EXPECT_EQ(caps.gles.backBufferFormat, 0) << "desktop";
}

TEST_F(DetectCapsTest, ConsoleShowsDriverTextsAndExtensions)
{
    driver.extensions = {"GL_A", "GL_B"};
    Detect(2);
    EXPECT_NE(console.find("Renderer: Scripted Renderer\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Vendor:   Scripted Vendor\n"), std::string::npos);
    EXPECT_NE(console.find("Version:  OpenGL ES 3.0 Scripted 1.0\n"), std::string::npos);
    // This number comes from the version text of the scripted driver, not from the level passed to
    // Detect.
    EXPECT_NE(console.find("GLES:     3\n"), std::string::npos);
    EXPECT_NE(console.find("GL_A GL_B"), std::string::npos);

    // An empty list is reported on the console as a failed query rather than as an empty line.
    driver.extensions.clear();
    Detect(2);
    EXPECT_NE(console.find("glGetString(GL_EXTENSIONS) - failure"), std::string::npos);
}

TEST_F(DetectCapsTest, ForceClampedKeepsExtensionFeaturesOffButLevelGrants)
{
    // The driver reports every extension that could grant the features checked below, so a feature
    // that stays off was held back by the option.
    driver.extensions = {"GL_IMG_texture_compression_pvrtc",  "GL_AMD_compressed_ATC_texture",
                         "GL_EXT_texture_compression_dxt1",   "GL_OES_compressed_ETC1_RGB8_texture",
                         "GL_KHR_texture_compression_astc_ldr", "GL_EXT_texture_filter_anisotropic",
                         "GL_EXT_texture_sRGB_decode",        "GL_KHR_blend_equation_advanced",
                         "GL_KHR_blend_equation_advanced_coherent", "GL_EXT_disjoint_timer_query",
                         "GL_EXT_geometry_shader"};
    driver.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16;
    // Lives to the end of the test, so the second detection at level 4 runs under the same option.
    ScopedCommandLineGLES commandLine({"-force-clamped"});
    Detect(2);
    EXPECT_TRUE(caps.gles.isForceClamped);
    for (int32_t format : {10, 30, 31, 32, 33, 35, 36, 48, 59})
        EXPECT_FALSE(caps.SupportsTextureFormat(format)) << format;
    EXPECT_TRUE(caps.SupportsTextureFormat(34)) << "ETC1 takes the ETC2 rule";
    EXPECT_TRUE(caps.SupportsTextureFormat(45));
    // The driver allows 16, but with the extension left aside the level falls back to 1, which
    // means no anisotropic filtering.
    EXPECT_EQ(caps.maxAnisoLevel, 1);
    EXPECT_FALSE(caps.gles.hasSRGBDecode);
    EXPECT_FALSE(caps.hasBlendAdvanced);
    EXPECT_FALSE(caps.hasBlendAdvancedCoherent);
    EXPECT_FALSE(caps.gles.hasGeometryShaders);
    EXPECT_FALSE(caps.gles.hasDisjointTimerQuery);
    EXPECT_TRUE(caps.hasInstancing) << "granted by the level";

    // Level 4 still looks at ASTC, advanced blending and the stages.
    Detect(4);
    EXPECT_TRUE(caps.SupportsTextureFormat(48));
    EXPECT_TRUE(caps.hasBlendAdvanced);
    // The coherent variant stays off even here, although its extension is reported and plain
    // advanced blending is now granted.
    EXPECT_FALSE(caps.hasBlendAdvancedCoherent);
    EXPECT_TRUE(caps.gles.hasGeometryShaders);
}

// The APPLE resolve reads from one framebuffer and draws to another, so it depends on separate
// bindings. These are granted from the extension although the option holds back both blitting and
// multisampling.
TEST_F(DetectCapsTest, ClampedLevel1StillSeparatesFramebuffersForTheAPPLEResolve)
{
    driver.extensions = {"GL_APPLE_framebuffer_multisample", "GL_NV_framebuffer_blit", "GL_NV_read_buffer"};
    ScopedCommandLineGLES commandLine({"-force-clamped"});
    Detect(1);
    EXPECT_FALSE(caps.gles.hasBlitFramebuffer);
    EXPECT_TRUE(caps.gles.hasSeparateReadDrawFramebuffers);
    EXPECT_FALSE(caps.hasMultiSample);
}

// Multisampled rendering on ES 2 needs a way to resolve, so the NV extension counts only together
// with the NV blit. With both the IMG and the APPLE extension, IMG wins and the sample count comes
// from its own limit, 2 instead of 4. Without multisampling the count is 1.
TEST_F(DetectCapsTest, Level1MultisamplingRules)
{
    const struct
    {
        std::vector<std::string> extensions;
        bool multisample;
        bool renderToTexture;
        int32_t samples;
    } cases[] = {
        {{}, false, false, 1},
        {{"GL_NV_framebuffer_multisample"}, false, false, 1},
        {{"GL_NV_framebuffer_multisample", "GL_NV_framebuffer_blit"}, true, false, 4},
        {{"GL_APPLE_framebuffer_multisample"}, true, false, 4},
        {{"GL_IMG_multisampled_render_to_texture", "GL_APPLE_framebuffer_multisample"}, true, true, 2},
    };
    driver.integers = {{GL_MAX_SAMPLES, 4}, {GL_MAX_SAMPLES_IMG, 2}};
    for (const auto& c : cases)
    {
        driver.extensions = c.extensions;
        Detect(1);
        EXPECT_EQ(caps.hasMultiSample, c.multisample) << testing::PrintToString(c.extensions);
        EXPECT_EQ(caps.hasMultiSampleRenderToTexture, c.renderToTexture) << testing::PrintToString(c.extensions);
        EXPECT_EQ(caps.gles.maxSamples, c.samples) << testing::PrintToString(c.extensions);
    }
}

// The EXT extension alone is not enough on an ES 2.0 driver; it needs a 3.0 version text or the
// APPLE max level extension beside it. The ARB extension is accepted on 2.0 without either.
TEST_F(DetectCapsTest, Level1TextureStorageNeedsTheExtensionAndAnES3DriverOrTheMaxLevelExtension)
{
    const struct
    {
        std::vector<std::string> extensions;
        const char* version;
        bool storage;
    } cases[] = {
        {{}, "OpenGL ES 3.0 X", false},
        {{"GL_EXT_texture_storage"}, "OpenGL ES 2.0 X", false},
        {{"GL_EXT_texture_storage"}, "OpenGL ES 3.0 X", true},
        {{"GL_EXT_texture_storage", "GL_APPLE_texture_max_level"}, "OpenGL ES 2.0 X", true},
        {{"GL_ARB_texture_storage"}, "OpenGL ES 2.0 X", true},
    };
    for (const auto& c : cases)
    {
        driver.extensions = c.extensions;
        driver.version = c.version;
        Detect(1);
        EXPECT_EQ(caps.gles.hasTextureStorage, c.storage) << testing::PrintToString(c.extensions) << c.version;
        EXPECT_EQ(caps.gles.hasTextureStorageLevel1, c.storage);
    }
}

TEST_F(DetectCapsTest, SwizzleModeAndTheFormatsItDecides)
{
    const struct
    {
        int32_t level;
        std::vector<std::string> extensions;
        int32_t mode;
    } cases[] = {
        {2, {}, 2},
        {1, {}, 0},
        {1, {"GL_EXT_texture_format_BGRA8888"}, 1},
        {1, {"GL_EXT_texture_swizzle", "GL_EXT_texture_norm16"}, 2},
    };
    for (const auto& c : cases)
    {
        driver.extensions = c.extensions;
        Detect(c.level);
        EXPECT_EQ(caps.gles.textureSwizzleMode, c.mode) << testing::PrintToString(c.extensions);
        // Format 14 needs some way to reorder channels, and either nonzero mode will do.
        EXPECT_EQ(caps.SupportsTextureFormat(14), c.mode != 0);
    }
    // Reads the capabilities left by the last row, the one with the norm16 extension, so that row
    // has to stay last.
    EXPECT_TRUE(caps.SupportsTextureFormat(9)) << "16-bit single channel: swizzle and norm16";
}

TEST_F(DetectCapsTest, RandomWriteFormatsFollowCompute)
{
    // Level 2 has no compute shaders, so no format may be written at random, whatever else the
    // driver can do.
    Detect(2);
    for (int32_t format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
        EXPECT_FALSE(caps.SupportsRandomWrite(format)) << format;

    Detect(3);
    std::vector<int32_t> writable;
    for (int32_t format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
        if (caps.SupportsRandomWrite(format))
            writable.push_back(format);
    // The loop collects the formats in ascending order, so the vectors can be compared directly.
    EXPECT_EQ(writable, (std::vector<int32_t>{0, 2, 11, 14, 17, 19}));
    EXPECT_TRUE(caps.gles.hasRandomWrite3D);

    SetVersion(4, 5);
    Detect(13);
    // Emptied so that the list holds the desktop formats alone. Desktop keeps the six from level 3
    // and adds 8, 12, 13, 15, 16 and 18.
    writable.clear();
    for (int32_t format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
        if (caps.SupportsRandomWrite(format))
            writable.push_back(format);
    EXPECT_EQ(writable, (std::vector<int32_t>{0, 2, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST_F(DetectCapsTest, TransformFeedbackBuffersByLevel)
{
    driver.integers[GL_MAX_TRANSFORM_FEEDBACK_BUFFERS] = 8;
    // The comma operator finishes the detection before the member is read, so the value belongs to
    // this call. The driver reports 8 each time, but the level caps the count: 0 at level 1, 1 at
    // level 2 and 4 at level 8.
    EXPECT_EQ((Detect(1), caps.gles.maxTransformFeedbackBuffers), 0);
    EXPECT_FALSE(caps.hasTransformFeedback);
    EXPECT_EQ((Detect(2), caps.gles.maxTransformFeedbackBuffers), 1);
    EXPECT_TRUE(caps.hasTransformFeedback);
    SetVersion(4, 0);
    EXPECT_EQ((Detect(8), caps.gles.maxTransformFeedbackBuffers), 4);
}

// The list of program kinds is added to and not rebuilt, as the last step shows: gles3 is still
// there when the desktop detection appends glcore. A kind already listed therefore has to be
// skipped, or the second detection would give it twice.
TEST_F(DetectCapsTest, ASecondDetectionListsTheProgramKindOnce)
{
    Detect(2);
    Detect(2);
    EXPECT_EQ(caps.gles.shaderProgramTypes, "gles3 ");
    SetVersion(4, 5);
    Detect(13);
    EXPECT_EQ(caps.gles.shaderProgramTypes, "gles3 glcore ");
}
