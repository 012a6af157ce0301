/*
 * Exercises Font through its public calls, covering glyph lookup, case and offset conversion, size
 * and style rules, and reading of stored fonts. The lookup tests build a font in memory, awaken it
 * where records or names need processing, then query advances and rectangles. The storage tests
 * write bytes from a Font or from a small struct that reproduces an older layout, read them into a
 * fresh Font, and call AwakeFromLoad before checking glyphs, because awakening rewrites indices,
 * converts grid cells and clears dynamic glyphs. LogCapture objects are scoped to the calls whose
 * messages they count.
 */
#include <cmath>
#include <limits>

#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/TextRendering/TextTestSupport.h"

namespace
{
// Compared with the logged text character for character, so a change of wording in the runtime has
// to be repeated here.
const char kOverrideMessage[] = "Font size and style overrides are only supported for dynamic fonts.";

enum class FontRead { kBinary, kSwapped, kVersioned };

// Fills the font but does not awaken it, so a caller can look at the state between the read and
// AwakeFromLoad.
void ReadFont(const std::vector<uint8_t>& bytes, Font& font, FontRead kind)
{
    // The tree is generated from the destination font before anything is read. That works because
    // the bytes come from the current Font layout; bytes of an older layout need a tree of their
    // own, as in ReadOldFont.
    TypeTree tree;
    GenerateTypeTree(font, tree, 0);
    if (kind == FontRead::kBinary)
        EXPECT_EQ(ReadBytes<BinaryRead>(bytes, font), bytes.size());
    else if (kind == FontRead::kSwapped)
    {
        // The swap works in place, hence the copy. Its result is compared with the full size to
        // prove that the tree accounts for the whole stream; a mismatch would leave later fields
        // in the wrong byte order.
        std::vector<uint8_t> swapped = bytes;
        EXPECT_EQ(SwapStreamByTree(swapped, tree.Root(), 0), bytes.size());
        ReadBytes<BinaryReadSwapped>(swapped, font);
    }
    else
    {
        VectorCacheReader source(bytes, 7168);
        VersionedRead transfer;
        transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
        TransferObjectVersioned(font, transfer);
    }
}

// Reads bytes of an older layout (the struct's own transfer and tree) into
// a font through the versioned read, then awakens it as loaded.
template<class Old>
void ReadOldFont(Old& old, Font& font)
{
    // The tree is generated from the old struct, not from Font, so the versioned read sees the
    // field names, types and version that the bytes really have and has to convert them.
    const std::vector<uint8_t> bytes = WriteBytes(old, "Font");
    TypeTree tree;
    GenerateTypeTree(old, "Font", tree, 0);
    VectorCacheReader source(bytes, 7168);
    VersionedRead transfer;
    transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
    TransferObjectVersioned(font, transfer);
    font.AwakeFromLoad(kDidLoadFromDisk);
}

// A font file of class version 3 with a grid of cells.
struct GridFontV3
{
    // The defaults describe a valid 16 x 16 grid; each test changes just the fields it is about.
    std::string m_Name = "grid";
    int32_t m_AsciiStartOffset = 0;
    float m_LineSpacing = 32.0f;
    int32_t m_ConvertCase = 0;
    bool m_GridFont = true;
    int32_t m_FontCountX = 16;
    int32_t m_FontCountY = 16;
    std::vector<std::pair<int32_t, float>> m_PerCharacterKerning;
    float m_FontSize = 16.0f;
    // Kept as a field so that the same layout can be stamped with another version, which isolates
    // the conversions that depend on the version number alone.
    int32_t m_Version = 3;
    static const char* GetTypeString() { return "Font"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of the transfers is the byte order of the stored form. The Align after the
        // bool pads the stream before the 32-bit counts that follow it.
        transfer.SetVersion(m_Version);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(m_LineSpacing, "m_LineSpacing");
        transfer.Transfer(m_ConvertCase, "m_ConvertCase");
        transfer.Transfer(m_GridFont, "m_GridFont");
        transfer.Align();
        transfer.Transfer(m_FontCountX, "m_FontCountX");
        transfer.Transfer(m_FontCountY, "m_FontCountY");
        transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning");
        transfer.Transfer(m_FontSize, "m_FontSize");
    }
};
}

