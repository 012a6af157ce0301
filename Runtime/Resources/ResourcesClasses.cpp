/*
 * Registers ResourceManager with the class registration system.
 */
#include "Runtime/Resources/ResourcesClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Resources/ResourceManager.h"

void RegisterResourcesClasses()
{
    AddClassRegistration<ResourceManager>();
}
