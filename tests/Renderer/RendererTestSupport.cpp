/*
 * Keeps each renderer test apart from the next: game objects made through MakeRenderer are
 * recorded in a list that TearDown destroys, and the update queue is drained on both sides of a
 * test.
 */
#include "tests/Renderer/RendererTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"

IMPLEMENT_OBJECT_CLASS(TestRenderer, false)

void RegisterRendererTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(kClassTestRenderer), &TestRenderer::RegisterClass, nullptr, nullptr,
                                  nullptr);
}

void RendererTest::SetUp()
{
    // Whatever an earlier test queued or left in the scene goes first.
    UpdateQueuedRenderers(true);
    // One drain is not enough, since a renderer queued during the first waits for the next.
    UpdateQueuedRenderers(true);
    ASSERT_EQ(0, Scene().GetNodeCount()) << "a previous test left renderers in the scene";
}

void RendererTest::TearDown()
{
    for (GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
    objects.clear();
    UpdateQueuedRenderers(true);
}

TestRenderer* RendererTest::MakeRenderer(const char* name)
{
    GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
    objects.push_back(go);
    return static_cast<TestRenderer*>(AddComponent(*go, ClassID(kClassTestRenderer)));
}

bool RendererTest::NodeOf(const Renderer& renderer, SceneNode& node)
{
    const int32_t handle = renderer.GetSceneHandle();
    // The range is checked before the handle is used as an index; on failure node is left
    // unchanged.
    if (handle < 0 || handle >= Scene().GetNodeCount() || Scene().GetNodes()[handle].renderer != &renderer)
        return false;
    node = Scene().GetNodes()[handle];
    return true;
}
