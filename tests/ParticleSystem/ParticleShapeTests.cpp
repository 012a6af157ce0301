/*
 * Checks where the shape module puts new particles and which way it sends them. Most tests set up
 * a system of one shape, prepare particles at the origin moving along +z, run the module's Start
 * from a fixed seed and look at the positions, velocities and colours it leaves. Mesh shapes need
 * more steps in order: assign the mesh, resolve it, acquire its data, place particles and release
 * the data. The later tests cover meshes that are unusable, shrink, change or are destroyed,
 * skinning by bones, and the bounds of a shape.
 */
#include "tests/ParticleSystem/ParticleTestSupport.h"

#include <cmath>
#include <functional>
#include <map>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A zero vector comes back as it is, so there is no division by zero.
Vector3f ShapeNormalize(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : v;
}

// count particles as the initial module leaves them at the origin of an
// identity frame: moving along +z at speed 1, white.
void Prepare(ParticleSystemParticles& p, size_t count)
{
    p.Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        p.position[i] = Vector3f();
        p.velocity[i] = Vector3f(0, 0, 1);
        p.animatedVelocity[i] = Vector3f();
        p.color[i] = 0xFFFFFFFFu;
    }
}

// Prepares the particles afresh and seeds the module's generator before each Start, so a call
// gives the same result whatever ran before it. Particles the shape can't place keep the prepared
// origin and +z, which the tests of unusable meshes look for.
void Place(ParticleSystem& system, ParticleSystemParticles& p, size_t count, uint32_t seed = 1)
{
    Prepare(p, count);
    system.GetShapeModule().random.SetSeed(seed);
    Matrix4x4f identity;
    identity.SetIdentity();
    system.GetShapeModule().Start(system.GetMainSettings(), system.GetState(), p, identity, 0, true);
}

// Builds a one-submesh mesh whose normals all point along +z, so the expected direction and the
// normal offset are along z. The caller owns the mesh: it goes into the fixture's objects unless
// the test destroys it itself.
Mesh* MakeTriangleMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
                       const std::vector<ColorRGBA32>* colors = nullptr)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    std::vector<Vector3f> normals(positions.size(), Vector3f(0, 0, 1));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    if (colors != nullptr)
        mesh->SetColors32(colors->data(), uint32_t(colors->size()));
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    mesh->RecalculateBounds();
    return mesh;
}

// Adds shape systems to the particle fixture and destroys the meshes and materials a test hands
// over in objects.
struct ShapeTest : ParticleSystemTest
{
    ParticleSystem* MakeShape(int32_t type)
    {
        ParticleSystem* system = MakeSystem("Shape");
        system->GetShapeModule().type = type;
        return system;
    }
    void TearDown() override
    {
        // The base teardown comes first, so the meshes and materials are still there while it
        // runs.
        ParticleSystemTest::TearDown();
        for (Object* o : objects)
            Object::DestroySingleObject(o);
        objects.clear();
    }
    // Owned here until TearDown. An object the test destroys itself must not be added, or it would
    // be destroyed twice.
    std::vector<Object*> objects;
};
} // namespace

TEST_F(ShapeTest, TheFirstConeParticleOfSeedOne)
{
    ParticleSystem* system = MakeShape(kShapeCone);
    ParticleSystemParticles p;
    Place(*system, p, 1);
    // The direction leans out with the distance from the axis: 0.475117 x tan 25 degrees =
    // 0.22155, and (0.22155, 0.00044, 1) scaled to length 1 gives the velocity below.
    EXPECT_NEAR(0.475117f, p.position[0].x, 1e-5f);
    EXPECT_NEAR(0.000941f, p.position[0].y, 1e-5f);
    EXPECT_NEAR(0.0f, p.position[0].z, 1e-6f);
    EXPECT_NEAR(0.216306f, p.velocity[0].x, 1e-5f);
    EXPECT_NEAR(0.000429f, p.velocity[0].y, 1e-5f);
    EXPECT_NEAR(0.976326f, p.velocity[0].z, 1e-5f);
}

