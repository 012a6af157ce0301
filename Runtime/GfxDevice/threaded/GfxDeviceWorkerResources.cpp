// The worker's handlers for buffers, declarations, draws, skinning, render
// surfaces, textures and compute.

#include "Runtime/GfxDevice/threaded/GfxDeviceWorkerCommands.h"

#include <cstdio>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Turns the pointer bits the client recorded for its surface into a handle on the device's own
// surface. The surface handlers below use it because the real device knows nothing of the client's
// objects.
RenderSurfaceHandle RealHandle(uint64_t surface)
{
    return RenderSurfaceHandle(ClientRenderSurface::Real(GfxCmdPointer<RenderSurfaceBase*>(surface)));
}

// --- Buffers, declarations, draws ---

void CmdCreateIndexBuffer(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The client already holds the proxy; the worker fills in the real buffer behind it. Commands
    // run in stream order, so those recorded after this one find the buffer through
    // ThreadedBuffer::Real. A null proxy creates nothing.
    if (ThreadedBuffer* proxy = ThreadedBuffer::From(in.Ptr<GfxBuffer*>()))
        proxy->realBuffer = RealDevice(w).CreateIndexBuffer();
}

void CmdCreateVertexBuffer(GfxDeviceWorker& w, GfxCommandReader& in)
{
    if (ThreadedBuffer* proxy = ThreadedBuffer::From(in.Ptr<GfxBuffer*>()))
        proxy->realBuffer = RealDevice(w).CreateVertexBuffer();
}

void CmdDeleteBuffer(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The pointer is kept because it is needed twice: first to find the real buffer, then to
    // destroy the proxy. The proxy has to go last, since the real buffer is reached through it. It
    // is destroyed even if no real buffer was ever made.
    GfxBuffer* buffer = in.Ptr<GfxBuffer*>();
    if (GfxBuffer* real = ThreadedBuffer::Real(buffer))
        RealDevice(w).DeleteBuffer(real);
    ThreadedBuffer::Destroy(buffer);
}

void CmdUpdateBuffer(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdUpdateBufferRecord r{};
    in.Rec8(r);
    const void* data = nullptr;
    // Without data the device gets a null pointer together with the size, and nothing more is read
    // from the stream. With data, bit 0 of the flags selects how ReadLargeData obtains it, the
    // same choice the texture uploads make with kGfxUploadDataByPointer.
    if (r.hasData != 0)
    {
        data = w.ReadLargeData(in, r.size, (r.flags & 1u) != 0);
        if (in.IsBroken())
            return;
    }
    RealDevice(w).UpdateBuffer(ThreadedBuffer::Real(GfxCmdPointer<GfxBuffer*>(r.buffer)), r.usage, r.mode,
                               size_t(r.size), data, r.flags);
}

// Replays a client's buffer write as one unit: the whole begin, copy and end sequence happens
// here, on the thread that owns the device, from bytes the client has already finished writing.
void CmdEndBufferWrite(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdBufferWriteRecord r{};
    in.Rec8(r);
    // The payload is consumed whatever happens to it, so the stream stays in step.
    const void* data = w.ReadLargeData(in, r.size, false);
    if (in.IsBroken())
        return;
    // The real buffer is looked up only after the payload has been read; without one the write is
    // dropped.
    GfxBuffer* real = ThreadedBuffer::Real(GfxCmdPointer<GfxBuffer*>(r.buffer));
    if (real == nullptr)
        return;
    const uint64_t bufferSize = real->GetBufferSize();
    // The sum may wrap, which the first test below catches. With a buffer of 100 bytes, offset 80
    // and size 30 give end 110 and are refused, while offset 80 and size 20 give 100 and pass. An
    // offset of 2^64 - 8 with size 16 wraps to 8, which is less than the offset, and is refused.
    const uint64_t end = r.offset + r.size;
    if (end < r.offset || bufferSize < end || bufferSize < r.offset || bufferSize < r.size)
    {
        ErrorString("Illegal offset/size in BeginBufferWrite()");
        return;
    }
    void* target = RealDevice(w).BeginBufferWrite(real, size_t(r.offset), size_t(r.size));
    // A null target means the device did not open the write, so there is nothing to copy into and
    // no EndBufferWrite to pair with it.
    if (target == nullptr)
        return;
    if (data != nullptr && r.size != 0)
        std::memcpy(target, data, size_t(r.size));
    RealDevice(w).EndBufferWrite(real, size_t(r.size));
}

void CmdSetBufferName(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdNameRecord r{};
    in.Rec8(r);
    // The name's bytes follow the record, and their count is known only from it, so the record
    // must be read first.
    const char* name = in.NameBytes(r.length);
    RealDevice(w).SetBufferName(ThreadedBuffer::Real(GfxCmdPointer<GfxBuffer*>(r.object)), name);
}

void CmdGetVertexDeclaration(GfxDeviceWorker& w, GfxCommandReader& in)
{
    ThreadedVertexDeclaration* proxy = in.Ptr<ThreadedVertexDeclaration*>();
    ChannelLayoutKey layout;
    in.Rec(layout);
    // The layout is used only if it was read whole; otherwise the proxy keeps the declaration it
    // had.
    if (proxy != nullptr && !in.IsBroken())
        proxy->realDeclaration = RealDevice(w).GetVertexDeclaration(layout);
}

