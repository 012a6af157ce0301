/*
 * Drives box colliders through a live physics world and reads back the Box2D fixtures they
 * produce: which body owns a fixture, when it is kept or rebuilt, which shapes are refused and how
 * property values are corrected. A test builds a collider with MakeBox, or adds one straight to a
 * rigidbody's object, then changes a transform, a property or the hierarchy. OnlyFixture and
 * WorldCentre then inspect the result. Comparing fixture pointers tells a kept fixture from a
 * rebuilt one, so a pointer has to be fetched again after a rebuild. Contacts and poses change in
 * Step(), so checks on those come after it.
 */
#include <cmath>
#include <limits>

#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "tests/Physics2D/Physics2DTestSupport.h"

namespace
{
using ColliderTest = Physics2DTest;

// The factor is pi / 180, so 90 degrees becomes about 1.5708 radians. The axis is passed on as it
// is and must have unit length.
Quaternionf AboutAxis(const Vector3f& axis, float degrees)
{
    return AxisAngleToQuaternion(axis, degrees * 0.017453292f);
}

// A game object with a Transform at the position and a box collider of the size.
BoxCollider2D* MakeBox(const char* name, const Vector3f& position, const Vector2f& size = Vector2f(1, 1),
                       Transform* parent = nullptr)
{
    GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
    // Parented before it is placed, so the position is a world position with or without a parent:
    // a child placed at x = 2 under a body at x = 0 gets the local offset 2.
    if (parent != nullptr)
        go->GetTransform().SetParent(parent, Transform::kWorldPositionStays);
    // Placed before the collider is added, so the first fixture is already built at this position.
    go->GetTransform().SetPosition(position);
    BoxCollider2D* box = static_cast<BoxCollider2D*>(AddComponent(*go, kClassBoxCollider2D));
    // A 1 x 1 request leaves the size alone that the component got when it was added. The renderer
    // bounds test depends on this: writing 1 x 1 here would wipe out the fitted size it checks.
    if (size.x != 1.0f || size.y != 1.0f)
    {
        box->SetSize(size);
        // Awake mode 0 rebuilds the fixture from the size just written.
        box->AwakeFromLoad(0);
    }
    return box;
}

// Null stands for no fixture as well as for several, so a non-null result proves that there is
// exactly one.
b2Fixture* OnlyFixture(const Collider2D& collider)
{
    return collider.GetShapes().size() == 1 ? collider.GetShapes()[0] : nullptr;
}

// The fixture's centre in the world.
b2Vec2 WorldCentre(const b2Fixture& fixture)
{
    // The cast holds because a box collider's fixture carries a polygon. The centroid is local to
    // the body: with the body at x = 5 and the centroid at x = 2 the result is x = 7.
    const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(*fixture.GetShape());
    return b2Mul(fixture.GetBody()->GetTransform(), polygon.m_centroid);
}

TEST_F(ColliderTest, GroundColliderIsRebuiltAtEveryMove)
{
    BoxCollider2D* box = MakeBox("wall", Vector3f(1, 2, 0));
    b2Fixture* fixture = OnlyFixture(*box);
    ASSERT_NE(nullptr, fixture);
    EXPECT_EQ(GetPhysics2DGroundBody(), fixture->GetBody());
    EXPECT_EQ(nullptr, box->GetAttachedRigidbody(true));
    EXPECT_FLOAT_EQ(0.4f, fixture->GetFriction());
    EXPECT_FLOAT_EQ(0.0f, fixture->GetRestitution());
    // This radius is the skin around the polygon. It widens a fixture's bounds by 0.01 on each
    // side, which the bounds checks in the later tests add as 2 * 0.01.
    EXPECT_FLOAT_EQ(0.01f, fixture->GetShape()->m_radius);
    EXPECT_FLOAT_EQ(1.0f, fixture->GetDensity());

    // However small the move, the shape follows (the ground body never moves).
    box->GetGameObject().GetTransform().SetPosition(Vector3f(1.001f, 2, 0));
    // Fetched anew, because the move replaced the fixture and the earlier pointer no longer refers
    // to a live one.
    ASSERT_NE(nullptr, OnlyFixture(*box));
    EXPECT_NEAR(1.001f, WorldCentre(*OnlyFixture(*box)).x, 1e-5f);
    EXPECT_NEAR(2.0f, WorldCentre(*OnlyFixture(*box)).y, 1e-5f);
}

TEST_F(ColliderTest, ColliderUnderARigidbodyFollowsItsBody)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0, 0, 0));
    Transform& bodyTransform = body->GetGameObject().GetTransform();
    BoxCollider2D* child = MakeBox("child", Vector3f(2, 0, 0), Vector2f(1, 1), &bodyTransform);
    b2Fixture* fixture = OnlyFixture(*child);
    ASSERT_NE(nullptr, fixture);
    EXPECT_EQ(body->GetBody(), fixture->GetBody());
    EXPECT_EQ(body, child->GetAttachedRigidbody(false));

    // The parent moves (as a script would): same fixture, now at x = 7.
    bodyTransform.SetPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(fixture, OnlyFixture(*child));
    // Body at 5 plus the unchanged local offset of 2. The old pointer may still be used here
    // because the line above showed that the fixture was kept.
    EXPECT_NEAR(7.0f, WorldCentre(*fixture).x, 1e-5f);

    // Relative move: rebuilt at the new offset.
    child->GetGameObject().GetTransform().SetLocalPosition(Vector3f(3, 0, 0));
    ASSERT_NE(nullptr, OnlyFixture(*child));
    // Body at 5 plus the new local offset of 3.
    EXPECT_NEAR(8.0f, WorldCentre(*OnlyFixture(*child)).x, 1e-5f);

    // The parent's scale: rebuilt with the scaled offset and size.
    bodyTransform.SetLocalScale(Vector3f(2, 2, 1));
    ASSERT_NE(nullptr, OnlyFixture(*child));
    // The scale applies to the offset but not to the parent's own position: 5 + 2 * 3 = 11.
    EXPECT_NEAR(11.0f, WorldCentre(*OnlyFixture(*child)).x, 1e-4f);
    b2AABB bounds = OnlyFixture(*child)->GetAABB(0);
    // The unit height doubles to 2, while the skin keeps its 0.01 on both sides whatever the
    // scale: 2.02 in all.
    EXPECT_NEAR(2.0f + 2 * 0.01f, bounds.upperBound.y - bounds.lowerBound.y, 1e-4f);

    // Written by the step itself, the pose does not rebuild.
    b2Fixture* before = OnlyFixture(*child);
    body->SetVelocity(Vector2f(10, 0));
    Step();
    EXPECT_EQ(before, OnlyFixture(*child));
}

