// Real-time GI per frame: dilation and reduction of meta pass images, the
// meta pass's properties, albedo and emission updates of a system, dynamic
// emission, the environment capture, and the frame step's inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/GIRuntime/GIRuntimeTestSupport.h"

// Checks the image passes against hand-worked numbers and a plain reference routine, then drives
// albedo, emission, environment capture and whole frame steps on a recording device. The functions
// declared here share that one device: Use creates it and makes it current, Restore makes the same
// object current again after a test has set none, and Drop clears the current device before
// destroying it. FrameUpdateTest calls Use and Drop around its tests, so Restore and the log only
// have something to work on between the two. The frame tests write settings first, then call Sync,
// then Update, and compare counters taken before and after.
void UseGIRuntimeRenderingDevice();
void DropGIRuntimeRenderingDevice();
void RestoreGIRuntimeRenderingDevice();
std::vector<std::string> GIRuntimeRenderingDeviceLog();

namespace
{
using namespace giruntime;

// The parentheses of this call let a braced list with commas pass through EXPECT_EQ, which would
// otherwise split it into several macro arguments. A constant above 255 in the list does not
// compile, because braces forbid narrowing.
std::vector<uint8_t> Texels(std::initializer_list<uint8_t> bytes)
{
    return std::vector<uint8_t>(bytes);
}

TEST(GIDilationTest, HolesTakeTheAlphaWeightedAverageOfTheirCoveredNeighbours)
{
    // Texel 0 is the only covered one. In a 2 x 2 image every texel touches it, so a single pass
    // fills the other three, and with one source the average is the source itself.
    const std::vector<uint8_t> one = Texels({255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    std::vector<uint8_t> dilated(16);
    DilateAndDownsample(one.data(), 2, 2, 0, 1, dilated.data(), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::vector<uint8_t>(dilated.begin() + i * 4, dilated.begin() + i * 4 + 4), Texels({255, 0, 0, 255}));
    std::vector<uint8_t> reduced(4);
    // The reduction count comes before the dilation count in the argument list. Both are 1 here,
    // and the result shows that dilation runs first: reducing the raw image would give 255 / 4 =
    // 63 in red and alpha.
    DilateAndDownsample(one.data(), 2, 2, 1, 1, reduced.data(), nullptr);
    EXPECT_EQ(reduced, Texels({255, 0, 0, 255}));

    // A hole between (201, 0, 0) and (0, 0, 101) in a 3 x 1 row.
    const std::vector<uint8_t> row = Texels({201, 0, 0, 255, 0, 0, 0, 0, 0, 0, 101, 255});
    std::vector<uint8_t> out(12);
    DilateAndDownsample(row.data(), 3, 1, 0, 1, out.data(), nullptr);
    // Both neighbours have alpha 255, so red is 201 * 255 / 510 = 100.5 and blue 101 * 255 / 510 =
    // 50.5, each cut down to 100 and 50. Alpha is 510 / 2 = 255. The odd inputs are there to tell
    // truncation from rounding.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.begin() + 8), Texels({100, 0, 50, 255}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), Texels({201, 0, 0, 255})) << "covered: kept";
}

TEST(GIDilationTest, AnInteriorHoleAveragesItsEightNeighbours)
{
    struct Neighbour
    {
        // Index in the 3 x 3 image, row by row from 0 to 8; 4 is the hole under test and stays out
        // of the lists.
        int index;
        std::vector<uint8_t> texel;
    };
    struct Case
    {
        std::vector<Neighbour> neighbours;
        std::vector<uint8_t> expected;
    };
    // Colours are divided by the sum of the alphas, but alpha by the number of covered neighbours.
    // In the full case 767 is 255 + 17 + 128 + 4 + 200 + 99 + 64, and the divisor 7 leaves out the
    // neighbour of alpha 0. The last case has no covered neighbour, so the hole stays empty.
    const Case cases[] = {
        // Weighted by alpha: 255 * 255 / 383 = 169.8, 255 * 128 / 383 = 85.2, alpha 383 / 2.
        {{{0, {255, 0, 0, 255}}, {5, {0, 255, 0, 128}}}, {169, 85, 0, 191}},
        // A whole quotient stays whole: (100 + 200) / 2.
        {{{1, {100, 0, 0, 255}}, {7, {200, 0, 0, 255}}}, {150, 0, 0, 255}},
        // All eight places, each its own colour and weight; the left one is
        // uncovered and its colour must not count: 95144 / 767, 43538 / 767,
        // 71177 / 767, alpha 767 / 7.
        {{{0, {200, 10, 30, 255}},
          {1, {40, 250, 60, 17}},
          {2, {90, 80, 255, 128}},
          {3, {255, 255, 255, 0}},
          {5, {1, 2, 3, 4}},
          {6, {130, 0, 70, 200}},
          {7, {60, 190, 5, 99}},
          {8, {0, 120, 240, 64}}},
         {124, 56, 92, 109}},
        {{}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Places that a case does not list stay at alpha 0 and so count as uncovered.
        std::vector<uint8_t> image(9 * 4, 0);
        for (const Neighbour& n : c.neighbours)
            std::copy(n.texel.begin(), n.texel.end(), image.begin() + n.index * 4);
        std::vector<uint8_t> out(9 * 4);
        DilateAndDownsample(image.data(), 3, 3, 0, 1, out.data(), nullptr);
        // Bytes 16 to 19 are texel 4, the centre, which is the one texel of a 3 x 3 image with all
        // eight neighbours.
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.begin() + 20), c.expected);
    }
}

TEST(GIDilationTest, AReductionAveragesEveryTwoByTwoBlockOfAWideImage)
{
    // 10 x 4 covered texels, each channel its own value, reduced twice: the
    // first reduction's rows are wider than four blocks and end in a short
    // remainder, the second's are short.
    constexpr int32_t w = 10, h = 4;
    std::vector<uint8_t> image(size_t(w) * h * 4);
    // The values run from 1 to 251, so no alpha is 0 and the image has no holes. The later call
    // with a dilation pass depends on that.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(1 + (i * 37 + i / 7) % 251);
    // Computes the expected image one channel at a time, cutting each average down to a whole
    // number. Halving the sizes drops an odd last column or row: the second reduction goes from 5
    // x 2 to 2 x 1 and never reads column 4.
    const auto reduce = [](const std::vector<uint8_t>& from, int32_t width, int32_t height) {
        std::vector<uint8_t> to(size_t(width / 2) * size_t(height / 2) * 4);
        for (int32_t y = 0; y < height / 2; ++y)
            for (int32_t x = 0; x < width / 2; ++x)
                for (int32_t c = 0; c < 4; ++c)
                {
                    const auto at = [&](int32_t dx, int32_t dy) {
                        return uint32_t(from[(size_t(2 * y + dy) * size_t(width) + size_t(2 * x + dx)) * 4 + size_t(c)]);
                    };
                    to[(size_t(y) * size_t(width / 2) + size_t(x)) * 4 + size_t(c)] =
                        uint8_t((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1)) / 4);
                }
        return to;
    };
    const std::vector<uint8_t> once = reduce(image, w, h);
    std::vector<uint8_t> out(once.size());
    // With no dilation pass this checks the reduction alone; the same reduction after a pass must
    // then give identical bytes.
    DilateAndDownsample(image.data(), w, h, 1, 0, out.data(), nullptr);
    EXPECT_EQ(out, once);
    DilateAndDownsample(image.data(), w, h, 1, 1, out.data(), nullptr);
    EXPECT_EQ(out, once) << "no holes: dilation keeps every texel";
    // Built from the reduced image rather than from 4 x 4 blocks of the first one, because the
    // quotient is cut down at each step and a single division by 16 could come out higher.
    const std::vector<uint8_t> twice = reduce(once, w / 2, h / 2);
    std::vector<uint8_t> small(twice.size());
    DilateAndDownsample(image.data(), w, h, 2, 1, small.data(), nullptr);
    EXPECT_EQ(small, twice);
}

TEST(GIDilationTest, AChartMaskKeepsHolesToTheirOwnChartAndIsReadAtTheImagesScale)
{
    // A 4 x 2 image over a 2 x 1 mask: columns 0-1 are chart 1, 2-3 chart 2.
    uint32_t values[2] = {1, 2};
    GIChartMask mask;
    mask.values = values;
    mask.width = 2;
    mask.height = 1;
    // Only column 2 is covered, in both rows. Column 1 touches it across the chart border and
    // column 3 touches it inside chart 2, so one image shows both the refusal and the fill.
    const std::vector<uint8_t> image = Texels({0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 255, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 255, 0, 0, 0, 0});
    std::vector<uint8_t> out(32);
    DilateAndDownsample(image.data(), 4, 2, 0, 1, out.data(), &mask);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.begin() + 8), Texels({0, 0, 0, 0}))
        << "texel 1's only covered neighbour is of chart 2";
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 12, out.begin() + 16), Texels({0, 200, 0, 255}));
    // Only the sizes change. Their product is still 2, so they still match the two entries in
    // values.
    mask.width = 1;
    mask.height = 2; // another aspect: ignored
    LogCapture capture;
    DilateAndDownsample(image.data(), 4, 2, 0, 1, out.data(), &mask);
    // One message is expected for the rejected mask. The call still dilates, now without charts,
    // so texel 1 takes the green that the mask kept from it before.
    EXPECT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.begin() + 8), Texels({0, 200, 0, 255}));
}

