/*
 * Checks particle emission and simulation with GoogleTest, from the bare emission step up to whole
 * systems run frame by frame. The emission tests drive one module through a fixture that carries
 * the spacing and the leftover fraction between calls, and they read the random generator's state
 * to count draws. The system tests create systems with MakeSystem, then either run full frames
 * through Frame or call a single stage such as StepLoop, StartParticles or UpdateBounds directly.
 * Settings go in before the stage that reads them, and the expected values are mostly worked out
 * by hand from those settings.
 */
#include "tests/ParticleSystem/ParticleTestSupport.h"

#include <cmath>
#include <cstring>

#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"

namespace
{
// One frame as the frame path runs it, on the calling thread.
void Frame(ParticleSystem& s, float dt)
{
    // The flag is set by hand before PreUpdate, and the three stages keep this order: PreUpdate
    // prepares sub emitters, Update steps the particles, and PostUpdate carries out the sub
    // emitter requests queued on the way.
    s.GetState().preUpdated = true;
    s.PreUpdate(false, dt);
    s.Update(s.GetParticles(), false, false, 0, dt);
    s.PostUpdate();
}

// Emission settings over one module's fields.
struct EmissionFixture
{
    EmissionModule module;
    // Both values live across Step calls. The step reads the fraction left by the call before and
    // writes back the new one, so a fresh fixture is needed wherever a test must start from zero.
    float interval = 0.0f, fraction = 0.0f;
    ParticleEmissionCount Step(float t0, float t1, float dt, float length = 5.0f, Vector3f v = Vector3f())
    {
        return RunParticleEmissionStep(module.GetSettings(), module.random, interval, fraction, t0, t1, dt, length, v);
    }
};

// The number of draws that bring a generator seeded with 0 to state.
int DrawsSinceSeedZero(const ParticleRandom& random, int limit)
{
    // Replays a reference generator from seed 0 and compares all 16 bytes of state before each
    // draw, so a generator that has not drawn yet gives 0. If the state is not met within limit
    // draws the result is -1, which fails the callers' checks. The count means nothing for a
    // generator that started from another seed.
    ParticleRandom reference(0);
    for (int n = 0; n <= limit; ++n)
    {
        if (std::memcmp(reference.GetState(), random.GetState(), 16) == 0)
            return n;
        reference.Get();
    }
    return -1;
}
} // namespace

TEST(ParticleEmission, ARateCarriesItsFractionFromStepToStep)
{
    EmissionFixture e;
    // 32 per second over steps of 1/64 s is half a particle per step. These numbers are exact in
    // binary, which is why the fraction can be compared with == at the end: step 0 leaves 0.5,
    // step 1 reaches 1, emits one and leaves 0.
    e.module.rate.SetScalar(32.0f);
    int64_t total = 0;
    for (int i = 0; i < 100; ++i)
    {
        const int64_t n = e.Step(float(i) / 64.0f, float(i + 1) / 64.0f, 1.0f / 64.0f, 100.0f).total;
        EXPECT_EQ(i % 2, n) << i; // one particle every second step
        total += n;
    }
    EXPECT_EQ(50, total);
    EXPECT_EQ(0.0f, e.fraction);
    EXPECT_FLOAT_EQ(2.0f, e.interval); // 1 / 0.5 particles per step
}

