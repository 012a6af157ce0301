// Stored Font bytes: the first byte picks the read (binary, byte-swapped,
// versioned under the class's own tree, or versioned under an old grid
// font's tree); the font is awakened as loaded and looked up for every
// character of the input at several sizes and styles. Nothing the bytes
// hold may end the process or read outside the font's tables.
#include <cstring>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "fuzz/FontFuzzSupport.h"

namespace
{
TypeTree* s_FontTree;
TypeTree* s_GridTree;

void SetUp()
{
    StartFontFuzzEngine();
    Font* font = NewFuzzFont();
    s_FontTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*font, *s_FontTree, 0);
    Object::DestroySingleObject(font);
    OldGridFont old;
    s_GridTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(old, "Font", *s_GridTree, 0);
}

void Read(Font& font, const uint8_t* data, size_t size, int kind)
{
    ReadObjectAs(font, kind == 2 ? *s_FontTree : *s_GridTree, data, size, kind);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 1)
        return 0;
    Font* font = NewFuzzFont();
    Read(*font, data + 1, size - 1, data[0] % 4);
    font->AwakeFromLoad(kDidLoadFromDisk);
    static const int32_t kSizes[] = {0, 1, 20, 600};
    for (size_t i = 1; i < size; i += 2)
    {
        const int32_t character = i + 1 < size ? int32_t(data[i] | (data[i + 1] << 8)) : data[i];
        const int32_t fontSize = kSizes[data[i] & 3];
        const uint32_t style = data[i] >> 6;
        Rectf vert, uv;
        bool flipped;
        font->GetGlyphRects(character, fontSize, style, vert, uv, flipped);
        font->GetGlyphAdvance(character, fontSize, style);
        font->HasCharacter(character, 0, 0);
        font->GetKerning(uint16_t(character), uint16_t(character >> 3));
    }
    font->GetTexture();
    Object::DestroySingleObject(font);
    return 0;
}
