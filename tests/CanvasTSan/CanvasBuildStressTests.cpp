// Canvas builds run their expansion, sort, batch build and geometry job on
// four workers while the main thread creates and destroys objects (the
// expansion reads the instance-ID table) and takes and drops references to
// the shared mesh the jobs hold. Each round waits, changes the entries and
// builds again, as the batch update does. With the threaded device the
// render thread schedules the geometry job, which then runs past the main
// thread's wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/UI/CanvasBatchJobs.h"
#include "Runtime/UI/CanvasData.h"
#include "tests/Support/LogCapture.h"

using namespace UI;

namespace
{
Object* Produce(ClassID classID)
{
    return Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

Mesh* MakeQuad()
{
    Mesh* mesh = static_cast<Mesh*>(Produce(kClassMesh));
    mesh->Reset();
    const Vector3f quad[4] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 2, 0), Vector3f(0, 2, 0)};
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(quad, 4);
    mesh->SetSubMeshCount(1, false);
    mesh->SetTriangles(triangles, 6, 0);
    return mesh;
}

class CanvasBuildStressTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", 4);
        device.SetLogging(false);
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        ReleaseCanvasBatchData(data);
        for (CanvasRenderEntry& entry : entries)
            entry.ReleaseSharedMesh();
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        SetGfxDevice(nullptr);
        StopGlobalJobQueue();
    }

    RecordingGfxDevice device;
    CanvasBatchData data;
    std::vector<CanvasRenderEntry> entries;
    std::vector<Object*> objects;
};
}

TEST_F(CanvasBuildStressTest, BuildsRaceNeitherTheObjectTableNorMeshReferences)
{
    Mesh* mesh = MakeQuad();
    objects.push_back(mesh);
    ASSERT_EQ(mesh->GetSubMesh(0).vertexCount, 4u);
    Material* materials[3];
    for (Material*& material : materials)
        objects.push_back(material = static_cast<Material*>(Produce(kClassMaterial)));

    const int32_t count = 6000;
    entries.resize(count);
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    for (int32_t i = 0; i < count; ++i)
    {
        CanvasRenderEntry& entry = entries[size_t(i)];
        entry.SetSharedMesh(shared);
        entry.materials[0] = materials[i % 3]->GetInstanceID();
        entry.subMeshes[0] = mesh->GetSubMesh(0);
        entry.pairCount = 1;
        entry.matrix.SetTranslate(Vector3f(float(i % 80) * 10, float(i / 80) * 10, 0));
        entry.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(4, 2, 0));
        entry.UpdateCanvasBounds();
    }
    CanvasBuildSettings settings;
    settings.entryCount = count;
    settings.vertexTotal = count * 4;
    settings.indexTotal = count * 6;

    for (int32_t round = 0; round < 12; ++round)
    {
        StartCanvasBatchBuild(data, entries.data(), settings);
        // Meanwhile: table writes and reference traffic on the same mesh.
        for (int32_t k = 0; k < 50; ++k)
        {
            Object* transient = Produce(kClassMaterial);
            shared->AddRef();
            shared->Release();
            Object::DestroySingleObject(transient);
        }
        WaitForCanvasBatchBuild(data);
        EXPECT_GT(data.m_SubBatchCount, 0);
        EXPECT_EQ(shared->GetRefCount(), count + 2) << "mesh, entries and this test: every job reference dropped";
        // Only after the wait may the entries change.
        for (int32_t i = 0; i < count; ++i)
            entries[size_t(i)].cull = (i + round) % 2 == 0;
    }
    shared->Release();
}

namespace
{
class CanvasThreadedBuildStressTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartGlobalJobQueue("Tavix Job System", "Worker Thread", 4);
        SetGfxDeviceFactory(kGfxRendererOpenGLES3x, CreateRecordingGfxDevice);
        client = static_cast<GfxDeviceClient*>(CreateGfxDeviceClient(kGfxRendererOpenGLES3x, kGfxCreateThreaded));
        ASSERT_NE(client, nullptr);
        client->FinishRendering();
        static_cast<RecordingGfxDevice*>(client->GetRealDevice())->SetLogging(false);
        SetGfxDevice(client);
    }
    void TearDown() override
    {
        if (client != nullptr)
        {
            ReleaseCanvasBatchData(data);
            client->FinishRendering();
        }
        for (CanvasRenderEntry& entry : entries)
            entry.ReleaseSharedMesh();
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        SetGfxDevice(nullptr);
        DestroyGfxDevice(client);
        SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        StopGlobalJobQueue();
    }

    GfxDeviceClient* client = nullptr;
    CanvasBatchData data;
    std::vector<CanvasRenderEntry> entries;
    std::vector<Object*> objects;
};
}

// Every build has draw items outside their mesh, which the geometry job
// skips. The job runs on a worker the render thread scheduled it on, after
// the main thread's wait has returned and while the main thread goes on to
// the next build: the skipped items are still reported once per build, and
// nothing the main thread reads or writes is the job's.
TEST_F(CanvasThreadedBuildStressTest, SkippedItemsOfAGeometryJobOnTheRenderThreadAreReportedOncePerBuild)
{
    Mesh* mesh = MakeQuad();
    objects.push_back(mesh);
    Material* material = static_cast<Material*>(Produce(kClassMaterial));
    objects.push_back(material);
    const int32_t count = 600;
    const int32_t skippedEach = 6;
    entries.resize(count);
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    for (int32_t i = 0; i < count; ++i)
    {
        CanvasRenderEntry& entry = entries[size_t(i)];
        entry.SetSharedMesh(shared);
        entry.materials[0] = material->GetInstanceID();
        entry.subMeshes[0] = mesh->GetSubMesh(0);
        // Past the mesh's four vertices.
        if (i % (count / skippedEach) == 0)
            entry.subMeshes[0].firstVertex = 1000;
        entry.pairCount = 1;
        entry.matrix.SetTranslate(Vector3f(float(i % 40) * 10, float(i / 40) * 10, 0));
        entry.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(4, 2, 0));
        entry.UpdateCanvasBounds();
    }
    shared->Release();
    CanvasBuildSettings settings;
    settings.entryCount = count;
    settings.vertexTotal = count * 4;
    settings.indexTotal = count * 6;

    LogCapture log;
    const int32_t rounds = 20;
    for (int32_t round = 0; round < rounds; ++round)
    {
        StartCanvasBatchBuild(data, entries.data(), settings);
        WaitForCanvasBatchBuild(data);
        EXPECT_GT(data.m_SubBatchCount, 0);
    }
    // Every command executed: the render thread has ended every job.
    client->FinishRendering();
    EXPECT_EQ(log.CountMessages(std::to_string(skippedEach) +
                                " canvas draw items were not drawn: their geometry lies outside their mesh or the "
                                "canvas buffers."),
              rounds)
        << log.Stop();
}