// Dilation and reduction as the rules read, texel by texel: the clipped
// block, the mask read at the image's scale for the texel and each
// neighbour, exact integer quotients, a hole that nothing fills keeping
// what the buffer it is written into held.
std::vector<uint8_t> PlainDilateAndDownsample(std::vector<uint8_t> a, int32_t w, int32_t h, int32_t downsampleCount,
                                              int32_t dilationCount, const GIChartMask* mask)
{
    // Zeros here decide what an unfilled hole holds after the first pass. After the swap this
    // buffer is the previous input, so in a second pass an unfilled hole keeps the original
    // image's bytes, colour included, and the comparison covers those bytes too.
    std::vector<uint8_t> b(a.size(), 0);
    // Maps an image texel to a mask texel by whole-number division, in 64 bits so the product
    // cannot overflow. With 25 image columns over 10 mask columns, x = 7 reads column 70 / 25 = 2.
    // Without a mask all texels share chart 0, so the chart test never excludes a neighbour.
    const auto chart = [&](int32_t x, int32_t y) {
        return mask == nullptr ? 0u
                               : mask->values[size_t(int64_t(y) * mask->height / h) * size_t(mask->width) +
                                              size_t(int64_t(x) * mask->width / w)];
    };
    for (int32_t pass = 0; pass < dilationCount; ++pass)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                // Reads come from a and writes go to b, so a hole filled in this pass cannot feed
                // its neighbours until the next one.
                const uint8_t* t = &a[(size_t(y) * size_t(w) + size_t(x)) * 4];
                uint8_t* o = &b[(size_t(y) * size_t(w) + size_t(x)) * 4];
                if (t[3] != 0)
                {
                    std::memcpy(o, t, 4);
                    continue;
                }
                uint32_t n = 0, sumAlpha = 0, sum[3] = {0, 0, 0};
                // The block is clipped to the image, so a corner has three neighbours and a single
                // row at most two. The loop also visits the hole itself, which its own zero alpha
                // excludes.
                for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
                    for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx)
                    {
                        const uint8_t* q = &a[(size_t(ny) * size_t(w) + size_t(nx)) * 4];
                        if (q[3] == 0 || chart(nx, ny) != chart(x, y))
                            continue;
                        ++n;
                        sumAlpha += q[3];
                        for (int c = 0; c < 3; ++c)
                            sum[c] += uint32_t(q[c]) * q[3];
                    }
                // Leaves the output texel as it is and so avoids dividing by zero; past this point
                // sumAlpha is at least 1.
                if (n == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    o[c] = uint8_t(sum[c] / sumAlpha);
                // Each counted alpha is at least 1, so the quotient is too. A filled hole is
                // therefore covered, and the next pass can spread from it.
                o[3] = uint8_t(sumAlpha / n);
            }
        std::swap(a, b);
    }
    // Stops early once either side is below 2, since another halving would leave no texels. The
    // caller sizes its output from the returned vector and so follows this rule.
    for (int32_t i = 0; i < downsampleCount && w >= 2 && h >= 2; ++i)
    {
        std::vector<uint8_t> to(size_t(w / 2) * size_t(h / 2) * 4);
        for (int32_t y = 0; y < h / 2; ++y)
            for (int32_t x = 0; x < w / 2; ++x)
                for (int32_t c = 0; c < 4; ++c)
                {
                    uint32_t total = 0;
                    for (int32_t dy = 0; dy < 2; ++dy)
                        for (int32_t dx = 0; dx < 2; ++dx)
                            total += a[(size_t(2 * y + dy) * size_t(w) + size_t(2 * x + dx)) * 4 + size_t(c)];
                    // A plain average that does not weight by alpha: the colour bytes of holes
                    // still unfilled count like any others.
                    to[(size_t(y) * size_t(w / 2) + size_t(x)) * 4 + size_t(c)] = uint8_t(total >> 2);
                }
        a = to;
        w /= 2;
        h /= 2;
    }
    return a;
}