TEST_F(ShapeTest, DistributionsStayWithinTheirShapes)
{
    constexpr size_t kCount = 2000;
    // One row for each shape: set changes the module from its defaults, and holds tests one
    // particle's position and velocity. The velocity can be read as a direction because the
    // particles start at speed 1.
    struct Case
    {
        const char* name;
        int32_t type;
        std::function<void(ShapeModule&)> set;
        std::function<bool(const Vector3f& p, const Vector3f& d)> holds;
    };
    // The random cone row leaves the angle at its default of 25 degrees, so no direction may have
    // a z below this cosine.
    const float cos25 = std::cos(25.0f / 180.0f * float(M_PI));
    const Case cases[] = {
        {"sphere", kShapeSphere, [](ShapeModule& s) { s.radius = 2; },
         [](const Vector3f& p, const Vector3f& d) {
             // Directions point away from the centre, but close to it the position gives no usable
             // direction, so the check is left out there.
             return Magnitude(p) <= 2.0001f && (Magnitude(p) < 1e-4f || Dot(ShapeNormalize(p), d) > 0.9999f);
         }},
        {"hemisphere", kShapeHemisphere, [](ShapeModule&) {}, [](const Vector3f& p, const Vector3f&) { return p.z >= 0.0f && Magnitude(p) <= 1.0001f; }},
        {"flat cone", kShapeCone, [](ShapeModule& s) { s.angle = 0; },
         [](const Vector3f&, const Vector3f& d) { return std::fabs(d.z - 1.0f) < 1e-6f; }},
        {"random cone", kShapeCone, [](ShapeModule& s) { s.randomDirection = true; },
         [cos25](const Vector3f&, const Vector3f& d) { return d.z >= cos25 - 1e-5f; }},
        {"point box", kShapeBox, [](ShapeModule& s) { s.boxX = s.boxY = s.boxZ = 0; },
         [](const Vector3f& p, const Vector3f& d) { return p == Vector3f() && d == Vector3f(0, 0, 1); }},
        {"random point box", kShapeBox, [](ShapeModule& s) { s.boxX = s.boxY = s.boxZ = 0; s.randomDirection = true; },
         [](const Vector3f& p, const Vector3f& d) { return p == Vector3f() && std::fabs(Magnitude(d) - 1.0f) < 1e-4f; }},
        {"quarter circle", kShapeCircle, [](ShapeModule& s) { s.arc = 90; },
         [](const Vector3f& p, const Vector3f&) { return p.x >= -1e-6f && p.y >= -1e-6f && p.z == 0.0f; }},
        {"line", kShapeSingleSidedEdge, [](ShapeModule& s) { s.radius = 3; },
         [](const Vector3f& p, const Vector3f& d) { return std::fabs(p.x) <= 3.0f && p.y == 0 && p.z == 0 && d == Vector3f(0, 1, 0); }},
        {"cone volume", kShapeConeVolume, [](ShapeModule&) {},
         [](const Vector3f& p, const Vector3f&) {
             // The allowed radius grows with height: 1 at the base, and 1 + 5 x 0.4663 = 3.33 at
             // the top of the default length of 5.
             const float tan25 = std::tan(25.0f / 180.0f * float(M_PI));
             return p.z >= 0.0f && p.z <= 5.0f + 1e-4f && std::hypot(p.x, p.y) <= 1.0f + p.z * tan25 + 1e-4f;
         }},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeShape(c.type);
        c.set(system->GetShapeModule());
        ParticleSystemParticles p;
        Place(*system, p, kCount);
        // Failures are counted, so a broken shape gives one message with its name and not
        // thousands.
        int failures = 0;
        for (size_t i = 0; i < kCount; ++i)
            failures += c.holds(p.position[i], p.velocity[i]) ? 0 : 1;
        EXPECT_EQ(0, failures) << c.name;
    }

    // Circle radii are uniform in length: about half within R / 2.
    ParticleSystem* circle = MakeShape(kShapeCircle);
    ParticleSystemParticles p;
    Place(*circle, p, kCount);
    int inner = 0;
    for (size_t i = 0; i < kCount; ++i)
        inner += Magnitude(p.position[i]) < 0.5f ? 1 : 0;
    // Half of 2000 is 1000; points spread evenly by area would give about 500. The margin of 100
    // is over four standard deviations, since sqrt(2000 x 0.25) is about 22.
    EXPECT_NEAR(1000, inner, 100);
}

