/*
 * Checks how a dynamic font packs glyphs into its atlas texture: where cells land, what is
 * uploaded, and what happens when the atlas is full or the device resources are recreated. Tests
 * ask the font for characters, read the resulting records back as texel cells, and compare them
 * with the upload lines the recording device logged. A file-level list gathers the fonts reported
 * by the rebuilt observer, and the fixture empties it before each test. Most cases start from four
 * large glyphs that occupy one square each, so that a fifth forces a rebuild.
 */
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/TextRendering/FontAtlas.h"
#include "Runtime/TextRendering/FontEngine.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "tests/TextRendering/DynamicFontTestSupport.h"

namespace
{
// Answers every request with an empty file, so a character the embedded font lacks stays missing
// whatever fonts the machine has installed.
SystemFontFile NoMatch(const char*, bool, bool)
{
    return SystemFontFile();
}

// Texture position of a record's cell: uv's corner and the texels it covers.
struct Cell
{
    int32_t u, v, width, height;
};
// Turns uv back into whole texels. The uv height is negative and uv.y is the far edge, so the
// height is negated and then subtracted: in a 256 texel atlas, uv.y = 0.5 and uv.height = -100/256
// give height 100 and v = 128 - 100 = 28. Adding 0.5 before the cast rounds to the nearest texel
// instead of cutting off a value such as 27.9999.
Cell CellOf(const CharacterInfo& info, const Font& font)
{
    const float w = float(font.GetAtlasWidth());
    const float h = float(font.GetAtlasHeight());
    const int32_t height = int32_t(-info.uv.height * h + 0.5f);
    return Cell{int32_t(info.uv.x * w + 0.5f), int32_t(info.uv.y * h + 0.5f) - height,
                int32_t(info.uv.width * w + 0.5f), height};
}

// Only looks the record up, without adding the glyph, so null means that the atlas does not hold
// it. Size 0 stands for the font's own size.
const CharacterInfo* Record(Font& font, int32_t character, int32_t size = 0, uint32_t style = 0)
{
    return font.GetGlyph(character, size, style);
}

// The observer is a plain function without a context argument, so what it sees has to go into
// file-level state.
std::vector<Font*> s_Rebuilt;
void RecordRebuilt(Font& font)
{
    s_Rebuilt.push_back(&font);
}

// The result is false when the characters could not all be placed; callers that expect a full
// atlas to fail test for that.
bool Ensure(Font& font, const std::string& text, int32_t size, uint32_t style = 0)
{
    const std::vector<uint16_t> units = Utf16(text);
    return font.EnsureCharactersInAtlas(units.data(), int32_t(units.size()), nullptr, 0, size, style, 1.0f);
}

// Four glyphs of 100 pixels or more fill the four squares of a font of
// size 16, one each.
void FillFourSquares(Font& font)
{
    // Each size makes a separate record of the same letter. The glyphs are more than 64 texels
    // both ways, so two of them cannot share a square of 128. A failed assertion here only leaves
    // this helper, and the calling test goes on.
    for (int32_t size = 100; size < 104; ++size)
        ASSERT_TRUE(Ensure(font, "M", size));
}
}

// The recording device, keeping the bytes of the last sub-rectangle upload.
class SubUploadKeepingDevice : public RecordingGfxDevice
{
public:
    // The bytes are copied because the pointer is only lent for the call. Forwarding to the base
    // keeps the log line that Uploads() looks for.
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace) override
    {
        lastBytes.assign(data, data + dataSize);
        RecordingGfxDevice::UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                                   colorSpace);
    }
    std::vector<uint8_t> lastBytes;
};

class FontAtlas : public DynamicFontTest
{
protected:
    // The base set-up comes first, since it installs its own device and clears the matcher and
    // observer; run later, it would undo the lines below. No tear-down is needed here, because the
    // base one restores the saved device and clears the rest.
    void SetUp() override
    {
        DynamicFontTest::SetUp();
        SetGfxDevice(&keeping);
        SetSystemFontMatcher(&NoMatch);
        s_Rebuilt.clear();
        Font::SetTextureRebuiltObserver(&RecordRebuilt);
    }

