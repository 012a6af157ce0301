#pragma once
// A small device for tests of the render-target code: the recording device
// (state objects, the call log) with the GLES device's services on top,
// doing in GL only what those tests need of a device — viewport and scissor
// handed to the render targets, texture binding through the state block,
// culling, depth test and blending switched as the state objects say,
// clears, texture deletion. One context state, made current by Start.
//
// The process's texture maps must exist (CreateNativeTextureMaps).

#include <vector>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextStatesGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

class TargetDeviceGLES : public RecordingGfxDevice, public DeviceServicesGLES
{
public:
    explicit TargetDeviceGLES(ApiGLES& api);
    ~TargetDeviceGLES() override;

    // Makes the main context current (state reset), installs the state
    // block as the current one and makes the context's default target (its
    // framebuffer, 0 until one is registered) the active one, as the device
    // does when it makes a context current.
    void Start();

    // --- DeviceServicesGLES ---
    GfxDevice& GetDevice() override { return *this; }
    ApiGLES& GetApi() override { return m_Api; }
    DeviceStateGLES& GetDeviceState() override { return m_State; }
    RenderTargetsGLES& GetTargets() override { return m_States.CurrentTargets(); }
    void ClearWithStateOverride(bool clearColor, bool clearDepth, bool clearStencil, const ColorRGBAf& color,
                                int32_t stencil, float depth) override;
    void BarrierForRead(uint32_t writeTime, int32_t kind) override;
    VertexStreamGLES GetDefaultVertexStream(int32_t kind, uint32_t vertexCount) override;

    // --- GfxDevice, done in GL ---
    // Recorded, and the setup becomes the render targets' active one.
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void SetViewport(const RectInt& rect) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void DeleteTexture(TextureID texture) override;
    size_t GetRenderSurfaceRecordSize(bool) const override { return sizeof(RenderSurfaceGLES); }

    ContextStatesGLES& GetContextStates() { return m_States; }

    // What the services were asked.
    struct Clear
    {
        bool color, depth, stencil;
        ColorRGBAf value;
    };
    std::vector<Clear> clears;
    std::vector<int32_t> barriers;   // kinds, in order
    VertexStreamGLES defaultStreams[2];
    std::vector<uint32_t> defaultStreamRequests;  // kind * 1000000 + vertex count

private:
    ApiGLES& m_Api;
    DeviceStateGLES m_State;
    ContextStatesGLES m_States;
};
