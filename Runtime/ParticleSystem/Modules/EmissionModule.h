#pragma once
// EmissionModule: how many particles a step emits, by a rate over time or
// over the distance the emitter travels, plus up to four bursts in the loop.
// Stored version 2; version-1 data had no burst maxima, so a read of it sets
// each maximum to its minimum.

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

struct ParticleSystemMainSettings;

enum ParticleEmissionType : int32_t
{
    kEmissionTypeTime = 0,
    kEmissionTypeDistance = 1,
};

// The emission settings a step reads: a system's own module or a copy of a
// sub-emitter's (SubEmitterSnapshot).
struct ParticleEmissionSettings
{
    int32_t type;
    const MinMaxCurve* rate;
    const float* burstTime;
    const uint16_t* burstCount;
    const uint16_t* burstMaxCount;
    int32_t bursts; // 0 to 4
};

// Particles one step emits: all of them, bursts included, and the
// continuous part.
struct ParticleEmissionCount
{
    int64_t total = 0;
    int64_t continuous = 0;
};

// One emission step over the loop times t0 -> t1 (seconds; t1 below t0 when
// the loop wrapped), step dt, loop length, the emitter's velocity (distance
// mode). Draws one float first, whatever the mode; updates the carry record
// {interval between continuous particles as a share of the step, the
// fractional particle carried on}. A rate sample that is negative or NaN
// counts as 0; a count past the 32-bit range saturates (NaN gives 0) and
// drops its fraction.
ParticleEmissionCount RunParticleEmissionStep(const ParticleEmissionSettings& settings, ParticleRandom& random,
                                              float& interval, float& fraction, float t0, float t1, float dt,
                                              float length, const Vector3f& emitterVelocity);
// The summed counts of the bursts whose time lies in [a, b), in burst order;
// a burst with different minimum and maximum takes one draw.
uint32_t CountParticleBursts(const ParticleEmissionSettings& settings, ParticleRandom& random, float a, float b);

class EmissionModule : public ParticleSystemModule
{
public:
    static constexpr int32_t kMaxBursts = 4;

    EmissionModule();

    void ResetSeed(const ParticleSystemMainSettings& settings);
    void AwakeFromLoad(const ParticleSystemMainSettings& settings) { ResetSeed(settings); }
    // The rate scalar at least 0 (NaN too becomes 0) and rebuilt; for each
    // burst in use, its time at least 0 and its maximum at least its minimum.
    void CheckConsistency();

    // "m_BurstCount" as used: stored values above 4 count as 4.
    int32_t GetBurstCount() const { return m_BurstCount < kMaxBursts ? m_BurstCount : kMaxBursts; }
    // "m_Type" as used: anything but distance counts as time.
    ParticleEmissionType GetEmissionType() const
    {
        return m_Type == int32_t(kEmissionTypeDistance) ? kEmissionTypeDistance : kEmissionTypeTime;
    }

    ParticleEmissionSettings GetSettings() const
    {
        return ParticleEmissionSettings{GetEmissionType(), &rate, burstTime, burstCount, burstMaxCount, GetBurstCount()};
    }

    static const char* GetTypeString() { return "EmissionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kCountNames[kMaxBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const kMaxNames[kMaxBursts] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
        static const char* const kTimeNames[kMaxBursts] = {"time0", "time1", "time2", "time3"};
        ParticleSystemModule::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(rate, "rate");
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstCount[i], kCountNames[i]);
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstMaxCount[i], kMaxNames[i]);
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstTime[i], kTimeNames[i]);
        transfer.Transfer(m_BurstCount, "m_BurstCount");
        transfer.Align();
        if (transfer.IsStoredVersionAtMost(1))
            for (int i = 0; i < kMaxBursts; ++i)
                burstMaxCount[i] = burstCount[i];
    }

    int32_t m_Type = kEmissionTypeTime;
    MinMaxCurve rate;
    uint16_t burstCount[kMaxBursts] = {30, 30, 30, 30};
    uint16_t burstMaxCount[kMaxBursts] = {30, 30, 30, 30};
    float burstTime[kMaxBursts] = {0, 0, 0, 0};
    uint8_t m_BurstCount = 0;
    ParticleRandom random;
};
