#pragma once
// The one way to Box2D 2.4.1. Debian's build keeps its asserts, so a bad
// value (NaN pose, negative damping, a call while the world steps, an
// inertia that rounds to nothing) would end the process: every call here
// checks its inputs first and takes a safe value or refuses, logged where the
// caller could not have known.
//
// Mass: fixtures carry their density for the engine's mass rule, but Box2D's
// own mass reset must never see it (its sums assert on thin shapes far from
// the body). Creating a fixture passes density 0 to Box2D and stores the
// density afterwards; the calls that reset mass (DestroyFixture, SetType,
// SetFixedRotation) hide the densities around the Box2D call. After each of
// them, and after CreateFixture unless asked not to, the installed mass rule
// (SetMassRule) sets the body's mass through SetMassData.
//
// Main thread only.

#include <box2d/box2d.h>

namespace Box2DAdapter
{
inline bool IsFinite(float v) { return v - v == 0.0f; }
inline bool IsFinite(const b2Vec2& v) { return IsFinite(v.x) && IsFinite(v.y); }

// The mass rule run after every mass reset of a body (null: Box2D's result).
typedef void (*MassRule)(b2Body* body);
void SetMassRule(MassRule rule);
void RunMassRule(b2Body* body);

// A gravity with a non-finite component becomes (0, 0).
b2World* CreateWorld(const b2Vec2& gravity);
void DestroyWorld(b2World* world);
// Refuses (false) a non-finite gravity.
bool SetGravity(b2World* world, const b2Vec2& gravity);
// Steps when dt is finite and positive and the world is not already
// stepping; iteration counts below 1 count as 1.
void Step(b2World* world, float dt, int32_t velocityIterations, int32_t positionIterations);

// The definition is made valid first: a non-finite position becomes (0, 0)
// with angle 0, a non-finite velocity 0, damping is clamped to [0, 1000000]
// (NaN 0), a non-finite gravity scale 1. Null (logged) while the world steps.
b2Body* CreateBody(b2World* world, const b2BodyDef& definition);
void DestroyBody(b2World* world, b2Body* body);

// A non-finite position is taken as (0, 0) and angle 0.
void SetTransform(b2Body* body, const b2Vec2& position, float angle);
void SetLinearVelocity(b2Body* body, const b2Vec2& velocity);
void SetAngularVelocity(b2Body* body, float velocity);
// Clamped to [0, 1000000]; NaN becomes 0.
void SetLinearDamping(b2Body* body, float damping);
void SetAngularDamping(b2Body* body, float damping);
// A non-finite scale is ignored.
void SetGravityScale(b2Body* body, float scale);
void SetBullet(b2Body* body, bool bullet);
void SetSleepingAllowed(b2Body* body, bool allowed);
// Wakes a sleeping body only: Box2D also restarts an awake body's sleep
// timer, which would keep bodies that keep being woken from ever sleeping.
void WakeUp(b2Body* body);
void ApplyForceToCenter(b2Body* body, const b2Vec2& force, bool wake);
// Both run the mass rule afterwards.
void SetType(b2Body* body, b2BodyType type);
void SetFixedRotation(b2Body* body, bool fixed);
// Mass (non-positive or non-finite: 1), local centre and inertia about that
// centre (ignored when not positive or rotation is fixed); Box2D takes the
// inertia about the body origin, which is raised until its own subtraction
// leaves a positive value.
void SetMassData(b2Body* body, float mass, const b2Vec2& centre, float inertiaAboutCentre);

// Mass data of a shape at a density, false for a degenerate shape (a polygon
// of less than three points or no area, a non-positive radius).
bool ComputeShapeMass(const b2Shape& shape, float density, b2MassData& out);

// Null (logged) while the world steps or for a shape Box2D would refuse.
// The fixture's restitution threshold is the settings' velocity threshold.
b2Fixture* CreateFixture(b2Body* body, const b2FixtureDef& definition, bool resetMass = true);
void DestroyFixture(b2Body* body, b2Fixture* fixture, bool resetMass = true);
// Restitution threshold of every fixture and live contact of the world.
void SetRestitutionThreshold(b2World* world, float threshold);
float GetRestitutionThreshold();

// A wheel joint from the ground body, its spring off (stiffness and damping
// 0), collide-connected on, motor off; null when the world steps or the
// anchor is not finite.
b2Joint* CreateWheelJoint(b2World* world, b2Body* ground, b2Body* body, const b2Vec2& anchor, const b2Vec2& axis);
void DestroyJoint(b2World* world, b2Joint* joint);
}