void CmdDrawBuffers(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdDrawBuffersRecord r{};
    in.Rec8(r);
    // The stream sources and then the ranges follow the record as arrays, and are used where they
    // lie instead of being copied out. The sources are reserved with an alignment of 8 and the
    // ranges with 1; both must match what the client wrote.
    const GfxCmdStreamSource* recorded = static_cast<const GfxCmdStreamSource*>(
        in.Reserve(r.streamCount * uint32_t(sizeof(GfxCmdStreamSource)), 8));
    const DrawBuffersRange* ranges =
        static_cast<const DrawBuffersRange*>(in.Reserve(r.rangeCount * uint32_t(sizeof(DrawBuffersRange)), 1));
    if (recorded == nullptr || ranges == nullptr)
        return;
    // Real buffers into the scratch array: the recorded bytes stay as they
    // are (a display list replays them again).
    dynamic_array<uint8_t>& scratch = w.GetScratch();
    scratch.resize_uninitialized(size_t(r.streamCount) * sizeof(VertexStreamSource));
    VertexStreamSource* streams = reinterpret_cast<VertexStreamSource*>(scratch.data());
    for (uint32_t i = 0; i < r.streamCount; ++i)
    {
        // The scratch array is raw bytes, so each element is constructed in place before its
        // fields are set.
        new (&streams[i]) VertexStreamSource();
        // The recorded buffer is the client's proxy. It is resolved at each run, so a replayed
        // list picks up whatever real buffer the proxy holds at that moment.
        streams[i].buffer = ThreadedBuffer::Real(GfxCmdPointer<GfxBuffer*>(recorded[i].buffer));
        streams[i].stride = recorded[i].stride;
    }
    RealDevice(w).DrawBuffers(ThreadedBuffer::Real(GfxCmdPointer<GfxBuffer*>(r.indexBuffer)), streams,
                              int32_t(r.streamCount), ranges, int32_t(r.rangeCount),
                              ThreadedVertexDeclaration::Real(GfxCmdPointer<VertexDeclaration*>(r.declaration)),
                              r.bindings);
}

// The chunk keeps the client's id and frame: the draw that follows finds
// it again by the handle the client sends with it.
void CmdDynamicVBOChunkRelease(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdDynamicVBOChunkRecord r{};
    in.Rec8(r);
    if (in.IsBroken())
        return;
    DynamicVBO& vbo = RealDevice(w).GetDynamicVBO();
    // GetChunk is given a copy that starts out as the client's handle and gains this device's
    // memory pointers.
    DynamicVBOChunkHandle chunk = r.chunk;
    if (!vbo.GetChunk(r.stride, r.vertexCount, r.indexCount, GfxPrimitiveType(r.topology), &chunk))
    {
        // No room: the data is read and dropped so the stream stays in step.
        chunk.vertexData = nullptr;
        chunk.indexData = nullptr;
    }
    // Noted before the data is read, because it decides at the end whether there is a chunk to
    // hand back with ReleaseChunk.
    const bool haveChunk = chunk.vertexData != nullptr || chunk.indexData != nullptr;
    // The vertex bytes come first, then the indices at two bytes each. For example 100 vertices
    // with a stride of 32 take 3200 bytes, and 300 indices take 600. The product is formed in 64
    // bits before it is narrowed.
    if (!in.Streamed(chunk.vertexData, uint32_t(uint64_t(r.vertexCount) * r.stride)))
        return;
    if (r.indexCount != 0 && !in.Streamed(chunk.indexData, r.indexCount * 2u))
        return;
    if (haveChunk)
        vbo.ReleaseChunk(chunk, r.vertexCount, r.indexCount);
}

// Draws a chunk that CmdDynamicVBOChunkRelease filled earlier in the stream, found by the client's
// handle. The parameters passed on point into the local record, so they last only for the call;
// without them the device gets null.
void CmdDynamicVBOChunkDraw(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdDynamicVBODrawRecord r{};
    if (!in.Rec8(r))
        return;
    RealDevice(w).GetDynamicVBO().DrawChunk(
        r.chunk, r.bindings, r.channelMask,
        ThreadedVertexDeclaration::Real(GfxCmdPointer<VertexDeclaration*>(r.declaration)),
        r.hasParams != 0 ? &r.params : nullptr);
}

void CmdDrawNullGeometry(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The three fields are read into locals so that their order is fixed; as call arguments they
    // could be evaluated in any order.
    const GfxPrimitiveType topology = GfxPrimitiveType(in.I32());
    const int32_t vertexCount = in.I32();
    const int32_t instanceCount = in.I32();
    RealDevice(w).DrawNullGeometry(topology, vertexCount, instanceCount);
}

void CmdDrawNullGeometryIndirect(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const GfxPrimitiveType topology = GfxPrimitiveType(in.I32());
    const uint32_t buffer = in.U32();
    const uint32_t offset = in.U32();
    RealDevice(w).DrawNullGeometryIndirect(topology, buffer, offset);
}

// --- Skinning ---

void CmdCreateGPUSkinPoseBuffer(GfxDeviceWorker& w, GfxCommandReader& in)
{
    if (ThreadedGPUSkinPoseBuffer* proxy = in.Ptr<ThreadedGPUSkinPoseBuffer*>())
        proxy->realBuffer = RealDevice(w).CreateGPUSkinPoseBuffer();
}

void CmdDeleteGPUSkinPoseBuffer(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // Deletes the real pose buffer first, then the proxy that leads to it. The worker frees the
    // proxy, not the client, because commands queued before this one may still have needed it.
    ThreadedGPUSkinPoseBuffer* proxy = in.Ptr<ThreadedGPUSkinPoseBuffer*>();
    if (proxy == nullptr)
        return;
    if (proxy->realBuffer != nullptr)
        RealDevice(w).DeleteGPUSkinPoseBuffer(proxy->realBuffer);
    TAVIX_DELETE(proxy, kMemGfxThread);
}