// A glyph record of version 1, which named its advance "width".
struct CharacterInfoV1
{
    uint32_t index = 'A';
    Rectf uv = Rectf(0.0f, 0.0f, 0.5f, 0.5f);
    Rectf vert = Rectf(0.0f, 0.0f, 7.0f, -9.0f);
    // Deliberately different from the quad width of 7, so a test can tell which of the two became
    // the advance.
    float width = 3.0f;
    bool flipped = false;
    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

// Stamped as font version 4 while its records are version 1, so the record conversion is tested
// apart from the font's own upgrades. Fields left out of the tree are simply not supplied by the
// file.
struct FontWithV1Records
{
    std::vector<CharacterInfoV1> m_CharacterRects = {CharacterInfoV1()};
    static const char* GetTypeString() { return "Font"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    }
};

class FontTest : public TextTest
{
};

TEST_F(FontTest, CharacterToIndexConvertsCaseAndOffset)
{
    Font* font = NewFont();
    struct Case
    {
        // Case conversion 1 gives capitals and 2 gives small letters, while 0 and -1 leave the
        // code alone. The offset is subtracted: 'A' is 65, and 65 - 32 = 33. For 0x141 the low 8
        // bits are 0x41, 'A', which lowers to 0x61. The wrapping case gives the bit pattern
        // 0x80006FE0, a negative index.
        int32_t convertCase, offset, character, index;
    } cases[] = {
        {1, 0, 'a', 'A'}, {1, 0, 'b', 'B'}, {1, 0, 'c', 'C'}, {1, 0, 'A', 'A'},
        {2, 0, 'Q', 'q'}, {0, 0, 'a', 'a'}, {0, 32, 'A', 33}, {-1, 0, 0x263A, 0x263A},
        // Case conversion keeps 8 bits as a signed byte: codes 128-255 go negative.
        {1, 0, 0xE9, -23}, {2, 0, 0x141, 'A' + 0x20},
        // A stored offset far from any code wraps instead of overflowing.
        {0, INT32_MIN + 32, 0x7000, int32_t(0x7000u - uint32_t(INT32_MIN + 32))},
    };
    for (const Case& c : cases)
    {
        font->SetConvertCase(c.convertCase);
        font->SetAsciiStartOffset(c.offset);
        EXPECT_EQ(font->CharacterToIndex(c.character), c.index) << c.convertCase << " " << c.character;
    }
}

TEST_F(FontTest, UpperCaseFontDrawsLowerCaseWithCapitals)
{
    Font* font = NewBakedTestFont();
    font->SetConvertCase(Font::kUpperCase);
    for (char c : std::string("abc"))
    {
        Rectf vert, uv, upperUV;
        bool flipped;
        font->GetGlyphRects(c, 0, 0, vert, uv, flipped);
        // Subtracting 32 turns 'a' (97) into 'A' (65). Both lookups must reach record 65, whose
        // uv.x is 65/256, so the capital itself has to pass through the conversion unchanged.
        font->GetGlyphRects(c - 32, 0, 0, vert, upperUV, flipped);
        EXPECT_EQ(uv.x, upperUV.x);
        EXPECT_EQ(uv.x, float(c - 32) / 256.0f);
    }
}

TEST_F(FontTest, NegativeIndexFindsNothing)
{
    // 0xE9 converts to -23: it must neither read before the table nor match.
    Font* font = NewBakedTestFont();
    font->SetConvertCase(Font::kUpperCase);
    Rectf vert, uv;
    // Starts as true so that the later check proves the lookup writes the flag even when it finds
    // no glyph.
    bool flipped = true;
    font->GetGlyphRects(0xE9, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert.width, 0.0f);
    EXPECT_FALSE(flipped);
    EXPECT_EQ(font->GetGlyphAdvance(0xE9, 0, 0), 0.0f);
    EXPECT_FALSE(font->HasCharacter(0xE9, 0, 0));
}

TEST_F(FontTest, BakedFontRefusesOtherSizesAndStylesWithAnError)
{
    Font* font = NewBakedTestFont();
    // Tracking multiplies the advance: 'W' is 10 wide in the baked font, so 20 is expected
    // throughout this test.
    font->SetTracking(2.0f);
    font->SetFontSize(20);
    {
        // Asking for the font's own size by number is no override, so nothing may be logged.
        LogCapture log;
        EXPECT_EQ(font->GetGlyphAdvance('W', 20, 0), 20.0f);
        EXPECT_EQ(log.Messages().size(), 0u);
    }
    struct Case
    {
        // The cases are a wrong size alone, a style alone, and both together. Each must log one
        // error, not one per fault, and still return the unscaled baked advance.
        int32_t size;
        uint32_t style;
    } cases[] = {{21, 0}, {0, 1}, {900, 2}};
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(font->GetGlyphAdvance('W', c.size, c.style), 20.0f);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0], kOverrideMessage);
    }
}