TEST(ParticleEmission, AWrappingStepSamplesBothPartsAndFiresEachBurstOnce)
{
    EmissionFixture e;
    MinMaxCurve& rate = e.module.rate;
    rate.SetMinMaxState(kMMCCurve);
    rate.GetMaxCurve().GetKeysForEditing()[0] = Keyframe(0, 10);
    rate.GetMaxCurve().GetKeysForEditing()[1] = Keyframe(1, 110);
    // The slope of 100 matches the rise from 10 to 110 over one unit, so the curve is a straight
    // line. RebuildOptimized follows the key edits so that Evaluate works from the edited keys.
    rate.GetMaxCurve().GetKeysForEditing()[0].outSlope = rate.GetMaxCurve().GetKeysForEditing()[1].inSlope = 100;
    rate.RebuildOptimized();
    e.module.m_BurstCount = 2;
    e.module.burstTime[0] = 0.0f;
    e.module.burstCount[0] = e.module.burstMaxCount[0] = 3;
    e.module.burstTime[1] = 5.0f;
    e.module.burstCount[1] = e.module.burstMaxCount[1] = 4;
    // The start lies after the end, so the step wraps round the 5 s loop: 0.1 s before the wrap
    // and 0.1 s after it. Each part takes the rate at its own end, 110 at 1.0 and 12 at 0.1 / 5 =
    // 0.02. That gives 11 + 1.2 = 12.2, so 12 continuous particles, and 19 with the bursts of 3
    // and 4. The burst at 5.0, the very end of the loop, belongs to the part before the wrap.
    const ParticleEmissionCount n = e.Step(4.9f, 0.1f, 0.2f);
    const float expected = 0.1f * rate.Evaluate(0.02f, 0) + 0.1f * rate.Evaluate(1.0f, 0);
    EXPECT_EQ(int64_t(expected), n.continuous);
    EXPECT_EQ(int64_t(expected) + 7, n.total);

    // A burst exactly at the end of a step fires in the next one.
    EmissionFixture b;
    b.module.rate.SetScalar(0.0f);
    b.module.m_BurstCount = 1;
    b.module.burstTime[0] = 1.0f;
    b.module.burstCount[0] = b.module.burstMaxCount[0] = 6;
    // A step covers its start but not its end, so two adjoining steps neither lose the burst at
    // 1.0 nor fire it twice.
    EXPECT_EQ(0, b.Step(0.5f, 1.0f, 0.5f).total);
    EXPECT_EQ(6, b.Step(1.0f, 1.5f, 0.5f).total);
}

TEST(ParticleEmission, BurstDrawsAndTheFirstDrawOfEveryCall)
{
    EmissionFixture e;
    e.module.rate.SetScalar(0.0f);
    e.module.m_BurstCount = 2;
    e.module.burstTime[0] = 0.0f;
    // The upper count is exclusive: a range from 30 to 31 can only give 30, so each call yields 30
    // + 9 = 39. It still costs a draw because the two bounds differ.
    e.module.burstCount[0] = 30;
    e.module.burstMaxCount[0] = 31;
    e.module.burstTime[1] = 0.0f;
    e.module.burstCount[1] = e.module.burstMaxCount[1] = 9;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(39, e.Step(0.0f, 0.1f, 0.1f).total);
    // 20 calls: one draw each, one more for the 30..31 burst, none for 9..9.
    EXPECT_EQ(40, DrawsSinceSeedZero(e.module.random, 100));

    EmissionFixture distance;
    // With the distance type the rate counts particles per unit travelled, so a step without
    // velocity emits nothing. The burst of 5 is set to show that bursts do not count in this mode.
    distance.module.m_Type = kEmissionTypeDistance;
    distance.module.rate.SetScalar(100.0f);
    distance.module.m_BurstCount = 1;
    distance.module.burstCount[0] = distance.module.burstMaxCount[0] = 5;
    EXPECT_EQ(0, distance.Step(0.0f, 0.1f, 0.1f).total);
    EXPECT_EQ(3, distance.Step(0.1f, 0.2f, 0.1f, 5.0f, Vector3f(0.3f, 0, 0)).total); // 100 x 0.1 x 0.3
}

TEST(ParticleEmission, HugeAndNaNCountsSaturate)
{
    EmissionFixture e;
    e.module.rate.SetScalar(1e30f);
    const ParticleEmissionCount huge = e.Step(0.0f, 1.0f, 1.0f);
    // The count stops at the largest signed 32-bit value, and the fraction is dropped rather than
    // carried on from a number that large.
    EXPECT_EQ(2147483647, huge.continuous);
    EXPECT_EQ(0.0f, e.fraction);
    // A NaN fraction gives no particles for that step and is replaced by 0, so it cannot spoil the
    // steps after it.
    e.fraction = std::nanf("");
    e.module.rate.SetScalar(1.0f);
    EXPECT_EQ(0, e.Step(0.0f, 1.0f, 1.0f).total);
    EXPECT_EQ(0.0f, e.fraction);
}

