#pragma once
// The client's stand-ins for device objects that the render thread creates
// later: the client hands one out at once, its address travels in the
// command stream, and the worker stores the real object into it when it
// executes the creating command and reads it back in every later command.
// A client without a render thread fills the real object itself.
//
// Life: allocated by the client (label GfxThread, alignment 16, render
// surfaces label GfxDevice) with a null real object; filled by the creating
// command; freed by the worker after the real object at the deleting
// command (DeleteBuffer, DeleteGPUSkinPoseBuffer, DeallocRenderSurface,
// DestroyComputeProgram, DestroyComputeConstantBuffers), so the client
// never touches a proxy once it wrote its deletion. Vertex declarations and
// state records live as long as the client.
//
// Threads: the client's thread writes a proxy's own fields before the
// creating command; afterwards the real object is the worker's, and the
// stream's order is the only synchronisation.

#include <cstdint>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

// The threaded fields of an index or vertex buffer proxy; the client's
// buffers are a ThreadedIndexBuffer or a ThreadedVertexBuffer, found from a
// GfxBuffer through ThreadedBuffer::From.
class ThreadedBuffer
{
public:
    // The proxy behind a buffer the client handed out (null for null).
    static ThreadedBuffer* From(GfxBuffer* buffer);
    // The real buffer behind a proxy (null for null or not yet created).
    static GfxBuffer* Real(GfxBuffer* buffer)
    {
        ThreadedBuffer* proxy = From(buffer);
        return proxy != nullptr ? proxy->realBuffer : nullptr;
    }
    // A new proxy of the kind, registered nowhere (label GfxThread).
    static GfxBuffer* Create(GfxBufferKind kind);
    // Runs the proxy's destructor and frees it (null ignored).
    static void Destroy(GfxBuffer* buffer);

    void* stagingMemory = nullptr;  // between BeginBufferWrite and EndBufferWrite
    uint64_t stagingOffset = 0;
    uint64_t stagingSize = 0;
    GfxBuffer* realBuffer = nullptr;
};

class ThreadedIndexBuffer : public IndexBuffer, public ThreadedBuffer
{
};

class ThreadedVertexBuffer : public VertexBuffer, public ThreadedBuffer
{
};

class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    int32_t GetBoneCount() const override { return int32_t(boneCount); }

    int64_t boneCount = 0;  // of the last UpdateSkinPoseBuffer
    GPUSkinPoseBuffer* realBuffer = nullptr;

    static GPUSkinPoseBuffer* Real(GPUSkinPoseBuffer* proxy)
    {
        return proxy != nullptr ? static_cast<ThreadedGPUSkinPoseBuffer*>(proxy)->realBuffer : nullptr;
    }
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    VertexDeclaration* realDeclaration = nullptr;
    bool created = false;  // the client sent (or made) the real declaration

    static VertexDeclaration* Real(VertexDeclaration* proxy)
    {
        return proxy != nullptr ? static_cast<ThreadedVertexDeclaration*>(proxy)->realDeclaration : nullptr;
    }
};

// The client's declaration cache: one proxy per distinct 32-byte layout,
// made without reading the layout (the real declaration comes later).
class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const ChannelLayoutKey& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// Client state objects: the description (as the real device's objects
// begin) and the real device's object. The client's caches own them.
struct ClientDeviceBlendState : DeviceBlendState
{
    const DeviceBlendState* realState = nullptr;
};
struct ClientDeviceDepthState : DeviceDepthState
{
    const DeviceDepthState* realState = nullptr;
};
struct ClientDeviceStencilState : DeviceStencilState
{
    const DeviceStencilState* realState = nullptr;
};
struct ClientDeviceRasterState : DeviceRasterState
{
    const DeviceRasterState* realState = nullptr;
};

// Surface contents states the client keeps per record.
enum ClientSurfaceContents : uint32_t
{
    kClientSurfaceContentsUnknown = 0,
    kClientSurfaceContentsCleared = 1,
    kClientSurfaceContentsDrawn = 2,
    kClientSurfaceContentsUnboundWithContents = 3,
};

// The client's render surface record (48 bytes): the engine's record, the
// real device's record, and the contents state the client alone keeps.
struct alignas(16) ClientRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* realSurface;
    uint32_t reserved;
    uint32_t contentsState;

    static RenderSurfaceBase* Real(const RenderSurfaceBase* surface)
    {
        return surface != nullptr ? static_cast<const ClientRenderSurface*>(surface)->realSurface : nullptr;
    }
    // A zeroed record (samples 1, dimension 2D) under label GfxDevice.
    static ClientRenderSurface* Allocate(bool isColor);
    static void Free(RenderSurfaceBase* surface);
};
static_assert(sizeof(RenderSurfaceBase) == 32);
static_assert(sizeof(ClientRenderSurface) == 48);

// Compute records: what the client hands out as a compute program handle
// and as a constant buffer handle.
struct ComputeProgramRecord
{
    ComputeProgramHandle realProgram = nullptr;

    static ComputeProgramHandle Real(ComputeProgramHandle record)
    {
        return record != nullptr ? static_cast<ComputeProgramRecord*>(record)->realProgram : nullptr;
    }
};
struct ComputeConstantBufferRecord
{
    ConstantBufferHandle realBuffer = nullptr;
    uint32_t size = 0;
};
