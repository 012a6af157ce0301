#pragma once
// Dynamic fonts made of Debian's DejaVu files, an atlas texture each, drawn
// on a recording device whose maximum texture size the fixture sets (the
// capabilities say 256 until a device fills them). The fixture clears what
// the font engine shares between tests: the system font table, the matcher,
// the rebuilt observer, the module interface.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/TextRendering/FontFaceSearch.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/TextRendering/TextTestSupport.h"

inline std::string DejaVuPath(bool bold = false)
{
    return FindSystemFontFile("DejaVu Sans", bold, false).path;
}

inline Font::FontData ReadFontFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Font::FontData(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A dynamic font of the bytes, named `name`, with an atlas texture, awake.
inline Font* NewDynamicFont(const Font::FontData& data, int32_t fontSize = 16, const char* name = "Game Font")
{
    Font* font = NewFont();
    font->SetName(name);
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(fontSize);
    font->SetFontData(data);
    font->GetFontNames().push_back(Font::FontName(name));
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    font->SetTexture(PPtr<Texture>(texture));
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return font;
}

inline std::vector<uint16_t> Utf16(const std::string& ascii)
{
    return std::vector<uint16_t>(ascii.begin(), ascii.end());
}

class DynamicFontTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        m_SavedDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&device);
        m_SavedText = GetITextRendering();
        SetITextRendering(nullptr);
        DestroySystemFontTables();
        SetSystemFontMatcher(nullptr);
        Font::SetTextureRebuiltObserver(nullptr);
        SetBuiltinFontSource(nullptr);
        ASSERT_FALSE(DejaVuPath().empty()) << "fonts-dejavu-core is needed";
        regular = ReadFontFile(DejaVuPath());
    }
    void TearDown() override
    {
        TextTest::TearDown();
        Font::SetTextureRebuiltObserver(nullptr);
        SetBuiltinFontSource(nullptr);
        SetSystemFontMatcher(nullptr);
        DestroySystemFontTables();
        SetITextRendering(m_SavedText);
        SetGfxDevice(m_SavedDevice);
        GetGraphicsCaps() = m_SavedCaps;
    }

    // The device's log lines starting with the prefix.
    std::vector<std::string> Logged(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : device.GetLog())
            if (line.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(line);
        return lines;
    }

    RecordingGfxDevice device;
    Font::FontData regular;

private:
    GraphicsCaps m_SavedCaps;
    GfxDevice* m_SavedDevice = nullptr;
    ITextRendering* m_SavedText = nullptr;
};