TEST_F(ParticleSystemTest, FrameStepsAreAtMostThirtyMilliseconds)
{
    ParticleSystem* system = MakeSystem("Emitter");
    system->GetEmissionModule().rate.SetScalar(100.0f);
    // The frame time is split into equal steps, as few as keep each within 0.03 s: 0.1 s needs
    // four, hence 0.025. A time already below the limit, such as 0.02, stays one step.
    EXPECT_FLOAT_EQ(0.025f, system->GetStepSize(false, 0.1f));
    EXPECT_FLOAT_EQ(0.02f, system->GetStepSize(false, 0.02f));
    Frame(*system, 0.1f);
    EXPECT_FLOAT_EQ(0.1f, system->GetState().loopTime);
    EXPECT_NEAR(0.0f, system->GetState().timeAccumulator, 1e-6f);
    const size_t count = system->GetParticleCount();
    EXPECT_GT(count, 0u);

    // Speed 0: no step at all, the bounds left as they were.
    system->GetMainSettings().speed = 0.0f;
    // The value -7 is a marker that no real computation here would produce. If Update recomputed
    // the bounds despite having no time to simulate, the marker would be gone.
    system->GetState().boundsMin = Vector3f(-7, -7, -7);
    system->Update(system->GetParticles(), false, false, 0, 0.1f);
    EXPECT_EQ(Vector3f(-7, -7, -7), system->GetState().boundsMin);
    EXPECT_FLOAT_EQ(0.1f, system->GetState().loopTime);
}

TEST_F(ParticleSystemTest, LongPendingTimesStepInTenAndOneSecondSteps)
{
    ParticleSystem* system = MakeSystem("Emitter");
    system->GetMainSettings().lengthInSec = 20.0f;
    system->GetEmissionModule().rate.SetScalar(0.0f);
    // DrawsSinceSeedZero counts from seed 0, so the system's own generator has to be put there
    // before StepLoop runs.
    system->GetEmissionModule().random.SetSeed(0);
    ParticleSystemState& state = system->GetState();
    state.timeAccumulator = 2000.0f;
    state.startDelayLeft = 0.0f;
    // The step size depends on the time still pending: 10 s steps bring 2000 down to 1000, 1 s
    // steps bring that down to 100, and the given 0.03 s steps do the rest. That makes 100 + 900 +
    // 3333 = 4333 steps, with one either way for rounding.
    system->StepLoop(system->GetParticles(), 0, false, 0.03f);
    // One emission draw per step: 100 of 10 s, 900 of 1 s, then ~3333 of 0.03 s.
    const int steps = DrawsSinceSeedZero(system->GetEmissionModule().random, 5000);
    EXPECT_GE(steps, 4332);
    EXPECT_LE(steps, 4334);
    EXPECT_GE(state.loopCount, 99); // 2000 s of a 20 s loop (the last wrap may sit on the boundary)

    // Accumulators that a step cannot change end the loop.
    for (float pending : {INFINITY, 1e30f, 5e8f})
    {
        state.timeAccumulator = pending;
        system->StepLoop(system->GetParticles(), 0, false, 0.03f);
        EXPECT_TRUE(state.timeAccumulator >= 0.0f && state.timeAccumulator < 10.0f) << pending;
    }
}

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsEmittingAtItsDuration)
{
    ParticleSystem* system = MakeSystem("Emitter");
    system->GetMainSettings().looping = false;
    system->GetMainSettings().lengthInSec = 5.0f;
    system->GetEmissionModule().rate.SetScalar(10.0f);
    // The lifetime outlasts the 6 s of simulated time, so no particle dies and the particle count
    // equals the number emitted: 10 per second for 5 s.
    system->GetInitialModule().startLifetime.SetScalar(100.0f);
    for (int i = 0; i < 200; ++i)
        Frame(*system, 0.03f);
    EXPECT_TRUE(system->GetState().stopEmitting);
    EXPECT_FLOAT_EQ(5.0f, system->GetState().loopTime);
    const size_t emitted = system->GetParticleCount();
    EXPECT_NEAR(50.0, double(emitted), 1.0);
    const float age = system->GetParticles().agePercent[0];
    // One more frame after the end shows that stopping ends emission only; the living particles go
    // on ageing.
    Frame(*system, 0.03f);
    EXPECT_EQ(emitted, system->GetParticleCount());
    EXPECT_GT(system->GetParticles().agePercent[0], age);
}