TEST_F(ColliderTest, DegenerateShapesAreRejectedSilently)
{
    // Created first, so that it covers every rejection below; the last check then shows that none
    // of them logged anything.
    LogCapture log;
    BoxCollider2D* tiny = MakeBox("tiny", Vector3f(0, 0, 0));
    tiny->SetSize(Vector2f(0, 0));
    // Raises the zero size to 0.0001 per side. That is a legal property value but still too small
    // for a polygon, as its corners lie closer together than the welding distance, so the awake
    // below yields no fixture.
    tiny->CheckConsistency();
    EXPECT_EQ(Vector2f(0.0001f, 0.0001f), tiny->GetSize());
    tiny->AwakeFromLoad(0);
    EXPECT_TRUE(tiny->GetShapes().empty());
    EXPECT_TRUE(tiny->IsShapeRejected());

    // Turned 90 degrees about x, the box is a line.
    BoxCollider2D* flat = MakeBox("flat", Vector3f(5, 0, 0));
    ASSERT_NE(nullptr, OnlyFixture(*flat));
    flat->GetGameObject().GetTransform().SetRotation(AboutAxis(Vector3f(1, 0, 0), 90.0f));
    EXPECT_TRUE(flat->GetShapes().empty());
    EXPECT_TRUE(flat->IsShapeRejected());
    // 60 degrees only halves it.
    flat->GetGameObject().GetTransform().SetRotation(AboutAxis(Vector3f(1, 0, 0), 60.0f));
    // A rejection is not final: the next rotation tries again and builds a fixture. The height
    // seen along z is cos 60 = 0.5 of the original, and the skin brings the bounds to 0.52.
    ASSERT_NE(nullptr, OnlyFixture(*flat));
    const b2AABB bounds = OnlyFixture(*flat)->GetAABB(0);
    EXPECT_NEAR(0.5f + 2 * 0.01f, bounds.upperBound.y - bounds.lowerBound.y, 1e-4f);
    EXPECT_FALSE(flat->IsShapeRejected());
    EXPECT_TRUE(LogCapture::Lines().empty());
}

