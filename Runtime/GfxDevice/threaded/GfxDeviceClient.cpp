// The client device: creation, attachment, destruction, state objects,
// transforms, viewport and scissor, render targets and surfaces.

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const int32_t kClientDisplayListNesting = 4;

// The default blend description of a write mask: the mask, then one, zero,
// one (opaque), the rest zero.
GfxBlendState DefaultBlendDescription(uint32_t mask)
{
    // CreateBlendState compares this result with a caller's description byte by byte, so every
    // byte counts, including those not assigned below.
    GfxBlendState state;  // padding zero
    state.renderTargetWriteMask = mask;
    state.srcBlend = 1;
    state.dstBlend = 0;
    state.srcBlendAlpha = 1;
    return state;
}

void SetClientContents(RenderSurfaceBase* surface, uint32_t state)
{
    // Null is accepted, so callers can run over all the target slots without testing each one. The
    // cast relies on the surface being a record made by this client, not one of the real device's.
    if (surface != nullptr)
        static_cast<ClientRenderSurface*>(surface)->contentsState = state;
}

ClientRenderSurface* MakeBackBufferRecord(bool isColor)
{
    ClientRenderSurface* record = ClientRenderSurface::Allocate(isColor);
    // The mark sets these records apart from ordinary surfaces; CheckSurfaceDimensions, for one,
    // passes over a colour surface that carries it.
    record->backBuffer = 1;
    return record;
}
}

// --- Creation ------------------------------------------------------------------------------

GfxDevice* CreateGfxDeviceClient(GfxDeviceRenderer renderer, uint32_t flags)
{
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    PrintConsoleMessage("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
    GfxDeviceClient* client = TAVIX_NEW(GfxDeviceClient, kMemGfxDevice)(threaded, flags);
    // A client-only device stops here, with neither a worker nor a real device; the constructor
    // leaves the worker out on the same flag.
    if ((flags & kGfxCreateClientOnly) != 0)
        return client;

    GfxDeviceWorker* worker = client->GetWorker();
    // A render thread is requested only when the device is threaded and kGfxCreateNoWorkerThread
    // is not set. The client itself was constructed from the threaded flag alone.
    GfxDevice* real = worker != nullptr
                          ? worker->Startup(renderer, threaded && (flags & kGfxCreateNoWorkerThread) == 0,
                                            int32_t(flags & kGfxCreateWorkerOption))
                          : nullptr;
    // Startup gave no device. The client's destructor sends no quit command in this case, because
    // the real device was never attached, so it doesn't wait for an answer either.
    if (real == nullptr)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        DestroyGfxDevice(client);
        return nullptr;
    }
    // The real device is attached inside the ownership bracket: with a
    // render thread running, the default state objects are made on the
    // real device while this thread holds it, never beside the thread.
    client->AttachRealDevice(real);
    client->AcquireThreadOwnership();
    client->CreateDefaultStates();
    static_cast<GfxThreadableDevice*>(real)->FinishThreadedCreation(false);
    client->ReleaseThreadOwnership();
    return client;
}

void InstallGfxDeviceClient()
{
    SetGfxDeviceClientFactory(&CreateGfxDeviceClient);
}

// --- Construction ----------------------------------------------------------------------------

GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t creationFlags)
    : m_Threaded(threaded), m_Serialize(threaded), m_CurrentContext(&m_Contexts[0]),
      m_ValueScratch(kMemGfxThread), m_JobScratch(kMemGfxThread)
{
    // These are only starting descriptions, with no real states behind them. Once a real device is
    // attached, the CreateDefault methods overwrite every entry with the description that belongs
    // to its index.
    for (uint32_t mask = 0; mask < 16; ++mask)
        m_DefaultBlend[mask].sourceState = DefaultBlendDescription(15);
    for (ClientDeviceDepthState& state : m_DefaultDepth)
        state.sourceState = GfxDepthState{1, 2};
    for (ClientDeviceRasterState& state : m_DefaultRaster)
        state.sourceState = GfxRasterState{kCullBack, 0, 0.0f};

    // Context 0 gets its ring in threaded mode only; otherwise calls go directly to the real
    // device.
    if (threaded)
        m_Contexts[0].stream.Create(ThreadedStreamBuffer::kModeThreaded, kRingSize);
    // Display lists are recorded with or without a render thread.
    m_Contexts[1].stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    // The writer keeps its own stream pointer, so it has to be set along with m_CurrentStream or
    // commands would land in a different stream.
    m_CurrentStream = &m_Contexts[0].stream;
    m_Writer.SetStream(m_CurrentStream);

    m_World.SetIdentity();
    m_Projection.SetIdentity();
    m_WorldView.SetIdentity();
    // m_World has just been set to identity and serves here as the source for the view, projection
    // and combined matrices.
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, m_World);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, m_World);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, m_World);

    // The worker receives the ring only when there is one to read; in the unthreaded case it gets
    // null.
    if ((creationFlags & kGfxCreateClientOnly) == 0)
        m_Worker = CreateGfxDeviceWorker(kClientDisplayListNesting, threaded ? m_CurrentStream : nullptr);

    // The back buffer records exist before any real device does. Their realSurface is filled in by
    // AttachRealDevice.
    m_BackBufferColor = RenderSurfaceHandle(MakeBackBufferRecord(true));
    m_BackBufferDepth = RenderSurfaceHandle(MakeBackBufferRecord(false));
}

