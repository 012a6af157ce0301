// The particle geometry jobs on the recording device: a camera at the
// origin with an identity transform (perspective, fov 60, near 0.3, a
// 128 x 128 target), world-space systems with particles placed by hand,
// and the vertices read back from the drawn chunk.
#include "tests/ParticleSystem/ParticleTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/ParticleGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// Mirrors the layout of the billboard vertices in the drawn chunk: 12 + 12 + 4 + 8 + 16 = 52
// bytes. Build copies raw bytes into it, so the order of the fields matters as much as the total
// size.
struct GeometryTestVertex
{
    Vector3f position;
    Vector3f normal;
    uint32_t color;
    float u, v;
    float nextU, nextV, blend, zero;
};
static_assert(sizeof(GeometryTestVertex) == 52);

// Keeps the recording device, a render target and a camera alive around each test. The helpers
// place particles and meshes by hand and no system is played, so the vertices depend only on the
// values a test writes.
class ParticleGeometryTest : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        // A queue that already runs is used as it is. The flag remembers whether this fixture
        // started one, so that TearDown stops no queue that belongs to someone else.
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Particle Geometry Jobs", "Worker Thread", 2);
            startedQueue = true;
        }
        // The device has to be in place before the render target and the camera are created.
        SetGfxDevice(&device);
        device.ClearLog();
        target = static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        target->SetWidth(128);
        target->SetHeight(128);
        camera = MakeCamera("Camera");
    }
    // Takes things down in the reverse order of their use: first the base class destroys the
    // objects in roots, the cameras among them, then the target they draw to, then the device, and
    // last the queue.
    void TearDown() override
    {
        ParticleSystemTest::TearDown();
        Object::DestroySingleObject(target);
        SetGfxDevice(nullptr);
        if (startedQueue)
            StopGlobalJobQueue();
    }

    Camera* MakeCamera(const char* name)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", "Camera", nullptr);
        // Being in roots leaves the camera's destruction to the base class, so tests can make more
        // cameras without cleaning up.
        roots.push_back(go);
        Camera* c = go->QueryComponent<Camera>();
        c->SetFov(60.0f);
        c->SetNear(0.3f);
        // The 128 x 128 target makes the view square, so its width at a given depth equals its
        // height.
        c->SetTargetTexture(target);
        return c;
    }

    // A world-space system with n particles at position, size and rotation
    // as given (white, seeds 1, 2, ...).
    ParticleSystem* MakeParticles(size_t n, const Vector3f& position = Vector3f(0, 0, 10), float size = 2.0f)
    {
        ParticleSystem* system = MakeSystem("Particles");
        system->GetMainSettings().moveWithTransform = false;
        ParticleSystemParticles& p = system->GetParticles();
        // The arrays get their length here, so Resize must come before the writes in the loop.
        p.Resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            p.position[i] = position;
            p.velocity[i] = p.animatedVelocity[i] = Vector3f();
            p.rotation[i] = 0.0f;
            p.size[i] = size;
            p.color[i] = 0xFFFFFFFFu;
            p.randomSeed[i] = uint32_t(i + 1);
            p.agePercent[i] = 0.0f;
            p.invStartLifetime[i] = 1.0f;
        }
        return system;
    }

    // The renderer's geometry built for the camera (again, whatever it
    // built before) and drawn; the drawn billboard vertices.
    std::vector<GeometryTestVertex> Build(ParticleSystemRenderer& renderer, Camera* view = nullptr)
    {
        // A renderer that still holds a chunk for this camera is not built again. Dropping the
        // handle forces a new build, so a test can change a particle and call Build once more.
        renderer.GetDrawRecord().chunk = DynamicVBOChunkHandle();
        device.ClearLog();
        BaseRenderer* list[] = {&renderer};
        ParticleSystemRenderer::PrepareGeometryJobs(list, 1, view != nullptr ? *view : *camera);
        BatchInstance instance{};
        instance.renderer = &renderer;
        instance.nodeIndex = -1;
        VertexChannelBindings bindings;
        bindings.channelMask = 0x8F;
        renderer.RenderMultiple(BatchDrawDescriptor{&instance, 1, 0}, bindings);
        std::vector<GeometryTestVertex> vertices;
        for (const RecordedDraw& draw : device.GetDraws())
        {
            // Draws with another vertex size, such as meshes, are skipped, so for them the result
            // stays empty. If several draws match, the last one replaces the others.
            if (draw.stride != sizeof(GeometryTestVertex))
                continue;
            const size_t n = draw.vertices.size() / sizeof(GeometryTestVertex);
            vertices.resize(n);
            std::memcpy(vertices.data(), draw.vertices.data(), n * sizeof(GeometryTestVertex));
        }
        return vertices;
    }

    size_t CountLog(const char* prefix) const
    {
        size_t count = 0;
        // rfind with position 0 can match only at the start of the line, so this tests for a
        // prefix and ignores the text further along.
        for (const std::string& line : device.GetLog())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    // The vertices repeat a pattern of six points, starting with (0, 0, 0), (1, 0, 0), (2, 0, 0)
    // and (0, 1, 0). Without a colour the mesh has no colour channel at all, which is a different
    // case from a white one.
    Mesh* MakeMesh(uint32_t vertexCount, const ColorRGBA32* colors = nullptr)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        std::vector<Vector3f> positions(vertexCount);
        for (uint32_t v = 0; v < vertexCount; ++v)
            positions[v] = Vector3f(float(v % 3), float(v / 3 % 2), 0.0f);
        mesh->SetVertices(positions.data(), vertexCount);
        if (colors != nullptr)
        {
            std::vector<ColorRGBA32> all(vertexCount, *colors);
            mesh->SetColors32(all.data(), vertexCount);
        }
        std::vector<uint32_t> triangles;
        // Only whole triangles are made. With 1000 vertices that gives 333 triangles, and the last
        // vertex belongs to none.
        for (uint32_t v = 0; v + 2 < vertexCount; v += 3)
            triangles.insert(triangles.end(), {v, v + 1, v + 2});
        mesh->SetSubMeshCount(1, false);
        mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
        // Meshes are not part of roots, so a test that makes some calls DestroyMeshes when it is
        // done with them.
        meshes.push_back(mesh);
        return mesh;
    }

    void UseMeshes(ParticleSystemRenderer& renderer, std::initializer_list<Mesh*> list)
    {
        renderer.SetRenderMode(kParticleRenderMesh);
        int32_t i = 0;
        // A null entry becomes an empty reference and leaves a hole in the slots. Slots beyond the
        // end of the list keep what an earlier call put there.
        for (Mesh* mesh : list)
            renderer.SetMesh(i++, mesh != nullptr ? PPtr<Mesh>(mesh) : PPtr<Mesh>());
        // The cache is rebuilt after all slots are set, so that it matches the new meshes.
        renderer.RebuildMeshCache();
    }

    void DestroyMeshes()
    {
        for (Mesh* mesh : meshes)
            Object::DestroySingleObject(mesh);
        meshes.clear();
    }

    RecordingGfxDevice device;
    RenderTexture* target = nullptr;
    Camera* camera = nullptr;
    std::vector<Mesh*> meshes;
    bool startedQueue = false;
};

