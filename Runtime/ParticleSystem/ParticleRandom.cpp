/*
 * Hands out seeds from one atomic counter; relaxed order suffices, as callers need distinct
 * values, not synchronisation.
 */
#include "Runtime/ParticleSystem/ParticleRandom.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> gParticleSeedCounter{1};
} // namespace

uint32_t GetNextParticleSeed()
{
    return gParticleSeedCounter.fetch_add(1, std::memory_order_relaxed);
}

void ResetParticleSeedCounterForTests()
{
    gParticleSeedCounter.store(1, std::memory_order_relaxed);
}
