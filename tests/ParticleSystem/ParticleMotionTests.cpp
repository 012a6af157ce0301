// The motion and rotation modules: velocity over lifetime, inherited
// velocity, rotation, forces, wind and the speed limit, each on hand-built
// storages with fixed particle seeds, stepped, in closed form and as bounds;
// and through a system's update where the order of the modules matters.
#include "tests/ParticleSystem/ParticleTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/WindZone.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// One slope serves both sides of the key. The default of 0 gives flat tangents, so two such keys
// of different value are joined by a smooth S, not by a straight line.
Keyframe MotionKey(float time, float value, float slope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = key.outSlope = slope;
    return key;
}

// Replaces the curve's keys instead of adding to them. An empty list leaves the curve without
// keys, which is how the ten-key curve further down is started.
void MotionSetKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.EraseKeys(0, curve.GetKeyCount());
    for (const Keyframe& key : keys)
        curve.AddKey(key);
}

MinMaxCurve MotionConstant(float value)
{
    MinMaxCurve curve;
    MakeConstantCurve(curve, value);
    return curve;
}

// A random factor r picks a value between the two constants: with 0 and 10, r = 0.3 gives 3.
MinMaxCurve MotionTwoConstants(float low, float high)
{
    MinMaxCurve curve;
    curve.SetMinMaxState(kMMCTwoConstants);
    MotionSetKeys(curve.GetMinCurve(), {MotionKey(0, low)});
    MotionSetKeys(curve.GetMaxCurve(), {MotionKey(0, high)});
    // The optimized form is derived from the keys, so the rebuild has to follow the last key edit.
    curve.RebuildOptimized();
    return curve;
}

// Linear from a to b over [0, 1] (optimized), one curve or between two.
MinMaxCurve MotionRamp(float a, float b, MinMaxCurveState mode = kMMCCurve, float scalar = 1.0f)
{
    // The slope b - a over one unit of time makes the cubic between the two keys an exact line.
    // The min curve mirrors the max curve, so in two-curve mode the factor blends between -v and
    // v: MotionRamp(0, 4) at time 0.5 spans -2 to 2, before the scalar multiplies it.
    MinMaxCurve curve;
    curve.SetMinMaxState(mode);
    curve.SetScalar(scalar);
    MotionSetKeys(curve.GetMaxCurve(), {MotionKey(0, a, b - a), MotionKey(1, b, b - a)});
    MotionSetKeys(curve.GetMinCurve(), {MotionKey(0, -a, a - b), MotionKey(1, -b, a - b)});
    // Tests that take a ramp mean to run the fast form, so the helper itself fails the test if
    // that form was not built.
    EXPECT_TRUE(curve.RebuildOptimized());
    return curve;
}

// Four keys: no fast form, but a piecewise one (keyed evaluation).
MinMaxCurve MotionKeyed(MinMaxCurveState mode = kMMCTwoCurves)
{
    MinMaxCurve curve;
    curve.SetMinMaxState(mode);
    MotionSetKeys(curve.GetMaxCurve(), {MotionKey(0, 1), MotionKey(0.3f, 2, 1), MotionKey(0.6f, -1), MotionKey(1, 3)});
    MotionSetKeys(curve.GetMinCurve(), {MotionKey(0, 0), MotionKey(0.5f, 1), MotionKey(0.7f, 0.5f), MotionKey(1, 2)});
    // These two checks pin down which evaluation path the curve takes. If it gained a fast form,
    // the tests built on it would still pass but would no longer reach the keyed and piecewise
    // code.
    EXPECT_FALSE(curve.RebuildOptimized());
    EXPECT_TRUE(curve.FitsPiecewise());
    return curve;
}

// n particles with fixed seeds, ages spread over their lives, lifetime 2 s.
void MotionFill(ParticleSystemParticles& p, size_t n)
{
    // Also used to put a storage back to its starting values between modules. It writes just the
    // arrays below; spin and emitter-velocity arrays have to be switched on and filled by the
    // test.
    p.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        p.position[i] = Vector3f(float(i), 0, 0);
        p.velocity[i] = Vector3f(1, 2, 3);
        p.animatedVelocity[i] = Vector3f();
        p.rotation[i] = 0.0f;
        p.size[i] = 1.0f;
        p.color[i] = 0xFFFFFFFFu;
        // The unsigned product wraps around without harm, and because the multiplier is odd,
        // different indices get different seeds. The same index gets the same seed in any storage,
        // so two filled storages can be compared particle by particle.
        p.randomSeed[i] = uint32_t(i) * 2654435761u + 17u;
        // Age is a percentage, and curve time is a hundredth of it: particle 50 samples its curves
        // at 0.5. A test with 64 particles therefore covers times 0 to 0.63.
        p.agePercent[i] = float(i % 101);
        p.invStartLifetime[i] = 0.5f;
    }
}

