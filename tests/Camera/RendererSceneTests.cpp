#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/RendererScene.h"
#include "tests/Camera/SceneTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// A fresh scene with n renderers added in order (handle i = renderer i).
class RendererSceneTest : public ::testing::Test
{
protected:
    void AddRenderers(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            renderers.push_back(std::make_unique<TestSceneRenderer>(
                AABB(Vector3f(float(i), 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), i));
            const int32_t handle = scene.AddRenderer(renderers.back().get());
            ASSERT_EQ(i, handle);
            renderers.back()->SetSceneHandle(handle);
        }
    }
    // Marks the given dynamic handles visible as a culling pass would.
    void CullVisible(std::vector<int32_t> handles)
    {
        CullingOutput output;
        output.visible[kDynamicNodeList] = CullingIndexList{handles.data(), int32_t(handles.size()),
                                                            int32_t(handles.size())};
        scene.NotifyBecameVisible(output);
    }

    RendererScene scene;
    std::vector<std::unique_ptr<TestSceneRenderer>> renderers;
};
}

TEST_F(RendererSceneTest, AddingTakesBoundsAndLayerAndAllNodesAreDynamic)
{
    AddRenderers(3);
    EXPECT_EQ(3, scene.GetNodeCount());
    EXPECT_EQ(0, scene.GetStaticNodeCount());
    EXPECT_EQ(3, scene.GetDynamicNodeCount());
    EXPECT_EQ(2.0f, scene.GetDynamicBounds()[2].m_Center.x);
    EXPECT_EQ(2, scene.GetDynamicNodes()[2].layer);
    EXPECT_EQ(renderers[1].get(), scene.GetDynamicNodes()[1].renderer);
    EXPECT_EQ(-1, scene.GetDynamicNodes()[1].occlusionIndex);
}

TEST_F(RendererSceneTest, RemovalSwapsTheLastNodeIntoTheHole)
{
    struct Case
    {
        int32_t removed;
        int32_t movedRenderer;  // -1: nothing moves
    };
    for (const Case& c : {Case{3, 4}, Case{4, -1}, Case{0, 4}})
    {
        SCOPED_TRACE(c.removed);
        renderers.clear();
        while (scene.GetNodeCount() > 0)
            scene.RemoveRenderer(scene.GetNodeCount() - 1);
        AddRenderers(5);
        EXPECT_EQ(renderers[c.removed].get(), scene.RemoveRenderer(c.removed));
        EXPECT_EQ(4, scene.GetNodeCount());
        if (c.movedRenderer >= 0)
        {
            EXPECT_EQ(c.removed, renderers[c.movedRenderer]->GetSceneHandle());
            EXPECT_EQ(renderers[c.movedRenderer].get(), scene.GetNodes()[c.removed].renderer);
            EXPECT_EQ(float(c.movedRenderer), scene.GetBounds()[c.removed].m_Center.x);
        }
        for (int32_t i = 0; i < 5; ++i)
        {
            if (i != c.removed && i != c.movedRenderer)
            {
                EXPECT_EQ(i, renderers[i]->GetSceneHandle());
            }
        }
    }
}

TEST_F(RendererSceneTest, InvalidHandlesLogAndChangeNothing)
{
    AddRenderers(5);
    for (int32_t handle : {-1, 5})
    {
        LogCapture log;
        EXPECT_EQ(nullptr, scene.RemoveRenderer(handle));
        EXPECT_TRUE(log.Contains("Invalid SceneHandle"));
        EXPECT_EQ(5, scene.GetNodeCount());
    }
}

