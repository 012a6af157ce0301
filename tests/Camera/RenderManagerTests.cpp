/*
 * Drives a freshly made render manager with real cameras and checks which of them it renders, in
 * what order, and how they move between its on-screen and off-screen lists. A test makes cameras
 * through the fixture, runs a pass and compares the pointers that a before-render hook wrote to a
 * shared static list. The same hook can call a callback set by the test, which lets it change
 * cameras while a pass is running. The fixture replaces global state, so SetUp and TearDown have
 * to mirror each other.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/Camera/SceneTestSupport.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
class SquareScreenManager : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 100; }
    int32_t GetHeight() const override { return 100; }
};

ScreenManager* MakeScreenManager()
{
    return TAVIX_NEW(SquareScreenManager, kMemManager)();
}

// Cameras on their own game objects, a fresh render manager with its seams,
// and a record of the cameras rendered (through the before-render hooks).
class RenderManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TearDown releases the current screen manager, so SetUp insists on starting with none.
        ASSERT_EQ(nullptr, GetScreenManagerPtr());
        SetScreenManagerFactory(&MakeScreenManager);
        InitScreenManager();
        // The seams are reset while no render manager exists, so the new one starts with default
        // seams and not with those an earlier test set.
        DestroyRenderManager();
        Seam<CameraSeams>() = CameraSeams{};
        CreateRenderManager();
        rendered.clear();
        onRender = nullptr;
        GlobalCallbacks::Get().beforeCameraRender.Register(&RecordRender);
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().beforeCameraRender.Unregister(&RecordRender);
        // Cameras go before the textures they may target, and both go while the render manager
        // that lists the cameras still exists.
        for (GameObject* go : gameObjects)
            DestroyHierarchy(go);
        for (RenderTexture* texture : textures)
            Object::DestroySingleObject(texture);
        DestroyRenderManager();
        Seam<CameraSeams>() = CameraSeams{};
        CreateRenderManager();
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
    }

    // The game object stays in gameObjects until TearDown destroys it, so a test that destroys one
    // itself must take it out of that list first.
    Camera* MakeCamera(float depth, bool enabled = true)
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", nullptr);
        gameObjects.push_back(go);
        Camera* camera = static_cast<Camera*>(AddComponent(*go, kClassCamera));
        // The depth is read when the camera joins the lists.
        camera->SetEnabled(false);
        camera->SetDepth(depth);
        camera->SetEnabled(enabled);
        return camera;
    }

    static void RecordRender(Camera& camera)
    {
        // The camera is recorded before the callback runs, so it counts as rendered even if the
        // callback disables it.
        rendered.push_back(&camera);
        if (onRender)
            onRender(camera);
    }

    RenderManager& manager() { return GetRenderManager(); }

    // Static because the hook is registered as a plain function with no fixture pointer. Both
    // static members outlive a test, so SetUp clears them.
    static std::vector<Camera*> rendered;
    static std::function<void(Camera&)> onRender;
    std::vector<GameObject*> gameObjects;
    std::vector<RenderTexture*> textures;
};
std::vector<Camera*> RenderManagerTest::rendered;
std::function<void(Camera&)> RenderManagerTest::onRender;
}

// The camera of depth 0 is made between the two of depth 1, so plain creation order (first, low,
// second) would fail. Depth moves low to the front, and joining order settles the tie.
TEST_F(RenderManagerTest, CamerasRenderByDepthThenJoiningOrder)
{
    Camera* first = MakeCamera(1.0f);
    Camera* low = MakeCamera(0.0f);
    Camera* second = MakeCamera(1.0f);
    manager().RenderCameras(0);
    EXPECT_EQ((std::vector<Camera*>{low, first, second}), rendered);
    EXPECT_EQ(second, manager().GetCurrentCamera());  // the last one rendered
}

TEST_F(RenderManagerTest, ListChangesDuringAPassWaitForItsEnd)
{
    Camera* a = MakeCamera(0.0f);
    Camera* b = MakeCamera(1.0f);
    Camera* late = MakeCamera(2.0f, false);
    // While a renders, the list still holds a and b. The pass then skips b because it is disabled,
    // and late, though enabled, has to wait for the next pass.
    onRender = [&](Camera& camera) {
        if (&camera != a)
            return;
        b->SetEnabled(false);
        late->SetEnabled(true);
        EXPECT_EQ(2u, manager().GetOnscreenCameras().size());
    };
    manager().RenderCameras(0);
    EXPECT_EQ((std::vector<Camera*>{a}), rendered);  // b stayed listed, disabled
    EXPECT_EQ((RenderManager::CameraList{PPtr<Camera>(a), PPtr<Camera>(late)}), manager().GetOnscreenCameras());

    // The callback is dropped so that the second pass runs undisturbed on the updated list.
    onRender = nullptr;
    rendered.clear();
    manager().RenderCameras(0);
    EXPECT_EQ((std::vector<Camera*>{a, late}), rendered);
}

// With b gone, a is the one camera left on screen and takes over. Once the list is empty the
// current camera becomes null, not a stale pointer.
TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnScreenCameraCurrent)
{
    Camera* a = MakeCamera(0.0f);
    Camera* b = MakeCamera(1.0f);
    manager().SetCurrentCamera(b);
    b->SetEnabled(false);
    EXPECT_EQ(a, manager().GetCurrentCamera());
    a->SetEnabled(false);
    EXPECT_EQ(nullptr, manager().GetCurrentCamera());
}

// Setting a target moves b from the on-screen to the off-screen list. Unlike disabling b, this
// must not make the other camera current.
TEST_F(RenderManagerTest, GivingTheCurrentCameraATargetTextureKeepsItCurrent)
{
    MakeCamera(0.0f);
    Camera* b = MakeCamera(1.0f);
    manager().SetCurrentCamera(b);
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    texture->SetWidth(16);
    texture->SetHeight(16);
    textures.push_back(texture);
    b->SetTargetTexture(texture);
    EXPECT_EQ(b, manager().GetCurrentCamera());
    EXPECT_EQ(1u, manager().GetOnscreenCameras().size());
    EXPECT_EQ((RenderManager::CameraList{PPtr<Camera>(b)}), manager().GetOffscreenCameras());

    // Each call renders one list: first the on-screen camera, then b, which gives two records with
    // b last.
    manager().RenderCameras(0);
    manager().RenderOffscreenCameras();
    EXPECT_EQ(2u, rendered.size());
    EXPECT_EQ(b, rendered.back());
}

// The second camera is left out of display 0 because of its target, and the call for display 1
// renders nothing, so main appears just once.
TEST_F(RenderManagerTest, OnlyDisplayZeroRenders)
{
    Camera* main = MakeCamera(0.0f);
    Camera* second = MakeCamera(0.0f);
    second->SetTargetDisplay(1);
    manager().RenderCameras(0);
    manager().RenderCameras(1);
    EXPECT_EQ((std::vector<Camera*>{main}), rendered);
}

TEST_F(RenderManagerTest, CustomRenderablesKeepQueueThenInsertionOrder)
{
    CustomRenderable a, b, c;
    manager().AddCustomRenderable(&a, 3000);
    manager().AddCustomRenderable(&b, 2000);
    manager().AddCustomRenderable(&c, 3000);
    // The same renderable may be listed twice under different queues. The order becomes 1000 a,
    // 2000 b, 3000 a, 3000 c, and removing a by pointer drops both of its entries, leaving two of
    // four.
    manager().AddCustomRenderable(&a, 1000);
    std::vector<CustomRenderable*> order;
    for (const auto& entry : manager().GetCustomRenderables())
        order.push_back(entry.second);
    EXPECT_EQ((std::vector<CustomRenderable*>{&a, &b, &a, &c}), order);
    manager().RemoveCustomRenderable(&a);
    EXPECT_EQ(2u, manager().GetCustomRenderables().size());
}

// A released texture two cameras draw into: each loses it and moves to the
// on-screen list while the manager is still telling the cameras (the walk
// must survive the moves).
TEST_F(RenderManagerTest, ReleasingATextureTwoCamerasTargetMovesBothOnScreen)
{
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    texture->SetWidth(16);
    texture->SetHeight(16);
    textures.push_back(texture);
    Camera* first = MakeCamera(0.0f);
    Camera* second = MakeCamera(1.0f);
    first->SetTargetTexture(texture);
    second->SetTargetTexture(texture);
    ASSERT_EQ(2u, manager().GetOffscreenCameras().size());

    manager().OnRenderTextureReleased(texture, nullptr);
    EXPECT_TRUE(first->GetTargetTexture().IsNull());
    EXPECT_TRUE(second->GetTargetTexture().IsNull());
    EXPECT_TRUE(manager().GetOffscreenCameras().empty());
    EXPECT_EQ((RenderManager::CameraList{PPtr<Camera>(first), PPtr<Camera>(second)}), manager().GetOnscreenCameras());
}

// A renderer's became-visible notice destroys the camera culling it: that
// camera is not rendered, and the next one is.
TEST_F(RenderManagerTest, ACameraDestroyedDuringItsCullIsNotRendered)
{
    Camera* doomed = MakeCamera(0.0f);
    Camera* next = MakeCamera(1.0f);
    GameObject* doomedObject = &doomed->GetGameObject();
    // The callback destroys this object during the pass, so it leaves the list now; otherwise
    // TearDown would destroy it a second time.
    gameObjects.erase(std::find(gameObjects.begin(), gameObjects.end(), doomedObject));
    TestSceneRenderer renderer(AABB(Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f)));
    renderer.RefreshTransformInfo();
    RendererScene& scene = GetRendererScene();
    renderer.SetSceneHandle(scene.AddRenderer(&renderer));
    renderer.onBecameVisible = [doomedObject](TestSceneRenderer&) { DestroyHierarchy(doomedObject); };

    manager().RenderCameras(0);
    // The renderer is a local, so it must leave the scene before it goes out of scope.
    scene.RemoveRenderer(renderer.GetSceneHandle());
    EXPECT_EQ((std::vector<Camera*>{next}), rendered);
    // The notice comes once although a second camera is rendered after it, so the callback does
    // not run again on the object it has destroyed.
    EXPECT_EQ(1, renderer.becameVisible);
}