TEST(GIDilationTest, MaskedPassesMatchThePlainRulesAtEveryScaleBorderAndChartEdge)
{
    struct Case
    {
        int32_t width, height, maskWidth, maskHeight, dilations, downsamples;
        bool blockCharts; // charts of 3 x 2 mask texels, else a chart per texel at random (charts touching everywhere)
    };
    const Case cases[] = {
        {38, 22, 19, 11, 1, 0, true},   // the albedo update's relation: the mask at half the image's size
        {38, 22, 19, 11, 2, 1, false},  // a second pass over the first's output, then a reduction
        {37, 23, 37, 23, 1, 0, false},  // odd sizes, the mask at the image's size
        {25, 10, 10, 4, 2, 0, true},    // a scale of 2.5
        {30, 12, 10, 4, 1, 0, false},   // a scale of 3
        {10, 6, 20, 12, 1, 0, false},   // a mask larger than the image
        {1, 9, 1, 9, 2, 0, false},      // a single column: every texel at an edge
        {9, 1, 9, 1, 1, 0, false},      // a single row
        {2, 2, 1, 1, 1, 0, false},      // corners only
        {37, 23, 0, 0, 2, 1, false},    // no mask
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " over " << c.maskWidth << "x"
                                        << c.maskHeight << ", " << c.dilations << " passes");
        // The seed depends only on the sizes, so a failing case fails the same way on each run.
        // The two 38 x 22 cases share a seed and therefore an image, and differ only in their
        // charts and counts.
        uint32_t seed = 2024u + uint32_t(c.width * 131 + c.maskWidth);
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
        // The low eight bits are dropped before use.
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        // Runs of covered texels longer than four and holes whose colour bytes
        // are not zero (only alpha marks a texel covered).
        std::vector<uint8_t> image(size_t(c.width) * size_t(c.height) * 4);
        for (size_t i = 0; i < image.size(); i += 4)
        {
            for (int k = 0; k < 3; ++k)
                image[i + size_t(k)] = uint8_t(next());
            // About three texels in five are covered, with alphas from 1 to 255. The 1 + keeps a
            // texel meant to be covered from drawing alpha 0.
            image[i + 3] = next() % 5 < 3 ? uint8_t(1 + next() % 255) : 0;
        }
        std::vector<uint32_t> values(size_t(c.maskWidth) * size_t(c.maskHeight));
        for (int32_t y = 0; y < c.maskHeight; ++y)
            for (int32_t x = 0; x < c.maskWidth; ++x)
                values[size_t(y) * size_t(c.maskWidth) + size_t(x)] =
                    c.blockCharts ? uint32_t((x / 3) * 7 + y / 2) : 1 + next() % 3;
        GIChartMask mask;
        mask.values = values.data();
        mask.width = c.maskWidth;
        mask.height = c.maskHeight;
        // A case with a 0 x 0 mask passes null, so neither routine divides by or indexes an empty
        // mask.
        const GIChartMask* used = values.empty() ? nullptr : &mask;

        const std::vector<uint8_t> expected =
            PlainDilateAndDownsample(image, c.width, c.height, c.downsamples, c.dilations, used);
        std::vector<uint8_t> out(expected.size());
        LogCapture capture;
        DilateAndDownsample(image.data(), c.width, c.height, c.downsamples, c.dilations, out.data(), used);
        // Every mask in the table has its image's aspect, so a message here would mean that one
        // was rejected and the comparison was made without charts.
        EXPECT_TRUE(capture.Messages().empty());
        // Reports one position instead of printing two whole images. The texel number counts in
        // the output, which is the reduced image when the case has a reduction.
        const auto differs = std::mismatch(out.begin(), out.end(), expected.begin());
        EXPECT_EQ(differs.first, out.end()) << "first differing texel " << (differs.first - out.begin()) / 4;
    }
}

