// The collision module: planes (the response's bounce, dampen and energy
// loss, the kill test, local-space systems), the 3D world through a world
// of analytic shapes standing in for the physics module (quality levels,
// the budget window and the voxel cache, bad data), the 2D world through
// Box2D, and the events the messages are made from.
#include "tests/ParticleSystem/ParticleFrameFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Transform/Transform.h"
#include "tests/ParticleSystem/ParticleCollisionFakeWorld.h"

namespace
{
// A system whose particles are placed by hand (world space unless local).
class ParticleCollisionTest : public ParticleSystemTest
{
protected:
    ParticleSystem* MakeColliding(int32_t type, bool local = false)
    {
        ParticleSystem* s = MakeSystem("Colliding");
        s->GetMainSettings().moveWithTransform = local;
        CollisionModule& c = s->GetCollisionModule();
        c.enabled = true;
        c.type = type;
        if (type == kCollisionTypePlanes)
        {
            ground = MakeObject("Ground");
            c.planes[0] = PPtr<Transform>(&ground->GetTransform());
        }
        return s;
    }

    static void Place(ParticleSystemParticles& p, size_t i, const Vector3f& position, const Vector3f& velocity,
                      float size = 0.0f, float agePercent = 0.0f)
    {
        if (p.GetParticleCount() <= i)
            p.Resize(i + 1);
        p.position[i] = position;
        p.velocity[i] = velocity;
        p.animatedVelocity[i] = Vector3f();
        p.rotation[i] = 0.0f;
        p.size[i] = size;
        p.color[i] = 0xFFFFFFFFu;
        p.randomSeed[i] = uint32_t(i + 1);
        p.agePercent[i] = agePercent;
        p.invStartLifetime[i] = 1.0f;
    }

    // One step of dt as the update runs the module: the planes prepared,
    // turned into local space when needed, the collisions, the planes freed.
    static void Collide(ParticleSystem& s, float dt, int64_t budget = 0)
    {
        ParticleSystemState& state = s.GetState();
        s.UpdateEmitterMatrix(state.emitterMatrix);
        ASSERT_TRUE(InvertMatrix4x4General3D(state.emitterMatrix, state.emitterInverseMatrix));
        state.collisionBudget = budget;
        CollisionModule& c = s.GetCollisionModule();
        c.PreparePlanes(s.GetMainSettings(), state);
        c.PlanesToLocalSpace(s.GetMainSettings(), state);
        c.Update(s.GetMainSettings(), state, s.GetParticles(), 0, dt);
        CollisionModule::FreePlanes(state);
    }

