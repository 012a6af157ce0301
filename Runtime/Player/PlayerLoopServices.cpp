/*
 * Asks the device hook afresh on each call and caches nothing, so the answer can change within one
 * frame.
 */
#include "Runtime/Player/PlayerLoopServices.h"

bool IsGfxDeviceStateUsable()
{
    const PlayerGfxDeviceHooks& device = Seam<PlayerGfxDeviceHooks>();
    return device.isStateUsable == nullptr || device.isStateUsable();
}
