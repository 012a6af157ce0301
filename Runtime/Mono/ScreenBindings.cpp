// The native side of TavixEngine.Screen's bound members: the screen
// manager's size, density and resolution list. Before the screen manager
// exists (tools, early start-up) the answers are 0 and an empty list.
// Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/ScreenManager/ScreenManager.h"

int32_t Screen_get_width()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t Screen_get_height()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float Screen_get_dpi()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

// Resolution is three Int32 (width, height, refresh rate), the layout of
// ScreenResolution.
ScriptingArray* Screen_get_resolutions()
{
    static_assert(sizeof(ScreenResolution) == 12, "Resolution's managed layout is three Int32");
    ScreenManager* screen = GetScreenManagerPtr();
    ScreenResolutionList resolutions;
    if (screen != nullptr)
        resolutions = screen->GetResolutions();
    return CreateScriptingArrayOfValues(GetCoreScriptingClasses().resolution, resolutions.data(),
                                        int32_t(resolutions.size()));
}
