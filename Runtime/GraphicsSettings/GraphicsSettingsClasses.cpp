/*
 * Ties the graphics settings class to its start-up and clean-up callbacks when it is registered.
 */
#include "Runtime/GraphicsSettings/GraphicsSettingsClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GraphicsSettings/GraphicsSettings.h"

void RegisterGraphicsSettingsClasses()
{
    AddClassRegistration<GraphicsSettings>(&GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass);
}
