// "OnParticleCollision" through the real player loop: a system colliding
// with the world (a world of analytic shapes in place of the physics
// module) tells scripts at the frame's end, once per target and frame each
// way, with immediate destruction refused while the handlers run.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/Transform.h"
#include "tests/ParticleSystem/ParticleCollisionFakeWorld.h"
#include "tests/ScriptApi/ScriptFramesTest.h"
#include "tests/Support/LogCapture.h"

namespace
{
class ParticleCollisionMessageTest : public ScriptFramesTest
{
protected:
    ParticleCollisionMessageTest() { m_RecordRender = false; }
    void SetUp() override
    {
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Particle Message Jobs", "Worker Thread", 2);
            m_StartedQueue = true;
        }
        ScriptFramesTest::SetUp();
    }
    void TearDown() override
    {
        ScriptFramesTest::TearDown();
        if (m_StartedQueue)
            StopGlobalJobQueue();
    }

    // A behaviour of that class on "Sparks" beside a playing world-colliding
    // system with messages on, and "Wall", a listener the world names as
    // the collider's target.
    ParticleSystem* AddSparks(const char* behaviour)
    {
        GameObject* wall = nullptr;
        AddBehaviour("ParticleCollisionListener", &wall);
        wall->SetName("Wall");
        world.groundCollider = world.groundTarget = wall->GetTransform().GetInstanceID();
        GameObject* go = nullptr;
        AddBehaviour(behaviour, &go);
        go->SetName("Sparks");
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, kClassParticleSystem));
        system->GetMainSettings().moveWithTransform = false;
        system->GetEmissionModule().rate.SetScalar(0.0f);
        CollisionModule& collision = system->GetCollisionModule();
        collision.enabled = true;
        collision.type = kCollisionTypeWorld;
        collision.collisionMessages = true;
        system->Play(false);
        return system;
    }

    // Two particles that cross the ground y = 0 in the next frame's step.
    static void Drop(ParticleSystem& system)
    {
        ParticleSystemParticles& p = system.GetParticles();
        p.Resize(2);
        for (size_t i = 0; i < 2; ++i)
        {
            p.position[i] = Vector3f(float(i), 0.05f, 0);
            p.velocity[i] = Vector3f(0, -10, 0);
            p.animatedVelocity[i] = Vector3f();
            p.rotation[i] = 0.0f;
            p.size[i] = 0.0f;
            p.color[i] = 0xFFFFFFFFu;
            p.randomSeed[i] = uint32_t(i + 1);
            p.agePercent[i] = 0.0f;
            p.invStartLifetime[i] = 0.1f;
        }
    }

    ParticleCollisionFakeWorld world;
    bool m_StartedQueue = false;
};
} // namespace

TEST_F(ParticleCollisionMessageTest, TwoCollisionsWithOneColliderSendOnePairEachWay)
{
    ParticleSystem* system = AddSparks("ParticleCollisionListener");
    Drop(*system);
    Frame(0.02);
    EXPECT_EQ("Sparks<-Wall Wall<-Sparks", TakeCalls());
    Frame(0.02); // nothing collided since
    EXPECT_EQ("", TakeCalls());
}

TEST_F(ParticleCollisionMessageTest, AHandlerMayDestroyTheSystemAfterTheFrameButNotAtOnce)
{
    ParticleSystem* system = AddSparks("ParticleCollisionDestroyer");
    const InstanceID id = system->GetInstanceID();
    Drop(*system);
    Frame(0.02);
    EXPECT_EQ("destroy kept Wall<-Sparks", TakeCalls());
    Frame(0.02);
    EXPECT_EQ(nullptr, FindLiveObject(id));

    ParticleSystem* kept = AddSparks("ParticleCollisionImmediateDestroyer");
    const InstanceID keptID = kept->GetInstanceID();
    Drop(*kept);
    LogCapture log;
    Frame(0.02);
    EXPECT_EQ("destroy kept Wall<-Sparks", TakeCalls());
    EXPECT_TRUE(log.Contains("Destroying components immediately is not permitted during physics trigger/contact, "
                             "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_FALSE(GetDisableImmediateDestruction());
    Frame(0.02);
    EXPECT_EQ(kept, FindLiveObject(keptID));
}
