#pragma once
// Flare (class 121, base NamedObject): a lens flare's look: sprites
// ("elements") placed along the line from the light through the centre of
// the view, their cells of one texture, and whether fog dims them. Made in
// code only; its stored form is NamedObject's (the name), so no file holds
// its elements. Lights refer to it by instance ID.
//
// Main thread; the flare manager copies what its jobs read.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/Math/Color.h"

class Texture;

struct FlareElement
{
    int32_t imageIndex = 0;   // the cell of the texture (FlareTextureLayout)
    float position = 0.0f;    // 0 at the light, 1 at the centre of the view
    float size = 0.0f;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool useLightColor = false;
    bool rotate = false;
    bool zoom = false;
    bool fade = false;
};

// How an image index picks a cell of the flare texture.
enum FlareTextureLayout : int32_t
{
    kFlareLayoutLargeRestSmall = 0,        // one large, four small
    kFlareLayoutMixedSizes = 1,            // one large, two medium, eight small
    kFlareLayout1x1 = 2,                   // N x N grids from here on, N = layout - 1
    kFlareLayout2x2 = 3,
    kFlareLayout3x3 = 4,
    kFlareLayout4x4 = 5,
};

class Flare : public NamedObject
{
    DECLARE_OBJECT_CLASS(Flare, NamedObject, kClassFlare)
public:
    Flare(int32_t memoryLabel, int32_t creationMode) : NamedObject(memoryLabel, creationMode) {}

    std::vector<FlareElement>& GetElements() { return m_Elements; }
    const std::vector<FlareElement>& GetElements() const { return m_Elements; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(Texture* texture);
    int32_t GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int32_t layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }

private:
    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_Texture;
    int32_t m_TextureLayout = kFlareLayoutLargeRestSmall;
    bool m_UseFog = false;
};
