#pragma once
// The graphics layer's resource-release list: functions that drop what
// their owners hold in device buffers (canvas batches, camera intermediate
// renderers), so that those owners rebuild them on next use. Owners register
// at their start-up and unregister at their clean-up; the device layer
// decides when the list runs.
//
// Main thread only, like the registration of every CallbackArray.

#include "Runtime/Utilities/CallbackArray.h"

typedef void (*GfxResourceReleaseCallback)();

CallbackArray<GfxResourceReleaseCallback>& GetGfxResourceReleaseCallbacks();
