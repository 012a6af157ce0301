// Box colliders on static actors and on bodies, their flags, poses, sizes
// and stored forms; the scene's filter shader.

#include <cfloat>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "tests/Physics/PhysicsSceneFixture.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// Puts box colliders on static objects and on bodies in a live PhysX scene, and checks the shapes,
// actors, poses and mass that result. The helpers build an object and add a box to it; the tests
// then change the collider, its transform or its body and read the outcome back through the shape,
// in some cases after stepping the simulation. The scene, the manager and the body helpers come
// from the base fixture, so each test starts by building its own objects. The filter shader is
// called directly with hand-made filter words and needs no scene. The last test reads an older
// stored layout into a current collider.
class ColliderTest : public PhysicsSceneTest
{
protected:
    static BoxCollider* AddBox(GameObject& go, const Vector3f& size = Vector3f(1, 1, 1), bool trigger = false)
    {
        // The component is added first, so size and trigger flag are applied to a collider that is
        // already on its object.
        BoxCollider* box = static_cast<BoxCollider*>(AddComponent(go, kClassBoxCollider));
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }
    static GameObject& MakeObject(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        // The parent is set before the position, which is a world position. A child placed at x =
        // 12 under a parent at x = 10 therefore really stands at 12, whatever the parent's scale,
        // and keeping the world pose leaves its world size at 1.
        if (parent != nullptr)
            go->GetTransform().SetParent(parent, Transform::kWorldPositionStays);
        go->GetTransform().SetPosition(position);
        return *go;
    }
    static PxVec3 HalfExtents(const Collider& collider)
    {
        PxBoxGeometry box;
        // The collider must have a shape here, since the pointer is used unchecked; a disabled
        // collider has none. The call returns false for a shape that is not a box, which fails the
        // test instead of comparing unset extents.
        EXPECT_TRUE(collider.GetShape()->getBoxGeometry(box));
        return box.halfExtents;
    }
};
}

TEST_F(ColliderTest, StaticColliderMakesOneActorThatFollowsItsTransform)
{
    GameObject& go = MakeObject("wall", Vector3f(1, 2, 3));
    BoxCollider* box = AddBox(go);
    PxShape* shape = box->GetShape();
    ASSERT_NE(shape, nullptr);
    // The shape leads back to its collider, while the static actor carries no user data because no
    // body owns it.
    EXPECT_EQ(shape->userData, box);
    EXPECT_EQ(shape->getActor()->getConcreteType(), PxConcreteType::eRIGID_STATIC);
    EXPECT_EQ(shape->getActor()->userData, nullptr);
    EXPECT_EQ(box->GetRigidbody(), nullptr);
    EXPECT_EQ(GetPhysXScene()->getNbActors(PxActorTypeSelectionFlags(uint16_t(PxActorTypeSelectionFlag::eRIGID_STATIC))), 1u);
    // No simulation step runs between the move and the checks, so the new pose has to reach the
    // actor without one.
    go.GetTransform().SetPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(box->GetShape(), shape) << "moved, never re-created";
    EXPECT_EQ(shape->getActor()->getGlobalPose().p, PxVec3(5, 0, 0));
    const AABB bounds = box->GetBounds();
    EXPECT_EQ(bounds.GetCenter(), Vector3f(5, 0, 0));
    EXPECT_EQ(bounds.GetExtent(), Vector3f(0.5f, 0.5f, 0.5f));
    box->SetEnabled(false);
    // Disabling takes the shape away and the static actor with it, so the pointer kept in shape
    // must not be used from here on.
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_EQ(GetPhysXScene()->getNbActors(PxActorTypeSelectionFlags(uint16_t(PxActorTypeSelectionFlag::eRIGID_STATIC))), 0u);
}