// A world-space or local-space system whose emitter is turned 90 degrees
// about y (its inverse set as the update sets it).
struct MotionSpace
{
    explicit MotionSpace(bool worldSpace)
    {
        // The setting is the opposite of the parameter: a local-space system is one whose
        // particles move with the transform.
        settings.moveWithTransform = !worldSpace;
        // The offset of 5 is there to be ignored. Velocities and forces are directions, so only
        // the turn may act on them; world (1, 0, 0) taken as a point would come out near (0, 0,
        // -4) instead of (0, 0, 1).
        state.emitterMatrix.SetTR(Vector3f(5, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
        InvertMatrix4x4General3D(state.emitterMatrix, state.emitterInverseMatrix);
    }
    ParticleSystemMainSettings settings;
    ParticleSystemState state;
};

// Stricter than comparing floats: 0 and -0 are equal as numbers but differ here. Expected values
// must therefore be computed with the same operations in the same order as in the module.
bool MotionSameBits(const Vector3f& a, const Vector3f& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// A frame as the frame path runs it.
void MotionFrame(ParticleSystem& s, float dt)
{
    // The flag is raised by hand before the three stages run in their order. PreUpdate and Update
    // receive the same dt.
    s.GetState().preUpdated = true;
    s.PreUpdate(false, dt);
    s.Update(s.GetParticles(), false, false, 0, dt);
    s.PostUpdate();
}

// A system that emits nothing by itself, without shape or gravity, whose
// particles the test places by hand (not yet playing).
ParticleSystem* MotionQuietSystem(ParticleSystem* system)
{
    // Returns its argument so that it can wrap the call that makes the system. Bursts are left as
    // they are.
    system->GetShapeModule().enabled = false;
    system->GetEmissionModule().rate.SetScalar(0.0f);
    system->GetInitialModule().startSpeed.SetScalar(0.0f);
    system->GetInitialModule().startLifetime.SetScalar(100.0f);
    return system;
}
} // namespace

// ---- Velocity over lifetime ----

TEST(ParticleVelocityModule, DefaultsRandomAxesAndSpaces)
{
    ParticleSystemParticles p;
    MotionFill(p, 50);
    VelocityModule velocity;
    const MotionSpace local(false);
    // A module nobody has configured yields 1 on each axis, on top of the zero that MotionFill
    // leaves in the animated velocity.
    velocity.Update(local.settings, local.state, p, 0, 50);
    for (size_t i = 0; i < 50; ++i)
        EXPECT_EQ(Vector3f(1, 1, 1), p.animatedVelocity[i]) << i;

    // "x" between 0 and 10: the first draw of each particle's stream, the
    // same whatever modes "y" and "z" have, and the same every update.
    velocity.x = MotionTwoConstants(0, 10);
    velocity.y = MotionConstant(0);
    velocity.z = MotionConstant(0);
    float first[50];
    for (int round = 0; round < 2; ++round)
    {
        // Round 1 makes "y" random as well. "x" must still get the first number of the stream, or
        // its value would move away from the one stored in round 0.
        if (round == 1)
            velocity.y = MotionRamp(0, 4, kMMCTwoCurves);
        // Cleared before each round so that nothing left from the round before can add to "x" and
        // spoil the comparison with the stored value.
        for (size_t i = 0; i < 50; ++i)
            p.animatedVelocity[i] = Vector3f();
        velocity.Update(local.settings, local.state, p, 0, 50);
        for (size_t i = 0; i < 50; ++i)
        {
            const float x = p.animatedVelocity[i].x;
            EXPECT_GE(x, 0.0f);
            EXPECT_LE(x, 10.0f);
            if (round == 0)
            {
                first[i] = x;
                // Between 0 and 10 the value is 10 times the draw. The offset selects the velocity
                // module's own stream from the particle's seed; the bit-for-bit test below uses
                // the same one, and both depend on it staying as it is.
                EXPECT_FLOAT_EQ(10.0f * ParticleRandomFloat(p.randomSeed[i], -520366028), x);
            }
            else
                EXPECT_EQ(first[i], x) << i;
        }
    }

    // World (1, 0, 0) in a local-space system turned 90 degrees about y is
    // local (0, 0, 1); equal spaces apply no matrix.
    velocity.x = MotionConstant(1);
    velocity.y = MotionConstant(0);
    velocity.inWorldSpace = true;
    // Resetting particle 0 is enough, because the update below covers just the range from 0 up to
    // but not including 1.
    p.animatedVelocity[0] = Vector3f();
    velocity.Update(local.settings, local.state, p, 0, 1);
    EXPECT_NEAR(0.0f, p.animatedVelocity[0].x, 1e-6f);
    EXPECT_NEAR(1.0f, p.animatedVelocity[0].z, 1e-6f);
    const MotionSpace world(true);
    p.animatedVelocity[0] = Vector3f();
    velocity.Update(world.settings, world.state, p, 0, 1);
    // Exact equality is intended. Going through the turned matrix and back would leave small
    // rounding errors on x or z, so this would notice a needless conversion.
    EXPECT_EQ(Vector3f(1, 0, 0), p.animatedVelocity[0]);
}

TEST(ParticleVelocityModule, ClosedFormMatchesTheSteppedIntegral)
{
    // Constant 2 over a 3 s life: at half age 3 units along x, and the
    // velocity now in the animated velocity.
    ParticleSystemParticles p;
    MotionFill(p, 1);
    p.agePercent[0] = 50.0f;
    // Half of a 3 s life is an age of 1.5 s, and 2 units per second for 1.5 s make the 3 units
    // expected below.
    p.invStartLifetime[0] = 1.0f / 3.0f;
    p.position[0] = Vector3f();
    VelocityModule velocity;
    velocity.x = MotionConstant(2);
    velocity.y = velocity.z = MotionConstant(0);
    const MotionSpace local(false);
    velocity.UpdateProcedural(local.settings, local.state, p);
    EXPECT_NEAR(3.0f, p.position[0].x, 1e-5f);
    EXPECT_EQ(Vector3f(2, 0, 0), p.animatedVelocity[0]);

    // Fast forms and piecewise forms against small steps of the stepped
    // module: a particle from birth to 80% of a 2 s life.
    for (const bool keyed : {false, true})
    {
        // In the ramp case the scalar 2 stretches the max curve to 2..6 and its mirror to -6..-2,
        // and each particle's draw places it between them. The keyed case has no fast form on x
        // and so runs the piecewise integral.
        velocity.x = keyed ? MotionKeyed() : MotionRamp(1, 3, kMMCTwoCurves, 2.0f);
        velocity.y = MotionTwoConstants(-1, 1);
        velocity.z = keyed ? MotionRamp(0, 2) : MotionConstant(0.5f);
        ParticleSystemParticles stepped;
        MotionFill(stepped, 8);
        ParticleSystemParticles closed;
        MotionFill(closed, 8);
        const int steps = 4000;
        // 1.6 s is 80% of the 2 s life. One step of 0.0004 s ages a particle by 0.02 percent, and
        // 4000 of them end at the 80 percent given to the closed storage.
        const float dt = 1.6f / float(steps);
        for (size_t i = 0; i < 8; ++i)
        {
            stepped.agePercent[i] = 0.0f;
            stepped.position[i] = Vector3f();
            closed.agePercent[i] = 80.0f;
            closed.position[i] = Vector3f();
        }
        for (int s = 0; s < steps; ++s)
            for (size_t i = 0; i < 8; ++i)
            {
                // Without this reset the velocities of earlier steps could pile up, and the
                // position would integrate their sum.
                stepped.animatedVelocity[i] = Vector3f();
                // The factor 100 turns a fraction into percent, the first 0.5 is the inverse
                // lifetime and the second takes half the step, which comes to 0.01 percent here.
                // The second half follows after the velocity has been sampled.
                stepped.agePercent[i] += dt * 100.0f * 0.5f * 0.5f; // halfway through the step (midpoint rule)
                velocity.Update(local.settings, local.state, stepped, i, i + 1);
                stepped.agePercent[i] += dt * 100.0f * 0.5f * 0.5f;
                stepped.position[i] += stepped.animatedVelocity[i] * dt;
            }
        // One call must land where 4000 steps did. Both storages hold the same seeds, so particle
        // i has the same random factors in each, and the tolerance leaves room for the error of
        // the float sums.
        velocity.UpdateProcedural(local.settings, local.state, closed);
        for (size_t i = 0; i < 8; ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(stepped.position[i][a], closed.position[i][a], 2e-3f) << keyed << " particle " << i << " axis " << a;
    }
}

TEST_F(ParticleSystemTest, VelocityCurvesDecideProceduralModeAndWidenItsBounds)
{
    ParticleSystem* system = MakeSystem("Emitter");
    system->GetShapeModule().enabled = false;
    system->GetInitialModule().startLifetime.SetScalar(5.0f);
    system->GetInitialModule().startSpeed.SetScalar(0.0f);
    VelocityModule& velocity = system->GetVelocityModule();
    velocity.enabled = true;
    velocity.x = MotionConstant(1);
    velocity.y = velocity.z = MotionConstant(0);
    EXPECT_TRUE(system->IsProceduralCapable());
    Vector3f low, high;
    // 1 unit per second over the longest life of 5 s reaches 5. The low end is 0 because a
    // particle has not moved at birth.
    velocity.GetDisplacementBounds(low, high, system->GetState().emitterInverseMatrix, 5.0f);
    EXPECT_EQ(Vector3f(0, 0, 0), low);
    EXPECT_EQ(Vector3f(5, 0, 0), high);

    system->Play(false);
    ASSERT_TRUE(system->IsProcedural());
    // One particle is made, but nothing is written to its arrays: in procedural mode the bounds
    // come from the curves. The displacement range 0..5 appears below with the same margin of 0.71
    // at both ends.
    system->GetParticles().Resize(1);
    system->UpdateBounds();
    EXPECT_NEAR(5.71f, system->GetState().boundsMax.x, 1e-5f);
    EXPECT_NEAR(-0.71f, system->GetState().boundsMin.x, 1e-5f);

    MinMaxCurve tenKeys;
    tenKeys.SetMinMaxState(kMMCCurve);
    // Emptied first, so that the curve holds exactly the ten keys added below.
    MotionSetKeys(tenKeys.GetMaxCurve(), {});
    for (int k = 0; k < 10; ++k)
        tenKeys.GetMaxCurve().AddKey(MotionKey(float(k) / 9.0f, float(k % 3)));
    tenKeys.RebuildOptimized();
    velocity.y = tenKeys;
    // One axis whose curve cannot be integrated in closed form is enough to take the whole system
    // out of procedural mode; x and z are still constants here.
    EXPECT_FALSE(system->IsProceduralCapable());
}

// ---- Every loop gives the curve rule's values ----

// Each module over one storage with constant, optimized and keyed curves,
// against the same formula written with MinMaxCurve::Evaluate per particle.
TEST(ParticleMotionModules, EveryLoopMatchesTheCurveRuleBitForBit)
{
    // Three rows: constants, curves with a fast form, and keyed curves. The axes within a row
    // differ in values and partly in mode, so a loop that mixes up axes or takes the path of one
    // axis for all three is caught. std::function lets lambdas of different types share an array.
    const std::function<MinMaxCurve(int)> kinds[] = {
        [](int axis) { return MotionConstant(0.5f + float(axis)); },
        [](int axis) { return MotionRamp(float(axis), 3.0f, axis == 1 ? kMMCCurve : kMMCTwoCurves, 1.5f); },
        [](int axis) { return axis == 2 ? MotionTwoConstants(-2, 5) : MotionKeyed(axis == 0 ? kMMCCurve : kMMCTwoCurves); },
    };
    const MotionSpace local(false);
    const MotionSpace world(true);
    constexpr size_t n = 64;
    const float dt = 0.02f;
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        const MinMaxCurve cx = kinds[kind](0), cy = kinds[kind](1), cz = kinds[kind](2);
        auto t = [](const ParticleSystemParticles& p, size_t i) { return p.agePercent[i] * 0.01f; };
        auto draws = [](uint32_t seed, int32_t offset, float r[3]) {
            // Three numbers are taken in the order x, y, z whatever the curves' modes. The factor
            // for y is thus the second draw even when x is a constant that needs none.
            ParticleRandom random = ParticleRandomStream(seed, offset);
            for (int a = 0; a < 3; ++a)
                r[a] = random.GetFloat();
        };

        // Velocity, with a conversion.
        VelocityModule velocity;
        velocity.x = cx;
        velocity.y = cy;
        velocity.z = cz;
        // World-space curves in a local-space system force a conversion through the emitter's
        // inverse matrix. The force below goes the other way: local curves in a world-space
        // system, through the matrix itself.
        velocity.inWorldSpace = true;
        ParticleSystemParticles p;
        MotionFill(p, n);
        velocity.Update(local.settings, local.state, p, 0, n);
        for (size_t i = 0; i < n; ++i)
        {
            float r[3];
            draws(p.randomSeed[i], -520366028, r);
            const Vector3f v = local.state.emitterInverseMatrix.MultiplyVector3(
                Vector3f(cx.Evaluate(t(p, i), r[0]), cy.Evaluate(t(p, i), r[1]), cz.Evaluate(t(p, i), r[2])));
            // Adding to a zero vector is not idle: it turns a component of -0 into +0, as
            // accumulating into the cleared animated velocity does, and the comparison is by bits.
            EXPECT_TRUE(MotionSameBits(Vector3f() + v, p.animatedVelocity[i])) << "velocity " << i;
        }

        // Force, from the particles' streams.
        ForceModule force;
        force.x = cx;
        force.y = cy;
        force.z = cz;
        // Each module starts from a fresh fill, so that its result does not depend on what the one
        // before it wrote.
        MotionFill(p, n);
        force.Update(world.settings, world.state, p, 0, n, dt);
        for (size_t i = 0; i < n; ++i)
        {
            float r[3];
            draws(p.randomSeed[i], 306581307, r);
            const Vector3f f = world.state.emitterMatrix.MultiplyVector3(
                Vector3f(cx.Evaluate(t(p, i), r[0]), cy.Evaluate(t(p, i), r[1]), cz.Evaluate(t(p, i), r[2])));
            // The force is scaled by dt first and then added to the starting velocity (1, 2, 3).
            // Another grouping could round differently and fail the comparison.
            EXPECT_TRUE(MotionSameBits(Vector3f(1, 2, 3) + f * dt, p.velocity[i])) << "force " << i;
        }

        // Inherited velocity in mode 1 (the emitter's velocity now).
        InheritVelocityModule inherit;
        inherit.m_Mode = 1;
        inherit.m_Curve = cy;
        // A copy, because the shared space is constant and the other modules must go on seeing an
        // emitter without this velocity.
        ParticleSystemState moving = world.state;
        moving.emitterVelocityNow = Vector3f(3, -1, 2);
        MotionFill(p, n);
        inherit.Update(world.settings, moving, p, 0, n);
        for (size_t i = 0; i < n; ++i)
        {
            const Vector3f v = moving.emitterVelocityNow * cy.Evaluate(t(p, i), ParticleRandomFloat(p.randomSeed[i], 3401255));
            EXPECT_TRUE(MotionSameBits(Vector3f() + v, p.animatedVelocity[i])) << "inherit " << i;
        }

        // Rotation about z and both other axes, with random directions.
        RotationModule rotation;
        rotation.x = cx;
        rotation.y = cy;
        rotation.curve = cz;
        rotation.separateAxes = true;
        MotionFill(p, n);
        // The spin arrays have to be switched on before the update, which writes x, y and z.
        p.SetUses3DRotation();
        p.SetUsesAngularVelocity();
        rotation.Update(p, 0, n, 0.5f);
        for (size_t i = 0; i < n; ++i)
        {
            // The last argument of Update is the share of particles that turn the other way: with
            // 0.5, a draw above 0.5 gives +1 and one at or below it gives -1. The sign has a
            // stream of its own and applies to all three axes.
            const float sign = 0.5f < ParticleRandomFloat(p.randomSeed[i], -13913692) ? 1.0f : -1.0f;
            // Unlike velocity and force, rotation uses a single factor for its three axes, so a
            // particle sits at the same place between the curves on x, y and z.
            const float g = ParticleRandomFloat(p.randomSeed[i], 1793934638);
            EXPECT_EQ(sign * cx.Evaluate(t(p, i), g), p.angularVelocityX[i]) << "rotation x " << i;
            EXPECT_EQ(sign * cy.Evaluate(t(p, i), g), p.angularVelocityY[i]) << "rotation y " << i;
            EXPECT_EQ(sign * cz.Evaluate(t(p, i), g), p.angularVelocity[i]) << "rotation z " << i;
        }

        // The speed limit on the speed, with limits low enough to bite.
        ClampVelocityModule clamp;
        clamp.magnitude = cx;
        clamp.dampen = 0.5f;
        MotionFill(p, n);
        clamp.Update(local.settings, local.state, p, 0, n, dt);
        // dampen is defined for steps of 1/30 s, and the power adapts it to dt. Here k = 1 -
        // 0.5^0.6, about 0.34, so a speed of 3.74 with limit 0.5 drops to about 0.34 x 0.5 + 0.66
        // x 3.74 = 2.64.
        const float k = 1.0f - std::pow(0.5f, 30.0f * dt);
        for (size_t i = 0; i < n; ++i)
        {
            const Vector3f w(1, 2, 3);
            const float speed = Magnitude(w);
            const float limit = cx.Evaluate(t(p, i), ParticleRandomFloat(p.randomSeed[i], 322376503));
            // The direction is normalised before it is scaled, and a velocity within the limit is
            // passed through untouched; both matter for equality of bits.
            const Vector3f expected = speed > limit ? (w / speed) * (k * limit + (1.0f - k) * speed) : w;
            EXPECT_TRUE(MotionSameBits(expected, p.velocity[i])) << "limit " << i;
        }
    }
}

// ---- Inherited velocity ----

TEST_F(ParticleSystemTest, InheritedVelocityFollowsTheEmitterAtBirthOrNow)
{
    // An emitter moving at 10 units per second along x emits one particle
    // after its first frames, then stops.
    struct Case
    {
        bool worldSpace;
        // Mode 0 keeps the emitter's velocity from the moment of birth, mode 1 follows the
        // emitter's velocity of the current frame.
        int32_t mode;
        float share;
    };
    for (const Case c : {Case{false, 1, 0.5f}, Case{true, 0, 1.0f}, Case{true, 1, 0.5f}})
    {
        SCOPED_TRACE(testing::Message() << c.worldSpace << " mode " << c.mode);
        ParticleSystem* system = MakeSystem("Emitter");
        system->GetMainSettings().moveWithTransform = !c.worldSpace;
        system->GetShapeModule().enabled = false;
        system->GetInitialModule().startSpeed.SetScalar(0.0f);
        system->GetEmissionModule().rate.SetScalar(0.0f);
        system->GetEmissionModule().m_BurstCount = 1;
        // With frames of 0.01 s the burst comes after a few of them, when the emitter already has
        // a measured velocity to hand on.
        system->GetEmissionModule().burstTime[0] = 0.05f;
        // Equal minimum and maximum leave no randomness in the count, and with a rate of 0 this is
        // the single particle asserted below.
        system->GetEmissionModule().burstCount[0] = system->GetEmissionModule().burstMaxCount[0] = 1;
        InheritVelocityModule& inherit = system->GetInheritVelocityModule();
        inherit.enabled = true;
        inherit.m_Mode = c.mode;
        MakeConstantCurve(inherit.m_Curve, c.share);
        system->Play(false);
        Transform& transform = system->GetGameObject().GetTransform();
        float x = 0.0f;
        for (int frame = 0; frame < 10; ++frame)
        {
            // 0.1 units in a frame of 0.01 s make the 10 units per second.
            x += 0.1f;
            transform.SetPosition(Vector3f(x, 0, 0));
            MotionFrame(*system, 0.01f);
        }
        ASSERT_EQ(1u, system->GetParticleCount());
        const ParticleSystemParticles& p = system->GetParticles();
        if (!c.worldSpace)
        {
            EXPECT_EQ(Vector3f(), p.velocity[0]); // a local-space system inherits nothing
            EXPECT_EQ(Vector3f(), p.animatedVelocity[0]);
            continue;
        }
        // The two parts are summed because the inherited share may sit in either: a birth velocity
        // can be stored with the particle's own, a current one is recomputed in the animated part.
        const Vector3f moving = p.velocity[0] + p.animatedVelocity[0];
        EXPECT_NEAR(10.0f * c.share, moving.x, 1e-2f);
        // The transform is no longer moved, so the emitter's velocity falls to 0. Mode 1 follows
        // it down, while mode 0 keeps its 10.
        for (int frame = 0; frame < 3; ++frame)
            MotionFrame(*system, 0.01f); // the emitter rests
        const Vector3f resting = p.velocity[0] + p.animatedVelocity[0];
        EXPECT_NEAR(c.mode == 0 ? 10.0f : 0.0f, resting.x, 1e-2f);
    }
}

TEST(ParticleInheritVelocityModule, ACurveFadesTheBirthVelocityOut)
{
    ParticleSystemParticles p;
    MotionFill(p, 3);
    // The birth velocities are an optional array, so it must exist before the loop writes to it.
    p.SetUsesEmitterVelocity();
    for (size_t i = 0; i < 3; ++i)
    {
        // Ages of 0, 50 and 100 percent meet the ramp from 1 to 0 at factors 1, 0.5 and 0. The x
        // of 4 thus becomes 4, 2 and 0.
        p.agePercent[i] = 50.0f * float(i);
        p.emitterVelocity[i] = Vector3f(4, 0, -2);
    }
    InheritVelocityModule inherit;
    // The mode is left at its default, which takes the velocity stored per particle and not the
    // emitter's current one.
    inherit.m_Curve = MotionRamp(1, 0);
    const MotionSpace world(true);
    inherit.Update(world.settings, world.state, p, 0, 3);
    EXPECT_EQ(Vector3f(4, 0, -2), p.animatedVelocity[0]);
    EXPECT_NEAR(2.0f, p.animatedVelocity[1].x, 1e-6f);
    EXPECT_NEAR(0.0f, Magnitude(p.animatedVelocity[2]), 1e-6f);

    // Another mode inherits nothing.
    inherit.m_Mode = 2;
    MotionFill(p, 3);
    inherit.Update(world.settings, world.state, p, 0, 3);
    // The stepped path and the birth path are both run, since a mode could act in either place.
    inherit.ApplyAtBirth(world.settings, p, 0, 0.0f, Vector3f(1, 1, 1));
    EXPECT_EQ(Vector3f(), p.animatedVelocity[1]);
    EXPECT_EQ(Vector3f(1, 2, 3), p.velocity[1]);
}

// ---- Rotation ----

TEST(ParticleRotationModules, AxesSpeedsAndTheSpinArrays)
{
    ParticleSystemParticles p;
    MotionFill(p, 4);
    RotationModule rotation;
    MakeConstantCurve(rotation.curve, 2.0f);
    // The module must leave a storage without spin arrays alone and must not switch them on
    // itself, which the flag checks.
    rotation.Update(p, 0, 4, 0.0f); // no angular velocities: nothing to touch
    EXPECT_FALSE(p.usesAngularVelocity);

    p.SetUses3DRotation();
    p.SetUsesAngularVelocity();
    rotation.Update(p, 0, 4, 0.0f);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(2.0f, std::fabs(p.angularVelocity[i]));
        EXPECT_EQ(0.0f, p.angularVelocityX[i]); // only about z without separate axes
        EXPECT_EQ(0.0f, p.angularVelocityY[i]);
    }

    // By speed over (0, 10) with the curve t: 5 units per second samples
    // 0.5, 20 samples 1; the sign as the rotation module's.
    RotationBySpeedModule bySpeed;
    bySpeed.curve = MotionRamp(0, 1);
    // The speed is mapped through the range and held at its end: 5 of 10 gives 0.5, while 20 would
    // give 2 and is cut to 1.
    bySpeed.range = Vector2f(0, 10);
    p.velocity[0] = Vector3f(0, 3, 4);
    p.velocity[1] = Vector3f(20, 0, 0);
    // This module adds to the spin already there, so the 2 left by the rotation module has to go
    // first.
    p.angularVelocity[0] = p.angularVelocity[1] = 0.0f;
    bySpeed.Update(p, 0, 2, 0.0f);
    EXPECT_NEAR(0.5f, std::fabs(p.angularVelocity[0]), 1e-6f);
    EXPECT_NEAR(1.0f, std::fabs(p.angularVelocity[1]), 1e-6f);

    // Closed form: constant 3 over a 2 s life at half age turns 3 radians.
    p.rotation[2] = 0.0f;
    p.agePercent[2] = 50.0f;
    MakeConstantCurve(rotation.curve, 3.0f);
    rotation.UpdateProcedural(p, 0.0f);
    EXPECT_NEAR(3.0f, std::fabs(p.rotation[2]), 1e-5f);
}

TEST_F(ParticleSystemTest, SpinsFollowTheStartRotationsSignAndBothModulesAdd)
{
    ParticleSystem* system = MakeSystem("Emitter");
    InitialModule& initial = system->GetInitialModule();
    MakeConstantCurve(initial.startRotation, 1.0f);
    // About half of the particles start at -1 instead of 1.
    initial.randomizeRotationDirection = 0.5f;
    system->GetEmissionModule().rate.SetScalar(0.0f);
    system->GetEmissionModule().m_BurstCount = 1;
    // The burst's time is not set here. The count of 60 after one frame relies on the default time
    // falling within that frame.
    system->GetEmissionModule().burstCount[0] = system->GetEmissionModule().burstMaxCount[0] = 60;
    system->GetRotationModule().enabled = true;
    MakeConstantCurve(system->GetRotationModule().curve, 1.0f);
    system->GetRotationBySpeedModule().enabled = true;
    MakeConstantCurve(system->GetRotationBySpeedModule().curve, 2.0f);
    system->Play(false);
    MotionFrame(*system, 0.02f);
    const ParticleSystemParticles& p = system->GetParticles();
    ASSERT_EQ(60u, p.GetParticleCount());
    int negative = 0;
    for (size_t i = 0; i < 60; ++i)
    {
        // 1 + 2 gives 3 only if both modules pick the same sign for a particle; with opposite
        // signs the spin would be 1.
        EXPECT_EQ(3.0f, std::fabs(p.angularVelocity[i]));
        // The product is positive when spin and rotation point the same way. A particle starts at
        // 1 or -1 and is turned further from 0, so its rotation still shows the sign it was born
        // with.
        EXPECT_GT(p.angularVelocity[i] * p.rotation[i], 0.0f) << i;
        negative += p.rotation[i] < 0.0f ? 1 : 0;
    }
    // Around 30 of 60 are expected to be negative. The wide limits allow for chance and still
    // catch a sign that is hardly ever, or nearly always, flipped.
    EXPECT_GT(negative, 10);
    EXPECT_LT(negative, 50);
}

// ---- Forces ----

TEST(ParticleForceModule, RandomFactorsPerParticleOrPerFrameAndTheClosedForm)
{
    const MotionSpace local(false);
    for (const bool perFrame : {false, true})
    {
        ForceModule force;
        force.x = MotionTwoConstants(0, 1);
        force.y = force.z = MotionConstant(0);
        force.randomizePerFrame = perFrame;
        ParticleSystemParticles p;
        MotionFill(p, 20);
        float gained[2][20];
        for (int frame = 0; frame < 2; ++frame)
        {
            // Velocities start from zero in both frames, and with dt = 1 the gain equals the
            // force, so the two frames can be compared directly.
            for (size_t i = 0; i < 20; ++i)
                p.velocity[i] = Vector3f();
            force.Update(local.settings, local.state, p, 0, 20, 1.0f);
            for (size_t i = 0; i < 20; ++i)
                gained[frame][i] = p.velocity[i].x;
        }
        int same = 0;
        for (size_t i = 0; i < 20; ++i)
            same += gained[0][i] == gained[1][i] ? 1 : 0;
        // A factor from the particle's seed repeats exactly in the second frame, so all 20 gains
        // match. Factors drawn anew for the frame should match for none.
        EXPECT_EQ(perFrame ? 0 : 20, same) << perFrame;
    }

    // A constant (0, -2, 0) over a 2 s life at half age: velocity -2 (L a t),
    // position -1 (L^2 a t^2 / 2); its bounds over T = 3: the doubly
    // integrated range (a / 2) times T^2.
    ForceModule force;
    force.x = force.z = MotionConstant(0);
    force.y = MotionConstant(-2);
    ParticleSystemParticles p;
    MotionFill(p, 1);
    p.agePercent[0] = 50.0f;
    // The closed form carries on from the start velocity and position held in the storage, so both
    // are zeroed to leave the force's share alone.
    p.velocity[0] = p.position[0] = Vector3f();
    force.UpdateProcedural(local.settings, local.state, p);
    EXPECT_NEAR(-2.0f, p.velocity[0].y, 1e-5f);
    EXPECT_NEAR(-1.0f, p.position[0].y, 1e-5f);
    Vector3f low, high;
    force.GetBounds(low, high, local.state.emitterInverseMatrix, 3.0f);
    EXPECT_NEAR(-9.0f, low.y, 1e-5f);
    EXPECT_EQ(0.0f, high.y);
    // Three extents packed into one vector: the low and high of x and the high of z. All must be
    // exactly 0, as the force acts along y alone.
    EXPECT_EQ(Vector3f(), Vector3f(low.x, high.x, high.z));
}

// Wind zones are read from the engine's list through the reader the
// wind-zone class would install; these tests install their own.
class ParticleWindTest : public ParticleSystemTest
{
protected:
    // The zone list, the reader and the table outlive a single test, so they are put into a known
    // state after the base class has set up.
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        GetWindZoneList().clear();
        zones().clear();
        SetWindZoneReader(&ReadZone);
    }
    void TearDown() override
    {
        // The nodes are members of this fixture but linked into the engine's list. Left there, the
        // list would point into a destroyed fixture.
        for (ListNode<Object>& node : nodes)
            node.RemoveFromList();
        zones().clear();
        SetWindZoneReader(nullptr);
        ParticleSystemTest::TearDown();
    }

