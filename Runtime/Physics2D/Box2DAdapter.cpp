/*
 * Wraps the Box2D calls the 2D physics code makes, checking arguments before they reach the
 * library and keeping body mass under an installed rule. Two file-level values are shared by the
 * functions: the mass rule, which RunMassRule calls after changes that affect mass, and the
 * restitution threshold, which CreateFixture stamps on new fixtures. Creating and destroying
 * objects is refused with a log entry while the world steps. Type and rotation changes hide the
 * fixture densities, call Box2D, and then run the rule, which is expected to end in SetMassData.
 */
#include "Runtime/Physics2D/Box2DAdapter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Logging/LogAssert.h"

namespace Box2DAdapter
{
namespace
{
MassRule s_MassRule = nullptr;
float s_RestitutionThreshold = 1.0f;

float ClampDamping(float damping)
{
    // The negated comparison sends NaN, which fails every ordered comparison, to the zero branch
    // together with negatives. So -3 and NaN give 0, while +infinity passes and is cut to 1000000
    // below.
    if (!(damping >= 0.0f))
        return 0.0f;
    return std::min(damping, 1000000.0f);
}

// Returns true when the call must be abandoned, after logging what was attempted. It dereferences
// the world, so callers put it last in their || chain, behind the null checks.
bool RefusedWhileStepping(const b2World* world, const char* what)
{
    if (!world->IsLocked())
        return false;
    ErrorString(std::string("2D physics: ") + what + " is not possible while the world steps");
    return true;
}

// Hides the body's fixture densities from Box2D's own mass reset for the
// duration of one call (the saved values live in a buffer reused across
// calls, so steady use allocates nothing).
class HiddenDensities
{
public:
    explicit HiddenDensities(b2Body* body) : m_Body(body)
    {
        std::vector<float>& saved = Saved();
        // The shared buffer is used as a stack: this index marks where the instance's own values
        // begin. An index stays valid when push_back reallocates, which a pointer would not.
        // Instances have to be destroyed in reverse order of creation.
        m_Start = saved.size();
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            saved.push_back(f->GetDensity());
            // SetDensity only stores the number; Box2D works out the mass again when something
            // resets it, which is why zeroing here leaves the body's current mass alone.
            f->SetDensity(0.0f);
        }
    }
    ~HiddenDensities()
    {
        std::vector<float>& saved = Saved();
        size_t i = m_Start;
        for (b2Fixture* f = m_Body->GetFixtureList(); f != nullptr && i < saved.size(); f = f->GetNext())
            f->SetDensity(saved[i++]);
        saved.resize(m_Start);
    }

private:
    static std::vector<float>& Saved()
    {
        static std::vector<float> s_Saved;
        return s_Saved;
    }
    b2Body* m_Body;
    size_t m_Start;
};
}

void SetMassRule(MassRule rule) { s_MassRule = rule; }

// Without an installed rule the body keeps whatever mass it has at this point. Called here after
// single changes, and directly by callers that batch several fixture changes.
void RunMassRule(b2Body* body)
{
    if (s_MassRule != nullptr && body != nullptr)
        s_MassRule(body);
}

b2World* CreateWorld(const b2Vec2& gravity)
{
    return new b2World(IsFinite(gravity) ? gravity : b2Vec2(0.0f, 0.0f));
}

// Box2D's world frees the bodies, fixtures and joints it still holds, so pointers to them must not
// be used afterwards.
void DestroyWorld(b2World* world) { delete world; }

bool SetGravity(b2World* world, const b2Vec2& gravity)
{
    if (world == nullptr || !IsFinite(gravity))
        return false;
    world->SetGravity(gravity);
    return true;
}

void Step(b2World* world, float dt, int32_t velocityIterations, int32_t positionIterations)
{
    // The lock test stops a nested step, for example one started from a contact callback. NaN,
    // zero and negative times leave the world untouched.
    if (world == nullptr || world->IsLocked() || !IsFinite(dt) || !(dt > 0.0f))
        return;
    world->Step(dt, std::max(velocityIterations, 1), std::max(positionIterations, 1));
}

b2Body* CreateBody(b2World* world, const b2BodyDef& definition)
{
    if (world == nullptr || RefusedWhileStepping(world, "creating a body"))
        return nullptr;
    b2BodyDef def = definition;
    // Position and angle fall back as a pair: a body at (5, 2) with a NaN angle is placed at (0,
    // 0) with angle 0, not left at (5, 2).
    if (!IsFinite(def.position) || !IsFinite(def.angle))
    {
        def.position.SetZero();
        def.angle = 0.0f;
    }
    if (!IsFinite(def.linearVelocity))
        def.linearVelocity.SetZero();
    if (!IsFinite(def.angularVelocity))
        def.angularVelocity = 0.0f;
    def.linearDamping = ClampDamping(def.linearDamping);
    def.angularDamping = ClampDamping(def.angularDamping);
    if (!IsFinite(def.gravityScale))
        def.gravityScale = 1.0f;
    return world->CreateBody(&def);
}