TEST_F(FontTest, LookupRulesOfTheRecordList)
{
    Font* font = NewFont();
    Font::CharacterInfos& rects = font->GetCharacterRects();
    // Seven fillers take positions 0 to 6, so the kIndexFromPosition record lands at position 7
    // and the awake must turn its index into 7.
    for (int i = 0; i < 7; ++i)
        rects.push_back(Glyph(uint32_t(200 + i), 1.0f));
    rects.push_back(Glyph(CharacterInfo::kIndexFromPosition, 7.0f));  // position 7
    // Codes 300 and 65 are each stored twice with different advances because they are found in
    // different ways. Code 300 is searched for in the list, where the first match ends the search;
    // code 65 is read from a table filled in record order, where a later record overwrites an
    // earlier one.
    rects.push_back(Glyph(300, 1.0f));
    rects.push_back(Glyph(300, 2.0f));
    rects.push_back(Glyph(65, 1.0f));
    rects.push_back(Glyph(65, 2.0f));
    font->AwakeFromLoad(kDidLoadFromDisk);

    EXPECT_EQ(rects[7].index, 7u);
    EXPECT_EQ(font->GetGlyphAdvance(7, 0, 0), 7.0f);
    EXPECT_EQ(font->GetGlyphAdvance(300, 0, 0), 1.0f) << "the first of two list records wins";
    EXPECT_EQ(font->GetGlyphAdvance(65, 0, 0), 2.0f) << "the last of two table records wins";
    EXPECT_EQ(font->GetGlyphAdvance(301, 0, 0), 0.0f);
    EXPECT_FALSE(font->MarkCharacterUsed(66, 0, 0)) << "a default table entry is no glyph";
    EXPECT_TRUE(font->MarkCharacterUsed(300, 0, 0));
}

TEST_F(FontTest, DynamicFontSizesAndCharacters)
{
    Font* font = NewFont();
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    font->GetFontNames().push_back(Font::FontName("Sans"));
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Glyphs are appended after the awake, since awakening a dynamic font drops its records. The
    // sizes 500 and 16 are chosen to match what requests for 900 and 0 resolve to.
    font->AppendGlyphInfo(Rectf(0, 0, 1, 1), Rectf(0, 0, 9, -9), 'A', false, 500, 0, 9.0f);
    font->AppendGlyphInfo(Rectf(0, 0, 1, 1), Rectf(0, 0, 3, -3), 'B', false, 16, 0, 3.0f);
    LogCapture log;
    EXPECT_EQ(font->GetGlyphAdvance('A', 900, 0), 9.0f) << "sizes above 500 are served at 500";
    EXPECT_EQ(font->GetGlyphAdvance('B', 0, 0), 3.0f) << "the font's own size is size 0";
    // A dynamic font reports a character as present without having a glyph record for it, but a
    // control character such as tab is refused.
    EXPECT_TRUE(font->HasCharacter(0x4E00, 0, 0));
    EXPECT_TRUE(font->HasCharacter(' ', 0, 0));
    EXPECT_FALSE(font->HasCharacter('\t', 0, 0));
    EXPECT_EQ(log.Messages().size(), 0u);
}