TEST_F(ColliderTest, HalfExtentsFollowTheLossyScaleWithAFloor)
{
    GameObject& go = MakeObject("scaled", Vector3f(0, 0, 0));
    go.GetTransform().SetLocalScale(Vector3f(-2, 1, 3));
    BoxCollider* box = AddBox(go, Vector3f(1, 4, 0));
    // Each half extent is |scale| * size / 2: x gives 2 * 1 / 2 = 1 and y gives 1 * 4 / 2 = 2. The
    // zero size in z is raised to FLT_EPSILON, because PhysX accepts only box extents above zero.
    EXPECT_EQ(HalfExtents(*box), PxVec3(1.0f, 2.0f, FLT_EPSILON));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sizes that are not finite fall to the same floor, each axis on its own: z is still 3 * 2 / 2
    // = 3.
    box->SetSize(Vector3f(nan, INFINITY, 2));
    EXPECT_EQ(HalfExtents(*box), PxVec3(FLT_EPSILON, FLT_EPSILON, 3.0f));
    // Only the transform changes here, so a change of scale alone must rebuild the geometry: z
    // becomes 1 * 2 / 2 = 1.
    go.GetTransform().SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(HalfExtents(*box), PxVec3(FLT_EPSILON, FLT_EPSILON, 1.0f));
}

TEST_F(ColliderTest, ABodyAddedAboveTakesTheShapeRelativeToItselfWithoutItsScale)
{
    GameObject& parent = MakeObject("parent", Vector3f(10, 0, 0));
    parent.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    GameObject& child = MakeObject("child", Vector3f(12, 1, 0), &parent.GetTransform());
    BoxCollider* box = AddBox(child);
    ASSERT_EQ(box->GetRigidbody(), nullptr);
    Rigidbody* body = static_cast<Rigidbody*>(AddComponent(parent, kClassRigidbody));
    body->SetUseGravity(false);
    MessageData none;
    // The message goes to the parent and everything below it, so the child's collider can leave
    // its own static actor and attach to the body above.
    parent.GetTransform().BroadcastMessage(kForceRecreateCollider, none);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetRigidbody(), body);
    EXPECT_EQ(box->GetShape()->getActor(), body->GetActor());
    const PxTransform local = box->GetShape()->getLocalPose();
    // The offset is 12 - 10 = 2 and 1 - 0 = 1 in world units. Dividing by the parent's scale of 2
    // would give 1 and 0.5, which is wrong because PhysX actors have no scale.
    EXPECT_NEAR(local.p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(local.p.y, 1.0f, 1e-5f);
    EXPECT_EQ(HalfExtents(*box), PxVec3(0.5f)) << "the child keeps its world size";
    EXPECT_EQ(GetPhysXScene()->getNbActors(PxActorTypeSelectionFlags(uint16_t(PxActorTypeSelectionFlag::eRIGID_STATIC))), 0u);
    // The body's mass follows the shape: its centre of mass is the box's.
    EXPECT_NEAR(body->GetActor()->getCMassLocalPose().p.x, 2.0f, 1e-4f);
}

TEST_F(ColliderTest, TriggerAndSolidShapeFlags)
{
    GameObject& zone = MakeObject("zone", Vector3f(0, 0, 0));
    BoxCollider* trigger = AddBox(zone, Vector3f(1, 1, 1), true);
    const PxShapeFlags flags = trigger->GetShape()->getFlags();
    EXPECT_TRUE(flags.isSet(PxShapeFlag::eTRIGGER_SHAPE));
    EXPECT_TRUE(flags.isSet(PxShapeFlag::eSCENE_QUERY_SHAPE));
    EXPECT_FALSE(flags.isSet(PxShapeFlag::eSIMULATION_SHAPE));
    Rigidbody* body = MakeBody("solid", Vector3f(5, 0, 0));
    BoxCollider* solid = AddBox(body->GetGameObject());
    EXPECT_TRUE(solid->GetShape()->getFlags().isSet(PxShapeFlag::eSIMULATION_SHAPE));
    EXPECT_FALSE(solid->GetShape()->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE));
    // PhysX does not allow the simulation and trigger flags on one shape together, so the switch
    // has to clear one before it sets the other.
    solid->SetIsTrigger(true);
    EXPECT_FALSE(solid->GetShape()->getFlags().isSet(PxShapeFlag::eSIMULATION_SHAPE));
    // Trigger shapes only: the body keeps unit inertia at its origin.
    EXPECT_EQ(body->GetActor()->getMassSpaceInertiaTensor(), PxVec3(1.0f));
    const PxFilterData data = solid->GetShape()->getSimulationFilterData();
    // word2 is 2 for a shape on a body and 1 for a shape on a static actor; the filter shader
    // cases below use the same values.
    EXPECT_EQ(data.word2, 2u);
    EXPECT_EQ(trigger->GetShape()->getSimulationFilterData().word2, 1u);
    // word1 and word3 are needed together to get from filter data back to the collider.
    EXPECT_EQ(GetColliderFromFilterData(data.word1, data.word3), solid);
}

