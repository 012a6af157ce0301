/*
 * Fills function slots of the engine and the player loop with small adapters onto the screen
 * manager. Each adapter looks the manager up when called and keeps no pointer, so managers can
 * come and go while the slots stay set; with no manager, it does nothing. Uninstalling nulls the
 * same slots that installing sets, so a slot added to one function belongs in the other too.
 */
#include "Classes/Tavix/ScreenManagerEntries.h"

#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/ScreenManager/ScreenManager.h"

namespace
{
void ApplyPendingResolution()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ApplyRequestedResolution();
}

bool GetScreenSize(float& width, float& height)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // Neither output is written on false, so the caller's own values stand.
    if (screen == nullptr)
        return false;
    width = float(screen->GetWidth());
    height = float(screen->GetHeight());
    return true;
}

void SetMouseInWindow(bool inside)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorInsideWindow(inside);
}

void ResetCursorState()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetLockCursor(false);
}
} // namespace

void InstallScreenManagerEntries(ScreenManager* (*factory)())
{
    SetScreenManagerFactory(factory);
    EngineServices& engine = Seam<EngineServices>();
    engine.createScreenManager = &InitScreenManager;
    engine.releaseScreenManager = &ReleaseScreenManager;
    engine.resetCursorState = &ResetCursorState;
    PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    loop.applyPendingResolution = &ApplyPendingResolution;
    loop.getScreenSize = &GetScreenSize;
    loop.setMouseInWindow = &SetMouseInWindow;
}

void UninstallScreenManagerEntries()
{
    SetScreenManagerFactory(nullptr);
    EngineServices& engine = Seam<EngineServices>();
    engine.createScreenManager = nullptr;
    engine.releaseScreenManager = nullptr;
    engine.resetCursorState = nullptr;
    PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    loop.applyPendingResolution = nullptr;
    loop.getScreenSize = nullptr;
    loop.setMouseInWindow = nullptr;
}
