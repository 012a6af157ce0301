// ForceModule (force over lifetime, stepped and in closed form, and its
// bounds) and ExternalForcesModule (the scene's wind zones: the per-update
// records and their pull on the particles).
#include "Runtime/ParticleSystem/Modules/MotionModules.h"

#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/WindZone.h"
#include "Runtime/ParticleSystem/Modules/ParticleCurveLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Shared by the stepped and closed forms, so both give a particle the same blend for the same
// seed.
constexpr int32_t kForceRandomOffset = 306581307;


// One random blend value per axis, for x, y and z in that order.
struct ForceDraws
{
    float r1, r2, r3;
};

// Rebuilds the stream from the seed on each call, so a particle gets the same three values at
// every step. The order of the draws fixes which axis gets which value.
inline ForceDraws ForceStreamDraws(uint32_t seed)
{
    ParticleRandom random = ParticleRandomStream(seed, kForceRandomOffset);
    ForceDraws r;
    r.r1 = random.GetFloat();
    r.r2 = random.GetFloat();
    r.r3 = random.GetFloat();
    return r;
}

// Stepped form: samples the three curves at each particle's current age and adds force times dt to
// its velocity. Positions are left alone here.
template<class Sampler>
void AddForceOverLifetime(const Sampler& sx, const Sampler& sy, const Sampler& sz, ParticleRandom* perFrame,
                          const Matrix4x4f* convert, ParticleSystemParticles& p, size_t first, size_t end, float dt)
{
    const float* age = p.agePercent.data();
    const uint32_t* seeds = p.randomSeed.data();
    Vector3f* velocity = p.velocity.data();
    for (size_t i = first; i < end; ++i)
    {
        ForceDraws r;
        // With perFrame set, each particle advances the shared generator by three draws, so its
        // force changes from step to step and depends on how many particles came before it.
        if (perFrame != nullptr)
        {
            r.r1 = perFrame->GetFloat();
            r.r2 = perFrame->GetFloat();
            r.r3 = perFrame->GetFloat();
        }
        else
            r = ForceStreamDraws(seeds[i]);
        const float t = age[i] * 0.01f;
        Vector3f force(sx(t, r.r1), sy(t, r.r2), sz(t, r.r3));
        // Converted as a direction, so the matrix's translation plays no part.
        if (convert != nullptr)
            force = convert->MultiplyVector3(force);
        velocity[i] += force * dt;
    }
}

// Closed form: adds the whole velocity and displacement the force has produced since birth, with
// no stepping. The results are added to what the arrays hold, so a second run over the same values
// would count the force twice.
template<class Form>
void AddForceSinceBirth(ParticleIntegratedCurve<Form> (&once)[3], ParticleIntegratedCurve<Form> (&twice)[3],
                        const Matrix4x4f* convert, ParticleSystemParticles& p)
{
    for (int a = 0; a < 3; ++a)
    {
        // The two sets are integrated differently, which is why the caller passes separate copies
        // of the same curves.
        once[a].Integrate();
        twice[a].DoubleIntegrate();
    }
    const size_t count = p.GetParticleCount();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = p.agePercent[i] * 0.01f;
        const float lifetime = 1.0f / p.invStartLifetime[i];
        const ForceDraws r = ForceStreamDraws(p.randomSeed[i]);
        Vector3f velocity(once[0].Integral(t, r.r1), once[1].Integral(t, r.r2), once[2].Integral(t, r.r3));
        Vector3f position(twice[0].DoubleIntegral(t, r.r1), twice[1].DoubleIntegral(t, r.r2),
                          twice[2].DoubleIntegral(t, r.r3));
        // The integrals run over normalized age, so seconds come back as one factor of lifetime
        // for velocity and two for position. Constant force 2, lifetime 4 and t 0.5 give 1 x 4 = 4
        // and 0.25 x 16 = 4, matching 2 s of acceleration 2.
        velocity *= lifetime;
        position *= lifetime * lifetime;
        if (convert != nullptr)
        {
            velocity = convert->MultiplyVector3(velocity);
            position = convert->MultiplyVector3(position);
        }
        p.velocity[i] += velocity;
        p.position[i] += position;
    }
}

// Counts the entries of the list that the reader can read.
int32_t CountReadableWindZones(const List<Object>& zones)
{
    int32_t count = 0;
    WindZoneDescription description;
    for (const ListNode<Object>* node = zones.begin(); node != zones.end(); node = node->GetNext())
        if (node->GetOwner() != nullptr && ReadWindZone(*node->GetOwner(), description))
            ++count;
    return count;
}