TEST_F(RendererSceneTest, PendingRemovalsApplyHighestFirst)
{
    AddRenderers(9);
    scene.SetRemovalLock(true);
    EXPECT_EQ(-1, scene.AddRenderer(renderers[0].get()));
    EXPECT_EQ(renderers[2].get(), scene.RemoveRenderer(2));
    EXPECT_EQ(renderers[7].get(), scene.RemoveRenderer(7));
    EXPECT_EQ(renderers[7].get(), scene.RemoveRenderer(7));  // queued once
    EXPECT_EQ(9, scene.GetNodeCount());
    EXPECT_EQ(1, scene.GetNodes()[2].pendingRemoval);
    scene.SetRemovalLock(false);
    scene.ApplyPendingRemovals();

    // 7 first: 8 moves into 7; then 2: the new last (8, now at 7) moves into 2.
    ASSERT_EQ(7, scene.GetNodeCount());
    EXPECT_EQ(renderers[8].get(), scene.GetNodes()[2].renderer);
    EXPECT_EQ(2, renderers[8]->GetSceneHandle());
    for (int32_t i = 0; i < scene.GetNodeCount(); ++i)
    {
        EXPECT_NE(renderers[2].get(), scene.GetNodes()[i].renderer);
        EXPECT_NE(renderers[7].get(), scene.GetNodes()[i].renderer);
        EXPECT_EQ(0, scene.GetNodes()[i].pendingRemoval);
    }
    EXPECT_EQ(0, scene.GetPendingRemovalCount());
}

TEST_F(RendererSceneTest, QueuedRemovalFollowsANodeMovedByAnUnlockedRemoval)
{
    AddRenderers(5);
    scene.SetRemovalLock(true);
    scene.RemoveRenderer(4);
    scene.SetRemovalLock(false);
    scene.RemoveRenderer(1);  // moves pending node 4 into slot 1
    scene.ApplyPendingRemovals();
    ASSERT_EQ(3, scene.GetNodeCount());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NE(renderers[4].get(), scene.GetNodes()[i].renderer);
}

TEST_F(RendererSceneTest, RendererDestroyedWhileBecomingVisibleStaysUntilApplied)
{
    AddRenderers(4);
    TestSceneRenderer* doomed = renderers[1].release();
    doomed->onBecameVisible = [this](TestSceneRenderer& self) {
        scene.RemoveRenderer(self.GetSceneHandle());
        delete &self;  // nothing may touch it again
    };
    CullVisible({0, 1, 2});
    EXPECT_EQ(4, scene.GetNodeCount());
    EXPECT_EQ(1, scene.GetNodes()[1].pendingRemoval);

    // Culling skips it, and so do the notification passes (ASan would tell).
    SceneCullingParameters parameters;
    EXPECT_FALSE(IsNodeCullable(scene.GetNodes()[1], parameters));
    EXPECT_TRUE(IsNodeCullable(scene.GetNodes()[0], parameters));
    scene.NotifyBecameInvisible();
    CullVisible({});
    scene.NotifyBecameInvisible();

    scene.ApplyPendingRemovals();
    ASSERT_EQ(3, scene.GetNodeCount());
    EXPECT_EQ(renderers[3].get(), scene.GetNodes()[1].renderer);
    EXPECT_EQ(1, renderers[3]->GetSceneHandle());
}

TEST_F(RendererSceneTest, VisibilityNotificationsFollowFrames)
{
    AddRenderers(3);
    TestSceneRenderer& steady = *renderers[0];
    TestSceneRenderer& once = *renderers[1];
    TestSceneRenderer& never = *renderers[2];

    // Frame 1: both visible; culled twice in the frame (camera and shadows).
    scene.NotifyBecameInvisible();
    CullVisible({0, 1});
    CullVisible({0, 1});
    EXPECT_EQ(1, steady.becameVisible);
    EXPECT_EQ(1, once.becameVisible);
    // Frame 2: only steady.
    scene.NotifyBecameInvisible();
    CullVisible({0});
    EXPECT_EQ(0, once.becameInvisible);
    // Frame 3: once hears it is invisible at the start.
    scene.NotifyBecameInvisible();
    EXPECT_EQ(1, once.becameInvisible);
    CullVisible({0});
    scene.NotifyBecameInvisible();

    EXPECT_EQ(1, steady.becameVisible);
    EXPECT_EQ(0, steady.becameInvisible);
    EXPECT_EQ(1, once.becameInvisible);
    EXPECT_EQ(0, never.becameVisible + never.becameInvisible);
}

