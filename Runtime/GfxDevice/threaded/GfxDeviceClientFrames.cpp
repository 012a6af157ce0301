// The client device: frames and presents, CPU fences, the synchronous
// commands, thread ownership, invalid-state recovery, native pointers,
// statistics, immediate mode, read-back and the operations passed on as
// they are.

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"

namespace
{
// A VR device that paces frames itself (none exists in this engine).
bool VRDevicePacesFrames()
{
    // Any VR device at all counts as pacing frames; BeginFrame then skips its wait and leaves
    // m_PresentPending set.
    return GetVRDevice() != nullptr;
}
}

// --- Frames ----------------------------------------------------------------------------------

bool GfxDeviceClient::HasValidContext() const
{
    // Threaded mode answers true without asking the real device. In direct mode a missing real
    // device counts as no valid context.
    return m_Threaded || (m_RealDevice != nullptr && m_RealDevice->HasValidContext());
}

void GfxDeviceClient::BeginFrame()
{
    // Set in both modes, since EndFrame and HandleInvalidState rely on it to tell whether a frame
    // is open.
    m_InsideFrame = true;
    if (Serializing())
    {
        // This is what keeps the main thread from running ahead: if a present was queued since the
        // last wait, block until the worker reports it. Clearing the flag afterwards lets the next
        // PresentFrameWithInfo flag its present again.
        if (m_PresentPending && !VRDevicePacesFrames() && m_Worker != nullptr)
        {
            m_Worker->WaitForPresent();
            m_PresentPending = false;
        }
        m_Writer.BeginFrame();
    }
    else
        m_RealDevice->BeginFrame();
    if (m_RealDevice != nullptr)
        m_DeviceFlags = m_RealDevice->GetDeviceFlags();
}

void GfxDeviceClient::EndFrame()
{
    // An EndFrame with no open frame is ignored, so a caller may still end a frame that
    // HandleInvalidState has already closed and could not reopen.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (Serializing())
        m_Writer.EndFrame();
    else
        m_RealDevice->EndFrame();
}

void GfxDeviceClient::PresentFrame()
{
    PresentFrameWithInfo(nullptr);
}

void GfxDeviceClient::PresentFrameWithInfo(const GfxPresentInfo* info)
{
    // Once presented, the back buffer can't be relied on to hold its old image, so both surfaces
    // are marked unknown in either mode before the present goes out.
    SetContents(m_BackBufferColor.object, kClientSurfaceContentsUnknown);
    SetContents(m_BackBufferDepth.object, kClientSurfaceContentsUnknown);
    if (!Serializing())
    {
        m_RealDevice->PresentFrameWithInfo(info);
        return;
    }
    // Only the first present since the last wait passes true to the writer. Two presents in a row
    // without a BeginFrame that waits send true, then false, which matches the single
    // WaitForPresent that follows. The frame number sent already includes this present: the first
    // after a count of 7 carries 8.
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentedFrames;
    m_Writer.PresentFrame(!wasPending, m_PresentedFrames, info);
}

bool GfxDeviceClient::IsValidState()
{
    // A missing real device counts as valid. HandleInvalidState depends on this: it returns early
    // in that case and so never reaches its unchecked use of m_RealDevice.
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    if (Seam<GfxDeviceSetupSeams>().activateBackBuffer != nullptr)
        Seam<GfxDeviceSetupSeams>().activateBackBuffer();
    // Remembered here because EndFrame clears m_InsideFrame, and the frame has to be reopened
    // after recovery.
    const bool frameWasOpen = m_InsideFrame;
    if (frameWasOpen)
        EndFrame();
    // The open frame was ended first, so its end command is ahead of the handover in the queue.
    // Recovery then runs on this thread, with the worker no longer owning the real device.
    AcquireThreadOwnership();
    const bool recovered = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    // After a failed recovery the frame stays closed; the caller sees false and may try again
    // later.
    if (frameWasOpen && recovered)
        BeginFrame();
    return recovered;
}

void GfxDeviceClient::InvokeRealDeviceHook()
{
    // The comparison with this stops endless recursion when the client itself is what is
    // registered as the real device.
    if (GfxDevice* real = GetUncheckedRealGfxDevice(); real != nullptr && real != this)
        real->InvokeRealDeviceHook();
}

