/*
 * Measures a text placed on the screen: it picks a font and material, builds a cached mesh for the
 * string and computes the rectangle the text covers in pixels. GetScreenRect joins the steps,
 * taking the font from GetFontAndMaterial, the transform from GetPlacement and the mesh with its
 * anchor offset from GetCachedMesh. The built-in font fills in for a missing font or material. The
 * transform's position is read as a fraction of the screen, not as pixels.
 */
#include "Runtime/TextRendering/GUIText.h"

#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontEngine.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/ConvertUTF.h"

IMPLEMENT_OBJECT_CLASS(GUIText, false)

namespace
{
// The built-in font, looked up again only once it is gone.
PPtr<Font> s_DefaultFont;

Font* GetDefaultFont()
{
    if (Font* font = s_DefaultFont)
        return font;
    Font* font = GetBuiltinFont();
    if (font == nullptr)
    {
        LogString("Couldn't load default font!");
        return nullptr;
    }
    if (static_cast<Material*>(font->GetMaterial()) == nullptr)
    {
        LogString("Couldn't load default font material!");
        return nullptr;
    }
    // Remembered only after both checks passed, so a failed lookup is tried, and logged, again on
    // the next call.
    s_DefaultFont = PPtr<Font>(font);
    return font;
}

}

Vector3f GUIText::GetTextScale(const Vector3f& lossyScale, const Font& font)
{
    const float pixelScale = font.GetPixelScale();
    // The y factor is negative to flip the vertical direction, and z is passed through. With a
    // pixel scale of 1, a lossy scale of (2, 2, 1) gives (0.1, -0.1, 1).
    return Vector3f(lossyScale.x * pixelScale * 0.05f, lossyScale.y * pixelScale * -0.05f, lossyScale.z);
}

GUIText::GUIText(int32_t memoryLabel, int32_t creationMode)
    : GUIElement(memoryLabel, creationMode), m_Anchor(0), m_Alignment(0), m_PixelOffset(0.0f, 0.0f),
      m_LineSpacing(1.0f), m_TabSize(4.0f), m_FontSize(0), m_FontStyle(0), m_Color(255, 255, 255, 255),
      m_PixelCorrect(true), m_RichText(true), m_Units(kMemUTF16String)
{
}

GUIText::~GUIText() = default;

void GUIText::Reset()
{
    Super::Reset();
    m_Anchor = 0;
    m_Alignment = 0;
    m_PixelCorrect = true;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

// The text's own material wins over its font's material, and the built-in font supplies whatever
// is still null.
void GUIText::GetFontAndMaterial(Font*& font, Material*& material)
{
    font = m_Font;
    material = m_Material;
    if (font != nullptr && material == nullptr)
        material = font->GetMaterial();
    if (font != nullptr && material != nullptr)
        return;
    Font* builtin = GetDefaultFont();
    if (builtin == nullptr)
    {
        // Both are cleared even if one was found, so a caller gets no font without a material
        // here.
        font = nullptr;
        material = nullptr;
        return;
    }
    if (font == nullptr)
        font = builtin;
    if (material == nullptr)
        material = builtin->GetMaterial();
}

Material* GUIText::GetMaterial()
{
    Font* font;
    Material* material;
    GetFontAndMaterial(font, material);
    return material;
}

void GUIText::SetMaterial(Material* material)
{
    m_Material = PPtr<Material>(material);
}

CachedTextMesh* GUIText::GetCachedMesh(Font* font, Vector2f& offset)
{
    if (m_Text.empty() || font == nullptr)
        return nullptr;
    // Room for one unit per byte: no UTF-8 text needs more.
    m_Units.resize_uninitialized(m_Text.size());
    int32_t length = 0;
    // A failed conversion is treated like empty text, whatever length it left behind.
    if (!ConvertUTF8toUTF16(m_Text.data(), int(m_Text.size()), m_Units.data(), &length))
        length = 0;
    if (length == 0)
        return nullptr;

    TextMeshRequest request;
    request.text = m_Units.data();
    request.length = length;
    request.font = font;
    request.anchor = m_Anchor;
    request.alignment = m_Alignment;
    request.richText = m_RichText;
    request.pixelCorrect = m_PixelCorrect;
    request.color = m_Color;
    request.fontSize = m_FontSize;
    request.wrapWidth = 0.0f;
    request.tabSize = m_TabSize;
    request.lineSpacing = m_LineSpacing;
    // The mesh is requested unscaled; GetScreenRect applies the transform's scale to the bounds
    // afterwards.
    request.pixelScale = 1.0f;
    request.style = m_FontStyle;
    CachedTextMesh* entry = TextMeshCache::Get(request);
    if (entry == nullptr)
        return nullptr;
    const Rectf& bounds = entry->GetBounds();
    // For bounds 100 wide and 20 high, the rectangle passed is {0, 0, -100, 40}.
    offset = entry->GetAnchorOffset(Rectf(0.0f, 0.0f, -bounds.width, 2.0f * bounds.height));
    return entry;
}

// On false the outputs are left unset, so they may be read only after a true result.
bool GUIText::GetPlacement(Vector3f& position, Vector3f& lossyScale) const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return false;
    position = transform->GetPosition();
    lossyScale = transform->GetWorldScaleLossy();
    return true;
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    Font* font;
    Material* material;
    GetFontAndMaterial(font, material);
    Vector3f p, lossy;
    Vector2f offset;
    // Placement is checked first, so a text without a transform builds no mesh. A non-null entry
    // also proves that font is non-null, which the dereference further down relies on.
    CachedTextMesh* entry = GetPlacement(p, lossy) ? GetCachedMesh(font, offset) : nullptr;
    if (entry == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);

    const ScreenManager* screen = GetScreenManagerPtr();
    const float screenWidth = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    const float screenHeight = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    const Rectf& bounds = entry->GetBounds();
    Rectf rect;
    if (m_PixelCorrect)
    {
        // Adding 0.5 before floor rounds the position to a whole pixel: 0.5 of a 1023 pixel screen
        // is 511.5 and becomes 512. The anchor offset is added after the rounding.
        rect.x = std::floor(screenWidth * p.x + m_PixelOffset.x + 0.5f) + offset.x;
        rect.y = std::floor(screenHeight * p.y + m_PixelOffset.y + 0.5f) + offset.y;
        rect.width = bounds.width;
        rect.height = -bounds.height;
    }
    else
    {
        const Vector3f s = GetTextScale(lossy, *font);
        // Scaling by s turns mesh units into a fraction of the screen, and the screen size turns
        // that into pixels. With s.x at 0.0005, bounds 200 wide cover 0.1 of the screen, or 80
        // pixels of 800.
        rect.x = (p.x + offset.x * s.x) * screenWidth;
        rect.y = (p.y - offset.y * s.y) * screenHeight;
        rect.width = bounds.width * s.x * screenWidth;
        rect.height = bounds.height * s.y * screenHeight;
    }
    // Callers get a rectangle with a non-negative height covering the same area: y 300 with height
    // -20 becomes y 280 with height 20.
    if (rect.height < 0.0f)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}
