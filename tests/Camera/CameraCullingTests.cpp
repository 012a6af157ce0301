/*
 * Runs whole culls through Camera::Cull and StandaloneCull and checks the resulting output: the
 * visible renderers, their copied transform data, the lists per renderer kind and the
 * "OnWillRenderObject" list. Global callbacks and renderer notices are used both to record what
 * the cull reports and to interfere with it halfway, by culling again, removing renderers or
 * destroying the camera. The recorders write to file-wide variables, so a test resets those it
 * relies on before it culls. Other tests check the culling parameters and frustum planes directly,
 * without renderers.
 */
#include <cmath>
#include <functional>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/Camera/CullingTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The callback list is given a plain function, which cannot capture anything. The forwarding
// function below calls whatever a test stores here, so a test's lambda can reach its local
// variables.
std::function<void()> s_AfterSceneCulling;
void AfterSceneCulling(const void*, const void*)
{
    if (s_AfterSceneCulling)
        s_AfterSceneCulling();
}

int s_KindCalls = 0;
int32_t s_KindCount = 0;
Camera* s_KindCamera = nullptr;
void RecordKindCallback(const void*, int32_t count, Camera& camera)
{
    ++s_KindCalls;
    s_KindCount = count;
    s_KindCamera = &camera;
}

std::vector<BaseRenderer*> s_WillRender;
void RecordWillRender(BaseRenderer& renderer)
{
    s_WillRender.push_back(&renderer);
}

bool IsVisible(const CullingOutput& output, const BaseRenderer* renderer)
{
    for (const VisibleRenderer& visible : output.visibleRenderers)
        if (visible.renderer == renderer)
            return true;
    return false;
}

void ExpectPlane(const Plane& expected, const Plane& actual)
{
    // Distances get a looser tolerance than normals because they grow with the scene's
    // coordinates, up to about 105 in these tests.
    EXPECT_NEAR(expected.normal.x, actual.normal.x, 1e-4f);
    EXPECT_NEAR(expected.normal.y, actual.normal.y, 1e-4f);
    EXPECT_NEAR(expected.normal.z, actual.normal.z, 1e-4f);
    EXPECT_NEAR(expected.distance, actual.distance, 1e-3f);
}
}

TEST_F(CameraCullingTest, ADisabledCameraIsCulledStandaloneButNotByCull)
{
    TestSceneRenderer* inFront = AddRenderer(Vector3f(0, 0, 10));
    TestSceneRenderer* behind = AddRenderer(Vector3f(0, 0, -10));
    camera->SetEnabled(false);
    {
        // For a disabled camera Cull returns without filling the output, while StandaloneCull
        // below culls with the same camera and must still tell the front renderer from the one
        // behind.
        CullingOutput output;
        camera->Cull(output);
        EXPECT_FALSE(output.culled);
        EXPECT_TRUE(output.visibleRenderers.empty());
    }
    CullingOutput output;
    camera->StandaloneCull(nullptr, "", output);
    ASSERT_TRUE(output.culled);
    EXPECT_FALSE(camera->GetIsCulling());
    EXPECT_TRUE(IsVisible(output, inFront));
    EXPECT_FALSE(IsVisible(output, behind));
    EXPECT_EQ(kRenderPathForward, output.renderingPath);
    EXPECT_TRUE(output.forwardPath);
    EXPECT_TRUE(output.cullShadows);
    EXPECT_EQ(-1, output.replacementTagID);
}

