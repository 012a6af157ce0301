/*
 * Hooks the physics area into the engine: a file-level object sets the module registration
 * function during static initialisation, and RegisterPhysicsClasses adds the physics object
 * classes when called.
 */
#include "Runtime/Physics/PhysicsClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
struct InstallPhysicsModule
{
    InstallPhysicsModule() { SetModuleRegistrationFunction(kModulePhysics, &RegisterPhysicsModule); }
} s_InstallPhysicsModule;
}

void RegisterPhysicsClasses()
{
    AddClassRegistration<Rigidbody>(&Rigidbody::InitializeClass, nullptr, &Rigidbody::CleanupClass);
    AddClassRegistration<PhysicsManager>(&PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass);
    AddClassRegistration<Collider>(&Collider::InitializeClass, nullptr, &Collider::CleanupClass);
    // Unlike the three above, this class registers without initialise or cleanup functions.
    AddClassRegistration<BoxCollider>();
}
