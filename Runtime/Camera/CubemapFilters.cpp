/*
 * Draws into cube render textures one face and one mip at a time, sampling other cubes along the
 * direction of each texel. CubemapBlend makes one pass over the destination's mips, while
 * CubemapConvolve lets two cubes feed each other so that a blurred mip is made from the next
 * larger one. Both set textures and floats on the material first, have CubeFacePassContext apply
 * it, and put the level in the property sheet just before DrawCubeFace, which uploads and empties
 * that sheet. Both reset the active target to null once they have drawn.
 */
#include "Runtime/Camera/CubemapFilters.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
enum
{
    kFilterPoint = 0,
    kFilterTrilinear = 2,
    kHideAndDontSave = 61,
};

// One depth step keeps successive faces of one convolution apart.
const float kDepthStep = 1.0f / 65536.0f;

struct CubeNames
{
    ShaderPropertyName mainTex{"_MainTex"};
    ShaderPropertyName texel{"_Texel"};
    ShaderPropertyName level{"_Level"};
    ShaderPropertyName scale{"_Scale"};
    ShaderPropertyName radius{"_Radius"};
    ShaderPropertyName texA{"_TexA"};
    ShaderPropertyName texB{"_TexB"};
    ShaderPropertyName value{"_value"};
};

const CubeNames& Names()
{
    // Built on the first call and shared from then on, so no property name is made during static
    // initialisation.
    static const CubeNames s_Names;
    return s_Names;
}

// Corner directions c0..c3 of each face.
const float kFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

// A material of an engine shader, made on first use; made again when the
// one held was destroyed or the shader of that name changed. Null while the
// shader cannot be found.
Material* GetCubeMaterial(PPtr<Material>& held, const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = held;
    if (material != nullptr && material->GetShaderPPtr() == PPtr<Shader>(shader))
        return material;
    // held is about to be overwritten and is the one record of the old material here, so that
    // material is destroyed first.
    if (material != nullptr)
        Object::DestroySingleObject(material);
    material = Material::CreateFromShader(shader, kHideAndDontSave);
    held = PPtr<Material>(material);
    return material;
}

Material* GetBlendMaterial()
{
    // Each getter has its own slot. With a shared one, the shader comparison would fail at each
    // switch between copy and blur, and a material still in use would be destroyed.
    static PPtr<Material> s_Material;
    return GetCubeMaterial(s_Material, "Hidden/CubeBlend");
}

Material* GetCopyMaterial()
{
    static PPtr<Material> s_Material;
    return GetCubeMaterial(s_Material, "Hidden/CubeCopy");
}

Material* GetBlurMaterial()
{
    static PPtr<Material> s_Material;
    return GetCubeMaterial(s_Material, "Hidden/CubeBlur");
}

// Draws the faces of the mask into target's mip, reading source at the
// given level, each face one depth step behind the one before.
class ConvolutionDrawer
{
public:
    ConvolutionDrawer(GfxDevice& device, uint32_t faceMask) : m_Device(device), m_Context(device), m_Mask(faceMask) {}

    void Draw(Material* material, RenderTexture* source, RenderTexture* target, int32_t mip, float level)
    {
        // Only mips the target has: a cube without them would be drawn
        // outside its storage.
        if (mip >= target->GetMipmapCount())
            return;
        material->SetTexture(Names().mainTex.GetID(), source, source->GetInstanceID());
        // The context skips a material it already holds. Without this, a new source texture or
        // blur float would not be applied when the same material draws twice in a row.
        m_Context.Invalidate();
        m_Context.SetMaterial(material);
        for (int32_t face = 0; face < 6; ++face)
        {
            // A face outside the mask takes no depth step.
            if ((m_Mask & (1u << face)) == 0)
                continue;
            m_Context.properties.SetFloat(Names().level.GetID(), false, level);
            DrawCubeFace(m_Device, m_Context, target, mip, face, m_Depth);
            m_Depth -= kDepthStep;
        }
    }

private:
    GfxDevice& m_Device;
    CubeFacePassContext m_Context;
    uint32_t m_Mask;
    // Carries on across Draw calls, so later mips also lie below earlier ones: the first face is
    // at 1 - 1/65536, the second at 1 - 2/65536.
    float m_Depth = 1.0f - kDepthStep;
};