float PulsedWindStrength(const WindZoneDescription& zone, float gameTime)
{
    const float theta = gameTime * 3.1415927f * zone.windPulseFrequency;
    const float pulse = std::cos(theta) + std::cos(0.375f * theta) + std::cos(0.05f * theta);
    return zone.windMain * (1.0f + zone.windPulseMagnitude * pulse * 0.333f);
}
} // namespace

// ---- ForceModule ----

void ForceModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                         ParticleSystemParticles& p, size_t first, size_t end, float dt)
{
    const Matrix4x4f* convert = GetParticleModuleConversion(inWorldSpace, settings, state);
    // Null selects the per-seed draws; otherwise the module's own generator is used and moves on
    // with each call.
    ParticleRandom* perFrame = randomizePerFrame ? &random : nullptr;
    switch (ChooseParticleCurveLoop({&x, &y, &z}))
    {
        case ParticleCurveLoop::kConstant:
        {
            // Constant curves need neither age nor random values, so one velocity step serves the
            // whole range and the generator is not advanced.
            Vector3f force(x.GetScalar(), y.GetScalar(), z.GetScalar());
            if (convert != nullptr)
                force = convert->MultiplyVector3(force);
            const Vector3f step = force * dt;
            Vector3f* velocity = p.velocity.data();
            for (size_t i = first; i < end; ++i)
                velocity[i] += step;
            return;
        }
        case ParticleCurveLoop::kFast:
            AddForceOverLifetime(ParticleFastSampler(x), ParticleFastSampler(y), ParticleFastSampler(z), perFrame,
                                 convert, p, first, end, dt);
            return;
        case ParticleCurveLoop::kGeneral:
            AddForceOverLifetime(ParticleGeneralSampler(x), ParticleGeneralSampler(y), ParticleGeneralSampler(z),
                                 perFrame, convert, p, first, end, dt);
            return;
    }
}

// Always draws from the particle seeds and ignores randomizePerFrame, since a closed form needs
// blends that stay fixed for the particle's whole life.
void ForceModule::UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                                   ParticleSystemParticles& p) const
{
    const Matrix4x4f* convert = GetParticleModuleConversion(inWorldSpace, settings, state);
    ParticleIntegratedCurve<TwoPieceCubic> fastOnce[3];
    // The two-piece form is tried first; curves that do not fit it go through the piecewise form
    // below.
    if (BuildParticleFastIntegrals({&x, &y, &z}, fastOnce))
    {
        // Copied before AddForceSinceBirth integrates either set.
        ParticleIntegratedCurve<TwoPieceCubic> fastTwice[3] = {fastOnce[0], fastOnce[1], fastOnce[2]};
        AddForceSinceBirth(fastOnce, fastTwice, convert, p);
        return;
    }
    ParticleIntegratedCurve<PiecewiseCubic> once[3];
    BuildParticlePiecewiseIntegrals({&x, &y, &z}, once);
    ParticleIntegratedCurve<PiecewiseCubic> twice[3] = {once[0], once[1], once[2]};
    AddForceSinceBirth(once, twice, convert, p);
}

// Bounds the displacement the force can cause up to lifetime T. The double integral is over
// normalized age, hence the factor T squared, as in the closed form.
void ForceModule::GetBounds(Vector3f& low, Vector3f& high, const Matrix4x4f& worldToLocal, float T) const
{
    x.GetDoubleIntegratedRange(low.x, high.x);
    y.GetDoubleIntegratedRange(low.y, high.y);
    z.GetDoubleIntegratedRange(low.z, high.z);
    low *= T * T;
    high *= T * T;
    if (!inWorldSpace)
        return;
    Matrix4x4f rotation = worldToLocal;
    // The box holds displacements, not places, so a translation would wrongly shift it.
    rotation.SetPosition(Vector3f());
    const MinMaxAABB box = TransformAABBCorners(MinMaxAABB(low, high), rotation);
    low = box.GetMin();
    high = box.GetMax();
}

// ---- ExternalForcesModule ----

