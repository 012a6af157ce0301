/*
 * Follows renderers into and out of the scene and checks the node the scene holds for them.
 * Creating or enabling a renderer only queues it, and UpdateQueuedRenderers then adds it, so the
 * tests drain the queue before they look for a node. Leaving needs no drain, but while the scene
 * is locked the removal is kept until ApplyPendingRemovals. A handle can change when another
 * renderer leaves, so nodes are looked up anew through NodeOf or GetSceneHandle.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Renderer/RendererTestSupport.h"

namespace
{
class RendererSceneEntryTest : public RendererTest
{
};

TEST_F(RendererSceneEntryTest, ANewRendererEntersOnlyAtTheDrainAndLeavesWhenDisabledDeactivatedOrDestroyed)
{
    TestRenderer* renderer = MakeRenderer("R");
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_TRUE(renderer->IsQueuedForUpdate());
    UpdateQueuedRenderers(true);
    SceneNode node;
    // NodeOf also checks that the node points back to this renderer, which IsInScene alone need
    // not show.
    ASSERT_TRUE(NodeOf(*renderer, node));
    EXPECT_FALSE(renderer->IsQueuedForUpdate());

    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_EQ(0, Scene().GetNodeCount());
    renderer->SetEnabled(true);
    EXPECT_FALSE(renderer->IsInScene()) << "enabling queues; the drain adds";
    UpdateQueuedRenderers(true);
    EXPECT_TRUE(NodeOf(*renderer, node));

    GameObject& go = renderer->GetGameObject();
    go.Deactivate();
    EXPECT_EQ(0, Scene().GetNodeCount());
    go.Activate();
    UpdateQueuedRenderers(true);
    EXPECT_TRUE(NodeOf(*renderer, node));

    renderer->SetRenderable(false);
    EXPECT_EQ(0, Scene().GetNodeCount());
    renderer->SetRenderable(true);
    UpdateQueuedRenderers(true);
    ASSERT_EQ(1, Scene().GetNodeCount());

    // Only the component is destroyed here. Its game object stays in the fixture's list and goes
    // in TearDown.
    DestroyObjectHighLevel(renderer, false);
    EXPECT_EQ(0, Scene().GetNodeCount());
    UpdateQueuedRenderers(true);  // nothing dangling in the queue
    EXPECT_EQ(0, Scene().GetNodeCount());
}

TEST_F(RendererSceneEntryTest, ARendererQueuedDuringADrainWaitsForTheNextMergingDrain)
{
    TestRenderer* first = MakeRenderer("First");
    TestRenderer* late = MakeRenderer("Late");
    UpdateQueuedRenderers(true);
    ASSERT_TRUE(first->IsInScene() && late->IsInScene());
    // Taken after the first drain, so the checks below compare with this count and not with zero.
    const int lateUpdates = late->updates;

    // The hook makes the first renderer queue the other at the end of its own refresh, while the
    // drain is still running.
    first->queueDuringUpdate = late;
    first->SetQueuedForUpdate(true);
    UpdateQueuedRenderers(true);
    // Unhooked, so that a later refresh of the first renderer cannot queue the other again and
    // spoil the count.
    first->queueDuringUpdate = nullptr;
    EXPECT_EQ(lateUpdates, late->updates) << "not refreshed by the drain it was queued in";
    UpdateQueuedRenderers(false);
    EXPECT_EQ(lateUpdates, late->updates) << "a drain without merging leaves the deferred list";
    UpdateQueuedRenderers(true);
    EXPECT_EQ(lateUpdates + 1, late->updates);
    UpdateQueuedRenderers(true);
    EXPECT_EQ(lateUpdates + 1, late->updates) << "refreshed once";
}

TEST_F(RendererSceneEntryTest, TheNodeGetsTheWorldBoundsAndFollowsTransformAndLayerChanges)
{
    TestRenderer* renderer = MakeRenderer("R");
    Transform& transform = renderer->GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(10, 0, 0));
    UpdateQueuedRenderers(true);
    SceneNode node;
    ASSERT_TRUE(NodeOf(*renderer, node));
    const AABB& bounds = Scene().GetBounds()[renderer->GetSceneHandle()];
    // The local box is centred on the origin with extent (1, 2, 3). Moved by 10 along x it keeps
    // its extent, so the centre is at 10 and the y extent is 2.
    EXPECT_FLOAT_EQ(10.0f, bounds.GetCenter().x);
    EXPECT_FLOAT_EQ(2.0f, bounds.GetExtent().y);

    transform.SetPosition(Vector3f(0, 5, 0));
    EXPECT_EQ(1, Scene().GetNodes()[renderer->GetSceneHandle()].boundsDirty) << "the scene learns of the move";
    // The move has flagged the node; the test queues the renderer itself so that the next drain
    // refreshes it and the check reads the new box.
    renderer->SetQueuedForUpdate(true);
    UpdateQueuedRenderers(true);
    EXPECT_FLOAT_EQ(5.0f, Scene().GetBounds()[renderer->GetSceneHandle()].GetCenter().y);

    renderer->GetGameObject().SetLayer(7);
    // No drain comes between, so the layer change reaches the node directly. The node is fetched
    // again because NodeOf hands out a copy.
    ASSERT_TRUE(NodeOf(*renderer, node));
    EXPECT_EQ(7, node.layer);
}

TEST_F(RendererSceneEntryTest, ADisabledVisibleRendererBecomesInvisibleOnce)
{
    TestRenderer* renderer = MakeRenderer("R");
    UpdateQueuedRenderers(true);
    struct Events
    {
        int invisible = 0;
        // A static function with a user pointer, so the counter to raise comes in as self.
        static void Count(void* self, Object*, int32_t kind)
        {
            if (kind == kBecameInvisibleEvent)
                ++static_cast<Events*>(self)->invisible;
        }
    } events;
    renderer->AddEvent(&Events::Count, &events);
    renderer->BecameVisible();
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsVisibleInScene());
    EXPECT_EQ(2, events.invisible) << "once becoming invisible, once leaving the scene";
    // The counter is a local, so the callback has to go before the test returns; TearDown destroys
    // the renderer later, when the pointer would be dead.
    renderer->RemoveEvent(&Events::Count, &events);
}

// The pooling pattern: a renderer switches its own game object off when it
// becomes invisible (its removal waits, the scene being locked), and a
// script destroys another renderer before the next camera renders. Switched
// on again, the pooled renderer enters the scene once more with a node of
// its own, and its later destruction leaves the other renderers' nodes.
TEST_F(RendererSceneEntryTest, ARendererThatLeftInItsInvisibleCallEntersAgainWhenSwitchedOn)
{
    // By handle after the drain: 0 is destroyed, 2 (the last) is pooled.
    TestRenderer* byHandle[3] = {};
    for (const char* name : {"A", "B", "C"})
        MakeRenderer(name);
    UpdateQueuedRenderers(true);
    ASSERT_EQ(3, Scene().GetNodeCount());
    // The renderers are taken by handle and not by creation order, as the test depends on which
    // node is first and which is last.
    for (int32_t handle = 0; handle < 3; ++handle)
        byHandle[handle] = static_cast<TestRenderer*>(static_cast<Renderer*>(Scene().GetNodes()[handle].renderer));
    TestRenderer* first = byHandle[0];
    TestRenderer* kept = byHandle[1];
    TestRenderer* pooled = byHandle[2];
    struct Pool
    {
        // Deactivates the object from inside the scene's own notification, when its node cannot
        // leave yet and is put down as a pending removal.
        static void OnEvent(void*, Object* object, int32_t kind)
        {
            if (kind == kBecameInvisibleEvent)
                static_cast<Renderer*>(object)->GetGameObject().Deactivate();
        }
    };
    pooled->AddEvent(&Pool::OnEvent, nullptr);

    // Seen in one frame, out of view in the next; told so at the start of
    // the frame after.
    std::vector<int32_t> all = {0, 1, 2};
    CullingOutput output;
    // The list points into the vector, which must stay alive while the output is in use.
    output.visible[kDynamicNodeList] = CullingIndexList{all.data(), 3, 3};
    Scene().NotifyBecameInvisible();
    Scene().NotifyBecameVisible(output);
    // All three were seen in the frame just ended, so this call reports nothing yet; the next one
    // finds them unseen and sends the event.
    Scene().NotifyBecameInvisible();
    Scene().NotifyBecameInvisible();
    // Unhooked before the renderer is switched on and destroyed below, so that a later event
    // cannot deactivate its object again.
    pooled->RemoveEvent(&Pool::OnEvent, nullptr);
    EXPECT_FALSE(pooled->IsInScene());
    EXPECT_EQ(1, Scene().GetPendingRemovalCount());

    // A script's Update: the first renderer is destroyed, moving the node
    // that waits for removal.
    GameObject* firstObject = &first->GetGameObject();
    // TearDown destroys whatever is still in the list, so an object the test destroys must be
    // taken out first.
    objects.erase(std::find(objects.begin(), objects.end(), firstObject));
    // Removing handle 0 moves the last node, the pooled one at handle 2, into its place. The
    // pending removal has to follow it there, or applying it would use a stale handle.
    DestroyObjectHighLevel(firstObject, false);
    EXPECT_FALSE(pooled->IsInScene());

    Scene().ApplyPendingRemovals();
    pooled->GetGameObject().Activate();
    UpdateQueuedRenderers(true);
    SceneNode node;
    EXPECT_TRUE(NodeOf(*pooled, node)) << "switched on again, it has a node of its own";
    EXPECT_TRUE(NodeOf(*kept, node));
    // Three nodes less the destroyed one and the pending one leave 1; the drain adds the pooled
    // renderer again and makes it 2.
    EXPECT_EQ(2, Scene().GetNodeCount());

    GameObject* pooledObject = &pooled->GetGameObject();
    objects.erase(std::find(objects.begin(), objects.end(), pooledObject));
    DestroyObjectHighLevel(pooledObject, false);
    EXPECT_TRUE(NodeOf(*kept, node)) << "the pooled renderer's destruction took another node";
    EXPECT_EQ(1, Scene().GetNodeCount());
}

TEST_F(RendererSceneEntryTest, SortingKeys)
{
    struct Case
    {
        int16_t layer, order;
        uint32_t key;
    } cases[] = {{0, 0, 0x80008000u}, {0, -32768, 0x80000000u}, {0, 32767, 0x8000FFFFu}, {-1, 0, 0x7FFF8000u}};
    // Each half of a key is the signed value plus 32768, layer in the upper 16 bits and order in
    // the lower, so comparing keys as unsigned numbers sorts by layer first and then by order.
    // Layer -1 with order 0 gives 0x7FFF and 0x8000, which lies below every key of layer 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.key, Renderer::ComputeSortingKey(c.layer, c.order)) << c.layer << " " << c.order;

    TestRenderer* renderer = MakeRenderer("R");
    EXPECT_EQ(0x80008000u, renderer->GetSortingKey());
    renderer->SetSortingOrder(-32768);
    EXPECT_EQ(0x80000000u, renderer->GetSortingKey());
}
}
