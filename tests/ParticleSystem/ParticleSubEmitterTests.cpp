// Sub-emitters: resolution by kind and slot, the birth step's window, death
// and collision firings, the direction a sub-emitter opens in, the emission
// generator a parent draws from, Simulate's direct path, and parents
// sharing a sub-emitter on any number of workers.
#include "tests/ParticleSystem/ParticleFrameFixture.h"

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Parents and sub-emitters are stepped by hand on the test's thread, so the particles a parent
// fires can be counted as soon as its Frame returns. The usual course is MakeParent, MakeSub,
// filling a slot of the parent's sub-emitter module, Place for particles of known age and motion,
// then Frame.
class ParticleSubEmitterTest : public ParticleSystemTest
{
protected:
    // A playing parent without emission of its own (particles placed by
    // hand), world space, with the sub-emitter module on.
    ParticleSystem* MakeParent()
    {
        ParticleSystem* parent = MakeSystem("Parent");
        parent->GetMainSettings().moveWithTransform = false;
        // With no emission of its own the parent holds exactly the particles a test places, so the
        // sub-emitter's counts can be worked out beforehand.
        parent->GetEmissionModule().rate.SetScalar(0.0f);
        parent->GetShapeModule().enabled = false;
        parent->GetSubModule().enabled = true;
        parent->Play(false);
        return parent;
    }
    // A sub-emitter emitting rate per second and, when burst > 0, that many
    // at time 0.
    ParticleSystem* MakeSub(float rate, uint16_t burst = 0)
    {
        ParticleSystem* sub = MakeSystem("Sub");
        sub->GetMainSettings().moveWithTransform = false;
        EmissionModule& emission = sub->GetEmissionModule();
        emission.rate.SetScalar(rate);
        emission.m_BurstCount = burst > 0 ? 1 : 0;
        emission.burstTime[0] = 0.0f;
        // Equal lower and upper counts leave the burst no random spread, so tests can expect exact
        // multiples. With burst 0 the slot is still written but m_BurstCount leaves it out.
        emission.burstCount[0] = emission.burstMaxCount[0] = burst;
        return sub;
    }

    static void Place(ParticleSystemParticles& p, size_t i, const Vector3f& position, const Vector3f& velocity,
                      float lifetime, float age)
    {
        // Grows the storage when needed and never shrinks it, so placing into slot 0 again reuses
        // the particle and leaves the count alone.
        if (p.GetParticleCount() <= i)
            p.Resize(i + 1);
        p.position[i] = position;
        p.velocity[i] = velocity;
        p.animatedVelocity[i] = Vector3f();
        p.rotation[i] = 0.0f;
        p.size[i] = 0.0f;
        p.color[i] = 0xFFFFFFFFu;
        p.randomSeed[i] = uint32_t(i + 1);
        p.invStartLifetime[i] = 1.0f / lifetime;
        // Age is stored as a percentage of the lifetime: 1 s of 10 s is 10, and 0.999 s of 1 s is
        // 99.9.
        p.agePercent[i] = age / lifetime * 100.0f;
        // A fraction left over from earlier emission would shift the next count, so a placed
        // particle starts its accumulators at zero.
        for (int32_t k = 0; k < p.GetEmitAccumulatorCount(); ++k)
            p.emitAccumulator[k][i] = 0.0f;
    }

    // One frame as the frame path runs it, on this thread.
    static void Frame(ParticleSystem& s, float dt)
    {
        s.GetState().preUpdated = true;
        s.PreUpdate(false, dt);
        s.Update(s.GetParticles(), false, false, 0, dt);
        s.PostUpdate();
    }
};
} // namespace

TEST_F(ParticleSubEmitterTest, ASecondSlotAloneIsIndexZeroAndItsSystemStopsEmittingByItself)
{
    ParticleSystem* parent = MakeParent();
    ParticleSystem* sub = MakeSub(55.0f);
    sub->Play(false);
    SubModule& module = parent->GetSubModule();
    module.subEmitters[1] = PPtr<ParticleSystem>(sub); // "subEmitterBirth1"
    ParticleSystem* found[SubModule::kSlotsPerKind] = {};
    ASSERT_EQ(1, module.GetSubEmitters(kSubEmitterBirth, found));
    // The filled slots are packed to the front: slot 0 is empty, so the system in slot 1 gets
    // index 0. An index therefore counts filled slots and is not a slot number.
    EXPECT_EQ(sub, found[0]);
    EXPECT_EQ(0, module.GetSubEmitterCount(kSubEmitterDeath));
    // A kind outside the known ones counts as having no sub-emitters.
    EXPECT_EQ(0, module.GetSubEmitterCount(7));
    ParticleSystem* all[SubModule::kMaxSubEmitters];
    EXPECT_EQ(1, module.GetAllSubEmitters(all));

    Frame(*parent, 0.1f); // prepares the snapshot: sub stops emitting by itself
    EXPECT_TRUE(sub->GetState().stopEmitting);
    Frame(*sub, 0.1f);
    EXPECT_EQ(0u, sub->GetParticleCount());

    // A living parent particle fires birth sub-emitter 0: 55 a second over
    // 0.1 s of its life.
    Place(parent->GetParticles(), 0, Vector3f(1, 2, 3), Vector3f(), 10.0f, 1.0f);
    Frame(*parent, 0.1f);
    // 55 * 0.1 gives 5.5, and whole particles alone are born, hence 5. Live and staged particles
    // are added up so that the check doesn't depend on which of the two holds them.
    EXPECT_EQ(5u, sub->GetParticleCount() + sub->GetStaging().GetParticleCount());
}