TEST_F(ParticleSystemTest, NewParticlesStartAlongTheirShareOfTheStep)
{
    ParticleSystem* system = MakeSystem("Emitter");
    system->GetShapeModule().enabled = false;
    // World space matters here: the particles do not follow the emitter, so its motion has to show
    // up in their birth positions.
    system->GetMainSettings().moveWithTransform = false;
    ParticleSystemParticles& p = system->GetParticles();
    p.Resize(10);
    Matrix4x4f frame;
    frame.SetIdentity();
    // n = 10 of which m = 8 continuous, interval 0.1, fraction 0.3, step 1,
    // one step still to come, the emitter moving at 10 per second along x.
    system->StartParticles(0.1f, 0.3f, Vector3f(10, 0, 0), frame, p, 0, 1.0f, 0.0f, 1.0f, 8);
    ASSERT_EQ(10u, p.GetParticleCount());
    for (size_t i = 0; i < 10; ++i)
    {
        // The share is (fraction + i) x interval for continuous particles and 0 for the burst
        // particles stored after them. For i = 2 it is 0.23: age 23 percent, x = -12.3 and z =
        // 0.23. A burst particle sits at x = -10 and z = 0 with age 0.
        const float f = i < 8 ? 0.03f + 0.1f * float(i) : 0.0f;
        EXPECT_NEAR(f * 100.0f, p.agePercent[i], 1e-3f) << i; // lifetime 1
        // Born (f + k) x h behind the emitter, then moved f x h along +z at speed 1.
        EXPECT_NEAR(-(f + 1.0f) * 10.0f, p.position[i].x, 1e-3f) << i;
        EXPECT_NEAR(f, p.position[i].z, 1e-4f) << i;
    }

    // A particle whose lifetime is shorter than its share dies at once.
    system->GetInitialModule().startLifetime.SetScalar(0.05f);
    p.Resize(2);
    system->StartParticles(1.0f, 0.6f, Vector3f(), frame, p, 0, 1.0f, 0.0f, 0.0f, 2);
    EXPECT_EQ(0u, p.GetParticleCount());
}

TEST_F(ParticleSystemTest, StartValuesFollowTheSpaceAndTheInitialModule)
{
    ParticleSystem* local = MakeSystem("Local");
    ParticleSystem* world = MakeSystem("World");
    for (ParticleSystem* s : {local, world})
    {
        s->GetShapeModule().enabled = false;
        s->GetGameObject().GetTransform().SetLocalPosition(Vector3f(3, 4, 5));
        // A quarter turn about y carries the local z axis onto world x, so the two spaces give
        // clearly different velocities for the same start speed.
        s->GetGameObject().GetTransform().SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI / 2)));
        s->GetEmissionModule().m_BurstCount = 1;
        s->GetEmissionModule().burstCount[0] = s->GetEmissionModule().burstMaxCount[0] = 4;
    }
    world->GetMainSettings().moveWithTransform = false;
    Frame(*local, 0.001f);
    Frame(*world, 0.001f);
    ASSERT_GT(local->GetParticleCount(), 0u);
    ASSERT_GT(world->GetParticleCount(), 0u);
    // Burst particles are born at the end of the step: where the frame puts them.
    EXPECT_EQ(Vector3f(0, 0, 0), local->GetParticles().position[0]);
    EXPECT_NEAR(1.0f, local->GetParticles().velocity[0].z, 1e-5f);
    EXPECT_NEAR(3.0f, world->GetParticles().position[0].x, 1e-5f);
    EXPECT_NEAR(5.0f, world->GetParticles().position[0].z, 1e-5f);
    EXPECT_NEAR(1.0f, world->GetParticles().velocity[0].x, 1e-5f); // the emitter's z axis is world +x

    ParticleSystem* spun = MakeSystem("Spun");
    spun->GetShapeModule().enabled = false;
    InitialModule& initial = spun->GetInitialModule();
    // At 1.0 every particle has its rotation direction flipped, so the start value 0.5 comes out
    // as -0.5 without depending on the random draws.
    initial.randomizeRotationDirection = 1.0f;
    initial.startRotation.SetScalar(0.5f);
    initial.startRotationX.SetScalar(0.7f);
    // The lifetime is below the smallest one Initialize accepts, 0.00001 s. The inverse is
    // therefore 1 / 0.00001 = 100000 and not 200000, which also keeps a zero lifetime from
    // dividing by zero.
    initial.startLifetime.SetScalar(0.000005f);
    initial.startLifetime.RebuildOptimized();
    spun->GetRotationModule().enabled = true;
    spun->GetRotationModule().separateAxes = true; // keeps 3D rotation
    ParticleSystemParticles& p = spun->GetParticles();
    // The layout is brought in line with the rotation module first, so that the x rotation array
    // exists when Resize and Initialize run.
    spun->UpdateLayout();
    p.Resize(5);
    Matrix4x4f identity;
    identity.SetIdentity();
    initial.Initialize(spun->GetMainSettings(), spun->GetState(), identity, p, 0, 0.0f);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(-0.5f, p.rotation[i]);
        EXPECT_EQ(0.0f, p.rotationX[i]); // "rotation3D" off
        EXPECT_EQ(100000.0f, p.invStartLifetime[i]);
    }
}

