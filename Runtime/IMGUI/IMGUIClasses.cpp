#include "Runtime/IMGUI/IMGUIClasses.h"

#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
// Beside the class list's entry: the class list links this file, so the
// module is installed whenever the player is built with the GUI.
struct InstallIMGUIModule
{
    InstallIMGUIModule() { SetModuleRegistrationFunction(kModuleIMGUI, &RegisterIMGUIModule); }
} s_InstallIMGUIModule;
}

void RegisterIMGUIClasses()
{
}