void GfxDeviceClient::AttachRealDevice(GfxDevice* device)
{
    m_RealDevice = device;
    // This pointer is null if the device doesn't implement the threadable interface, while
    // m_RealDevice is set either way.
    m_RealThreadable = dynamic_cast<GfxThreadableDevice*>(device);
    m_Renderer = device->GetRenderer();
    // The option and the flags are read once, at attachment; a later change made only on the real
    // device doesn't show up in these copies.
    m_StoredOption = device->GetStoredOption();
    m_DeviceFlags = device->GetDeviceFlags();
    static_cast<ClientRenderSurface*>(m_BackBufferColor.object)->realSurface =
        device->GetBackBufferColorSurface().object;
    static_cast<ClientRenderSurface*>(m_BackBufferDepth.object)->realSurface =
        device->GetBackBufferDepthSurface().object;
}

// These three call the real device directly instead of writing commands, so they may only run
// while this thread holds the device, as CreateGfxDeviceClient arranges.
void GfxDeviceClient::CreateDefaultStates()
{
    CreateDefaultRasterStates();
    CreateDefaultDepthStates();
    CreateDefaultBlendStates();
}

void GfxDeviceClient::CreateDefaultRasterStates()
{
    for (int32_t cull = 0; cull < 3; ++cull)
    {
        // The index is the cull mode itself, because CreateRasterState returns
        // m_DefaultRaster[cullMode] for any description without bias.
        m_DefaultRaster[cull].sourceState = GfxRasterState{cull, 0, 0.0f};
        m_DefaultRaster[cull].realState = m_RealDevice->CreateRasterState(m_DefaultRaster[cull].sourceState);
    }
}

void GfxDeviceClient::CreateDefaultDepthStates()
{
    for (int32_t write = 0; write < 2; ++write)
    {
        for (int32_t function = 0; function < 9; ++function)
        {
            // The table has 18 entries, nine functions for each write setting. Write 1 with
            // function 4 is entry 13. CreateDepthState computes the same index, so the two
            // formulas have to change together.
            ClientDeviceDepthState& state = m_DefaultDepth[write * 9 + function];
            state.sourceState = GfxDepthState{uint8_t(write), uint8_t(function)};
            state.realState = m_RealDevice->CreateDepthState(state.sourceState);
        }
    }
}

void GfxDeviceClient::CreateDefaultBlendStates()
{
    for (uint32_t mask = 0; mask < 16; ++mask)
    {
        // Here the index is the write mask, which is how CreateBlendState looks the entry up: mask
        // 7 is at index 7.
        m_DefaultBlend[mask].sourceState = DefaultBlendDescription(mask);
        m_DefaultBlend[mask].realState = m_RealDevice->CreateBlendState(m_DefaultBlend[mask].sourceState);
    }
}