TEST_F(ColliderTest, CenterMovesTheLocalPoseAndTheMassOrTheStaticActor)
{
    Rigidbody* body = MakeBody("body", Vector3f(0, 0, 0));
    body->SetUseGravity(false);
    BoxCollider* onBody = AddBox(body->GetGameObject());
    // Moving the centre must also refresh the body's mass: with one box, the centre of mass lies
    // at the box's centre, y = 3.
    onBody->SetCenter(Vector3f(0, 3, 0));
    EXPECT_NEAR(onBody->GetShape()->getLocalPose().p.y, 3.0f, 1e-5f);
    EXPECT_NEAR(body->GetActor()->getCMassLocalPose().p.y, 3.0f, 1e-5f);
    GameObject& wall = MakeObject("wall", Vector3f(20, 0, 0));
    BoxCollider* alone = AddBox(wall);
    alone->SetCenter(Vector3f(1, 0, 0));
    // Without a body the centre offset goes into the actor's own pose: 20 + 1 = 21.
    EXPECT_NEAR(alone->GetShape()->getActor()->getGlobalPose().p.x, 21.0f, 1e-5f);
    // Without a renderer a fitted box is the unit box.
    alone->FitToRendererBounds();
    EXPECT_EQ(alone->GetSize(), Vector3f(1, 1, 1));
    EXPECT_EQ(alone->GetCenter(), Vector3f(0, 0, 0));
}

TEST_F(ColliderTest, BoxFallsOntoStaticBoxAndRests)
{
    AddBox(MakeObject("floor", Vector3f(0, -0.5f, 0)), Vector3f(20, 1, 20));
    Rigidbody* body = MakeBody("box", Vector3f(0, 3, 0));
    AddBox(body->GetGameObject());
    Step(150);
    // The floor's top is at -0.5 + 0.5 = 0, so a unit box at rest has its centre at 0.5.
    EXPECT_NEAR(TransformOf(*body).GetPosition().y, 0.5f, 0.05f);
}

TEST_F(ColliderTest, LayersWhoseBitIsClearAndBodiesWithoutDetectionFallThrough)
{
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    // The matrix has one row of 32 bits per layer. The bit is cleared in both rows, so layers 8
    // and 9 ignore each other whichever is looked up first.
    matrix[8] &= ~(1u << 9);
    matrix[9] &= ~(1u << 8);
    m_Manager->SetLayerCollisionMatrix(matrix);
    GameObject& floor = MakeObject("floor", Vector3f(0, -0.5f, 0));
    floor.SetLayer(8);
    AddBox(floor, Vector3f(40, 1, 40));
    Rigidbody* ghost = MakeBody("ghost", Vector3f(0, 2, 0));
    ghost->GetGameObject().SetLayer(9);
    AddBox(ghost->GetGameObject());
    Rigidbody* blind = MakeBody("blind", Vector3f(5, 2, 0));
    AddBox(blind->GetGameObject());
    blind->SetDetectCollisions(false);
    // Turning detection off leaves the shapes on the actor; the pair is dropped by filtering
    // instead.
    EXPECT_NE(blind->GetActor()->getNbShapes(), 0u);
    Rigidbody* solid = MakeBody("solid", Vector3f(-5, 2, 0));
    AddBox(solid->GetGameObject());
    Step(100);
    // The floor reaches from y = -1 to 0, so a centre below -2 means the box has passed right
    // through it. The third body shows that the same floor still holds others.
    EXPECT_LT(TransformOf(*ghost).GetPosition().y, -2.0f);
    EXPECT_LT(TransformOf(*blind).GetPosition().y, -2.0f);
    EXPECT_NEAR(TransformOf(*solid).GetPosition().y, 0.5f, 0.05f);
}