void DestroyBody(b2World* world, b2Body* body)
{
    if (world == nullptr || body == nullptr || RefusedWhileStepping(world, "destroying a body"))
        return;
    world->DestroyBody(body);
}

void SetTransform(b2Body* body, const b2Vec2& position, float angle)
{
    // Dropped without a log entry or return value, so a caller that moves a body from inside a
    // step has to repeat the call afterwards.
    if (body->GetWorld()->IsLocked())
        return;
    if (IsFinite(position) && IsFinite(angle))
        body->SetTransform(position, angle);
    else
        body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
}

void SetLinearVelocity(b2Body* body, const b2Vec2& velocity) { body->SetLinearVelocity(velocity); }
void SetAngularVelocity(b2Body* body, float velocity) { body->SetAngularVelocity(velocity); }
void SetLinearDamping(b2Body* body, float damping) { body->SetLinearDamping(ClampDamping(damping)); }
void SetAngularDamping(b2Body* body, float damping) { body->SetAngularDamping(ClampDamping(damping)); }

void SetGravityScale(b2Body* body, float scale)
{
    if (IsFinite(scale))
        body->SetGravityScale(scale);
}

void SetBullet(b2Body* body, bool bullet) { body->SetBullet(bullet); }
void SetSleepingAllowed(b2Body* body, bool allowed) { body->SetSleepingAllowed(allowed); }

void WakeUp(b2Body* body)
{
    if (!body->IsAwake())
        body->SetAwake(true);
}

void ApplyForceToCenter(b2Body* body, const b2Vec2& force, bool wake)
{
    if (IsFinite(force))
        body->ApplyForceToCenter(force, wake);
}

void SetType(b2Body* body, b2BodyType type)
{
    // An unchanged type returns before Box2D resets the mass, so the mass rule does not run
    // either.
    if (body->GetWorld()->IsLocked() || body->GetType() == type)
        return;
    {
        // The inner scope matters: its end puts the densities back before RunMassRule, which would
        // otherwise see only zeros.
        HiddenDensities hidden(body);
        body->SetType(type);
    }
    RunMassRule(body);
}

void SetFixedRotation(b2Body* body, bool fixed)
{
    if (body->GetWorld()->IsLocked() || body->IsFixedRotation() == fixed)
        return;
    {
        // Same order as in SetType: densities hidden for Box2D's reset, back at the end of the
        // scope, then the rule sets the mass.
        HiddenDensities hidden(body);
        body->SetFixedRotation(fixed);
    }
    RunMassRule(body);
}

void SetMassData(b2Body* body, float mass, const b2Vec2& centre, float inertiaAboutCentre)
{
    if (body->GetWorld()->IsLocked() || body->GetType() != b2_dynamicBody)
        return;
    b2MassData data;
    data.mass = IsFinite(mass) && mass > 0.0f ? mass : 1.0f;
    data.center = IsFinite(centre) ? centre : b2Vec2(0.0f, 0.0f);
    // Zero inertia is what Box2D gets when rotation is fixed or the given inertia is unusable.
    data.I = 0.0f;
    if (!body->IsFixedRotation() && IsFinite(inertiaAboutCentre) && inertiaAboutCentre > 0.0f)
    {
        // Box2D subtracts m·|c|² in float and asserts the rest is positive:
        // raise the origin inertia until that holds (far from the origin the
        // centre inertia then carries the rounding of the large sum).
        const float shift = data.mass * b2Dot(data.center, data.center);
        // Parallel axis theorem: mass 2 at centre (3, 0) with inertia 0.5 gives a shift of 18 and
        // an origin inertia of 18.5. With mass 1 at (10000, 0) the shift is 1e8, where floats lie
        // 8 apart, so the 0.5 is lost and the loop adds about 100 on its first pass.
        float origin = inertiaAboutCentre + shift;
        for (int i = 0; i < 64 && !(origin - shift > 0.0f); ++i)
            origin = std::nextafter(origin + std::max(inertiaAboutCentre, std::fabs(origin) * 1e-6f), INFINITY);
        // If the sum overflowed or never rose above the shift, the centre of mass moves to the
        // body origin, where nothing is subtracted and the inertia can be passed as given.
        if (!IsFinite(origin) || !(origin - shift > 0.0f))
            data.center = b2Vec2(0.0f, 0.0f), origin = inertiaAboutCentre;
        data.I = origin;
    }
    body->SetMassData(&data);
}