GfxDeviceClient::~GfxDeviceClient()
{
    // The dynamic VBO and the immediate geometry delete their buffers
    // through this client's operations, which the base destructor no
    // longer reaches; so do the jobs of its own table.
    GfxDevice::SyncAllGeometryJobs();
    DeleteDynamicVBO();
    ReleaseImmediateGeometry();
    if (m_Threaded && m_RealDevice != nullptr && m_Worker != nullptr)
    {
        // The writer may have been pointed at another stream in the meantime. Quit has to go into
        // the ring, since that is the stream the render thread reads, and the wait below depends
        // on its answer.
        m_Writer.SetStream(&m_Contexts[0].stream);
        m_Writer.Quit();
        WaitForWorker();
    }
    m_Declarations.Clear();
    // The render thread still finishes the quit command after its reply:
    // it is joined before the ring it reads goes.
    if (m_Worker != nullptr)
    {
        TAVIX_DELETE(m_Worker, kMemGfxThread);
        m_Worker = nullptr;
    }
    m_Contexts[0].stream.Destroy();
    m_Contexts[1].stream.Destroy();
    m_CurrentStream = nullptr;
    m_CurrentContext = nullptr;
    // The records are freed after the worker has gone, because commands in the ring could still
    // refer to them by address.
    ClientRenderSurface::Free(m_BackBufferColor.object);
    ClientRenderSurface::Free(m_BackBufferDepth.object);
    m_BackBufferColor.Reset();
    m_BackBufferDepth.Reset();
}

void GfxDeviceClient::WaitForWorker()
{
    // A device that is not installed waits too: the worker answers every
    // such command, and an answer not waited for would both leave the
    // caller reading a result the worker has not written and release the
    // next command's wait before its own answer.
    if (m_Worker != nullptr)
        m_Worker->WaitForReply();
}

void GfxDeviceClient::CheckNotLent(const char* operation) const
{
#ifndef NDEBUG
    // This only reports the misuse and the call then proceeds. With NDEBUG defined the check is
    // compiled out and the argument goes unused.
    if (m_Threaded && m_OwnershipDepth > 0)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "GfxDeviceClient: %s sent to the render thread while this thread holds the device", operation);
        ErrorString(message);
    }
#else
    (void)operation;
#endif
}

// --- State ---------------------------------------------------------------------------------

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_World.SetIdentity();
    m_Projection.SetIdentity();
    m_WorldView.SetIdentity();
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, m_World);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, m_World);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, m_World);
    // All three bits are set: 1 for the world matrix, 2 for the view and 4 for the projection.
    // GetWorldViewMatrix tests the first two.
    m_MatrixDirty = 7;
    // The device calls in this file share this split. While Serializing() is true the call becomes
    // a command for the worker; otherwise it goes straight to the real device. The client's own
    // copies are updated in both cases, so its getters can answer without asking the other side.
    if (Serializing())
        m_Writer.InvalidateState();
    else
        m_RealDevice->InvalidateState();
}

int32_t GfxDeviceClient::GetDeviceLevel() const
{
    // Without an attached device, as on a client-only one, the level is 0.
    return m_RealDevice != nullptr ? m_RealDevice->GetDeviceLevel() : 0;
}

void GfxDeviceClient::SetStoredOption(int32_t option)
{
    GfxDevice::SetStoredOption(option);
    if (Serializing())
        m_Writer.SetStoredOption(option);
    else
        m_RealDevice->SetStoredOption(option);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    if (m_TrackSurfaceContents)
    {
        // m_ActiveColorCount holds the caller's count unclamped, so the loop is bounded by the
        // array size as well.
        if ((clearFlags & 1u) != 0)
            for (int32_t i = 0; i < m_ActiveColorCount && i < kMaxSupportedRenderTargets; ++i)
                SetClientContents(m_ActiveColor[i], kClientSurfaceContentsCleared);
        // Either of the two bits in 6 marks the depth surface as cleared. Flags of 5 contain bit 1
        // and bit 4, so they mark the colour surfaces and the depth surface.
        if ((clearFlags & 6u) != 0)
            SetClientContents(m_ActiveDepth, kClientSurfaceContentsCleared);
    }
    if (Serializing())
        m_Writer.Clear(clearFlags, color, depth, stencil);
    else
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // The row below is negated in place, so a repeated call with the same value would flip it
    // back. Returning early keeps the matrix in step with the flag.
    if (enable == m_InvertProjectionMatrix)
        return;
    // The base flips the device projection's Y terms; the view-projection's
    // second row flips with them.
    GfxDevice::SetInvertProjectionMatrix(enable);
    Matrix4x4f& viewProjection = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj);
    for (int32_t column = 0; column < 4; ++column)
        viewProjection.Get(1, column) = -viewProjection.Get(1, column);
    if (Serializing())
        m_Writer.SetInvertProjectionMatrix(enable);
    else
        m_RealDevice->SetInvertProjectionMatrix(enable);
}

void GfxDeviceClient::BlendBarrier()
{
    if (Serializing())
        m_Writer.BlendBarrier();
    else
        m_RealDevice->BlendBarrier();
}