TEST_F(ShapeTest, MeshModesSampleTheTriangles)
{
    ParticleSystem* system = MakeShape(kShapeMesh);
    ShapeModule& shape = system->GetShapeModule();
    Mesh* triangle = MakeTriangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    objects.push_back(triangle);
    shape.m_Mesh = PPtr<Mesh>(triangle);
    // In these tests 2 samples the triangle surface, 1 the edges and 0 the vertices.
    shape.placementMode = 2;
    // Builds the triangle table from the assigned mesh, so it must follow the assignment. The
    // single triangle has legs of length 1 and so an area of 0.5.
    shape.ResolveMesh();
    ASSERT_EQ(1u, shape.triangles.size());
    EXPECT_FLOAT_EQ(0.5f, shape.totalArea);
    // Sampling reads the mesh through the data acquired here, which stays held until
    // ReleaseMeshData, over all the placements in between.
    shape.AcquireMeshData(Matrix4x4f::identity());
    ParticleSystemParticles p;
    Place(*system, p, 500);
    for (size_t i = 0; i < 500; ++i)
    {
        const Vector3f& q = p.position[i];
        // Inside this triangle means x and y not negative and x + y at most 1; the small margins
        // are for rounding.
        EXPECT_TRUE(q.x >= -1e-6f && q.y >= -1e-6f && q.x + q.y <= 1.0f + 1e-5f && q.z == 0.0f) << i;
        EXPECT_EQ(Vector3f(0, 0, 1), p.velocity[i]);
    }
    shape.m_MeshNormalOffset = 0.5f;
    Place(*system, p, 10);
    // The offset goes along the normal, which is +z, so a surface at z = 0 gives z = 0.5.
    EXPECT_FLOAT_EQ(0.5f, p.position[0].z);

    // Edge mode: every point on one of the three edges.
    shape.m_MeshNormalOffset = 0.0f;
    shape.placementMode = 1;
    Place(*system, p, 500);
    for (size_t i = 0; i < 500; ++i)
    {
        const Vector3f& q = p.position[i];
        // The three edges are the lines x = 0, y = 0 and x + y = 1.
        const bool onEdge = std::fabs(q.x) < 1e-5f || std::fabs(q.y) < 1e-5f || std::fabs(q.x + q.y - 1.0f) < 1e-5f;
        EXPECT_TRUE(onEdge) << q.x << " " << q.y;
    }
    shape.ReleaseMeshData();

    // Vertex mode on two triangles sharing an edge: the shared vertices come
    // up twice as often.
    Mesh* quad = MakeTriangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    objects.push_back(quad);
    shape.m_Mesh = PPtr<Mesh>(quad);
    shape.placementMode = 0;
    shape.ResolveMesh();
    shape.AcquireMeshData(Matrix4x4f::identity());
    Place(*system, p, 6000);
    std::map<std::pair<float, float>, int> hits;
    // Vertex mode places particles exactly on the vertices, so the coordinates can serve as map
    // keys without rounding.
    for (size_t i = 0; i < 6000; ++i)
        ++hits[{p.position[i].x, p.position[i].y}];
    const double shared = (hits[{1, 0}] + hits[{0, 1}]) / 2.0;
    const double single = (hits[{0, 0}] + hits[{1, 1}]) / 2.0;
    EXPECT_NEAR(2.0, shared / single, 0.25);
    shape.ReleaseMeshData();
}

