// World collisions against the 3D physics module itself: a box collider in
// the physics scene, systems above it spraying particles down onto its top
// face, their collision jobs on four workers asking the module's batch query
// at once (the query takes no lock), and the events checked against the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The time source is a plain function pointer and cannot capture anything, so the time it returns
// lives at namespace scope, where the test advances it.
double s_PhysicsWorldNow = 0.0;
double PhysicsWorldClock() { return s_PhysicsWorldNow; }
} // namespace

TEST(ParticlePhysicsWorldStress, SprayOntoABoxColliderOnFourWorkersHitsItsTopFace)
{
    ASSERT_TRUE(IsPhysXLoaded());
    ASSERT_NE(GetIRaycast(), nullptr) << "the physics module answers the world queries";
    SetTimeSinceStartupSource(&PhysicsWorldClock);
    // The clock has its starting value before the time manager is reset and updated, so the
    // manager's first reading is 3.0 and not whatever was there before.
    s_PhysicsWorldNow = 3.0;
    // The scene is replaced before the test so that colliders from earlier tests cannot be hit;
    // the box made below is the one expected target.
    ReleasePhysicsScene();
    CreatePhysicsScene(false);
    TimeManager* time =
        static_cast<TimeManager*>(Object::Produce(TimeManager::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->ResetTime(true);
    time->Update();
    PhysicsManager* physics =
        static_cast<PhysicsManager*>(Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
    physics->Reset();
    physics->AwakeFromLoad(0);
    if (GlobalJobQueueExists())
        StopGlobalJobQueue();
    StartGlobalJobQueue("Particle Physics World Stress", "Worker Thread", 4);
    {
        // A 6 x 1 x 6 box whose top face is y = 0.5.
        std::vector<GameObject*> objects;
        GameObject* floor = CreateGameObjectWithComponents("Floor", "Transform", "BoxCollider", nullptr);
        objects.push_back(floor);
        BoxCollider* box = static_cast<BoxCollider*>(floor->QueryComponentExactClassID(kClassBoxCollider));
        ASSERT_NE(box, nullptr);
        box->SetSize(Vector3f(6.0f, 1.0f, 6.0f));
        // Collision events name their collider by instance ID, so the ID is kept for comparison.
        const InstanceID boxID = box->GetInstanceID();

        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 8; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Spray", "Transform", "ParticleSystem", nullptr);
            objects.push_back(go);
            ParticleSystem* s = static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
            // Rates run from 40 for the first system to 110 for the eighth, so the jobs have
            // unequal amounts of work.
            s->GetEmissionModule().rate.SetScalar(float(40 + 10 * i));
            s->GetInitialModule().startLifetime.SetScalar(1.5f);
            s->GetInitialModule().gravityModifier = 1.0f;
            // With this off the particles are simulated in world space, which lets the checks
            // below compare their positions with the box directly.
            s->GetMainSettings().moveWithTransform = false;
            Transform& transform = go->GetTransform();
            // The systems form a grid of four by two, 2 units above the top face. For i = 6, x is
            // 2 - 1.5 = 0.5 and z is 1 - 0.5 = 0.5. The grid stays within 1.5 of the centre on x
            // and 0.5 on z, well inside the box's half width of 3.
            transform.SetPosition(Vector3f(float(i % 4) - 1.5f, 2.5f, float(i / 4) - 0.5f));
            // Emitting along -y.
            transform.SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
            CollisionModule& collision = s->GetCollisionModule();
            collision.enabled = true;
            collision.type = kCollisionTypeWorld;
            collision.quality = 0; // every particle asks the world each step
            collision.collisionMessages = true;
            MakeConstantCurve(collision.m_Bounce, 0.5f);
            s->Play(true);
            systems.push_back(s);
        }

        size_t events = 0, offFace = 0;
        // This starts far above the box, so the first particle found over it replaces the value.
        float lowest = 100.0f;
        // 45 steps of 1/30 s make 1.5 s, as long as a particle's start lifetime, so the earliest
        // particles have their whole life to reach the box and bounce.
        for (int frame = 0; frame < 45; ++frame)
        {
            s_PhysicsWorldNow += 1.0 / 30.0;
            time->Update();
            ParticleSystem::BeginUpdateAll();
            // Events and positions are read only after this call, when the frame's jobs no longer
            // write them.
            ParticleSystem::EndUpdateAll();
            for (ParticleSystem* s : systems)
            {
                // The two event lists have the indices 0 and 1, so ^ 1 gives the other one: when
                // the current list is 1, list 0 is read.
                ParticleSystemParticles& p = s->GetParticles();
                // The messages flipped the lists: the finished one is this frame's.
                for (const ParticleCollisionEvent& e : p.GetCollisionEvents(p.GetCurrentCollisionEventList() ^ 1))
                {
                    ++events;
                    // A hit passes only if all three hold: its height is within 0.001 of the face,
                    // its normal points almost straight up, and it names the box. A hit on a side
                    // face would have a normal with y near 0 and be counted as off the face.
                    const bool onTop = std::fabs(e.intersection.y - 0.5f) < 1e-3f && e.normal.y > 0.999f &&
                                       e.colliderInstanceID == boxID;
                    offFace += onTop ? 0 : 1;
                }
                // No particle gets into the box (a centre may lie on its face).
                for (size_t k = 0; k < p.GetParticleCount(); ++k)
                {
                    const Vector3f& at = p.position[k];
                    // The limit is 2.9 and not the half width of 3, so a particle that falls past
                    // the edge, where it may well go below 0.5, does not count as being inside the
                    // box.
                    if (std::fabs(at.x) < 2.9f && std::fabs(at.z) < 2.9f)
                        lowest = std::min(lowest, at.y);
                }
            }
        }
        // Without a minimum number of hits, the check for zero stray hits would also pass when
        // nothing collided at all.
        EXPECT_GT(events, 100u);
        EXPECT_EQ(offFace, 0u) << "every hit is on the box's top face, from the box";
        // The tolerance allows for rounding at the face: a lowest centre of 0.4995 passes, one of
        // 0.49 fails.
        EXPECT_GT(lowest, 0.5f - 1e-3f);
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
    }
    // The objects are already gone here, so the workers stop with no systems left, and the
    // managers and the scene are taken down after them. Each context slot is cleared before its
    // manager is destroyed, so the context never holds a pointer to a dead manager.
    StopGlobalJobQueue();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    Object::DestroySingleObject(physics);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    Object::DestroySingleObject(time);
    ReleasePhysicsScene();
    // A new scene is left in place of the one the test used, for whatever runs next in this
    // process.
    CreatePhysicsScene(false);
    SetTimeSinceStartupSource(nullptr);
}