    // A function-local static, because the reader is a plain function pointer and cannot reach the
    // members of a fixture.
    static std::map<const Object*, WindZoneDescription>& zones()
    {
        static std::map<const Object*, WindZoneDescription> table;
        return table;
    }
    // Looks the zone up by address. An object that is not in the table is reported with false, and
    // the output is not written.
    static bool ReadZone(const Object& zone, WindZoneDescription& out)
    {
        auto it = zones().find(&zone);
        if (it == zones().end())
            return false;
        out = it->second;
        return true;
    }

    // Mode 1 is a spherical zone and mode 0 a directional one. The transform is returned so that a
    // test can still turn the zone: its direction is read when the wind records are prepared, not
    // here.
    Transform& AddZone(const Vector3f& position, int32_t mode, float radius, float main, float pulse = 0.0f)
    {
        GameObject* go = MakeObject("Wind");
        go->GetTransform().SetPosition(position);
        WindZoneDescription zone;
        zone.transform = &go->GetTransform();
        zone.mode = mode;
        zone.radius = radius;
        zone.windMain = main;
        zone.windPulseMagnitude = pulse;
        zone.windPulseFrequency = 0.5f;
        zones()[go] = zone;
        nodes[used].SetOwner(go);
        // There are four nodes, and the count does not go back when a test clears the list, so one
        // test can add at most four zones.
        GetWindZoneList().push_back(nodes[used++]);
        return go->GetTransform();
    }

