#pragma once
// GUITexture (class 131, base GUIElement): the legacy GUI element that draws
// one texture as a screen-space rectangle tinted by a colour, optionally
// sliced into nine parts by pixel borders. Its rectangle is the transform's
// position and lossy scale in viewport units of the camera rectangle, plus
// a pixel inset.
//
// It draws with the built-in "Internal-GUITexture.shader" through a
// property sheet of its own, rebuilt on load, on texture and colour changes
// and whenever the texture's size or mip skip changes under it.
//
// Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Material;
class Shader;
class ShaderPropertySheet;
class Texture;

class GUITexture : public GUIElement
{
    DECLARE_OBJECT_CLASS(GUITexture, GUIElement, kClassGUITexture)
public:
    GUITexture(int32_t memoryLabel, int32_t creationMode);
    ~GUITexture() override;

    void Reset() override;
    void AwakeFromLoad(int32_t awakeMode) override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    // x = (p.x - s.x/2) R.width + inset.x, y likewise with the heights,
    // width and height to (p + s/2) R + inset's far edge.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        m_LeftBorder = left;
        m_RightBorder = right;
        m_TopBorder = top;
        m_BottomBorder = bottom;
    }
    int32_t GetLeftBorder() const { return m_LeftBorder; }
    int32_t GetRightBorder() const { return m_RightBorder; }
    int32_t GetTopBorder() const { return m_TopBorder; }
    int32_t GetBottomBorder() const { return m_BottomBorder; }
    const ShaderPropertySheet* GetPropertySheet() const { return m_Properties; }

    // Rebuilds the property sheet for the texture ("_MainTex" with its
    // non-power-of-two scale); nothing when the texture does not resolve.
    void SetupGUITexture();
    // The nine-sliced quad into r (16 vertices, 54 indices) drawn with every
    // pass of the GUI texture shader; nothing without a dynamic chunk.
    void DrawSlicedQuad(const Rectf& r);

    // The shared GUI texture material and its shader, made on first need.
    static void InitializeGUIShader();
    // The class's start-up does nothing; its clean-up forgets the shared
    // material.
    static void InitializeClass() {}
    static void CleanupClass();

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // The texture's size and mip skip as the property sheet was built for.
    static int32_t EffectiveSkip(const Texture& texture);

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;

    ShaderPropertySheet* m_Properties = nullptr;
    int32_t m_CachedWidth = 0;
    int32_t m_CachedHeight = 0;
    int32_t m_CachedSkip;
};
