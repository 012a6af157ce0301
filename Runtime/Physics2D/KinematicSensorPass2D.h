#pragma once
// Box2D 2.4.1 never pairs a kinematic body with a static or kinematic one,
// so a kinematic body crossing a trigger on the ground body (or another
// kinematic body's trigger) would never be heard of. Before each step this
// pass finds those pairs itself for every awake kinematic body (broad-phase
// query, joints that switch collision off, the contact filter, the shapes'
// overlap) and feeds their begins and ends to the contact listener. Only
// pairs with a sensor pass the filter, so no solver is needed.
//
// A pair ends when its overlap ends, when a fixture is destroyed
// (ForgetFixture, before Box2D frees it), or when a body is retyped or
// disabled. Pairs of a kinematic body that fell asleep are kept as they are,
// as Box2D keeps a sleeping body's contacts.
//
// Main thread only.

#include <box2d/box2d.h>

#include "Runtime/Containers/DynamicArray.h"

class CollisionListener2D;

class KinematicSensorPass2D
{
public:
    KinematicSensorPass2D();

    void Run(b2World& world, b2ContactFilter& filter, CollisionListener2D& listener);
    // The fixture is about to be destroyed: its pairs end now.
    void ForgetFixture(b2Fixture* fixture, CollisionListener2D& listener);
    // The world goes: every pair is dropped without an end.
    void Clear() { m_Pairs.clear_dealloc(); }

    size_t GetPairCount() const { return m_Pairs.size(); }

    struct Pair
    {
        b2Fixture* a;
        b2Fixture* b;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };

private:
    dynamic_array<Pair> m_Pairs;   // sorted
    dynamic_array<Pair> m_Current; // reused between steps
};