TEST_F(ShapeTest, MeshColoursTintTheParticles)
{
    ParticleSystem* system = MakeShape(kShapeMesh);
    ShapeModule& shape = system->GetShapeModule();
    // All three vertices have the same colour, so a blend anywhere on the triangle is still pure
    // red.
    std::vector<ColorRGBA32> red(3, ColorRGBA32(255, 0, 0, 255));
    Mesh* mesh = MakeTriangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, &red);
    objects.push_back(mesh);
    shape.m_Mesh = PPtr<Mesh>(mesh);
    for (int32_t mode : {0, 2})
    {
        shape.placementMode = mode;
        shape.ResolveMesh();
        shape.AcquireMeshData(Matrix4x4f::identity());
        ParticleSystemParticles p;
        Place(*system, p, 20);
        for (size_t i = 0; i < 20; ++i)
            EXPECT_EQ(ColorRGBA32(255, 0, 0, 255).GetUInt32(), p.color[i]) << mode;
        // With the flag off the particles keep the white that Prepare gave them. It is set back
        // for the next mode.
        shape.m_UseMeshColors = false;
        Place(*system, p, 20);
        EXPECT_EQ(0xFFFFFFFFu, p.color[0]) << mode;
        shape.m_UseMeshColors = true;
        shape.ReleaseMeshData();
    }
}

TEST_F(ShapeTest, AMeshRendererTintsByItsMaterialUnlessTheMeshHasColours)
{
    ParticleSystem* system = MakeShape(kShapeMeshRenderer);
    ShapeModule& shape = system->GetShapeModule();
    GameObject* holder = MakeObject("Holder");
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*holder, ClassID(23)));
    ASSERT_NE(nullptr, renderer);
    Mesh* plain = MakeTriangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    objects.push_back(plain);
    renderer->SetSharedMesh(PPtr<Mesh>(plain));
    Material* material = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    objects.push_back(material);
    // The mesh has no colours of its own at first, so the white particles can turn green only
    // through this material.
    material->SetColor(PropertyToID("_Color"), ColorRGBAf(0, 1, 0, 1));
    renderer->SetSharedMaterial(PPtr<Material>(material));
    shape.m_MeshRenderer = PPtr<MeshRenderer>(renderer);
    shape.placementMode = 2;
    shape.ResolveMesh();
    shape.AcquireMeshData(Matrix4x4f::identity());
    ParticleSystemParticles p;
    Place(*system, p, 5);
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255).GetUInt32(), p.color[0]);
    shape.ReleaseMeshData();

    std::vector<ColorRGBA32> blue(3, ColorRGBA32(0, 0, 255, 255));
    Mesh* coloured = MakeTriangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, &blue);
    objects.push_back(coloured);
    renderer->SetSharedMesh(PPtr<Mesh>(coloured));
    // The renderer now has another mesh, so the shape must resolve and acquire again; its table
    // and data belonged to the first one.
    shape.ResolveMesh();
    shape.AcquireMeshData(Matrix4x4f::identity());
    Place(*system, p, 5);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255).GetUInt32(), p.color[0]); // vertex colours win
    shape.ReleaseMeshData();
    // The emitter follows the renderer's transform.
    holder->GetTransform().SetLocalPosition(Vector3f(7, 0, 0));
    Matrix4x4f m;
    // The shape system itself was not moved, so x = 7 can come only from the renderer's object.
    system->UpdateEmitterMatrix(m);
    EXPECT_EQ(Vector3f(7, 0, 0), m.GetPosition());
}

