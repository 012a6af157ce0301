/*
 * Lays out short strings with a baked font of known glyph sizes and compares the resulting quads,
 * characters and lines with numbers worked out by hand. Populate fills the generator from text and
 * settings, and the helpers then read one quad of four vertices per character. Markup characters
 * keep their quads too, and the end of the text adds one more, so a character's index is also its
 * quad's index. One test drives TextMeshGenerator directly, with buffers it owns, to reach the
 * materials and indices.
 */
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/TextRendering/NativeTextGenerator.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "tests/TextRendering/TextTestSupport.h"

namespace
{
// The font sizes of the layout passes in the order they ran. The pass observer is a plain
// function, so the list has to live outside the fixture, which empties it before each test.
std::vector<int32_t> s_Passes;
void RecordPass(int32_t size)
{
    s_Passes.push_back(size);
}

// Corners 0 and 2 lie diagonally opposite, so a quad where they coincide has no area. A quad that
// is merely zero wide but still has height does not count.
bool Degenerate(const UIVertex* quad)
{
    return quad[0].position.x == quad[2].position.x && quad[0].position.y == quad[2].position.y;
}

// Widens each char to one unit, which is right for ASCII only. A multi-byte character would turn
// into several wrong units.
std::vector<uint16_t> AsciiUtf16(const std::string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}
}

class TextGeneratorTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        font = NewBakedTestFont();
        s_Passes.clear();
        NativeTextGenerator::SetPassObserver(nullptr);
        // A label box that holds everything, upper left, y-up from its top.
        settings.fontSize = 10;
        settings.extents = Vector2f(1000.0f, 1000.0f);
        settings.pivot = Vector2f(0.0f, 1.0f);
    }
    void TearDown() override
    {
        // The observer is shared by all generators, so leaving it installed would record passes of
        // later tests.
        NativeTextGenerator::SetPassObserver(nullptr);
        TextTest::TearDown();
    }

    bool Populate(const std::string& text) { return generator.Populate(text.data(), text.size(), font, settings); }
    // Points into the generator's own vertices without a range check: i must be below
    // GetVertexCount() / 4, and a later Populate may overwrite or move what it points to.
    const UIVertex* Quad(int32_t i) const { return generator.GetVertices().data() + 4 * i; }
    float QuadWidth(int32_t i) const { return Quad(i)[1].position.x - Quad(i)[0].position.x; }

    Font* font = nullptr;
    TextGenerationSettings settings;
    NativeTextGenerator generator;
};

TEST_F(TextGeneratorTest, EmptyTextIsOneLineWithItsEndCharacter)
{
    ASSERT_TRUE(Populate(""));
    EXPECT_EQ(generator.GetLineCount(), 1);
    EXPECT_EQ(generator.GetCharacters().size(), 1u);
    // The single quad is the one for the end of the text, and the line keeps the font's full
    // height of 12.
    EXPECT_EQ(generator.GetVertexCount(), 4);
    EXPECT_EQ(generator.GetLines()[0].height, 12);
}

TEST_F(TextGeneratorTest, WrapsBeforeTheWordThatPassesTheLimitAndAlignsWithoutTheSpace)
{
    // "a " is 10 wide, "a b" 16: a box 12 wide breaks before b.
    settings.extents = Vector2f(12.0f, 100.0f);
    settings.anchor = 2;  // upper right
    ASSERT_TRUE(Populate("a b"));
    ASSERT_EQ(generator.GetLineCount(), 2);
    // The space at index 1 stays with the first line, so the second starts at b, index 2.
    EXPECT_EQ(generator.GetLines()[1].startCharIdx, 2);
    EXPECT_EQ(generator.GetLines()[1].topY, -12.0f);
    // Right-aligned on the glyph, not on the trailing space.
    EXPECT_EQ(Quad(0)[1].position.x, 12.0f);
    EXPECT_EQ(Quad(2)[1].position.x, 12.0f);
    EXPECT_EQ(generator.GetCharacters()[2].cursorPos.y, -12.0f);
}