TEST_F(ColliderTest, PolygonValidationMatchesBox2D)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<b2Vec2> points;
        bool valid;
    };
    // The rows bracket the limits. Corners weld somewhere between 0.0024 and 0.0026 apart;
    // coordinates near 900,000 pass while a million fails; nine points are one more than Box2D's
    // default maximum of eight. Clockwise order is accepted because Box2D builds the hull itself.
    const Case cases[] = {
        {"unit box", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"clockwise box", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"corners 0.0024 apart weld", {{0, 0}, {0.0024f, 0}, {0.0024f, 0.0024f}, {0, 0.0024f}}, false},
        {"corners 0.0026 apart stay", {{0, 0}, {0.0026f, 0}, {0.0026f, 0.0026f}, {0, 0.0026f}}, true},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false},
        {"area at epsilon", {{0, 0}, {1, 0}, {1, 1e-7f}, {0, 1e-7f}}, false},
        {"NaN corner", {{0, 0}, {1, 0}, {1, nan}, {0, 1}}, false},
        {"a million out", {{1e6f, 0}, {1e6f + 1, 0}, {1e6f + 1, 1}, {1e6f, 1}}, false},
        {"scaled by 1e30", {{-5e29f, 0}, {5e29f, 0}, {5e29f, 1}, {-5e29f, 1}}, false},
        {"far but within", {{9e5f, 0}, {9e5f + 1, 0}, {9e5f + 1, 1}, {9e5f, 1}}, true},
        {"nine points", {{0, 0}, {1, 0}, {2, 1}, {2, 2}, {1, 3}, {0, 3}, {-1, 2}, {-1, 1}, {0.5f, -0.5f}}, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.valid, ValidatePolygonPoints(c.points.data(), int32_t(c.points.size()))) << c.what;
        if (c.valid)
        {
            // What passes, Box2D builds (its asserts would end the test).
            b2PolygonShape shape;
            shape.Set(c.points.data(), int32_t(c.points.size()));
        }
    }
}

TEST_F(ColliderTest, ConsistencyAndDensity)
{
    BoxCollider2D* box = MakeBox("box", Vector3f(0, 0, 0));
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float density;
        Vector2f offset, size;
        float expectedDensity;
        Vector2f expectedOffset, expectedSize;
    };
    // Density is clamped to 0 to 1e6, and NaN becomes 1. Offsets with a NaN or infinite component
    // end up as zero. Size is corrected per component when negative: (-1, 0.5) becomes (0.0001,
    // 0.5), leaving the good half alone.
    const Case cases[] = {
        {-5, Vector2f(1, 2), Vector2f(3, 4), 0, Vector2f(1, 2), Vector2f(3, 4)},
        {2e6f, Vector2f(inf, 0), Vector2f(-1, 0.5f), 1e6f, Vector2f(0, 0), Vector2f(0.0001f, 0.5f)},
        {std::nanf(""), Vector2f(0, std::nanf("")), Vector2f(inf, 1), 1, Vector2f(0, 0), Vector2f(1, 1)},
    };
    for (const Case& c : cases)
    {
        // The same box serves every row. Each row writes all three properties, so nothing carries
        // over from the one before.
        box->SetDensity(c.density);
        box->SetOffset(c.offset);
        box->SetSize(c.size);
        box->CheckConsistency();
        EXPECT_EQ(c.expectedDensity, box->GetDensity());
        EXPECT_EQ(c.expectedOffset, box->GetOffset());
        EXPECT_EQ(c.expectedSize, box->GetSize());
    }

    // The density counts only under automatic mass.
    Rigidbody2D* body = MakeBody("body", Vector3f(0, 0, 0));
    BoxCollider2D* heavy = static_cast<BoxCollider2D*>(AddComponent(body->GetGameObject(), kClassBoxCollider2D));
    heavy->SetSize(Vector2f(2, 3));
    heavy->SetDensity(5);
    heavy->AwakeFromLoad(0);
    ASSERT_NE(nullptr, OnlyFixture(*heavy));
    // The stored density is 5, but without automatic mass the fixture is built with 1.
    EXPECT_FLOAT_EQ(1.0f, OnlyFixture(*heavy)->GetDensity());
    body->SetUseAutoMass(true);
    // Rebuilt once more so that the fixture is made under the new mass mode and takes the stored
    // density.
    heavy->AwakeFromLoad(0);
    EXPECT_FLOAT_EQ(5.0f, OnlyFixture(*heavy)->GetDensity());
    // The skin radius adds its rounded rim to the 2 x 3 box.
    EXPECT_NEAR(30.0f, body->GetMass(), 0.6f);
    EXPECT_NEAR(body->GetMass(), body->GetBody()->GetMass(), 1e-3f);
}