TEST_F(ParticleSubEmitterTest, BirthSubEmittersFireWithinTheirDelayAndDuration)
{
    for (const bool looping : {false, true})
    {
        ParticleSystem* parent = MakeParent();
        ParticleSystem* sub = MakeSub(55.0f);
        sub->GetMainSettings().looping = looping;
        sub->GetMainSettings().lengthInSec = 2.0f;
        // The sub-emitter's 1 s delay and 2 s length make a window from 1 s to 3 s of the parent
        // particle's age. Looping lifts the upper end, so the 3.5 s particle fires in the second
        // round alone.
        MakeConstantCurve(sub->GetMainSettings().startDelay, 1.0f);
        parent->GetSubModule().subEmitters[0] = PPtr<ParticleSystem>(sub);
        // Ages 0.5 s (before the delay), 1.5 s and 3.5 s (past the duration).
        ParticleSystemParticles& p = parent->GetParticles();
        const float ages[] = {0.5f, 1.5f, 3.5f};
        p.Resize(3);
        ParticleSystemState& state = parent->GetState();
        state.preUpdated = true;
        // Opens a frame by hand, as Frame does, so that UpdateBirth can run alone and its queue be
        // read before PostUpdate closes the frame.
        parent->PreUpdate(false, 0.1f);
        for (size_t i = 0; i < 3; ++i)
            Place(p, i, Vector3f(float(i), 0, 0), Vector3f(), 10.0f, ages[i]);
        SubModule::UpdateBirth(parent->GetMainSettings(), state, p, 0, 3, 0.1f);
        std::set<float> fired;
        for (uint32_t r = 0; r < state.subEmitterQueueCount; ++r)
        {
            const SubEmitterEmission& request = state.subEmitterQueue[r];
            fired.insert(request.position.x);
            EXPECT_EQ(kSubEmitterBirth, request.kind);
            EXPECT_EQ(0, request.index);
            // The delay is taken off but the time is not wrapped at the length: a looping
            // sub-emitter gets 2.5 s for the 3.5 s particle, although it is 2 s long.
            EXPECT_NEAR(ages[size_t(request.position.x)] - 1.0f, request.time, 1e-5f); // on the sub's timeline
            EXPECT_EQ(5, request.count);
        }
        EXPECT_EQ(looping ? (std::set<float>{1.0f, 2.0f}) : (std::set<float>{1.0f}), fired) << looping;
        parent->PostUpdate();
    }
}

TEST_F(ParticleSubEmitterTest, DeathSubEmittersFireForEveryDeathByAgeOrByCollision)
{
    ParticleSystem* parent = MakeParent();
    // With a rate of 0 the burst is the sole source, so each death adds exactly 5.
    ParticleSystem* sub = MakeSub(0.0f, 5);
    parent->GetSubModule().subEmitters[4] = PPtr<ParticleSystem>(sub); // "subEmitterDeath"
    GameObject* ground = MakeObject("Ground");
    CollisionModule& collision = parent->GetCollisionModule();
    collision.enabled = true;
    collision.planes[0] = PPtr<Transform>(&ground->GetTransform());
    collision.minKillSpeed = 1000.0f; // every response kills
    ParticleSystemParticles& p = parent->GetParticles();
    // The 0.025 s frame takes the age from 0.999 s past the 1 s lifetime.
    Place(p, 0, Vector3f(0, 5, 0), Vector3f(), 1.0f, 0.999f);   // dies of age
    Place(p, 1, Vector3f(1, 5, 0), Vector3f(), 1.0f, 0.999f);   // dies of age
    // Falling at 10 units a second covers 0.25 in the frame, far more than the 0.01 gap, so the
    // plane is reached. With 9.975 s of life left, the kill comes from the collision and not from
    // age.
    Place(p, 2, Vector3f(2, 0.01f, 0), Vector3f(0, -10, 0), 10.0f, 0.0f); // hits the plane
    Place(p, 3, Vector3f(3, 5, 0), Vector3f(), 10.0f, 0.0f);    // lives on
    Frame(*parent, 0.025f);
    EXPECT_EQ(1u, parent->GetParticleCount());
    // Two deaths by age and one by collision, at 5 each.
    EXPECT_EQ(15u, sub->GetParticleCount());
}

