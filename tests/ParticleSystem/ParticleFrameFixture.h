#pragma once
// The particle frame's test fixture: the managers a frame reads (a time
// manager on a clock the test drives, quality settings), a job queue of four
// workers unless a test asks for another, frames through the player loop's
// two particle hooks, and a system's storage as bytes for comparisons.
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "tests/ParticleSystem/ParticleTestSupport.h"

inline double& ParticleFrameNow()
{
    static double s_Now = 0.0;
    return s_Now;
}
inline double ParticleFrameClock() { return ParticleFrameNow(); }

// The managers a frame reads, made for the test and taken down after it.
class ParticleFrameTest : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        ASSERT_EQ(nullptr, GetManagerFromContext(ManagerContext::kTimeManager));
        SetTimeSinceStartupSource(&ParticleFrameClock);
        ParticleFrameNow() = 10.0;
        time = static_cast<TimeManager*>(
            Object::Produce(TimeManager::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        RestartClock();
        quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        UseWorkers(4);
    }
    void TearDown() override
    {
        ParticleSystemTest::TearDown();
        UseWorkers(-1);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        Object::DestroySingleObject(quality);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        Object::DestroySingleObject(time);
        SetTimeSinceStartupSource(nullptr);
    }

    // A queue of that many workers (0: the main thread runs the jobs when it
    // waits); -1 none.
    static void UseWorkers(int32_t workers)
    {
        if (GlobalJobQueueExists())
            StopGlobalJobQueue();
        if (workers >= 0)
            StartGlobalJobQueue("Particle Test Jobs", "Worker Thread", workers);
    }
    // Time 0 again; the next frame's delta time is the nominal first step.
    void RestartClock()
    {
        time->ResetTime(true);
        time->Update();
    }
    // The clock moves dt on and the player loop's two particle hooks run.
    void Frame(double dt)
    {
        ParticleFrameNow() += dt;
        time->Update();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    // A playing system whose particles come only from bursts at time 0.
    ParticleSystem* BurstSystem(const char* name, int32_t count, GameObject* parent = nullptr)
    {
        ParticleSystem* system = MakeSystem(name, parent);
        system->GetShapeModule().enabled = false;
        EmissionModule& emission = system->GetEmissionModule();
        emission.rate.SetScalar(0.0f);
        emission.m_BurstCount = 1;
        emission.burstCount[0] = emission.burstMaxCount[0] = uint16_t(count);
        system->Play(false);
        return system;
    }

    TimeManager* time = nullptr;
    QualitySettings* quality = nullptr;
};

// A system's storage as bytes, for comparisons.
inline std::vector<uint8_t> ParticleFrameStorageBytes(const ParticleSystemParticles& p)
{
    std::vector<uint8_t> bytes;
    auto append = [&bytes](const void* data, size_t size) {
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    };
    const size_t n = p.GetParticleCount();
    append(p.position.data(), n * sizeof(Vector3f));
    append(p.velocity.data(), n * sizeof(Vector3f));
    append(p.animatedVelocity.data(), n * sizeof(Vector3f));
    append(p.rotation.data(), n * sizeof(float));
    append(p.size.data(), n * sizeof(float));
    append(p.color.data(), n * sizeof(uint32_t));
    append(p.randomSeed.data(), n * sizeof(uint32_t));
    append(p.agePercent.data(), n * sizeof(float));
    if (p.usesAngularVelocity)
        append(p.angularVelocity.data(), n * sizeof(float));
    return bytes;
}
