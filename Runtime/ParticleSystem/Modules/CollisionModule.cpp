#include "Runtime/ParticleSystem/Modules/CollisionModule.h"

#include "Runtime/ParticleSystem/ParticleSystemSettings.h"

CollisionModule::CollisionModule() : ParticleSystemModule(false)
{
    m_Dampen.SetScalar(0.0f);
    m_Dampen.RebuildOptimized();
    m_EnergyLossOnCollision.SetScalar(0.0f);
    m_EnergyLossOnCollision.RebuildOptimized();
}

void CollisionModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    random.SetSeed(ChooseParticleSeed(settings.randomSeed));
}

void CollisionModule::CheckConsistency()
{
    ClampCurveScalar(m_Dampen, 0.0f, 1.0f);
    ClampCurveScalar(m_Bounce, 0.0f, 2.0f);
    ClampCurveScalar(m_EnergyLossOnCollision, 0.0f, 1.0f);
    if (!(radiusScale >= 0.01f))
        radiusScale = 0.01f;
}