    // Reads the log of the device installed by this fixture; the inherited Logged() reads the base
    // fixture's device, which gets no calls once it is replaced.
    std::vector<std::string> Uploads() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : keeping.GetLog())
            if (line.rfind("UploadTextureSubData2D", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    SubUploadKeepingDevice keeping;
};

TEST_F(FontAtlas, FirstClearMakesFourSquaresFilledLeftToRightThenTopToBottom)
{
    Font* font = NewDynamicFont(regular, 16);
    EXPECT_EQ(font->GetAtlasWidth(), 256);
    EXPECT_EQ(font->GetAtlasHeight(), 256);
    EXPECT_EQ(font->GetAtlasSquareSide(), 128);
    Texture2D* texture = dynamic_object_cast<Texture2D>(static_cast<Texture*>(font->GetTexturePPtr()));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetTextureFormat(), 1);
    EXPECT_TRUE(texture->AreTexelsWrittenOnDevice());
    // The whole texture was zeroed on the device.
    const std::vector<std::string> zeroFill = Uploads();
    // The last upload must be the clearing one: 65536 bytes is 256 x 256 at one byte per texel,
    // followed by mip 0, corner (0, 0), the size and format 1.
    ASSERT_FALSE(zeroFill.empty());
    EXPECT_NE(zeroFill.back().find(", 65536, 0, 0, 0, 256, 256, 1,"), std::string::npos) << zeroFill.back();

    // 'M' at 100 to 103 pixels: four glyphs of one cell per square.
    FillFourSquares(*font);
    // Squares have a side of 128, so the second glyph moves right, the third starts the next row
    // and the fourth ends it.
    const int32_t expected[4][2] = {{0, 0}, {128, 0}, {0, 128}, {128, 128}};
    for (int32_t i = 0; i < 4; ++i)
    {
        const CharacterInfo* info = Record(*font, 'M', 100 + i);
        ASSERT_NE(info, nullptr) << i;
        const Cell cell = CellOf(*info, *font);
        EXPECT_GT(cell.width, 64);
        EXPECT_GT(cell.height, 64);
        EXPECT_EQ(cell.u, expected[i][0]) << i;
        EXPECT_EQ(cell.v, expected[i][1]) << i;
    }
    // Four squares are in use but three are counted: the one still being filled is not included.
    EXPECT_EQ(font->GetAtlasFilledSquares(), 3);
    // Filling the last free square is not yet a rebuild, so the observer must stay silent.
    EXPECT_TRUE(s_Rebuilt.empty());
}

TEST_F(FontAtlas, WideGlyphIsStoredOnItsSideAndFlipped)
{
    Font* font = NewDynamicFont(regular, 16);
    const int32_t dash = 0x2014;
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    // Rendered directly first, to have the upright bitmap as a reference for the stored one.
    const uint8_t* bytes = RenderGlyphBitmap(*font, width, rows, pitch, vert, advance, dash, 32, 1.0f, 0);
    ASSERT_NE(bytes, nullptr);
    ASSERT_GT(width, rows);
    std::vector<uint8_t> source(size_t(width) * size_t(rows));
    // Copied row by row because the pitch may differ from the width, which leaves the reference
    // tightly packed.
    for (int32_t r = 0; r < rows; ++r)
        std::memcpy(&source[size_t(r * width)], bytes + r * pitch, size_t(width));

    const uint16_t text[] = {uint16_t(dash)};
    ASSERT_TRUE(font->EnsureCharactersInAtlas(text, 1, nullptr, 0, 32, 0, 1.0f));
    const CharacterInfo* info = Record(*font, dash, 32);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->flipped);
    const Cell cell = CellOf(*info, *font);
    // Width and height change places in the atlas, while vert keeps the upright width, so the
    // glyph is still drawn lying down.
    EXPECT_EQ(cell.width, rows);
    EXPECT_EQ(cell.height, width);
    EXPECT_EQ(info->vert.width, float(width));
    const std::string upload = Uploads().back();
    EXPECT_NE(upload.find(", 0, 0, 0, " + std::to_string(rows) + ", " + std::to_string(width) + ", 1, 0)"),
              std::string::npos)
        << upload;
    // Stored texel (r, c) is source texel (rows - 1 - c, width - 1 - r).
    ASSERT_EQ(keeping.lastBytes.size(), source.size());
    // With width 30 and 4 rows, stored texel (0, 0) is source index 3 * 30 + 29 = 119, the last
    // one, and the last stored texel (29, 3) is source index 0.
    for (int32_t r = 0; r < width; ++r)
        for (int32_t c = 0; c < rows; ++c)
            ASSERT_EQ(keeping.lastBytes[size_t(r * rows + c)], source[size_t((rows - 1 - c) * width + (width - 1 - r))])
                << r << ", " << c;
}