    GameObject* ground = nullptr;
};

void ExpectNearVector(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

// ---- Planes ----

TEST_F(ParticleCollisionTest, APlaneReflectsWithBounceAndDampen)
{
    const struct
    {
        float bounce, dampen;
        Vector3f velocity;
    } cases[] = {
        {1.0f, 0.0f, Vector3f(3, 4, 0)}, // mirrored, speed kept
        {0.0f, 0.0f, Vector3f(3, 0, 0)}, // slides
        {2.0f, 0.0f, Vector3f(3, 8, 0)}, // the normal speed doubled
        {1.0f, 1.0f, Vector3f(0, 0, 0)}, // stopped
    };
    for (const auto& test : cases)
    {
        ParticleSystem* s = MakeColliding(kCollisionTypePlanes);
        MakeConstantCurve(s->GetCollisionModule().m_Bounce, test.bounce);
        MakeConstantCurve(s->GetCollisionModule().m_Dampen, test.dampen);
        // A point particle just past the plane y = 0, coming from (-0.03, 0, 0).
        Place(s->GetParticles(), 0, Vector3f(0, -0.04f, 0), Vector3f(3, -4, 0));
        Collide(*s, 0.02f);
        ASSERT_EQ(1u, s->GetParticleCount());
        ExpectNearVector(test.velocity, s->GetParticles().velocity[0]);
        if (test.dampen == 1.0f)
            ExpectNearVector(Vector3f(-0.03f, 0, 0), s->GetParticles().position[0]); // at the contact point
    }

    // A particle of size 1: the contact keeps its centre half a unit away.
    ParticleSystem* s = MakeColliding(kCollisionTypePlanes);
    Place(s->GetParticles(), 0, Vector3f(0, 0.3f, 0), Vector3f(0, -10, 0), 1.0f);
    Collide(*s, 0.02f);
    ExpectNearVector(Vector3f(0, 0.7f, 0), s->GetParticles().position[0]);
    ExpectNearVector(Vector3f(0, 10, 0), s->GetParticles().velocity[0]);
}

TEST_F(ParticleCollisionTest, EnergyLossAndTheKillSpeed)
{
    ParticleSystem* s = MakeColliding(kCollisionTypePlanes);
    MakeConstantCurve(s->GetCollisionModule().m_EnergyLossOnCollision, 0.5f);
    Place(s->GetParticles(), 0, Vector3f(0, -0.04f, 0), Vector3f(3, -4, 0), 0.0f, 10.0f);
    Collide(*s, 0.02f);
    ASSERT_EQ(1u, s->GetParticleCount());
    EXPECT_FLOAT_EQ(60.0f, s->GetParticles().agePercent[0]);
    Place(s->GetParticles(), 0, Vector3f(0, -0.04f, 0), Vector3f(3, -4, 0), 0.0f, 60.0f);
    Collide(*s, 0.02f);
    EXPECT_EQ(0u, s->GetParticleCount()); // 110 % at the second collision

    const struct
    {
        float killSpeed, dampen;
        bool survives;
    } kills[] = {
        {0.0f, 1.0f, true},  // a kill speed of 0 never kills, even at rest
        {1.0f, 1.0f, false}, // stopped below 1
        {1.0f, 0.0f, true},  // leaves at 5
    };
    for (const auto& test : kills)
    {
        ParticleSystem* k = MakeColliding(kCollisionTypePlanes);
        k->GetCollisionModule().minKillSpeed = test.killSpeed;
        MakeConstantCurve(k->GetCollisionModule().m_Dampen, test.dampen);
        Place(k->GetParticles(), 0, Vector3f(0, -0.04f, 0), Vector3f(3, -4, 0));
        // A second particle that does not collide stays whatever happens.
        Place(k->GetParticles(), 1, Vector3f(0, 5, 0), Vector3f(3, -4, 0));
        Collide(*k, 0.02f);
        ASSERT_EQ(test.survives ? 2u : 1u, k->GetParticleCount()) << test.killSpeed << " " << test.dampen;
        EXPECT_EQ(5.0f, k->GetParticles().position[test.survives ? 1 : 0].y);
    }
}

TEST_F(ParticleCollisionTest, MovesAlongAPlaneNeverCollideAndPlanesRecordNoEvents)
{
    ParticleSystem* s = MakeColliding(kCollisionTypePlanes);
    s->GetCollisionModule().collisionMessages = true;
    Place(s->GetParticles(), 0, Vector3f(0, -0.04f, 0), Vector3f(3, 0, 0));
    Place(s->GetParticles(), 1, Vector3f(1, -0.04f, 0), Vector3f(3, -4, 0));
    Collide(*s, 0.02f);
    ExpectNearVector(Vector3f(3, 0, 0), s->GetParticles().velocity[0]);
    ExpectNearVector(Vector3f(0, -0.04f, 0), s->GetParticles().position[0]);
    ExpectNearVector(Vector3f(3, 4, 0), s->GetParticles().velocity[1]);
    EXPECT_TRUE(s->GetParticles().GetUsesCollisionEvents());
    EXPECT_TRUE(s->GetParticles().GetCurrentCollisionEvents().empty());
    // Plane references that resolve to nothing are skipped.
    GameObject* gone = CreateGameObjectWithComponents("Gone", "Transform", nullptr);
    const InstanceID goneID = gone->GetTransform().GetInstanceID();
    DestroyObjectHighLevel(gone, true);
    s->GetCollisionModule().planes[0] = PPtr<Transform>();
    s->GetCollisionModule().planes[1] = PPtr<Transform>::FromInstanceID(goneID);
    Place(s->GetParticles(), 1, Vector3f(1, -0.04f, 0), Vector3f(3, -4, 0));
    Collide(*s, 0.02f);
    ExpectNearVector(Vector3f(3, -4, 0), s->GetParticles().velocity[1]);
}

TEST_F(ParticleCollisionTest, APlaneStaysInTheWorldWhileALocalSystemMovesAndTurns)
{
    ParticleSystem* s = MakeColliding(kCollisionTypePlanes, true);
    Transform& emitter = s->GetGameObject().GetTransform();
    const struct
    {
        Vector3f position;
        float angle;
    } poses[] = {{Vector3f(0, 5, 0), 1.5707964f}, {Vector3f(2, -3, 1), 0.7f}};
    for (const auto& pose : poses)
    {
        emitter.SetPosition(pose.position);
        emitter.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), pose.angle));
        ParticleSystemState& state = s->GetState();
        s->UpdateEmitterMatrix(state.emitterMatrix);
        Matrix4x4f toLocal;
        ASSERT_TRUE(InvertMatrix4x4General3D(state.emitterMatrix, toLocal));
        // Just past the world's plane y = 0, moving (3, -4, 0) in the world.
        Place(s->GetParticles(), 0, toLocal.MultiplyPoint3(Vector3f(1, -0.04f, 0)),
              toLocal.MultiplyVector3(Vector3f(3, -4, 0)));
        Collide(*s, 0.02f);
        ExpectNearVector(Vector3f(3, 4, 0), state.emitterMatrix.MultiplyVector3(s->GetParticles().velocity[0]));
        ExpectNearVector(Vector3f(1.0f, 0.04f, 0), state.emitterMatrix.MultiplyPoint3(s->GetParticles().position[0]));
    }
}