void CmdUpdateSkinPoseBuffer(GfxDeviceWorker& w, GfxCommandReader& in)
{
    ThreadedGPUSkinPoseBuffer* proxy = in.Ptr<ThreadedGPUSkinPoseBuffer*>();
    const uint32_t boneCount = in.U32();
    // The bone count is widened to 64 bits before the multiplication, so a large count cannot wrap
    // to a small size. The data is read even when the proxy is null, which keeps the stream in
    // step.
    const void* data = w.ReadLargeData(in, uint64_t(boneCount) * sizeof(Matrix4x4f), false);
    if (in.IsBroken())
        return;
    RealDevice(w).UpdateSkinPoseBuffer(ThreadedGPUSkinPoseBuffer::Real(proxy), static_cast<const Matrix4x4f*>(data),
                                       int32_t(boneCount));
}

// All four objects in the record, the source and influence buffers, the pose buffer and the
// destination, are client proxies and are each swapped for the real one before the call.
void CmdSkinOnGPU(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdSkinRecord r{};
    in.Rec8(r);
    VertexStreamSource source;
    source.buffer = ThreadedBuffer::Real(GfxCmdPointer<GfxBuffer*>(r.source.buffer));
    source.stride = r.source.stride;
    RealDevice(w).SkinOnGPU(source, ThreadedBuffer::Real(GfxCmdPointer<GfxBuffer*>(r.influences)),
                            ThreadedGPUSkinPoseBuffer::Real(GfxCmdPointer<GPUSkinPoseBuffer*>(r.poseBuffer)),
                            ThreadedBuffer::Real(GfxCmdPointer<GfxBuffer*>(r.destination)), r.vertexCount,
                            r.bonesPerVertex, r.channelMask, r.lastThisFrame != 0);
}

// --- Render surfaces ---

void CmdAllocRenderSurface(GfxDeviceWorker& w, GfxCommandReader& in)
{
    ClientRenderSurface* surface = in.Ptr<ClientRenderSurface*>();
    // The flag is read before the null test, so the command's fields are consumed even if there is
    // no surface to fill.
    const bool isColor = in.Byte32() != 0;
    if (surface != nullptr)
        surface->realSurface = RealDevice(w).AllocRenderSurface(isColor);
}

// One body serves both creation commands; the template argument picks the colour or the depth
// call. It relies on CmdAllocRenderSurface having set realSurface earlier in the stream, and
// treats a missing one as a failed creation.
template<bool isColor> void CmdCreateRenderSurfacePlatform(GfxDeviceWorker& w, GfxCommandReader& in)
{
    ClientRenderSurface* surface = in.Ptr<ClientRenderSurface*>();
    const int32_t format = in.I32();
    if (surface == nullptr)
        return;
    RenderSurfaceBase* real = surface->realSurface;
    bool created = false;
    if (real != nullptr)
    {
        // The client's description overwrites the shared base part of the real surface. Only
        // sizeof(RenderSurfaceBase) bytes are copied, so whatever the device's own type adds after
        // the base is left as it was.
        std::memcpy(static_cast<void*>(real), static_cast<const RenderSurfaceBase*>(surface),
                    sizeof(RenderSurfaceBase));
        created = isColor ? RealDevice(w).CreateColorRenderSurfacePlatform(real, format)
                          : RealDevice(w).CreateDepthRenderSurfacePlatform(real, format);
    }
    // A failure is marked on both objects, the real surface and the client's, so that either side
    // can tell from its own flags. The client's is marked even when there was no real surface at
    // all.
    if (!created)
    {
        if (real != nullptr)
            real->flags |= kSurfaceCreateNeverUsed;
        surface->flags |= kSurfaceCreateNeverUsed;
    }
}

// Destroys only the platform side of the real surface. The client's object and the real one behind
// it both remain until CmdDeallocRenderSurface.
void CmdDestroyRenderSurfacePlatform(GfxDeviceWorker& w, GfxCommandReader& in)
{
    if (RenderSurfaceBase* real = ClientRenderSurface::Real(in.Ptr<RenderSurfaceBase*>()))
        RealDevice(w).DestroyRenderSurfacePlatform(real);
}

void CmdDeallocRenderSurface(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RenderSurfaceBase* surface = in.Ptr<RenderSurfaceBase*>();
    // The real surface is found through the client's object, so it has to be looked up and
    // deallocated before that object is freed below.
    if (RenderSurfaceBase* real = ClientRenderSurface::Real(surface))
        RealDevice(w).DeallocRenderSurface(real);
    ClientRenderSurface::Free(surface);
}

void CmdCopyRenderSurfaceDesc(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // Destination first, then source: both pointers are read before either is tested, so the
    // stream moves past the whole command even when nothing is copied.
    RenderSurfaceBase* destination = ClientRenderSurface::Real(in.Ptr<RenderSurfaceBase*>());
    RenderSurfaceBase* source = ClientRenderSurface::Real(in.Ptr<RenderSurfaceBase*>());
    if (destination != nullptr && source != nullptr)
        RealDevice(w).CopyRenderSurfaceDesc(destination, source);
}

void CmdDiscardContents(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RenderSurfaceHandle real = RealHandle(in.Ptr64());
    RealDevice(w).DiscardContents(real);
}