TEST_F(ColliderTest, EnablingAndActivationMakeAndDropFixtures)
{
    BoxCollider2D* box = MakeBox("box", Vector3f(0, 0, 0));
    box->SetEnabled(false);
    EXPECT_TRUE(box->GetShapes().empty());
    // Looks at Box2D's own list, so a fixture merely forgotten by the collider would show up. This
    // works because the test has no other ground collider.
    EXPECT_EQ(nullptr, GetPhysics2DGroundBody()->GetFixtureList());
    box->SetEnabled(true);
    EXPECT_NE(nullptr, OnlyFixture(*box));
    box->GetGameObject().Deactivate();
    EXPECT_TRUE(box->GetShapes().empty());
    box->GetGameObject().Activate();
    EXPECT_NE(nullptr, OnlyFixture(*box));
    // A layer change keeps the fixture.
    b2Fixture* fixture = OnlyFixture(*box);
    box->GetGameObject().SetLayer(3);
    EXPECT_EQ(fixture, OnlyFixture(*box));
}

TEST_F(ColliderTest, FixturesFollowTheRigidbodiesThatComeAndGo)
{
    Rigidbody2D* outer = MakeBody("outer", Vector3f(0, 0, 0));
    Transform& outerTransform = outer->GetGameObject().GetTransform();
    // Has no rigidbody at first, so the box's search for a body has to climb past it to the outer
    // one.
    GameObject* middle = CreateGameObjectWithComponents("middle", "Transform", nullptr);
    middle->GetTransform().SetParent(&outerTransform, Transform::kWorldPositionStays);
    BoxCollider2D* box = MakeBox("box", Vector3f(1, 0, 0), Vector2f(1, 1), &middle->GetTransform());
    EXPECT_EQ(outer->GetBody(), box->GetBody());

    // A rigidbody added nearer takes the collider at once.
    Rigidbody2D* inner = static_cast<Rigidbody2D*>(AddComponent(*middle, kClassRigidbody2D));
    ASSERT_NE(nullptr, inner->GetBody());
    EXPECT_EQ(inner->GetBody(), box->GetBody());
    dynamic_array<Collider2D*> attached;
    EXPECT_EQ(1, inner->GetAttachedColliders(attached));
    // A collider counts for its nearest rigidbody alone, not for those further up.
    EXPECT_EQ(0, outer->GetAttachedColliders(attached));

    // Removed, it hands the collider to the next one up, then to the ground.
    DestroyObjectHighLevel(inner);
    EXPECT_EQ(outer->GetBody(), box->GetBody());
    DestroyObjectHighLevel(outer);
    EXPECT_EQ(GetPhysics2DGroundBody(), box->GetBody());
    EXPECT_NEAR(1.0f, WorldCentre(*OnlyFixture(*box)).x, 1e-5f);

    // Re-parented under another rigidbody, it moves there.
    Rigidbody2D* other = MakeBody("other", Vector3f(4, 0, 0));
    box->GetGameObject().GetTransform().SetParent(&other->GetGameObject().GetTransform(),
                                                  Transform::kWorldPositionStays);
    EXPECT_EQ(other->GetBody(), box->GetBody());
    EXPECT_EQ(other, box->GetAttachedRigidbody(false));

    // A deactivated rigidbody takes its fixtures down with its own object.
    other->GetGameObject().Deactivate();
    EXPECT_TRUE(box->GetShapes().empty());
    // The one body left is the ground body: inner and outer were destroyed, and deactivation
    // removed the body of the third.
    EXPECT_EQ(1, GetPhysics2DWorld()->GetBodyCount());
    // The tear-down destroys newer objects first: a parent newer than its
    // child leaves the hierarchy before it.
    box->GetGameObject().GetTransform().SetParent(nullptr);
}

