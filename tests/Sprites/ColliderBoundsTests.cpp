// The renderer bounds a box collider added at run time fits itself to. Apart
// from the draw tests: the transform hierarchy's header clashes with the
// device's.
#include <gtest/gtest.h>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transform/Transform.h"

TEST(SpriteRendererColliderBounds, ABoxFitsTheSpritesLocalBoxAndSeesItsWorldExtents)
{
    Vector3f centre, extents, worldExtents;
    // An object without a renderer gives false, the answer for nothing to fit to. The null ends
    // the list of component names.
    GameObject* bare = CreateGameObjectWithComponents("Bare", "Transform", nullptr);
    EXPECT_FALSE(GetRendererBoundsForCollider(*bare, centre, extents, worldExtents));

    Sprite* sprite =
        static_cast<Sprite*>(Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    sprite->SetRect(Rectf(0, 0, 200, 100));
    GameObject* go = CreateGameObjectWithComponents("Hero", "Transform", "SpriteRenderer", nullptr);
    go->QueryComponent<SpriteRenderer>()->SetSprite(sprite->GetInstanceID());
    go->GetTransform().SetLocalScale(Vector3f(2, 3, 1));
    ASSERT_TRUE(GetRendererBoundsForCollider(*go, centre, extents, worldExtents));
    // Centre and extents are in the sprite's own space and ignore the scale of (2, 3, 1). Only the
    // world extents carry it: twice the local x and three times the local y.
    const AABB local = sprite->GetBounds(Vector2f(0, 0), false, false);
    EXPECT_EQ(local.GetCenter(), centre);
    EXPECT_EQ(local.GetExtent(), extents);
    EXPECT_FLOAT_EQ(2 * extents.x, worldExtents.x);
    EXPECT_FLOAT_EQ(3 * extents.y, worldExtents.y);

    DestroyObjectHighLevel(go);
    DestroyObjectHighLevel(bare);
    // The sprite was produced by hand, so the test destroys it, after the renderer that refers to
    // it by ID is gone.
    Object::DestroySingleObject(sprite);
}
