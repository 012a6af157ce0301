/*
 * Brings main settings into their valid ranges, fills raw memory with sub-emitter snapshots and
 * sets up a fresh run-time state.
 */
#include "Runtime/ParticleSystem/ParticleSystemSettings.h"

#include <new>

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

void ParticleSystemMainSettings::CheckConsistency()
{
    lengthInSec = ClampParticleSetting(lengthInSec, 0.1f, 100000.0f);
    startDelay.SetScalar(AtLeastParticleSetting(startDelay.GetScalar(), 0.0f));
    // Must follow SetScalar, so that the optimized form is built from the clamped delay.
    startDelay.RebuildOptimized();
    speed = AtLeastParticleSetting(speed, 0.0f);
}

void CopyFillSubEmitterSnapshots(SubEmitterSnapshot* first, size_t count, const SubEmitterSnapshot& prototype)
{
    size_t made = 0;
    try
    {
        for (; made < count; ++made)
            new (first + made) SubEmitterSnapshot(prototype);
    }
    catch (...)
    {
        // Only the finished copies are destroyed; the slot whose constructor threw holds no
        // object.
        while (made > 0)
            first[--made].~SubEmitterSnapshot();
        throw;
    }
}

ParticleSystemState::ParticleSystemState() : proceduralEmissions(kMemDynamicArray)
{
    emitterMatrix.SetIdentity();
    emitterInverseMatrix.SetIdentity();
}