void ExpectVector(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST_F(ParticleGeometryTest, BillboardsFaceTheCameraTurnMoveByThePivotAndKeepTheirSize)
{
    ParticleSystem* system = MakeParticles(1);
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    std::vector<GeometryTestVertex> v = Build(renderer);
    ASSERT_EQ(4u, v.size());
    // Size 2 puts the corners 1 unit from the centre on each axis. They run clockwise as the
    // camera sees them, starting at the top left.
    const Vector3f corners[4] = {Vector3f(-1, 1, 10), Vector3f(1, 1, 10), Vector3f(1, -1, 10), Vector3f(-1, -1, 10)};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        ExpectVector(corners[k], v[size_t(k)].position);
        EXPECT_EQ(uvs[k][0], v[size_t(k)].u);
        EXPECT_EQ(uvs[k][1], v[size_t(k)].v);
        // Without a texture sheet there is no next frame, so both sets of coordinates are equal
        // and the blend is 0.
        EXPECT_EQ(uvs[k][0], v[size_t(k)].nextU);
        EXPECT_EQ(uvs[k][1], v[size_t(k)].nextV);
        EXPECT_EQ(0.0f, v[size_t(k)].blend);
        EXPECT_EQ(0xFFFFFFFFu, v[size_t(k)].color);
        ExpectVector(Vector3f(0, 0, -1), v[size_t(k)].normal);
    }
    // The storage's reference went back with the job.
    EXPECT_EQ(1, system->GetParticles().GetReferenceCount());

    // A quarter turn, clockwise as the camera sees it: corner 0 goes from the top left (-1, 1) to
    // the top right (1, 1).
    system->GetParticles().rotation[0] = 1.5707964f;
    ExpectVector(Vector3f(1, 1, 10), Build(renderer)[0].position);
    system->GetParticles().rotation[0] = 0.0f;
    // The pivot is measured in particle sizes: 0.5 x 2 moves the quad 1 unit to the right, which
    // takes corner 0 from x = -1 to 0.
    renderer.SetPivot(Vector3f(0.5f, 0, 0));
    ExpectVector(Vector3f(0, 1, 10), Build(renderer)[0].position);
    renderer.SetPivot(Vector3f());

    // Size 10 held to half the view width at depth 10 (11.547 units).
    system->GetParticles().size[0] = 10.0f;
    v = Build(renderer);
    // The view is 2 x 10 x tan(30°) = 11.547 wide at that depth. Half of it is a size of 5.7735,
    // and a corner lies half of that, 2.8868, from the centre.
    EXPECT_NEAR(2.8868f, v[1].position.x, 1e-3f);
    // With normal direction 0 the normals point through the corners.
    renderer.SetNormalDirection(0.0f);
    v = Build(renderer);
    ExpectVector(Vector3f(0.5f, 0.5f, 0.0f), v[1].normal, 1e-5f);

    // Behind the camera with a minimum size: nothing to see.
    renderer.SetMinParticleSize(0.1f);
    system->GetParticles().position[0] = Vector3f(0, 0, -10);
    v = Build(renderer);
    // Corners 0 and 2 are opposite each other. With both at the centre the quad has no area, so
    // the minimum size does not blow up a particle behind the camera.
    ExpectVector(Vector3f(0, 0, -10), v[0].position);
    ExpectVector(Vector3f(0, 0, -10), v[2].position);
}