// The flags are bits: 5 is 1 + 4, so bit 4 rules a material out although its real-time bit is set.
// Asking for both kinds accepts a material that has either bit.
TEST(GIMetaPassTest, EmissionDrawsOnlyMaterialsOfTheAskedKindThatAreNotBlack)
{
    EXPECT_TRUE(IsMaterialDrawnForGIEmission(1, kGIMetaRealtimeEmissive));
    EXPECT_FALSE(IsMaterialDrawnForGIEmission(2, kGIMetaRealtimeEmissive)) << "baked only";
    EXPECT_FALSE(IsMaterialDrawnForGIEmission(5, kGIMetaRealtimeEmissive)) << "real-time but black";
    EXPECT_TRUE(IsMaterialDrawnForGIEmission(2, kGIMetaRealtimeEmissive | kGIMetaBakedEmissive));
}

// Swaps the base fixture's device for one that renders, and undoes the swap in reverse order so
// that the base class finds its own device again when it tears down.
class FrameUpdateTest : public GIRuntimeTest
{
protected:
    // A recording device that says it renders (the lighting one is the null renderer).
    void SetUp() override
    {
        GIRuntimeTest::SetUp();
        DropLightingTestDevice();
        UseGIRuntimeRenderingDevice();
        // Created once the rendering device is current, and destroyed in TearDown before that
        // device goes.
        CreateTempBufferPool();
    }
    void TearDown() override
    {
        DestroyTempBufferPool();
        DropGIRuntimeRenderingDevice();
        // Must come before the base TearDown, which expects the device that SetUp dropped.
        UseLightingTestDevice();
        GIRuntimeTest::TearDown();
    }
    // Registers the settings in the manager context, because the capture and the frame step take
    // no settings argument. Tests change the returned object between calls to vary the ambient
    // light.
    RenderSettings* MakeRenderSettings()
    {
        RenderSettings* settings = lighting_test::ProduceLoose<RenderSettings>();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        return settings;
    }
};

