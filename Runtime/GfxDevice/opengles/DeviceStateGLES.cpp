/*
 * Passes program, texture and sampler changes on to ApiGLES and skips the texture and sampler
 * binds its per-unit records show as already made. Reset forgets those records and runs Init,
 * which takes the default state objects from the caches. The skipping is right only while the
 * records match GL, so whatever changes a unit's binding must change its record too.
 */
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

DeviceStateGLES* g_DeviceStateGLES = nullptr;

DeviceStateGLES::DeviceStateGLES(ApiGLES& api) : m_Api(&api)
{
    worldMatrix.SetIdentity();
    projectionMatrix.SetIdentity();
    worldViewMatrix.SetIdentity();
}

DeviceStateGLES::~DeviceStateGLES()
{
    // A newer block may already have taken the global, and it must stay in place then.
    if (g_DeviceStateGLES == this)
        g_DeviceStateGLES = nullptr;
}

void DeviceStateGLES::Reset(GLuint defaultFramebuffer, GLuint& defaultVertexArray, bool resetGL)
{
    for (Unit& unit : units)
        unit = Unit();
    activeUnit = -1;
    usedUnitCount = 0;
    dirtyBits = kDeviceStateAllDirtyGLES;
    Init(defaultFramebuffer, defaultVertexArray, resetGL);
}

void DeviceStateGLES::Init(GLuint defaultFramebuffer, GLuint& defaultVertexArray, bool resetGL)
{
    if (resetGL)
        m_Api->InitState(defaultFramebuffer, defaultVertexArray);

    defaultBlendState = stateCaches.GetBlendState(GfxBlendState());
    GfxBlendState noColor;
    if (m_Api->GetCaps().gles.masksColorWritesByBlending)
    {
        // With blending the result is 0 x source + 1 x destination, so the target keeps its colour
        // although the write mask stays on.
        noColor.srcBlend = noColor.srcBlendAlpha = 0;  // zero
        noColor.dstBlend = noColor.dstBlendAlpha = 1;  // one
    }
    else
        noColor.renderTargetWriteMask = 0;
    noColorWriteBlendState = stateCaches.GetBlendState(noColor);
    GfxDepthState disabledDepth;
    disabledDepth.depthWrite = 0;
    disabledDepth.depthFunc = 0;
    disabledDepthState = stateCaches.GetDepthState(disabledDepth);
    defaultStencilState = stateCaches.GetStencilState(GfxStencilState());
    defaultRasterState = stateCaches.GetRasterState(GfxRasterState());

    // Without a GL reset the bound-object fields keep their values, since GL was not touched here.
    if (!resetGL)
        return;
    // What the state reset leaves in GL.
    blendState = defaultBlendState;
    depthState = disabledDepthState;
    stencilState = defaultStencilState;
    stencilRef = 0;
    rasterState = defaultRasterState;
    requestedRasterState = defaultRasterState;
    scissorEnabled = false;
    sRGBWriteApplied = false;
}

void DeviceStateGLES::SetProgram(GLuint program, bool drawsPatches, int32_t patchVertices)
{
    if (program != m_Api->GetProgram())
    {
        m_Api->UseProgram(program, drawsPatches);
        // Uniform values belong to a program object, so the matrices uploaded for the previous
        // program don't reach this one.
        dirtyBits |= kDeviceStateAllDirtyGLES;
    }
    else if (m_Api->GetCaps().gles.requiresProgramRebind)
    {
        // Going through program 0 makes the second call a real change of program. The uniforms
        // survive it, so no dirty bit is set.
        m_Api->UseProgram(0, false);
        m_Api->UseProgram(program, drawsPatches);
    }
    if (drawsPatches && m_Api->GetCaps().gles.hasTessellationShaders)
        m_Api->SetPatchVertices(patchVertices);
}

GLuint DeviceStateGLES::GetBuiltinSampler(int32_t kind)
{
    GLuint& sampler = builtinSamplers[kind];
    if (sampler == 0)
    {
        // Kind 3, for example, gives bilinear filtering with repeat, and kind 0 gives point with
        // clamp.
        const TextureFilterGLES filter = (kind == 1 || kind == 3) ? kTexFilterBilinear : kTexFilterPoint;
        const TextureWrapGLES wrap = kind <= 1 ? kTexWrapClamp : kTexWrapRepeat;
        sampler = m_Api->CreateSampler(filter, wrap, 0);
    }
    return sampler;
}

void DeviceStateGLES::SetTexture(GLuint texture, TextureDimension dimension, int32_t unit, int32_t samplerKind)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return;
    if (activeUnit != unit)
    {
        m_Api->ActiveTexture(unit);
        activeUnit = unit;
    }

    Unit& record = units[unit];
    if (record.samplerKind != samplerKind && m_Api->GetCaps().hasComputeShaders)
    {
        const GLuint sampler = samplerKind >= 0 && samplerKind < kBuiltinSamplerCountGLES ? GetBuiltinSampler(samplerKind) : 0;
        m_Api->BindSampler(unit, sampler);
        record.samplerKind = samplerKind;
    }

    // With a count of 2, binding unit 5 raises it to 6; units 2 to 4 still hold the invalid name,
    // so their first texture is bound as well.
    if (unit >= usedUnitCount)
        usedUnitCount = unit + 1;
    else if (record.texture == texture)
        return;
    m_Api->BindTexture(texture, dimension);
    record.texture = texture;
    record.dimension = dimension;
}

void DeviceStateGLES::ReleaseBuiltinSamplers()
{
    for (GLuint& sampler : builtinSamplers)
    {
        if (sampler != 0)
            m_Api->DeleteSampler(sampler);
        // Zero makes GetBuiltinSampler create the sampler again on next use.
        sampler = 0;
    }
}