void CmdSetRenderTargets(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdRenderTargetsRecord r{};
    in.Rec8(r);
    GfxThreadableDevice& device = RealDevice(w);
    GfxRenderTargetSetup setup;
    // The count is held between 0 and kMaxSupportedRenderTargets, so the loop stays inside the
    // colour arrays: a negative count fills no slot, and one above the limit fills just the
    // supported ones.
    const int32_t count = r.colorCount < 0 ? 0 : (r.colorCount > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets
                                                                                            : r.colorCount);
    for (int32_t i = 0; i < count; ++i)
    {
        setup.color[i] = RealHandle(r.color[i]);
        // A colour slot without a valid real surface stands for the back buffer. The real device's
        // own back buffer is put in here, on the worker, and the depth surface is treated the same
        // way below.
        if (!setup.color[i].IsValid())
            setup.color[i] = device.GetBackBufferColorSurface();
    }
    setup.depth = RealHandle(r.depth);
    if (!setup.depth.IsValid())
        setup.depth = device.GetBackBufferDepthSurface();
    setup.colorCount = r.colorCount;
    setup.mipLevel = r.mipLevel;
    setup.cubemapFace = r.cubemapFace;
    setup.flags = r.flags;
    setup.colorLoadAction = r.colorLoadAction;
    setup.depthLoadAction = r.depthLoadAction;
    device.SetRenderTargets(setup);
}

void CmdResolveColorSurface(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // Two statements rather than two reads in the call, because the order of argument evaluation
    // is not fixed and source and destination could change places.
    RenderSurfaceHandle source = RealHandle(in.Ptr64());
    RenderSurfaceHandle destination = RealHandle(in.Ptr64());
    RealDevice(w).ResolveColorSurface(source, destination);
}

void CmdResolveDepthIntoTexture(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdTwoPointers r{};
    in.Rec8(r);
    RealDevice(w).ResolveDepthIntoTexture(RealHandle(r.first), RealHandle(r.second));
}

void CmdPrepareRenderSurface(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdSurfaceOptionRecord r{};
    in.Rec8(r);
    // This call takes the bare surface object, not a handle, as do the name and back buffer calls
    // below.
    RealDevice(w).PrepareRenderSurface(RealHandle(r.surface).object, int32_t(r.value0), int32_t(r.value1));
}

void CmdGrabIntoRenderTexture(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdGrabRecord r{};
    in.Rec8(r);
    RealDevice(w).GrabIntoRenderTexture(RealHandle(r.color), RealHandle(r.depth), r.x, r.y, r.width, r.height);
}

void CmdSetRenderSurfaceName(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdNameRecord r{};
    in.Rec8(r);
    const char* name = in.NameBytes(r.length);
    RealDevice(w).SetRenderSurfaceName(RealHandle(r.object).object, name);
}

void CmdSetBackBufferColorDepthSurface(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // Colour is recorded before depth, and both are resolved to the device's own surfaces before
    // being passed on.
    RenderSurfaceBase* color = RealHandle(in.Ptr64()).object;
    RenderSurfaceBase* depth = RealHandle(in.Ptr64()).object;
    RealDevice(w).SetBackBufferColorDepthSurface(color, depth);
}

// --- Textures ---

void CmdRegisterNativeTexture(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdNativeTextureRecord r{};
    in.Rec8(r);
    RealDevice(w).RegisterNativeTexture(TextureID(r.texture), intptr_t(r.nativeTexture),
                                        TextureDimension(r.dimension));
}

void CmdUnregisterNativeTexture(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).UnregisterNativeTexture(in.I32());
}

void CmdUploadTexture2D(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdUpload2DRecord r{};
    in.Rec(r);
    // The by-pointer flag says how the data crosses from the client to this thread. It is meant
    // for ReadLargeData alone, so it is masked out of the flags the device receives; the cube and
    // 3D uploads do the same.
    const void* data = w.ReadLargeData(in, r.dataSize, (r.uploadFlags & kGfxUploadDataByPointer) != 0);
    if (!in.IsBroken())
        RealDevice(w).UploadTexture2D(TextureID(r.texture), TextureDimension(r.dimension),
                                      static_cast<const uint8_t*>(data), r.dataSize, int32_t(r.width),
                                      int32_t(r.height), int32_t(r.format), int32_t(r.mipCount),
                                      r.uploadFlags & ~kGfxUploadDataByPointer, int32_t(r.textureKind),
                                      int32_t(r.colorSpace));
    // The stream space and the scratch array are given back only after the device call, which
    // still reads the data. Both steps also run when the stream is broken and the upload was
    // skipped.
    in.Release();
    w.ReleaseScratch();
}

void CmdUploadTextureSubData2D(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdUploadSubRecord r{};
    in.Rec(r);
    // A partial update has no upload flags, so its data is never taken by pointer.
    const void* data = w.ReadLargeData(in, r.dataSize, false);
    if (!in.IsBroken())
        RealDevice(w).UploadTextureSubData2D(TextureID(r.texture), static_cast<const uint8_t*>(data), r.dataSize,
                                             int32_t(r.mipLevel), int32_t(r.x), int32_t(r.y), int32_t(r.width),
                                             int32_t(r.height), int32_t(r.format), int32_t(r.colorSpace));
    in.Release();
    w.ReleaseScratch();
}

