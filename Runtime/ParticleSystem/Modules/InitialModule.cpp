#include "Runtime/ParticleSystem/Modules/InitialModule.h"

#include "Runtime/ParticleSystem/ParticleSystemSettings.h"

InitialModule::InitialModule() : ParticleSystemModule(true) {}

void InitialModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    random.SetSeed(ChooseParticleSeed(settings.randomSeed));
}

void InitialModule::CheckConsistency()
{
    ClampCurveScalar(startLifetime, 0.05f, 100000.0f);
    startSize.SetScalar(AtLeastParticleSetting(startSize.GetScalar(), 0.0f));
    startSize.RebuildOptimized();
    if (maxNumParticles < 0)
        maxNumParticles = 0;
    randomizeRotationDirection = ClampParticleSetting(randomizeRotationDirection, 0.0f, 1.0f);
}
