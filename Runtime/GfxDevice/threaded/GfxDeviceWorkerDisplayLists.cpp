// The worker's display-list commands: a call patches the list's bytes with
// the values that follow it and makes the list the current stream; the
// list's last command returns to the stream below.

#include "Runtime/GfxDevice/threaded/GfxDeviceWorkerCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
void CmdCallDisplayList(GfxDeviceWorker& w, GfxCommandReader& in)
{
    ThreadedDisplayList* list = in.Ptr<ThreadedDisplayList*>();
    if (in.IsBroken())
        return;
    if (list == nullptr)
    {
        // The values that follow cannot be counted.
        ErrorString("GfxDeviceWorker: a display list call without a list");
        in.MarkBroken();
        return;
    }
    // Past the last display-list stream the list is skipped, but its
    // values are read all the same: the stream stays in step.
    const bool play = w.GetDisplayListDepth() < w.GetDisplayListCapacity();
    const ParameterPatchList& patches = list->GetPatches();
    for (int32_t kind = 0; kind < ParameterPatchList::kKindCount; ++kind)
    {
        const dynamic_array<ParameterPatch>& records = patches.patches[kind];
        if (records.empty())
            continue;
        const uint32_t size = kDisplayListPatchValueSize[kind];
        const uint8_t* values = static_cast<const uint8_t*>(in.Reserve(uint32_t(records.size()) * size, 1));
        if (values == nullptr)
            return;
        if (!play)
            continue;
        for (const ParameterPatch& patch : records)
        {
            list->PatchValue(kind, patch, values);
            values += size;
        }
    }
    // A call recorded inside a list runs at every replay of that list: the
    // reference the recording took is the outer list's, so each replay
    // takes one of its own for the end command to drop.
    if (w.GetDisplayListDepth() > 0)
        list->AddRef();
    if (!w.PushDisplayList(list))
        list->Release();
}

void CmdEndDisplayList(GfxDeviceWorker& w, GfxCommandReader&)
{
    w.PopDisplayList();
}
}

void RegisterGfxDisplayListCommands(GfxCommandHandler* t)
{
    SetGfxCommandHandler(t, kGfxCmd_CallDisplayList, CmdCallDisplayList);
    SetGfxCommandHandler(t, kGfxCmd_EndDisplayList, CmdEndDisplayList);
}
