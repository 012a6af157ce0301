#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <map>

#include "Runtime/TextRendering/FontEngine.h"
#include "tests/TextRendering/DynamicFontTestSupport.h"

namespace
{
struct Ask
{
    std::string family;
    int32_t style;
    bool operator==(const Ask& other) const { return family == other.family && style == other.style; }
};
std::ostream& operator<<(std::ostream& out, const Ask& ask)
{
    return out << "{" << ask.family << ", " << ask.style << "}";
}

// The matcher under test's control: families it knows, and every question.
std::vector<Ask> s_Asked;
std::map<std::string, SystemFontFile> s_Answers;

SystemFontFile FakeMatcher(const char* family, bool bold, bool italic)
{
    s_Asked.push_back(Ask{family, (bold ? 1 : 0) | (italic ? 2 : 0)});
    auto found = s_Answers.find(family);
    return found != s_Answers.end() ? found->second : SystemFontFile();
}

int CountAsked(const Ask& ask)
{
    int count = 0;
    for (const Ask& asked : s_Asked)
        count += asked == ask ? 1 : 0;
    return count;
}

uint32_t ReadBig32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

void WriteBig32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
}

// A font collection of the files; an empty path stands for a face whose
// offset points at the collection header, which does not open.
std::string WriteCollection(const std::vector<std::string>& paths, const std::string& name)
{
    std::string bytes(12 + 4 * paths.size(), '\0');
    bytes.replace(0, 4, "ttcf");
    WriteBig32(bytes, 4, 0x00010000u);
    WriteBig32(bytes, 8, uint32_t(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (paths[i].empty())
            continue;
        while (bytes.size() % 4 != 0)
            bytes.push_back('\0');
        const uint32_t base = uint32_t(bytes.size());
        const Font::FontData font = ReadFontFile(paths[i]);
        std::string face(font.begin(), font.end());
        const uint32_t tables = uint32_t(uint8_t(face[4])) << 8 | uint8_t(face[5]);
        for (uint32_t t = 0; t < tables; ++t)
            WriteBig32(face, 12 + 16 * t + 8, ReadBig32(face, 12 + 16 * t + 8) + base);
        bytes += face;
        WriteBig32(bytes, 12 + 4 * i, base);
    }
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

int32_t RenderedWidth(Font& font, int32_t character, int32_t style)
{
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    return RenderGlyphBitmap(font, width, rows, pitch, vert, advance, character, 32, 1.0f, style) != nullptr ? width
                                                                                                             : -1;
}
}

class FontFaceSearch : public DynamicFontTest
{
protected:
    void SetUp() override
    {
        DynamicFontTest::SetUp();
        s_Asked.clear();
        s_Answers.clear();
        SetSystemFontMatcher(&FakeMatcher);
    }

    // A dynamic font without data naming the families.
    Font* NamedFont(const std::vector<const char*>& names)
    {
        Font* font = NewDynamicFont(Font::FontData(), 16, names[0]);
        for (size_t i = 1; i < names.size(); ++i)
            font->GetFontNames().push_back(Font::FontName(names[i]));
        return font;
    }

    // Puts a face of the bytes into the font's cache under the key.
    void OpenInto(Font& font, const FontFaceKey& key, const Font::FontData& data)
    {
        FT_Face& face = font.GetFaceCache()[key];
        ASSERT_EQ(FT_New_Memory_Face(GetFreeTypeLibrary(), reinterpret_cast<const FT_Byte*>(data.data()),
                                     FT_Long(data.size()), 0, &face),
                  0);
    }
};

TEST_F(FontFaceSearch, BoldNameFallsBackToTheFamilysRegularFaceAndWidensIt)
{
    Font* font = NamedFont({"Arial Bold"});
    OpenInto(*font, FontFaceKey("Arial", 0), regular);
    s_Asked.clear();
    const int32_t width = RenderedWidth(*font, 'H', 0);
    // {"Arial Bold", 0} is known missing since the font measured itself;
    // the rewritten {"Arial", bold} is asked of the matcher, then the
    // family's regular face answers and is widened.
    EXPECT_EQ(s_Asked, (std::vector<Ask>{{"Arial", 1}}));
    Font* plain = NewDynamicFont(regular, 16);
    EXPECT_NEAR(float(width), 1.25f * float(RenderedWidth(*plain, 'H', 0)), 2.0f);
}

TEST_F(FontFaceSearch, BoldAndItalicAreTakenFromTheNameInEitherOrder)
{
    for (const char* name : {"Family Bold Italic", "Family Italic Bold"})
    {
        DestroySystemFontTables();
        s_Asked.clear();
        Font* font = NamedFont({name});
        OpenInto(*font, FontFaceKey(name, 0), regular);
        s_Asked.clear();
        // The named face lacks the character: the rewritten key is tried.
        RenderedWidth(*font, 0x4E00, 0);
        ASSERT_FALSE(s_Asked.empty()) << name;
        EXPECT_EQ(s_Asked[0], (Ask{"Family", 3})) << name;
    }
}

TEST_F(FontFaceSearch, ASubstituteFamilyBecomesAnAliasAndTheMatcherIsAskedOncePerKey)
{
    SystemFontFile substitute;
    substitute.familyName = "DejaVu Sans";
    substitute.path = DejaVuPath();
    s_Answers["Helvetica"] = substitute;
    Font* first = NamedFont({"Helvetica"});
    EXPECT_GT(first->GetAscent(), 0.0f);
    EXPECT_NE(RenderedWidth(*first, 'H', 0), -1);
    Font* second = NamedFont({"Helvetica"});
    EXPECT_NE(RenderedWidth(*second, 'H', 0), -1);
    EXPECT_EQ(CountAsked({"Helvetica", 0}), 1);
    const FontFileLocation* alias = FindSystemFontEntry(FontFaceKey("Helvetica", 0));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->path, DejaVuPath());
    // The scanned file's own faces are in the table too.
    EXPECT_NE(FindSystemFontEntry(FontFaceKey("DejaVu Sans", 0)), nullptr);

    // A family the matcher does not know is recorded missing and not asked again.
    Font* unknown = NamedFont({"Nowhere Sans"});
    EXPECT_EQ(RenderedWidth(*unknown, 0x4E00, 0), -1);
    EXPECT_EQ(RenderedWidth(*unknown, 0x4E01, 0), -1);
    EXPECT_EQ(CountAsked({"Nowhere Sans", 0}), 1);
    ASSERT_NE(FindSystemFontEntry(FontFaceKey("Nowhere Sans", 0)), nullptr);
    EXPECT_TRUE(FindSystemFontEntry(FontFaceKey("Nowhere Sans", 0))->path.empty());
}

