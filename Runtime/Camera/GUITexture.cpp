/*
 * Draws one texture as a tinted nine-cell quad placed by the transform, and maintains the property
 * sheet that the draw needs. Loading, SetTexture and SetColor go through SetupGUITexture, which
 * replaces the sheet; RenderGUIElement does the same when the texture no longer matches the cached
 * size and mip skip, then calls DrawSlicedQuad. The shader reference is shared by the instances
 * and filled on first need from the GUI texture material, while each instance holds its own sheet.
 * Borders and inset are read at draw time, so changing them needs no rebuild.
 */
#include "Runtime/Camera/GUITexture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/GUITextureDrawing.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Serialize/StoredColorRGBAf.h"
#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const uint32_t kGUITextureChannels = 0x0D;  // position, colour, uv0
const uint32_t kGUITextureEditorHint = 0x800;

struct GUITextureQuadVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
// 12 bytes of position, 4 of colour and 8 of uv without padding; this size is also the stride
// requested from the dynamic buffer.
static_assert(sizeof(GUITextureQuadVertex) == 24);

StaticVertexLayout s_GUITextureQuadLayout(kGUITextureChannels);
ShaderPropertyName s_GUITextureMainTex("_MainTex");
PPtr<Shader> s_GUITextureShader;

// Halves go up on either side of zero: 10.5 gives 11 and -0.5 gives 0.
float SnapToPixel(float value) { return std::floor(value + 0.5f); }

// Lower-left vertex of each of the nine cells, row-major from the bottom.
const uint16_t kGUITextureCellBases[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
}

GUITexture::GUITexture(int32_t memoryLabel, int32_t creationMode)
    : GUIElement(memoryLabel, creationMode), m_Color(0.5f, 0.5f, 0.5f, 0.5f), m_PixelInset(0.0f, 0.0f, 0.0f, 0.0f),
      m_CachedSkip(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    if (m_Properties != nullptr)
        m_Properties->Release();
}

void GUITexture::Reset()
{
    Super::Reset();
    // The property sheet stays in place; without a texture both drawing methods return before they
    // use it.
    m_Texture = PPtr<Texture>();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

void GUITexture::AwakeFromLoad(int32_t awakeMode)
{
    // A newly loaded object still has a cached size of 0 x 0, so the first render with a texture
    // of real size sees a difference and builds the sheet again.
    SetupGUITexture();
    Super::AwakeFromLoad(awakeMode);
}

void GUITexture::InitializeGUIShader()
{
    if (static_cast<Shader*>(s_GUITextureShader) != nullptr)
        return;
    if (Material* material = GetGUITextureMaterial())
        s_GUITextureShader = PPtr<Shader>(material->GetShader());
}

void GUITexture::CleanupClass()
{
    // Both references go together: with the material kept, the next InitializeGUIShader would take
    // the shader from it again.
    s_GUITextureShader = PPtr<Shader>();
    ForgetGUITextureMaterial();
}

int32_t GUITexture::EffectiveSkip(const Texture& texture)
{
    // With a single mip level there is nothing to skip. A master limit of 2 gives 0 for such a
    // texture and 2 for one with ten levels.
    return texture.GetMipmapCount() > 1 ? Texture::GetMasterTextureLimit() : 0;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    if (texture != nullptr)
    {
        // The size is cached before SetupGUITexture runs, because the sheet's texture scale is
        // computed from these fields; otherwise it would be based on the previous texture.
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedSkip = EffectiveSkip(*texture);
    }
    else
        m_CachedSkip = Texture::GetMasterTextureLimit();
    SetupGUITexture();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    SetupGUITexture();
}

void GUITexture::SetupGUITexture()
{
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    InitializeGUIShader();
    Shader* shader = s_GUITextureShader;
    if (shader == nullptr)
        return;
    ShaderPropertySheet* sheet = shader->CreatePropertySheet(GetMemoryLabel());
    if (sheet == nullptr)
        return;
    // The old sheet is released only once a new one exists. Each early return above therefore
    // leaves m_Properties as it was, never pointing at a released sheet.
    if (m_Properties != nullptr)
        m_Properties->Release();
    m_Properties = sheet;
    const int32_t name = s_GUITextureMainTex.GetID();
    m_Properties->SetTexture(name, texture);
    SetMainTextureWithNPOTScale(*m_Properties, texture, m_CachedWidth, m_CachedHeight);
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    GameObject* go = GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    // An empty rectangle, which HitTest never reports as hit.
    if (transform == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector3f p = transform->GetPosition();
    const Vector3f s = transform->GetWorldScaleLossy();
    const Rectf& inset = m_PixelInset;
    Rectf r;
    r.x = (p.x - s.x * 0.5f) * cameraRect.width + inset.x;
    r.y = (p.y - s.y * 0.5f) * cameraRect.height + inset.y;
    // The sum is the far edge, so r.x must already be set to be subtracted. With p.x 0.5, s.x 0.5,
    // a camera width of 800 and an inset of x 10, width 20: r.x is 210, the far edge 630 and the
    // width 420. A scale of 0 leaves just the inset's size.
    r.width = (p.x + s.x * 0.5f) * cameraRect.width + inset.x + inset.width - r.x;
    r.height = (p.y + s.y * 0.5f) * cameraRect.height + inset.y + inset.height - r.y;
    return r;
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr || !IsGfxDevice())
        return;
    const int32_t skip = EffectiveSkip(*texture);
    // The texture can change size, or the master mip limit can move, without a call to SetTexture,
    // so both are compared on every render.
    if (texture->GetDataWidth() != m_CachedWidth || texture->GetDataHeight() != m_CachedHeight ||
        skip != m_CachedSkip)
    {
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedSkip = skip;
        SetupGUITexture();
    }
    DeviceMatricesScope matrices;
    // The origin is (0, 0) and not the camera rectangle's corner, since GetScreenRect is already
    // relative to that corner.
    LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), GetGfxDevice(), true, false);
    DrawSlicedQuad(GetScreenRect(cameraRect));
}