TEST_F(TextGeneratorTest, WordWiderThanTheLineIsSplitAndTabsStopAtFourSpaces)
{
    settings.extents = Vector2f(25.0f, 100.0f);
    ASSERT_TRUE(Populate("WWW"));
    // Each W advances 10: two take 20 of the 25 pixels and a third would need 30. There is no
    // space to break at, so the word itself is cut before index 2.
    ASSERT_EQ(generator.GetLineCount(), 2);
    EXPECT_EQ(generator.GetLines()[1].startCharIdx, 2);

    settings.extents = Vector2f(1000.0f, 100.0f);
    ASSERT_TRUE(Populate("a\tb\t\tc"));
    // Tab width: 4 spaces of 4 pixels.
    EXPECT_EQ(generator.GetCharacters()[2].cursorPos.x, 16.0f);
    EXPECT_EQ(generator.GetCharacters()[1].charWidth, 10.0f);
    EXPECT_EQ(generator.GetCharacters()[5].cursorPos.x, 48.0f);
}

TEST_F(TextGeneratorTest, MarkupBecomesZeroQuadsAroundItsText)
{
    settings.richText = true;
    LogCapture log;
    ASSERT_TRUE(Populate("<b>x</b>"));
    // Eight characters and the end make 9 quads, or 36 vertices. Only quad 3, the x, has any area.
    ASSERT_EQ(generator.GetVertexCount(), 36);
    for (int32_t i : {0, 1, 2, 4, 5, 6, 7, 8})
        EXPECT_TRUE(Degenerate(Quad(i))) << i;
    EXPECT_EQ(QuadWidth(3), 6.0f);
    // The quad is as wide as the glyph, 6, while the character's width is its advance, 5.
    EXPECT_EQ(generator.GetCharacters()[3].charWidth, 5.0f);
    // The x was asked for in bold, which a baked font refuses with its error.
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST_F(TextGeneratorTest, MalformedMarkupIsShownAsText)
{
    settings.richText = true;
    // One bad tag turns the whole string back into plain text. In the third case even the
    // well-formed bold pair is shown, because of the unknown tag after it.
    for (const char* text : {"<b>x</i>", "<b>x", "<b>x</b><width>", "x<color=#f00", "<size=12>x</size", "</b>x"})
    {
        ASSERT_TRUE(Populate(text)) << text;
        const int32_t length = int32_t(std::strlen(text));
        ASSERT_EQ(generator.GetVertexCount(), 4 * length + 4) << text;
        for (int32_t i = 0; i < length; ++i)
            EXPECT_FALSE(Degenerate(Quad(i))) << text << " at " << i;
    }
}

TEST_F(TextGeneratorTest, ColourTags)
{
    settings.richText = true;
    // The base colour is green so that it differs from both the tag colours and the white that an
    // unusable value gives.
    settings.color = ColorRGBA32(0, 255, 0, 255);
    struct Case
    {
        const char* value;
        ColorRGBA32 color;
    } cases[] = {
        {"#f00", ColorRGBA32(255, 0, 0, 255)},     {"#FF000080", ColorRGBA32(255, 0, 0, 128)},
        {"RED", ColorRGBA32(255, 0, 0, 255)},      {"\"#00f\"", ColorRGBA32(0, 0, 255, 255)},
        {"reddish", ColorRGBA32(255, 255, 255, 255)}, {"#12", ColorRGBA32(255, 255, 255, 255)},
    };
    for (const Case& c : cases)
    {
        const std::string text = std::string("<color=") + c.value + ">x</color>y";
        ASSERT_TRUE(Populate(text)) << text;
        // The opening tag is 7 characters, the value and a closing bracket, so "#f00" puts the x
        // at 4 + 8 = 12. The y follows the x and the 8 characters of the closing tag, 9 further
        // on.
        const int32_t x = int32_t(std::strlen(c.value)) + 8;
        const ColorRGBA32 drawn = Quad(x)[0].color;
        EXPECT_EQ(drawn.r, c.color.r) << text;
        EXPECT_EQ(drawn.g, c.color.g) << text;
        EXPECT_EQ(drawn.b, c.color.b) << text;
        EXPECT_EQ(drawn.a, c.color.a) << text;
        EXPECT_EQ(Quad(x + 9)[0].color.g, 255) << "the colour ends with its tag";
        // Green alone would also hold for white, so red is what tells the restored base colour
        // from the fallback.
        EXPECT_EQ(Quad(x + 9)[0].color.r, 0);
    }
}

TEST_F(TextGeneratorTest, InlineImageTakesItsSizeAndProportions)
{
    settings.richText = true;
    const std::string text = "<quad size=20 width=2 height=1 x=0.5>";
    ASSERT_TRUE(Populate(text));
    const UIVertex* image = Quad(0);
    // Size 20 is multiplied by the proportions: 20 x 2 = 40 wide and 20 x 1 = 20 high. The same
    // width of 2 also spans the texture coordinates, from 0.5 to 2.5.
    EXPECT_EQ(image[1].position.x - image[0].position.x, 40.0f);
    EXPECT_EQ(image[0].position.y - image[3].position.y, 20.0f);
    EXPECT_EQ(image[0].uv0.x, 0.5f);
    EXPECT_EQ(image[1].uv0.x, 2.5f);
    // The whole tag advances the cursor once, by the image's 40 pixels, and its first character
    // carries that width.
    EXPECT_EQ(generator.GetCharacters()[text.size()].cursorPos.x, 40.0f);
    EXPECT_EQ(generator.GetCharacters()[0].charWidth, 40.0f);
}

TEST_F(TextGeneratorTest, NinthMaterialWarnsAndDrawsWithTheFirst)
{
    const std::vector<uint16_t> text = AsciiUtf16("<material=8>x</material><material=3>y</material>");
    // The layout writes into this memory through a raw pointer, so it needs four vertices per unit
    // plus four for the end, and must outlive the layout.
    std::vector<UIVertex> vertices(4 * text.size() + 4, UIVertex::Default());
    dynamic_array<UICharInfo> characters;
    dynamic_array<UILineInfo> lines;
    TextLayoutBuffers buffers;
    TextMeshSettings mesh;
    mesh.richText = true;
    mesh.heightLimit = 1000.0f;
    TextMeshGenerator layout(text.data(), int32_t(text.size()), *font, mesh, vertices.data(), int32_t(vertices.size()),
                             characters, lines, buffers);
    LogCapture log;
    // Prepare has to succeed before Layout is run.
    ASSERT_TRUE(layout.Prepare());
    ASSERT_TRUE(layout.Layout());
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Only 8 materials are allowed per TextMesh.");
    // Materials count from 0, so 8 is the ninth and falls back to 0. The highest one in use is
    // then 3, which makes the count 4 although 1 and 2 stay empty.
    EXPECT_EQ(layout.GetMaterialCount(), 4);
    // The opening tag is 12 characters long, so the x is character 12 and its quad starts at
    // vertex 48.
    const uint16_t x = 12 * 4;
    // Six indices are one quad: the tag characters have vertices but add no triangles.
    ASSERT_EQ(layout.GetIndices(0).size(), 6u);
    EXPECT_EQ(layout.GetIndices(0)[2], x);
    EXPECT_EQ(layout.GetIndices(3).size(), 6u);
}

TEST_F(TextGeneratorTest, BestFitSearchesForTheLargestSizeThatFits)
{
    // Line height 1.2 x size: 23 rounds to 28, 24 to 29.
    settings.bestFit = true;
    settings.minSize = 10;
    settings.maxSize = 40;
    settings.fontSize = 14;
    settings.horizontalOverflow = 1;
    settings.extents = Vector2f(100.0f, 28.0f);
    NativeTextGenerator::SetPassObserver(&RecordPass);
    LogCapture log;
    ASSERT_TRUE(Populate("a"));
    // The search narrows between the largest size that fits and the smallest that does not. 14
    // fits, 27 does not, 20 and 23 fit, 25 and 24 do not. The last pass repeats 23 because the one
    // before it left the layout of a size that was too large.
    EXPECT_EQ(s_Passes, (std::vector<int32_t>{14, 27, 20, 23, 25, 24, 23}));
    EXPECT_EQ(generator.GetBestFitFontSize(), 23);
    EXPECT_EQ(generator.GetLineCount(), 1);
}

TEST_F(TextGeneratorTest, HeightLimitDropsLines)
{
    // Room for one line of 12.
    settings.extents = Vector2f(1000.0f, 12.0f);
    ASSERT_TRUE(Populate("ab\ncd"));
    // The a, the b and the line break remain, with a quad each and one for the end, which makes 16
    // vertices. The line opened by the break is still counted although its text is dropped.
    EXPECT_EQ(generator.GetCharacters().size(), 3u);
    EXPECT_EQ(generator.GetVertexCount(), 16);
    EXPECT_EQ(generator.GetLineCount(), 2);

    settings.extents = Vector2f(1000.0f, 5.0f);
    ASSERT_TRUE(Populate("abc"));
    // Not even the first line fits, so there are no vertices or lines, yet the three characters
    // and the end keep their entries.
    EXPECT_EQ(generator.GetVertexCount(), 0);
    EXPECT_EQ(generator.GetLineCount(), 0);
    EXPECT_EQ(generator.GetCharacters().size(), 4u);
    EXPECT_EQ(generator.GetCharacters()[3].charWidth, 0.0f);
}

TEST_F(TextGeneratorTest, AnchorAndPivotPlaceTheBlock)
{
    // Middle centre of a 100 x 50 box around its centre: "ab" is 12 wide, one
    // line of 12 high.
    settings.extents = Vector2f(100.0f, 50.0f);
    settings.anchor = 4;
    settings.pivot = Vector2f(0.5f, 0.5f);
    ASSERT_TRUE(Populate("ab"));
    // The origin is the centre of the box, so half of the 12 x 12 block lies on each side: it
    // starts at -6 and its top is at 6.
    EXPECT_NEAR(generator.GetCharacters()[0].cursorPos.x, -6.0f, 1e-3f);
    EXPECT_NEAR(generator.GetCharacters()[0].cursorPos.y, 6.0f, 1e-3f);
    EXPECT_NEAR(generator.GetLines()[0].topY, 6.0f, 1e-3f);
    EXPECT_NEAR(generator.GetExtentsWidth(), 100.0f, 1e-3f);
    // Glyph top 8 above the base line, which sits 8 (the ascent) below the top.
    EXPECT_NEAR(Quad(0)[0].position.y, 6.0f, 1e-3f);
    // The glyph is 10 high, so its lower edge is at 6 - 10 = -4.
    EXPECT_NEAR(Quad(0)[3].position.y, -4.0f, 1e-3f);
}

TEST_F(TextGeneratorTest, KerningScalesWithWholeMultiplesOfTheFontSize)
{
    font->GetKerningValues()[Font::KerningPair('A', 'V')] = -2.0f;
    ASSERT_TRUE(Populate("AV"));
    // The cursor position is noted before the kerning is applied and stays at 6, while the quad
    // itself moves by -2 to 4.
    EXPECT_EQ(generator.GetCharacters()[1].cursorPos.x, 6.0f);
    EXPECT_EQ(Quad(1)[0].position.x, 4.0f);
    LogCapture log;
    settings.fontSize = 5;  // 5 / 10 truncates to 0: no kerning
    ASSERT_TRUE(Populate("AV"));
    EXPECT_EQ(Quad(1)[0].position.x, 6.0f);
}

TEST_F(TextGeneratorTest, NullFontKeepsTheLastResultsAndRepopulatingAllocatesNothing)
{
    ASSERT_TRUE(Populate("abc"));
    const UIVertex* vertices = generator.GetVertices().data();
    const UICharInfo* characters = generator.GetCharacters().data();
    ASSERT_TRUE(Populate("xyz"));
    // The second text has the same length, so the buffers from the first are reused and their
    // addresses stay the same.
    EXPECT_EQ(generator.GetVertices().data(), vertices);
    EXPECT_EQ(generator.GetCharacters().data(), characters);

    EXPECT_FALSE(generator.Populate("ab", 2, nullptr, settings));
    EXPECT_FALSE(generator.IsValid());
    // After a failure the counter says 0 while the arrays still hold the last text's 16 vertices
    // and 4 characters. Code that draws must go by GetVertexCount() and not by the size of the
    // array.
    EXPECT_EQ(generator.GetVertexCount(), 0);
    EXPECT_EQ(generator.GetVertices().size(), 16u);
    EXPECT_EQ(generator.GetCharacters().size(), 4u);
}
