/*
 * Registers Material with its CleanupClass callback, which forgets the process-wide default
 * materials.
 */
#include "Runtime/Materials/MaterialsClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Materials/Material.h"

void RegisterMaterialsClasses()
{
    AddClassRegistration<Material>(nullptr, nullptr, &Material::CleanupClass);
}