TEST_F(FrameUpdateTest, TheMetaPassSetsItsGlobalsAndNeedsADeviceForAlbedo)
{
    m_Settings->GetGISettings().m_AlbedoBoost = 2.0f;
    // No renderers are needed: the globals are set even for an empty list. The boost of 2 set
    // above should come out as its inverse, 0.5.
    DrawGIMetaPass(kGIMetaAlbedo, dynamic_array<GIRendererRecord>(kMemTempAlloc), kGIImageAlbedo);
    ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    // Returns -1 for a property that was never set, a value neither expectation accepts, so a
    // missing global fails the test instead of reading a bad offset.
    auto globalFloat = [&](const char* name) {
        const int32_t offset = globals.FindFloatIndex(ShaderPropertyName(name).GetID());
        return offset >= 0 ? globals.GetFloatValue(offset) : -1.0f;
    };
    EXPECT_FLOAT_EQ(globalFloat("tavix_OneOverOutputBoost"), 0.5f);
    EXPECT_FLOAT_EQ(globalFloat("tavix_MaxOutputValue"), 0.97f);

    // Only the current device pointer is cleared. The device object lives on, so the restore
    // further down brings back the same one with its log.
    SetGfxDevice(nullptr);
    LogCapture capture;
    uint8_t out[16];
    EXPECT_FALSE(RenderGIAlbedo(2, 2, dynamic_array<GIRendererRecord>(kMemTempAlloc), out, 1, 1, kGIMetaAlbedo, true,
                                nullptr));
    EXPECT_TRUE(capture.Contains("Error: Global Illumination requires a graphics device to render albedo."));
    RestoreGIRuntimeRenderingDevice();
    EXPECT_TRUE(RenderGIAlbedo(2, 2, dynamic_array<GIRendererRecord>(kMemTempAlloc), out, 1, 1, kGIMetaAlbedo, true,
                               nullptr));
    const std::vector<std::string> log = GIRuntimeRenderingDeviceLog();
    EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& line) { return line.rfind("SetWireframe(true)", 0) == 0; }),
              log.end())
        << "the second, wireframe draw";
}

