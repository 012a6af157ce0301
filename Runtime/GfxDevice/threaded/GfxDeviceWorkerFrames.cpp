// The worker's handlers for frames, presents, synchronisation, statistics,
// immediate mode, read-back and the remaining pass-through operations.

#include "Runtime/GfxDevice/threaded/GfxDeviceWorkerCommands.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
void CmdBeginFrame(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).BeginFrame();
}

void CmdEndFrame(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).EndFrame();
}

// The command is one 64-bit field, followed by a region record only when bit 0 of hasRegion is
// set. The reader has to take the region on exactly that condition, or the next command would be
// read from the wrong place.
void CmdPresentFrame(GfxDeviceWorker& w, GfxCommandReader& in)
{
    const uint64_t bits = in.Q64();
    GfxCmdPresentField field;
    // The field is copied out of the 64-bit value byte by byte, which avoids reading an integer
    // through a pointer of another type.
    std::memcpy(&field, &bits, sizeof(field));
    GfxPresentInfo info;
    const bool hasRegion = (field.hasRegion & 1) != 0;
    if (hasRegion)
    {
        GfxCmdPresentRegion region{};
        in.Rec(region);
        std::memcpy(static_cast<void*>(&info), region.bytes, sizeof(info));
    }
    // The info lives on this stack frame, so the pointer is good only for the length of the call.
    // Without a region the device gets null rather than an unfilled info.
    RealDevice(w).PresentFrameWithInfo(hasRegion ? &info : nullptr);
    // The signal comes after the present call has returned, so a thread woken by it finds this
    // present already handed to the device.
    if (field.signal != 0)
        w.SignalPresent();
}

// The answer goes straight into the client's byte, as 1 or 0, and no reply is signalled here. The
// byte must therefore stay alive until this command has run. With a null pointer the device is
// still asked and the answer is dropped.
void CmdHandleInvalidState(GfxDeviceWorker& w, GfxCommandReader& in)
{
    uint8_t* result = in.Ptr<uint8_t*>();
    const bool valid = RealDevice(w).HandleInvalidState();
    if (result != nullptr)
        *result = valid ? 1 : 0;
}

// The reply is sent only once FinishRendering has returned, so the waiting client knows that every
// command before this one has been run and the device call is over.
void CmdFinishRendering(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).FinishRendering();
    // The writer waits for this reply: give its space back first.
    in.Release();
    w.SignalReply();
}

// Does no device work: reaching the command is the whole point. The stream space goes back before
// the fence completes, the same order the replying commands use, so whoever the fence wakes finds
// that space free.
void CmdInsertCPUFence(GfxDeviceWorker& w, GfxCommandReader& in)
{
    in.Release();
    w.CompleteFence();
}

void CmdSetActiveContext(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The pointer is read from the stream as the call's argument, which is why the Release has to
    // stay below this line.
    RealDevice(w).SetActiveContext(in.Ptr<void*>());
    // The writer waits for this reply: give its space back first.
    in.Release();
    w.SignalReply();
}

void CmdQuit(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The quit flag is set before the reply, so it is already in place when the waiting client
    // wakes.
    w.SetQuit();
    // The writer waits for this reply: give its space back first.
    in.Release();
    w.SignalReply();
}

// The client gives the device back: this thread takes it.
void CmdReleaseThreadOwnership(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The device is taken, then the thread's ownership is recorded, then the worker's own flag is
    // raised. All three are done before the reply, so the client does not go on while ownership is
    // half handed over.
    RealDevice(w).AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    w.SetOwnsDevice(true);
    // The writer waits for this reply: give its space back first.
    in.Release();
    w.SignalReply();
}

// The client borrows the device: this thread lets it go.
void CmdAcquireThreadOwnership(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The device must be let go before the reply, since the client is waiting to use it on its own
    // thread and may do so as soon as it wakes.
    RealDevice(w).ReleaseThreadOwnership();
    w.SetOwnsDevice(false);
    // The writer waits for this reply: give its space back first.
    in.Release();
    w.SignalReply();
}

