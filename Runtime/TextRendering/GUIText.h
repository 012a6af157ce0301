#pragma once
// GUIText (class 132, base GUIElement): the legacy screen-space text
// component. Its game object's Transform places it, in viewport units
// (0..1) or, when pixel correct, in whole pixels of the camera rectangle.
// It owns no geometry: every draw asks the text mesh cache for the mesh of
// its text and settings and draws that with the font's material, so an
// unchanged label is laid out once and drawn without allocating.
//
// Main thread only.

#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/TransferPPtr.h"

class CachedTextMesh;
class Font;
class Material;

class GUIText : public GUIElement
{
    DECLARE_OBJECT_CLASS(GUIText, GUIElement, kClassGUIText)
public:
    typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemString>> TextString;

    GUIText(int32_t memoryLabel, int32_t creationMode);
    ~GUIText() override;

    void Reset() override;

    // Draws the text for one camera whose pixel rectangle is cameraRect.
    void RenderGUIElement(const Rectf& cameraRect) override;
    // The screen pixels the text covers; (0, 0, 0, 0) without text or font.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font and material the text draws with: its own, else the font's
    // default material, else the built-in font's. Both null (logged) when
    // not even the built-in font is there.
    void GetFontAndMaterial(Font*& font, Material*& material);
    Material* GetMaterial();
    // Stores the material's instance ID (0 for none).
    void SetMaterial(Material* material);

    const TextString& GetText() const { return m_Text; }
    void SetText(const char* text) { m_Text = text != nullptr ? text : ""; }
    int32_t GetAnchor() const { return m_Anchor; }
    void SetAnchor(int32_t anchor) { m_Anchor = int16_t(anchor); }
    int32_t GetAlignment() const { return m_Alignment; }
    void SetAlignment(int32_t alignment) { m_Alignment = int16_t(alignment); }
    Vector2f GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    PPtr<Font> GetFont() const { return m_Font; }
    void SetFont(PPtr<Font> font) { m_Font = font; }
    PPtr<Material> GetMaterialPPtr() const { return m_Material; }
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    int32_t GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int32_t style) { m_FontStyle = style; }
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool on) { m_PixelCorrect = on; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool on) { m_RichText = on; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // The cached mesh of the current text and settings, and the block
    // offset that places it by the anchor; null without text or font.
    CachedTextMesh* GetCachedMesh(Font* font, Vector2f& offset);
    // The transform's world position and lossy scale; false without one.
    bool GetPlacement(Vector3f& position, Vector3f& lossyScale) const;
    // Viewport units per layout pixel when not pixel correct (y flipped).
    static Vector3f GetTextScale(const Vector3f& lossyScale, const Font& font);

    // "ColorRGBA": the packed colour as one "rgba" integer.
    struct PackedColor
    {
        ColorRGBA32& color;
        static const char* GetTypeString() { return "ColorRGBA"; }
        static constexpr size_t kMinimumStoredSize = 4;
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            uint32_t rgba = color.GetUInt32();
            transfer.Transfer(rgba, "rgba");
            if constexpr (TransferFunction::kIsReading)
                color = ColorRGBA32(rgba);
        }
    };

    TextString m_Text;
    int16_t m_Anchor;
    int16_t m_Alignment;
    Vector2f m_PixelOffset;
    float m_LineSpacing;
    float m_TabSize;
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    ColorRGBA32 m_Color;
    bool m_PixelCorrect;
    bool m_RichText;

    // The text as UTF-16 for the cache; keeps its memory between draws.
    dynamic_array<uint16_t> m_Units;
};

template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    PackedColor color{m_Color};
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
}