TEST_F(FrameUpdateTest, ASystemWithoutRenderersStillRendersAndInitialisesBothBuffers)
{
    AddSystem(1, AddAtlas(64, MakeHash(1, 9), 0), 0, 0);
    Sync();
    RadiosityData* data = Runtime().GetDataRegistry().FindSystem(RadiosityHash(1));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetEmissionTextureData(), nullptr);
    // Fills the texture with a value that is not zero, so the zeros checked below must have been
    // written by the update.
    std::memset(data->emissionTextureData, 0x7F, 16 * 4);
    EXPECT_TRUE(UpdateSystemAlbedoAndEmission(InputHash(1), false));
    for (int i = 0; i < 16 * 4; ++i)
        ASSERT_EQ(data->emissionTextureData[i], 0) << "emission disabled: zeros";
    std::vector<Geo::v128> values(16);
    EXPECT_TRUE(Enlighten::ReadAlbedoValues(data->albedoBuffer, 16, values.data()));
    EXPECT_TRUE(Enlighten::ReadEmissiveValues(data->emissiveBuffer, 16, values.data()));
    EXPECT_TRUE(UpdateSystemAlbedoAndEmission(InputHash(1), true));
    EXPECT_FALSE(UpdateSystemAlbedoAndEmission(InputHash(9), true)) << "no such system";
}

TEST_F(FrameUpdateTest, ADynamicEmissionReachesTheKitLinearAndRebuildsFromZeros)
{
    // Two material instances share the system's 16 output values. Value 0 belongs to the first and
    // value 15 to the second, which is how the test sees that only the second one's emission
    // changed.
    GIDataWriter::SyntheticSystem two;
    two.materialInstances = {Geo::GeoGuid{7, 1}, Geo::GeoGuid{7, 2}};
    AddSystem(1, AddAtlas(64, MakeHash(1, 9), 0), 0, 0, two);
    Sync();
    RadiosityData* data = Runtime().GetDataRegistry().FindSystem(RadiosityHash(1));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(SetRendererDynamicEmission(MakeHash(7, 2), data, ColorRGBAf(1, 1, 1, 0.5f)));
    bool dynamic = false;
    Geo::v128 colour;
    // Index 1 is the position of (7, 2) in materialInstances above.
    ASSERT_TRUE(Enlighten::GetDynamicMaterialState(data->dynamicMaterialWorkspace, 1, &dynamic, &colour));
    EXPECT_TRUE(dynamic);
    EXPECT_FLOAT_EQ(colour.x, 1.0f);
    EXPECT_FLOAT_EQ(colour.w, 0.5f);
    std::vector<Geo::v128> values(16);
    ASSERT_TRUE(Enlighten::ReadEmissiveValues(data->emissiveBuffer, 16, values.data()));
    EXPECT_EQ(values[0].x, 0.0f) << "the other renderer: the all-zero emission texture";
    EXPECT_NEAR(values[15].x, 1.0f, 97.0f / 65535.0f);

    EXPECT_TRUE(SetRendererDynamicEmission(MakeHash(7, 2), data, ColorRGBAf(0.5f, 0.5f, 0.5f, 1)));
    Enlighten::GetDynamicMaterialState(data->dynamicMaterialWorkspace, 1, &dynamic, &colour);
    // The colour is converted from gamma to linear, ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.2140, while
    // alpha passes through unchanged. White could not show this, since 1 maps to 1.
    EXPECT_NEAR(colour.x, 0.2140f, 1e-4f);
    EXPECT_FLOAT_EQ(colour.w, 1.0f);
    EXPECT_FALSE(SetRendererDynamicEmission(MakeHash(7, 9), data, ColorRGBAf(1, 1, 1, 1))) << "not in the system";
    EXPECT_FALSE(SetRendererDynamicEmission(MakeHash(7, 2), nullptr, ColorRGBAf(1, 1, 1, 1)));
}