template<class T> GfxDeviceClient::StateKey GfxDeviceClient::KeyOf(const T& description)
{
    static_assert(sizeof(T) <= sizeof(StateKey));
    // The key starts out zeroed, so the bytes past a shorter description are equal for equal
    // descriptions. Padding inside T is copied too, so callers have to fill their descriptions
    // over zeroed memory, or two equal states would get separate cache entries.
    StateKey key{};
    std::memcpy(key.data(), &description, sizeof(T));
    return key;
}

// Looks in the table of defaults first, then in the cache, and creates a state only when both
// fail, so equal descriptions give the same pointer.
const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    const uint32_t mask = state.renderTargetWriteMask;
    // A mask of 16 or more has no table entry and goes to the cache directly.
    if (mask < 16)
    {
        const GfxBlendState defaults = DefaultBlendDescription(mask);
        if (std::memcmp(&defaults, &state, sizeof(state)) == 0)
            return &m_DefaultBlend[mask];
    }
    // try_emplace inserts only when the key is new and reports that in second, so one lookup both
    // finds and adds.
    auto found = m_BlendCache.try_emplace(KeyOf(state));
    ClientDeviceBlendState& entry = found.first->second;
    if (found.second)
    {
        entry.sourceState = state;
        // The command carries the address of the cache entry, and that address is also returned to
        // the caller, so entries have to stay in place while the cache grows. On this path
        // realState is not filled in here; SetBlendState copes by sending the client entry rather
        // than the real state.
        if (Serializing())
            m_Writer.CreateBlendState(&entry);
        else
            entry.realState = m_RealDevice->CreateBlendState(state);
    }
    return &entry;
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    // There is no cache because the table holds every combination. Any nonzero write counts as 1,
    // and a function of 9 or more is taken as 8: write 1 with function 12 gives 9 + 8, entry 17.
    const uint32_t write = state.depthWrite != 0 ? 1u : 0u;
    const uint32_t function = state.depthFunc < 9 ? state.depthFunc : 8u;
    return &m_DefaultDepth[write * 9 + function];
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    // Stencil states have no table of defaults, so each new description takes a cache entry.
    // Otherwise it works like the blend cache, including the need for stable entry addresses.
    auto found = m_StencilCache.try_emplace(KeyOf(state));
    ClientDeviceStencilState& entry = found.first->second;
    if (found.second)
    {
        entry.sourceState = state;
        if (Serializing())
            m_Writer.CreateStencilState(&entry);
        else
            entry.realState = m_RealDevice->CreateStencilState(state);
    }
    return &entry;
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    // Only descriptions with both biases at zero and a cull mode from 0 to 2 match the table. Any
    // other, such as cull mode 1 with a depth bias of 2, goes through the cache.
    if (state.depthBias == 0 && state.slopeScaledDepthBias == 0.0f && state.cullMode >= 0 && state.cullMode < 3)
        return &m_DefaultRaster[state.cullMode];
    GfxRasterState description = state;
    auto found = m_RasterCache.try_emplace(KeyOf(description));
    ClientDeviceRasterState& entry = found.first->second;
    if (found.second)
    {
        entry.sourceState = state;
        if (Serializing())
            m_Writer.CreateRasterState(&entry);
        else
            entry.realState = m_RealDevice->CreateRasterState(state);
    }
    return &entry;
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    const ClientDeviceBlendState* client = static_cast<const ClientDeviceBlendState*>(state);
    if (Serializing())
        m_Writer.SetBlendState(client);
    else
        m_RealDevice->SetBlendState(client != nullptr ? client->realState : nullptr);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientDeviceRasterState* client = static_cast<const ClientDeviceRasterState*>(state);
    if (Serializing())
        m_Writer.SetRasterState(client);
    else
        m_RealDevice->SetRasterState(client != nullptr ? client->realState : nullptr);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ClientDeviceDepthState* client = static_cast<const ClientDeviceDepthState*>(state);
    if (Serializing())
        m_Writer.SetDepthState(client);
    else
        m_RealDevice->SetDepthState(client != nullptr ? client->realState : nullptr);
}

// The reference value travels beside the state instead of inside it, so one cached state can serve
// calls with different references.
void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    const ClientDeviceStencilState* client = static_cast<const ClientDeviceStencilState*>(state);
    if (Serializing())
        m_Writer.SetStencilState(client, stencilRef);
    else
        m_RealDevice->SetStencilState(client != nullptr ? client->realState : nullptr, stencilRef);
}

