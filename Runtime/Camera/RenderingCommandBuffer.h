#pragma once
// RenderingCommandBuffer: rendering commands recorded once and replayed at
// fixed points of a camera's (or light's) frame. The commands are a flat
// little-endian byte stream read in place: each is a 32-bit ID at a 4-byte
// boundary, its argument record at the record's alignment (8 for the
// plug-in event, 4 otherwise) and, for the draws that carry per-draw
// properties, a flattened property block after it. The recording members
// below write exactly that layout.
//
// Replay is defensive about the bytes it reads: a record or block running
// past the recorded size ends the replay with one logged error, and the
// closing steps (targets, stencil flag, matrices) still run.
//
// Temporary render textures obtained by a replay stay with the buffer until a
// release command or the end of the camera's frame.
//
// Reference counted (one reference per event list holding it). Main thread,
// except the count.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class RenderTexture;
class ShaderPropertySheet;
struct ShaderPassContext;

enum RenderingCommandID : uint32_t
{
    kCommandDrawRenderer = 0,
    kCommandDrawMesh = 1,
    kCommandDrawProcedural = 2,
    kCommandDrawProceduralIndirect = 3,
    kCommandSetRenderTarget = 4,
    kCommandSetMultipleRenderTargets = 5,
    kCommandBlit = 6,
    kCommandClearRenderTarget = 7,
    kCommandGetTemporaryRT = 8,
    kCommandReleaseTemporaryRT = 9,
    kCommandSetGlobalFloat = 10,
    kCommandSetGlobalVector = 11,
    kCommandSetGlobalMatrix = 12,
    kCommandSetGlobalTexture = 13,
    kCommandSetShadowSamplingMode = 14,
    kCommandIssuePluginEvent = 15,
    kCommandCount = 16,
};

// A render texture as a command names it: a built-in type (1-14, 0 none)
// wins, then a temporary of the buffer (a property name ID, -1 none), then
// the object.
struct RenderTargetIdentifier
{
    InstanceID instanceID = 0;
    int32_t builtinType = 0;
    int32_t temporaryName = -1;

    static RenderTargetIdentifier Object(InstanceID id) { return {id, 0, -1}; }
    static RenderTargetIdentifier Builtin(int32_t type) { return {0, type, -1}; }
    static RenderTargetIdentifier Temporary(int32_t name) { return {0, 0, name}; }
};

// Plug-in events carry an index into this process's table of callbacks, not
// a code address: a stream is data and must not choose what code runs.
// Registering the same callback again gives the same index (from 1).
uint64_t RegisterRenderingPluginCallback(GfxPluginRenderingEvent callback);
GfxPluginRenderingEvent FindRenderingPluginCallback(uint64_t index);

class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    // Reference count 1.
    static RenderingCommandBuffer* Create(const char* name);
    // A buffer of the same commands, outstanding temporaries (the same
    // textures) and name; reference count 1.
    static RenderingCommandBuffer* CreateCopy(const RenderingCommandBuffer& other);

    const std::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }
    size_t GetSize() const { return m_Used; }
    const uint8_t* GetData() const { return m_Data; }
    // Forgets the recorded commands (outstanding temporaries stay).
    void ClearCommands() { m_Used = 0; }

    // --- Recording: one member per command ---------------------------------------
    void DrawRenderer(InstanceID renderer, InstanceID material, int32_t subMesh, int32_t pass);
    // properties may be null (no block).
    void DrawMesh(const Matrix4x4f& matrix, InstanceID mesh, InstanceID material, int32_t subMesh, int32_t pass,
                  const ShaderPropertySheet* properties);
    void DrawProcedural(const Matrix4x4f& matrix, InstanceID material, int32_t pass, int32_t topology,
                        int32_t vertexCount, int32_t instanceCount, const ShaderPropertySheet* properties);
    void DrawProceduralIndirect(const Matrix4x4f& matrix, InstanceID material, int32_t pass, int32_t topology,
                                int32_t argumentsBuffer, int32_t argumentsOffset,
                                const ShaderPropertySheet* properties);
    void SetRenderTarget(const RenderTargetIdentifier& target, int32_t mipLevel = 0, int32_t cubeFace = -1);
    // count 0 to 8 colour targets.
    void SetRenderTargets(int32_t count, const RenderTargetIdentifier* colors, const RenderTargetIdentifier& depth,
                          int32_t mipLevel = 0, int32_t cubeFace = -1);
    // material 0: a plain copy.
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination, InstanceID material,
              int32_t pass);
    void ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil);
    void GetTemporaryRT(int32_t name, int32_t width, int32_t height, int32_t format, int32_t depthBits,
                        int32_t filterMode, int32_t readWrite, int32_t antiAliasing);
    void ReleaseTemporaryRT(int32_t name);
    void SetGlobalFloat(int32_t name, float value);
    void SetGlobalVector(int32_t name, const Vector4f& value);
    void SetGlobalMatrix(int32_t name, const Matrix4x4f& value);
    void SetGlobalTexture(int32_t name, const RenderTargetIdentifier& texture);
    void SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int32_t mode);
    // callbackIndex from RegisterRenderingPluginCallback.
    void IssuePluginEvent(uint64_t callbackIndex, int32_t eventID);
    // Appends raw bytes (streams made elsewhere, tests).
    void AppendRaw(const void* bytes, size_t size);

    // --- Replay --------------------------------------------------------------
    void Execute(ShaderPassContext& passContext);
    // Resolves a command's texture reference; texture enters as the object's
    // texture and leaves as the one to use. False: unusable (warned once).
    bool ResolveRenderTexture(int32_t builtinType, int32_t temporaryName, const char* commandText,
                              RenderTexture*& texture);
    // Gives every outstanding temporary back to the pool.
    void ReleaseTemporaryRenderTextures();
    int32_t GetTemporaryCount() const { return int32_t(m_Temporaries.size()); }

private:
    struct TemporaryTexture
    {
        int32_t name;
        RenderTexture* texture;
    };

    explicit RenderingCommandBuffer(const char* name);
    RenderingCommandBuffer(const RenderingCommandBuffer& other);
    ~RenderingCommandBuffer() override;
    void DeleteSelf() override;

    void Reserve(size_t size);
    // Writes the ID at a 4-byte boundary and the record at its alignment.
    void WriteCommand(uint32_t id, const void* record, size_t size, size_t alignment = 4);
    void WriteBlock(const ShaderPropertySheet* properties);
    // Both procedural draws share one record: a vertex and instance count, or
    // the arguments buffer and its offset.
    void WriteProceduralDraw(uint32_t id, const Matrix4x4f& matrix, InstanceID material, int32_t pass,
                             int32_t topology, int32_t countOrBuffer, int32_t instancesOrOffset,
                             const ShaderPropertySheet* properties);

    uint8_t* m_Data = nullptr;
    size_t m_Reserved = 0;
    size_t m_Used = 0;
    size_t m_GrowStep = 256;
    dynamic_array<TemporaryTexture> m_Temporaries;
    std::string m_Name;
};