// ---- The 3D world ----

TEST_F(ParticleCollisionTest, QualityZeroQueriesEveryParticleFromItsLastPositionEveryUpdate)
{
    ParticleCollisionFakeWorld world;
    ParticleSystem* s = MakeColliding(kCollisionTypeWorld);
    s->GetCollisionModule().collisionMessages = true;
    ParticleSystemParticles& p = s->GetParticles();
    for (size_t update = 0; update < 2; ++update)
    {
        for (size_t i = 0; i < 5; ++i)
            Place(p, i, Vector3f(float(i), -0.5f, 0), Vector3f(0, -10, 0), 0.5f);
        Collide(*s, 0.1f, 5);
        const std::vector<RaycastSegment> log = world.Asked();
        ASSERT_EQ(5u * (update + 1), log.size());
        for (size_t i = 0; i < 5; ++i)
        {
            const RaycastSegment& asked = log[5 * update + i];
            ExpectNearVector(Vector3f(float(i), 0.5f, 0), asked.start);
            ExpectNearVector(Vector3f(float(i), -0.5f, 0), asked.end);
            float radius;
            std::memcpy(&radius, &asked.userData1, sizeof(radius));
            EXPECT_EQ(0.25f, radius);
            EXPECT_GT(p.velocity[i].y, 0.0f) << i;
        }
    }
    // Events in world space, sorted by target.
    const dynamic_array<ParticleCollisionEvent>& events = p.GetCurrentCollisionEvents();
    ASSERT_EQ(10u, events.size());
    EXPECT_EQ(world.groundCollider, events[0].colliderInstanceID);
    EXPECT_EQ(world.groundTarget, events[0].targetInstanceID);
    ExpectNearVector(Vector3f(0, 1, 0), events[0].normal);
    ExpectNearVector(Vector3f(0, -10, 0), events[0].velocity);
    // The centre's crossing of the plane through the hit point.
    EXPECT_NEAR(0.0f, events[0].intersection.y, 1e-3f);
}