void CmdResetFrameStats(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).ResetFrameStats();
}

void CmdBeginFrameStats(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).BeginFrameStats();
    // Clearing the stall time here makes CmdEndFrameStats subtract only the waits that fell
    // between the two commands, not those of earlier frames.
    in.GetStream().ResetReaderStallTime();
}

void CmdEndFrameStats(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The frame is what both threads counted: the client's thread its
    // set-pass calls, procedural draws and batching, this one the draws.
    GfxDrawStats clientCounts;
    // If the client's counts cannot be read, the handler stops before it touches the statistics.
    if (!in.Rec8(clientCounts))
        return;
    // This is a reference into the device's own frame statistics, so the two changes below must
    // come before EndFrameStats closes them. As an example, a stall time of 5 against a render
    // time of 16 leaves 11.
    GfxDrawStats& stats = RealDevice(w).GetFrameStats().GetDrawStats();
    stats.AddCounts(clientCounts);
    // The time this thread slept waiting for commands is not rendering.
    stats.renderTime -= float(in.GetStream().GetReaderStallTime());
    RealDevice(w).EndFrameStats();
}

void CmdSaveFrameStats(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).SaveFrameStats();
}

void CmdRestoreFrameStats(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).RestoreFrameStats();
}

// Unlike its neighbours this one calls the worker, not the device: the worker takes a snapshot of
// the statistics. The values captured are those the earlier commands in the stream have left
// behind.
void CmdPostFrameStats(GfxDeviceWorker& w, GfxCommandReader&)
{
    w.SnapshotStats();
}

void CmdSetDynamicVBOFrameIndex(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetDynamicVBOFrameIndex(in.U32());
}

void CmdSetActiveDisplay(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetActiveDisplay(in.U32());
}

void CmdAsyncResourceUpload(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The fields are read into locals first because C++ does not fix the order in which call
    // arguments are evaluated; two reads inside the call could swap the values.
    const int32_t timeSlice = in.I32();
    const int32_t bufferSize = in.I32();
    RealDevice(w).AsyncResourceUpload(timeSlice, bufferSize);
}

void CmdSyncAsyncResourceUpload(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The first word is read and dropped, but it has to be consumed for the fields after it to be
    // found. Of the pair that follows, the first value is a pointer and the second a number cut to
    // 32 bits.
    in.U32();
    GfxCmdTwoPointers values{};
    in.Rec8(values);
    const int32_t bufferSize = in.I32();
    RealDevice(w).SyncAsyncResourceUpload(GfxCmdPointer<void*>(values.first), uint32_t(values.second), bufferSize);
}

void CmdSetStereoTarget(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).SetStereoTarget(in.I32());
}

void CmdVRDeviceEventA(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).VRDeviceEventA(in.I32());
}

void CmdVRDeviceEventB(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).VRDeviceEventB(in.I32());
}

void CmdVRDeviceEventC(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).VRDeviceEventC(in.I32());
}

void CmdIssueRenderingPluginsEvent(GfxDeviceWorker& w, GfxCommandReader& in)
{
    RealDevice(w).IssueRenderingPluginsEvent(in.I32());
}

void CmdIssuePluginEventWithCallback(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The function's address travels as 64 bits and is narrowed to the platform's pointer size
    // before the cast. It is used when the command runs, not when it is recorded, so the function
    // has to stay loaded until then.
    GfxPluginRenderingEvent callback = reinterpret_cast<GfxPluginRenderingEvent>(uintptr_t(in.Ptr64()));
    const int32_t eventID = in.I32();
    RealDevice(w).IssuePluginEventWithCallback(callback, eventID);
}

void CmdStreamSwitch(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // Later commands are read from the new stream. A null pointer leaves the current stream in
    // place.
    if (ThreadedStreamBuffer* stream = in.Ptr<ThreadedStreamBuffer*>())
        w.SetCurrentStream(stream);
}

