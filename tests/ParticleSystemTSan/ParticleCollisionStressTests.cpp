// Colliding systems on four workers: planes and world queries (a world of
// analytic shapes in place of the physics module) in the frame's collision
// group, collision events and their messages at the frame's end, and
// parents sharing sub-emitters that fire at birth, collision and death.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Transform/Transform.h"
#include "tests/ParticleSystem/ParticleCollisionFakeWorld.h"

namespace
{
// The time the engine sees, moved by hand. The test changes it only outside the span between
// BeginUpdateAll and EndUpdateAll, so it stays fixed while a frame's particle work is running.
double s_CollisionStressNow = 0.0;
double CollisionStressClock() { return s_CollisionStressNow; }

ParticleSystem* AddCollisionStressSystem(std::vector<GameObject*>& objects, const char* name)
{
    GameObject* go = CreateGameObjectWithComponents(name, "Transform", "ParticleSystem", nullptr);
    objects.push_back(go);
    return static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
}
} // namespace

TEST(ParticleCollisionStress, CollidingParentsSharingSubEmittersOnFourWorkers)
{
    // The fake clock goes in before the time manager is made and reset, so the manager's times
    // start from it and not from real time.
    SetTimeSinceStartupSource(&CollisionStressClock);
    s_CollisionStressNow = 3.0;
    TimeManager* time =
        static_cast<TimeManager*>(Object::Produce(TimeManager::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->ResetTime(true);
    time->Update();
    // A queue that is already running may have another number of workers, so it is stopped and a
    // new one is started with exactly four.
    if (GlobalJobQueueExists())
        StopGlobalJobQueue();
    StartGlobalJobQueue("Particle Collision Stress", "Worker Thread", 4);
    {
        // The inner scope keeps the fake world alive until the objects that collide with it are
        // destroyed, and ends before the job queue stops.
        ParticleCollisionFakeWorld world;
        world.boxes.push_back({Vector3f(-1, 0, -1), Vector3f(1, 1, 1), 11, 12});
        std::vector<GameObject*> objects;
        ParticleSystem* subs[2];
        for (int k = 0; k < 2; ++k)
        {
            subs[k] = AddCollisionStressSystem(objects, "Sub");
            subs[k]->GetEmissionModule().rate.SetScalar(20.0f);
            subs[k]->GetEmissionModule().m_BurstCount = 1;
            subs[k]->GetEmissionModule().burstCount[0] = 1;
            subs[k]->GetEmissionModule().burstMaxCount[0] = 3;
            subs[k]->GetInitialModule().startLifetime.SetScalar(0.2f);
        }
        GameObject* ground = CreateGameObjectWithComponents("Ground", "Transform", nullptr);
        objects.push_back(ground);
        std::vector<ParticleSystem*> parents;
        // The remainders mix the settings: even parents use planes and odd ones the world, parents
        // 1, 5 and 9 get quality 0, and every third one moves with its transform. Emission rates
        // run from 30 to 140, so the parents carry unequal loads.
        for (int i = 0; i < 12; ++i)
        {
            ParticleSystem* s = AddCollisionStressSystem(objects, "Parent");
            s->GetEmissionModule().rate.SetScalar(float(30 + 10 * i));
            s->GetInitialModule().startLifetime.SetScalar(1.0f);
            s->GetInitialModule().gravityModifier = 1.0f;
            s->GetMainSettings().moveWithTransform = i % 3 == 0;
            Transform& transform = s->GetGameObject().GetTransform();
            transform.SetPosition(Vector3f(float(i % 4) * 0.5f - 1.0f, 2.0f, 0));
            // A quarter turn about x takes the local z axis from (0, 0, 1) to (0, -1, 0), straight
            // down from a height of 2.
            transform.SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
            CollisionModule& collision = s->GetCollisionModule();
            collision.enabled = true;
            collision.type = i % 2 == 0 ? kCollisionTypePlanes : kCollisionTypeWorld;
            collision.quality = i % 4 == 1 ? 0 : 1;
            collision.collisionMessages = true;
            collision.minKillSpeed = 1.0f;
            MakeConstantCurve(collision.m_EnergyLossOnCollision, 0.3f);
            collision.planes[0] = PPtr<Transform>(&ground->GetTransform());
            SubModule& module = s->GetSubModule();
            module.enabled = true;
            // Slots 0 and 5 use one sub-emitter and slot 2 the other, swapped between even and odd
            // parents. Each of the two is thus shared by all twelve parents.
            module.subEmitters[0] = PPtr<ParticleSystem>(subs[i % 2]);
            module.subEmitters[2] = PPtr<ParticleSystem>(subs[(i + 1) % 2]);
            module.subEmitters[5] = PPtr<ParticleSystem>(subs[i % 2]);
            s->Play(true);
            parents.push_back(s);
        }
        size_t events = 0;
        for (int frame = 0; frame < 60; ++frame)
        {
            // Sixty frames of 1/30 second cover two seconds, twice the parents' start lifetime, so
            // particles also die during the run.
            s_CollisionStressNow += 1.0 / 30.0;
            time->Update();
            ParticleSystem::BeginUpdateAll();
            // Events are counted between the two update calls, while the frame's update is still
            // open, and only for world collisions.
            for (ParticleSystem* s : parents)
                if (s->GetCollisionModule().type == kCollisionTypeWorld)
                    events += s->GetParticles().GetCurrentCollisionEvents().size();
            ParticleSystem::EndUpdateAll();
        }
        // Without these two checks the run could pass with no collision at all or with
        // sub-emitters that hold no particles.
        EXPECT_GT(events, 0u);
        EXPECT_GT(subs[0]->GetParticleCount() + subs[1]->GetParticleCount(), 0u);
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
    }
    // The workers are stopped before the time manager is taken out of the context and destroyed,
    // so no job can still be using it. The clock source goes last.
    StopGlobalJobQueue();
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    Object::DestroySingleObject(time);
    SetTimeSinceStartupSource(nullptr);
}