TEST_F(FontFaceSearch, AFallbackFontsFaceCountsOnlyOnceItIsOpened)
{
    Font* fallback = NamedFont({"Elsewhere"});
    Font* font = NamedFont({"Only In Fallback"});
    font->GetFallbackFonts().push_back(PPtr<Font>(fallback));
    EXPECT_EQ(RenderedWidth(*font, 'H', 0), -1);
    OpenInto(*fallback, FontFaceKey("Only In Fallback", 0), regular);
    EXPECT_NE(RenderedWidth(*font, 'H', 0), -1);
    // The face stays the fallback's: the font opened none of its own.
    EXPECT_EQ(font->GetFaceCache().Find(FontFaceKey("Only In Fallback", 0)), nullptr);
}

TEST_F(FontFaceSearch, AMissingCharacterWalksTheFallbackFamiliesInOrderWithTheStyle)
{
    const FontFamilyNames& names = GetOSFallbackFontNames();
    ASSERT_GE(names.size(), 9u);
    EXPECT_EQ(std::string(names.front().c_str()), "Arial");
    EXPECT_EQ(std::string(names[6].c_str()), "MS Gothic");
    EXPECT_EQ(std::string(names.back().c_str()), "LastResort");
    Font* font = NamedFont({"Own Family"});
    s_Asked.clear();
    EXPECT_EQ(RenderedWidth(*font, 0x4E00, kFontStyleItalic), -1);
    // Every family is asked for with the italic style, in order (their
    // regular faces are known missing since the font measured itself).
    std::vector<std::string> families;
    for (const Ask& ask : s_Asked)
        if (ask.style == kFontStyleItalic)
            families.push_back(ask.family);
    std::vector<std::string> fallbacks{"Own Family"};
    for (const FontFamilyName& name : names)
        fallbacks.push_back(name.c_str());
    EXPECT_EQ(families, fallbacks);
}

TEST_F(FontFaceSearch, ACollectionRegistersEveryScalableFaceAndStopsAtOneThatFails)
{
    const std::string serif = FindSystemFontFile("DejaVu Serif", false, false).path;
    ASSERT_FALSE(serif.empty());
    const std::string three = WriteCollection({DejaVuPath(), DejaVuPath(true), serif}, "three-faces.ttc");
    RegisterFontFileFaces(three);
    const FontFaceKey keys[] = {{"DejaVu Sans", 0}, {"DejaVu Sans", 1}, {"DejaVu Serif", 0}};
    for (int32_t i = 0; i < 3; ++i)
    {
        const FontFileLocation* location = FindSystemFontEntry(keys[i]);
        ASSERT_NE(location, nullptr) << i;
        EXPECT_EQ(location->path, three);
        EXPECT_EQ(location->faceIndex, i);
    }

    // The second face does not open: the third is never read, although the
    // file counts it.
    DestroySystemFontTables();
    const std::string broken = WriteCollection({DejaVuPath(), "", serif}, "broken-second-face.ttc");
    RegisterFontFileFaces(broken);
    EXPECT_NE(FindSystemFontEntry(keys[0]), nullptr);
    EXPECT_EQ(FindSystemFontEntry(keys[2]), nullptr);

    // The first file registered for a key keeps it; a file FreeType cannot
    // read registers nothing.
    RegisterFontFileFaces(DejaVuPath());
    EXPECT_EQ(FindSystemFontEntry(keys[0])->path, broken);
    DestroySystemFontTables();
    RegisterFontFileFaces(testing::TempDir() + "no-such-font.ttf");
    EXPECT_EQ(FindSystemFontEntry(keys[0]), nullptr);
}

TEST_F(FontFaceSearch, WithTheHostMatcherAFontNamingOnlyArialRendersFromDejaVuSans)
{
    SetSystemFontMatcher(nullptr);
    Font* font = NamedFont({"Arial"});
    EXPECT_NE(RenderedWidth(*font, 'H', 0), -1);
    EXPECT_GT(font->GetAscent(), 0.0f);
    const FT_Face* face = font->GetFaceCache().Find(FontFaceKey("DejaVu Sans", 0));
    ASSERT_NE(face, nullptr);
    EXPECT_NE(*face, nullptr);
}