TEST_F(ParticleSystemTest, GravityIsTurnedIntoLocalSpaceAndWarnsOnceWithoutPhysics)
{
    // Without the physics module, whatever an earlier test left.
    IPhysics* const physics = GetIPhysics();
    SetIPhysics(nullptr);
    InitialModule::ResetGravityWarning();
    LogCapture capture;
    ParticleSystem* system = MakeSystem("Emitter");
    system->GetGameObject().GetTransform().SetLocalRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), float(M_PI / 2)));
    InitialModule& initial = system->GetInitialModule();
    // With a zero modifier GetGravity returns zero without logging, even though physics is absent.
    EXPECT_EQ(Vector3f(), initial.GetGravity(system->GetMainSettings(), system->GetState()));
    EXPECT_TRUE(capture.Messages().empty());
    initial.gravityModifier = 1.0f;
    Frame(*system, 0.02f);
    const Vector3f local = initial.GetGravity(system->GetMainSettings(), system->GetState());
    // Turning the local result back through the emitter matrix must give world down again. The
    // emitter is tilted a quarter turn about x, so in local space the whole pull lies along z.
    const Vector3f worldDown = system->GetState().emitterMatrix.MultiplyVector3(local);
    EXPECT_NEAR(-9.81f, worldDown.y, 1e-4f);
    EXPECT_NEAR(0.0f, worldDown.z, 1e-4f);
    EXPECT_NEAR(9.81f, std::fabs(local.z), 1e-4f); // not along local y
    ParticleSystem* other = MakeSystem("Other");
    other->GetInitialModule().gravityModifier = 2.0f;
    Frame(*other, 0.02f);
    EXPECT_NEAR(-19.62f, other->GetInitialModule().GetGravity(other->GetMainSettings(), other->GetState()).y, 1e-4f);
    const std::string warning = "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using "
                                "a default value for gravity. Disable stripping in Player Settings to fix this.";
    EXPECT_EQ(capture.CountMessages(warning), 1) << "once for both systems and all their frames";
    // This line has to be reached for later tests to see their physics again. EXPECT checks carry
    // on after a failure, whereas an ASSERT above would leave the test early and skip it.
    SetIPhysics(physics);
}

TEST_F(ParticleSystemTest, LayoutSwitchesApplyToBothStoragesAndStagingMerges)
{
    ParticleSystem* system = MakeSystem("Emitter");
    system->GetRenderer()->SetRenderMode(kParticleRenderMesh);
    system->UpdateLayout();
    EXPECT_TRUE(system->GetParticles().usesAxisOfRotation);
    EXPECT_TRUE(system->GetStaging().usesAxisOfRotation);
    // Both storages get the same accumulator count, since the merge copies staging arrays onto the
    // matching arrays of the main storage.
    system->GetParticles().SetEmitAccumulatorCount(1);
    system->GetStaging().SetEmitAccumulatorCount(1);
    system->GetParticles().Resize(2);
    ParticleSystemParticles& staging = system->GetStaging();
    staging.Resize(3);
    for (size_t i = 0; i < 3; ++i)
    {
        staging.agePercent[i] = float(10 + i);
        staging.emitAccumulator[0][i] = float(i) + 0.5f;
        staging.axisOfRotation[i] = Vector3f(1, 0, 0);
    }
    // Staged particles are appended in order behind the two already there, so staging index 0
    // becomes 3 and index 2 becomes 4, the latter with age 12 and accumulator 2.5. Staging is left
    // empty.
    system->MergeStaging();
    ParticleSystemParticles& p = system->GetParticles();
    ASSERT_EQ(5u, p.GetParticleCount());
    EXPECT_EQ(0u, staging.GetParticleCount());
    EXPECT_EQ(12.0f, p.agePercent[4]);
    EXPECT_EQ(2.5f, p.emitAccumulator[0][4]);
    EXPECT_EQ(Vector3f(1, 0, 0), p.axisOfRotation[3]);
}

