// Dynamic fonts over any font bytes: glyphs rendered with FreeType and
// packed into the atlas on the recording device. The input is
//   flags (bit 0: patch the installed DejaVu Sans instead of using the rest
//          of the input as the font; bits 1-3: rendering mode; bits 4-5:
//          default style), font size, padding (low nibble) and spacing (high
//          nibble), scale selector, text length n (one byte),
//   n UTF-16 code units (little-endian), each drawn at a size and style
//   picked by its own bits,
//   then the font bytes, or a 4-byte offset and the bytes written there.
// Nothing may read outside a buffer or loop without end; a full atlas must
// fail cleanly at the (small) device limit.
#include <cstring>
#include <fstream>
#include <iterator>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/TextRendering/FontEngine.h"
#include "Runtime/TextRendering/FontFaceSearch.h"
#include "Runtime/Textures/Texture2D.h"
#include "fuzz/FontFuzzSupport.h"

namespace
{
Font::FontData* s_DejaVu;

SystemFontFile NoMatch(const char*, bool, bool)
{
    return SystemFontFile();
}

Font* NoBuiltinFont()
{
    return nullptr;
}

void SetUp()
{
    StartFontFuzzEngine();
    RecordingGfxDevice* device = new RecordingGfxDevice();
    device->SetLogging(false);
    SetGfxDevice(device);
    // A small limit keeps each atlas cheap and reaches the full-atlas
    // failure within a few large glyphs.
    GetGraphicsCaps().maxTextureSize = 512;
    // Only the input's own face: the installed fonts would answer for it.
    SetSystemFontMatcher(&NoMatch);
    SetBuiltinFontSource(&NoBuiltinFont);
    s_DejaVu = new Font::FontData;
    const std::string path = FindSystemFontFile("DejaVu Sans", false, false).path;
    std::ifstream file(path, std::ios::binary);
    s_DejaVu->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 5)
        return 0;
    const uint8_t flags = data[0];
    const int32_t fontSize = data[1];
    const int32_t padding = data[2] & 15;
    const int32_t spacing = data[2] >> 4;
    static const float kScales[] = {1.0f, 2.0f, 0.5f, 3.0f};
    const float scale = kScales[data[3] & 3];
    size_t at = 5;
    const size_t units = std::min<size_t>(data[4], (size - at) / 2);
    std::vector<uint16_t> text(units);
    for (size_t i = 0; i < units; ++i, at += 2)
        text[i] = uint16_t(data[at] | data[at + 1] << 8);

    Font::FontData bytes;
    if ((flags & 1) != 0 && !s_DejaVu->empty())
    {
        bytes = *s_DejaVu;
        if (size - at >= 4)
        {
            uint32_t offset = 0;
            std::memcpy(&offset, data + at, 4);
            at += 4;
            offset %= uint32_t(bytes.size());
            const size_t patch = std::min(size - at, bytes.size() - offset);
            std::memcpy(bytes.data() + offset, data + at, patch);
        }
    }
    else
        bytes.assign(data + at, data + size);

    Font* font = NewFuzzFont();
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(fontSize);
    font->SetCharacterPadding(padding);
    font->SetCharacterSpacing(spacing);
    font->SetFontRenderingMode((flags >> 1) & 7);
    font->SetDefaultStyle((flags >> 4) & 3);
    font->SetFontData(bytes);
    font->GetFontNames().push_back(Font::FontName("Fuzz"));
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    font->SetTexture(PPtr<Texture>(texture));
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    static const int32_t kSizes[] = {0, 8, 16, 24, 40, 72, 150, 400};
    for (size_t i = 0; i < units; ++i)
    {
        const int32_t glyphSize = kSizes[(text[i] >> 3) & 7];
        const uint32_t style = text[i] & 3;
        font->EnsureCharactersInAtlas(&text[i], 1, nullptr, 0, glyphSize, style, scale);
    }
    // The whole text at once, as a label asks for it.
    font->EnsureCharactersInAtlas(text.data(), int32_t(units), nullptr, 0, 0, 0, scale);

    Object::DestroySingleObject(font);
    Object::DestroySingleObject(texture);
    return 0;
}