TEST_F(ParticleGeometryTest, StretchedBillboardsRunFromHeadToTail)
{
    ParticleSystem* system = MakeParticles(2, Vector3f(0, 0, 10), 1.0f);
    system->GetParticles().velocity[0] = Vector3f(0, 5, 0);
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    renderer.SetRenderMode(kParticleRenderStretched);
    renderer.SetLengthScale(2.0f);
    const std::vector<GeometryTestVertex> v = Build(renderer);
    ASSERT_EQ(8u, v.size());
    // Corners 0 and 3 are the head at the particle, 1 and 2 the tail. The tail lies size 1 x
    // length scale 2 = 2 units back against the velocity. The speed of 5 adds nothing to the
    // length here and only gives the direction.
    const Vector3f moving[4] = {Vector3f(0.5f, 0, 10), Vector3f(0.5f, -2, 10), Vector3f(-0.5f, -2, 10),
                                Vector3f(-0.5f, 0, 10)};
    for (int k = 0; k < 4; ++k)
    {
        ExpectVector(moving[k], v[size_t(k)].position);
        ExpectVector(Vector3f(0, 0, 10), v[size_t(4 + k)].position); // at rest: all in one point
    }
}

TEST_F(ParticleGeometryTest, HorizontalBillboardsLieInTheGroundPlane)
{
    ParticleSystem* system = MakeParticles(1);
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    renderer.SetRenderMode(kParticleRenderHorizontal);
    const std::vector<GeometryTestVertex> v = Build(renderer);
    ASSERT_EQ(4u, v.size());
    // Each corner lies 1 unit from the centre, so the diagonal is 2 and the side about 1.414. A
    // camera-facing billboard of the same size has sides of 2.
    ExpectVector(Vector3f(-0.70711f, 0, 10.70711f), v[0].position);
    for (const GeometryTestVertex& vertex : v)
    {
        EXPECT_NEAR(0.0f, vertex.position.y, 1e-6f);
        EXPECT_NEAR(1.0f, Magnitude(vertex.position - Vector3f(0, 0, 10)), 1e-5f);
    }
}

