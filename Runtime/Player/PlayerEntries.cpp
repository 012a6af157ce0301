#include "Runtime/Player/PlayerEntries.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/PlayerGfxDevice.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
void (*s_GfxDeviceStartHook)() = nullptr;
}

void SetGfxDeviceStartHook(void (*hook)())
{
    s_GfxDeviceStartHook = hook;
}

void TavixInitRuntime(int32_t argc, const char* const* argv)
{
    InitializeRuntime();
    ParseCommandLine(argc, argv);
}

bool TavixInitApplication(const char* dataFolder, const char* applicationFolder)
{
    if (!PlayerInitEngineNoGraphics(dataFolder, applicationFolder))
        return false;
    // The orientations the player settings allow, and the one to start in
    // (setting 4: automatic rotation).
    ScreenManager* screen = GetScreenManagerPtr();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen != nullptr && settings != nullptr)
    {
        screen->EnableOrientationsFromPlayerSettings();
        if (settings->defaultScreenOrientation == 4)
            screen->RequestOrientation(kAutoRotation);
        else
            screen->RequestOrientationFromSetting(settings->defaultScreenOrientation);
    }
    return true;
}

bool TavixInitGraphics()
{
    if (!InitializePlayerGfxDevice())
        return false;
    return PlayerInitEngineGraphics();
}

void TavixLoadFirstScene()
{
    LoadFirstScene();
    if (s_GfxDeviceStartHook != nullptr)
        s_GfxDeviceStartHook();
}

bool TavixPlayerLoop()
{
    PlayerLoop();
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->m_QuitRequested)
        return false;
    TavixCleanup();
    return true;
}

void TavixSetFocus(bool focus)
{
    SendOnApplicationFocus(focus);
}

void TavixCleanup()
{
    if (!IsRuntimeInitialized())
        return;
    PlayerCleanup(true);
    CleanupPlayerGfxDevice();
    CleanupRuntime();
}