TEST_F(FontAtlas, PaddingAndSpacingShapeTheCellAndItsUv)
{
    Font* font = NewDynamicFont(regular, 16);
    font->SetCharacterPadding(1);
    font->SetCharacterSpacing(1);
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    ASSERT_NE(RenderGlyphBitmap(*font, width, rows, pitch, vert, advance, 'H', 32, 1.0f, 0), nullptr);
    // A glyph wider than tall would be stored on its side, and the sizes below would have to be
    // swapped.
    ASSERT_LE(width, rows);
    ASSERT_TRUE(Ensure(*font, "HI", 32));
    const CharacterInfo* h = Record(*font, 'H', 32);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->flipped);
    // The cell is (width + 3) x (rows + 3); uv covers the glyph and its
    // padding from the cell's corner; the bitmap lands one texel in.
    const Cell cell = CellOf(*h, *font);
    EXPECT_EQ(cell.u, 0);
    EXPECT_EQ(cell.v, 0);
    // One texel of padding on each side makes width + 2; the spacing texel belongs to the cell but
    // not to uv.
    EXPECT_EQ(cell.width, width + 2);
    EXPECT_EQ(cell.height, rows + 2);
    EXPECT_FLOAT_EQ(h->vert.x, vert.x - 1.0f);
    EXPECT_FLOAT_EQ(h->vert.y, vert.y + 1.0f);
    EXPECT_FLOAT_EQ(h->vert.width, vert.width + 2.0f);
    // The height of vert is negative, so subtracting 2 makes the quad taller, just as adding 2
    // makes it wider.
    EXPECT_FLOAT_EQ(h->vert.height, vert.height - 2.0f);
    const std::vector<std::string> uploads = Uploads();
    ASSERT_GE(uploads.size(), 2u);
    // "HI" makes two uploads, one per glyph, so that of 'H' is the last but one.
    const std::string first = uploads[uploads.size() - 2];
    EXPECT_NE(first.find(", 0, 1, 1, " + std::to_string(width) + ", " + std::to_string(rows) + ", 1, 0)"),
              std::string::npos)
        << first;
    const CharacterInfo* i = Record(*font, 'I', 32);
    ASSERT_NE(i, nullptr);
    // The next cell starts after padding, glyph, padding and spacing: 1 + width + 1 + 1.
    EXPECT_EQ(CellOf(*i, *font).u, width + 3);
}

TEST_F(FontAtlas, ACellWithRoomToItsLeftSlidesToOneNotZero)
{
    // Glyphs no face has are empty cells of spacing x spacing: their sizes
    // are set through the spacing.
    Font* font = NewDynamicFont(regular, 16);
    ASSERT_TRUE(Ensure(*font, "l", 0));
    const Cell first = CellOf(*Record(*font, 'l'), *font);
    // The uv leaves out the spacing texel, so one is added to get the room the cell really takes.
    const int32_t firstWidth = first.width + 1;
    const int32_t firstHeight = first.height + 1;
    // A square taller than the first cell goes to its right...
    const int32_t tall = firstHeight + 5;
    // For example, a first cell of 4 x 15 gives tall = 20: the second cell takes 20 x 20 at (4,
    // 0). The third, 6 x 6, then begins at (4, 20), where nothing lies to its left, and ends at
    // (1, 20).
    font->SetCharacterSpacing(tall);
    const uint16_t missing[] = {0xFFFF, 0xFFFE};
    ASSERT_TRUE(font->EnsureCharactersInAtlas(&missing[0], 1, nullptr, 0, 0, 0, 1.0f));
    const Cell second = CellOf(*Record(*font, 0xFFFF), *font);
    EXPECT_EQ(second.u, firstWidth);
    EXPECT_EQ(second.v, 0);
    // ...and one wider than the first cell, under it, starts at the corner
    // (firstWidth, tall) and slides left over the free space to x = 1.
    font->SetCharacterSpacing(firstWidth + 2);
    ASSERT_TRUE(font->EnsureCharactersInAtlas(&missing[1], 1, nullptr, 0, 0, 0, 1.0f));
    const Cell third = CellOf(*Record(*font, 0xFFFE), *font);
    // Were the first cell only one texel wide, the third would already start at x = 1 and the
    // slide would go untested.
    EXPECT_GT(firstWidth, 1);
    EXPECT_EQ(third.u, 1);
    EXPECT_EQ(third.v, tall);
}

