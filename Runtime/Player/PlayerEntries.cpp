#include "Runtime/Player/PlayerEntries.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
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
    return PlayerInitEngineNoGraphics(dataFolder, applicationFolder);
}

bool TavixInitGraphics()
{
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
    CleanupRuntime();
}
