#include "Runtime/ParticleSystem/ParticleSystemClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

void RegisterParticleSystemClasses()
{
    AddClassRegistration<ParticleSystem>(&ParticleSystem::InitializeClass, nullptr, &ParticleSystem::CleanupClass);
}