TEST_F(FontAtlas, AFullAtlasIsRebuiltWithThisFramesGlyphsDoublingFirst)
{
    Font* font = NewDynamicFont(regular, 16);
    FillFourSquares(*font);
    ASSERT_TRUE(s_Rebuilt.empty());
    // All five glyphs belong to the same frame, so none can be dropped and the atlas has to grow.
    // Only the height doubles; the square side goes from 128 to 256, which makes two larger
    // squares.
    ASSERT_TRUE(Ensure(*font, "M", 104));
    EXPECT_EQ(font->GetAtlasWidth(), 256);
    EXPECT_EQ(font->GetAtlasHeight(), 512);
    EXPECT_EQ(font->GetAtlasSquareSide(), 256);
    Texture2D* texture = dynamic_object_cast<Texture2D>(static_cast<Texture*>(font->GetTexturePPtr()));
    EXPECT_EQ(texture->GetDataHeight(), 512);
    for (int32_t size = 100; size < 105; ++size)
        EXPECT_NE(Record(*font, 'M', size), nullptr) << size;
    EXPECT_EQ(font->GetCharacterRects().size(), 5u);
    // One rebuild gives one notification, although five glyphs were placed again.
    ASSERT_EQ(s_Rebuilt.size(), 1u);
    EXPECT_EQ(s_Rebuilt[0], font);
}

TEST_F(FontAtlas, GlyphsOfEarlierFramesAreDroppedWithoutDoubling)
{
    TimeManager* time = static_cast<TimeManager*>(
        Object::Produce(kClassTimeManager, kInstanceIDNone, kMemManager, kCreateObjectDefault));
    time->Reset();
    Object* saved = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    // The font engine tells frames apart through the time manager, so the test puts in one that it
    // can step itself.
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    Font* font = NewDynamicFont(regular, 16);
    FillFourSquares(*font);
    // Moves on to the next frame, which makes the four glyphs already placed old ones.
    time->Update();
    // Only this frame's glyph is kept: one of the four the atlas held.
    EXPECT_TRUE(Ensure(*font, "M", 104));
    EXPECT_EQ(font->GetAtlasWidth(), 256);
    EXPECT_EQ(font->GetAtlasHeight(), 256);
    EXPECT_NE(Record(*font, 'M', 104), nullptr);
    EXPECT_EQ(Record(*font, 'M', 100), nullptr);
    EXPECT_EQ(font->GetCharacterRects().size(), 1u);
    EXPECT_EQ(s_Rebuilt.size(), 1u);
    // The saved manager goes back before this one is destroyed, so that the context does not keep
    // a dead pointer.
    SetManagerPtrInContext(ManagerContext::kTimeManager, saved);
    Object::DestroySingleObject(time);
}

TEST_F(FontAtlas, PastTheLargestTextureTheGlyphsAreMissingAndTheFailureLogged)
{
    // With the limit at the starting size there is no room to double, so the fifth glyph of this
    // frame must fail.
    GetGraphicsCaps().maxTextureSize = 256;
    Font* font = NewDynamicFont(regular, 16, "Big Font");
    LogCapture log;
    FillFourSquares(*font);
    EXPECT_FALSE(Ensure(*font, "M", 104));
    EXPECT_TRUE(log.Contains("Failed to update dynamic font (Big Font) texture; all the needed characters do not fit "
                             "onto a single texture (max size 256). Try using less text or a smaller font size."))
        << log.Text();
    EXPECT_EQ(Record(*font, 'M', 104), nullptr);
    EXPECT_EQ(font->GetAtlasWidth(), 256);
    EXPECT_EQ(font->GetAtlasHeight(), 256);
    EXPECT_TRUE(s_Rebuilt.empty());

    // The engine's own limit holds on devices that take more.
    GetGraphicsCaps().maxTextureSize = 16384;
    // Pushes the height past 4096 by hand, so that the clear below meets the engine's limit and
    // not the device's 16384.
    while (font->GetAtlasHeight() <= 4096)
        font->EnlargeAtlas(0);
    log.Clear();
    EXPECT_FALSE(font->ClearAtlas());
    EXPECT_TRUE(log.Contains("Failed to update dynamic font (Big Font) texture; all the needed characters do not fit "
                             "onto a single texture (max size 4096). Try using less text or a smaller font size."));
    // The refused clear also brings the height back to the limit.
    EXPECT_EQ(font->GetAtlasHeight(), 4096);
}