TEST_F(RendererSceneTest, DirtyBoundsAreRecomputedOnceAndFollowMovedNodes)
{
    AddRenderers(3);
    const int updatesBefore = renderers[2]->updates;
    renderers[2]->MoveTo(AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)));
    scene.SetRendererDirty(2);
    scene.SetRendererDirty(2);
    scene.RemoveRenderer(0);  // node 2 moves to 0 still dirty
    scene.FlushDirtyBounds();
    EXPECT_EQ(updatesBefore + 1, renderers[2]->updates);
    EXPECT_EQ(10.0f, scene.GetBounds()[0].m_Center.x);
    EXPECT_EQ(0, scene.GetNodes()[0].boundsDirty);
}

// A renderer removed while the lock is held (from its own visibility call)
// leaves a node waiting for removal; a removal made later outside the lock
// (a script's Update) may move that node. The renderer behind it is gone or
// no longer in the scene, so the move must not tell it a handle.
TEST_F(RendererSceneTest, ANodeWaitingForRemovalMovesWithoutTellingItsRenderer)
{
    for (const bool destroyed : {false, true})
    {
        SCOPED_TRACE(destroyed ? "destroyed" : "disabled");
        renderers.clear();
        while (scene.GetNodeCount() > 0)
            scene.RemoveRenderer(scene.GetNodeCount() - 1);
        AddRenderers(4);
        TestSceneRenderer* leaving = renderers[3].get();
        scene.SetRemovalLock(true);
        scene.RemoveRenderer(3);
        leaving->SetSceneHandle(-1);
        scene.SetRemovalLock(false);
        if (destroyed)
            delete renderers[3].release();

        scene.RemoveRenderer(1);  // the waiting node 3 moves into slot 1
        ASSERT_EQ(3, scene.GetNodeCount());
        EXPECT_EQ(1, scene.GetNodes()[1].pendingRemoval);
        if (!destroyed)
        {
            EXPECT_EQ(-1, leaving->GetSceneHandle()) << "a left renderer got a handle back";
        }

        scene.ApplyPendingRemovals();
        ASSERT_EQ(2, scene.GetNodeCount());
        EXPECT_EQ(renderers[0].get(), scene.GetNodes()[0].renderer);
        EXPECT_EQ(renderers[2].get(), scene.GetNodes()[1].renderer);
        EXPECT_EQ(0, renderers[0]->GetSceneHandle());
        EXPECT_EQ(1, renderers[2]->GetSceneHandle());
        if (!destroyed)
        {
            EXPECT_EQ(-1, leaving->GetSceneHandle());
        }
    }
}

// A node moved by a removal between the frame's became-invisible pass and
// the next cull keeps "visible last frame": in view it is not told it
// became visible again, out of view it is told it became invisible.
TEST_F(RendererSceneTest, AMovedNodeKeepsItsVisibilityOfLastFrame)
{
    for (const bool stillInView : {true, false})
    {
        SCOPED_TRACE(stillInView ? "in view" : "out of view");
        renderers.clear();
        while (scene.GetNodeCount() > 0)
            scene.RemoveRenderer(scene.GetNodeCount() - 1);
        AddRenderers(3);
        TestSceneRenderer& moved = *renderers[2];
        scene.NotifyBecameInvisible();
        CullVisible({0, 1, 2});
        ASSERT_EQ(1, moved.becameVisible);

        scene.NotifyBecameInvisible();
        scene.RemoveRenderer(0);  // renderer 2 moves into slot 0
        ASSERT_EQ(0, moved.GetSceneHandle());
        CullVisible(stillInView ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{1});
        scene.NotifyBecameInvisible();

        EXPECT_EQ(1, moved.becameVisible);
        EXPECT_EQ(stillInView ? 0 : 1, moved.becameInvisible);
        EXPECT_EQ(stillInView, moved.IsVisibleInScene());
    }
}