TEST_F(CameraCullingTest, CullingTheSameCameraWhileItCullsLogsAndLeavesTheInnerOutputNotCulled)
{
    AddRenderer(Vector3f(0, 0, 10));
    // Starts as true so that the test also fails if the callback never runs; only a refused inner
    // cull sets it to false.
    bool innerCulled = true;
    s_AfterSceneCulling = [&] {
        CullingOutput inner;
        camera->Cull(inner);
        innerCulled = inner.culled;
    };
    GlobalCallbacks::Get().afterSceneCulling.Register(&AfterSceneCulling);
    LogCapture capture;
    CullingOutput output;
    camera->Cull(output);
    const std::string log = capture.Stop();
    GlobalCallbacks::Get().afterSceneCulling.Unregister(&AfterSceneCulling);
    // The stored lambda refers to locals of this test, so it must not stay behind after the test
    // ends.
    s_AfterSceneCulling = nullptr;
    EXPECT_FALSE(innerCulled);
    EXPECT_TRUE(output.culled);
    EXPECT_EQ(1, CountOccurrences(log, "Recursive culling with the same camera is not possible."));
    EXPECT_FALSE(camera->GetIsCulling());
    // The flag was cleared: a later cull works.
    CullingOutput again;
    camera->Cull(again);
    EXPECT_TRUE(again.culled);
}

TEST_F(CameraCullingTest, LayerDistancesPlanarAddTheFarOffsetSphericalPassRaw)
{
    // Layers left at 0 have no distance of their own. In planar mode 0 is replaced by the far
    // distance, here 100, while spherical mode hands the 0 on as it is.
    float distances[32] = {};
    distances[3] = 20.0f;
    camera->SetLayerCullDistances(distances);
    SceneCullingParameters planar;
    camera->CalculateCullingParameters(planar);
    EXPECT_EQ(kLayerCullPlanar, planar.layerCullMode);
    // The camera at the origin: the far offset is 0, layer 0 culls at the far
    // plane, layer 3 at 20.
    EXPECT_FLOAT_EQ(100.0f, planar.layerCullDistances[0]);
    EXPECT_FLOAT_EQ(20.0f, planar.layerCullDistances[3]);

    // Layer 3 ends at 20, so the renderer at 10 stays and the one at 50 goes although it is within
    // the far plane. Layer 0 ends at 100, which keeps 90 and drops 120.
    TestSceneRenderer* near3 = AddRenderer(Vector3f(0, 0, 10), 3);
    TestSceneRenderer* far3 = AddRenderer(Vector3f(0, 0, 50), 3);
    TestSceneRenderer* far0 = AddRenderer(Vector3f(0, 0, 90), 0);
    TestSceneRenderer* beyond0 = AddRenderer(Vector3f(0, 0, 120), 0);
    {
        CullingOutput output;
        camera->Cull(output);
        EXPECT_TRUE(IsVisible(output, near3));
        EXPECT_FALSE(IsVisible(output, far3));
        EXPECT_TRUE(IsVisible(output, far0));
        EXPECT_FALSE(IsVisible(output, beyond0));
    }

    camera->SetLayerCullSpherical(true);
    SceneCullingParameters spherical;
    camera->CalculateCullingParameters(spherical);
    EXPECT_EQ(kLayerCullSpherical, spherical.layerCullMode);
    EXPECT_EQ(0.0f, spherical.layerCullDistances[0]);
    EXPECT_EQ(20.0f, spherical.layerCullDistances[3]);
}

TEST_F(CameraCullingTest, ACustomWorldToCameraKeepsTheClipPlanesAnImplicitOneRebuildsThem)
{
    // The transform moves to z = 5 while the custom matrix stays at the origin, so the planes show
    // which of the two they were built from.
    camera->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 5));
    Matrix4x4f custom;
    custom.SetIdentity();
    custom.Get(2, 2) = -1.0f;  // at the origin, looking down +z
    camera->SetWorldToCameraMatrix(custom);
    const Matrix4x4f& clip = camera->GetWorldToClipMatrix();
    Plane expected[6];
    ExtractProjectionPlanes(clip, expected);
    Plane planes[6];
    float offset = 0.0f;
    camera->CalculateFrustumPlanes(planes, clip, offset, false, camera->GetFar());
    for (int i = 0; i < 6; ++i)
        ExpectPlane(expected[i], planes[i]);
    // The offset is the far plane's distance minus the far distance. With the custom matrix the
    // plane lies near z = 100, so the offset is close to 0; with the implicit one it is 105 - 100
    // = 5.
    EXPECT_NEAR(expected[5].distance - 100.0f, offset, 1e-3f);

    // Implicit: near and far from the transform at z = 5, looking down +z
    // (the camera-to-world z axis is -z).
    camera->ResetWorldToCameraMatrix();
    const Matrix4x4f& implicitClip = camera->GetWorldToClipMatrix();
    camera->CalculateFrustumPlanes(planes, implicitClip, offset, false, camera->GetFar());
    // A point lies on a plane when the dot product with the normal plus the distance is 0. The
    // near plane therefore passes through z = 5 + near, and the far plane below through z = 105.
    ExpectPlane(Plane(Vector3f(0, 0, 1), -5.0f - camera->GetNear()), planes[4]);
    ExpectPlane(Plane(Vector3f(0, 0, -1), 5.0f + 100.0f), planes[5]);
    EXPECT_FLOAT_EQ(5.0f, offset);
}