TEST_F(ParticleSubEmitterTest, CollisionSubEmittersFireOncePerResponse)
{
    ParticleSystem* parent = MakeParent();
    ParticleSystem* sub = MakeSub(0.0f, 5);
    parent->GetSubModule().subEmitters[2] = PPtr<ParticleSystem>(sub); // "subEmitterCollision"
    GameObject* ground = MakeObject("Ground");
    CollisionModule& collision = parent->GetCollisionModule();
    collision.enabled = true;
    collision.planes[0] = PPtr<Transform>(&ground->GetTransform());
    ParticleSystemParticles& p = parent->GetParticles();
    for (size_t response = 1; response <= 2; ++response)
    {
        // Puts the same particle back above the plane for each round, so the parent stays at one
        // particle while the sub-emitter's total goes from 5 to 10.
        Place(p, 0, Vector3f(0, 0.01f, 0), Vector3f(2, -10, 0), 10.0f, 0.0f);
        Frame(*parent, 0.025f);
        ASSERT_EQ(1u, parent->GetParticleCount());
        // An upward velocity proves that the particle bounced and wasn't merely carried through
        // the plane.
        EXPECT_GT(p.velocity[0].y, 0.0f);
        ASSERT_EQ(5u * response, sub->GetParticleCount());
    }
    // Born where the reflected parent was, aimed along its new motion.
    const ParticleSystemParticles& born = sub->GetParticles();
    const Vector3f turned = Normalize(p.velocity[0]);
    // The first five belong to the earlier bounce, whereas the parent's velocity is now that of
    // the second, so the last five are compared. A cosine of 0.85 allows about 32 degrees of
    // spread.
    for (size_t i = 5; i < 10; ++i)
        EXPECT_GT(Dot(Normalize(born.velocity[i]), turned), 0.85f) << i;
}

TEST_F(ParticleSubEmitterTest, AConeSubEmitterOpensAlongTheParentsMotion)
{
    ParticleSystem* parent = MakeParent();
    ParticleSystem* sub = MakeSub(400.0f);
    sub->GetShapeModule().type = kShapeCone;
    sub->GetShapeModule().radius = 0.01f;
    parent->GetSubModule().subEmitters[0] = PPtr<ParticleSystem>(sub);
    Place(parent->GetParticles(), 0, Vector3f(0, 3, 0), Vector3f(5, 0, 0), 10.0f, 1.0f);
    Frame(*parent, 0.1f);
    const ParticleSystemParticles& p = sub->GetParticles();
    // 400 a second over 0.1 s is about 40 particles. The lower bound keeps the direction check
    // from passing on an empty or tiny sample.
    ASSERT_GE(p.GetParticleCount(), 30u);
    // The cone's 25 degrees about +x (cos 25 = 0.906).
    for (size_t i = 0; i < p.GetParticleCount(); ++i)
        EXPECT_GT(Normalize(p.velocity[i]).x, 0.9f) << i;
}

TEST_F(ParticleSubEmitterTest, OneParentDrawsFromTheSubEmittersOwnGeneratorAsIfDirectly)
{
    ParticleSystem* parent = MakeParent();
    ParticleSystem* sub = MakeSub(10.0f);
    parent->GetSubModule().subEmitters[0] = PPtr<ParticleSystem>(sub);
    Place(parent->GetParticles(), 0, Vector3f(), Vector3f(), 10.0f, 1.0f);
    // A copy taken before the frame, advanced separately below to the state that the sub-emitter's
    // generator should reach.
    ParticleRandom expected = sub->GetEmissionModule().random;
    Frame(*parent, 0.1f); // four steps of 0.025 s: four firings, one draw each
    for (int i = 0; i < 4; ++i)
        expected.Get();
    // Comparing the raw state catches one draw too many or too few. Draws go with firings and not
    // with particles: 10 a second over 0.1 s amounts to about one particle, yet four draws are
    // expected.
    EXPECT_EQ(0, std::memcmp(expected.GetState(), sub->GetEmissionModule().random.GetState(), 16));
}