TEST_F(FontTest, DynamicFontWithoutNamesGetsArial)
{
    Font* font = NewFont();
    // The names are left empty on purpose: the awake must add one usable family and report the gap
    // once.
    font->SetConvertCase(Font::kDynamicFont);
    LogCapture log;
    font->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(font->GetFontNames().size(), 1u);
    EXPECT_EQ(font->GetFontNames()[0], "Arial");
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Font does not contain font names!");
}

TEST_F(FontTest, StoredFormRoundTripsThroughEveryRead)
{
    for (FontRead kind : {FontRead::kBinary, FontRead::kSwapped, FontRead::kVersioned})
    {
        // New fonts are made for each kind of read, so a value that one read fails to restore
        // cannot be left over from the previous pass.
        Font* source = NewBakedTestFont();
        source->SetName("Label");
        source->SetTracking(1.5f);
        source->GetKerningValues()[Font::KerningPair('A', 'V')] = -1.0f;
        source->GetFontNames().push_back(Font::FontName("Sans"));
        const std::vector<uint8_t> bytes = WriteBytes(*source, "Font");

        Font* read = NewFont();
        ReadFont(bytes, *read, kind);
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_STREQ(read->GetName(), "Label");
        EXPECT_EQ(read->GetFontSize(), 10);
        EXPECT_EQ(read->GetTracking(), 1.5f);
        EXPECT_EQ(read->GetKerning('A', 'V'), -1.0f);
        EXPECT_EQ(read->GetCharacterRects().size(), source->GetCharacterRects().size());
        // The baked advance of 10 times the restored tracking of 1.5; this fails if either the
        // records or the tracking are lost.
        EXPECT_EQ(read->GetGlyphAdvance('W', 0, 0), 15.0f);
        ASSERT_EQ(read->GetFontNames().size(), 1u);
        EXPECT_EQ(read->GetFontNames()[0], "Sans");
    }
}

TEST_F(FontTest, DynamicFontKeepsNoGlyphsInFiles)
{
    Font* source = NewFont();
    source->SetConvertCase(Font::kDynamicFont);
    source->GetFontNames().push_back(Font::FontName("Sans"));
    source->AppendGlyphInfo(Rectf(0, 0, 1, 1), Rectf(0, 0, 9, -9), 'A', false, 0, 0, 9.0f);
    const std::vector<uint8_t> bytes = WriteBytes(*source, "Font");
    Font* read = NewFont();
    // This record is a marker. If the read stored the file's list into the font, 'Q' would be
    // replaced; ReadFont also checks that the stream is consumed to its end, so the list cannot
    // just be left unread.
    read->GetCharacterRects().push_back(Glyph('Q', 1.0f));
    ReadFont(bytes, *read, FontRead::kBinary);
    EXPECT_EQ(read->GetCharacterRects().size(), 1u) << "the stored list is read and dropped";
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(read->IsDynamic());
    // The awake clears the atlas: a dynamic font starts without glyphs.
    EXPECT_TRUE(read->GetCharacterRects().empty());
    EXPECT_EQ(read->GetGlyphAdvance('A', 0, 0), 0.0f);
}