void ExternalForcesModule::PrepareWindRecords(ParticleSystemState& state)
{
    // Frees the records of an earlier call first, and leaves the state empty for the early returns
    // below.
    ReleaseWindRecords(state);
    const List<Object>& zones = GetWindZoneList();
    const int32_t capacity = CountReadableWindZones(zones);
    if (capacity == 0)
        return;
    ParticleWindRecord* records = static_cast<ParticleWindRecord*>(
        TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(ParticleWindRecord) * size_t(capacity), 16));
    if (records == nullptr)
        return;
    // The game time plus the time manager's second clock, which nothing in
    // this engine moves (it is 0).
    const TimeManager* time = GetTimeManagerPtr();
    const float gameTime = float((time != nullptr ? time->GetCurTime() : 0.0) + 0.0);
    int32_t count = 0;
    WindZoneDescription zone;
    // The capacity test keeps the fill within the block sized by the counting pass.
    for (const ListNode<Object>* node = zones.begin(); node != zones.end() && count < capacity; node = node->GetNext())
    {
        if (node->GetOwner() == nullptr || !ReadWindZone(*node->GetOwner(), zone))
            continue;
        const Matrix4x4f localToWorld = zone.transform->GetLocalToWorldMatrix();
        ParticleWindRecord& record = records[count++];
        record.position = zone.transform->GetPosition();
        // The third column of the matrix is the zone's z axis in world space, the way a
        // directional zone blows.
        record.direction = Vector3f(localToWorld.Get(0, 2), localToWorld.Get(1, 2), localToWorld.Get(2, 2));
        record.mode = zone.mode;
        record.radius = zone.radius;
        // The pulse is worked out once per zone here, so Update needs neither the zone objects nor
        // the clock.
        record.strength = PulsedWindStrength(zone, gameTime);
    }
    state.windRecords = records;
    state.windRecordCount = count;
}

void ExternalForcesModule::ReleaseWindRecords(ParticleSystemState& state)
{
    if (state.windRecords != nullptr)
        TAVIX_FREE(kMemTempAlloc, state.windRecords);
    // Clearing both fields makes a repeated release free nothing and lets Update see that there is
    // no wind.
    state.windRecords = nullptr;
    state.windRecordCount = 0;
}

void ExternalForcesModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
                                  ParticleSystemParticles& p, size_t first, size_t end, float dt) const
{
    const ParticleWindRecord* records = static_cast<const ParticleWindRecord*>(state.windRecords);
    if (records == nullptr)
        return;
    Matrix4x4f toSimulation;
    // Particles that move with the transform are stored in emitter space, so the world-space
    // records must be brought there; otherwise both are already in world space.
    if (settings.moveWithTransform)
        toSimulation = state.emitterInverseMatrix;
    else
        toSimulation.SetIdentity();
    const AABB bounds(MinMaxAABB(state.boundsMin, state.boundsMax));
    Vector3f* velocity = p.velocity.data();
    const Vector3f* position = p.position.data();
    for (int32_t w = 0; w < state.windRecordCount; ++w)
    {
        const ParticleWindRecord& zone = records[w];
        const float s = zone.strength * multiplier;
        if (zone.mode == 0)
        {
            // A directional zone pushes equally everywhere, so neither position nor bounds matter.
            const Vector3f push = toSimulation.MultiplyVector3(zone.direction) * s * dt;
            for (size_t i = first; i < end; ++i)
                velocity[i] += push;
            continue;
        }
        // A zone of radius 0 (or less, or NaN) reaches nothing: the falloff
        // would divide 0 by 0 for a particle at its centre.
        if (zone.mode != 1 || !(zone.radius > 0.0f))
            continue;
        const Vector3f centre = toSimulation.MultiplyPoint3(zone.position);
        // Skips the particle loop when the sphere misses the system's bounds. The centre is in
        // simulation space, so boundsMin and boundsMax must be in that space too.
        if (!IntersectAABBSphere(bounds, Sphere(centre, zone.radius)))
            continue;
        const float invRadius = 1.0f / zone.radius;
        const float pull = s * dt;
        for (size_t i = first; i < end; ++i)
        {
            const Vector3f toCentre = centre - position[i];
            const float distance = Magnitude(toCentre);
            // A particle practically at the centre has no usable direction and gets no pull, which
            // avoids dividing by zero.
            const Vector3f direction = distance > 0.00001f ? toCentre / distance : Vector3f();
            const float k = ClampParticleSetting(distance * invRadius, 0.0f, 1.0f);
            // Positive strength pulls towards the centre, fading with the square of distance. At
            // radius 10 and distance 5, k is 0.5 and 0.75 of the pull remains; from the radius
            // outwards the clamp makes it 0.
            velocity[i] += direction * (pull * (1.0f - k * k));
        }
    }
}
