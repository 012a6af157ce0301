/*
 * Tests the layer between fonts and FreeType: memory hooks, opening and closing faces, rendering
 * single glyphs and measuring text. Most tests build a font from the DejaVu bytes the fixture
 * loaded, render through a small wrapper and compare sizes, advances or pixels. Hooks and font
 * sources are plain functions, so their counters live at file level and each test that uses them
 * resets them first. Where a fallback to installed fonts would blur the result, a matcher that
 * finds nothing is set before the font is made.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <set>

#include "Runtime/TextRendering/FontEngine.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "tests/TextRendering/DynamicFontTestSupport.h"

namespace
{
// The engine's hooks, counted: live blocks are those not yet freed.
std::set<void*> s_LiveBlocks;
int s_Allocations = 0;

// Passes the request on to the engine's own hook and records the block, so that a leak shows up as
// an entry left in the set.
void* CountingAlloc(FT_Memory memory, long size)
{
    void* block = FreeTypeAlloc(memory, size);
    s_LiveBlocks.insert(block);
    ++s_Allocations;
    return block;
}
void CountingFree(FT_Memory memory, void* block)
{
    s_LiveBlocks.erase(block);
    FreeTypeFree(memory, block);
}
void* CountingRealloc(FT_Memory memory, long currentSize, long newSize, void* block)
{
    // The old address is removed before the call and the new one added after it. If the block
    // stays in place, the insert puts it back; erasing afterwards would lose a live block.
    s_LiveBlocks.erase(block);
    void* moved = FreeTypeRealloc(memory, currentSize, newSize, block);
    s_LiveBlocks.insert(moved);
    return moved;
}

struct RenderedGlyph
{
    const uint8_t* bytes = nullptr;
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
};

// Gathers the many output parameters into one value. Style comes before scale here but after it in
// RenderGlyphBitmap. Null bytes mean that nothing was drawn, which for a space is no failure.
RenderedGlyph Render(Font& font, int32_t character, int32_t size, int32_t style, float scale = 1.0f)
{
    RenderedGlyph glyph;
    glyph.bytes = RenderGlyphBitmap(font, glyph.width, glyph.rows, glyph.pitch, glyph.vert, glyph.advance, character,
                                    size, scale, style);
    return glyph;
}

Font* s_Builtin = nullptr;
int s_BuiltinAsked = 0;
Font* CountedBuiltin()
{
    ++s_BuiltinAsked;
    return s_Builtin;
}

// Keeps installed fonts out of the result, so that only embedded and built-in faces can supply a
// glyph.
SystemFontFile EngineNoMatch(const char*, bool, bool)
{
    return SystemFontFile();
}
}

class FontEngine : public DynamicFontTest
{
};

TEST_F(FontEngine, FreeTypeStartsAndEndsOnTheEngineHooksWithNothingLeft)
{
    s_LiveBlocks.clear();
    s_Allocations = 0;
    // The fields are filled by position: user pointer, allocate, free, reallocate.
    const FT_MemoryRec_ counting = {nullptr, &CountingAlloc, &CountingFree, &CountingRealloc};
    FT_Library library = nullptr;
    ASSERT_EQ(InitFreeTypeWithEngineMemory(library, counting), 0);
    FT_Face face = nullptr;
    // FreeType does not copy the bytes, so they must outlive the face; the fixture holds them for
    // the whole test.
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(regular.data()), FT_Long(regular.size()), 0,
                                 &face),
              0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 24), 0);
    ASSERT_EQ(FT_Load_Char(face, 'g', FT_LOAD_RENDER), 0);
    // The face is closed before the library, and the glyph rendered above makes sure there was
    // real work to release.
    FT_Done_Face(face);
    EXPECT_EQ(DoneFreeTypeWithEngineMemory(library), 0);
    // Without this check an empty set of live blocks would also pass if the hooks had never been
    // called.
    EXPECT_GT(s_Allocations, 0);
    // The record itself was the engine's own allocation, not the hooks'.
    EXPECT_TRUE(s_LiveBlocks.empty()) << s_LiveBlocks.size() << " blocks left";
    EXPECT_EQ(DoneFreeTypeWithEngineMemory(nullptr), 0);
}

TEST_F(FontEngine, EmbeddedFaceNamesTheFontAndMeasuresIt)
{
    Font* font = NewDynamicFont(regular, 16);
    ASSERT_GE(font->GetFontNames().size(), 2u);
    // The name read from the face goes in front of the one given by the test, which stays as the
    // second.
    EXPECT_EQ(std::string(font->GetFontNames()[0].c_str()), "DejaVu Sans");
    EXPECT_EQ(std::string(font->GetFontNames()[1].c_str()), "Game Font");
    EXPECT_NE(font->GetFaceCache().Find(FontFaceKey("DejaVu Sans", 0)), nullptr);
    EXPECT_EQ(font->GetFaceCache().Size(), 1u);
    // DejaVu Sans: ascender 1901, height 2384 of 2048 units.
    EXPECT_NEAR(font->GetAscent(), 1901.0f * 16.0f / 2048.0f, 0.01f);
    // 2384 * 16 / 2048 = 18.625 pixels between lines at size 16.
    EXPECT_NEAR(font->GetLineSpacing(), 2384.0f * 16.0f / 2048.0f, 0.01f);

    // A bold embedded face answers the regular style with a face of its own.
    Font* bold = NewDynamicFont(ReadFontFile(DejaVuPath(true)), 16, "Bold Font");
    const FT_Face* boldFace = bold->GetFaceCache().Find(FontFaceKey("DejaVu Sans", kFontStyleBold));
    const FT_Face* regularFace = bold->GetFaceCache().Find(FontFaceKey("DejaVu Sans", kFontStyleNormal));
    ASSERT_TRUE(boldFace != nullptr && regularFace != nullptr);
    // Find returns a pointer to the stored face, so both the entry and the face in it are checked.
    // The two must differ, as each style has its own.
    EXPECT_TRUE(*boldFace != nullptr && *regularFace != nullptr && *boldFace != *regularFace);
    EXPECT_GT(Render(*bold, 'H', 0, kFontStyleNormal).width, 0);
}

// The engine's clean-up closes every font's faces before objects go; a
// font awakened again reopens its own.
TEST_F(FontEngine, CleanupClosesTheFacesOfEveryFont)
{
    Font* regularFont = NewDynamicFont(regular, 16);
    Font* bold = NewDynamicFont(ReadFontFile(DejaVuPath(true)), 16, "Bold Font");
    ASSERT_FALSE(regularFont->GetFaceCache().IsEmpty());
    ASSERT_FALSE(bold->GetFaceCache().IsEmpty());
    // One call closes the faces of both fonts, though neither is passed in.
    CleanupFontFaces();
    EXPECT_TRUE(regularFont->GetFaceCache().IsEmpty());
    EXPECT_TRUE(bold->GetFaceCache().IsEmpty());
    regularFont->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(regularFont->GetFaceCache().Size(), 1u);
    EXPECT_GT(Render(*regularFont, 'H', 0, kFontStyleNormal).width, 0);
}

TEST_F(FontEngine, DataFreeTypeCannotOpenIsLoggedAndTheNamesStay)
{
    // Must be set before the font is made, since a face found on the system would fill the cache
    // that has to stay empty.
    SetSystemFontMatcher(&EngineNoMatch);
    LogCapture log;
    Font::FontData junk(64, 'x');
    Font* font = NewDynamicFont(junk, 16, "Broken Font");
    EXPECT_TRUE(log.Contains("Failed to load font from memory"));
    ASSERT_EQ(font->GetFontNames().size(), 1u);
    EXPECT_EQ(std::string(font->GetFontNames()[0].c_str()), "Broken Font");
    EXPECT_TRUE(font->GetFaceCache().IsEmpty());
}

TEST_F(FontEngine, SynthesizedStylesWidenAndSlantOnlyWhatTheFaceLacks)
{
    Font* font = NewDynamicFont(regular, 16);
    const RenderedGlyph upright = Render(*font, 'l', 32, kFontStyleNormal);
    ASSERT_NE(upright.bytes, nullptr);
    // The slant adds a quarter of the height to the width: a glyph of 24 rows becomes about 6
    // texels wider. The tolerance of 2 takes up rounding.
    const RenderedGlyph italic = Render(*font, 'l', 32, kFontStyleItalic);
    ASSERT_NE(italic.bytes, nullptr);
    // Slanted by a quarter of the height.
    EXPECT_NEAR(float(italic.width - upright.width), 0.25f * float(upright.rows), 2.0f);
    // The transform is set for every glyph: the next one is upright again.
    const RenderedGlyph again = Render(*font, 'l', 32, kFontStyleNormal);
    EXPECT_EQ(again.width, upright.width);
    EXPECT_EQ(again.rows, upright.rows);

    const RenderedGlyph plainH = Render(*font, 'H', 32, kFontStyleNormal);
    const RenderedGlyph widenedH = Render(*font, 'H', 32, kFontStyleBold);
    // Missing bold is made by widening to 1.25 times the width, so 20 texels become about 25.
    EXPECT_NEAR(float(widenedH.width), 1.25f * float(plainH.width), 2.0f);

    Font* bold = NewDynamicFont(ReadFontFile(DejaVuPath(true)), 16, "Bold Font");
    const RenderedGlyph ownBold = Render(*bold, 'H', 32, kFontStyleBold);
    // Asked for bold, the bold face is not widened again.
    EXPECT_EQ(ownBold.width, Render(*bold, 'H', 32, kFontStyleNormal).width);
}

TEST_F(FontEngine, SizeScaleSpacesAndRenderingModes)
{
    Font* font = NewDynamicFont(regular, 16);
    // Size 0 falls back to the font's size of 16, so both renders must agree exactly.
    const RenderedGlyph atFontSize = Render(*font, 'H', 0, 0);
    const RenderedGlyph at16 = Render(*font, 'H', 16, 0);
    EXPECT_EQ(atFontSize.width, at16.width);
    EXPECT_EQ(atFontSize.rows, at16.rows);
    EXPECT_EQ(atFontSize.advance, at16.advance);

    // Twice the pixels; vert and advance stay in unscaled units.
    const RenderedGlyph doubled = Render(*font, 'H', 16, 0, 2.0f);
    EXPECT_NEAR(float(doubled.width), 2.0f * float(at16.width), 2.0f);
    EXPECT_NEAR(doubled.vert.height, at16.vert.height, 1.0f);
    EXPECT_NEAR(doubled.advance, at16.advance, 1.0f);
    // The quad height is negative, and at scale 1 it matches the bitmap's rows one to one.
    EXPECT_FLOAT_EQ(at16.vert.height, -float(at16.rows));

    const RenderedGlyph space = Render(*font, ' ', 16, 0);
    EXPECT_EQ(space.bytes, nullptr);
    // A space has no bitmap but still moves the pen, so the advance must be filled in.
    EXPECT_GT(space.advance, 0.0f);

    font->SetFontRenderingMode(2);
    const RenderedGlyph mono = Render(*font, 'g', 16, 0);
    ASSERT_NE(mono.bytes, nullptr);
    for (int32_t r = 0; r < mono.rows; ++r)
        for (int32_t c = 0; c < mono.width; ++c)
        {
            // Rows are stepped by pitch and not by width. In this mode a texel is either off or
            // full, with no grey between.
            const uint8_t value = mono.bytes[r * mono.pitch + c];
            ASSERT_TRUE(value == 0 || value == 255) << int(value);
        }

    font->SetFontRenderingMode(7);
    LogCapture log;
    // An unknown mode is logged, yet the glyph is still rendered.
    EXPECT_NE(Render(*font, 'g', 16, 0).bytes, nullptr);
    EXPECT_TRUE(log.Contains("Unknown font rendering mode."));

    // Sizes and scales no atlas could hold render nothing.
    font->SetFontRenderingMode(0);
    EXPECT_EQ(Render(*font, 'H', 16, 0, 1.0e9f).bytes, nullptr);
    EXPECT_EQ(Render(*font, 'H', -5, 0).bytes, nullptr);
    // NaN makes every ordered comparison false, so a plain "too large" test would let it through.
    EXPECT_EQ(Render(*font, 'H', 16, 0, std::nanf("")).bytes, nullptr);
}

TEST_F(FontEngine, ACharacterNoFaceHasIsNullAfterTheBuiltinFontWasTried)
{
    SetSystemFontMatcher(&EngineNoMatch);
    s_Builtin = NewDynamicFont(regular, 16, "Builtin");
    s_BuiltinAsked = 0;
    SetBuiltinFontSource(&CountedBuiltin);
    // A font without faces of its own renders from the built-in font.
    Font* broken = NewDynamicFont(Font::FontData(64, 'x'), 16, "Broken Font");
    // Reset once the broken font exists, so that only the two renders below are counted.
    s_BuiltinAsked = 0;
    EXPECT_NE(Render(*broken, 'H', 16, 0).bytes, nullptr);
    EXPECT_EQ(s_BuiltinAsked, 1);

    const RenderedGlyph missing = Render(*broken, 0x4E00, 16, 0);
    EXPECT_EQ(missing.bytes, nullptr);
    EXPECT_EQ(missing.width, 0);
    EXPECT_EQ(missing.advance, 0.0f);
    // The count rises from 1 to 2: the built-in font was asked for this character too before the
    // render gave up.
    EXPECT_EQ(s_BuiltinAsked, 2);
    SetBuiltinFontSource(nullptr);
}

TEST_F(FontEngine, CountCharactersInWidth)
{
    SetSystemFontMatcher(&EngineNoMatch);
    Font* font = NewDynamicFont(regular, 16);
    TextRenderingModule module;
    const std::vector<uint16_t> text = Utf16("Hello");
    // The glyph has to be in the atlas before its advance can be read, so 'H' is added first.
    const float h = [&] {
        font->EnsureCharactersInAtlas(text.data(), 1, nullptr, 0, 16, 0, 1.0f);
        return font->GetGlyphAdvance('H', 16, 0);
    }();
    ASSERT_GT(h, 0.0f);
    // The limit is inclusive: a width of exactly h holds the 'H', one pixel less holds nothing,
    // and 1000 holds all five characters.
    struct Case
    {
        float width;
        int32_t expected;
    } cases[] = {{h - 1.0f, 0}, {h, 1}, {1000.0f, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(module.CountCharactersInWidth(*font, text.data(), 5, 16, 0, c.width), c.expected) << c.width;
    EXPECT_EQ(module.CountCharactersInWidth(*font, text.data(), 0, 16, 0, 1000.0f), 0);
    // A character no face has gets no advance.
    const uint16_t withMissing[] = {'H', 0x4E00, 'i'};
    // The result is -1 and not 1, although the 'H' before the missing character would fit.
    EXPECT_EQ(module.CountCharactersInWidth(*font, withMissing, 3, 16, 0, 1000.0f), -1);
}