void GfxDeviceClient::FinishRendering()
{
    if (!SerializingSync())
    {
        m_RealDevice->FinishRendering();
        return;
    }
    // The scope is opened before the command is written and lasts until the function returns, so
    // it also covers the wait. The other synchronous commands follow the same pattern.
    RingWriterScope ring(*this);
    m_Writer.FinishRendering();
    WaitForWorker();
}

void ClearPendingTextureReleases()
{
    // Only threaded mode can have releases still queued behind the worker; FinishRendering waits
    // until it has caught up.
    if (IsGfxDevice() && GetGfxThreadingMode() == kGfxThreadingModeThreaded)
        GetGfxDevice().FinishRendering();
}

// --- CPU fences ------------------------------------------------------------------------------

uint32_t GfxDeviceClient::InsertCPUFence()
{
    // Zero stands for "no fence" when there is no worker, and WaitOnCPUFence returns at once in
    // that mode. Otherwise each inserted command raises the counter by one, so with m_CPUFence at
    // 5 this returns 6.
    if (!m_Threaded || m_Worker == nullptr)
        return 0;
    m_Writer.InsertCPUFence();
    return ++m_CPUFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    // Foretells the number the next InsertCPUFence will return, without inserting anything.
    // Waiting on it before that insert is refused.
    return m_Threaded && m_Worker != nullptr ? m_CPUFence + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    // The check below takes the difference as signed, so it survives the counter wrapping. With
    // m_CPUFence at 2, fence 0xFFFFFFFE gives -4 and is accepted as older, while fence 3 gives 1
    // and is refused. A fence more than 2^31 behind also comes out positive and is refused.
    if (!m_Threaded || m_Worker == nullptr)
        return;
    // A fence not inserted yet would never pass: refuse it before sleeping.
    if (int32_t(fence - m_CPUFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitOnCPUFence(fence);
}

// --- Thread ownership --------------------------------------------------------------------------

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded || m_RealDevice == nullptr)
        return;
    // Calls nest: only the outermost acquire does the handover, and each one needs its own
    // ReleaseThreadOwnership.
    if (m_OwnershipDepth++ != 0)
        return;
    // The handover must go into the main context's stream even while a display list is being
    // recorded; otherwise it would end up in the list and the wait below would not cover it. The
    // writer is then pointed back at the current stream.
    m_Writer.SetStream(&m_Contexts[0].stream);
    m_Writer.AcquireThreadOwnership();
    m_Writer.SetStream(m_CurrentStream);
    // The worker has to have processed its side of the handover before this thread takes the real
    // device, or both could hold it at once.
    WaitForWorker();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    m_Serialize = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    // A release without a matching acquire is ignored, which keeps the depth from going below
    // zero.
    if (!m_Threaded || m_RealDevice == nullptr || m_OwnershipDepth == 0)
        return;
    if (--m_OwnershipDepth != 0)
        return;
    // The reverse order of the acquire: this thread lets go first, and only then is the worker
    // told to take the device back. The final wait makes sure it has done so before the caller
    // goes on.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    m_Writer.SetStream(&m_Contexts[0].stream);
    m_Writer.ReleaseThreadOwnership();
    m_Writer.SetStream(m_CurrentStream);
    WaitForWorker();
}

void* GfxDeviceClient::GetNativeDevicePointer()
{
    if (m_RealDevice == nullptr)
        return nullptr;
    // The real device is asked directly on this thread, so ownership is borrowed around the call.
    // In threaded mode that waits for the worker twice, which makes this costly to call often; in
    // direct mode both calls do nothing.
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeDevicePointer();
    ReleaseThreadOwnership();
    return native;
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (m_RealDevice == nullptr)
        return 0;
    AcquireThreadOwnership();
    const intptr_t native = m_RealDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return native;
}

// --- Statistics --------------------------------------------------------------------------------