TEST_F(ParticleGeometryTest, TextureSheetFramesAndTheirBlend)
{
    ParticleSystem* system = MakeParticles(1);
    UVModule& uv = system->GetUVModule();
    uv.enabled = true;
    uv.tilesX = 4;
    uv.tilesY = 2;
    // The sheet has 4 x 2 = 8 frames, and 0.3 x 8 = 2.4 means frame 2 blended by 0.4 into frame 3.
    // Frame 2 is the third column of the top row, so u runs from 0.5 to 0.75 and v from 1 down to
    // 0.5; frame 3 has u from 0.75 to 1.
    MakeConstantCurve(uv.frameOverTime, 0.3f);
    std::vector<GeometryTestVertex> v = Build(*system->GetRenderer());
    ASSERT_EQ(4u, v.size());
    EXPECT_FLOAT_EQ(0.5f, v[0].u);
    EXPECT_FLOAT_EQ(0.75f, v[1].u);
    EXPECT_FLOAT_EQ(1.0f, v[0].v);
    EXPECT_FLOAT_EQ(0.5f, v[2].v);
    EXPECT_FLOAT_EQ(0.75f, v[0].nextU);
    EXPECT_FLOAT_EQ(1.0f, v[1].nextU);
    EXPECT_NEAR(0.4f, v[0].blend, 1e-5f);

    // A frame of exactly 1 (a random row drawn as 1.0 in a sheet of two
    // rows) lies just below the sheet.
    uint32_t seed = 0;
    // A draw of exactly 1.0 is rare, so the loop searches for a seed that gives one. The limit
    // keeps the search finite, and the assertion after it stops the test if there is none.
    for (; seed < 50000000u; ++seed)
        if (ParticleRandomFloat(seed, -1353703356) == 1.0f)
            break;
    ASSERT_LT(seed, 50000000u);
    system->GetParticles().randomSeed[0] = seed;
    uv.animationType = 1;
    uv.randomRow = true;
    MakeConstantCurve(uv.frameOverTime, 0.0f);
    v = Build(*system->GetRenderer());
    EXPECT_FLOAT_EQ(0.0f, v[0].u);
    // A draw of 1.0 times two rows selects row 2, while the sheet has only rows 0 and 1. Each row
    // is 0.5 high and counted down from v = 1, so row 2 covers v from 0 to -0.5.
    EXPECT_FLOAT_EQ(-0.5f, v[2].v);
    EXPECT_FLOAT_EQ(0.0f, v[0].v);
}

