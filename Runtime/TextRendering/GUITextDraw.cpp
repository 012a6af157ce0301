/*
 * Draws a label for one camera: it settles the font and material, reads the transform, takes the
 * laid-out mesh from the cache, builds a matrix that places it and draws it once per material
 * pass. The mesh stays in layout pixels with y pointing down, so position, anchor, alignment and
 * scale all go into the view matrix.
 */
#include "Runtime/TextRendering/GUIText.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/Vertex/VertexFormat.h"

// Drawing lives apart from the transform reads: the device's and the
// transform's headers may not meet in one file.

namespace
{
const uint32_t kTextChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    Font* font;
    Material* material;
    GetFontAndMaterial(font, material);
    Vector3f position, lossy;
    if (font == nullptr || material == nullptr || !GetPlacement(position, lossy) || !IsGfxDevice())
        return;
    Vector2f offset;
    CachedTextMesh* entry = GetCachedMesh(font, offset);
    Mesh* mesh = entry != nullptr ? entry->GetMesh() : nullptr;
    if (mesh == nullptr || mesh->GetVertexCount() == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    // Made before the matrices are changed and alive until the function ends, so the early return
    // for a missing shader is covered too.
    DeviceMatricesScope savedMatrices;
    // Lines are aligned around x = 0; the block's left edge goes to the position.
    const float width = entry->GetBounds().width;
    // With a width of 101, centring adds 51 when pixel correct, which keeps glyphs on whole
    // pixels, and 50.5 otherwise. Left alignment adds nothing.
    if (m_Alignment == 1)
        offset.x += m_PixelCorrect ? std::floor(width * 0.5f + 0.5f) : width * 0.5f;
    else if (m_Alignment == 2)
        offset.x += width;

    Matrix4x4f textMatrix;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true, false);
        // Rounds to the nearest whole pixel: 0.5 of an 801 pixel wide camera is 400.5 and becomes
        // 401.
        const float x = std::floor(position.x * cameraRect.width + m_PixelOffset.x + 0.5f);
        const float y = std::floor(position.y * cameraRect.height + m_PixelOffset.y + 0.5f);
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        Matrix4x4f place;
        place.SetTranslate(Vector3f(offset.x, -offset.y, 0.0f));
        textMatrix.SetTranslate(Vector3f(x, y, 0.0f));
        // The rightmost matrix acts first: shift by the block offset, flip y, then move to the
        // position. With y = 300 and offset.y = 20, a vertex at 5 goes to -15, then 15, then 315.
        textMatrix = textMatrix * flip * place;
    }
    else
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, 1.0f, 1.0f), device, true, false);
        const Vector3f s = GetTextScale(lossy, *font);
        // The scale matrix does not reach the translation, so the offset is scaled by hand. s.y is
        // negative, so a positive offset.y raises the text here as well.
        const Vector3f p(position.x + offset.x * s.x, position.y - offset.y * s.y, 0.0f);
        Matrix4x4f scale;
        scale.SetScale(s);
        textMatrix.SetTranslate(p);
        textMatrix = textMatrix * scale;
    }
    device.SetViewMatrix(textMatrix);

    const Shader* shader = material->GetShader();
    const Tessary::Shader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr)
        return;
    const int32_t subShader = parsed->GetActiveSubShaderIndex();
    const int32_t passes = material->GetPassCount();
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        const VertexChannelBindings* channels = material->ApplyPass(pass, GetDefaultPassContext(), subShader);
        // A pass without channel bindings is skipped and the later ones still draw.
        if (channels != nullptr)
            DrawMeshImmediate(*channels, *mesh, kTextChannels);
    }
}

