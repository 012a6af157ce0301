/*
 * Registers the input manager class together with its start-up and clean-up callbacks.
 */
#include "Runtime/Input/InputClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Input/InputManager.h"

void RegisterInputClasses()
{
    AddClassRegistration<InputManager>(&InputManagerInitializeClass, nullptr, &InputManagerCleanupClass);
}