TEST_F(ParticleGeometryTest, MeshParticlesFallIntoChunksAndTakeTheMeshColours)
{
    Mesh* large = MakeMesh(1000);
    ParticleSystem* system = MakeParticles(40);
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    UseMeshes(renderer, {large});
    Build(renderer);
    const ParticleRendererDrawRecord& record = renderer.GetDrawRecord();
    ASSERT_EQ(2u, record.chunkCount);
    EXPECT_EQ(32u, record.chunks[0].endParticle);
    EXPECT_EQ(32000u, record.chunks[0].endVertex);
    // The ends are running totals and not sizes: the second chunk holds 8 particles and 8000
    // vertices, but ends at 40 and 40000.
    EXPECT_EQ(40u, record.chunks[1].endParticle);
    EXPECT_EQ(40000u, record.chunks[1].endVertex);
    EXPECT_EQ(2u, CountLog("DynamicVBO::DrawChunk"));

    // 300 particles: the eighth boundary ends the walk at particle 256.
    ParticleSystem* many = MakeParticles(300);
    ParticleSystemRenderer& crowded = *many->GetRenderer();
    UseMeshes(crowded, {large});
    {
        LogCapture log;
        Build(crowded);
        // Eight chunks of 32 particles hold 256 of the 300. The other 44 are dropped with a single
        // message, not one for each particle.
        EXPECT_EQ(1, LogCapture::CountMessages("Mesh particle system has too many vertices - some particles will be ignored"));
    }
    const ParticleRendererDrawRecord& full = crowded.GetDrawRecord();
    EXPECT_EQ(8u, full.chunkCount);
    EXPECT_EQ(256u, full.chunks[7].endParticle);
    // The record holds the reduced count, so a draw cannot ask for particles that have no
    // vertices.
    EXPECT_EQ(256u, full.particleCount);
    EXPECT_EQ(8u, CountLog("DynamicVBO::DrawChunk"));
    EXPECT_EQ(1, many->GetParticles().GetReferenceCount());
    DestroyMeshes();
}

TEST_F(ParticleGeometryTest, MeshesStopAtTheFirstMissingOneAndTintTheParticleColour)
{
    const ColorRGBA32 grey(127, 127, 127, 127);
    Mesh* plain = MakeMesh(3);
    Mesh* tinted = MakeMesh(3, &grey);
    ParticleSystem* system = MakeParticles(2);
    // All four bytes are the same, so the checks below do not depend on the order of the colour
    // channels.
    system->GetParticles().color[0] = system->GetParticles().color[1] = 0xC8C8C8C8u;
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    UseMeshes(renderer, {plain, nullptr, tinted, tinted});
    Build(renderer);
    // The empty second slot ends the list, so the two meshes behind it are not used although they
    // are set.
    EXPECT_EQ(1u, renderer.GetDrawRecord().meshCount);
    const RecordedDraw* draw = nullptr;
    for (const RecordedDraw& d : device.GetDraws())
        draw = &d;
    ASSERT_NE(nullptr, draw);
    ASSERT_EQ(16u, draw->stride); // position and colour
    // The position takes the first 12 bytes of a vertex, so byte 12 is the first byte of its
    // colour.
    EXPECT_EQ(0xC8u, draw->vertices[12]); // no mesh colours: the particle's

    // Only slot 0 changes. The empty slot 1 from the call before still ends the list there, so
    // tinted is the one mesh in use.
    UseMeshes(renderer, {tinted});
    Build(renderer);
    draw = &device.GetDraws().back();
    // The mesh colour counts as its value plus one: (127 + 1) x 200 / 256 = 100. With that rule a
    // mesh colour of 255 leaves the particle's colour unchanged.
    EXPECT_EQ(uint8_t((128 * 0xC8) >> 8), draw->vertices[12]); // half of it
    // Mesh vertices in simulation space, scaled by the size: vertex 1 is (1, 0, 0).
    float x;
    // Byte 16 is where the second vertex begins, and its x of 1 times the particle size of 2 gives
    // 2.
    std::memcpy(&x, draw->vertices.data() + 16, 4);
    EXPECT_FLOAT_EQ(2.0f, x);
    DestroyMeshes();
}

