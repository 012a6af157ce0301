/*
 * Provides a fixture that fills the shared renderer scene and empties it again, so that culling
 * tests do not see one another's renderers. AddRenderer hands the scene a plain pointer while the
 * fixture's vector owns the renderer, which is why TearDown takes renderers out of the scene
 * before it frees them. SetUp installs its own screen manager through the factory and therefore
 * needs none to exist beforehand.
 */
#pragma once
// A camera culling the global renderer scene with real jobs: a 100 x 100
// screen, three workers, a camera at the origin looking down +z (far 100),
// test renderers added to the scene and removed again, both intermediate
// lists and the kind callbacks emptied around each test.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/Camera/SceneTestSupport.h"
#include "tests/Support/ObjectCleanup.h"

class CullingSquareScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 100; }
    int32_t GetHeight() const override { return 100; }
};

class CameraCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Camera Culling Test Jobs", "Worker Thread", 3);
            startedQueue = true;
        }
        ASSERT_EQ(nullptr, GetScreenManagerPtr());
        SetScreenManagerFactory(&MakeScreen);
        InitScreenManager();
        // Back to default hooks, so nothing an earlier test installed takes part in this cull.
        Seam<CameraSeams>() = CameraSeams{};
        GetRendererScene().GetIntermediateRenderers().ClearFrom(0);
        for (auto& list : GlobalCallbacks::Get().rendererBecameVisible)
            list.Clear();
        SetWillRenderObjectFunction(nullptr);
        camera = MakeCamera();
    }
    void TearDown() override
    {
        RendererScene& scene = GetRendererScene();
        // Removals a test's renderers queued during a cull.
        scene.ApplyPendingRemovals();
        // Goes from the last renderer added to the first and asks each for its handle when its
        // turn comes. Renderers a test has already taken out are skipped.
        for (auto it = renderers.rbegin(); it != renderers.rend(); ++it)
            if ((*it)->IsInScene())
                scene.RemoveRenderer((*it)->GetSceneHandle());
        renderers.clear();
        scene.GetIntermediateRenderers().ClearFrom(0);
        for (auto& list : GlobalCallbacks::Get().rendererBecameVisible)
            list.Clear();
        SetWillRenderObjectFunction(nullptr);
        for (GameObject* go : gameObjects)
            DestroyHierarchy(go);
        // The manager made by MakeScreen goes first, then the factory that could make another.
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        if (startedQueue)
            StopGlobalJobQueue();
    }

    static ScreenManager* MakeScreen() { return TAVIX_NEW(CullingSquareScreen, kMemManager)(); }

    Camera* MakeCamera()
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        gameObjects.push_back(go);
        Camera* made = go->QueryComponent<Camera>();
        // Sets the far distance that tests place their renderers against.
        made->SetFar(100.0f);
        return made;
    }

    // Adds a box one unit wide, as 0.5 is its half size: a centre at z = 10 covers 9.5 to 10.5.
    // The fixture keeps ownership of the returned renderer.
    TestSceneRenderer* AddRenderer(const Vector3f& centre, int32_t layer = 0, uint8_t flags = 0)
    {
        renderers.push_back(std::make_unique<TestSceneRenderer>(AABB(centre, Vector3f(0.5f, 0.5f, 0.5f)), layer));
        TestSceneRenderer* renderer = renderers.back().get();
        // The transform info is brought up to date before the scene takes the renderer in.
        renderer->RefreshTransformInfo();
        const int32_t handle = GetRendererScene().AddRenderer(renderer);
        renderer->SetSceneHandle(handle);
        // Written straight into the scene node, which exists only once AddRenderer has returned
        // its handle.
        GetRendererScene().GetNodes()[handle].flags = flags;
        return renderer;
    }

    Camera* camera = nullptr;
    std::vector<GameObject*> gameObjects;
    std::vector<std::unique_ptr<TestSceneRenderer>> renderers;
    bool startedQueue = false;
};