void CmdUploadTextureCube(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdUploadCubeRecord r{};
    in.Rec(r);
    const void* data = w.ReadLargeData(in, r.dataSize, (r.uploadFlags & kGfxUploadDataByPointer) != 0);
    if (!in.IsBroken())
        RealDevice(w).UploadTextureCube(TextureID(r.texture), static_cast<const uint8_t*>(data), r.dataSize,
                                        int32_t(r.faceDataSize), int32_t(r.size), int32_t(r.format),
                                        int32_t(r.mipCount), r.uploadFlags & ~kGfxUploadDataByPointer,
                                        int32_t(r.colorSpace));
    in.Release();
    w.ReleaseScratch();
}

void CmdUploadTexture3D(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdUpload3DRecord r{};
    in.Rec(r);
    const void* data = w.ReadLargeData(in, r.dataSize, (r.uploadFlags & kGfxUploadDataByPointer) != 0);
    if (!in.IsBroken())
        RealDevice(w).UploadTexture3D(TextureID(r.texture), static_cast<const uint8_t*>(data), r.dataSize,
                                      int32_t(r.width), int32_t(r.height), int32_t(r.depth), int32_t(r.format),
                                      int32_t(r.mipCount), r.uploadFlags & ~kGfxUploadDataByPointer);
    in.Release();
    w.ReleaseScratch();
}

void CmdDeleteTexture(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).DeleteTexture(in.I32());
}

void CmdCreateSparseTexture(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdSparseTextureRecord r{};
    in.Rec8(r);
    const SparseTextureInfo info =
        RealDevice(w).CreateSparseTexture(TextureID(r.texture), int32_t(r.width), int32_t(r.height),
                                          int32_t(r.format), int32_t(r.mipCount), int32_t(r.colorSpace));
    // The result is written before the reply, because the client may read it as soon as it wakes.
    // The reply is sent even when no result pointer was given.
    if (SparseTextureInfo* result = GfxCmdPointer<SparseTextureInfo*>(r.result))
        *result = info;
    // The writer waits for this reply: give its space back first.
    in.Release();
    w.SignalReply();
}

void CmdUploadSparseTextureTile(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdSparseTileRecord r{};
    in.Rec(r);
    // A tile without data is a valid command: nothing more is read from the stream and the device
    // gets a null pointer with size 0.
    const void* data = r.dataSize != 0 ? w.ReadLargeData(in, r.dataSize, false) : nullptr;
    if (!in.IsBroken())
        RealDevice(w).UploadSparseTextureTile(TextureID(r.texture), int32_t(r.tileX), int32_t(r.tileY),
                                              int32_t(r.mipLevel), static_cast<const uint8_t*>(data),
                                              int32_t(r.dataSize), int32_t(r.dataPitch));
    in.Release();
    w.ReleaseScratch();
}

void CmdSetTextureName(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // One 64-bit field carries the texture in its low half and the name's length in its high half.
    // For example 0x0000000500000007 is texture 7 with a name of 5 bytes.
    const uint64_t field = in.Q64();
    const char* name = in.NameBytes(uint32_t(field >> 32));
    RealDevice(w).SetTextureName(TextureID(uint32_t(field)), name);
}

// --- Compute ---

void CmdSetComputeBufferData(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const uint32_t buffer = in.U32();
    const uint64_t size = in.Ptr64();
    // Streamed takes a 32-bit count, so a larger size could be neither read nor skipped. The
    // stream is marked broken, since the start of the next command can no longer be found.
    if (size > 0xFFFFFFFFu)
    {
        in.MarkBroken();
        return;
    }
    // The payload may arrive in pieces, so it is gathered in the worker's scratch array to give
    // the device one continuous block. Whatever an earlier command left in the array is
    // overwritten.
    dynamic_array<uint8_t>& scratch = w.GetScratch();
    scratch.resize_uninitialized(size_t(size));
    if (in.Streamed(scratch.data(), uint32_t(size)))
        RealDevice(w).SetComputeBufferData(buffer, scratch.data(), size_t(size));
}

void CmdGetComputeBufferData(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const uint32_t buffer = in.U32();
    const uint64_t size = in.Ptr64();
    void* destination = in.Ptr<void*>();
    // The device writes directly into the client's memory, which must stay valid until the reply;
    // the client is waiting for it, so the data has to be there before SignalReply.
    RealDevice(w).GetComputeBufferData(buffer, destination, size_t(size));
    // The writer waits for this reply: give its space back first.
    in.Release();
    w.SignalReply();
}

void CmdCopyComputeBufferCount(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // Source, destination and offset are read one statement at a time to fix their order.
    const uint32_t source = in.U32();
    const uint32_t destination = in.U32();
    const uint32_t offset = in.U32();
    RealDevice(w).CopyComputeBufferCount(source, destination, offset);
}

void CmdSetRandomWriteTargetTexture(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const int32_t index = in.I32();
    const int32_t texture = in.I32();
    RealDevice(w).SetRandomWriteTargetTexture(index, texture);
}

void CmdSetRandomWriteTargetBuffer(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const int32_t index = in.I32();
    const uint32_t buffer = in.U32();
    RealDevice(w).SetRandomWriteTargetBuffer(index, buffer);
}

void CmdClearRandomWriteTargets(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).ClearRandomWriteTargets();
}

// Builds the real program from bytes streamed after the fields and stores its handle in the
// client's record. Later commands reach the program through that record, so they must come after
// this one in the stream.
void CmdCreateComputeProgram(GfxDeviceWorker& w, GfxCommandReader& in)
{
    ComputeProgramRecord* record = in.Ptr<ComputeProgramRecord*>();
    const uint64_t size = in.Ptr64();
    if (size > 0xFFFFFFFFu)
    {
        in.MarkBroken();
        return;
    }
    dynamic_array<uint8_t>& scratch = w.GetScratch();
    scratch.resize_uninitialized(size_t(size));
    // Incomplete bytes are not passed to the device, and the record is left without a new program.
    if (!in.Streamed(scratch.data(), uint32_t(size)))
        return;
    ComputeProgramHandle program = RealDevice(w).CreateComputeProgram(scratch.data(), size_t(size));
    if (record != nullptr)
        record->realProgram = program;
}

