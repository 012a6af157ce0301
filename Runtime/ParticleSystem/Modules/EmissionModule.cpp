/*
 * Turns a stretch of loop time, or of emitter travel, into a whole number of particles.
 * RunParticleEmissionStep integrates the rate, adds the fraction carried from the previous step,
 * and in time mode adds the bursts crossed. The caller keeps interval and fraction between steps
 * and passes the same generator on, so the order of draws decides the result.
 */
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"

#include "Runtime/ParticleSystem/ParticleSystemSettings.h"

#include <cmath>

EmissionModule::EmissionModule() : ParticleSystemModule(true) {}

void EmissionModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    random.SetSeed(ChooseParticleSeed(settings.randomSeed));
}

void EmissionModule::CheckConsistency()
{
    if (!(rate.GetScalar() > 0.0f))
        rate.SetScalar(0.0f);
    // Comes after the scalar is corrected, so the optimized form is built from the final value.
    rate.RebuildOptimized();
    for (int32_t i = 0; i < GetBurstCount(); ++i)
    {
        burstTime[i] = AtLeastParticleSetting(burstTime[i], 0.0f);
        if (burstMaxCount[i] < burstCount[i])
            burstMaxCount[i] = burstCount[i];
    }
}

namespace
{
float EmissionRateAt(const MinMaxCurve& rate, float u, float r)
{
    const float value = rate.Evaluate(u, r);
    return value > 0.0f ? value : 0.0f;
}
} // namespace

uint32_t CountParticleBursts(const ParticleEmissionSettings& settings, ParticleRandom& random, float a, float b)
{
    uint32_t sum = 0;
    for (int32_t i = 0; i < settings.bursts; ++i)
    {
        const float time = settings.burstTime[i];
        // The half-open test lets adjoining steps share a boundary without firing a burst twice.
        if (!(a <= time && time < b))
            continue;
        const uint32_t low = settings.burstCount[i];
        const uint32_t high = settings.burstMaxCount[i];
        // The modulo leaves out the upper count: 10 and 13 give 10, 11 or 12. Equal counts take no
        // draw.
        if (low < high)
            sum += low + random.Get() % (high - low);
        else if (low > high)
            sum += low - random.Get() % (low - high);
        else
            sum += low;
    }
    return sum;
}

ParticleEmissionCount RunParticleEmissionStep(const ParticleEmissionSettings& settings, ParticleRandom& random,
                                              float& interval, float& fraction, float t0, float t1, float dt,
                                              float length, const Vector3f& emitterVelocity)
{
    const float r = random.GetFloat();
    const MinMaxCurve& rate = *settings.rate;
    const bool distance = settings.type == kEmissionTypeDistance;
    float n;
    bool wrapped = false;
    const float from = t0 > 0.0f ? t0 : 0.0f;
    const float to = t1 > 0.0f ? t1 : 0.0f;
    if (distance)
        n = EmissionRateAt(rate, t1 / length, r) * dt * Magnitude(emitterVelocity);
    else if (to >= from)
        n = (to - from) * EmissionRateAt(rate, to / length, r);
    else
    {
        wrapped = true;
        // After a wrap the step has two parts. With length 5, t0 4.9 and t1 0.1, the new loop
        // gives 0.1 s at its current rate and the old one 0.1 s at its end rate.
        n = to * EmissionRateAt(rate, to / length, r) + (length - from) * EmissionRateAt(rate, 1.0f, r);
    }
    // Tiny or NaN counts take 1, which avoids dividing by zero.
    interval = n >= 0.0001f ? 1.0f / n : 1.0f;

    // Counts come from stored rates: a carry past the 32-bit range (or NaN)
    // would make the conversion undefined.
    const float carried = n + fraction;
    int64_t whole;
    if (!(carried == carried))
    {
        whole = 0;
        fraction = 0.0f;
    }
    else if (carried >= 2147483648.0f)
    {
        whole = 2147483647;
        fraction = 0.0f;
    }
    else if (carried < 0.0f)
    {
        whole = 0;
        fraction = 0.0f;
    }
    else
    {
        // With n 2.5 and fraction 0.7, carried is 3.2: 3 particles now, 0.2 kept.
        whole = int64_t(int32_t(carried));
        fraction = carried - float(whole);
    }
    ParticleEmissionCount count;
    count.continuous = whole;
    count.total = whole;
    if (!distance)
    {
        if (wrapped)
        {
            count.total += CountParticleBursts(settings, random, 0.0f, to);
            // The small margin lets a burst placed exactly at the loop's end pass the half-open
            // test.
            count.total += CountParticleBursts(settings, random, from, length + 0.0001f);
        }
        else
            count.total += CountParticleBursts(settings, random, from, to);
    }
    return count;
}