// The copy-back level of mip u of the convolution: the probes' roughness
// curve r^1.9 (r rising by 1/6 per mip) turned into a mip of the blurred
// cube.
float CopyBackLevel(int32_t u, int32_t sourceSize)
{
    // For a 128 cube and u = 1, r^1.9 is about 0.033, and times 256 that is about 8.5. The largest
    // power of two not above it is 8 (f = 3), so the level is 2 plus 0.5 / 8, about 2.06. At u =
    // 6, c is 256 and the level exactly 7.
    const float r = float(u) / 6.0f;
    float c = std::pow(r, 1.9f);
    // Mips of one texel or less take a fixed level, the same one a 128 cube has already reached
    // one mip earlier.
    if ((sourceSize >> u) < 2)
        return 7.0f;
    c *= float(sourceSize) * 2.0f;
    int32_t f = 8;
    while (f > 0 && std::ldexp(1.0f, f) > c)
        --f;
    const float low = std::ldexp(1.0f, f);
    // Linear between low and twice low, so the level climbs by one per doubling of c and does not
    // jump where f changes.
    return float(f) - 1.0f + (c - low) / (2.0f * low - low);
}
}

void CubeFacePassContext::SetMaterial(Material* newMaterial)
{
    if (newMaterial == material)
        return;
    material = newMaterial;
    // Cleared before the null check, so a null material leaves no bindings of the previous one for
    // ImmediateBegin.
    channels = nullptr;
    if (newMaterial == nullptr)
        return;
    Shader* shader = newMaterial->GetShader();
    const int32_t subshader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    channels = newMaterial->ApplyPass(0, GetDefaultPassContext(), subshader);
}

void DrawCubeFace(GfxDevice& device, CubeFacePassContext& context, RenderTexture* target, int32_t mip, int32_t face,
                  float depth)
{
    RenderTexture::SetActive(target, mip, face, 0);
    LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
    device.SetShaderParameters(context.properties);
    // The values count for this one face, so callers must set the level again before each call.
    context.properties.Clear(true);

    // The corners go round the quad as c0, c3, c2, c1. On face 0, x = 0 starts at (1, 1, 1) and x
    // = 1 at (1, 1, -1), so z falls from 1 to -1 across the quad and its middle interpolates to
    // (1, 0, 0). Changing this order without the table would turn or mirror the faces.
    const float(*c)[3] = kFaceCorners[face];
    device.ImmediateBegin(kPrimitiveQuads, context.channels);
    device.ImmediateTexCoordAll(c[0][0], c[0][1], c[0][2]);
    device.ImmediateVertex(0.0f, 0.0f, depth);
    device.ImmediateTexCoordAll(c[3][0], c[3][1], c[3][2]);
    device.ImmediateVertex(0.0f, 1.0f, depth);
    device.ImmediateTexCoordAll(c[2][0], c[2][1], c[2][2]);
    device.ImmediateVertex(1.0f, 1.0f, depth);
    device.ImmediateTexCoordAll(c[1][0], c[1][1], c[1][2]);
    device.ImmediateVertex(1.0f, 0.0f, depth);
    device.ImmediateEnd();
}

bool CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float t)
{
    Material* material = GetBlendMaterial();
    if (material == nullptr)
        return false;
    // Nothing is drawn here, yet the result is true: false is kept for the missing material.
    if (destination == nullptr || !IsGfxDevice())
        return true;
    GfxDevice& device = GetGfxDevice();
    material->SetTexture(Names().texA.GetID(), a, a != nullptr ? a->GetInstanceID() : InstanceID(0));
    material->SetTexture(Names().texB.GetID(), b, b != nullptr ? b->GetInstanceID() : InstanceID(0));
    material->SetFloat(Names().value.GetID(), std::clamp(t, 0.0f, 1.0f));

    CubeFacePassContext context(device);
    context.SetMaterial(material);
    // Every level the destination has (not every level its size allows).
    const int32_t mipCount = destination->GetMipmapCount();
    // A 16-wide destination with three mips gets 16, 8 and 4 texel levels, 18 faces in all.
    for (int32_t mip = 0; (destination->GetWidth() >> mip) > 0 && mip < mipCount; ++mip)
    {
        for (int32_t face = 0; face < 6; ++face)
        {
            context.properties.SetFloat(Names().level.GetID(), false, float(mip));
            DrawCubeFace(device, context, destination, mip, face, 1.0f - kDepthStep);
        }
    }
    RenderTexture::SetActive(nullptr);
    return true;
}

