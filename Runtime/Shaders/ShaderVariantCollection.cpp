#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <cstring>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// The warm-up's dummy triangle: three zero-filled vertices of the widest
// standard layout.
const uint32_t kWarmUpStride = 60;
const uint32_t kWarmUpVertexCount = 3;

// Saves the device's world, view and projection matrices and restores them
// (projection, view, then world: setting the view resets the world matrix).
class SavedDeviceMatrices
{
public:
    explicit SavedDeviceMatrices(GfxDevice& device)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
          m_Projection(device.GetProjectionMatrix())
    {
    }
    ~SavedDeviceMatrices()
    {
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
    }

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// An orthographic projection of the unit square and an identity view.
void LoadFullScreenOrtho(GfxDevice& device, float zNear, float zFar)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity());
}

// The first normal pass of the pass type in the first sub-shader within the
// level of detail that has a pass of that type; null when there is none.
void* FindWarmUpPass(const ShaderWarmUpFunctions& shaders, const void* shader, int32_t passType, int32_t maximumLOD)
{
    const int32_t subShaderCount = shaders.getSubShaderCount(shader);
    for (int32_t subShader = 0; subShader < subShaderCount; ++subShader)
    {
        if (shaders.getSubShaderLOD(shader, subShader) > maximumLOD)
            continue;
        int32_t passKind = -1;
        void* pass = shaders.findPass(shader, subShader, passType, &passKind);
        if (pass != nullptr)
            return passKind == 0 ? pass : nullptr;
    }
    return nullptr;
}
}

void ShaderVariantCollection::AddVariant(InstanceID shader, const ShaderKeywordSet& keywords, int32_t passType)
{
    m_Shaders[shader].push_back(ShaderVariant{keywords, passType});
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    m_WarmedUp = true;
    if (m_Shaders.empty() || !IsGfxDevice())
        return;

    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    // Only a frame begun here is ended here: the caller's frame stays open.
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return;
    }

    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(kWarmUpStride, kWarmUpVertexCount, 0, kPrimitiveTriangles, &chunk) || chunk.vertexData == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return;
    }
    std::memset(chunk.vertexData, 0, kWarmUpStride * kWarmUpVertexCount);
    vbo.ReleaseChunk(chunk, kWarmUpVertexCount, 0);

    // The shader layer fills every entry together.
    const ShaderWarmUpFunctions& installed = Seam<ShaderWarmUpFunctions>();
    const ShaderWarmUpFunctions* shaders = installed.resolveShader != nullptr ? &installed : nullptr;
    {
        SavedDeviceMatrices savedMatrices(device);
        LoadFullScreenOrtho(device, -1.0f, 100.0f);
        if (shaders != nullptr)
        {
            const ShaderKeywordSet savedKeywords = shaders->getGlobalKeywords();
            const int32_t maximumLOD = shaders->getGlobalMaximumShaderLOD();
            for (const auto& [shaderID, variants] : m_Shaders)
            {
                const void* shader = shaders->resolveShader(shaderID);
                if (shader == nullptr)
                    continue;
                for (const ShaderVariant& variant : variants)
                {
                    if (variant.passType < 0 || variant.passType > kMaxWarmUpPassType)
                        continue;
                    void* pass = FindWarmUpPass(*shaders, shader, variant.passType, maximumLOD);
                    if (pass == nullptr)
                        continue;
                    shaders->setGlobalKeywords(variant.keywords);
                    VertexChannelBindings channels;
                    shaders->applyPass(pass, &channels);
                    vbo.DrawChunk(chunk, channels, channels.channelMask, nullptr);
                }
            }
            shaders->setGlobalKeywords(savedKeywords);
        }
    }
    if (beganFrame)
        device.EndFrame();
}