void GfxDeviceClient::SetGlobalStencilRefBits(int32_t bits)
{
    GfxDevice::SetGlobalStencilRefBits(bits);
    // No command is written here: the bits are only stored, in the base and in the context that is
    // current at this moment.
    m_CurrentContext->stencilRefBits = bits;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (Serializing())
        m_Writer.SetSRGBWrite(enable);
    else
        m_RealDevice->SetSRGBWrite(enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    if (Serializing())
        m_Writer.SetUserBackfaceMode(enable);
    else
        m_RealDevice->SetUserBackfaceMode(enable);
}

void GfxDeviceClient::SetForceCullMode(int32_t cullMode)
{
    m_ForceCullMode = cullMode;
    if (Serializing())
        m_Writer.SetForceCullMode(cullMode);
    else
        m_RealDevice->SetForceCullMode(cullMode);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (Serializing())
        m_Writer.SetWireframe(wire);
    else
        m_RealDevice->SetWireframe(wire);
}

// --- Transforms ----------------------------------------------------------------------------

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // Only the bit is set. The product with the view is worked out when GetWorldViewMatrix next
    // asks for it, so several world changes in a row cost one multiplication.
    m_MatrixDirty |= 1u;
    m_World = matrix;
    if (Serializing())
        m_Writer.SetWorldMatrix(matrix);
    else
        m_RealDevice->SetWorldMatrix(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    // The value 3 covers world and view together, since this call also resets the world matrix
    // below.
    m_MatrixDirty |= 3u;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, matrix);
    // The product is projection times view, built from the device projection held at this moment.
    // The projection therefore has to be set before the view for the new one to be included.
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, m_BuiltinParamValues.GetMatrixParam(kShaderMatProj) * matrix);
    // The client's world matrix goes back to identity at each view change, so a caller has to set
    // its world matrix after the view, not before.
    m_World.SetIdentity();
    if (Serializing())
        m_Writer.SetViewMatrix(matrix);
    else
        m_RealDevice->SetViewMatrix(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirty |= 4u;
    m_Projection = matrix;
    // Every back end here takes GL clip space as its own (already device
    // form); the conversion still runs, so an invert flag applies.
    Matrix4x4f device = matrix;
    // Only the local copy is converted, and it becomes the built-in projection parameter.
    // m_Projection and the real device both receive the caller's matrix as given. Without a real
    // device the conversion is skipped and the parameter equals the input.
    if (m_RealDevice != nullptr)
        m_RealDevice->CalculateDeviceProjectionMatrix(device, 1u, m_InvertProjectionMatrix);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, device);
    if (Serializing())
        m_Writer.SetProjectionMatrix(matrix);
    else
        m_RealDevice->SetProjectionMatrix(matrix);
}

const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix()
{
    // Either of the two bits forces a new product; the projection bit has no influence on it and
    // is left as it is. After SetWorldMatrix the first call multiplies and clears the bits, and
    // the second returns the stored result. The reference is to a member, so its contents change
    // with a later recalculation.
    if ((m_MatrixDirty & 3u) != 0)
    {
        m_WorldView = m_BuiltinParamValues.GetMatrixParam(kShaderMatView) * m_World;
        m_MatrixDirty &= ~3u;
    }
    return m_WorldView;
}

const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj);
}

void GfxDeviceClient::SetCrossFadeValue(float value)
{
    GfxDevice::SetCrossFadeValue(value);
    if (Serializing())
        m_Writer.SetCrossFadeValue(value);
    else
        m_RealDevice->SetCrossFadeValue(value);
}

void GfxDeviceClient::SetOddNegativeScale(bool negativeScale)
{
    m_OddNegativeScale = negativeScale;
    if (Serializing())
        m_Writer.SetOddNegativeScale(negativeScale);
    else
        m_RealDevice->SetOddNegativeScale(negativeScale);
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (Serializing())
        m_Writer.SetViewport(rect);
    else
        m_RealDevice->SetViewport(rect);
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorState = 1;
    if (Serializing())
        m_Writer.SetScissorRect(rect);
    else
        m_RealDevice->SetScissorRect(rect);
}

void GfxDeviceClient::DisableScissor()
{
    // The rectangle in m_Scissor is kept; only the state says that it is not in use.
    m_ScissorState = 0;
    if (Serializing())
        m_Writer.DisableScissor();
    else
        m_RealDevice->DisableScissor();
}

