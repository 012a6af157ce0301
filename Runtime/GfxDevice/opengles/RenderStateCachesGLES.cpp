/*
 * Hands out one shared GL state object for each distinct description. The four getters follow the
 * same path: look the description up in its map, and on a miss build a state around it, derive the
 * GL values, store a copy and return the address of the stored one.
 */
#include "Runtime/GfxDevice/opengles/RenderStateCachesGLES.h"

const DeviceBlendStateGLES* RenderStateCachesGLES::GetBlendState(const GfxBlendState& description)
{
    auto found = m_Blend.find(description);
    if (found == m_Blend.end())
    {
        DeviceBlendStateGLES state;
        state.sourceState = description;
        // The translator is given only the state, so the description has to be in sourceState
        // before this call.
        TranslateGLES::TranslateBlendState(state);
        found = m_Blend.emplace(description, state).first;
    }
    return &found->second;
}

const DeviceDepthStateGLES* RenderStateCachesGLES::GetDepthState(const GfxDepthState& description)
{
    auto found = m_Depth.find(description);
    if (found == m_Depth.end())
    {
        DeviceDepthStateGLES state;
        state.sourceState = description;
        // Comparison 0 bypasses the translation and stays 0, which marks the depth test as off.
        state.function = description.depthFunc != 0 ? TranslateGLES::GetCompareFunction(description.depthFunc) : 0;
        found = m_Depth.emplace(description, state).first;
    }
    return &found->second;
}

const DeviceStencilStateGLES* RenderStateCachesGLES::GetStencilState(const GfxStencilState& description)
{
    auto found = m_Stencil.find(description);
    if (found == m_Stencil.end())
    {
        DeviceStencilStateGLES state;
        state.sourceState = description;
        TranslateGLES::TranslateStencilState(state);
        found = m_Stencil.emplace(description, state).first;
    }
    return &found->second;
}

const DeviceRasterStateGLES* RenderStateCachesGLES::GetRasterState(const GfxRasterState& description)
{
    auto found = m_Raster.find(description);
    if (found == m_Raster.end())
    {
        DeviceRasterStateGLES state;
        state.sourceState = description;
        found = m_Raster.emplace(description, state).first;
    }
    return &found->second;
}