void CmdDestroyComputeProgram(GfxDeviceWorker& w, GfxCommandReader& in)
{
    ComputeProgramRecord* record = in.Ptr<ComputeProgramRecord*>();
    if (record == nullptr)
        return;
    // The handle is read from the record, so the device call must come before the delete. The
    // record belongs to the worker by now; the client must not record further commands that use
    // it.
    RealDevice(w).DestroyComputeProgram(record->realProgram);
    TAVIX_DELETE(record, kMemGfxThread);
}

void CmdResolveComputeProgramResources(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdResolveResourcesRecord r{};
    in.Rec8(r);
    // Without a resources pointer the device call is skipped, but the reply below is still sent,
    // or the client would wait for good.
    if (ComputeProgramResources* resources = GfxCmdPointer<ComputeProgramResources*>(r.resources))
        RealDevice(w).ResolveComputeProgramResources(ComputeProgramRecord::Real(GfxCmdPointer<void*>(r.program)),
                                                     *resources, r.keepExisting != 0);
    // The writer waits for this reply: give its space back first.
    in.Release();
    w.SignalReply();
}

// Constant buffer records go to the device in batches of this many.
const uint32_t kConstantBufferBatch = 16;

void CmdCreateComputeConstantBuffers(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const uint32_t count = in.U32();
    // Batching lets the arrays below have a fixed size on the stack whatever the count. A count of
    // 40 is handled as 16, 16 and 8. The loop also ends once the stream is broken, so a bad count
    // does not keep it running.
    for (uint32_t first = 0; first < count && !in.IsBroken(); first += kConstantBufferBatch)
    {
        const uint32_t batch = count - first < kConstantBufferBatch ? count - first : kConstantBufferBatch;
        ComputeConstantBufferRecord* records[kConstantBufferBatch];
        uint32_t sizes[kConstantBufferBatch];
        ConstantBufferHandle created[kConstantBufferBatch] = {};
        for (uint32_t i = 0; i < batch; ++i)
        {
            records[i] = in.Ptr<ComputeConstantBufferRecord*>();
            // A null record keeps its place in the batch with size 0, so that sizes and created
            // handles still match the records by index.
            sizes[i] = records[i] != nullptr ? records[i]->size : 0;
        }
        RealDevice(w).CreateComputeConstantBuffers(batch, sizes, created);
        // The handles are stored only after the device call has filled the whole batch.
        for (uint32_t i = 0; i < batch; ++i)
            if (records[i] != nullptr)
                records[i]->realBuffer = created[i];
    }
}

void CmdDestroyComputeConstantBuffers(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const uint32_t count = in.U32();
    for (uint32_t first = 0; first < count && !in.IsBroken(); first += kConstantBufferBatch)
    {
        const uint32_t batch = count - first < kConstantBufferBatch ? count - first : kConstantBufferBatch;
        ConstantBufferHandle handles[kConstantBufferBatch] = {};
        for (uint32_t i = 0; i < batch; ++i)
        {
            ComputeConstantBufferRecord* record = in.Ptr<ComputeConstantBufferRecord*>();
            if (record == nullptr)
                continue;
            // The handle is copied out before the record is deleted, and the device gets the
            // copies once the batch is complete. A null record leaves a null handle in its place.
            handles[i] = record->realBuffer;
            TAVIX_DELETE(record, kMemGfxThread);
        }
        RealDevice(w).DestroyComputeConstantBuffers(batch, handles);
    }
}

void CmdCreateComputeBuffer(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The field order is buffer, count, stride, flags. Count and stride travel as 64 bits and are
    // cut to the platform's size_t for the call.
    const uint32_t buffer = in.U32();
    const uint64_t count = in.Ptr64();
    const uint64_t stride = in.Ptr64();
    const uint32_t flags = in.U32();
    RealDevice(w).CreateComputeBuffer(buffer, size_t(count), size_t(stride), flags);
}

void CmdDestroyComputeBuffer(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).DestroyComputeBuffer(in.U32());
}