TEST_F(ParticleCollisionTest, QualityOneQueriesTheBudgetWindowAndTheRestUseTheCache)
{
    ParticleCollisionFakeWorld world;
    ParticleSystem* s = MakeColliding(kCollisionTypeWorld);
    CollisionModule& c = s->GetCollisionModule();
    c.quality = 1;
    ParticleSystemParticles& p = s->GetParticles();
    // All in one voxel (0.5 wide, 2 tall) and falling: the ones from 20 on
    // cross the plane this step (20-39), fall short of it (40-59) or rise.
    const auto place = [&] {
        for (size_t i = 0; i < 100; ++i)
        {
            const float x = 0.004f * float(i);
            if (i < 40)
                Place(p, i, Vector3f(x, -0.5f, 0.1f), Vector3f(0, -10, 0));
            else if (i < 60)
                Place(p, i, Vector3f(x, 0.4f, 0.1f), Vector3f(0, -1, 0));
            else
                Place(p, i, Vector3f(x, 1.5f, 0.1f), Vector3f(0, 10, 0));
        }
    };
    for (size_t update = 0; update < 2; ++update)
    {
        place();
        Collide(*s, 0.1f, 10);
        const std::vector<RaycastSegment> log = world.Asked();
        ASSERT_EQ(10u * (update + 1), log.size());
        for (size_t j = 0; j < 10; ++j)
        {
            const RaycastSegment& asked = log[10 * update + j];
            const size_t i = 10 * update + j;
            EXPECT_NEAR(0.004f * float(i), asked.start.x, 1e-6f);
            // From the last position a fixed 4 x "voxelSize" along the move.
            ExpectNearVector(Vector3f(0.004f * float(i), -1.5f, 0.1f), asked.end);
        }
        // Only the crossing ones were turned back (from -0.5 to 0.5).
        for (size_t i = 0; i < 100; ++i)
            EXPECT_NEAR(i < 40 ? 0.5f : (i < 60 ? 0.4f : 1.5f), p.position[i].y, 1e-4f)
                << "update " << update << " particle " << i;
        EXPECT_EQ(int64_t(10 * (update + 1)), s->GetState().collisionWindowStart);
        EXPECT_EQ(0, s->GetState().collisionBudget);
    }
    EXPECT_EQ(1u, c.planeCache.GetEntryCount());

    // The window starts again at the first particle once it passes the end.
    s->GetState().collisionWindowStart = 100;
    place();
    Collide(*s, 0.1f, 3);
    EXPECT_NEAR(0.0f, world.Asked()[20].start.x, 1e-6f);
    EXPECT_EQ(3, s->GetState().collisionWindowStart);
}

TEST_F(ParticleCollisionTest, BadSettingsAndBadDataQueryNothingOrDropTheHit)
{
    ParticleCollisionFakeWorld world;
    ParticleSystem* s = MakeColliding(kCollisionTypeWorld);
    CollisionModule& c = s->GetCollisionModule();
    ParticleSystemParticles& p = s->GetParticles();
    c.maxCollisionShapes = 0;
    Place(p, 0, Vector3f(0, -0.5f, 0), Vector3f(0, -10, 0));
    Collide(*s, 0.1f, 1);
    EXPECT_TRUE(world.Asked().empty());
    EXPECT_EQ(-10.0f, p.velocity[0].y);

    // A negative quality behaves as 0; a mode without a world queries nothing.
    c.maxCollisionShapes = 256;
    c.quality = -3;
    Collide(*s, 0.1f, 1);
    EXPECT_EQ(1u, world.Asked().size());
    EXPECT_EQ(10.0f, p.velocity[0].y);
    c.collisionMode = 5;
    Collide(*s, 0.1f, 1);
    EXPECT_EQ(1u, world.Asked().size());

    // Hits for slots outside the batch and non-finite planes are dropped;
    // NaN positions at quality 1 make keys like any other.
    c.collisionMode = 0;
    c.quality = 1;
    world.wildHits = true;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Place(p, 0, Vector3f(nan, -0.5f, 0), Vector3f(0, -10, 0));
    Place(p, 1, Vector3f(0, nan, 0), Vector3f(0, -10, 0));
    Place(p, 2, Vector3f(0, -0.5f, 0), Vector3f(nan, -10, 0));
    Collide(*s, 0.1f, 2);
    EXPECT_EQ(3u, p.GetParticleCount());
    EXPECT_EQ(-10.0f, p.velocity[1].y);
}

