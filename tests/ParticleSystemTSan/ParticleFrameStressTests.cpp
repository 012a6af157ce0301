// Particle frames on four workers with a clock the test drives: the main
// thread runs the pre- and post-updates, the jobs each their own system;
// between the two hooks the main thread works on (as LateUpdate would),
// sometimes syncing early and changing a system as an internal call does,
// and sometimes simulating one at once.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Transform/Transform.h"

namespace
{
double s_ParticleStressNow = 0.0;
double ParticleStressClock() { return s_ParticleStressNow; }

class ParticleFrameStressTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeSinceStartupSource(&ParticleStressClock);
        s_ParticleStressNow = 5.0;
        time = static_cast<TimeManager*>(
            Object::Produce(TimeManager::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->ResetTime(true);
        time->Update();
        if (GlobalJobQueueExists())
            StopGlobalJobQueue();
        StartGlobalJobQueue("Particle Stress Jobs", "Worker Thread", 4);
    }
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
        StopGlobalJobQueue();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        Object::DestroySingleObject(time);
        SetTimeSinceStartupSource(nullptr);
    }

    ParticleSystem* AddStressSystem(int i)
    {
        GameObject* go = CreateGameObjectWithComponents("Stress", "Transform", "ParticleSystem", nullptr);
        objects.push_back(go);
        ParticleSystem* s = static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
        s->GetEmissionModule().rate.SetScalar(float(40 + 10 * i));
        s->GetEmissionModule().m_BurstCount = 1;
        s->GetEmissionModule().burstCount[0] = s->GetEmissionModule().burstMaxCount[0] = 20;
        s->GetInitialModule().startLifetime.SetScalar(0.5f + 0.1f * float(i % 5));
        s->GetVelocityModule().enabled = i % 2 == 0;
        s->GetRotationModule().enabled = i % 3 == 0;
        s->GetClampVelocityModule().enabled = i % 4 == 0;
        s->GetMainSettings().moveWithTransform = i % 2 == 1;
        s->GetInheritVelocityModule().enabled = i % 2 == 1;
        s->Play(true);
        return s;
    }

    TimeManager* time = nullptr;
    std::vector<GameObject*> objects;
};
} // namespace

TEST_F(ParticleFrameStressTest, JobsAndTheMainThreadShareNoParticleData)
{
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 16; ++i)
        systems.push_back(AddStressSystem(i));
    uint64_t seen = 0;
    for (int frame = 0; frame < 120; ++frame)
    {
        s_ParticleStressNow += 1.0 / 60.0;
        time->Update();
        // The main thread moves the emitters before the hook, as Update would.
        for (size_t i = 0; i < systems.size(); ++i)
            systems[i]->GetGameObject().GetTransform().SetPosition(Vector3f(float(frame) * 0.1f, float(i), 0));
        ParticleSystem::BeginUpdateAll();
        if (frame % 3 == 0)
        {
            ParticleSystem::SyncJobs(); // an internal call's first step
            systems[size_t(frame) % systems.size()]->Stop();
            systems[size_t(frame + 5) % systems.size()]->Play(true);
        }
        if (frame % 17 == 0)
        {
            ParticleSystem::SyncJobs();
            systems[size_t(frame) % systems.size()]->Simulate(0.25f, frame % 2 == 0);
        }
        ParticleSystem::EndUpdateAll();
        for (ParticleSystem* s : systems)
            seen += s->GetParticleCount();
    }
    EXPECT_GT(seen, 0u);
    EXPECT_FALSE(GetParticleSystemUpdateList()->jobsInFlight);
}
