/*
 * Drives the substance linker and runtime from assembly text to delivered pixels, and checks the
 * text parser separately. A rendering test pushes the text, gives outputs a format, selects them,
 * links, and loads the linked bytes into a handle. Compute then passes finished textures to a
 * callback that appends them to the fixture's list. The call hooks and the renumbering record are
 * global, so the fixture clears both before a test body runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Platform/Substance/SubstanceKit.h"
#include "Runtime/Platform/Substance/SubstanceKitGraph.h"
#include "Runtime/Platform/Substance/SubstanceKitHooks.h"

namespace
{
// The tests count on five distinct identifiers with 40 the highest. Size values are exponents: 2
// and 1 render as 4 by 2 pixels.
const char kKitTestAssembly[] = "graphs 1\n"
                                "# two graphs\n"
                                "graph Tiles\n"
                                "input 10 $outputsize 8 2 1 0 0\n"
                                "input 11 $randomseed 4\n"
                                "output 20 checker 1 000000ff ffffffff\n"
                                "graph Flat\n"
                                "input 30 $outputsize 8 0 0 0 0\n"
                                "output 40 solid 11223344\n";

struct KitRenumbering
{
    int32_t kind;
    uint32_t from;
    uint32_t to;
};
std::vector<KitRenumbering> s_KitRenumberings;

void RecordKitRenumbering(int32_t kind, uint32_t from, uint32_t to)
{
    s_KitRenumberings.push_back({kind, from, to});
}

struct KitDelivered
{
    uint32_t identifier;
    SubstanceKitTexture texture;
};

void* AllocateKitPixels(void*, size_t size, size_t alignment)
{
    return TAVIX_MALLOC_ALIGNED(kMemSubstance, size, alignment);
}

// The user pointer is the fixture's delivered list. Copying the texture keeps its pixel pointer,
// so the fixture has to free the pixels.
void RecordKitOutput(void* user, SubstanceHandle*, uint32_t identifier, const SubstanceKitTexture& texture)
{
    static_cast<std::vector<KitDelivered>*>(user)->push_back({identifier, texture});
}

// The last two numbers of a channel are its results for zero and for full scale: 0 and 1 keep the
// value, 1 and 0 invert it.
SubstanceLinkerShuffle KitPlainShuffle(uint32_t source)
{
    SubstanceLinkerShuffle shuffle = {};
    for (uint32_t c = 0; c < 4; ++c)
        shuffle.channels[c] = {source, c, 0.0f, 1.0f};
    return shuffle;
}

class SubstanceKitTest : public testing::Test
{
protected:
    SubstanceKitTest()
    {
        SubstanceKitResetHooks();
        s_KitRenumberings.clear();
        EXPECT_EQ(0, substanceLinkerContextInit(&linkerContext, kSubstanceLinkerVersion, kSubstanceLinkerPlatform));
        EXPECT_EQ(0, substanceLinkerContextSetCallback(linkerContext, 4, &RecordKitRenumbering));
        EXPECT_EQ(0, substanceLinkerHandleInit(&linker, linkerContext));
        SubstanceContextCallbacks callbacks = {&delivered, &AllocateKitPixels, &RecordKitOutput};
        EXPECT_EQ(0, substanceContextInit(&context, callbacks));
    }
    ~SubstanceKitTest() override
    {
        // The label must match the one AllocateKitPixels used. Handles are then released before
        // the contexts they were made from.
        for (KitDelivered& output : delivered)
            TAVIX_FREE(kMemSubstance, output.texture.pixels);
        if (handle != nullptr)
            substanceHandleRelease(handle);
        substanceContextRelease(context);
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(linkerContext);
        SubstanceKitResetHooks();
    }

    int32_t Push() { return substanceLinkerHandlePushAssemblyMemory(linker, kKitTestAssembly, sizeof(kKitTestAssembly) - 1); }

    // Links and makes a handle from an 8-aligned copy of the bytes.
    void LinkAndLoad()
    {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        ASSERT_EQ(0, substanceLinkerHandleLink(linker, &bytes, &size));
        // Rounds up to whole 8-byte words, so 13 bytes take two. As a fixture member the copy
        // outlives the handle, which the destructor body releases.
        aligned.assign((size + 7) / 8, 0);
        std::memcpy(aligned.data(), bytes, size);
        ASSERT_EQ(0, substanceHandleInit(&handle, context, aligned.data(), size, nullptr));
    }

    SubstanceLinkerContext* linkerContext = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    SubstanceContext* context = nullptr;
    SubstanceHandle* handle = nullptr;
    std::vector<uint64_t> aligned;
    std::vector<KitDelivered> delivered;
};
}

TEST(SubstanceKitGraph, RefusesTextThatIsNoAssembly)
{
    std::vector<SubstanceKitGraph> graphs;
    // Among these are a count that disagrees with the graphs that follow, a missing count line, an
    // input ahead of any graph and an unknown pattern.
    const char* refused[] = {"", "graphs 2\ngraph A\n", "graph A\n", "graphs 1\n", "graphs 1\ninput 1 x 0\n",
                             "graphs 1\ngraph A\noutput 0 noise\n", "graphs 1\ngraph A\noutput 1 solid 123\n",
                             "graphs 1\ngraph A\noutput 1 stripes\n", "graphs 1\ngraph A\ninput 1 x 0 1 2\n",
                             "graphs 1\ngraph A\noutput 1 checker 0 00000000 00000000\n"};
    for (const char* text : refused)
        EXPECT_FALSE(ParseSubstanceKitAssembly(text, std::strlen(text), graphs)) << text;
    // The vector has been through every refused text, so a size of 2 also shows that none of them
    // adds graphs to this result.
    ASSERT_TRUE(ParseSubstanceKitAssembly(kKitTestAssembly, sizeof(kKitTestAssembly) - 1, graphs));
    ASSERT_EQ(2u, graphs.size());
    EXPECT_EQ("Tiles", graphs[0].name);
    EXPECT_EQ(2.0f, graphs[0].inputs[0].values[0]);
    EXPECT_EQ(kSubstancePatternChecker, graphs[0].sources[0].pattern);
}

TEST_F(SubstanceKitTest, ASecondPushRenumbersEveryIdentifierThroughTheCallback)
{
    ASSERT_EQ(0, Push());
    EXPECT_TRUE(s_KitRenumberings.empty());
    ASSERT_EQ(0, Push());
    // The same text again clashes on all five identifiers. Output 20 is reported before input 10,
    // although the text lists the input first.
    ASSERT_EQ(5u, s_KitRenumberings.size());
    EXPECT_EQ(0, s_KitRenumberings[0].kind);
    EXPECT_EQ(20u, s_KitRenumberings[0].from);
    EXPECT_EQ(1, s_KitRenumberings[1].kind);
    EXPECT_EQ(10u, s_KitRenumberings[1].from);
    // Above 40, so a new number cannot clash with one from the first push.
    for (const KitRenumbering& change : s_KitRenumberings)
        EXPECT_GT(change.to, 40u);
}

TEST_F(SubstanceKitTest, ALinkedCheckerRendersItsSizeAndMipChain)
{
    ASSERT_EQ(0, Push());
    uint32_t identifier = 0;
    SubstanceLinkerShuffle shuffle = KitPlainShuffle(20);
    ASSERT_EQ(0, substanceLinkerHandleSetOutputFormat(linker, &identifier, 0, 0, 2, &shuffle));
    // Output 40 is in the pushed text but has no format set here, and selecting it fails. The
    // levels test selects it after setting one.
    EXPECT_EQ(kSubstanceErrorUnknownIdentifier, substanceLinkerHandleSelectOutputs(linker, 1, 40));
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(linker, 1, 20));
    LinkAndLoad();

    SubstanceInputDesc desc = {};
    ASSERT_EQ(0, substanceHandleGetInputDesc(handle, 0, &desc));
    EXPECT_EQ(10u, desc.identifier);
    EXPECT_EQ(8u, desc.type);
    // Index 2 is input 30 of the second graph: inputs of both graphs are listed although only
    // output 20 was selected.
    EXPECT_EQ(0, substanceHandleGetInputDesc(handle, 2, &desc));
    EXPECT_NE(0, substanceHandleGetInputDesc(handle, 3, &desc));

    const uint32_t wanted = 20;
    ASSERT_EQ(0, substanceHandlePushOutputs(handle, 2, &wanted, 1, nullptr));
    ASSERT_EQ(0, substanceHandleCompute(handle, 0));
    ASSERT_EQ(1u, delivered.size());
    const SubstanceKitTexture& texture = delivered[0].texture;
    // The output is requested as 20 but delivered under the identifier that went through the
    // format call.
    EXPECT_EQ(identifier, delivered[0].identifier);
    EXPECT_EQ(4, texture.width);
    EXPECT_EQ(2, texture.height);
    // The level count of 0 given to the format call comes back as 0; the full chain shows only in
    // the pixel bytes below.
    EXPECT_EQ(0, texture.mipCount);
    const uint8_t* pixels = static_cast<const uint8_t*>(texture.pixels);
    const uint8_t topRow[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    for (int x = 0; x < 2; ++x)
        EXPECT_EQ(0, std::memcmp(pixels + x * 4, topRow + x * 4, 4)) << x;
    // Levels 2x1 and 1x1 follow the 4x2 top, each the average of the one above.
    EXPECT_EQ(128, pixels[32]);
    // At four bytes a pixel the top level takes 32 bytes and the next 8, so the last starts at 40.
    // Two black and two white pixels average 127.5, rounded to 128.
    EXPECT_EQ(128, pixels[40]);

    // A new size through the input; the compute queue emptied.
    const int32_t size[4] = {1, 1, 0, 0};
    ASSERT_EQ(0, substanceHandlePushSetInput(handle, 0, 0, 8, size, nullptr));
    // The first compute used up the pushed output, so this one succeeds and delivers nothing until
    // the output is pushed again.
    EXPECT_EQ(0, substanceHandleCompute(handle, 0));
    EXPECT_EQ(1u, delivered.size());
    ASSERT_EQ(0, substanceHandlePushOutputs(handle, 2, &wanted, 1, nullptr));
    ASSERT_EQ(0, substanceHandleCompute(handle, 0));
    ASSERT_EQ(2u, delivered.size());
    EXPECT_EQ(2, delivered[1].texture.width);
}

TEST_F(SubstanceKitTest, LevelsConstantsAndCompressedFormats)
{
    ASSERT_EQ(0, Push());
    // Alpha inverted from the solid's red channel (0x11), one level.
    SubstanceLinkerShuffle shuffle = KitPlainShuffle(40);
    shuffle.levelsUsed = 1;
    // Red 0x11 is 17, so the inverted alpha is 238.
    shuffle.channels[3] = {40, 0, 1.0f, 0.0f};
    uint32_t plain = 0, compressed = 0;
    ASSERT_EQ(0, substanceLinkerHandleSetOutputFormat(linker, &plain, 0, 1, 2, &shuffle));
    SubstanceLinkerShuffle tiles = KitPlainShuffle(20);
    ASSERT_EQ(0, substanceLinkerHandleSetOutputFormat(linker, &compressed, 7, 1, 2, &tiles));
    // Exponent 3 gives 8 by 8 pixels, where the text's own value of 0 would give 1 by 1.
    const int32_t size[4] = {3, 3, 0, 0};
    ASSERT_EQ(0, substanceLinkerHandleSetInputConstant(linker, 30, size));
    EXPECT_EQ(kSubstanceErrorUnknownIdentifier, substanceLinkerHandleSetInputConstant(linker, 99, size));
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(linker, 1, 40));
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(linker, 1, 20));
    LinkAndLoad();

    // The constant does not move when pushed.
    const int32_t other[4] = {1, 1, 0, 0};
    // Index 2 is input 30. The push reports success, yet the width below stays 8 instead of
    // becoming 2.
    ASSERT_EQ(0, substanceHandlePushSetInput(handle, 0, 2, 8, other, nullptr));
    // Order matters: 40 is delivered before 20, with its compressed format, makes compute return
    // the error.
    const uint32_t wanted[2] = {40, 20};
    ASSERT_EQ(0, substanceHandlePushOutputs(handle, 2, wanted, 2, nullptr));
    EXPECT_EQ(kSubstanceErrorUnsupportedFormat, substanceHandleCompute(handle, 0));
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ(plain, delivered[0].identifier);
    EXPECT_EQ(8, delivered[0].texture.width);
    EXPECT_EQ(1, delivered[0].texture.mipCount);
    const uint8_t* pixels = static_cast<const uint8_t*>(delivered[0].texture.pixels);
    EXPECT_EQ(0x11, pixels[0]);
    EXPECT_EQ(0x33, pixels[2]);
    EXPECT_EQ(255 - 0x11, pixels[3]);
}

TEST_F(SubstanceKitTest, HooksCountCallsAndFailTheChosenOne)
{
    // Lets one call through, then fails a single call with 42. The failed call is counted too,
    // hence three.
    SubstanceKitFailCall(kSubstanceCallPushAssembly, 42, 1);
    EXPECT_EQ(0, Push());
    EXPECT_EQ(42, Push());
    EXPECT_EQ(0, Push());
    EXPECT_EQ(3, SubstanceKitCallCount(kSubstanceCallPushAssembly));
    EXPECT_EQ(kSubstanceErrorBadGraph, substanceLinkerHandlePushAssemblyMemory(linker, "graphs 1\n", 9));
}
