/*
 * Static initialisation hands the module system the text module's registration function;
 * RegisterTextRenderingClasses separately registers Font and GUIText, tying the font engine's
 * start-up and shut-down to Font's registration.
 */
#include "Runtime/TextRendering/TextRenderingClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontEngine.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextRenderingModule.h"

namespace
{
struct InstallTextRenderingModule
{
    InstallTextRenderingModule() { SetModuleRegistrationFunction(kModuleTextRendering, &RegisterTextRenderingModule); }
} s_InstallTextRenderingModule;
}

void RegisterTextRenderingClasses()
{
    AddClassRegistration<Font>(&InitFontEngine, nullptr, &ShutdownFontEngine);
    AddClassRegistration<GUIText>();
}