void CmdUpdateComputeConstantBuffers(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const uint32_t count = in.U32();
    const uint32_t dirtyMask = in.U32();
    // The four parallel arrays, then the data, in the scratch array.
    const size_t arrayBytes = size_t(count) * (sizeof(ConstantBufferHandle) + 3 * sizeof(uint32_t));
    // More than 1048576 entries is taken as a damaged stream, before the scratch array is resized
    // for them.
    if (count > (1u << 20))
    {
        in.MarkBroken();
        return;
    }
    dynamic_array<uint8_t>& scratch = w.GetScratch();
    scratch.resize_uninitialized(arrayBytes);
    for (uint32_t i = 0; i < count && !in.IsBroken(); ++i)
    {
        ComputeConstantBufferRecord* record = in.Ptr<ComputeConstantBufferRecord*>();
        ConstantBufferHandle handle = record != nullptr ? record->realBuffer : nullptr;
        // The three reads happen in the order written: a braced initialiser list is evaluated left
        // to right, unlike function arguments.
        uint32_t values[3] = {in.U32(), in.U32(), in.U32()};
        std::memcpy(scratch.data() + i * sizeof(handle), &handle, sizeof(handle));
        // The stream holds the three values of one buffer together, while the device wants one
        // array for each. Value v of buffer i therefore goes to slot v * count + i after the
        // handles; with a count of 2, value 1 of buffer 0 lands in slot 2.
        for (int32_t v = 0; v < 3; ++v)
            std::memcpy(scratch.data() + count * sizeof(handle) + (size_t(v) * count + i) * 4, &values[v], 4);
    }
    const uint64_t size = in.Ptr64();
    if (in.IsBroken() || size > 0xFFFFFFFFu)
    {
        in.MarkBroken();
        return;
    }
    // The data's size is known only now, so the array grows a second time. The arrays already
    // written at its start have to survive this resize.
    scratch.resize_uninitialized(arrayBytes + size_t(size));
    if (!in.Streamed(scratch.data() + arrayBytes, uint32_t(size)))
        return;
    // The base pointer is taken after the last resize, because growing the array may move its
    // storage.
    uint8_t* base = scratch.data();
    const uint32_t* sizes = reinterpret_cast<const uint32_t*>(base + count * sizeof(ConstantBufferHandle));
    RealDevice(w).UpdateComputeConstantBuffers(count, reinterpret_cast<ConstantBufferHandle*>(base), dirtyMask,
                                               base + arrayBytes, sizes, sizes + count,
                                               reinterpret_cast<const int32_t*>(sizes + 2 * count));
}

void CmdPrepareComputeProgram(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The real program is looked up when the command runs, by which time an earlier create command
    // in the stream has stored it in the record.
    RealDevice(w).PrepareComputeProgram(ComputeProgramRecord::Real(in.Ptr<void*>()));
}

// Reads a count and returns a pointer to that many elements in the reserved stream bytes, without
// copying. The caller must test IsBroken before using the result, and must finish with it before
// the space is released.
template<class T> const T* ReadComputeList(GfxCommandReader& in, int32_t& count)
{
    const uint32_t announced = in.U32();
    // The limit of 16777216 elements keeps the byte count below within 32 bits for elements
    // smaller than 256 bytes. Past it the count is set to 0, so it does not disagree with the null
    // pointer.
    if (announced > (1u << 24))
    {
        in.MarkBroken();
        count = 0;
        return nullptr;
    }
    count = int32_t(announced);
    return static_cast<const T*>(in.Reserve(announced * uint32_t(sizeof(T)), 1));
}

void CmdUpdateComputeResources(GfxDeviceWorker& w, GfxCommandReader& in)
{
    ComputeResourceBindings bindings;
    // The three lists follow one another in the stream as textures, buffers and random writes, so
    // these lines must keep that order. One test after the last is enough, as a failure in any of
    // them cancels the call.
    bindings.textures = ReadComputeList<ComputeTextureBinding>(in, bindings.textureCount);
    bindings.buffers = ReadComputeList<ComputeBufferBinding>(in, bindings.bufferCount);
    bindings.randomWrites = ReadComputeList<ComputeRandomWriteBinding>(in, bindings.randomWriteCount);
    if (!in.IsBroken())
        RealDevice(w).UpdateComputeResources(bindings);
}

void CmdDispatchComputeProgram(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The program is read first, then the three group counts, each in its own statement so that x,
    // y and z cannot be swapped.
    ComputeProgramHandle program = ComputeProgramRecord::Real(in.Ptr<void*>());
    const uint32_t x = in.U32();
    const uint32_t y = in.U32();
    const uint32_t z = in.U32();
    RealDevice(w).DispatchComputeProgram(program, x, y, z);
}
}

