// The fake world the collision tests use answers a batch of segments as the
// 3D physics module does: the same segments, with the radius the collision
// module sends, against box colliders in the physics scene and against the
// fake's boxes and ground in the same places.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"
#include "tests/ParticleSystem/ParticleCollisionFakeWorld.h"

namespace
{
BoxCollider* AddBoxCollider(std::vector<GameObject*>& objects, const Vector3f& center, const Vector3f& size)
{
    GameObject* go = CreateGameObjectWithComponents("Box", "Transform", "BoxCollider", nullptr);
    objects.push_back(go);
    go->GetTransform().SetPosition(center);
    BoxCollider* box = static_cast<BoxCollider*>(go->QueryComponentExactClassID(kClassBoxCollider));
    box->SetSize(size);
    return box;
}
} // namespace

TEST(ParticlePhysicsWorld, TheFakeWorldAnswersSegmentsAsThePhysicsModule)
{
    ASSERT_TRUE(IsPhysXLoaded());
    IRaycast* module = GetIRaycast();
    ASSERT_NE(module, nullptr);
    ReleasePhysicsScene();
    CreatePhysicsScene(false);
    PhysicsManager* physics =
        static_cast<PhysicsManager*>(Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
    physics->Reset();
    physics->AwakeFromLoad(0);
    std::vector<GameObject*> objects;
    // A 2 x 1.5 x 2 box standing in a wide ground whose top is y = 0.
    BoxCollider* box = AddBoxCollider(objects, Vector3f(0, -0.25f, 0), Vector3f(2, 1.5f, 2));
    BoxCollider* ground = AddBoxCollider(objects, Vector3f(0, -50, 0), Vector3f(200, 100, 200));

    // Each with the radius 0.25 in userData1, as the collision module sends it.
    const struct
    {
        Vector3f start, end;
    } kSegments[] = {
        {Vector3f(0, 2, 0), Vector3f(0, 0, 0)},           // onto the box's top
        {Vector3f(1.1f, 2, 0), Vector3f(1.1f, 0.2f, 0)},  // past its side, within the radius
        {Vector3f(3, 1, 0), Vector3f(3, 0.1f, 0)},         // short of the ground, within the radius
        {Vector3f(3, 1, 0), Vector3f(3, -1, 0)},           // onto the ground
        {Vector3f(-3, 0.2f, 0), Vector3f(0, 0.2f, 0)},    // into the box's side
        {Vector3f(0, 0, 0), Vector3f(0, -0.2f, 0)},       // from inside the box
    };
    std::vector<RaycastSegment> segments;
    const float radius = 0.25f;
    for (const auto& s : kSegments)
    {
        RaycastSegment segment{};
        segment.userData0 = uint32_t(segments.size());
        segment.start = s.start;
        segment.end = s.end;
        std::memcpy(&segment.userData1, &radius, sizeof(radius));
        segments.push_back(segment);
    }
    std::vector<RaycastSegmentHit> real(segments.size()), fake(segments.size());
    const int32_t realCount =
        module->BatchIntersect(segments.data(), segments.size(), real.data(), -1, true, 16, 0, false);
    int32_t fakeCount = 0;
    {
        ParticleCollisionFakeWorld world;
        world.groundCollider = world.groundTarget = ground->GetInstanceID();
        world.boxes.push_back({Vector3f(-1, -1, -1), Vector3f(1, 0.5f, 1), box->GetInstanceID(), box->GetInstanceID()});
        fakeCount = GetIRaycast()->BatchIntersect(segments.data(), segments.size(), fake.data(), -1, true, 16, 0, false);
    }
    EXPECT_EQ(GetIRaycast(), module);

    // The module's own answers first: rays, the radius unused.
    ASSERT_EQ(realCount, 3);
    const struct
    {
        int32_t segment;
        Vector3f point, normal;
        InstanceID collider;
    } kExpected[] = {
        {0, Vector3f(0, 0.5f, 0), Vector3f(0, 1, 0), box->GetInstanceID()},
        {3, Vector3f(3, 0, 0), Vector3f(0, 1, 0), ground->GetInstanceID()},
        {4, Vector3f(-1, 0.2f, 0), Vector3f(-1, 0, 0), box->GetInstanceID()},
    };
    ASSERT_EQ(fakeCount, realCount);
    for (int32_t h = 0; h < realCount; ++h)
    {
        for (const std::vector<RaycastSegmentHit>* hits : {&real, &fake})
        {
            const RaycastSegmentHit& hit = (*hits)[size_t(h)];
            const char* who = hits == &real ? "module" : "fake";
            EXPECT_EQ(hit.segment, kExpected[h].segment) << who << " hit " << h;
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(hit.point[k], kExpected[h].point[k], 1e-4f) << who << " hit " << h;
                EXPECT_NEAR(hit.normal[k], kExpected[h].normal[k], 1e-4f) << who << " hit " << h;
            }
            EXPECT_EQ(hit.colliderInstanceID, kExpected[h].collider) << who << " hit " << h;
            EXPECT_EQ(hit.bodyInstanceID, kExpected[h].collider) << who << " hit " << h;
        }
    }

    for (GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    Object::DestroySingleObject(physics);
    ReleasePhysicsScene();
    CreatePhysicsScene(false);
}
