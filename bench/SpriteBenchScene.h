/*
 * The constructor starts the engine, makes one shared quad sprite, and for each requested object
 * creates a renderer and a matching batch instance. Benchmarks pass the instances and channel
 * bindings to the code they measure, and call EndFrame between frames. The instances hold plain
 * pointers to the renderers, so they are valid only while the scene exists.
 */
#pragma once
// The sprite benchmarks' scene: the engine's classes, a recording device
// that keeps no log, and sprite renderers of one quad sprite on game
// objects, each with its own world matrix.

#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

class SpriteBenchScene
{
public:
    explicit SpriteBenchScene(int32_t count)
    {
        StartEngine();
        m_Device.SetLogging(false);
        SetGfxDevice(&m_Device);
        m_Sprite = static_cast<Sprite*>(
            Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        SharedSpriteRenderData& mesh = *m_Sprite->GetRenderData().GetSharedData();
        // A unit square centred on the origin, listed counter-clockwise from the bottom left. The
        // indices below rely on this order.
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (const auto& corner : corners)
        {
            SpriteVertex vertex{};
            vertex.pos = Vector3f(corner[0], corner[1], 0.0f);
            // Moves the corner range from -0.5..0.5 to 0..1, so (-0.5, 0.5) gets uv (0, 1).
            vertex.uv = Vector2f(corner[0] + 0.5f, corner[1] + 0.5f);
            mesh.vertices.push_back(vertex);
        }
        mesh.indices = {0, 1, 2, 2, 3, 0};
        for (int32_t i = 0; i < count; ++i)
        {
            GameObject* gameObject = CreateGameObjectWithComponents("Sprite", "Transform", "SpriteRenderer", nullptr);
            m_GameObjects.push_back(gameObject);
            SpriteRenderer* renderer = gameObject->QueryComponent<SpriteRenderer>();
            renderer->SetSprite(m_Sprite->GetInstanceID());
            // Green steps through seven values, so neighbouring sprites differ in colour: i = 9
            // gives 2 / 7, about 0.29. Odd sprites are also flipped, which puts both cases in the
            // load.
            renderer->SetColor(ColorRGBAf(1.0f, float(i % 7) / 7.0f, 0.5f, 1.0f));
            renderer->SetFlipX((i & 1) != 0);
            BatchInstance instance{};
            // A grid 100 wide: i = 250 lands at x = 50, y = 2. The position is written to the
            // instance alone; the object's Transform is not moved.
            instance.worldMatrix = Matrix4x4f::identity().SetTranslate(Vector3f(float(i % 100), float(i / 100), 0));
            instance.renderer = renderer;
            instance.nodeIndex = -1;
            m_Instances.push_back(instance);
        }
        // The mask 0x0D has bits 0, 2 and 3 set, one for each of the three channels; bit 1 stays
        // clear.
        m_Bindings.channelMask = 0x0D;  // position, colour, uv: the default sprite material's pass
    }
    ~SpriteBenchScene()
    {
        // The objects go first, since their renderers refer to the sprite destroyed after them.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        Object::DestroySingleObject(m_Sprite);
        // Members are destroyed after this body ends, so the global pointer is cleared while
        // m_Device still exists.
        SetGfxDevice(nullptr);
    }

    // The frame's end: the dynamic buffer starts again.
    void EndFrame() { m_Device.GetDynamicVBO().NewFrame(DynamicVBO::AdvanceFrame()); }

    RecordingGfxDevice& Device() { return m_Device; }
    Sprite& GetSprite() { return *m_Sprite; }
    // Returned by mutable reference, so a change one benchmark makes, such as a new order, stays
    // for later users of the same scene.
    std::vector<BatchInstance>& Instances() { return m_Instances; }
    const VertexChannelBindings& Bindings() const { return m_Bindings; }

private:
    static void StartEngine()
    {
        bench_engine::StartBenchEngine();
    }

    RecordingGfxDevice m_Device;
    Sprite* m_Sprite = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<BatchInstance> m_Instances;
    VertexChannelBindings m_Bindings;
};
