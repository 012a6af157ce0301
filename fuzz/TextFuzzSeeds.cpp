// Writes the seed corpus of the text fuzzers: stored fonts made by the
// engine's own writer (baked, dynamic, an old grid font) with each read kind,
// and layout inputs (settings, then UTF-16 text) with markup, wrapping, best
// fit and overflow.
//   text_fuzz_seeds <corpus folder>  ->  <folder>/fuzz_font/*, <folder>/fuzz_text_generator/*

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/TextRendering/GUIText.h"
#include "fuzz/FontFuzzSupport.h"

namespace
{
// The result of mkdir is ignored because the folder usually exists after the first seed. It makes
// only the last path component, so the corpus root must be there already; otherwise fopen fails
// and the function returns false.
bool WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Puts the one-byte read kind in front of the stored bytes, which stay as they are. Seeds of
// different kinds can therefore share one serialized object.
std::vector<uint8_t> WithKind(uint8_t kind, const std::vector<uint8_t>& stored)
{
    std::vector<uint8_t> seed(1, kind);
    seed.insert(seed.end(), stored.begin(), stored.end());
    return seed;
}

std::vector<uint8_t> LayoutSeed(const std::vector<uint8_t>& settings, const std::u16string& text)
{
    std::vector<uint8_t> seed = settings;
    // Fixes the settings at 24 bytes, so the text starts at offset 24 whatever length was passed
    // in. A shorter list is filled with zeros and a longer one is cut; plain has exactly 24.
    seed.resize(24, 0);
    for (char16_t unit : text)
    {
        // Each UTF-16 unit goes out low byte first, without a terminator, so 'A' becomes 41 00.
        seed.push_back(uint8_t(unit));
        seed.push_back(uint8_t(unit >> 8));
    }
    return seed;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: text_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    StartFontFuzzEngine();
    const std::string root = argv[1];
    const std::string fonts = root + "/fuzz_font";
    const std::string layouts = root + "/fuzz_text_generator";
    bool ok = true;

    Font* baked = NewFuzzFont();
    baked->SetName("baked");
    baked->SetFontSize(16);
    // Codes 32 to 127 give 96 entries in code order, so an entry's position is its code minus 32.
    for (uint32_t c = 32; c < 128; ++c)
    {
        CharacterInfo info;
        // 'Q' sits at position 49 but stores the constant instead of its code 81, so the order of
        // the entries matters here.
        info.index = c == 'Q' ? CharacterInfo::kIndexFromPosition : c;
        info.uv = Rectf(0.0f, 0.0f, 0.1f, 0.1f);
        info.vert = Rectf(0.0f, 12.0f, 8.0f, -16.0f);
        info.advance = 9.0f;
        baked->GetCharacterRects().push_back(info);
    }
    baked->GetKerningValues()[Font::KerningPair('A', 'V')] = -1.0f;
    baked->GetFontNames().push_back(Font::FontName("Sans"));
    const std::vector<uint8_t> bakedBytes = WriteStoredBytes(*baked, "Font");
    ok &= WriteSeed(fonts, "baked-binary", WithKind(0, bakedBytes));
    ok &= WriteSeed(fonts, "baked-swapped", WithKind(1, bakedBytes));
    ok &= WriteSeed(fonts, "baked-versioned", WithKind(2, bakedBytes));

    // Gets no character rectangles or kerning, unlike the baked font, only a font name to go by.
    Font* dynamic = NewFuzzFont();
    dynamic->SetConvertCase(Font::kDynamicFont);
    dynamic->GetFontNames().push_back(Font::FontName("Sans"));
    ok &= WriteSeed(fonts, "dynamic", WithKind(0, WriteStoredBytes(*dynamic, "Font")));

    // This one is a plain local object rather than an engine-made Font, stored under the same
    // "Font" name, and it is the only seed with kind 3.
    OldGridFont grid;
    ok &= WriteSeed(fonts, "grid-v3", WithKind(3, WriteStoredBytes(grid, "Font")));

    // Settings bytes: see fuzz_text_generator.cpp.
    const std::vector<uint8_t> plain = {20, 8, 10, 0, 255, 255, 255, 255, 10, 64, 64, 0, 0, 255, 1, 64,
                                        4, 85, 1, 85, 0, 10, 40, 0};
    ok &= WriteSeed(layouts, "plain", LayoutSeed(plain, u"Score: 1200\tBest 3400\nAV"));
    ok &= WriteSeed(layouts, "markup",
                    LayoutSeed(plain, u"<b>bold</b> <i><color=#ff000080>red</color></i> <size=30>big</size> "
                                      u"<quad size=20 x=0.1 y=0.2 width=2 height=1> <material=9>m</material>"));
    // Each variant copies plain and overwrites single bytes by index, so any setting not named
    // here keeps its plain value.
    std::vector<uint8_t> wrap = plain;
    wrap[11] = 1;    // centred
    wrap[12] = 60;   // narrow
    wrap[13] = 40;   // short
    ok &= WriteSeed(layouts, "wrap", LayoutSeed(wrap, u"the quick brown fox jumps over the lazy dog"));
    std::vector<uint8_t> fit = plain;
    fit[20] = 1 | 8;  // best fit, measured
    fit[23] = 7;      // lower centre
    // The tags are closed out of order or left open. The last character is a surrogate pair,
    // stored as the four bytes 3D D8 00 DE.
    ok &= WriteSeed(layouts, "best-fit", LayoutSeed(fit, u"<b>x</i> <b>x <width> \xD83D\xDE00"));
    std::vector<uint8_t> overflow = plain;
    // Plain already has bit 1 here, so this adds bits 2 and 4 and makes the byte 7.
    overflow[14] = 1 | 2 | 4;  // keep overflowing lines, geometry alignment
    overflow[20] = 2 | 4;
    // Eight short lines, the last of which has a quoted colour value and a tag that is never
    // closed.
    ok &= WriteSeed(layouts, "overflow", LayoutSeed(overflow, u"a\nb\nc\nd\ne\nf\ng\nh <color=\"red\">q"));

    // Labels: centred under an upper-left anchor, then a dynamic size and
    // style with markup, tabs and two lines, not pixel correct.
    const std::string labels = root + "/fuzz_gui_text";
    GUIText* label =
        static_cast<GUIText*>(Object::Produce(kClassGUIText, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // Has to come before the setters, since a later reset would put their values back to the
    // defaults.
    label->Reset();
    label->SetText("Score 1200");
    label->SetAlignment(1);
    label->SetPixelOffset(Vector2f(40.0f, 30.0f));
    const std::vector<uint8_t> plainLabel = WriteStoredBytes(*label, "GUIText");
    ok &= WriteSeed(labels, "centred-binary", WithKind(0, plainLabel));
    ok &= WriteSeed(labels, "centred-swapped", WithKind(1, plainLabel));
    ok &= WriteSeed(labels, "centred-versioned", WithKind(2, plainLabel));
    // The same label is reused, so the alignment and pixel offset set above carry over into the
    // last seed. The earlier seeds are unaffected because their bytes were already taken.
    label->SetText("<b>Best</b>\t3400\n<color=#ff0000>AV</color>");
    label->SetAnchor(8);
    label->SetFontSize(40);
    label->SetFontStyle(3);
    label->SetLineSpacing(1.5f);
    label->SetPixelCorrect(false);
    ok &= WriteSeed(labels, "markup-sized", WithKind(0, WriteStoredBytes(*label, "GUIText")));
    Object::DestroySingleObject(label);
    return ok ? 0 : 1;
}