// --- Render targets ------------------------------------------------------------------------

void GfxDeviceClient::SetContents(RenderSurfaceBase* surface, uint32_t state)
{
    SetClientContents(surface, state);
}

// Has to run before SetRenderTargets replaces the active slots, because it compares the old
// bindings with the new ones. The comparison goes slot by slot, and a surface whose contents state
// is 0 keeps that state.
void GfxDeviceClient::TrackUnboundSurfaces(RenderSurfaceBase* const* colors, RenderSurfaceBase* depth)
{
    if (!m_TrackSurfaceContents)
        return;
    for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
    {
        RenderSurfaceBase* bound = m_ActiveColor[i];
        if (bound != nullptr && bound != colors[i] && GetContentsState(bound) != 0)
            SetContents(bound, kClientSurfaceContentsUnboundWithContents);
    }
    if (m_ActiveDepth != nullptr && m_ActiveDepth != depth && GetContentsState(m_ActiveDepth) != 0)
        SetContents(m_ActiveDepth, kClientSurfaceContentsUnboundWithContents);
}

void GfxDeviceClient::CheckSurfaceDimensions() const
{
    const RenderSurfaceBase* color = m_ActiveColor[0];
    const RenderSurfaceBase* depth = m_ActiveDepth;
    // Only colour slot 0 is compared with the depth surface. Nothing is checked if either is
    // missing or if the colour surface is a back buffer, and a mismatch is reported without
    // stopping the call.
    if (color == nullptr || color->backBuffer != 0 || depth == nullptr)
        return;
    if (color->width != depth->width || color->height != depth->height)
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
}

// Used on the direct path only: the real device needs its own surfaces, not the client records. A
// slot within the count that has no real surface falls back to the real device's back buffer, and
// so does the depth surface.
GfxRenderTargetSetup GfxDeviceClient::RealSetup(const GfxRenderTargetSetup& setup) const
{
    GfxRenderTargetSetup real = setup;
    // The count is held between 0 and the array size, so a count of -1 reads no slots and an
    // oversized one stops at the last.
    const int32_t count = setup.colorCount < 0 ? 0 : std::min(setup.colorCount, int32_t(kMaxSupportedRenderTargets));
    for (int32_t i = 0; i < count; ++i)
    {
        real.color[i] = RenderSurfaceHandle(ClientRenderSurface::Real(setup.color[i].object));
        if (!real.color[i].IsValid())
            real.color[i] = m_RealDevice->GetBackBufferColorSurface();
    }
    real.depth = RenderSurfaceHandle(ClientRenderSurface::Real(setup.depth.object));
    if (!real.depth.IsValid())
        real.depth = m_RealDevice->GetBackBufferDepthSurface();
    return real;
}

void GfxDeviceClient::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // The array starts out all null, so slots past the count become unbound instead of keeping
    // their earlier surface.
    RenderSurfaceBase* colors[kMaxSupportedRenderTargets] = {};
    const int32_t count = setup.colorCount < 0 ? 0 : std::min(setup.colorCount, int32_t(kMaxSupportedRenderTargets));
    for (int32_t i = 0; i < count; ++i)
        colors[i] = setup.color[i].object;
    TrackUnboundSurfaces(colors, setup.depth.object);
    for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = colors[i];
    m_ActiveColorCount = setup.colorCount;
    m_ActiveDepth = setup.depth.object;
    m_ActiveCubeFace = setup.cubemapFace;
    CheckSurfaceDimensions();
    // The serialized command carries the client's own handles; RealSetup is needed only when the
    // real device is called from here.
    if (Serializing())
        m_Writer.SetRenderTargets(setup);
    else
        m_RealDevice->SetRenderTargets(RealSetup(setup));
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int32_t index) const
{
    // An index outside the array gives an empty handle rather than reading past the end.
    return index >= 0 && index < kMaxSupportedRenderTargets ? RenderSurfaceHandle(m_ActiveColor[index])
                                                           : RenderSurfaceHandle();
}

int32_t GfxDeviceClient::GetActiveRenderTargetWidth() const
{
    const RenderSurfaceBase* color = m_ActiveColor[0];
    if (color == nullptr)
        return 0;
    // A width of 0 in the client record is taken as not known there, and the real surface is asked
    // instead. With no real surface either, the answer is 0.
    if (color->width != 0)
        return color->width;
    const RenderSurfaceBase* real = ClientRenderSurface::Real(color);
    return real != nullptr ? real->width : 0;
}

