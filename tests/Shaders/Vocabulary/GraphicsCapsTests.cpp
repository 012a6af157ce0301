/*
 * Pins down the graphics capability record: its defaults and format tables, when it offers the
 * pre-pass path, and the text it gives when a version is too low. The tests fill in a record of
 * their own and then call the method under test. For the path flags the inputs must be set first,
 * as ComputeRenderingPathFlags reads them and stores the result in the record.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
TEST(GraphicsCaps, DefaultsAndFormatTables)
{
    const GraphicsCaps caps;
    EXPECT_EQ(caps.shaderCaps, 20);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_FLOAT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.gles.featureLevel, 0);
    EXPECT_TRUE(caps.hasNonFullscreenClear);
    EXPECT_TRUE(caps.SupportsTextureFormat(0));
    EXPECT_TRUE(caps.SupportsTextureFormat(21));
    EXPECT_FALSE(caps.SupportsTextureFormat(22));
    EXPECT_FALSE(caps.SupportsTextureFormat(61));
    EXPECT_TRUE(caps.SupportsRenderTextureFormat(7));
    EXPECT_TRUE(caps.SupportsRenderTextureFormat(9));
    EXPECT_FALSE(caps.SupportsRenderTextureFormat(0));
    // All 32 bits set: by default no sample count is ruled out for this format.
    EXPECT_EQ(caps.supportedSampleCounts[21], ~0u);
    EXPECT_EQ(caps.supportedDepthSampleCounts[2], ~0u);
    // Format IDs come from asset data: outside the tables means unsupported.
    for (int32_t format : {-1, 62, 1 << 30})
        EXPECT_FALSE(caps.SupportsTextureFormat(format)) << format;
    for (int32_t format : {-1, 22})
    {
        EXPECT_FALSE(caps.SupportsRenderTextureFormat(format)) << format;
        EXPECT_FALSE(caps.SupportsRandomWrite(format)) << format;
    }
    // Two calls must give the same address: the function returns one shared record, not a copy.
    EXPECT_EQ(&GetGraphicsCaps(), &GetGraphicsCaps());
}

// Meets exactly the requirements the removal list below takes away one by one. A new requirement
// for the path needs a line here and a removal there.
GraphicsCaps PrePassCapableCaps()
{
    GraphicsCaps caps;
    caps.shaderCaps = 30;
    caps.hasRenderTextures = true;
    caps.hasNativeDepthTexture = true;
    caps.hasTwoSidedStencil = true;
    caps.supportsRenderTextureFormat[1] = true;
    return caps;
}

TEST(GraphicsCaps, RenderingPathFlags)
{
    // One record is recomputed throughout, so the step from 450 to 449 also proves that the flag
    // is cleared again and not merely set. 0 passes although it is below 450, so it does not count
    // as too low a value.
    GraphicsCaps caps = PrePassCapableCaps();
    caps.ComputeRenderingPathFlags(0);
    EXPECT_TRUE(caps.hasPrePassRenderLoop);
    EXPECT_FALSE(caps.hasDeferredRenderLoop);
    caps.ComputeRenderingPathFlags(450);
    EXPECT_TRUE(caps.hasPrePassRenderLoop);
    caps.ComputeRenderingPathFlags(449);
    EXPECT_FALSE(caps.hasPrePassRenderLoop);
    caps.ComputeRenderingPathFlags(400);
    EXPECT_FALSE(caps.hasPrePassRenderLoop);

    // Each requirement on its own withholds the path.
    void (*const removals[])(GraphicsCaps&) = {
        [](GraphicsCaps& c) { c.shaderCaps = 29; },
        [](GraphicsCaps& c) { c.hasRenderTextures = false; },
        [](GraphicsCaps& c) { c.hasNativeDepthTexture = false; },
        [](GraphicsCaps& c) { c.hasTwoSidedStencil = false; },
        [](GraphicsCaps& c) { c.supportsRenderTextureFormat[1] = false; },
    };
    for (auto remove : removals)
    {
        GraphicsCaps lacking = PrePassCapableCaps();
        remove(lacking);
        lacking.ComputeRenderingPathFlags(0);
        EXPECT_FALSE(lacking.hasPrePassRenderLoop);
    }
}

struct RequirementCase
{
    int32_t renderer;
    int32_t level;
    int32_t major;
    int32_t minor;
    const char* message;
};

TEST(GraphicsCaps, RequirementsMessage)
{
    // A major version of 0 gives the text without version numbers, but only where a version is
    // required: renderers 16 and 4 pass with 0.0. The level picks the version needed. For renderer
    // 11, level 2 wants 3.0 and levels 3 and 4 want 3.1, while level 6 accepts even 1.0.
    const RequirementCase cases[] = {
        {11, 2, 0, 0, "Your GPU (TestGPU) or driver doesn't support OpenGL ES 3"},
        {11, 2, 2, 0, "OpenGL ES 3.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {11, 2, 3, 0, ""},
        {8, 1, 1, 1, "OpenGL ES 2.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 1.1"},
        {8, 1, 2, 0, ""},
        {11, 3, 3, 0, "OpenGL ES 3.1 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {11, 3, 3, 1, ""},
        {11, 4, 3, 0, "OpenGL ES 3.1 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {11, 6, 1, 0, ""},
        {17, 9, 3, 1, "OpenGL 3.2 is required. Your GPU (TestGPU) or OpenGL drivers only supports OpenGL 3.1"},
        {17, 9, 3, 2, ""},
        {16, 2, 0, 0, ""},
        {4, 1, 0, 0, ""},
    };
    for (const RequirementCase& c : cases)
    {
        GraphicsCaps caps;
        caps.rendererString = "TestGPU";
        caps.gles.featureLevel = c.level;
        caps.majorVersion = c.major;
        caps.minorVersion = c.minor;
        EXPECT_EQ(caps.GetRequirementsMessage(c.renderer), c.message)
            << "renderer " << c.renderer << " level " << c.level << " " << c.major << "." << c.minor;
    }
}
}