// --- Immediate mode and read-back ---

void CmdImmediateVertex(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The array starts at zero, so the device is not given indeterminate values if the record
    // cannot be read. The handlers below start their values the same way.
    float v[3] = {};
    in.Rec(v);
    RealDevice(w).ImmediateVertex(v[0], v[1], v[2]);
}

void CmdImmediateNormal(GfxDeviceWorker& w, GfxCommandReader& in)
{
    float v[3] = {};
    in.Rec(v);
    RealDevice(w).ImmediateNormal(v[0], v[1], v[2]);
}

void CmdImmediateColor(GfxDeviceWorker& w, GfxCommandReader& in)
{
    float v[4] = {};
    in.Rec(v);
    RealDevice(w).ImmediateColor(v[0], v[1], v[2], v[3]);
}

void CmdImmediateTexCoordAll(GfxDeviceWorker& w, GfxCommandReader& in)
{
    float v[3] = {};
    in.Rec(v);
    RealDevice(w).ImmediateTexCoordAll(v[0], v[1], v[2]);
}

void CmdImmediateTexCoord(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdTexCoordRecord r{};
    in.Rec(r);
    RealDevice(w).ImmediateTexCoord(int32_t(r.unit), r.x, r.y, r.z);
}

void CmdImmediateBegin(GfxDeviceWorker& w, GfxCommandReader& in)
{
    // The low 32 bits hold the topology and bit 32 says whether channel bindings follow. For
    // example 0x0000000100000004 means topology value 4 with bindings, while 0x0000000000000004
    // means the same topology and no further data.
    const uint64_t field = in.Q64();
    const bool hasBindings = ((field >> 32) & 1) != 0;
    VertexChannelBindings bindings;
    if (hasBindings)
        in.Rec(bindings);
    RealDevice(w).ImmediateBegin(GfxPrimitiveType(int32_t(uint32_t(field))), hasBindings ? &bindings : nullptr);
}

void CmdImmediateEnd(GfxDeviceWorker& w, GfxCommandReader&)
{
    RealDevice(w).ImmediateEnd();
}

void CmdCaptureScreenshot(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdScreenshotRecord r{};
    in.Rec8(r);
    // The device writes the pixels directly into the client's memory. That works because the
    // client is blocked on the reply, and it is why both the pixels and the result must be written
    // before SignalReply.
    const bool captured = RealDevice(w).CaptureScreenshot(r.left, r.bottom, r.width, r.height,
                                                          GfxCmdPointer<uint8_t*>(r.destination));
    if (bool* result = GfxCmdPointer<bool*>(r.result))
        *result = captured;
    // The writer waits for this reply: give its space back first.
    in.Release();
    w.SignalReply();
}

void CmdReadbackImage(GfxDeviceWorker& w, GfxCommandReader& in)
{
    GfxCmdReadbackRecord r{};
    in.Rec8(r);
    // A null image counts as a failed read. The handler still falls through to the reply, because
    // returning early would leave the client waiting.
    bool read = false;
    if (ImageReference* image = GfxCmdPointer<ImageReference*>(r.image))
        read = RealDevice(w).ReadbackImage(*image, r.left, r.bottom, r.width, r.height, r.destX, r.destY);
    if (bool* result = GfxCmdPointer<bool*>(r.result))
        *result = read;
    // The writer waits for this reply: give its space back first.
    in.Release();
    w.SignalReply();
}
}