TEST_F(FrameUpdateTest, TheEnvironmentCaptureFillsFacesFromTheAmbientMode)
{
    RenderSettings* settings = MakeRenderSettings();
    // Six faces of 8 x 8 texels with four floats each. The -1 filler cannot be mistaken for a
    // captured colour, so an unwritten texel fails its check.
    std::vector<float> cube(8 * 8 * 6 * 4, -1.0f);
    auto texel = [&](int face, int i, int channel) { return cube[(size_t(face) * 64 + size_t(i)) * 4 + size_t(channel)]; };

    settings->m_AmbientMode = 0; // skybox without a material: the flat colour
    settings->m_AmbientSkyColor = ColorRGBAf(0.8f, 0.8f, 0.8f, 1);
    settings->m_AmbientIntensity = 2.0f;
    ASSERT_TRUE(CaptureGIEnvironment(8, cube.data()));
    // The flat colour is scaled before the power: 0.8 * 2 = 1.6, and 1.6 ^ 2.2 = 2.8123. It stays
    // above 1, unlike in the trilight mode below. Checking the last texel of each face shows that
    // whole faces are filled.
    for (int face = 0; face < 6; ++face)
        EXPECT_NEAR(texel(face, 63, 1), std::pow(1.6f, 2.2f), 1e-4f) << face;
    EXPECT_NEAR(texel(2, 0, 0), 2.8123f, 1e-3f);

    settings->m_AmbientMode = 1; // trilight: through 8 bits, clipped at 1
    ASSERT_TRUE(CaptureGIEnvironment(8, cube.data()));
    EXPECT_EQ(texel(2, 10, 0), 1.0f) << "+Y is the sky";
    EXPECT_EQ(texel(2, 10, 3), 1.0f);
    settings->m_AmbientIntensity = 1.0f;
    settings->m_AmbientEquatorColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    ASSERT_TRUE(CaptureGIEnvironment(8, cube.data()));
    // The route through a byte is visible at this tolerance: 128 / 255 gives 0.21586, where an
    // exact 0.5 would give 0.2140.
    EXPECT_NEAR(texel(0, 5, 1), 0.21586f, 1e-4f) << "0.5 through the byte 128";
    EXPECT_FLOAT_EQ(texel(0, 5, 1), GammaToLinearSpace(128.0f / 255.0f));
    EXPECT_FALSE(CaptureGIEnvironment(8, nullptr));

    // A float face in gamma space keeps small values divided by 12.92.
    Image face(8, 8, kTexFormatARGBFloat);
    float* pixels = reinterpret_cast<float*>(face.GetImageData());
    // 0.04 lies just below 0.04045, where the sRGB curve changes from a straight line to a power,
    // so the plain division applies.
    for (int i = 0; i < 64 * 4; ++i)
        pixels[i] = 0.04f;
    ConvertGIEnvironmentFace(cube.data(), 1.0f, face, 3);
    EXPECT_FLOAT_EQ(texel(3, 7, 2), 0.04f / 12.92f);
    EXPECT_EQ(GetGIEnvironmentSkyPass(0), 2);
    EXPECT_EQ(GetGIEnvironmentSkyPass(5), 1);
}