    // A world-space system at the origin with particles placed by hand and
    // bounds around them.
    ParticleSystem* WindSystem(std::initializer_list<Vector3f> positions)
    {
        ParticleSystem* system = MotionQuietSystem(MakeSystem("Emitter"));
        system->GetMainSettings().moveWithTransform = false;
        system->GetExternalForcesModule().enabled = true;
        system->Play(false);
        ParticleSystemParticles& p = system->GetParticles();
        // The particles are placed after Play, and their velocities are zeroed below so that
        // whatever a test reads later is the wind's doing alone.
        MotionFill(p, positions.size());
        size_t i = 0;
        for (const Vector3f& at : positions)
        {
            p.position[i] = at;
            p.velocity[i] = Vector3f();
            ++i;
        }
        // Zones are tested against the system's bounds, so these must be computed once the
        // positions are final.
        system->UpdateBounds();
        return system;
    }

    // The velocity the wind adds over one step of dt.
    void Blow(ParticleSystem& system, float dt)
    {
        // Records are prepared, used and released within one call; the update reads them from the
        // state, so it has to stay between the other two. No frame is run, so particles neither
        // age nor move and the bounds are not refreshed.
        ParticleSystemState& state = system.GetState();
        ExternalForcesModule::PrepareWindRecords(state);
        system.GetExternalForcesModule().Update(system.GetMainSettings(), state, system.GetParticles(), 0,
                                                system.GetParticleCount(), dt);
        ExternalForcesModule::ReleaseWindRecords(state);
    }

