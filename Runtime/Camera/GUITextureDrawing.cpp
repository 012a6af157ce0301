/*
 * Draws a texture into a screen rectangle with a material, either as a plain quad or cut into nine
 * cells by pixel borders, and sets the main texture together with its scale. The two convenience
 * functions pass the whole texture to DrawGUITexture, which fills one dynamic chunk and draws it
 * for each pass that applies. The default material is a shared reference, created on first need,
 * that UseGUITextureMaterial replaces and ForgetGUITextureMaterial clears. Both
 * SetMainTextureWithNPOTScale overloads take their scale from NPOTScale, so materials and property
 * sheets agree.
 */
#include "Runtime/Camera/GUITextureDrawing.h"

#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Texture.h"

namespace
{
const int32_t kHiddenAndNeverSaved = 61;
const uint32_t kGUIVertexChannels = 0x0D;  // position, colour, uv0

struct GUITextureVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24);

StaticVertexLayout s_GUITextureLayout(kGUIVertexChannels);
ShaderPropertyName s_MainTexName("_MainTex");
PPtr<Material> s_GUITextureMaterial;

float Snap(float value)
{
    return std::floor(value + 0.5f);
}

bool IsPowerOfTwo(int32_t value)
{
    // The sign test is needed because 0 would pass the bit test. 64 & 63 is 0 and passes; 96 & 95
    // is 64 and fails.
    return value > 0 && (value & (value - 1)) == 0;
}

// The nine cells of a 4 x 4 vertex grid, two triangles each, row-major from
// the first row.
const uint16_t kSlicedIndices[54] = {0, 4, 1, 1, 4, 5,   1, 5, 2, 2, 5, 6,    2, 6, 3, 3, 6, 7,
                                     4, 8, 5, 5, 8, 9,   5, 9, 6, 6, 9, 10,   6, 10, 7, 7, 10, 11,
                                     8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15};
}

Material* GetGUITextureMaterial()
{
    // The reference is resolved on every call, so a new material is made once the old one no
    // longer resolves.
    if (Material* material = s_GUITextureMaterial)
        return material;
    Shader* shader = GetBuiltinResourceManager().GetResource<Shader>("Internal-GUITexture.shader");
    // Nothing is stored on failure, so the next call looks the shader up again.
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateFromShader(shader, kHiddenAndNeverSaved);
    s_GUITextureMaterial = PPtr<Material>(material);
    return material;
}

namespace
{
// The scale mapping a texture's data (dataWidth x dataHeight) onto its
// padded size on a device that cannot sample it at its own size; (1, 1)
// otherwise.
Vector2f NPOTScale(const Texture* texture, int32_t dataWidth, int32_t dataHeight)
{
    Vector2f scale(1.0f, 1.0f);
    // One odd dimension is enough: 100 x 64 qualifies by its width. A null texture, or one the
    // device can sample at its own size, keeps (1, 1).
    if (texture != nullptr && texture->GetDimension() == kTexDim2D &&
        (!IsPowerOfTwo(dataWidth) || !IsPowerOfTwo(dataHeight)) && !texture->SupportsNonPowerOfTwo() &&
        texture->GetUsageMode() != 6)
    {
        // Data and stored sizes are shifted by the same skip, so the ratio is that of the first
        // mip level left. A data width of 100 stored as 128 with a skip of 1 gives 50 / 64 =
        // 0.78125.
        const int32_t skip = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
        const int32_t storedWidth = texture->GetGLWidth() >> skip;
        const int32_t storedHeight = texture->GetGLHeight() >> skip;
        // The shift can bring a small stored size down to 0, as 4 >> 3 does; the scale is then 1
        // instead of a division by zero.
        scale.x = storedWidth >= 1 ? float(dataWidth >> skip) / float(storedWidth) : 1.0f;
        scale.y = storedHeight >= 1 ? float(dataHeight >> skip) / float(storedHeight) : 1.0f;
    }
    return scale;
}
}

void SetMainTextureWithNPOTScale(Material& material, Texture* texture)
{
    const int32_t name = s_MainTexName.GetID();
    material.SetTexture(name, texture, texture != nullptr ? texture->GetInstanceID() : kInstanceIDNone);
    if (!material.HasProperty(name))
        return;
    // A null texture still writes (1, 1), so the scale of an earlier texture does not stay behind.
    const Vector2f scale = texture != nullptr
                               ? NPOTScale(texture, texture->GetDataWidth(), texture->GetDataHeight())
                               : Vector2f(1.0f, 1.0f);
    material.SetTextureScaleAndOffset(name, scale, Vector2f(0.0f, 0.0f));
}

