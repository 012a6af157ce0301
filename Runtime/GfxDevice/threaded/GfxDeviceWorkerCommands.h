#pragma once
// The worker's command handlers, one per handled identifier, grouped by
// file; each reads its command's fields (GfxCommandRecords.h) and calls the
// real device. Internal to the worker.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"

typedef void (*GfxCommandHandler)(GfxDeviceWorker& worker, GfxCommandReader& in);

// table: kGfxCommandCount entries, indexed by identifier - kGfxCmd_First.
void RegisterGfxStateCommands(GfxCommandHandler* table);
void RegisterGfxResourceCommands(GfxCommandHandler* table);
void RegisterGfxFrameCommands(GfxCommandHandler* table);
void RegisterGfxDisplayListCommands(GfxCommandHandler* table);

inline void SetGfxCommandHandler(GfxCommandHandler* table, GfxCommand id, GfxCommandHandler handler)
{
    table[id - kGfxCmd_First] = handler;
}

inline GfxThreadableDevice& RealDevice(GfxDeviceWorker& worker)
{
    return *worker.GetRealDevice();
}