    ListNode<Object> nodes[4];
    int used = 0;
};

TEST_F(ParticleWindTest, ASphericalZonePullsWithinItsRadius)
{
    AddZone(Vector3f(0, 0, 0), 1, 10.0f, 1.0f);
    // Half the radius, the radius itself, beyond it, and the centre. The first factor of 0.75
    // equals 1 - (5 / 10)^2. At the centre there is no direction to pull in, and dividing by the
    // zero distance would give NaN, which fails the comparison.
    ParticleSystem* system = WindSystem({Vector3f(5, 0, 0), Vector3f(0, -10, 0), Vector3f(0, 0, 12), Vector3f(0, 0, 0)});
    Blow(*system, 0.1f);
    const ParticleSystemParticles& p = system->GetParticles();
    EXPECT_NEAR(-0.075f, p.velocity[0].x, 1e-6f); // 0.75 x dt towards the centre
    EXPECT_EQ(Vector3f(), p.velocity[1]);          // at the radius
    EXPECT_EQ(Vector3f(), p.velocity[2]);          // beyond it
    EXPECT_EQ(Vector3f(), p.velocity[3]);          // at the centre

    // Multiplier 0: no wind at all.
    system->GetExternalForcesModule().multiplier = 0.0f;
    // p refers to the same storage, so the check below sees this reset and then whatever the
    // second call adds.
    system->GetParticles().velocity[0] = Vector3f();
    Blow(*system, 0.1f);
    EXPECT_EQ(Vector3f(), p.velocity[0]);
}

