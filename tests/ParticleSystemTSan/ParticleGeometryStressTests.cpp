// Geometry jobs of many renderers in one batch on four workers (recording
// device, no GPU): each job sorts and writes its own storage and its own
// range of the shared chunk, and drops its storage reference as it ends.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/ParticleSystem/ParticleRendererDrawRecord.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Textures/RenderTexture.h"

TEST(ParticleGeometryStress, OneBatchOfManyRenderersOnFourWorkers)
{
    // A queue left running by an earlier test is stopped first, so the batch runs on the four
    // workers started here.
    if (GlobalJobQueueExists())
        StopGlobalJobQueue();
    StartGlobalJobQueue("Particle Geometry Stress", "Worker Thread", 4);
    RecordingGfxDevice device;
    device.SetLogging(false);
    // The device is a local object and the global pointer only refers to it, so the pointer is
    // cleared at the end of the test before the device goes out of scope.
    SetGfxDevice(&device);
    RenderTexture* target =
        static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    target->SetWidth(64);
    target->SetHeight(64);
    std::vector<GameObject*> objects;
    GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    objects.push_back(cameraObject);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    camera->SetTargetTexture(target);

    std::vector<BaseRenderer*> renderers;
    std::vector<ParticleSystem*> systems;
    for (int s = 0; s < 24; ++s)
    {
        GameObject* go = CreateGameObjectWithComponents("Stress", "Transform", "ParticleSystem", nullptr);
        objects.push_back(go);
        ParticleSystem* system = static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
        system->GetMainSettings().moveWithTransform = s % 2 == 0;
        ParticleSystemRenderer* renderer = system->GetRenderer();
        // Render mode and sort mode both follow s % 4 while the simulation space follows s % 2, so
        // system 5 gets mode 1 for both and does not move with its transform.
        renderer->SetRenderMode(uint16_t(s % 4));
        renderer->SetSortMode(uint16_t(s % 4));
        ParticleSystemParticles& p = system->GetParticles();
        // Each system gets a different size, from 100 particles for s = 0 up to 100 + 37 * 23 =
        // 951 for the last, so the ranges in the shared chunk differ in length.
        p.Resize(size_t(100 + 37 * s));
        // A fixed seed per system, 1 to 24, gives the same particles on every run.
        ParticleRandom random(uint32_t(s + 1));
        for (size_t i = 0; i < p.GetParticleCount(); ++i)
        {
            p.position[i] = Vector3f(random.GetFloat() * 4 - 2, random.GetFloat() * 4 - 2, 5 + random.GetFloat() * 5);
            p.velocity[i] = Vector3f(random.GetFloat(), random.GetFloat(), 0);
            p.animatedVelocity[i] = Vector3f();
            p.rotation[i] = random.GetFloat();
            p.size[i] = 0.5f;
            p.color[i] = random.Get();
            p.randomSeed[i] = random.Get();
            p.agePercent[i] = random.GetFloat() * 100.0f;
            p.invStartLifetime[i] = 1.0f;
        }
        renderers.push_back(renderer);
        systems.push_back(system);
    }
    for (int frame = 0; frame < 40; ++frame)
    {
        // The chunk handles are reset before each batch, so none is carried over from the frame
        // before.
        for (BaseRenderer* renderer : renderers)
            static_cast<ParticleSystemRenderer*>(renderer)->GetDrawRecord().chunk = DynamicVBOChunkHandle();
        ParticleSystemRenderer::PrepareGeometryJobs(renderers.data(), int32_t(renderers.size()), *camera);
        // One reference is left, the system's own. This is checked straight after the call, so
        // every geometry job must have dropped its reference by the time PrepareGeometryJobs
        // returns.
        for (ParticleSystem* system : systems)
            ASSERT_EQ(1, system->GetParticles().GetReferenceCount());
    }
    // The camera is among these objects, so it is gone before the texture it renders to is
    // destroyed.
    for (GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
    Object::DestroySingleObject(target);
    SetGfxDevice(nullptr);
    StopGlobalJobQueue();
}