void GUITexture::DrawSlicedQuad(const Rectf& r)
{
    Texture* texture = m_Texture;
    Shader* shader = s_GUITextureShader;
    if (texture == nullptr || shader == nullptr || m_Properties == nullptr)
        return;
    // The far edge is snapped itself rather than derived from a rounded width, so rectangles
    // sharing an edge meet on the same pixel: x 10.3 with width 20.4 spans 10 to 31.
    const float x0 = SnapToPixel(r.x), x3 = SnapToPixel(r.x + r.width);
    const float y0 = SnapToPixel(r.y), y3 = SnapToPixel(r.y + r.height);
    const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
    // Borders count as screen pixels here and as texels in us, so corners keep their size while
    // the middle stretches. For a span of 100 to 300, borders of 16 and a texture 64 wide, the
    // columns are 100, 116, 284, 300 and the us 0, 0.25, 0.75, 1. A border of 0 gives cells
    // without area.
    const float columns[4] = {x0, x0 + float(m_LeftBorder), x3 - float(m_RightBorder), x3};
    const float us[4] = {0.0f, float(m_LeftBorder) / w, 1.0f - float(m_RightBorder) / w, 1.0f};
    const float rows[4] = {y0, y0 + float(m_BottomBorder), y3 - float(m_TopBorder), y3};
    const float vs[4] = {0.0f, float(m_BottomBorder) / h, 1.0f - float(m_TopBorder) / h, 1.0f};
    const uint32_t color = ConvertColorToRGBA32(m_Color).GetUInt32();

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(sizeof(GUITextureQuadVertex), 16, 54, kPrimitiveTriangles, &chunk))
        return;
    GUITextureQuadVertex* vertices = static_cast<GUITextureQuadVertex*>(chunk.vertexData);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            vertices[row * 4 + column] = {columns[column], rows[row], 0.0f, color, us[column], vs[row]};
    uint16_t* indices = chunk.indexData;
    for (uint16_t b : kGUITextureCellBases)
    {
        // Two triangles sharing the diagonal from b + 4 to b + 1; base 5 gives 5, 9, 6 and 6, 9,
        // 10.
        const uint16_t cell[6] = {b, uint16_t(b + 4), uint16_t(b + 1), uint16_t(b + 1), uint16_t(b + 4),
                                  uint16_t(b + 5)};
        for (uint16_t index : cell)
            *indices++ = index;
    }
    vbo.ReleaseChunk(chunk, 16, 54);

    Tessary::Shader* parsed = shader->GetParsedShader();
    // The count must be at least 1 here, because std::clamp below is undefined when its upper
    // bound lies under its lower one. The clamp then turns an index of -1 into 0.
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return;
    Tessary::SubShader& subShader =
        parsed->GetSubShader(std::clamp(parsed->GetActiveSubShaderIndex(), 0, parsed->GetSubShaderCount() - 1));
    VertexDeclaration* declaration = s_GUITextureQuadLayout.Get().GetVertexDeclaration(kGUITextureChannels);
    GfxDevice& device = GetGfxDevice();
    for (int32_t pass = 0; pass < subShader.GetPassCount(); ++pass)
    {
        device.IncrementSetPassCalls();
        const VertexChannelBindings* channels =
            subShader.GetPass(pass)->ApplyPass(0, m_Properties, GetDefaultPassContext(), shader, pass);
        // A pass that yields no channel bindings is skipped; the others all draw the same chunk.
        if (channels != nullptr)
            vbo.DrawChunk(chunk, *channels, kGUITextureChannels, declaration);
    }
}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", kGUITextureEditorHint);
    StoredColorRGBAf color{m_Color};
    transfer.Transfer(color, "m_Color", kGUITextureEditorHint);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

IMPLEMENT_OBJECT_CLASS(GUITexture, false)