TEST_F(ParticleFrameTest, QualityTwoQueriesTheWorldOneFrameInFive)
{
    ParticleCollisionFakeWorld world;
    ParticleSystem* s = MakeSystem("Low");
    s->GetMainSettings().moveWithTransform = false;
    s->GetEmissionModule().rate.SetScalar(100.0f);
    s->GetInitialModule().startLifetime.SetScalar(100.0f);
    CollisionModule& c = s->GetCollisionModule();
    c.enabled = true;
    c.type = kCollisionTypeWorld;
    c.quality = 2;
    s->Play(false);
    std::vector<size_t> asked;
    for (int frame = 0; frame < 10; ++frame)
    {
        const size_t before = world.Asked().size();
        Frame(1.0 / 60.0);
        asked.push_back(world.Asked().size() - before);
    }
    size_t framesWithQueries = 0, last = 0;
    for (size_t f = 0; f < asked.size(); ++f)
        if (asked[f] > 0)
        {
            EXPECT_TRUE(framesWithQueries == 0 || f - last == 5) << f;
            ++framesWithQueries;
            last = f;
        }
    EXPECT_EQ(2u, framesWithQueries);
}

// ---- The 2D world ----

TEST_F(ParticleCollisionTest, ParticlesBounceOffAStaticBox2DAndNameIt)
{
    Physics2DManager* made = nullptr;
    if (GetPhysics2DManagerPtr() == nullptr)
        SetPhysics2DManager(made = new Physics2DManager());
    IPhysics2D* before = GetIPhysics2D();
    SetIPhysics2D(GetPhysics2DManagerPtr());
    GameObject* floor = CreateGameObjectWithComponents("Floor", "Transform", nullptr);
    BoxCollider2D* box = static_cast<BoxCollider2D*>(AddComponent(*floor, kClassBoxCollider2D));
    box->SetSize(Vector2f(4, 1)); // the top face at y = 0.5
    box->AwakeFromLoad(0);

    ParticleSystem* s = MakeColliding(kCollisionTypeWorld);
    CollisionModule& c = s->GetCollisionModule();
    c.collisionMode = 1;
    c.collisionMessages = true;
    ParticleSystemParticles& p = s->GetParticles();
    for (size_t i = 0; i < 3; ++i)
        Place(p, i, Vector3f(float(i) - 1.0f, 0.0f, 0), Vector3f(0, -10, 0), 0.2f);
    Collide(*s, 0.1f, 3);
    SetIPhysics2D(before);
    const InstanceID boxID = box->GetInstanceID();
    DestroyObjectHighLevel(floor, true);
    if (made != nullptr)
    {
        SetPhysics2DManager(nullptr);
        delete made;
    }
    const dynamic_array<ParticleCollisionEvent>& events = p.GetCurrentCollisionEvents();
    ASSERT_EQ(3u, events.size());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(10.0f, p.velocity[i].y, 1e-3f) << i;
        EXPECT_GT(p.position[i].y, 0.5f) << i;
        EXPECT_EQ(boxID, events[i].colliderInstanceID);
        EXPECT_EQ(boxID, events[i].targetInstanceID); // no body: the collider itself
        ExpectNearVector(Vector3f(0, 1, 0), events[i].normal);
    }
}