TEST_F(ParticleWindTest, AZoneMissingTheBoundsOrWithoutRadiusTouchesNothing)
{
    // The particle lies inside the sphere, but the system's bounds (kept
    // from before it moved there) do not reach the zone.
    AddZone(Vector3f(50, 0, 0), 1, 10.0f, 1.0f);
    ParticleSystem* system = WindSystem({Vector3f(0, 0, 0)});
    // The zone spans x from 40 to 60, so at 45 the particle would be pulled if it were looked at.
    // The bounds are deliberately not updated after the move and still lie around the origin.
    system->GetParticles().position[0] = Vector3f(45, 0, 0);
    Blow(*system, 0.1f);
    EXPECT_EQ(Vector3f(), system->GetParticles().velocity[0]);

    // Radius 0 with a particle at its centre: no NaN, no pull.
    GetWindZoneList().clear();
    AddZone(Vector3f(0, 0, 0), 1, 0.0f, 1.0f);
    system->GetParticles().position[0] = Vector3f();
    // Here the bounds are updated, so that the zone is not already passed over for missing them
    // and the zero radius itself is put to the test.
    system->UpdateBounds();
    Blow(*system, 0.1f);
    EXPECT_EQ(Vector3f(), system->GetParticles().velocity[0]);
}

TEST_F(ParticleWindTest, DirectionalZonesPulseAndAnEmptyListDoesNothing)
{
    ParticleSystem* system = WindSystem({Vector3f(1, 1, 1)});
    ParticleSystemState& state = system->GetState();
    // With no zones in the list nothing is allocated, so the pointer stays null and the Blow below
    // must cope with that.
    ExternalForcesModule::PrepareWindRecords(state);
    EXPECT_EQ(nullptr, state.windRecords);
    Blow(*system, 0.5f);
    EXPECT_EQ(Vector3f(), system->GetParticles().velocity[0]);

    // The zone's z axis: turned 90 degrees about y it blows along world x.
    // Pulse magnitude 0 blows at the main strength; 1 at time 0 adds
    // 0.999 of it (three cosines of 0, times 0.333).
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f);
    // A directional zone acts everywhere: neither its distant position nor its radius of 0 keeps
    // the wind from the particle.
    AddZone(Vector3f(9, 9, 9), 0, 0.0f, 2.0f).SetRotation(turned);
    AddZone(Vector3f(9, 9, 9), 0, 0.0f, 2.0f, 1.0f).SetRotation(turned);
    ExternalForcesModule::PrepareWindRecords(state);
    // An assertion and not an expectation, because the lines below read both records.
    ASSERT_EQ(2, state.windRecordCount);
    const ParticleWindRecord* records = static_cast<const ParticleWindRecord*>(state.windRecords);
    EXPECT_NEAR(1.0f, records[0].direction.x, 1e-6f);
    EXPECT_NEAR(0.0f, records[0].direction.z, 1e-6f);
    EXPECT_EQ(2.0f, records[0].strength);
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the time counts as 0. The factor 0.5 is the pulse frequency that
    // AddZone gives to its zones.
    const float theta = float(time != nullptr ? time->GetCurTime() : 0.0) * 3.1415927f * 0.5f;
    const float pulsed = 2.0f * (1.0f + (std::cos(theta) + std::cos(0.375f * theta) + std::cos(0.05f * theta)) * 0.333f);
    EXPECT_FLOAT_EQ(pulsed, records[1].strength); // 2 x 1.999 at time 0
    // Released here because Blow prepares records of its own.
    ExternalForcesModule::ReleaseWindRecords(state);
    EXPECT_EQ(nullptr, state.windRecords);
    Blow(*system, 0.5f);
    // The winds of both zones add up: at time 0 that is 0.5 x (2 + 3.998) = 2.999.
    EXPECT_NEAR(0.5f * (2.0f + pulsed), system->GetParticles().velocity[0].x, 1e-5f);
}