void GfxDeviceClient::ResetFrameStats()
{
    // This record holds only what this thread counts itself (set-pass
    // calls, procedural draws, batching, its frame time): the real device
    // counts the draws and adds these at the frame's end.
    m_Stats.ResetFrame();
    if (Serializing())
        m_Writer.ResetFrameStats();
    else
        m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    SetContents(m_BackBufferColor.object, kClientSurfaceContentsUnknown);
    SetContents(m_BackBufferDepth.object, kClientSurfaceContentsUnknown);
    m_Stats.BeginTiming();
    if (Serializing())
    {
        // Cleared at the start of the frame so that EndFrameStats subtracts only the stalls of
        // this frame.
        m_CurrentStream->ResetWriterStallTime();
        m_Writer.BeginFrameStats();
    }
    else
        m_RealDevice->BeginFrameStats();
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndTiming();
    if (Serializing())
    {
        // Time slept waiting for ring space is not the main thread's work.
        GfxDrawStats& stats = m_Stats.GetDrawStats();
        // For example, a measured render time of 16 with 4 spent stalled is sent on as 12, in the
        // same unit.
        stats.renderTime = float(double(stats.renderTime) - m_CurrentStream->GetWriterStallTime());
        // The frame's totals exist once the render thread ends it:
        // PostFrameStats brings them back.
        m_Writer.EndFrameStats(m_Stats.GetDrawStats());
        return;
    }
    // The client's counts must be added before the real device ends its frame, so that the
    // last-frame record read afterwards includes them.
    m_RealDevice->GetFrameStats().GetDrawStats().AddCounts(m_Stats.GetDrawStats());
    m_RealDevice->EndFrameStats();
    m_LastFrameStats = m_RealDevice->GetLastFrameStats();
}

void GfxDeviceClient::SaveFrameStats()
{
    // There is one saved slot, so a second save overwrites the first. Client and real device save
    // together, since each holds part of the counts and RestoreFrameStats puts both back.
    m_SavedStats.GetDrawStats() = m_Stats.GetDrawStats();
    if (Serializing())
        m_Writer.SaveFrameStats();
    else
        m_RealDevice->SaveFrameStats();
}

void GfxDeviceClient::RestoreFrameStats()
{
    m_Stats.GetDrawStats() = m_SavedStats.GetDrawStats();
    if (Serializing())
        m_Writer.RestoreFrameStats();
    else
        m_RealDevice->RestoreFrameStats();
}

void GfxDeviceClient::PostFrameStats()
{
    if (m_RealDevice == nullptr)
        return;
    if (!m_Threaded || m_Worker == nullptr)
    {
        m_LastFrameStats = m_RealDevice->GetLastFrameStats();
        return;
    }
    // The render thread's snapshot of the last frame it ended (the frame
    // totals, as the direct device's own last frame), then a new snapshot
    // asked for when it gets there.
    GfxDeviceStats snapshot;
    // The snapshot is read before the new one is requested, so the figures lag behind the main
    // thread instead of making it wait for the render thread to finish the frame.
    m_Worker->GetStats(snapshot);
    m_LastFrameStats = snapshot.GetDrawStats();
    m_Writer.PostFrameStats();
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    if (Serializing())
        m_Writer.SetGlobalDepthBias(bias, slopeBias);
    else
        m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
}

void GfxDeviceClient::ResetAfterContextLoss()
{
    if (m_RealDevice == nullptr)
        return;
    AcquireThreadOwnership();
    m_RealDevice->ResetAfterContextLoss();
    ReleaseThreadOwnership();
}

void GfxDeviceClient::FlushCommands()
{
    // Signals the main context's stream, not the current one, so a list being recorded is left
    // alone. There is no wait here: on return the commands may not have run yet, unlike after
    // FinishRendering.
    if (m_Threaded)
        m_Contexts[0].stream.SendWriteSignal();
}

// --- Passed on as they are -----------------------------------------------------------------------

int32_t GfxDeviceClient::GetDefaultRenderTextureFormat() const
{
    // Without a real device the base class supplies the default, so the caller gets an answer
    // either way.
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRenderTextureFormat()
                                   : GfxDevice::GetDefaultRenderTextureFormat();
}

int32_t GfxDeviceClient::GetDefaultHDRRenderTextureFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRenderTextureFormat()
                                   : GfxDevice::GetDefaultHDRRenderTextureFormat();
}

bool GfxDeviceClient::QueryReady()
{
    return m_RealDevice == nullptr || m_RealDevice->QueryReady();
}

void GfxDeviceClient::IssueRenderingPluginsEvent(int32_t eventID)
{
    if (Serializing())
        m_Writer.IssueRenderingPluginsEvent(eventID);
    else
        m_RealDevice->IssueRenderingPluginsEvent(eventID);
}

