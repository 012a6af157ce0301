/*
 * Registers the emitter and its renderer as engine classes, each with its static initialisation
 * hook.
 */
#include "Runtime/ParticleSystem/ParticleSystemClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

void RegisterParticleSystemClasses()
{
    // Needs the clean-up hook too, because the update list exists only between the two calls.
    AddClassRegistration<ParticleSystem>(&ParticleSystem::InitializeClass, nullptr, &ParticleSystem::CleanupClass);
    AddClassRegistration<ParticleSystemRenderer>(&ParticleSystemRenderer::InitializeClass);
}
