#include "Runtime/Physics/PhysicsClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

void RegisterPhysicsClasses()
{
    AddClassRegistration<Rigidbody>(&Rigidbody::InitializeClass, nullptr, &Rigidbody::CleanupClass);
    AddClassRegistration<PhysicsManager>(&PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass);
}