// Handlers are reached only through this table, so a new command needs its entry here as well as
// its function. Each handler must read the fields in the order and sizes in which the client wrote
// them.
void RegisterGfxFrameCommands(GfxCommandHandler* t)
{
    SetGfxCommandHandler(t, kGfxCmd_BeginFrame, CmdBeginFrame);
    SetGfxCommandHandler(t, kGfxCmd_EndFrame, CmdEndFrame);
    SetGfxCommandHandler(t, kGfxCmd_PresentFrame, CmdPresentFrame);
    SetGfxCommandHandler(t, kGfxCmd_HandleInvalidState, CmdHandleInvalidState);
    SetGfxCommandHandler(t, kGfxCmd_FinishRendering, CmdFinishRendering);
    SetGfxCommandHandler(t, kGfxCmd_InsertCPUFence, CmdInsertCPUFence);
    SetGfxCommandHandler(t, kGfxCmd_SetActiveContext, CmdSetActiveContext);
    SetGfxCommandHandler(t, kGfxCmd_Quit, CmdQuit);
    SetGfxCommandHandler(t, kGfxCmd_ReleaseThreadOwnership, CmdReleaseThreadOwnership);
    SetGfxCommandHandler(t, kGfxCmd_AcquireThreadOwnership, CmdAcquireThreadOwnership);
    SetGfxCommandHandler(t, kGfxCmd_ResetFrameStats, CmdResetFrameStats);
    SetGfxCommandHandler(t, kGfxCmd_BeginFrameStats, CmdBeginFrameStats);
    SetGfxCommandHandler(t, kGfxCmd_EndFrameStats, CmdEndFrameStats);
    SetGfxCommandHandler(t, kGfxCmd_SaveFrameStats, CmdSaveFrameStats);
    SetGfxCommandHandler(t, kGfxCmd_RestoreFrameStats, CmdRestoreFrameStats);
    SetGfxCommandHandler(t, kGfxCmd_PostFrameStats, CmdPostFrameStats);
    SetGfxCommandHandler(t, kGfxCmd_SetDynamicVBOFrameIndex, CmdSetDynamicVBOFrameIndex);
    SetGfxCommandHandler(t, kGfxCmd_SetActiveDisplay, CmdSetActiveDisplay);
    SetGfxCommandHandler(t, kGfxCmd_AsyncResourceUpload, CmdAsyncResourceUpload);
    SetGfxCommandHandler(t, kGfxCmd_SyncAsyncResourceUpload, CmdSyncAsyncResourceUpload);
    SetGfxCommandHandler(t, kGfxCmd_SetStereoTarget, CmdSetStereoTarget);
    SetGfxCommandHandler(t, kGfxCmd_VRDeviceEventA, CmdVRDeviceEventA);
    SetGfxCommandHandler(t, kGfxCmd_VRDeviceEventB, CmdVRDeviceEventB);
    SetGfxCommandHandler(t, kGfxCmd_VRDeviceEventC, CmdVRDeviceEventC);
    SetGfxCommandHandler(t, kGfxCmd_IssueRenderingPluginsEvent, CmdIssueRenderingPluginsEvent);
    SetGfxCommandHandler(t, kGfxCmd_IssuePluginEventWithCallback, CmdIssuePluginEventWithCallback);
    SetGfxCommandHandler(t, kGfxCmd_StreamSwitch, CmdStreamSwitch);
    SetGfxCommandHandler(t, kGfxCmd_ImmediateVertex, CmdImmediateVertex);
    SetGfxCommandHandler(t, kGfxCmd_ImmediateNormal, CmdImmediateNormal);
    SetGfxCommandHandler(t, kGfxCmd_ImmediateColor, CmdImmediateColor);
    SetGfxCommandHandler(t, kGfxCmd_ImmediateTexCoordAll, CmdImmediateTexCoordAll);
    SetGfxCommandHandler(t, kGfxCmd_ImmediateTexCoord, CmdImmediateTexCoord);
    SetGfxCommandHandler(t, kGfxCmd_ImmediateBegin, CmdImmediateBegin);
    SetGfxCommandHandler(t, kGfxCmd_ImmediateEnd, CmdImmediateEnd);
    SetGfxCommandHandler(t, kGfxCmd_CaptureScreenshot, CmdCaptureScreenshot);
    SetGfxCommandHandler(t, kGfxCmd_ReadbackImage, CmdReadbackImage);
}
