// The dynamic half of a font: its embedded face and the atlas its glyphs are
// rendered into. A baked font has every glyph it will ever have, so the text
// code's request to make characters present always succeeds for it.
#include "Runtime/TextRendering/Font.h"

bool Font::EnsureCharactersInAtlas(const uint16_t*, int32_t, const TextFormatRun*, int32_t, int32_t, uint32_t, float)
{
    return true;
}

void Font::LoadEmbeddedFace() {}

void Font::ClearAtlas() {}