TEST_F(FrameUpdateTest, TheFrameStepDoesNothingWithoutRealtimeLightmapsAndSendsAnEnvironmentOnce)
{
    RenderSettings* settings = MakeRenderSettings();
    settings->m_AmbientMode = 3;
    settings->m_AmbientIntensity = 1.0f;
    AddSystem(1, AddAtlas(64, MakeHash(1, 9), 0), 0, 0);
    m_Settings->GetGISettings().m_EnableRealtimeLightmaps = false;
    Sync();
    HLRTManager* manager = Runtime().GetUpdateManager();
    // Empties the queue first, so that the counts read next are a steady baseline for the frame
    // that must do nothing.
    manager->FlushCommands();
    const uint32_t commands = manager->GetCommandCount();
    const uint32_t textures = Runtime().GetTextureCounter();
    Runtime().Update();
    EXPECT_EQ(manager->GetCommandCount(), commands) << "real-time lightmaps off: nothing at all";
    EXPECT_EQ(manager->GetCompletedSolveCount(), 0u);
    EXPECT_EQ(Runtime().GetTextureCounter(), textures);

    m_Settings->GetGISettings().m_EnableRealtimeLightmaps = true;
    Sync();
    Runtime().Update(); // the environment and the materials go out
    EXPECT_EQ(Runtime().GetAlbedoCounter(), 1u);
    // At zero intensity the environment is black. That is sent once as a change and the stored
    // hash becomes the default one, so the frames that follow find nothing new to send.
    settings->m_AmbientIntensity = 0.0f;
    const uint32_t before = manager->GetCommandCount();
    Runtime().Update();
    EXPECT_EQ(manager->GetCommandCount(), before + 2) << "one environment change and the mark-all";
    EXPECT_EQ(Runtime().GetEnvironmentHash(), Hash128());
    for (int frame = 0; frame < 3; ++frame)
    {
        const uint32_t now = manager->GetCommandCount();
        Runtime().Update();
        EXPECT_EQ(manager->GetCommandCount(), now) << "none while it stays 0";
    }
    // The kit's outputs arrive at a later frame and are uploaded.
    while (manager->GetCompletedSolveCount() < 1)
        std::this_thread::yield();
    Runtime().Update();
    EXPECT_GE(Runtime().GetTextureCounter(), textures + 1);
}
} // namespace

namespace
{
using namespace giruntime;

TEST_F(FrameUpdateTest, TheDebugTextureHashesFollowTheirOwnCounters)
{
    m_Settings->GetGISettings().m_EnableRealtimeLightmaps = true;
    AddSystem(1, AddAtlas(64, MakeHash(1, 9), 0), 0, 0);
    Sync();
    // Asks again on each call, so the same type can be compared before and after a frame.
    auto hash = [&](int32_t type) { return Runtime().GetDebugTextureHash(InputHash(1), type); };
    const Hash128 albedo = hash(1), output = hash(3);
    EXPECT_NE(albedo, output);
    EXPECT_NE(hash(3), hash(4)) << "the type is hashed";
    Runtime().Update(); // the rendered materials go to the kit
    ASSERT_EQ(Runtime().GetAlbedoCounter(), 1u);
    // Taken after the first albedo update and compared again at the end, when more frames have run
    // and only output textures have changed.
    const Hash128 albedoAfterUpdate = hash(1);
    EXPECT_NE(albedoAfterUpdate, albedo);
    HLRTManager* manager = Runtime().GetUpdateManager();
    while (manager->GetCompletedSolveCount() < 1)
        std::this_thread::yield();
    // The counter and the hash are read with no Update between them, so both describe the same
    // state before the upload.
    const uint32_t textures = Runtime().GetTextureCounter();
    const Hash128 outputBefore = hash(3);
    // Keeps stepping frames until one uploads, because the upload need not fall in the first frame
    // after the solve.
    while (Runtime().GetTextureCounter() == textures)
        Runtime().Update();
    EXPECT_NE(hash(3), outputBefore) << "a frame that uploaded output textures";
    EXPECT_EQ(hash(1), albedoAfterUpdate) << "no albedo update since";
}
} // namespace