// ---- The speed limit ----

TEST(ParticleClampVelocityModule, DampenedLimitsTable)
{
    struct Case
    {
        const char* name;
        bool separateAxis;
        bool inWorldSpace;
        // The share of the excess removed in a step of 1/30 s. At 1/60 s a dampen of 0.5 keeps
        // sqrt(0.5) of it: an excess of 10 becomes 7.07 and the speed 17.07. Two such steps keep
        // one half, the same as a single step twice as long.
        float dampen;
        float dt;
        Vector3f velocity;
        Vector3f animated;
        float limit;
        Vector3f expected; // the total velocity afterwards
    };
    const Case cases[] = {
        {"dampen 1 cuts to the limit", false, false, 1.0f, 1.0f / 30.0f, Vector3f(20, 0, 0), Vector3f(), 10, Vector3f(10, 0, 0)},
        {"dampen 0 changes nothing", false, false, 0.0f, 1.0f / 30.0f, Vector3f(20, 0, 0), Vector3f(), 10, Vector3f(20, 0, 0)},
        {"0.5 at 30 steps halves the excess", false, false, 0.5f, 1.0f / 30.0f, Vector3f(0, 20, 0), Vector3f(), 10, Vector3f(0, 15, 0)},
        {"0.5 at 60 steps removes 29%", false, false, 0.5f, 1.0f / 60.0f, Vector3f(0, 0, 20), Vector3f(), 10,
         Vector3f(0, 0, 20.0f - 10.0f * (1.0f - std::sqrt(0.5f)))},
        {"a negative axis keeps its sign", true, false, 1.0f, 0.02f, Vector3f(-12, 3, 0), Vector3f(), 10, Vector3f(-10, 3, 0)},
        {"no speed ends at rest", false, false, 0.5f, 0.02f, Vector3f(1e-6f, 3, 0), Vector3f(0, -3, 0), 10, Vector3f()},
        {"the animated part counts", false, false, 1.0f, 0.02f, Vector3f(4, 0, 0), Vector3f(8, 0, 0), 10, Vector3f(10, 0, 0)},
    };
    const MotionSpace local(false);
    for (const Case& c : cases)
    {
        ClampVelocityModule clamp;
        clamp.separateAxis = c.separateAxis;
        clamp.inWorldSpace = c.inWorldSpace;
        clamp.dampen = c.dampen;
        // All four curves get the limit, so that a case works the same way whether the module
        // reads the axes or the magnitude.
        for (MinMaxCurve* curve : {&clamp.x, &clamp.y, &clamp.z, &clamp.magnitude})
            MakeConstantCurve(*curve, c.limit);
        ParticleSystemParticles p;
        MotionFill(p, 1);
        p.velocity[0] = c.velocity;
        p.animatedVelocity[0] = c.animated;
        clamp.Update(local.settings, local.state, p, 0, 1, c.dt);
        // The limit applies to the sum of both parts: 4 + 8 = 12 is cut to 10 although neither
        // part alone exceeds it. Hence the total is compared.
        const Vector3f total = p.velocity[0] + p.animatedVelocity[0];
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(c.expected[a], total[a], 1e-4f) << c.name << " axis " << a;
    }

    // Below the limit the velocity keeps every bit, with an animated part
    // and the limits in the other space.
    for (const bool separate : {false, true})
    {
        ClampVelocityModule clamp;
        clamp.separateAxis = separate;
        // The emitter is turned, so comparing in world space needs a rotation. Writing back a
        // rotated velocity, or one with the animated part added and subtracted again, would change
        // its last bits; the module must leave the stored value alone when no limit is exceeded.
        clamp.inWorldSpace = true;
        for (MinMaxCurve* curve : {&clamp.x, &clamp.y, &clamp.z, &clamp.magnitude})
            MakeConstantCurve(*curve, 100.0f);
        ParticleSystemParticles p;
        MotionFill(p, 1);
        p.velocity[0] = Vector3f(0.3f, -1.7f, 2.9f);
        p.animatedVelocity[0] = Vector3f(1.1f, 0.2f, -0.7f);
        clamp.Update(local.settings, local.state, p, 0, 1, 0.02f);
        EXPECT_TRUE(MotionSameBits(Vector3f(0.3f, -1.7f, 2.9f), p.velocity[0])) << separate;
    }
}
