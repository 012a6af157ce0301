/*
 * Finds touching fixture pairs where neither body is dynamic and at least one fixture is a sensor,
 * and tells the contact listener only what changed. Run gathers the pairs of this step into
 * m_Current, one Query per fixture of each awake kinematic body, and compares them with m_Pairs
 * from the run before. The two arrays then change places. ForgetFixture ends a fixture's pairs
 * while its pointer can still be handed to the listener. Both arrays are read by binary search, so
 * any change to m_Pairs has to leave it sorted.
 */
#include "Runtime/Physics2D/KinematicSensorPass2D.h"

#include <algorithm>

#include "Runtime/Physics2D/CollisionListener2D.h"

namespace
{
bool IsKinematicPairBody(const b2Body* body)
{
    return body->GetType() != b2_dynamicBody && body->IsEnabled();
}

bool JointForbids(b2Body* bodyA, const b2Body* bodyB)
{
    // One joint with collide-connected off is enough to refuse the pair, whatever other joints
    // link the two bodies.
    for (b2JointEdge* edge = bodyA->GetJointList(); edge != nullptr; edge = edge->next)
        if (edge->other == bodyB && !edge->joint->GetCollideConnected())
            return true;
    return false;
}

bool Overlaps(b2Fixture* a, b2Fixture* b)
{
    // The broad phase only shows that boxes meet, so the shapes themselves are tested here, child
    // against child, up to the first overlap.
    const b2Shape* shapeA = a->GetShape();
    const b2Shape* shapeB = b->GetShape();
    for (int32 i = 0; i < shapeA->GetChildCount(); ++i)
        for (int32 j = 0; j < shapeB->GetChildCount(); ++j)
            if (b2TestOverlap(shapeA, i, shapeB, j, a->GetBody()->GetTransform(), b->GetBody()->GetTransform()))
                return true;
    return false;
}

KinematicSensorPass2D::Pair Ordered(b2Fixture* a, b2Fixture* b)
{
    // Two kinematic bodies find each other from both sides. With a at 0x10 and b at 0x20, either
    // call gives {0x10, 0x20}, so the duplicate can be removed later.
    return a < b ? KinematicSensorPass2D::Pair{a, b} : KinematicSensorPass2D::Pair{b, a};
}

// The fixtures of one kinematic fixture's box that may pair with it.
class Query : public b2QueryCallback
{
public:
    Query(b2Fixture* fixture, b2ContactFilter& filter, dynamic_array<KinematicSensorPass2D::Pair>& out)
        : m_Fixture(fixture), m_Filter(filter), m_Out(out)
    {
    }
    bool ReportFixture(b2Fixture* other) override
    {
        b2Body* body = m_Fixture->GetBody();
        const b2Body* otherBody = other->GetBody();
        // Pairs with a dynamic body are Box2D's own; fixtures of no collider
        // have no one to tell.
        if (otherBody == body || !IsKinematicPairBody(otherBody) || other->GetUserData().pointer == 0)
            return true;
        if (!m_Fixture->IsSensor() && !other->IsSensor())
            return true;
        if (JointForbids(body, otherBody) || !m_Filter.ShouldCollide(m_Fixture, other) || !Overlaps(m_Fixture, other))
            return true;
        m_Out.push_back(Ordered(m_Fixture, other));
        // True keeps the query going; false would end it after this fixture.
        return true;
    }

private:
    b2Fixture* m_Fixture;
    b2ContactFilter& m_Filter;
    dynamic_array<KinematicSensorPass2D::Pair>& m_Out;
};

bool IsAwakeKinematic(const b2Body* body)
{
    // Run asks for the boxes of these bodies' fixtures, and a disabled body has none in the broad
    // phase.
    return body->GetType() == b2_kinematicBody && body->IsEnabled() && body->IsAwake();
}
}

KinematicSensorPass2D::KinematicSensorPass2D() : m_Pairs(kMemPhysics), m_Current(kMemPhysics) {}

void KinematicSensorPass2D::Run(b2World& world, b2ContactFilter& filter, CollisionListener2D& listener)
{
    m_Current.clear();
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (!IsAwakeKinematic(body))
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            if (fixture->GetUserData().pointer == 0)
                continue;
            Query query(fixture, filter, m_Current);
            // A chain shape has a box for each edge, so one neighbour may be reported several
            // times here.
            for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
                world.QueryAABB(&query, fixture->GetAABB(child));
        }
    }
    // A sleeping kinematic body is not searched: its pairs stay while both
    // bodies keep their kind and stay enabled.
    for (const Pair& pair : m_Pairs)
    {
        const b2Body* a = pair.a->GetBody();
        const b2Body* b = pair.b->GetBody();
        if (!IsAwakeKinematic(a) && !IsAwakeKinematic(b) && IsKinematicPairBody(a) && IsKinematicPairBody(b) &&
            (a->GetType() == b2_kinematicBody || b->GetType() == b2_kinematicBody))
            m_Current.push_back(pair);
    }
    // std::unique drops only equal neighbours, so the sort must come first. The binary searches
    // below, and those of the next run, need the same order.
    std::sort(m_Current.begin(), m_Current.end());
    m_Current.resize_uninitialized(size_t(std::unique(m_Current.begin(), m_Current.end()) - m_Current.begin()));

    // Ends first (a pair that ends and another that begins between the same
    // colliders keep one record), then begins.
    for (const Pair& pair : m_Pairs)
        if (!std::binary_search(m_Current.begin(), m_Current.end(), pair))
            listener.EndPair(pair.a, pair.b);
    for (const Pair& pair : m_Current)
        if (!std::binary_search(m_Pairs.begin(), m_Pairs.end(), pair))
            listener.BeginPair(pair.a, pair.b, true);
    std::swap(m_Pairs, m_Current);
}

void KinematicSensorPass2D::ForgetFixture(b2Fixture* fixture, CollisionListener2D& listener)
{
    // Kept pairs move down in place: if the second of three pairs ends, the third takes its slot
    // and kept is 2. Their order does not change, so m_Pairs stays sorted.
    size_t kept = 0;
    for (size_t i = 0; i < m_Pairs.size(); ++i)
    {
        const Pair pair = m_Pairs[i];
        if (pair.a == fixture || pair.b == fixture)
            listener.EndPair(pair.a, pair.b);
        else
            m_Pairs[kept++] = pair;
    }
    m_Pairs.resize_uninitialized(kept);
}