TEST_F(ParticleGeometryTest, EachCameraBuildsOnceAndBillboardsShareOneChunkAndIndexList)
{
    ParticleSystem* a = MakeParticles(3);
    ParticleSystem* b = MakeParticles(5);
    ParticleSystem* empty = MakeParticles(0);
    GameObject* bare = MakeObject("Bare");
    ParticleSystemRenderer* loose =
        static_cast<ParticleSystemRenderer*>(AddComponent(*bare, kClassParticleSystemRenderer));
    // The last two entries are the cases with nothing to draw: a system without particles and a
    // renderer on an object that has no particle system. Both must pass through with a particle
    // count of 0.
    BaseRenderer* list[] = {a->GetRenderer(), b->GetRenderer(), empty->GetRenderer(), loose};
    device.ClearLog();
    ParticleSystemRenderer::PrepareGeometryJobs(list, 4, *camera);
    // One batch: two jobs and the index job of 6 x 5 indices.
    EXPECT_EQ(1u, CountLog("ScheduleDynamicVBOGeometryJobs(3,"));
    // 3 + 5 particles with 4 vertices each make 32 vertices. The index list is only as long as the
    // largest system needs, since both systems draw from its start.
    EXPECT_EQ(1u, CountLog("DynamicVBO::GetChunk(52, 32, 30,"));
    EXPECT_EQ(0u, a->GetRenderer()->GetDrawRecord().vertexByteOffset);
    // One particle takes 4 vertices x 52 bytes = 208 bytes, so the second system's vertices begin
    // right behind the first system's three particles.
    EXPECT_EQ(3u * 208u, b->GetRenderer()->GetDrawRecord().vertexByteOffset);
    EXPECT_EQ(0u, empty->GetRenderer()->GetDrawRecord().particleCount);
    EXPECT_EQ(0u, loose->GetDrawRecord().particleCount);

    // The same camera again: nothing built.
    device.ClearLog();
    ParticleSystemRenderer::PrepareGeometryJobs(list, 4, *camera);
    EXPECT_EQ(0u, CountLog("ScheduleDynamicVBOGeometryJobs"));
    // Another view: built again.
    Camera* other = MakeCamera("Other");
    other->GetGameObject().GetTransform().SetPosition(Vector3f(0, 1, 0));
    ParticleSystemRenderer::PrepareGeometryJobs(list, 4, *other);
    EXPECT_EQ(1u, CountLog("ScheduleDynamicVBOGeometryJobs(3,"));

    // A device drawing quads needs no index job.
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global, so the old value is kept and put back as soon as the build is done.
    const bool quads = caps.hasNativeQuad;
    caps.hasNativeQuad = true;
    device.ClearLog();
    // Clearing the handles forces a new build, so the log shows what this device setting schedules
    // and not the result of a skipped one. The cast holds because the list contains only particle
    // renderers.
    for (BaseRenderer* renderer : list)
        static_cast<ParticleSystemRenderer*>(renderer)->GetDrawRecord().chunk = DynamicVBOChunkHandle();
    ParticleSystemRenderer::PrepareGeometryJobs(list, 4, *camera);
    caps.hasNativeQuad = quads;
    EXPECT_EQ(1u, CountLog("ScheduleDynamicVBOGeometryJobs(2, 2)"));
    // The vertices are the same 32, but the chunk now has room for 0 indices.
    EXPECT_EQ(1u, CountLog("DynamicVBO::GetChunk(52, 32, 0,"));
    EXPECT_EQ(1, a->GetParticles().GetReferenceCount());
}

TEST_F(ParticleGeometryTest, AChunkTheDeviceCannotGiveDrawsNothing)
{
    ParticleSystem* system = MakeParticles(4);
    device.SetFailDynamicVBOChunks(true);
    const std::vector<GeometryTestVertex> v = Build(*system->GetRenderer());
    device.SetFailDynamicVBOChunks(false);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(0u, CountLog("DynamicVBO::DrawChunk"));
    // The storage reference must come back on the failure path too, where no geometry is written.
    // A count left above 1 would make the storage look as if a job were still reading it.
    EXPECT_EQ(1, system->GetParticles().GetReferenceCount());
}