void GfxDeviceClient::IssuePluginEventWithCallback(GfxPluginRenderingEvent callback, int32_t eventID)
{
    // When serialized, the callback is only queued here, so the function must stay loaded until
    // the worker has reached the command.
    if (Serializing())
        m_Writer.IssuePluginEventWithCallback(callback, eventID);
    else
        m_RealDevice->IssuePluginEventWithCallback(callback, eventID);
}

void GfxDeviceClient::SetStereoTarget(int32_t eye)
{
    if (Serializing())
        m_Writer.SetStereoTarget(eye);
    else
        m_RealDevice->SetStereoTarget(eye);
}

void GfxDeviceClient::VRDeviceEventA(int32_t value)
{
    if (Serializing())
        m_Writer.VRDeviceEventA(value);
    else
        m_RealDevice->VRDeviceEventA(value);
}

void GfxDeviceClient::VRDeviceEventB(int32_t value)
{
    if (Serializing())
        m_Writer.VRDeviceEventB(value);
    else
        m_RealDevice->VRDeviceEventB(value);
}

void GfxDeviceClient::VRDeviceEventC(int32_t value)
{
    if (Serializing())
        m_Writer.VRDeviceEventC(value);
    else
        m_RealDevice->VRDeviceEventC(value);
}

bool GfxDeviceClient::SetActiveDisplay(uint32_t displayIndex)
{
    if (Serializing())
        return m_Writer.SetActiveDisplay(displayIndex);
    return m_RealDevice->SetActiveDisplay(displayIndex);
}

void GfxDeviceClient::AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB)
{
    if (Serializing())
        m_Writer.AsyncResourceUpload(timeSliceMS, bufferSizeMB);
    else
        m_RealDevice->AsyncResourceUpload(timeSliceMS, bufferSizeMB);
}

void GfxDeviceClient::SyncAsyncResourceUpload(void* request, uint32_t completionCountSeen, int32_t bufferSizeMB)
{
    if (Serializing())
        m_Writer.SyncAsyncResourceUpload(request, completionCountSeen, bufferSizeMB);
    else
        m_RealDevice->SyncAsyncResourceUpload(request, completionCountSeen, bufferSizeMB);
}

void GfxDeviceClient::SetActiveContext(void* context)
{
    if (!SerializingSync())
    {
        m_RealDevice->SetActiveContext(context);
        return;
    }
    RingWriterScope ring(*this);
    m_Writer.SetActiveContext(context);
    // The wait means the context switch has been carried out by the time the caller continues.
    WaitForWorker();
}

// --- Immediate mode and read-back -----------------------------------------------------------------

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (Serializing())
        m_Writer.ImmediateVertex(x, y, z);
    else
        m_RealDevice->ImmediateVertex(x, y, z);
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (Serializing())
        m_Writer.ImmediateNormal(x, y, z);
    else
        m_RealDevice->ImmediateNormal(x, y, z);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (Serializing())
        m_Writer.ImmediateColor(r, g, b, a);
    else
        m_RealDevice->ImmediateColor(r, g, b, a);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (Serializing())
        m_Writer.ImmediateTexCoordAll(x, y, z);
    else
        m_RealDevice->ImmediateTexCoordAll(x, y, z);
}

void GfxDeviceClient::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    if (Serializing())
        m_Writer.ImmediateTexCoord(unit, x, y, z);
    else
        m_RealDevice->ImmediateTexCoord(unit, x, y, z);
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings)
{
    if (Serializing())
        m_Writer.ImmediateBegin(topology, bindings);
    else
        m_RealDevice->ImmediateBegin(topology, bindings);
}

void GfxDeviceClient::ImmediateEnd()
{
    // The vertices become a draw only here, so the work due before any draw call belongs in this
    // method and not in ImmediateBegin. It runs ahead of the end command in both modes.
    BeforeDrawCall();
    if (Serializing())
        m_Writer.ImmediateEnd();
    else
        m_RealDevice->ImmediateEnd();
}

