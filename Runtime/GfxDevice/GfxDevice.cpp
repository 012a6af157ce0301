/*
 * Supplies the behaviour that rendering devices inherit: composite operations built on virtual
 * calls that a back end fills in, bookkeeping, and do-nothing answers for optional features.
 * Surface creation, default vertex buffers and CPU skinning run a fixed sequence here and call the
 * back end for storage and mapping. State lives in the device object (built-in parameters, linked
 * buffer lists, geometry job tables, counters), while the two ID counters are shared by the whole
 * process. A back end has to call ReleaseImmediateGeometry from its own destructor, because
 * virtual calls made by the base destructor no longer reach it.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ImmediateModeBuilder.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// Holds the last ID handed out, not the next one: AllocateTextureID adds one to the value it
// fetched, so a start of 10 makes 11 the first ID. Being atomic, it gives concurrent callers
// different IDs.
std::atomic<int32_t> s_TextureIDCounter{10};
std::atomic<int32_t> s_UniqueIDCounter{0};

// The 8-byte pattern of each default vertex buffer.
const uint8_t kDefaultVertexPatterns[2][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00},
};
}

GfxDevice::GfxDevice() : m_GeometryJobFences(kMemGfxDevice), m_SkinJobHandles(kMemGfxDevice)
{
    // The builder gets a reference to a device whose derived part is not constructed yet, so its
    // constructor must not call back-end operations.
    m_Immediate = TAVIX_NEW(ImmediateModeBuilder, kMemGfxDevice)(*this);
}

// The order matters: vertex declarations are forgotten first, running geometry jobs end before the
// memory they may write into goes away, and the buffer lists are taken apart last. Virtual calls
// made from here resolve to the versions in this class.
GfxDevice::~GfxDevice()
{
    // The shared layouts' declarations were made by a device's cache.
    ForgetVertexDeclarationsOfLayouts();
    // Back ends release the immediate geometry while their buffer operations
    // still exist; what remains here is only the builder object itself.
    TAVIX_DELETE(m_Immediate, kMemGfxDevice);
    m_Immediate = nullptr;
    // Geometry jobs can still be filling a chunk of the dynamic VBO, so all of them end before
    // that VBO is deleted below.
    m_GeometryJobs.EndAllJobs(*this);
    m_GeometryJobFences.FreeAll();
    TAVIX_DELETE(m_DynamicVBO, kMemGfxDevice);
    m_DynamicVBO = nullptr;
    // Buffers are only unlinked here, not destroyed. Clearing both links leaves a buffer that
    // outlives the device with no pointer to its former neighbours; the next pointer has to be
    // read before it is cleared.
    for (GfxBuffer*& head : m_BufferLists)
    {
        while (head != nullptr)
        {
            GfxBuffer* next = head->m_ListNext;
            head->m_ListPrev = head->m_ListNext = nullptr;
            head = next;
        }
    }
    // These records are the device's own copies made by SetBackBufferColorDepthSurface, so only
    // the memory goes. No platform destruction runs, as the copy does not own the storage it
    // describes.
    if (m_BackBufferColor.IsValid())
        TAVIX_FREE(kMemGfxDevice, m_BackBufferColor.object);
    if (m_BackBufferDepth.IsValid())
        TAVIX_FREE(kMemGfxDevice, m_BackBufferDepth.object);
}

// --- State ---------------------------------------------------------------------------

void GfxDevice::InvalidateState()
{
    m_UserBackfaceMode = false;
    m_ForceCullMode = kCullUnknown;
    // The builder is null once ReleaseImmediateGeometry has run, and a back end may still
    // invalidate its state after that.
    if (m_Immediate != nullptr)
        m_Immediate->ResetCurrentVertex();
}

// Plug-in code can change GPU state without going through the device, so cached state is dropped
// on both sides of the call: before it and again after it, when the cache may no longer match the
// GPU.
void GfxDevice::BeforePluginEvent() { InvalidateState(); }
void GfxDevice::AfterPluginEvent() { InvalidateState(); }
int32_t GfxDevice::GetDeviceLevel() const { return 0; }
void GfxDevice::SetStoredOption(int32_t option) { m_StoredOption = option; }

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    // The flip below negates the stored elements in place, so running it twice for the same value
    // would undo it. The early return keeps the matrix and the flag in step.
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    m_BuiltinParamValues.GetWritableVectorParam(kShaderVecProjectionParams).x = enable ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj);
    // Changing the sign is its own inverse: enabling turns an element of 1.5 into -1.5 and
    // disabling brings back 1.5, so no unflipped copy has to be kept. Only the projection already
    // in the parameter block is changed.
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
}

void GfxDevice::BlendBarrier() {}
void GfxDevice::SetGlobalStencilRefBits(int32_t bits) { m_GlobalStencilRefBits = bits; }

// --- Transforms ----------------------------------------------------------------------

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType)
{
    SetWorldMatrix(matrix);
    SetOddNegativeScale((transformType & kOddNegativeScaleTransform) != 0);
}

// Works in place on a clip-space matrix, so applying it twice without setting bit 0 of
// alreadyDevice would squeeze the depth range a second time. When that bit is set the matrix stays
// untouched, and invertY is ignored too.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, uint32_t alreadyDevice, bool invertY) const
{
    if ((alreadyDevice & 1) != 0)
        return;
    if (invertY)
        for (int32_t column = 0; column < 4; ++column)
            matrix.Get(1, column) = -matrix.Get(1, column);
    // Row 2 yields clip z and row 3 yields clip w. Averaging them maps z = -w to 0 and z = w to w,
    // so after the divide by w the depths -1 and 1 become 0 and 1.
    for (int32_t column = 0; column < 4; ++column)
        matrix.Get(2, column) = 0.5f * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
}

void GfxDevice::SetCrossFadeValue(float value)
{
    // Quantises the fade to sixteenths. A value of 0.5 gives floor(8) / 16 = 0.5 and 0.3 gives
    // floor(4.8) / 16 = 0.25, while 1.0 gives 16 steps and is held at 15/16 = 0.9375. Only the
    // upper end is limited; the unquantised value is passed on in x.
    const float steps = std::floor(value * 16.0f);
    const float quantised = steps > 15.0f ? 0.9375f : steps / 16.0f;
    m_BuiltinParamValues.SetVectorParam(kShaderVecLODFade, Vector4f(value, quantised, 0.0f, 0.0f));
}

// --- Textures and programs ---------------------------------------------------------

void GfxDevice::SetShaderParametersShared(const ShaderPropertySheet& values)
{
    SetShaderParameters(values);
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t programType, const char* source, uint32_t sourceLength,
                                        GpuProgramCreationOutput& output)
{
    // The function pointer is filled in by the shader layer at start-up, so it is tested at each
    // call instead of once when the device is made.
    if (Seam<GpuProgramServices>().createGpuProgram == nullptr)
        return nullptr;
    return Seam<GpuProgramServices>().createGpuProgram(programType, source, sourceLength, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    if (program != nullptr && Seam<GpuProgramServices>().destroyGpuProgram != nullptr)
        Seam<GpuProgramServices>().destroyGpuProgram(program);
}

void GfxDevice::SetConstantBufferInfo(int32_t, int32_t) {}

// --- Buffers -----------------------------------------------------------------------------

IndexBuffer* GfxDevice::CreateIndexBuffer() { return nullptr; }
VertexBuffer* GfxDevice::CreateVertexBuffer() { return nullptr; }
void GfxDevice::UpdateBuffer(GfxBuffer*, int32_t, int32_t, size_t, const void*, uint32_t) {}
// A null answer means the buffer cannot be mapped. ExecuteSkinningJobs relies on this: it then
// leaves the job record as it was and skips the matching EndBufferWrite.
void* GfxDevice::BeginBufferWrite(GfxBuffer*, size_t, size_t) { return nullptr; }
void GfxDevice::EndBufferWrite(GfxBuffer*, size_t) {}
void GfxDevice::DeleteBuffer(GfxBuffer*) {}
VertexDeclaration* GfxDevice::GetVertexDeclaration(const ChannelLayoutKey&) { return nullptr; }
void GfxDevice::DrawBuffers(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t,
                            VertexDeclaration*, const VertexChannelBindings&)
{
}

void GfxDevice::RegisterBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unlinking first makes a repeated registration move the buffer to the front. Without it, a
    // buffer already in the list would be linked twice and could end up pointing at itself.
    UnregisterBuffer(buffer);
    GfxBuffer*& head = m_BufferLists[buffer->GetKind()];
    buffer->m_ListNext = head;
    if (head != nullptr)
        head->m_ListPrev = buffer;
    head = buffer;
}

// Handles a buffer that is in no list as well: with both links null and the head being another
// buffer, nothing changes. The list is picked by GetKind, so a buffer's kind must not change while
// it is registered.
void GfxDevice::UnregisterBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    GfxBuffer*& head = m_BufferLists[buffer->GetKind()];
    // A null previous link means either the first buffer of the list or one that is not listed at
    // all. The comparison with the head tells them apart, so an unlisted buffer cannot replace the
    // head.
    if (buffer->m_ListPrev != nullptr)
        buffer->m_ListPrev->m_ListNext = buffer->m_ListNext;
    else if (head == buffer)
        head = buffer->m_ListNext;
    if (buffer->m_ListNext != nullptr)
        buffer->m_ListNext->m_ListPrev = buffer->m_ListPrev;
    buffer->m_ListPrev = buffer->m_ListNext = nullptr;
}

// Creates the buffer on first use and refills it only when a caller needs more vertices than it
// holds. The pointer stays the same when the buffer grows, and the device keeps ownership;
// ReleaseImmediateGeometry deletes it.
VertexBuffer* GfxDevice::GetDefaultVertexBuffer(int32_t kind, uint32_t vertexCount, uint32_t* stride)
{
    if (stride != nullptr)
        *stride = 8;
    if (kind < 0 || kind > 1)
        return nullptr;
    VertexBuffer*& buffer = m_DefaultVertexBuffers[kind];
    if (buffer == nullptr)
        buffer = CreateVertexBuffer();
    if (buffer == nullptr)
        return nullptr;
    // A request for 0 vertices counts as 1, so a newly created buffer, whose recorded count is 0,
    // is always filled before it is first returned.
    const uint32_t wanted = std::max<uint32_t>(vertexCount, 1);
    if (m_DefaultVertexBufferCounts[kind] >= wanted)
        return buffer;
    // Rounding up to a power of two keeps slowly rising requests from refilling the buffer each
    // time: 5 vertices give a count of 8, or 64 bytes, which then serves 6, 7 and 8 as well. The
    // bound stops the doubling before the shift could overflow to 0 and loop forever.
    uint32_t count = 1;
    while (count < wanted && count < (1u << 30))
        count <<= 1;
    const size_t bytes = size_t(count) * 8;
    uint8_t* data = static_cast<uint8_t*>(TAVIX_MALLOC_NULL(kMemTempAlloc, bytes));
    // The recorded count is left alone when the temporary memory cannot be had, so the next
    // request of this size tries the upload again.
    if (data == nullptr)
        return buffer;
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(data + size_t(i) * 8, kDefaultVertexPatterns[kind], 8);
    UpdateBuffer(buffer, kGfxBufferUsageStatic, 0, bytes, data, 0);
    TAVIX_FREE(kMemTempAlloc, data);
    m_DefaultVertexBufferCounts[kind] = count;
    return buffer;
}

// Has to run while the back end's DeleteBuffer is still reachable. Afterwards the builder is null,
// so the Immediate operations must not be called any more. A second call finds null pointers and
// has nothing left to delete.
void GfxDevice::ReleaseImmediateGeometry()
{
    if (m_Immediate != nullptr)
    {
        m_Immediate->ReleaseBuffers();
        TAVIX_DELETE(m_Immediate, kMemGfxDevice);
        m_Immediate = nullptr;
    }
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        if (m_DefaultVertexBuffers[kind] != nullptr)
            DeleteBuffer(m_DefaultVertexBuffers[kind]);
        m_DefaultVertexBuffers[kind] = nullptr;
        // The count is cleared together with the pointer; otherwise a buffer created later would
        // be taken as already filled and returned without contents.
        m_DefaultVertexBufferCounts[kind] = 0;
    }
}

void GfxDevice::DeleteDynamicVBO()
{
    // References obtained earlier from GetDynamicVBO dangle after this, so callers should fetch
    // the VBO again instead of storing it.
    TAVIX_DELETE(m_DynamicVBO, kMemGfxDevice);
    m_DynamicVBO = nullptr;
}

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    // Creation waits for first use because CreateDynamicVBO is pure virtual and cannot be called
    // while the base constructor runs. An implementation must return an object, as the result is
    // dereferenced at once.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = CreateDynamicVBO();
    return *m_DynamicVBO;
}

// --- Geometry jobs -------------------------------------------------------------------

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs, uint32_t count)
{
    m_GeometryJobs.ScheduleJobs(*this, function, jobs, count);
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                                               uint32_t count, GfxPrimitiveType topology,
                                               DynamicVBOChunkHandle* chunkOut)
{
    m_GeometryJobs.ScheduleDynamicVBOJobs(*this, function, jobs, count, topology, chunkOut);
}

void GfxDevice::SyncGeometryJob(GeometryJobFence fence)
{
    // A fence the allocator does not recognise is ignored. For a valid one, the index bits of the
    // handle select the job's slot in the table, and they are read from the local fence, so
    // freeing the handle first does not lose them.
    if (!m_GeometryJobFences.IsValid(fence))
        return;
    m_GeometryJobFences.Free(fence);
    m_GeometryJobs.EndJob(*this, fence & HandleAllocator::kIndexMask);
}

void GfxDevice::SyncAllGeometryJobs()
{
    // The jobs have to end before their handles are given back, or a new job could be handed a
    // slot whose previous job is still writing.
    m_GeometryJobs.EndAllJobs(*this);
    m_GeometryJobFences.FreeAll();
}

// --- Statistics ----------------------------------------------------------------------

void GfxDevice::AddStaticBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects)
{
    m_Stats.GetDrawStats().staticBatching.Add(primitives, vertices, objects);
}

void GfxDevice::AddDynamicBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects)
{
    m_Stats.GetDrawStats().dynamicBatching.Add(primitives, vertices, objects);
}

void GfxDevice::IncrementSetPassCalls()
{
    ++m_Stats.GetDrawStats().setPassCalls;
}

void GfxDevice::ResetFrameStats() { m_Stats.ResetFrame(); }
void GfxDevice::BeginFrameStats() { m_Stats.BeginTiming(); }

void GfxDevice::EndFrameStats()
{
    m_Stats.EndTiming();
    // This copy is separate from the running counters, so ResetFrameStats can clear those for the
    // next frame while GetLastFrameStats goes on answering for the closed one.
    m_LastFrameStats = m_Stats.GetDrawStats();
}

// There is a single saved record: a second save overwrites the first, so save and restore pairs
// cannot be nested. Only the draw counters are copied.
void GfxDevice::SaveFrameStats() { m_SavedStats.GetDrawStats() = m_Stats.GetDrawStats(); }
void GfxDevice::RestoreFrameStats() { m_Stats.GetDrawStats() = m_SavedStats.GetDrawStats(); }
void GfxDevice::PostFrameStats() {}

// --- Shared data -----------------------------------------------------------------------

void GfxDevice::ReleaseSharedMeshData(ThreadSharedObject* sharedData)
{
    if (sharedData != nullptr)
        sharedData->Release();
}

void GfxDevice::ReleaseSharedTextureData(ThreadSharedObject* sharedData)
{
    if (sharedData != nullptr)
        sharedData->Release();
}

void GfxDevice::ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* argument)
{
    if (argument != nullptr)
        argument->Release();
}

GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer() { return nullptr; }
void GfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*) {}
void GfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f*, int32_t) {}
void GfxDevice::SkinOnGPU(const VertexStreamSource&, GfxBuffer*, GPUSkinPoseBuffer*, GfxBuffer*, uint32_t, uint32_t,
                          uint32_t, bool)
{
}

// Runs in three passes: map the outputs and build the job list, run all jobs and wait, then unmap.
// Mapping and unmapping happen on the calling thread, and the function returns only when the
// skinned vertices are written.
void GfxDevice::ExecuteSkinningJobs(JobFunc function, const SkinningJobSlot* slots, int32_t count)
{
    if (function == nullptr || slots == nullptr || count <= 0)
        return;
    enum { kStackSlots = 24 };
    JobDescription stackJobs[kStackSlots];
    void* stackMapped[kStackSlots];
    JobDescription* jobs = stackJobs;
    void** mapped = stackMapped;
    // Up to 24 slots use the stack arrays; the 25th moves both arrays to temporary memory. A
    // failed allocation returns before any buffer is mapped, so there is nothing to unmap on that
    // path.
    if (count > kStackSlots)
    {
        jobs = static_cast<JobDescription*>(TAVIX_MALLOC_NULL(kMemTempAlloc, sizeof(JobDescription) * size_t(count)));
        mapped = static_cast<void**>(TAVIX_MALLOC_NULL(kMemTempAlloc, sizeof(void*) * size_t(count)));
        if (jobs == nullptr || mapped == nullptr)
        {
            ErrorString("Skinning jobs could not be run: out of memory.");
            TAVIX_FREE(kMemTempAlloc, jobs);
            TAVIX_FREE(kMemTempAlloc, mapped);
            return;
        }
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const SkinningJobSlot& slot = slots[i];
        // A slot without an output buffer or with size 0 is not mapped, yet its job still runs and
        // uses the address already in its record.
        mapped[i] = slot.output != nullptr && slot.outputSize != 0 ? BeginBufferWrite(slot.output, 0, slot.outputSize)
                                                                   : nullptr;
        // The first pointer-sized word of the record is overwritten with the mapped address, so a
        // record type used with this function must keep its output pointer as the first member.
        if (mapped[i] != nullptr && slot.record != nullptr)
            *static_cast<void**>(slot.record) = mapped[i];
        jobs[i] = JobDescription{function, slot.record};
    }
    JobFence fence;
    ScheduleMultipleJobs(fence, jobs, uint32_t(count));
    // The wait has to come before the unmapping, because the jobs write directly into the mapped
    // memory. It also keeps the job array alive for as long as the jobs may need it.
    SyncJobFence(fence);
    for (int32_t i = 0; i < count; ++i)
        if (mapped[i] != nullptr)
            EndBufferWrite(slots[i].output, slots[i].outputSize);
    if (jobs != stackJobs)
    {
        TAVIX_FREE(kMemTempAlloc, jobs);
        TAVIX_FREE(kMemTempAlloc, mapped);
    }
}

// --- Render surfaces -------------------------------------------------------------------

RenderSurfaceHandle GfxDevice::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                        int32_t samples, int32_t depth, TextureDimension dimension,
                                                        int32_t format, uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    if (surface == nullptr)
        return RenderSurfaceHandle();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->depth = depth;
    surface->samples = samples;
    surface->flags = createFlags;
    surface->dim = dimension;
    surface->backBuffer = 0;
    // A failed platform creation still returns a valid handle, marked by the extra flag, so
    // callers that need storage have to look at the flags. Only a failed record allocation gives
    // an empty handle. Either way, a valid handle is released through DestroyRenderSurface.
    if (!CreateColorRenderSurfacePlatform(surface, format))
        surface->flags |= kSurfaceCreateNeverUsed;
    return RenderSurfaceHandle(surface);
}

RenderSurfaceHandle GfxDevice::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                        int32_t samples, TextureDimension dimension,
                                                        int32_t depthFormat, uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    if (surface == nullptr)
        return RenderSurfaceHandle();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->depth = 1;
    surface->samples = samples;
    surface->flags = createFlags;
    surface->dim = dimension;
    surface->backBuffer = 0;
    if (!CreateDepthRenderSurfacePlatform(surface, depthFormat))
        surface->flags |= kSurfaceCreateNeverUsed;
    return RenderSurfaceHandle(surface);
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    // Back-buffer records belong to the device and are freed in its destructor, so a request to
    // destroy one is ignored and the caller's handle stays valid.
    if (!surface.IsValid() || surface.object->backBuffer != 0)
        return;
    // The platform call needs the record to find its storage, so it runs before the record is
    // freed. Only the handle passed in is reset; other copies of it must not be used afterwards.
    DestroyRenderSurfacePlatform(surface.object);
    DeallocRenderSurface(surface.object);
    surface.Reset();
}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDevice::ClearActiveSurfaceMarks() {}
void GfxDevice::ClearSurfaceMark(RenderSurfaceBase*) {}

int32_t GfxDevice::GetActiveRenderTargetWidth() const
{
    const RenderSurfaceHandle color = GetActiveRenderColorSurface(0);
    return color.IsValid() ? color.object->width : 0;
}

int32_t GfxDevice::GetActiveRenderTargetHeight() const
{
    const RenderSurfaceHandle color = GetActiveRenderColorSurface(0);
    return color.IsValid() ? color.object->height : 0;
}

RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface() { return m_BackBufferColor; }
RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface() { return m_BackBufferDepth; }

// The device keeps one record for colour and one for depth and rewrites it on later calls, so
// handles given out earlier see the new description. A null source leaves the matching record as
// it was.
void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    auto copy = [this](RenderSurfaceHandle& own, RenderSurfaceBase* source, bool isColor) {
        if (source == nullptr)
            return;
        if (!own.IsValid())
            own = RenderSurfaceHandle(AllocRenderSurface(isColor));
        if (!own.IsValid())
            return;
        CopyRenderSurfaceDesc(own.object, source);
        // Set after the copy, which overwrites the whole record including this mark.
        // DestroyRenderSurface depends on it to leave the record alone.
        own.object->backBuffer = 1;
    };
    copy(m_BackBufferColor, color, true);
    copy(m_BackBufferDepth, depth, false);
}

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool isColor)
{
    // Back ends extend the base record with fields of their own, so the size comes from them, with
    // the base size as the lower limit. The whole block is zeroed, which gives those extra fields
    // a defined start too.
    const size_t size = std::max(GetRenderSurfaceRecordSize(isColor), sizeof(RenderSurfaceBase));
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(TAVIX_MALLOC_ALIGNED(kMemGfxDevice, size, 16));
    if (surface == nullptr)
        return nullptr;
    std::memset(static_cast<void*>(surface), 0, size);
    surface->samples = 1;
    surface->colorSurface = isColor ? 1 : 0;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        TAVIX_FREE(kMemGfxDevice, surface);
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    // The size follows the kind of the source, so the destination must have been allocated for the
    // same kind. The copy is bytewise: pointers inside the record are shared, not duplicated.
    const size_t size = std::max(GetRenderSurfaceRecordSize(source->colorSurface != 0), sizeof(RenderSurfaceBase));
    std::memcpy(static_cast<void*>(destination), source, size);
}

bool GfxDevice::CanCreateRenderTexture(int32_t width, int32_t height, int32_t) const
{
    // The limit is inclusive and holds for each side separately: with a maximum of 4096, 4096 x
    // 4096 passes and 4097 x 16 does not. The format plays no part here.
    const int32_t maxSize = GetGraphicsCaps().maxRenderTextureSize;
    return width <= maxSize && height <= maxSize;
}

// --- Textures ----------------------------------------------------------------------------

TextureID AllocateTextureID()
{
    return s_TextureIDCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
}

TextureID GfxDevice::CreateTextureID()
{
    return AllocateTextureID();
}

void GfxDevice::FreeTextureID(TextureID) {}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    CreateNativeTextureMaps();
    GetNativeTextureMap()->Insert(texture, reinterpret_cast<void*>(nativeTexture));
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    // The map comes into being with the first registration, so a missing map means there is
    // nothing to remove.
    if (NativeTextureMap* map = GetNativeTextureMap())
        map->Erase(texture);
}

SparseTextureInfo GfxDevice::CreateSparseTexture(TextureID, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return SparseTextureInfo();
}

void GfxDevice::UploadSparseTextureTile(TextureID, int32_t, int32_t, int32_t, const uint8_t*, int32_t, int32_t) {}

// --- Frames ------------------------------------------------------------------------------

void GfxDevice::PresentFrameWithInfo(const GfxPresentInfo*)
{
    PresentFrame();
}

void GfxDevice::SetDynamicVBOFrameIndex(uint32_t frame)
{
    // Only the low 16 bits are passed on, so the number wraps: frame 65535 is followed by 0, and
    // 65537 arrives as 1.
    GetDynamicVBO().NewFrame(frame & 0xFFFFu);
}

bool GfxDevice::HandleInvalidState() { return true; }
void GfxDevice::InvokeRealDeviceHook() {}
uint32_t GfxDevice::InsertCPUFence() { return 0; }
uint32_t GfxDevice::GetNextCPUFence() { return 0; }
void GfxDevice::WaitOnCPUFence(uint32_t) {}
void GfxDevice::AcquireThreadOwnership() {}
void GfxDevice::ReleaseThreadOwnership() {}

// --- Immediate mode --------------------------------------------------------------------

void GfxDevice::ImmediateShape(int32_t shape, const VertexChannelBindings& bindings, float x, float y, float z,
                               float size)
{
    DrawImmediateShape(*this, shape, bindings, x, y, z, size);
}

// These calls forward to the builder without a null test, so they are valid only until
// ReleaseImmediateGeometry has run.
void GfxDevice::ImmediateVertex(float x, float y, float z) { m_Immediate->AddVertex(x, y, z); }
void GfxDevice::ImmediateNormal(float x, float y, float z) { m_Immediate->SetNormal(x, y, z); }
void GfxDevice::ImmediateColor(float r, float g, float b, float a) { m_Immediate->SetColor(r, g, b, a); }
void GfxDevice::ImmediateTexCoordAll(float x, float y, float z) { m_Immediate->SetTexCoordAll(x, y, z); }
void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z) { m_Immediate->SetTexCoord(unit, x, y, z); }

void GfxDevice::ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings)
{
    m_Immediate->Begin(topology, bindings);
}

void GfxDevice::ImmediateEnd() { m_Immediate->End(); }

// --- Small defaults ------------------------------------------------------------------

void GfxDevice::ReservedNoOp() {}
void GfxDevice::SetActiveContext(void*) {}
void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}
void GfxDevice::SetTextureName(TextureID, const char*) {}
void GfxDevice::SetRenderSurfaceName(RenderSurfaceBase*, const char*) {}
void GfxDevice::SetBufferName(GfxBuffer*, const char*) {}
void GfxDevice::SetGpuProgramName(GpuProgram*, const char*) {}
void GfxDevice::FlushCommands() {}
int32_t GfxDevice::GetDefaultRenderTextureFormat() const { return 0; }
int32_t GfxDevice::GetDefaultHDRRenderTextureFormat() const { return 2; }
void* GfxDevice::GetNativeDevicePointer() { return nullptr; }
intptr_t GfxDevice::GetNativeTexturePointer(TextureID) { return 0; }

// --- Plug-in events ----------------------------------------------------------------------

void GfxDevice::IssueRenderingPluginsEvent(int32_t eventID)
{
    if (!IsGfxDevice() || Seam<GfxPluginSeams>().renderingEvents == nullptr)
        return;
    GfxPluginRenderingEvent callbacks[64];
    // The count returned is limited to the array size, so a provider that reports more callbacks
    // than it could store does not make the loop read past the end.
    const int32_t count = std::min<int32_t>(Seam<GfxPluginSeams>().renderingEvents(callbacks, 64), 64);
    // The callbacks run against the real device, so it is that device's cached state, not
    // necessarily this object's, that has to be invalidated around each of them.
    GfxDevice& device = GetRealGfxDevice();
    for (int32_t i = 0; i < count; ++i)
    {
        if (callbacks[i] == nullptr)
            continue;
        device.BeforePluginEvent();
        callbacks[i](eventID);
        device.AfterPluginEvent();
    }
}

void GfxDevice::IssuePluginEventWithCallback(GfxPluginRenderingEvent callback, int32_t eventID)
{
    // Both invalidations happen even when the callback is null, so the cached state is dropped in
    // that case too.
    BeforePluginEvent();
    if (callback != nullptr)
        callback(eventID);
    AfterPluginEvent();
}

int32_t GfxDevice::AllocateUniqueID()
{
    return s_UniqueIDCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void GfxDevice::ReleaseUniqueID(int32_t) {}

// --- Compute -------------------------------------------------------------------------------

void GfxDevice::SetComputeBufferData(ComputeBufferID, const void*, size_t) {}
void GfxDevice::GetComputeBufferData(ComputeBufferID, void*, size_t) {}
void GfxDevice::CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) {}
void GfxDevice::SetRandomWriteTargetTexture(int32_t, TextureID) {}
void GfxDevice::SetRandomWriteTargetBuffer(int32_t, ComputeBufferID) {}
void GfxDevice::ClearRandomWriteTargets() {}
bool GfxDevice::HasRandomWriteTargets() const { return false; }
ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, size_t) { return nullptr; }
void GfxDevice::DestroyComputeProgram(ComputeProgramHandle& program) { program = nullptr; }
void GfxDevice::ResolveComputeProgramResources(ComputeProgramHandle, ComputeProgramResources&, bool) {}
void GfxDevice::CreateComputeConstantBuffers(uint32_t count, const uint32_t*, ConstantBufferHandle* outBuffers)
{
    // Every output handle is set to null, so a caller that goes on to use or destroy the array
    // never reads uninitialised handles. A null array is accepted.
    for (uint32_t i = 0; outBuffers != nullptr && i < count; ++i)
        outBuffers[i] = nullptr;
}
void GfxDevice::DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers)
{
    for (uint32_t i = 0; buffers != nullptr && i < count; ++i)
        buffers[i] = nullptr;
}
void GfxDevice::CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) {}
void GfxDevice::DestroyComputeBuffer(ComputeBufferID) {}
void GfxDevice::SetComputeUniform(ComputeProgramHandle, const ComputeUniformParam&, size_t, const void*) {}
void GfxDevice::UpdateComputeConstantBuffers(uint32_t, ConstantBufferHandle*, uint32_t, const uint8_t*,
                                             const uint32_t*, const uint32_t*, const int32_t*)
{
}
void GfxDevice::UpdateComputeResources(const ComputeResourceBindings&) {}
void GfxDevice::PrepareComputeProgram(ComputeProgramHandle) {}
void GfxDevice::DispatchComputeProgram(ComputeProgramHandle, uint32_t, uint32_t, uint32_t) {}
void GfxDevice::DrawNullGeometry(GfxPrimitiveType, int32_t, int32_t) {}
void GfxDevice::DrawNullGeometryIndirect(GfxPrimitiveType, ComputeBufferID, uint32_t) {}

// --- Displays, VR, uploads ------------------------------------------------------------

void GfxDevice::SetStereoTarget(int32_t) {}
void GfxDevice::VRDeviceEventA(int32_t) {}
void GfxDevice::VRDeviceEventB(int32_t) {}
void GfxDevice::VRDeviceEventC(int32_t) {}
bool GfxDevice::QueryReady() { return true; }
int32_t GfxDevice::GetDeviceFlags() const { return 0; }
int32_t GfxDevice::GetSecondaryDeviceFlags() const { return 0; }
bool GfxDevice::SetActiveDisplay(uint32_t) { return false; }
void GfxDevice::AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB)
{
    if (AsyncUploadManager* manager = GetAsyncUploadManager())
        manager->TimeSlicedUpdate(*this, timeSliceMS, bufferSizeMB);
}

void GfxDevice::SyncAsyncResourceUpload(void* request, uint32_t completionCountSeen, int32_t bufferSizeMB)
{
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager == nullptr)
        return;
    const AsyncUploadRequest* waited = static_cast<const AsyncUploadRequest*>(request);
    // The calling thread does the upload work itself in slices until the request is complete.
    // There is no time limit, so the request must be one the manager will finish, and it has to
    // stay alive during the wait.
    while (!AsyncUploadManager::HasCompleted(waited, completionCountSeen))
        manager->TimeSlicedUpdate(*this, 2, bufferSizeMB);
}

void GfxDevice::SetBuiltinParamValues(const BuiltinParamValues& values)
{
    // GetBuiltinParamValues hands out a reference to this very block, so a caller may pass it
    // straight back; the copy is skipped then.
    if (&values != &m_BuiltinParamValues)
        m_BuiltinParamValues = values;
}

void GfxDevice::ExecuteAsync(GfxDeviceAsyncCommand::Func function, GfxDeviceAsyncCommand::Arg* argument,
                             JobFence& fence)
{
    // The work behind the fence may still be producing what the argument refers to, so it ends
    // before the function runs. The call is synchronous here, and the argument's reference is not
    // dropped; that is left to ReleaseAsyncCommandArg.
    if (!fence.IsEmpty())
        SyncJobFence(fence);
    if (function != nullptr)
        function(argument);
}

void GfxDevice::RunRenderJob(void (*callback)(void* userData), void* userData, JobFence& fence)
{
    // Waits first, as the callback may use data the fenced jobs prepare. The callback is called
    // without a null test, unlike in ExecuteAsync, so it must be set.
    SyncJobFence(fence);
    callback(userData);
}

void GfxDevice::ReleaseSharedObject(ThreadSharedObject* object)
{
    if (object != nullptr)
        object->Release();
}