TEST_F(CameraCullingTest, KindListsFillOnlyForKindsWithCallbacks)
{
    for (int i = 0; i < 3; ++i)
        AddRenderer(Vector3f(float(i), 0, 10));
    {
        // Three renderers are visible here, yet the kind lists stay empty because no callback is
        // registered for any kind.
        CullingOutput output;
        camera->Cull(output);
        ASSERT_EQ(3u, output.visibleRenderers.size());
        for (const auto& list : output.rendererKindLists)
            EXPECT_TRUE(list.empty());
    }
    s_KindCalls = 0;
    GlobalCallbacks::Get().rendererBecameVisible[0].Register(&RecordKindCallback);
    CullingOutput output;
    camera->Cull(output);
    GlobalCallbacks::Get().rendererBecameVisible[0].Unregister(&RecordKindCallback);
    EXPECT_EQ(3u, output.rendererKindLists[0].size());
    // The callback runs once for the whole list with a count of 3, not once per renderer.
    EXPECT_EQ(1, s_KindCalls);
    EXPECT_EQ(3, s_KindCount);
    EXPECT_EQ(camera, s_KindCamera);
}

TEST_F(CameraCullingTest, TheCombineKeepsVisibleOrderAcrossRangesAndCopiesTransformData)
{
    // 1,300 visible nodes: three ranges of the combine; every seventh wants
    // "OnWillRenderObject".
    const int count = 1300;
    // x runs from -5 to 4 and z from 10 to 59, which keeps every renderer in view. Indices 0, 7,
    // 14 up to 1295 carry the flag, 186 in all.
    for (int i = 0; i < count; ++i)
        AddRenderer(Vector3f(float(i % 10) - 5.0f, 0, 10.0f + float(i % 50)), 0, i % 7 == 0 ? kNodeWillRender : 0);
    s_WillRender.clear();
    SetWillRenderObjectFunction(&RecordWillRender);
    CullingOutput output;
    camera->Cull(output);
    ASSERT_EQ(size_t(count), output.visibleRenderers.size());
    size_t expectedWillRender = 0;
    for (int i = 0; i < count; ++i)
    {
        const VisibleRenderer& visible = output.visibleRenderers[size_t(i)];
        // Position i of the output must hold the i-th renderer added, so joining the ranges may
        // neither reorder nor drop entries.
        ASSERT_EQ(renderers[size_t(i)].get(), visible.renderer);
        EXPECT_EQ(renderers[size_t(i)]->GetTransformInfoData().worldAABB.m_Center,
                  visible.transformInfo.worldAABB.m_Center);
        EXPECT_EQ(0.0f, visible.lodFade);
        if (i % 7 == 0)
        {
            // The size is asserted before the element is read, so a list that is too short ends
            // the test instead of being read past its end.
            ASSERT_LT(expectedWillRender, output.willRenderObjectRenderers.size());
            EXPECT_EQ(renderers[size_t(i)].get(), output.willRenderObjectRenderers[expectedWillRender]);
            ++expectedWillRender;
        }
    }
    EXPECT_EQ(expectedWillRender, output.willRenderObjectRenderers.size());
    EXPECT_EQ(output.willRenderObjectRenderers.size(), s_WillRender.size());
}

