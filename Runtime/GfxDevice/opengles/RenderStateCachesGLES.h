#pragma once
// The OpenGL ES device's four state-object caches. A description is
// translated into GL values once, when its object is first asked for; equal
// descriptions (compared byte for byte) give the same object, which lives
// until the caches are destroyed with the device. Devices compare bound
// objects by pointer, so a re-bind of an unchanged object costs nothing.
//
// Threads: the GL thread only.

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

// Depth: the engine's description and the GL comparison function (0 when
// the description's comparison is 0: the depth test is off).
struct DeviceDepthStateGLES : DeviceDepthState
{
    uint32_t function = 0;
};

// Raster: the description is all GL needs (cull mode, integer depth-bias
// units, slope-scaled bias).
struct DeviceRasterStateGLES : DeviceRasterState
{
};

// Blending counts as off when it computes source * 1 + destination * 0 for
// colour and alpha.
inline bool IsBlendingOffGLES(const DeviceBlendStateGLES& state)
{
    return state.srcFactor == GL_ONE && state.dstFactor == GL_ZERO && state.srcFactorAlpha == GL_ONE &&
           state.dstFactorAlpha == GL_ZERO;
}

class RenderStateCachesGLES
{
public:
    const DeviceBlendStateGLES* GetBlendState(const GfxBlendState& description);
    const DeviceDepthStateGLES* GetDepthState(const GfxDepthState& description);
    const DeviceStencilStateGLES* GetStencilState(const GfxStencilState& description);
    const DeviceRasterStateGLES* GetRasterState(const GfxRasterState& description);

    size_t GetBlendStateCount() const { return m_Blend.size(); }
    size_t GetDepthStateCount() const { return m_Depth.size(); }
    size_t GetStencilStateCount() const { return m_Stencil.size(); }
    size_t GetRasterStateCount() const { return m_Raster.size(); }

private:
    template<class Description>
    struct BytesLess
    {
        bool operator()(const Description& a, const Description& b) const
        {
            return std::memcmp(&a, &b, sizeof(Description)) < 0;
        }
    };
    // Map nodes never move, so the objects' addresses stay valid.
    template<class Description, class State>
    using Cache = std::map<Description, State, BytesLess<Description>,
                           StlAllocator<std::pair<const Description, State>, kMemGfxDevice>>;

    Cache<GfxBlendState, DeviceBlendStateGLES> m_Blend;
    Cache<GfxDepthState, DeviceDepthStateGLES> m_Depth;
    Cache<GfxStencilState, DeviceStencilStateGLES> m_Stencil;
    Cache<GfxRasterState, DeviceRasterStateGLES> m_Raster;
};