TEST_F(ShapeTest, UnusableMeshesPlaceNothing)
{
    ParticleSystem* system = MakeShape(kShapeMesh);
    ShapeModule& shape = system->GetShapeModule();
    // A line strip as the used submesh drops the mesh.
    Mesh* lines = MakeTriangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    objects.push_back(lines);
    const uint16_t strip[3] = {0, 1, 2};
    // Replaces the triangles of submesh 0, the one the shape uses, with a topology it can't
    // sample.
    lines->SetIndices(strip, 3, 0, 4 /* line strip */, Mesh::kIndices16Bit);
    shape.m_Mesh = PPtr<Mesh>(lines);
    shape.ResolveMesh();
    EXPECT_EQ(nullptr, shape.resolvedMesh);
    ParticleSystemParticles p;
    Place(*system, p, 3);
    // With no mesh resolved, Start leaves the particle where Prepare put it.
    EXPECT_EQ(Vector3f(), p.position[0]);

    // A mesh edited to fewer vertices after its table was built: nothing is
    // read past its vertices.
    Mesh* shrinking = MakeTriangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    objects.push_back(shrinking);
    shape.m_Mesh = PPtr<Mesh>(shrinking);
    shape.ResolveMesh();
    ASSERT_EQ(2u, shape.triangles.size());
    // Leaves vertices 0 and 1, while the two triangles counted above also name vertices 2 and 3.
    shrinking->ResizeVertices(2, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal));
    ASSERT_EQ(2u, shrinking->GetVertexCount());
    shape.AcquireMeshData(Matrix4x4f::identity());
    Place(*system, p, 3);
    // Both position and velocity stay as prepared: a triangle that names a missing vertex places
    // nothing.
    EXPECT_EQ(Vector3f(), p.position[0]);
    EXPECT_EQ(Vector3f(0, 0, 1), p.velocity[0]);
    shape.ReleaseMeshData();
    // Rebuilt, the table keeps no triangle naming a missing vertex.
    shape.BuildTriangleTable();
    // Both triangles, (0 1 2) and (2 1 3), name vertex 2, so with two vertices left neither can
    // stay.
    EXPECT_TRUE(shape.triangles.empty());
}

TEST_F(ShapeTest, SkinnedMeshesSampleThroughTheirBones)
{
    ParticleSystem* system = MakeShape(kShapeSkinnedMeshRenderer);
    ShapeModule& shape = system->GetShapeModule();
    Mesh* mesh = MakeTriangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    objects.push_back(mesh);
    // As the renderer would resolve: its mesh, its table and pinned data.
    shape.resolvedMesh = mesh;
    shape.BuildTriangleTable();
    shape.meshData = mesh->AcquireSharedMeshData();
    Matrix4x4f bones[2];
    bones[0].SetIdentity();
    // The mesh lies at z = 0 and the bones only move it along z, to 10 and 20, so a particle's z
    // shows which bones moved it.
    bones[0].SetTR(Vector3f(0, 0, 10), Quaternionf::identity());
    bones[1].SetTR(Vector3f(0, 0, 20), Quaternionf::identity());
    // The layout of one vertex's influences: two weights, then two bone indices, to match
    // bonesPerVertex = 2.
    struct Two
    {
        float w[2];
        int32_t i[2];
    } influences[3] = {{{0.5f, 0.5f}, {0, 1}}, {{0.5f, 0.5f}, {0, 1}}, {{1.0f, 0.0f}, {0, 7}}};
    ParticleSkinningData skin;
    skin.bonesPerVertex = 2;
    skin.influences = influences;
    skin.influenceCount = 3;
    skin.boneMatrices = bones;
    skin.boneCount = 2;
    // The module keeps only a pointer to this local, and the skinning data points on to the local
    // arrays, so they must all live until ReleaseMeshData clears it.
    shape.skinning = &skin;
    shape.placementMode = 0;
    ParticleSystemParticles p;
    Place(*system, p, 50);
    for (size_t i = 0; i < 50; ++i)
    {
        // Vertices 0 and 1 weigh both bones equally: 0.5 x 10 + 0.5 x 20 = 15.
        const bool blended = std::fabs(p.position[i].z - 15.0f) < 1e-4f; // halfway between the bones
        // Vertex 2 has its full weight on bone 0, so z = 10. Its second index, 7, lies past the
        // two bones given and must not be used for a read.
        const bool third = std::fabs(p.position[i].z - 10.0f) < 1e-4f;   // bone 7 left out
        EXPECT_TRUE(blended || third) << p.position[i].z;
    }
    shape.ReleaseMeshData();
    EXPECT_EQ(nullptr, shape.skinning);
}