int32_t CubemapConvolve(RenderTexture* source, RenderTexture* destination, uint32_t flags, uint32_t faceMask,
                        int32_t firstMip, int32_t lastMip, bool final)
{
    if (source == nullptr || destination == nullptr || !IsGfxDevice())
        return -1;
    Material* copy = GetCopyMaterial();
    Material* blur = GetBlurMaterial();
    if (copy == nullptr || blur == nullptr)
        return -1;
    // The mips are walked by the source's size: a smaller destination
    // lacks the levels written into it.
    if (destination->GetWidth() < source->GetWidth())
        return -1;
    // The blur passes name whole mips as their level, so both cubes are read with point filtering
    // until the copy back.
    source->SetFilterMode(kFilterPoint);
    destination->SetFilterMode(kFilterPoint);

    GfxDevice& device = GetGfxDevice();
    DeviceMatricesScope matrices;
    // The same flag decides the EndFrame below, so a frame the caller opened is left running.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();

    ConvolutionDrawer drawer(device, faceMask);
    const int32_t size = source->GetWidth();
    const bool distinct = source != destination;
    bool reachedOne = false;
    if (size >= 2)
    {
        for (int32_t i = 1; (size >> i) > 0; ++i)
        {
            if (i < firstMip)
            {
                // An even first mip reads the destination at the odd mip before it, which an
                // earlier call may have left in the source: for firstMip 4, mip 3 is copied over.
                // An odd first mip reads the source and needs no copy.
                if (distinct && i == firstMip - 1 && (i & 1) != 0 && (flags & 1u) == 0)
                    drawer.Draw(copy, source, destination, firstMip - 1, float(firstMip - 1));
                continue;
            }
            if (i > lastMip)
                break;
            // The texel size is that of the mip being written: 1/16 for mip 3 of a 128 cube.
            blur->SetFloat(Names().texel.GetID(), 1.0f / float(size >> i));
            blur->SetFloat(Names().scale.GetID(), 1.0f);
            blur->SetFloat(Names().radius.GetID(), 3.0f);
            // Odd mips read the source into the destination, even ones the
            // destination back into the source: the two ping-pong.
            if ((i & 1) != 0)
                drawer.Draw(blur, source, destination, i, float(i - 1));
            else
                drawer.Draw(blur, destination, source, i, float(i - 1));
            // Ends up true when the range took in the one-texel mip, the last one this loop can
            // reach (mip 7 for size 128).
            reachedOne = (size >> i) == 1;
        }
    }

    int32_t result = 0;
    const int32_t sourceMips = source->GetMipmapCount();
    if (reachedOne && final)
    {
        // Odd mips from firstMip on were blurred straight into the destination; the rest come from
        // the source to complete its chain. With firstMip 3 and eight mips, 0, 1, 2, 4 and 6 are
        // copied.
        for (int32_t j = 0; j < sourceMips; ++j)
            if (j < firstMip || (j & 1) == 0)
                drawer.Draw(copy, source, destination, j, float(j));
        // CopyBackLevel gives fractional levels, which need trilinear filtering to mix two
        // neighbouring mips. The source's mip 0 stays as it was.
        destination->SetFilterMode(kFilterTrilinear);
        for (int32_t u = 1; u < sourceMips; ++u)
            drawer.Draw(copy, destination, source, u, CopyBackLevel(u, size));
        // Face 5 is the last one, so a caller going face by face gets 1 with mask 0x20 and 0 with
        // 0x01.
        result = (faceMask >> 5) & 1;
    }
    else
    {
        // The odd mips of this range were written to the destination alone. Bringing them back
        // gives the source the unbroken chain a later call starts from.
        if (distinct && size >= 2)
            for (int32_t i = 1; (size >> i) > 0; i += 2)
                if (i >= firstMip && i <= lastMip)
                    drawer.Draw(copy, destination, source, i, float(i));
        // Without final, 1 still means that the one-texel mip was reached with face 5 in the mask.
        result = reachedOne ? int32_t((faceMask >> 5) & 1) : 0;
    }

    RenderTexture::SetActive(nullptr);
    // With any other result the source is left in point filtering.
    if (result == 1)
        source->SetFilterMode(kFilterTrilinear);
    if (beganFrame)
        device.EndFrame();
    return result;
}