TEST_F(CameraCullingTest, ADirtyVisibleRendererIsRefreshedOnceBeforeItsDataIsCopied)
{
    TestSceneRenderer* renderer = AddRenderer(Vector3f(0, 0, 10));
    const int before = renderer->updates;
    // The move leaves the renderer's transform data out of date. The cull has to refresh it before
    // copying: exactly one more update, and a centre at x = 1 in the output.
    renderer->MoveTo(AABB(Vector3f(1, 0, 10), Vector3f(0.5f, 0.5f, 0.5f)));
    CullingOutput output;
    camera->Cull(output);
    ASSERT_EQ(1u, output.visibleRenderers.size());
    EXPECT_EQ(before + 1, renderer->updates);
    EXPECT_EQ(1.0f, output.visibleRenderers[0].transformInfo.worldAABB.m_Center.x);
}

namespace
{
std::vector<BaseRenderer*> s_KindRenderers;
void RecordKindRenderers(const void* renderers, int32_t count, Camera&)
{
    // The callback receives the list as an untyped pointer to an array of renderer pointers. Its
    // elements are copied so that they can be compared once the cull is over.
    const auto* list = static_cast<BaseRenderer* const*>(renderers);
    s_KindRenderers.assign(list, list + count);
}
}

// A renderer switched off or destroyed by a script the cull calls (its own
// became-visible notice, or "OnWillRenderObject" of an earlier renderer)
// is read by nothing afterwards (the combine job, the kind callbacks,
// "OnWillRenderObject", the visible records' refresh): it is dropped from
// the output, the others keep their order and refreshed data.
TEST_F(CameraCullingTest, ARendererThatLeavesDuringTheCullIsDroppedFromItsOutput)
{
    enum When { kInItsNotice, kInAnEarlierWillRender };
    struct Case
    {
        When when;
        bool destroyed;
    };
    for (const Case c : {Case{kInItsNotice, true}, Case{kInItsNotice, false}, Case{kInAnEarlierWillRender, true}})
    {
        SCOPED_TRACE(testing::Message() << "when " << c.when << " destroyed " << c.destroyed);
        for (int i = 0; i < 3; ++i)
            AddRenderer(Vector3f(float(i), 0, 10), 0, kNodeWillRender);
        TestSceneRenderer* leaving = renderers[1].get();
        // Copied out first: destroying the renderer destroys this function.
        const auto leave = [this, c, leaving] {
            std::vector<std::unique_ptr<TestSceneRenderer>>& owners = renderers;
            TestSceneRenderer* renderer = leaving;
            const bool destroyed = c.destroyed;
            // The handle is needed for the removal, so it is set to -1 only afterwards. The
            // renderer leaves the scene before it is destroyed.
            GetRendererScene().RemoveRenderer(renderer->GetSceneHandle());
            renderer->SetSceneHandle(-1);
            if (destroyed)
                for (auto& owned : owners)
                    if (owned.get() == renderer)
                        owned.reset();
        };
        // Static so that the lambda without captures that is passed to SetWillRenderObjectFunction
        // can use it.
        static std::function<void(BaseRenderer&)> s_OnWillRender;
        s_WillRender.clear();
        if (c.when == kInItsNotice)
            leaving->onBecameVisible = [leave](TestSceneRenderer&) { leave(); };
        else
            s_OnWillRender = [leave, this](BaseRenderer& renderer) {
                // The first renderer's call removes the second one before its own turn, so the
                // cull has to notice the change while it goes through the list.
                if (&renderer == renderers[0].get())
                    leave();
            };
        SetWillRenderObjectFunction([](BaseRenderer& renderer) {
            s_WillRender.push_back(&renderer);
            if (s_OnWillRender)
                s_OnWillRender(renderer);
        });
        GlobalCallbacks::Get().rendererBecameVisible[0].Register(&RecordKindRenderers);
        s_KindRenderers.clear();

        CullingOutput output;
        camera->Cull(output);
        GlobalCallbacks::Get().rendererBecameVisible[0].Unregister(&RecordKindRenderers);
        SetWillRenderObjectFunction(nullptr);
        // Being static, the function would carry this round's captured pointer into the next round
        // if it were not cleared.
        s_OnWillRender = nullptr;

        ASSERT_TRUE(output.culled);
        TestSceneRenderer* first = renderers[0].get();
        TestSceneRenderer* last = renderers[2].get();
        ASSERT_EQ(2u, output.visibleRenderers.size());
        EXPECT_EQ(first, output.visibleRenderers[0].renderer);
        EXPECT_EQ(last, output.visibleRenderers[1].renderer);
        // Renderer i was placed at x = i, so 2 shows that the last renderer's data moved up
        // together with its pointer.
        EXPECT_EQ(2.0f, output.visibleRenderers[1].transformInfo.worldAABB.m_Center.x);
        EXPECT_EQ(2, output.visible[kDynamicNodeList].size);
        EXPECT_EQ(std::vector<BaseRenderer*>({first, last}),
                  std::vector<BaseRenderer*>(output.willRenderObjectRenderers.begin(),
                                             output.willRenderObjectRenderers.end()));
        if (c.when == kInItsNotice)
        {
            EXPECT_EQ(std::vector<BaseRenderer*>({first, last}), s_KindRenderers);
            EXPECT_EQ(std::vector<BaseRenderer*>({first, last}), s_WillRender);
        }
        else
        {
            EXPECT_EQ(3u, s_KindRenderers.size()) << "it left after the kind callbacks";
            EXPECT_EQ(std::vector<BaseRenderer*>({first, last}), s_WillRender);
        }

        // Removals requested during the cull may still be pending. They are applied first, then
        // the emptied slots are erased and the renderers still in the scene are removed, so that
        // the next case starts with no nodes.
        GetRendererScene().ApplyPendingRemovals();
        renderers.erase(std::remove(renderers.begin(), renderers.end(), nullptr), renderers.end());
        for (auto it = renderers.rbegin(); it != renderers.rend(); ++it)
            if ((*it)->IsInScene())
                GetRendererScene().RemoveRenderer((*it)->GetSceneHandle());
        renderers.clear();
        ASSERT_EQ(0, GetRendererScene().GetNodeCount());
    }
}