TEST_F(FontTest, StoredFontSizeBecomesAnInt)
{
    struct Case
    {
        // Fractions are cut toward zero, so 20.9 gives 20 and -3.5 gives -3. NaN, infinity and
        // values outside the int32_t range, such as 3.0e9 against a maximum of 2147483647, give 0,
        // because C++ leaves a direct cast of them undefined.
        float stored;
        int32_t size;
    } cases[] = {{20.9f, 20},
                 {-3.5f, -3},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 0},
                 {3.0e9f, 0},
                 {-3.0e9f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(StoredFontSizeToInt(c.stored), c.size) << c.stored;
}

TEST_F(FontTest, GridFontOfVersion3BuildsItsCellsAndConvertsThemOnAwake)
{
    GridFontV3 old;
    // Cell 5 is listed twice to show that the later pair wins, and 300 lies beyond the 256 cells,
    // so that pair must be ignored rather than written past the end.
    old.m_PerCharacterKerning = {{5, 0.5f}, {5, 0.75f}, {300, 9.0f}};
    Font* font = NewFont();
    ReadOldFont(old, *font);
    Font::CharacterInfos& rects = font->GetCharacterRects();
    ASSERT_EQ(rects.size(), 256u);
    // No texture: the scale is 1, the cells become unit quads.
    EXPECT_EQ(font->GetPixelScale(), 1.0f);
    // Cells run row by row: 17 = 1 * 16 + 1. Rows count down from the top of the uv range, so row
    // 1 has uv.y = 1 - 2/16 = 0.875.
    const CharacterInfo& cell = rects[17];  // column 1, row 1
    EXPECT_EQ(cell.index, 17u);
    EXPECT_FLOAT_EQ(cell.uv.x, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell.uv.y, 1.0f - 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell.uv.width, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell.uv.height, 1.0f / 16.0f);
    EXPECT_EQ(cell.vert.width, 1.0f);
    EXPECT_EQ(cell.vert.height, -1.0f);
    EXPECT_EQ(rects[5].advance, 0.75f) << "the last kerning pair of a cell";
    // A cell without a kerning pair gets an advance of 1.
    EXPECT_EQ(rects[6].advance, 1.0f);
    EXPECT_EQ(font->GetFontSize(), 16);
    EXPECT_EQ(font->GetGlyphAdvance(5, 16, 0), 0.75f);
}

TEST_F(FontTest, CorruptGridCountsMakeNoRecords)
{
    struct Case
    {
        // Each case gets past a simpler check. -4 * -4 is a positive 16, so the counts must be
        // tested separately; 65536 * 2 exceeds the accepted total; 0x10000 * 0x10000 is 2^32,
        // which wraps to 0 in 32 bits.
        int32_t x, y;
    } cases[] = {{0, 16}, {16, 0}, {-4, -4}, {65536, 2}, {0x10000, 0x10000}};
    for (const Case& c : cases)
    {
        GridFontV3 old;
        old.m_FontCountX = c.x;
        old.m_FontCountY = c.y;
        Font* font = NewFont();
        LogCapture log;
        ReadOldFont(old, *font);
        EXPECT_TRUE(font->GetCharacterRects().empty()) << c.x << " x " << c.y;
        EXPECT_EQ(log.Messages().size(), 1u);
        // A count of zero must not reach the scale as a divisor and leave it infinite or NaN.
        EXPECT_TRUE(std::isfinite(font->GetPixelScale()));
    }
    // 65536 cells in total are still accepted, which fixes the limit as inclusive.
    GridFontV3 largest;
    largest.m_FontCountX = 65536;
    largest.m_FontCountY = 1;
    Font* font = NewFont();
    ReadOldFont(largest, *font);
    EXPECT_EQ(font->GetCharacterRects().size(), 65536u);
}

TEST_F(FontTest, Version1GainsALineOfSpacingAndVersion4DoesNot)
{
    for (int32_t version : {1, 4})
    {
        GridFontV3 old;
        old.m_Version = version;
        // With the grid off no cells are built, leaving line spacing as the only thing the version
        // changes: 32 + 1 = 33 for version 1, and 32 as stored for version 4.
        old.m_GridFont = false;
        Font* font = NewFont();
        ReadOldFont(old, *font);
        EXPECT_EQ(font->GetLineSpacing(), version == 1 ? 33.0f : 32.0f);
        EXPECT_TRUE(font->GetCharacterRects().empty());
    }
}

TEST_F(FontTest, RecordsBeforeVersion2TakeTheirQuadWidthAsAdvance)
{
    FontWithV1Records old;
    Font* font = NewFont();
    ReadOldFont(old, *font);
    ASSERT_EQ(font->GetCharacterRects().size(), 1u);
    // The advance is the 7 of the quad's width; the stored "width" of 3 is not used.
    EXPECT_EQ(font->GetCharacterRects()[0].advance, 7.0f);
    EXPECT_EQ(font->GetGlyphAdvance('A', 0, 0), 7.0f);
}