// Pairs each identifier with its handler. The two surface creation commands share one template,
// and its argument must agree with the identifier: true for colour, false for depth.
void RegisterGfxResourceCommands(GfxCommandHandler* t)
{
    SetGfxCommandHandler(t, kGfxCmd_CreateIndexBuffer, CmdCreateIndexBuffer);
    SetGfxCommandHandler(t, kGfxCmd_CreateVertexBuffer, CmdCreateVertexBuffer);
    SetGfxCommandHandler(t, kGfxCmd_DeleteBuffer, CmdDeleteBuffer);
    SetGfxCommandHandler(t, kGfxCmd_UpdateBuffer, CmdUpdateBuffer);
    SetGfxCommandHandler(t, kGfxCmd_EndBufferWrite, CmdEndBufferWrite);
    SetGfxCommandHandler(t, kGfxCmd_SetBufferName, CmdSetBufferName);
    SetGfxCommandHandler(t, kGfxCmd_GetVertexDeclaration, CmdGetVertexDeclaration);
    SetGfxCommandHandler(t, kGfxCmd_DrawBuffers, CmdDrawBuffers);
    SetGfxCommandHandler(t, kGfxCmd_DynamicVBOChunkRelease, CmdDynamicVBOChunkRelease);
    SetGfxCommandHandler(t, kGfxCmd_DynamicVBOChunkDraw, CmdDynamicVBOChunkDraw);
    SetGfxCommandHandler(t, kGfxCmd_DrawNullGeometry, CmdDrawNullGeometry);
    SetGfxCommandHandler(t, kGfxCmd_DrawNullGeometryIndirect, CmdDrawNullGeometryIndirect);
    SetGfxCommandHandler(t, kGfxCmd_CreateGPUSkinPoseBuffer, CmdCreateGPUSkinPoseBuffer);
    SetGfxCommandHandler(t, kGfxCmd_DeleteGPUSkinPoseBuffer, CmdDeleteGPUSkinPoseBuffer);
    SetGfxCommandHandler(t, kGfxCmd_UpdateSkinPoseBuffer, CmdUpdateSkinPoseBuffer);
    SetGfxCommandHandler(t, kGfxCmd_SkinOnGPU, CmdSkinOnGPU);
    SetGfxCommandHandler(t, kGfxCmd_AllocRenderSurface, CmdAllocRenderSurface);
    SetGfxCommandHandler(t, kGfxCmd_CreateColorRenderSurfacePlatform, CmdCreateRenderSurfacePlatform<true>);
    SetGfxCommandHandler(t, kGfxCmd_CreateDepthRenderSurfacePlatform, CmdCreateRenderSurfacePlatform<false>);
    SetGfxCommandHandler(t, kGfxCmd_DestroyRenderSurfacePlatform, CmdDestroyRenderSurfacePlatform);
    SetGfxCommandHandler(t, kGfxCmd_DeallocRenderSurface, CmdDeallocRenderSurface);
    SetGfxCommandHandler(t, kGfxCmd_CopyRenderSurfaceDesc, CmdCopyRenderSurfaceDesc);
    SetGfxCommandHandler(t, kGfxCmd_DiscardContents, CmdDiscardContents);
    SetGfxCommandHandler(t, kGfxCmd_SetRenderTargets, CmdSetRenderTargets);
    SetGfxCommandHandler(t, kGfxCmd_ResolveColorSurface, CmdResolveColorSurface);
    SetGfxCommandHandler(t, kGfxCmd_ResolveDepthIntoTexture, CmdResolveDepthIntoTexture);
    SetGfxCommandHandler(t, kGfxCmd_PrepareRenderSurface, CmdPrepareRenderSurface);
    SetGfxCommandHandler(t, kGfxCmd_GrabIntoRenderTexture, CmdGrabIntoRenderTexture);
    SetGfxCommandHandler(t, kGfxCmd_SetRenderSurfaceName, CmdSetRenderSurfaceName);
    SetGfxCommandHandler(t, kGfxCmd_SetBackBufferColorDepthSurface, CmdSetBackBufferColorDepthSurface);
    SetGfxCommandHandler(t, kGfxCmd_RegisterNativeTexture, CmdRegisterNativeTexture);
    SetGfxCommandHandler(t, kGfxCmd_UnregisterNativeTexture, CmdUnregisterNativeTexture);
    SetGfxCommandHandler(t, kGfxCmd_UploadTexture2D, CmdUploadTexture2D);
    SetGfxCommandHandler(t, kGfxCmd_UploadTextureSubData2D, CmdUploadTextureSubData2D);
    SetGfxCommandHandler(t, kGfxCmd_UploadTextureCube, CmdUploadTextureCube);
    SetGfxCommandHandler(t, kGfxCmd_UploadTexture3D, CmdUploadTexture3D);
    SetGfxCommandHandler(t, kGfxCmd_DeleteTexture, CmdDeleteTexture);
    SetGfxCommandHandler(t, kGfxCmd_CreateSparseTexture, CmdCreateSparseTexture);
    SetGfxCommandHandler(t, kGfxCmd_UploadSparseTextureTile, CmdUploadSparseTextureTile);
    SetGfxCommandHandler(t, kGfxCmd_SetTextureName, CmdSetTextureName);
    SetGfxCommandHandler(t, kGfxCmd_SetComputeBufferData, CmdSetComputeBufferData);
    SetGfxCommandHandler(t, kGfxCmd_GetComputeBufferData, CmdGetComputeBufferData);
    SetGfxCommandHandler(t, kGfxCmd_CopyComputeBufferCount, CmdCopyComputeBufferCount);
    SetGfxCommandHandler(t, kGfxCmd_SetRandomWriteTargetTexture, CmdSetRandomWriteTargetTexture);
    SetGfxCommandHandler(t, kGfxCmd_SetRandomWriteTargetBuffer, CmdSetRandomWriteTargetBuffer);
    SetGfxCommandHandler(t, kGfxCmd_ClearRandomWriteTargets, CmdClearRandomWriteTargets);
    SetGfxCommandHandler(t, kGfxCmd_CreateComputeProgram, CmdCreateComputeProgram);
    SetGfxCommandHandler(t, kGfxCmd_DestroyComputeProgram, CmdDestroyComputeProgram);
    SetGfxCommandHandler(t, kGfxCmd_ResolveComputeProgramResources, CmdResolveComputeProgramResources);
    SetGfxCommandHandler(t, kGfxCmd_CreateComputeConstantBuffers, CmdCreateComputeConstantBuffers);
    SetGfxCommandHandler(t, kGfxCmd_DestroyComputeConstantBuffers, CmdDestroyComputeConstantBuffers);
    SetGfxCommandHandler(t, kGfxCmd_CreateComputeBuffer, CmdCreateComputeBuffer);
    SetGfxCommandHandler(t, kGfxCmd_DestroyComputeBuffer, CmdDestroyComputeBuffer);
    SetGfxCommandHandler(t, kGfxCmd_UpdateComputeConstantBuffers, CmdUpdateComputeConstantBuffers);
    SetGfxCommandHandler(t, kGfxCmd_PrepareComputeProgram, CmdPrepareComputeProgram);
    SetGfxCommandHandler(t, kGfxCmd_UpdateComputeResources, CmdUpdateComputeResources);
    SetGfxCommandHandler(t, kGfxCmd_DispatchComputeProgram, CmdDispatchComputeProgram);
}