// The size comes from the caller and not from the texture, so that GUITexture can build the sheet
// for the size it has cached and later compares against.
void SetMainTextureWithNPOTScale(ShaderPropertySheet& sheet, Texture* texture, int32_t dataWidth,
                                 int32_t dataHeight)
{
    const int32_t name = s_MainTexName.GetID();
    sheet.SetTexture(name, texture);
    // A negative offset means the sheet has no such property, and there is no scale to set.
    if (sheet.FindPropertyOffset(name) < 0)
        return;
    sheet.SetTextureScaleAndOffset(name, NPOTScale(texture, dataWidth, dataHeight), Vector2f(0.0f, 0.0f));
}

void ForgetGUITextureMaterial() { s_GUITextureMaterial = PPtr<Material>(); }

// This becomes the material for draws that pass none. After a null, GetGUITextureMaterial goes
// back to creating the built-in one.
void UseGUITextureMaterial(Material* material) { s_GUITextureMaterial = PPtr<Material>(material); }

// r is in pixels with y growing downwards, s is the part of the texture in uv units with v growing
// upwards, and the borders are in pixels. A null texture is logged, whereas a missing material,
// device or chunk ends the call silently.
void DrawGUITexture(const Rectf& r, Texture* texture, const Rectf& s, int32_t left, int32_t right, int32_t top,
                    int32_t bottom, ColorRGBA32 color, Material* material)
{
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = GetGUITextureMaterial();
    if (material == nullptr || !IsGfxDevice())
        return;

    const float x0 = Snap(r.x);
    const float x3 = Snap(r.x + r.width);
    const float yTop = Snap(r.y);
    const float yBottom = Snap(r.y + r.height);
    const float uLeft = s.x;
    const float uRight = s.x + s.width;
    const float vBottom = s.y;
    const float vTop = s.y + s.height;
    const float w = float(texture->GetDataWidth());
    const float h = float(texture->GetDataHeight());
    const uint32_t packed = color.GetUInt32();
    // A single nonzero border selects the full 16-vertex grid; the cells along the zero borders
    // then have no area.
    const bool sliced = left != 0 || right != 0 || top != 0 || bottom != 0;
    const uint32_t vertexCount = sliced ? 16 : 4;
    const uint32_t indexCount = sliced ? 54 : 6;

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(sizeof(GUITextureVertex), vertexCount, indexCount, kPrimitiveTriangles, &chunk))
        return;
    GUITextureVertex* vertices = static_cast<GUITextureVertex*>(chunk.vertexData);
    uint16_t* indices = chunk.indexData;
    if (!sliced)
    {
        // Because y and v run in opposite directions, the larger y is paired with the smaller v;
        // swapping one of them would turn the image upside down.
        vertices[0] = {x0, yBottom, 0.0f, packed, uLeft, vBottom};
        vertices[1] = {x3, yBottom, 0.0f, packed, uRight, vBottom};
        vertices[2] = {x0, yTop, 0.0f, packed, uLeft, vTop};
        vertices[3] = {x3, yTop, 0.0f, packed, uRight, vTop};
        // The triangles share the diagonal from 2 to 1 and wind the same way as the cells in
        // kSlicedIndices.
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        for (int32_t i = 0; i < 6; ++i)
            indices[i] = quad[i];
    }
    else
    {
        // Rows from the bottom edge up (r.y is the top edge on screen).
        const float rows[4] = {yBottom, yBottom - float(bottom), yTop + float(top), yTop};
        // For r.y 100, height 50, top 16, bottom 8 and a whole texture 64 high, the rows are 150,
        // 142, 116, 100 and the vs 0, 0.125, 0.75, 1.
        const float vs[4] = {vBottom, vBottom + float(bottom) / h, vTop - float(top) / h, vTop};
        const float columns[4] = {x0, x0 + float(left), x3 - float(right), x3};
        const float us[4] = {uLeft, uLeft + float(left) / w, uRight - float(right) / w, uRight};
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                vertices[row * 4 + column] = {columns[column], rows[row], 0.0f, packed, us[column], vs[row]};
        for (int32_t i = 0; i < 54; ++i)
            indices[i] = kSlicedIndices[i];
    }
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);

    // Setting the texture builds the material's properties when needed and
    // gives it data of its own.
    SetMainTextureWithNPOTScale(*material, texture);
    VertexDeclaration* declaration = s_GUITextureLayout.Get().GetVertexDeclaration(kGUIVertexChannels);
    const int32_t passes = material->GetPassCount();
    // The chunk is filled once and drawn again for each pass; a pass without channel bindings
    // draws nothing.
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        const VertexChannelBindings* channels = material->ApplyPass(pass, GetDefaultPassContext(), 0);
        if (channels != nullptr)
            vbo.DrawChunk(chunk, *channels, kGUIVertexChannels, declaration);
    }
}

void DrawGUITextureFullRect(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material)
{
    // Four zero borders select the plain four-vertex quad.
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}

void DrawGUITextureWithBorders(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder,
                               int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Material* material)
{
    // The borders may still all be 0, which gives the same plain quad as DrawGUITextureFullRect.
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder,
                   bottomBorder, color, material);
}