TEST(PhysicsFilterShader, DecidesPairsByLayersTriggersAndDetectionModes)
{
    const PxFilterObjectAttributes solid = PxFilterObjectType::eRIGID_DYNAMIC;
    const PxFilterObjectAttributes trigger =
        PxFilterObjectAttributes(PxFilterObjectType::eRIGID_STATIC) | PxFilterObjectAttributes(PxFilterObjectFlag::eTRIGGER);
    const struct
    {
        PxFilterObjectAttributes a0, a1;
        // Report bits sit eight places up in word0: 0x21C00 >> 8 is the 0x21C expected in the pair
        // flags. word1 and word3 are passed as 0 in every case.
        uint32_t word0a, word2a, word0b, word2b;
        bool suppressed;
        uint16_t flags;
    } cases[] = {
        // Two solids, no report bits: solved, unreported.
        {solid, solid, 0, 2, 0, 2, false, PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT},
        // A trigger pair: found and lost only.
        {trigger, solid, 0, 1, 0, 2, false, PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST},
        // Report bits of one side reach the pair.
        {solid, solid, 0x21C00, 2, 0, 2, false, 0x21C | PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT},
        // Collisions off on either side: suppressed.
        {solid, solid, 0, 2 | 0x10, 0, 2, true, 0},
        {solid, solid, 0, 2, 0, 1 | 0x10, true, 0},
        // Continuous (4) against a static shape (1): continuous contacts;
        // against a dynamic one (2) none; continuous dynamic (12) both.
        {solid, solid, 0, 4 | 2, 0, 1, false,
         PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT | PxPairFlag::eDETECT_CCD_CONTACT},
        {solid, solid, 0, 4 | 2, 0, 2, false, PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT},
        {solid, solid, 0, 12 | 2, 0, 2, false,
         PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT | PxPairFlag::eDETECT_CCD_CONTACT},
    };
    for (const auto& c : cases)
    {
        PxPairFlags flags;
        const PxFilterFlags result = PhysicsFilterShader(c.a0, PxFilterData(c.word0a, 0, c.word2a, 0), c.a1,
                                                         PxFilterData(c.word0b, 0, c.word2b, 0), flags, nullptr, 0);
        EXPECT_EQ((uint16_t(result) & PxFilterFlag::eSUPPRESS) != 0, c.suppressed) << c.word2a << " " << c.word2b;
        if (!c.suppressed)
        {
            // The pair flags of a suppressed pair are not compared, since PhysX does not process
            // that pair; the 0 in those rows is only a filler.
            EXPECT_EQ(uint16_t(flags), c.flags) << c.word0a << " " << c.word2a << " " << c.word2b;
        }
    }
}

namespace
{
// Writes the version 1 layout, which held half sizes under m_Extents. The version number stored
// with the data is how a reader can tell it from the current layout.
struct BoxColliderV1
{
    Vector3f m_Extents = Vector3f(0.5f, 1.0f, 2.0f);
    static const char* GetTypeString() { return "BoxCollider"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Extents, "m_Extents");
    }
};
}

TEST_F(ColliderTest, VersionOneExtentsReadAsTwiceTheSize)
{
    BoxColliderV1 stored;
    ManagerHandle<BoxCollider> box;
    box->Reset();
    ReadOlderLayout(stored, *box);
    // (0.5, 1, 2) doubled is (1, 2, 4); three different values would also expose swapped axes.
    EXPECT_EQ(box->GetSize(), Vector3f(1, 2, 4));
}