TEST_F(FontAtlas, ControlCharactersNeverReachTheAtlasAndBakedFontsPass)
{
    Font* font = NewDynamicFont(regular, 16);
    // Tab, newline and carriage return do not make the call fail; they are skipped, leaving the
    // three letters.
    ASSERT_TRUE(Ensure(*font, "a\tb\nc\r", 0));
    ASSERT_EQ(font->GetCharacterRects().size(), 3u);
    for (const CharacterInfo& info : font->GetCharacterRects())
        EXPECT_GE(info.index, 32u);

    Font* baked = NewBakedTestFont();
    const size_t records = baked->GetCharacterRects().size();
    // The two literals are kept apart because a hex escape takes in every hex digit that follows:
    // "\x01abc" would be read as one character. A baked font reports success and gains no record,
    // even for a character it lacks.
    EXPECT_TRUE(Ensure(*baked, std::string("\x01") + "abc", 10));
    EXPECT_EQ(baked->GetCharacterRects().size(), records);
}

namespace
{
// A text module whose cache clear lays out another font's text, as a text
// mesh cache regenerating its labels would.
class RelayoutOnClear : public TextRenderingModule
{
public:
    void ClearGeneratorCache() override
    {
        ++clears;
        // Rebuilding the other font clears the cache again and comes back here; the flag ends that
        // second call, which would otherwise start another layout.
        if (other == nullptr || inside)
            return;
        inside = true;
        FillFourSquares(*other);
        Ensure(*other, "M", 104);
        inside = false;
    }
    Font* other = nullptr;
    bool inside = false;
    int clears = 0;
};
}

// Follows a nested rebuild: the outer font's refresh clears the cache, and that clear makes the
// inner font overflow and refresh as well.
TEST_F(FontAtlas, ARefreshInsideAnotherRaisesNoNotificationOfItsOwn)
{
    Font* outer = NewDynamicFont(regular, 16, "Outer");
    Font* inner = NewDynamicFont(regular, 16, "Inner");
    RelayoutOnClear text;
    text.other = inner;
    SetITextRendering(&text);
    FillFourSquares(*outer);
    EXPECT_TRUE(text.clears == 0 && s_Rebuilt.empty());
    EXPECT_TRUE(Ensure(*outer, "M", 104));
    // The module lives on the stack, so it is detached before it goes out of scope.
    SetITextRendering(nullptr);
    // One clear comes from the outer font's refresh and one from the inner font's, nested in the
    // first.
    EXPECT_EQ(text.clears, 2);
    EXPECT_EQ(inner->GetAtlasHeight(), 512) << "the inner font was rebuilt";
    ASSERT_EQ(s_Rebuilt.size(), 1u);
    EXPECT_EQ(s_Rebuilt[0], outer);
}

TEST_F(FontAtlas, DeviceResourcesRecreatedRebuildAtlasesWhileTheModuleLives)
{
    Font* font = NewDynamicFont(regular, 16);
    Texture2D* texture = dynamic_object_cast<Texture2D>(static_cast<Texture*>(font->GetTexturePPtr()));
    // The comma closes the ID, so the prefix for texture 1 does not also match texture 12.
    const std::string atlasUpload = "UploadTexture2D(" + std::to_string(texture->GetTextureID()) + ",";
    ASSERT_TRUE(Ensure(*font, "abc", 0));

    // Without the module a reload leaves the atlas alone: its CPU-side image
    // is empty and is not uploaded over the glyphs.
    keeping.ClearLog();
    Texture::ReloadAll(true, true, false);
    EXPECT_EQ(font->GetCharacterRects().size(), 3u);
    for (const std::string& line : keeping.GetLog())
        EXPECT_NE(line.rfind(atlasUpload, 0), 0u) << line;

    ModuleCallbackBlock block{};
    RegisterTextRenderingModule(block);
    ASSERT_EQ(block.creationCount, 1);
    // Runs the module's creation callback by hand; from here on a reload empties the atlas, and
    // the glyphs must be asked for again.
    block.creation[0]();
    EXPECT_NE(GetITextRendering(), nullptr);
    Texture::ReloadAll(true, true, false);
    EXPECT_TRUE(font->GetCharacterRects().empty());
    ASSERT_TRUE(Ensure(*font, "abc", 0));
    InvokeGfxDeviceResourcesRecreated();
    EXPECT_TRUE(font->GetCharacterRects().empty());

    // After the clean-up callback the recreation event must no longer reach the font, so its three
    // records survive.
    block.cleanup[0]();
    EXPECT_EQ(GetITextRendering(), nullptr);
    ASSERT_TRUE(Ensure(*font, "abc", 0));
    InvokeGfxDeviceResourcesRecreated();
    EXPECT_EQ(font->GetCharacterRects().size(), 3u);
}