TEST_F(ParticleSubEmitterTest, SimulateEmitsStraightIntoTheSubEmittersStaging)
{
    ParticleSystem* parent = MakeParent();
    EmissionModule& emission = parent->GetEmissionModule();
    emission.m_BurstCount = 1;
    emission.burstCount[0] = emission.burstMaxCount[0] = 2;
    // A lifetime far beyond the simulated 0.5 s keeps both burst particles alive and firing to the
    // end.
    parent->GetInitialModule().startLifetime.SetScalar(10.0f);
    ParticleSystem* sub = MakeSub(50.0f);
    parent->GetSubModule().subEmitters[0] = PPtr<ParticleSystem>(sub);
    parent->Simulate(0.5f, true);
    EXPECT_EQ(2u, parent->GetParticleCount());
    EXPECT_EQ(0u, sub->GetParticleCount());
    // Two parents at 50 a second for 0.5 s give about 50, so 30 is a loose bound.
    EXPECT_GT(sub->GetStaging().GetParticleCount(), 30u);
    EXPECT_TRUE(sub->GetState().playing);
    // Staged particles are taken in by an update, so the sub-emitter has to be in the update list
    // by now.
    EXPECT_GE(sub->GetUpdateListIndex(), 0);
    // The sub-emitter's next update takes them in.
    const size_t staged = sub->GetStaging().GetParticleCount();
    Frame(*sub, 0.001f);
    EXPECT_EQ(staged, sub->GetParticleCount());
}

// The same scene runs once with no workers and once with four, and the particle storages must
// match byte for byte. Four parents feed one sub-emitter, so any dependence on which worker
// finishes first would show in the shared system.
TEST_F(ParticleFrameTest, ParentsSharingASubEmitterSimulateAlikeOnAnyNumberOfWorkers)
{
    std::vector<std::vector<uint8_t>> runs[2];
    for (int run = 0; run < 2; ++run)
    {
        UseWorkers(run == 0 ? 0 : 4);
        // Both runs have to start from the same clock, and the seeds below are fixed, leaving the
        // number of workers as the difference between them.
        RestartClock();
        ParticleSystem* sub = MakeSystem("Shared");
        sub->GetMainSettings().randomSeed = 99;
        sub->GetEmissionModule().rate.SetScalar(30.0f);
        sub->GetEmissionModule().m_BurstCount = 1;
        sub->GetEmissionModule().burstCount[0] = 1;
        sub->GetEmissionModule().burstMaxCount[0] = 4;
        sub->GetInitialModule().startLifetime.SetScalar(0.3f);
        sub->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        std::vector<ParticleSystem*> systems{sub};
        for (int i = 0; i < 4; ++i)
        {
            ParticleSystem* parent = MakeSystem("Parent");
            parent->GetMainSettings().randomSeed = uint32_t(i + 1);
            parent->GetEmissionModule().rate.SetScalar(float(10 + 5 * i));
            parent->GetInitialModule().startLifetime.SetScalar(0.5f);
            SubModule& module = parent->GetSubModule();
            module.enabled = true;
            // Parents 0 and 2 fire at birth, 1 and 3 at death, and all four on collision, so
            // requests of all three kinds meet in the shared system.
            module.subEmitters[i % 2 == 0 ? 0 : 4] = PPtr<ParticleSystem>(sub); // birth or death
            module.subEmitters[2] = PPtr<ParticleSystem>(sub);                  // and collision
            CollisionModule& collision = parent->GetCollisionModule();
            collision.enabled = true;
            collision.planes[0] = PPtr<Transform>(&sub->GetGameObject().GetTransform());
            parent->GetGameObject().GetTransform().SetPosition(Vector3f(float(i), 0.5f, 0));
            // A quarter turn about x takes +z to -y, down towards the plane on the sub-emitter's
            // transform.
            parent->GetGameObject().GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
            parent->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            parent->Play(false);
            systems.push_back(parent);
        }
        // 90 frames make 1.5 s, three parent lifetimes, which leaves time for births, collisions
        // and deaths.
        for (int frame = 0; frame < 90; ++frame)
            Frame(1.0 / 60.0);
        // Two empty storages would also compare equal.
        EXPECT_GT(sub->GetParticleCount(), 0u);
        // The bytes are copied out before the objects are destroyed below. The shared system was
        // put in first, so a mismatch in system 0 points at the sub-emitter.
        for (ParticleSystem* s : systems)
            runs[run].push_back(ParticleFrameStorageBytes(s->GetParticles()));
        for (GameObject* go : roots)
            DestroyHierarchy(go);
        // The pointers dangle after the loop, and the second run would destroy them again.
        roots.clear();
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i)
        EXPECT_TRUE(runs[0][i] == runs[1][i]) << "system " << i;
}
