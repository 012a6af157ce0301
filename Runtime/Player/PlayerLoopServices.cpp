#include "Runtime/Player/PlayerLoopServices.h"

namespace
{
// Zero-initialised: every entry null at process start.
PlayerGfxDeviceHooks s_GfxDeviceHooks;
PlayerLoopServices s_PlayerLoopServices;
}

PlayerGfxDeviceHooks& GetPlayerGfxDeviceHooks()
{
    return s_GfxDeviceHooks;
}

PlayerLoopServices& GetPlayerLoopServices()
{
    return s_PlayerLoopServices;
}

bool IsGfxDeviceStateUsable()
{
    return s_GfxDeviceHooks.isStateUsable == nullptr || s_GfxDeviceHooks.isStateUsable();
}