TEST_F(ParticleSystemTest, BoundsCoverParticlesOrTheAnalyticReach)
{
    ParticleSystem* system = MakeSystem("Emitter");
    system->Clear(true, true);
    // The cleared minimum lies far above any ordinary position, so the first particle that is
    // added lowers it.
    EXPECT_EQ(Vector3f(3.4e19f, 3.4e19f, 3.4e19f), system->GetState().boundsMin);

    // Procedural: lifetime 5, speed 5, size 1, no shape.
    system->GetShapeModule().enabled = false;
    system->GetInitialModule().startLifetime.SetScalar(5.0f);
    system->GetInitialModule().startSpeed.SetScalar(5.0f);
    system->Stop();
    system->Clear(false, false);
    system->Play(true);
    ASSERT_TRUE(system->IsProcedural());
    system->GetParticles().Resize(1);
    // The far position must not affect the box: a procedural system takes its bounds from its
    // settings. The reach is 5 s x 5 = 25 along z, widened on each side by 0.71 for the size, a
    // little over half the diagonal of a unit square.
    system->GetParticles().position[0] = Vector3f(100, 100, 100);
    system->UpdateBounds();
    EXPECT_NEAR(-0.71f, system->GetState().boundsMin.x, 1e-5f);
    EXPECT_NEAR(-0.71f, system->GetState().boundsMin.z, 1e-5f);
    EXPECT_NEAR(25.71f, system->GetState().boundsMax.z, 1e-4f);

    // Stretched billboards: never procedural; the box holds the particles
    // and reaches back along the velocity; the pivot adds its largest part.
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    renderer.SetRenderMode(kParticleRenderStretched);
    // The tail's length is length scale x size, here 2, whatever the speed: the velocity of 4 only
    // gives the direction. The box therefore runs from 1 - 2 - 0.71 = -1.71 to 1 + 0.71 = 1.71
    // along x.
    renderer.SetLengthScale(2.0f);
    ParticleSystemParticles& p = system->GetParticles();
    p.position[0] = Vector3f(1, 0, 0);
    p.velocity[0] = Vector3f(4, 0, 0);
    p.animatedVelocity[0] = Vector3f();
    p.size[0] = 1.0f;
    system->UpdateBounds();
    EXPECT_NEAR(1.0f - 2.0f - 0.71f, system->GetState().boundsMin.x, 1e-4f); // 1 - 4 x (2 x 1 / 4)
    EXPECT_NEAR(1.71f, system->GetState().boundsMax.x, 1e-4f);
    // The pivot is offset along y alone, yet x grows by 0.5 too, to 2.21, because its largest
    // component widens the box on every axis.
    renderer.SetPivot(Vector3f(0, 0.5f, 0));
    system->UpdateBounds();
    EXPECT_NEAR(1.0f + 0.71f + 0.5f, system->GetState().boundsMax.x, 1e-4f);
}

TEST_F(ParticleSystemTest, AQueuedRequestAgesWithTheStepsAndIsCarriedOutInFixedSteps)
{
    ParticleSystem* target = MakeSystem("Target");
    target->GetShapeModule().enabled = false;
    target->GetInitialModule().startLifetime.SetScalar(10.0f);
    ParticleSystem* parent = MakeSystem("Parent");
    parent->GetSubModule().enabled = true;
    parent->GetSubModule().subEmitters[0] = PPtr<ParticleSystem>(target);
    parent->GetState().preUpdated = true;
    // PreUpdate marks the systems referenced by the sub module as sub emitters and stops their own
    // emission, so the target's particles below come from the request alone.
    parent->PreUpdate(false, 0.1f);
    EXPECT_TRUE(target->GetState().isSubEmitter);
    EXPECT_TRUE(target->GetState().stopEmitting);
    SubEmitterEmission request{};
    request.kind = kSubEmitterBirth;
    request.index = 0;
    request.count = 3;
    request.continuousCount = 0;
    request.step = 0.01f;
    request.velocity = Vector3f(0, 0, 1);
    ASSERT_TRUE(parent->QueueSubEmission(request));
    for (int i = 0; i < 3; ++i)
        parent->AdvanceTime(0.025f);
    EXPECT_FLOAT_EQ(0.075f, parent->GetState().subEmitterQueue[0].age);
    // PostUpdate emits into the target and then simulates it for the request's age in whole steps
    // of 0.02 s. An age of 0.075 s holds three of them; the remainder is not simulated. The queue
    // is released afterwards.
    parent->PostUpdate();
    ASSERT_EQ(3u, target->GetParticleCount());
    // Three fixed steps of 0.02 s: 0.06 s of a 10 s life; 0.015 s dropped.
    EXPECT_NEAR(0.6f, target->GetParticles().agePercent[0], 1e-4f);
    EXPECT_TRUE(target->GetState().playing);
    EXPECT_EQ(nullptr, parent->GetState().subEmitterQueue);
}

