#pragma once
// The text suite's fixture: a baked test font whose glyphs are plain
// rectangles of known sizes, and the clean-up of every object a test made.
//
// The font's size is 10, its line spacing 12 and its ascent 8; every
// printable ASCII character has a 6-wide, 10-high glyph (vert {0, 8, 6,
// -10}) advancing 6, except 'W' (advance 10), space (advance 4, no ink) and
// 'x' (advance 5); uv encodes the character in x so tests can tell glyphs
// apart.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/TextRendering/Font.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

inline Font* NewFont()
{
    Font* font = static_cast<Font*>(Object::Produce(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    return font;
}

inline CharacterInfo Glyph(uint32_t index, float advance, float width = 6.0f)
{
    CharacterInfo info;
    info.index = index;
    info.uv = Rectf(float(index) / 256.0f, 0.5f, 1.0f / 256.0f, 0.25f);
    info.vert = Rectf(0.0f, 8.0f, width, -10.0f);
    info.advance = advance;
    return info;
}

inline Font* NewBakedTestFont()
{
    Font* font = NewFont();
    font->SetFontSize(10);
    font->SetLineSpacing(12.0f);
    font->SetAscent(8.0f);
    Font::CharacterInfos& rects = font->GetCharacterRects();
    for (uint32_t c = 33; c < 127; ++c)
        rects.push_back(Glyph(c, c == 'W' ? 10.0f : (c == 'x' ? 5.0f : 6.0f)));
    rects.push_back(Glyph(' ', 4.0f, 0.0f));
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return font;
}

class TextTest : public testing::Test
{
protected:
    void SetUp() override { m_Before = LiveInstanceIDs(); }
    void TearDown() override { DestroyObjectsCreatedSince(m_Before); }

    std::vector<InstanceID> m_Before;
};