int32_t GfxDeviceClient::GetActiveRenderTargetHeight() const
{
    const RenderSurfaceBase* color = m_ActiveColor[0];
    if (color == nullptr)
        return 0;
    if (color->height != 0)
        return color->height;
    const RenderSurfaceBase* real = ClientRenderSurface::Real(color);
    return real != nullptr ? real->height : 0;
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (Serializing())
        m_Writer.ResolveColorSurface(source.object, destination.object);
    else
        m_RealDevice->ResolveColorSurface(RenderSurfaceHandle(ClientRenderSurface::Real(source.object)),
                                          RenderSurfaceHandle(ClientRenderSurface::Real(destination.object)));
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (Serializing())
        m_Writer.ResolveDepthIntoTexture(color.object, depth.object);
    else
        m_RealDevice->ResolveDepthIntoTexture(RenderSurfaceHandle(ClientRenderSurface::Real(color.object)),
                                              RenderSurfaceHandle(ClientRenderSurface::Real(depth.object)));
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    if (!surface.IsValid())
        return;
    // This mark is set whether or not contents tracking is switched on, unlike the marks made by
    // Clear and BeforeDrawCall.
    SetContents(surface.object, kClientSurfaceContentsUnknown);
    if (Serializing())
    {
        m_Writer.DiscardContents(surface.object);
        return;
    }
    // The real device gets a local handle by reference, so whatever it does to that handle leaves
    // the caller's one unchanged.
    RenderSurfaceHandle real(ClientRenderSurface::Real(surface.object));
    m_RealDevice->DiscardContents(real);
}

void GfxDeviceClient::ClearActiveSurfaceMarks()
{
    for (RenderSurfaceBase* color : m_ActiveColor)
        SetContents(color, kClientSurfaceContentsUnknown);
    SetContents(m_ActiveDepth, kClientSurfaceContentsUnknown);
}

void GfxDeviceClient::ClearSurfaceMark(RenderSurfaceBase* surface)
{
    SetContents(surface, kClientSurfaceContentsUnknown);
}