TEST_F(ParticleSystemTest, TwoSystemsWithOneSeedSimulateAlike)
{
    ParticleSystem* systems[2] = {MakeSystem("A"), MakeSystem("B")};
    for (ParticleSystem* s : systems)
    {
        // The seed is set before AwakeFromLoad below, and everything else is the same for both
        // systems, so any difference in the result comes from the simulation itself.
        s->GetMainSettings().randomSeed = 7;
        InitialModule& initial = s->GetInitialModule();
        initial.startLifetime.SetMinMaxState(kMMCTwoConstants);
        initial.startLifetime.GetMaxCurve().GetKeysForEditing()[0].value = 3.0f;
        initial.startLifetime.GetMinCurve().GetKeysForEditing()[0].value = 1.0f;
        initial.startSpeed.SetMinMaxState(kMMCTwoConstants);
        initial.startColor.SetMinMaxState(kMMGTwoColors);
        initial.startColor.SetMinColor(ColorRGBA32(10, 20, 30, 40));
        initial.gravityModifier = 0.5f;
        EmissionModule& emission = s->GetEmissionModule();
        emission.rate.SetScalar(40.0f);
        emission.m_BurstCount = 1;
        emission.burstTime[0] = 1.0f;
        emission.burstCount[0] = 10;
        emission.burstMaxCount[0] = 20;
        // The motion modules draw from the particles' own streams (the
        // force's per-frame factors would not repeat, so they stay off).
        s->GetVelocityModule().enabled = true;
        s->GetVelocityModule().x.SetMinMaxState(kMMCTwoConstants);
        s->GetForceModule().enabled = true;
        s->GetForceModule().y.SetMinMaxState(kMMCTwoConstants);
        s->GetClampVelocityModule().enabled = true;
        s->GetClampVelocityModule().magnitude.SetScalar(1.5f);
        s->GetRotationModule().enabled = true;
        s->GetRotationModule().curve.SetMinMaxState(kMMCTwoConstants);
        s->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    for (int frame = 0; frame < 300; ++frame)
        for (ParticleSystem* s : systems)
            Frame(*s, 1.0f / 60.0f);
    const ParticleSystemParticles& a = systems[0]->GetParticles();
    const ParticleSystemParticles& b = systems[1]->GetParticles();
    // Equal counts are asserted first because the comparisons below read n entries from both
    // storages. The minimum of 20 keeps the test from passing on nearly empty arrays.
    ASSERT_EQ(a.GetParticleCount(), b.GetParticleCount());
    ASSERT_GT(a.GetParticleCount(), 20u);
    const size_t n = a.GetParticleCount();
    // Comparing bytes demands exactly the same bits, with no tolerance for rounding and no zero
    // matching a negative zero.
    EXPECT_EQ(0, std::memcmp(a.position.data(), b.position.data(), n * sizeof(Vector3f)));
    EXPECT_EQ(0, std::memcmp(a.velocity.data(), b.velocity.data(), n * sizeof(Vector3f)));
    EXPECT_EQ(0, std::memcmp(a.color.data(), b.color.data(), n * 4));
    EXPECT_EQ(0, std::memcmp(a.randomSeed.data(), b.randomSeed.data(), n * 4));
    EXPECT_EQ(0, std::memcmp(a.agePercent.data(), b.agePercent.data(), n * 4));
    EXPECT_EQ(0, std::memcmp(a.rotation.data(), b.rotation.data(), n * 4));
    EXPECT_EQ(0, std::memcmp(a.angularVelocity.data(), b.angularVelocity.data(), n * 4));
}
