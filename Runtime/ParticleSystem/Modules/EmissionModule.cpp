#include "Runtime/ParticleSystem/Modules/EmissionModule.h"

#include "Runtime/ParticleSystem/ParticleSystemSettings.h"

EmissionModule::EmissionModule() : ParticleSystemModule(true) {}

void EmissionModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    random.SetSeed(ChooseParticleSeed(settings.randomSeed));
}

void EmissionModule::CheckConsistency()
{
    if (!(rate.GetScalar() > 0.0f))
        rate.SetScalar(0.0f);
    rate.RebuildOptimized();
    for (int32_t i = 0; i < GetBurstCount(); ++i)
    {
        burstTime[i] = AtLeastParticleSetting(burstTime[i], 0.0f);
        if (burstMaxCount[i] < burstCount[i])
            burstMaxCount[i] = burstCount[i];
    }
}