TEST_F(ShapeTest, BoundsCoverPositionsAndReach)
{
    // Bounds are the emitting shape widened by how far particles travel, from reachMin to
    // reachMax. The cone's side is 1 + 5 x sin 25 degrees = 3.11309 and its top 5. The box, with
    // half sizes 1, 2 and 3, grows only along +z, to 3 + 3 = 6. The edge emits along +y, so its
    // reach of 1 and a margin of 0.1 give 1.1.
    struct Case
    {
        int32_t type;
        std::function<void(ShapeModule&)> set;
        float reachMin, reachMax;
        Vector3f low, high;
    } cases[] = {
        {kShapeCone, [](ShapeModule&) {}, 0, 5, {-3.1130913f, -3.1130913f, 0}, {3.1130913f, 3.1130913f, 5}},
        {kShapeBox, [](ShapeModule& s) { s.boxX = 2; s.boxY = 4; s.boxZ = 6; }, 1, 3, {-1, -2, -3}, {1, 2, 6}},
        {kShapeSingleSidedEdge, [](ShapeModule& s) { s.radius = 2; }, 1, 1, {-2, -0.1f, -0.1f}, {2, 1.1f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeShape(c.type);
        c.set(system->GetShapeModule());
        Vector3f low, high;
        system->GetShapeModule().CalculateBounds(low, high, Vector3f(1, 1, 1), c.reachMin, c.reachMax);
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_NEAR(c.low[a], low[a], 1e-5f) << c.type << " " << a;
            EXPECT_NEAR(c.high[a], high[a], 1e-5f) << c.type << " " << a;
        }
    }
}

TEST_F(ShapeTest, TheMeshLifeFollowsItsMessages)
{
    ParticleSystem* system = MakeShape(kShapeMesh);
    ShapeModule& shape = system->GetShapeModule();
    Mesh* mesh = MakeTriangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // The mesh is not added to objects, because the test destroys it below.
    shape.m_Mesh = PPtr<Mesh>(mesh);
    // Waking the system resolves the mesh; the test makes no ResolveMesh call of its own here.
    system->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_EQ(mesh, shape.resolvedMesh);
    // Modified: the table follows.
    const uint32_t two[6] = {0, 1, 2, 0, 2, 1};
    // The new index list has two triangles over the same three vertices. The table follows through
    // the mesh's own notice, with no call to the shape.
    mesh->SetTriangles(two, 6, 0);
    EXPECT_EQ(2u, shape.triangles.size());
    // Deleted: the pointer goes; the next update finds nothing and places nothing.
    Object::DestroySingleObject(mesh);
    EXPECT_EQ(nullptr, shape.resolvedMesh);
    // Acquiring with no resolved mesh must be harmless: the data stays null, and the placement
    // below leaves its particles at the origin.
    shape.AcquireMeshData(Matrix4x4f::identity());
    EXPECT_EQ(nullptr, shape.meshData);
    ParticleSystemParticles p;
    Place(*system, p, 2);
    EXPECT_EQ(Vector3f(), p.position[0]);

    // A fixed seed repeats the same positions after a restart.
    ParticleSystem* sphere = MakeShape(kShapeSphere);
    sphere->GetMainSettings().randomSeed = 11;
    Matrix4x4f identity;
    identity.SetIdentity();
    std::vector<Vector3f> runs[2];
    for (std::vector<Vector3f>& run : runs)
    {
        // Takes the generator back to the start of the fixed seed. Without it the second run would
        // go on in the sequence and give other positions. Place is not used here because it sets a
        // seed of its own.
        sphere->GetShapeModule().ResetSeed(sphere->GetMainSettings());
        Prepare(p, 20);
        sphere->GetShapeModule().Start(sphere->GetMainSettings(), sphere->GetState(), p, identity, 0, true);
        run.assign(p.position.begin(), p.position.end());
    }
    // The same seed and the same steps have to give the same floats, so the runs are compared
    // exactly.
    EXPECT_EQ(runs[0], runs[1]);
}