// Marks every bound surface as drawn, which is what lets TrackUnboundSurfaces later recognise a
// surface that leaves its slot with contents. Empty slots are passed over by SetContents.
void GfxDeviceClient::BeforeDrawCall()
{
    if (!m_TrackSurfaceContents)
        return;
    for (RenderSurfaceBase* color : m_ActiveColor)
        SetContents(color, kClientSurfaceContentsDrawn);
    SetContents(m_ActiveDepth, kClientSurfaceContentsDrawn);
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (Serializing())
        m_Writer.SetBackBufferColorDepthSurface(color, depth);
    else
        m_RealDevice->SetBackBufferColorDepthSurface(ClientRenderSurface::Real(color), ClientRenderSurface::Real(depth));
    if (color != nullptr)
    {
        CopyRenderSurfaceDesc(m_BackBufferColor.object, color);
        // CopyRenderSurfaceDesc has just overwritten the whole base part, this mark included, so
        // it has to be set again. A null argument leaves the matching back buffer record as it
        // was.
        m_BackBufferColor.object->backBuffer = 1;
    }
    if (depth != nullptr)
    {
        CopyRenderSurfaceDesc(m_BackBufferDepth.object, depth);
        m_BackBufferDepth.object->backBuffer = 1;
    }
}

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool isColor)
{
    ClientRenderSurface* surface = ClientRenderSurface::Allocate(isColor);
    // On this path the record is returned with its real surface still pending, so code that
    // follows must not expect realSurface to be set yet.
    if (Serializing())
        m_Writer.AllocRenderSurface(surface, isColor);
    else
        surface->realSurface = m_RealDevice->AllocRenderSurface(isColor);
    return surface;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // A freed record must not stay bound: later bookkeeping would touch it.
    for (RenderSurfaceBase*& color : m_ActiveColor)
        if (color == surface)
            color = nullptr;
    if (m_ActiveDepth == surface)
        m_ActiveDepth = nullptr;
    if (Serializing())
    {
        // The render thread frees the real record, then this one.
        m_Writer.DeallocRenderSurface(surface);
        return;
    }
    // The real surface has to go first, since the client record is the only place here that knows
    // it. A record without one is simply freed.
    if (RenderSurfaceBase* real = ClientRenderSurface::Real(surface))
        m_RealDevice->DeallocRenderSurface(real);
    ClientRenderSurface::Free(surface);
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
{
    ClientRenderSurface* client = static_cast<ClientRenderSurface*>(surface);
    if (Serializing())
    {
        m_Writer.CreateColorRenderSurfacePlatform(client, format);
        // True means only that the command was written. The creation runs later, and a failure
        // there doesn't come back through this return value.
        return true;
    }
    RenderSurfaceBase* real = client->realSurface;
    if (real == nullptr)
        return false;
    // Brings the real record up to date with the client's before the platform surface is made from
    // it. Only the RenderSurfaceBase part is copied; realSurface belongs to the client type and is
    // not touched.
    std::memcpy(static_cast<void*>(real), static_cast<const RenderSurfaceBase*>(client), sizeof(RenderSurfaceBase));
    const bool created = m_RealDevice->CreateColorRenderSurfacePlatform(real, format);
    if (!created)
    {
        // Both records get the flag, so the client's copy and the real one still agree after a
        // failure.
        real->flags |= kSurfaceCreateNeverUsed;
        client->flags |= kSurfaceCreateNeverUsed;
    }
    return created;
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    ClientRenderSurface* client = static_cast<ClientRenderSurface*>(surface);
    if (Serializing())
    {
        m_Writer.CreateDepthRenderSurfacePlatform(client, depthFormat);
        return true;
    }
    RenderSurfaceBase* real = client->realSurface;
    if (real == nullptr)
        return false;
    // The same copy as for colour surfaces: the base part of the client's record replaces that of
    // the real one before creation.
    std::memcpy(static_cast<void*>(real), static_cast<const RenderSurfaceBase*>(client), sizeof(RenderSurfaceBase));
    const bool created = m_RealDevice->CreateDepthRenderSurfacePlatform(real, depthFormat);
    if (!created)
    {
        real->flags |= kSurfaceCreateNeverUsed;
        client->flags |= kSurfaceCreateNeverUsed;
    }
    return created;
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (Serializing())
        m_Writer.DestroyRenderSurfacePlatform(surface);
    else if (RenderSurfaceBase* real = ClientRenderSurface::Real(surface))
        m_RealDevice->DestroyRenderSurfacePlatform(real);
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // A copy onto itself is skipped as well, because memcpy doesn't allow overlapping ranges.
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    // The whole record but the destination's real surface.
    ClientRenderSurface* to = static_cast<ClientRenderSurface*>(destination);
    const ClientRenderSurface* from = static_cast<const ClientRenderSurface*>(source);
    std::memcpy(static_cast<void*>(to), static_cast<const RenderSurfaceBase*>(from), sizeof(RenderSurfaceBase));
    // The memcpy stops at the end of the base part, so the client's own members are copied by
    // hand, with realSurface left out: two client records sharing one real surface would free it
    // twice.
    to->reserved = from->reserved;
    to->contentsState = from->contentsState;
    if (Serializing())
        m_Writer.CopyRenderSurfaceDesc(destination, source);
    else if (to->realSurface != nullptr && from->realSurface != nullptr)
        m_RealDevice->CopyRenderSurfaceDesc(to->realSurface, from->realSurface);
}

bool GfxDeviceClient::CanCreateRenderTexture(int32_t width, int32_t height, int32_t format) const
{
    // Asks the real device directly, even in threaded mode; without one the base class answers.
    return m_RealDevice != nullptr ? m_RealDevice->CanCreateRenderTexture(width, height, format)
                                   : GfxDevice::CanCreateRenderTexture(width, height, format);
}

void GfxDeviceClient::PrepareRenderSurface(RenderSurfaceBase* surface, int32_t hint, int32_t value)
{
    if (Serializing())
        m_Writer.PrepareRenderSurface(surface, hint, value);
    else
        m_RealDevice->PrepareRenderSurface(ClientRenderSurface::Real(surface), hint, value);
}

void GfxDeviceClient::SetBuiltinParamValues(const BuiltinParamValues& values)
{
    // Passing the client's own values back is a complete no-op, so the bound targets survive that
    // call.
    if (&values == &m_BuiltinParamValues)
        return;
    m_BuiltinParamValues = values;
    // A foreign set of values also makes the client forget its bound targets. No command is
    // written, so this changes the client's records only, and the next TrackUnboundSurfaces finds
    // no earlier surface to mark.
    for (RenderSurfaceBase*& color : m_ActiveColor)
        color = nullptr;
    m_ActiveDepth = nullptr;
    m_ActiveColorCount = 0;
}