bool GfxDeviceClient::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32)
{
    if (!SerializingSync())
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    // The worker gets the address of this local and of the caller's pixel buffer. The wait must
    // therefore come before the return, or the worker would write into a dead stack frame.
    bool result = false;
    RingWriterScope ring(*this);
    m_Writer.CaptureScreenshot(left, bottom, width, height, rgba32, &result);
    WaitForWorker();
    return result;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width,
                                    int32_t height, int32_t destX, int32_t destY)
{
    if (!SerializingSync())
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    bool result = false;
    RingWriterScope ring(*this);
    // The image is passed by address, not copied, so it too must outlive the command; the wait
    // below guarantees that.
    m_Writer.ReadbackImage(&image, left, bottom, width, height, destX, destY, &result);
    WaitForWorker();
    return result;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x,
                                            int32_t y, int32_t width, int32_t height)
{
    // The stream carries the client's own surface objects. The direct path has to swap them for
    // the real device's surfaces itself.
    if (Serializing())
        m_Writer.GrabIntoRenderTexture(color.object, depth.object, x, y, width, height);
    else
        m_RealDevice->GrabIntoRenderTexture(RenderSurfaceHandle(ClientRenderSurface::Real(color.object)),
                                            RenderSurfaceHandle(ClientRenderSurface::Real(depth.object)), x, y, width,
                                            height);
}

// --- Display lists ------------------------------------------------------------------------------

bool GfxDeviceClient::BeginRecording()
{
    // Recordings do not nest: the depth is only ever 0 or 1 here, and a refused second begin
    // leaves the running one untouched.
    if (m_RecordingDepth != 0)
    {
        ErrorString("GfxDeviceClient: a display list is being recorded already; end it before beginning the next");
        return false;
    }
    m_RecordingDepth = 1;
    DisplayListContext& recording = m_Contexts[1];
    // The recording starts from the main context's stage flags, while its shader, stencil and
    // failure state start afresh.
    std::memcpy(recording.stageActive, m_Contexts[0].stageActive, sizeof(recording.stageActive));
    recording.shadersSet = false;
    recording.stencilRefBits = 0;
    recording.failed = false;
    // Context, stream and writer target must change together, or state would be tracked in one
    // context while commands land in the other's stream.
    m_CurrentContext = &recording;
    m_CurrentStream = &recording.stream;
    m_Writer.SetStream(m_CurrentStream);
    // Forced on even in direct mode or while this thread owns the real device, because commands
    // must be written to the recording instead of being executed.
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outList, const ShaderPropertySheet* properties)
{
    // Cleared first, so each failing return leaves the caller with a null list.
    if (outList != nullptr)
        *outList = nullptr;
    if (m_RecordingDepth == 0)
    {
        ErrorString("GfxDeviceClient: EndRecording without BeginRecording");
        return false;
    }
    DisplayListContext& recording = m_Contexts[1];
    // The end marker has to be in the stream before its buffer and size are read to create the
    // list.
    m_Writer.EndDisplayList();
    // The failure flag, like the buffer the list is created from, must be read before Reset clears
    // the recording context.
    const bool failed = recording.failed;
    ThreadedDisplayList* list = ThreadedDisplayList::Create(*this, recording.stream.GetBuffer(),
                                                            recording.stream.GetCurrentSize(), recording);
    recording.Reset();
    m_RecordingDepth = 0;
    // Undoes the forced serializing of BeginRecording. Threaded with ownership depth 0 gives true;
    // depth 1, or direct mode, gives false.
    m_Serialize = m_Threaded && m_OwnershipDepth == 0;
    // The main context is back in place before the list is called, so the call is issued there and
    // not into the recording that has just ended.
    m_CurrentContext = &m_Contexts[0];
    m_CurrentStream = &m_Contexts[0].stream;
    m_Writer.SetStream(m_CurrentStream);

    // What was recorded runs once in any case.
    list->Call(properties);
    // False does not mean that nothing was drawn: the list has already been called. It only means
    // no list is handed out, so the reference is dropped here.
    if (failed || outList == nullptr)
    {
        list->Release();
        return false;
    }
    *outList = list;
    // On success nothing is released here; the caller now holds the list and has to release it.
    return true;
}

void GfxDeviceClient::SetRecordedStageFlags(const bool* stageActive)
{
    // Writes to whichever context is current, so flags set during a recording do not reach the
    // main context. The caller's array must be at least as large as the context's, since the copy
    // length comes from the latter.
    std::memcpy(m_CurrentContext->stageActive, stageActive, sizeof(m_CurrentContext->stageActive));
}