TEST_F(ColliderTest, FilterFollowsCollidersLayersAndBodies)
{
    // Without gravity the dynamic body stays where it is put, so the contact counts depend on the
    // overlaps alone.
    m_Settings->SetGravity(Vector2f(0, 0));
    // Two static colliders overlapping never pair.
    MakeBox("static a", Vector3f(0, 0, 0));
    MakeBox("static b", Vector3f(0.5f, 0, 0));
    Step();
    EXPECT_EQ(0, GetPhysics2DWorld()->GetContactCount());

    // A dynamic body resting on the ground collider touches it, unless the
    // layers are set to ignore each other.
    Rigidbody2D* body = MakeBody("body", Vector3f(0, 0.5f, 0));
    AddComponent(body->GetGameObject(), kClassBoxCollider2D);
    Step();
    int touching = 0;
    for (b2Contact* c = GetPhysics2DWorld()->GetContactList(); c != nullptr; c = c->GetNext())
        touching += c->IsTouching() ? 1 : 0;
    // The body's box spans y from 0 to 1 and both static boxes reach up to 0.5, so it touches each
    // of them: two contacts.
    EXPECT_EQ(2, touching);

    // One row of 32 bits per layer, all colliding at first. Clearing bit 5 in row 0 and bit 0 in
    // row 5 keeps the matrix symmetric, so the pair is ignored whichever layer is looked up first.
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    matrix[0] &= ~(1u << 5);
    matrix[5] &= ~1u;
    m_Settings->SetLayerCollisionMatrix(matrix);
    body->GetGameObject().SetLayer(5);  // refilters
    Step();
    EXPECT_EQ(0, GetPhysics2DWorld()->GetContactCount());
}
}

namespace
{
// File statics carry each row's values, because the seam is a plain function pointer and cannot
// capture them.
bool s_HasRenderer = false;
Vector3f s_WorldExtents;
bool FakeRendererBounds(GameObject&, Vector3f& centre, Vector3f& extents, Vector3f& worldExtents)
{
    // Filled in even when the function returns false, so the row without a renderer shows that the
    // return value decides and not the numbers. The depth of 3 has no place in the 2D offset.
    centre = Vector3f(0.25f, -0.5f, 3);
    extents = Vector3f(1.5f, 0.75f, 2);
    worldExtents = s_WorldExtents;
    return s_HasRenderer;
}

TEST_F(ColliderTest, BoxAddedAtRunTimeFitsTheRendererBounds)
{
    struct Case
    {
        bool hasRenderer;
        Vector3f worldExtents;
        Vector2f size, offset;
    } cases[] = {
        {true, Vector3f(3, 1.5f, 0), Vector2f(3, 1.5f), Vector2f(0.25f, -0.5f)},
        {true, Vector3f(0, 0, 0), Vector2f(1, 1), Vector2f(0, 0)},  // nothing to fit
        {false, Vector3f(3, 1.5f, 0), Vector2f(1, 1), Vector2f(0, 0)},
    };
    // Installed before any box is made, as the bounds are asked for while the component is being
    // added.
    GetBoxCollider2DSeams().getRendererBounds = &FakeRendererBounds;
    for (const Case& c : cases)
    {
        s_HasRenderer = c.hasRenderer;
        s_WorldExtents = c.worldExtents;
        BoxCollider2D* box = MakeBox("sprite", Vector3f(0, 0, 0));
        EXPECT_EQ(c.size, box->GetSize());
        EXPECT_EQ(c.offset, box->GetOffset());
    }
    // Puts the default seams back; otherwise boxes added by later tests would still be fitted to
    // the fake bounds. The checks above are EXPECTs, which do not leave the test early, so this
    // line is reached.
    GetBoxCollider2DSeams() = BoxCollider2DSeams();
}
}

namespace
{
TEST_F(ColliderTest, FrozenXKeepsTheBodyOnItsLineAndItStillLandsOnTheGround)
{
    BoxCollider2D* floor = MakeBox("floor", Vector3f(0, 0, 0), Vector2f(20, 1));
    Rigidbody2D* body = MakeBody("body", Vector3f(2, 3, 0));
    AddComponent(body->GetGameObject(), kClassBoxCollider2D);
    // Set before the velocity, so the sideways 5 is never free to act. The body starts at y = 3,
    // and the 100 steps give it time to fall and settle.
    body->SetConstraints(Rigidbody2D::kFreezePositionX);
    body->SetVelocity(Vector2f(5, 0));
    for (int i = 0; i < 100; ++i)
        Step();
    const Vector3f position = body->GetGameObject().GetTransform().GetPosition();
    EXPECT_NEAR(2.0f, position.x, 0.01f);
    // Resting on the floor (top at 0.5; skins of 0.01 each).
    EXPECT_NEAR(1.02f, position.y, 0.02f);
    // A record for the pair shows that the body rests on the floor through a tracked contact, and
    // did not just happen to be at that height.
    EXPECT_NE(nullptr, GetCollisionListener2D()->FindRecord(floor, static_cast<Collider2D*>(
                           body->GetGameObject().QueryComponentExactClassID(kClassBoxCollider2D))));
}
}