bool ComputeShapeMass(const b2Shape& shape, float density, b2MassData& out)
{
    // Cleared first, so a refused shape, or an edge or chain, leaves zeros in the output instead
    // of stale values.
    out.mass = 0.0f;
    out.center.SetZero();
    out.I = 0.0f;
    if (!IsFinite(density) || density < 0.0f)
        return false;
    switch (shape.GetType())
    {
        case b2Shape::e_circle:
        {
            const b2CircleShape& circle = static_cast<const b2CircleShape&>(shape);
            if (!(circle.m_radius > 0.0f) || !IsFinite(circle.m_radius) || !IsFinite(circle.m_p))
                return false;
            break;
        }
        case b2Shape::e_polygon:
        {
            // Box2D asserts a polygon of at least three points and an area
            // above its epsilon; the same area sum, computed here first.
            const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
            if (polygon.m_count < 3)
                return false;
            const b2Vec2 s = polygon.m_vertices[0];
            float area = 0.0f;
            for (int32 i = 0; i < polygon.m_count; ++i)
            {
                if (!IsFinite(polygon.m_vertices[i]))
                    return false;
                const b2Vec2 e1 = polygon.m_vertices[i] - s;
                // The last vertex wraps to the first. For (0,0), (2,0), (0,2) only the middle pass
                // contributes, 0.5 * 4 = 2; the same points clockwise sum to -2 and are refused. A
                // non-finite next vertex is caught by the check on the following pass.
                const b2Vec2 e2 = i + 1 < polygon.m_count ? polygon.m_vertices[i + 1] - s : polygon.m_vertices[0] - s;
                area += 0.5f * b2Cross(e1, e2);
            }
            if (!(area > b2_epsilon))
                return false;
            break;
        }
        default:
            // Edges and chains have no mass.
            return true;
    }
    shape.ComputeMass(&out, density);
    return true;
}

b2Fixture* CreateFixture(b2Body* body, const b2FixtureDef& definition, bool resetMass)
{
    if (body == nullptr || definition.shape == nullptr || RefusedWhileStepping(body->GetWorld(), "creating a fixture"))
        return nullptr;
    b2FixtureDef def = definition;
    const float density = IsFinite(def.density) && def.density > 0.0f ? def.density : 0.0f;
    // Box2D's CreateFixture resets the body's mass only for a density above zero, so passing 0
    // skips that reset; the real density is stored after creation.
    def.density = 0.0f;
    if (!IsFinite(def.friction) || def.friction < 0.0f)
        def.friction = 0.0f;
    if (!IsFinite(def.restitution) || def.restitution < 0.0f)
        def.restitution = 0.0f;
    // Replaces any threshold the caller put in the definition, so new fixtures match the value
    // last accepted by SetRestitutionThreshold.
    def.restitutionThreshold = s_RestitutionThreshold;
    b2Fixture* fixture = body->CreateFixture(&def);
    fixture->SetDensity(density);
    // Callers adding several fixtures pass false and run the rule once at the end, as
    // Collider2D::CreateFixtures does.
    if (resetMass)
        RunMassRule(body);
    return fixture;
}

void DestroyFixture(b2Body* body, b2Fixture* fixture, bool resetMass)
{
    if (body == nullptr || fixture == nullptr || RefusedWhileStepping(body->GetWorld(), "destroying a fixture"))
        return;
    {
        HiddenDensities hidden(body);
        body->DestroyFixture(fixture);
    }
    if (resetMass)
        RunMassRule(body);
}

void SetRestitutionThreshold(b2World* world, float threshold)
{
    if (!IsFinite(threshold) || threshold < 0.0f)
        return;
    // Stored even without a world, so fixtures created later still pick it up.
    s_RestitutionThreshold = threshold;
    if (world == nullptr)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            f->SetRestitutionThreshold(threshold);
    // A contact holds its own mixed threshold, taken from its fixtures when it was created, so
    // changing the fixtures alone would not reach pairs that already exist.
    for (b2Contact* contact = world->GetContactList(); contact != nullptr; contact = contact->GetNext())
        contact->SetRestitutionThreshold(threshold);
}

float GetRestitutionThreshold() { return s_RestitutionThreshold; }

b2Joint* CreateWheelJoint(b2World* world, b2Body* ground, b2Body* body, const b2Vec2& anchor, const b2Vec2& axis)
{
    if (world == nullptr || ground == nullptr || body == nullptr || !IsFinite(anchor) ||
        RefusedWhileStepping(world, "creating a joint"))
        return nullptr;
    b2WheelJointDef def;
    // Initialize turns the world-space anchor and axis into local ones using the bodies' current
    // transforms, so both bodies must be in place before this call.
    def.Initialize(ground, body, anchor, axis);
    def.collideConnected = true;
    def.enableMotor = false;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    return world->CreateJoint(&def);
}

void DestroyJoint(b2World* world, b2Joint* joint)
{
    if (world == nullptr || joint == nullptr || RefusedWhileStepping(world, "destroying a joint"))
        return;
    world->DestroyJoint(joint);
}
}
