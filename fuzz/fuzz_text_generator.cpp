// The text layout over any UTF-16 text and settings, rich text on: the
// first 24 bytes choose the settings and font metrics, the rest is the text.
// The layout writes into a vertex buffer of exactly the size it asks for and
// reads a text buffer of exactly the text's length, so the sanitizers see a
// write past its capacity or a read past the text. Populate runs the same
// text as UTF-8.
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/TextRendering/NativeTextGenerator.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Utilities/ConvertUTF.h"
#include "fuzz/FontFuzzSupport.h"

namespace
{
const size_t kSettingsBytes = 24;

Font* s_Font;

void SetUp()
{
    StartFontFuzzEngine();
    s_Font = NewFuzzFont();
    s_Font->SetFontSize(10);
    s_Font->SetLineSpacing(12.0f);
    s_Font->SetAscent(8.0f);
    Font::CharacterInfos& rects = s_Font->GetCharacterRects();
    for (uint32_t c = 32; c < 300; ++c)
    {
        CharacterInfo info;
        info.index = c;
        info.uv = Rectf(float(c & 15) / 16.0f, float(c >> 4) / 32.0f, 1.0f / 16.0f, 1.0f / 32.0f);
        info.vert = Rectf(0.0f, 8.0f, c == ' ' ? 0.0f : 6.0f, -10.0f);
        info.advance = c == ' ' ? 4.0f : float(4 + c % 7);
        info.flipped = (c % 5) == 0;
        rects.push_back(info);
    }
    s_Font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

float Unit(uint8_t byte)
{
    return float(byte) / 255.0f;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < kSettingsBytes)
        return 0;
    const uint8_t* s = data;
    s_Font->SetLineSpacing(float(s[0]) - 8.0f);
    s_Font->SetAscent(float(int8_t(s[1])));
    s_Font->SetFontSize(int8_t(s[2]));
    s_Font->GetKerningValues().clear();
    if (s[3] & 1)
        s_Font->GetKerningValues()[Font::KerningPair('A', 'V')] = -float(s[3] >> 1);

    const size_t units = (size - kSettingsBytes) / 2;
    std::unique_ptr<uint16_t[]> text(new uint16_t[units == 0 ? 1 : units]);
    std::memcpy(text.get(), data + kSettingsBytes, units * 2);

    TextMeshSettings mesh;
    mesh.color = ColorRGBA32(s[4], s[5], s[6], s[7]);
    mesh.fontSize = int8_t(s[8]);
    mesh.sizeRatio = Unit(s[9]) * 4.0f;
    mesh.scale = Unit(s[10]) * 4.0f;
    mesh.alignment = s[11] % 4;
    mesh.widthLimit = float(s[12]) - 16.0f;
    mesh.heightLimit = (s[13] & 0x80) ? 1.0e30f : float(s[13]) * 2.0f;
    mesh.richText = true;
    mesh.pixelSnap = (s[14] & 1) != 0;
    mesh.pixelScale = 0.5f + Unit(s[15]) * 2.0f;
    mesh.style = s[14] >> 6;
    mesh.tabSize = int8_t(s[16]);
    mesh.lineSpacing = Unit(s[17]) * 3.0f;
    mesh.keepOverflowingLines = (s[14] & 2) != 0;
    mesh.geometryAlignment = (s[14] & 4) != 0;
    // Room for every character, or fewer when the input asks (s[18]).
    const size_t capacity = (s[18] & 1) ? 4 * units + 4 : 4 + 4 * (units * s[18] / 256);
    std::unique_ptr<UIVertex[]> vertices(new UIVertex[capacity]);
    dynamic_array<UICharInfo> characters;
    dynamic_array<UILineInfo> lines;
    TextLayoutBuffers buffers;
    TextMeshGenerator layout(text.get(), int32_t(units), *s_Font, mesh, vertices.get(), int32_t(capacity), characters,
                             lines, buffers);
    layout.Prepare();
    layout.Layout();
    layout.GetTextBounds();
    if (layout.GetVertexCount() > int32_t(capacity))
        __builtin_trap();

    std::vector<char> utf8(units * 4 + 1);
    int bytes = 0;
    ConvertUTF16toUTF8(text.get(), int32_t(units), utf8.data(), &bytes);
    TextGenerationSettings label;
    label.color = mesh.color;
    label.fontSize = int8_t(s[8]);
    label.scaleFactor = Unit(s[19]) * 3.0f;
    label.lineSpacing = mesh.lineSpacing;
    label.style = mesh.style;
    label.richText = true;
    label.bestFit = (s[20] & 1) != 0;
    label.minSize = int8_t(s[21]);
    label.maxSize = int8_t(s[22]);
    label.verticalOverflow = (s[20] >> 1) & 1;
    label.horizontalOverflow = (s[20] >> 2) & 1;
    label.measuredBounds = (s[20] & 8) != 0;
    label.anchor = s[23] % 11;
    label.extents = Vector2f(float(s[12]) * 2.0f, float(s[13]));
    label.pivot = Vector2f(Unit(s[15]), Unit(s[17]));
    label.keepOverflowingLines = mesh.keepOverflowingLines;
    label.geometryAlignment = mesh.geometryAlignment;
    NativeTextGenerator generator;
    generator.Populate(utf8.data(), size_t(bytes), s_Font, label);
    if (generator.GetVertexCount() > int32_t(generator.GetVertices().size()))
        __builtin_trap();
    return 0;
}