// A camera whose game object a notice of its own cull destroys: the cull
// stops there and leaves the output not culled.
TEST_F(CameraCullingTest, ACameraDestroyedByANoticeOfItsCullStopsCulling)
{
    TestSceneRenderer* renderer = AddRenderer(Vector3f(0, 0, 10));
    GameObject* cameraObject = &camera->GetGameObject();
    // The notice destroys the camera's object, so it is taken out of the fixture's list, which
    // would otherwise keep a pointer to a destroyed object.
    gameObjects.erase(std::find(gameObjects.begin(), gameObjects.end(), cameraObject));
    renderer->onBecameVisible = [cameraObject](TestSceneRenderer&) { DestroyHierarchy(cameraObject); };
    s_WillRender.clear();
    SetWillRenderObjectFunction(&RecordWillRender);
    // With this flag a cull that carried on would call RecordWillRender, so the empty list below
    // shows that it stopped before that step.
    GetRendererScene().GetNodes()[renderer->GetSceneHandle()].flags = kNodeWillRender;
    CullingOutput output;
    // The camera no longer exists once this returns, so the checks below read only the output, the
    // recorded list and the scene.
    camera->Cull(output);
    EXPECT_FALSE(output.culled);
    EXPECT_TRUE(s_WillRender.empty());
    // Ending early must still release the scene's lock.
    EXPECT_FALSE(GetRendererScene().IsLocked());
}
