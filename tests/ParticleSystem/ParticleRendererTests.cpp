/*
 * Checks the particle renderer apart from its drawing: the clamping of stored settings, the mesh
 * cache, the world bounds, the entry into the scene and the particle sort. Settings are written to
 * bytes and read back in three ways, so a clamp has to hold whichever way the data comes in. The
 * cache tests build small meshes, rebuild the cache and then destroy the meshes to see their
 * entries go. Bounds and sorting are static functions, tested with plain values and no renderer.
 */
#include "tests/ParticleSystem/ParticleTestSupport.h"

#include <cmath>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
ParticleSystemRenderer& RendererOf(ParticleSystem& system)
{
    return *system.GetRenderer();
}

// Builds a mesh of five points with a list or strip in each submesh. The points span -extent to
// extent in x and y but 0 to extent in z, so the half sizes are extent, extent and extent / 2, and
// their length is 1.5 x extent.
Mesh* MakeMesh(int subMeshes, bool strip, float extent)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    const Vector3f positions[5] = {{-extent, 0, 0}, {extent, 0, 0}, {0, extent, 0}, {0, -extent, 0}, {0, 0, extent}};
    mesh->SetVertices(positions, 5);
    mesh->SetSubMeshCount(uint32_t(subMeshes), false);
    for (int s = 0; s < subMeshes; ++s)
    {
        if (strip)
        {
            // 0 1 2 2 3 4: triangles (0 1 2), (2 2 3) and (2 3 4); the second is degenerate.
            const uint16_t indices[6] = {0, 1, 2, 2, 3, 4};
            mesh->SetIndices(indices, 6, s, kSubMeshTriangleStrip, Mesh::kIndices16Bit);
        }
        else
        {
            const uint32_t indices[3] = {0, 1, 2};
            mesh->SetTriangles(indices, 3, s);
        }
    }
    mesh->RecalculateBounds();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}
} // namespace

TEST_F(ParticleSystemTest, RendererReadsClampItsSizesAndNormalBend)
{
    // Expected values show a maximum below the minimum raised to it: 0.2 and 0.1 read back as 0.2
    // and 0.2, and -1 and -2 as 0 and 0. A NaN minimum has to become 0, though it compares false
    // with any bound.
    struct Case
    {
        float minSize, maxSize, normal;
        float expectedMin, expectedMax, expectedNormal;
    } cases[] = {
        {-1.0f, -2.0f, 1.5f, 0.0f, 0.0f, 1.0f},
        {0.2f, 0.1f, -0.5f, 0.2f, 0.2f, 0.0f},
        {std::nanf(""), 0.3f, 0.5f, 0.0f, 0.3f, 0.5f},
    };
    for (const Case& c : cases)
    {
        ParticleSystemRenderer* stored = static_cast<ParticleSystemRenderer*>(
            Object::Produce(kClassParticleSystemRenderer, 0, kMemBaseObject, kCreateObjectDefault));
        stored->Reset();
        stored->SetMinParticleSize(c.minSize);
        stored->SetMaxParticleSize(c.maxSize);
        stored->SetNormalDirection(c.normal);
        stored->SetPivot(Vector3f(0, 0.5f, 0));
        const std::vector<uint8_t> bytes = WriteObject(*stored);
        TypeTree tree;
        GenerateTypeTree(*stored, tree, 0);
        for (ParticleReadKind kind : {ParticleReadKind::kBinary, ParticleReadKind::kSwapped, ParticleReadKind::kVersioned})
        {
            // A fresh object for each kind of read, so no value can be left over from the read
            // before.
            ParticleSystemRenderer* read = static_cast<ParticleSystemRenderer*>(
                Object::Produce(kClassParticleSystemRenderer, 0, kMemBaseObject, kCreateObjectDefault));
            read->Reset();
            ReadObject(bytes, *read, tree, kind);
            read->CheckConsistency();
            EXPECT_EQ(c.expectedMin, read->GetMinParticleSize()) << int(kind);
            EXPECT_EQ(c.expectedMax, read->GetMaxParticleSize()) << int(kind);
            EXPECT_EQ(c.expectedNormal, read->GetNormalDirection()) << int(kind);
            EXPECT_EQ(Vector3f(0, 0.5f, 0), read->GetPivot()) << int(kind);
            Object::DestroySingleObject(read);
        }
        // The pivot node carries the vector flag.
        TypeTreeIterator it = tree.Root().Children();
        // The children are walked as siblings; a missing name ends in a null iterator, which the
        // assertion catches before it is dereferenced.
        while (!it.IsNull() && std::string(it.GetName()) != "m_Pivot")
            it = it.Next();
        ASSERT_FALSE(it.IsNull());
        // Only this bit is compared, so other flags on the node don't matter.
        EXPECT_EQ(0x200000u, it->m_MetaFlag & 0x200000u);
        Object::DestroySingleObject(stored);
    }
}

TEST_F(ParticleSystemTest, TheMeshCacheKeepsUsableMeshesInOrder)
{
    ParticleSystem* system = MakeSystem("Emitter");
    ParticleSystemRenderer& renderer = RendererOf(*system);
    Mesh* a = MakeMesh(1, false, 1.0f);
    // Two submeshes make this mesh unusable for the cache. Its extent is the largest of the three,
    // so the extent check below would also show it being counted.
    Mesh* b = MakeMesh(2, false, 5.0f);
    Mesh* c = MakeMesh(1, true, 2.0f);
    // Slot 0 gets no mesh here, so the cache has to close the gaps: slot 1 lands in entry 0 and
    // slot 3 in entry 1.
    renderer.SetMesh(1, PPtr<Mesh>(a));
    renderer.SetMesh(2, PPtr<Mesh>(b));
    renderer.SetMesh(3, PPtr<Mesh>(c));
    renderer.RebuildMeshCache();
    EXPECT_EQ(a, renderer.GetCachedMesh(0));
    EXPECT_EQ(c, renderer.GetCachedMesh(1));
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(2));
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(3));
    // By the measure in MakeMesh these lengths are 1.5 and 3, so the result is 3; the left-out
    // mesh would have made it 7.5.
    EXPECT_FLOAT_EQ(std::max(Magnitude(a->GetBounds().GetExtent()), Magnitude(c->GetBounds().GetExtent())),
                    renderer.GetLargestMeshExtent());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), std::vector<uint16_t>(renderer.GetIndexList(0).begin(), renderer.GetIndexList(0).end()));
    // The strip without its degenerate triangle, winding kept.
    const dynamic_array<uint16_t>& strip = renderer.GetIndexList(1);
    // Of the strip's four runs of three indices, (1 2 2) and (2 2 3) repeat a vertex. Two
    // triangles are left, which makes six indices.
    EXPECT_EQ(6u, strip.size());
    EXPECT_EQ(0, strip[0]);
    EXPECT_EQ(1, strip[1]);
    EXPECT_EQ(2, strip[2]);

    Object::DestroySingleObject(a); // the mesh tells its users first
    // The entry is emptied in place: the other mesh keeps entry 1 and moves up only at the next
    // rebuild.
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(0));
    EXPECT_EQ(c, renderer.GetCachedMesh(1));
    Object::DestroySingleObject(b);
    Object::DestroySingleObject(c);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(1));

    // One mesh in two slots: both entries go with it.
    Mesh* twice = MakeMesh(1, false, 1.0f);
    renderer.SetMesh(0, PPtr<Mesh>(twice));
    renderer.SetMesh(1, PPtr<Mesh>(twice));
    // Slots 2 and 3 still name meshes destroyed above, so they are cleared before the rebuild.
    renderer.SetMesh(2, PPtr<Mesh>());
    renderer.SetMesh(3, PPtr<Mesh>());
    renderer.RebuildMeshCache();
    ASSERT_EQ(twice, renderer.GetCachedMesh(1));
    Object::DestroySingleObject(twice);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(0));
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(1));
}

TEST_F(ParticleSystemTest, WorldBoundsAreTheSystemsWhateverTheRenderersTransform)
{
    Matrix4x4f emitter;
    Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI / 4));
    emitter.SetTR(Vector3f(10, 0, 0), turn);
    // The bounds are in the emitter's space here: a box of half size 1 turned by 45 degrees about
    // z reaches sqrt(2) = 1.4142 in x and y, stays 1 in z, and moves to x = 10.
    const AABB box = ParticleSystemRenderer::ComputeWorldBounds(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), true, emitter);
    EXPECT_NEAR(10.0f, box.GetCenter().x, 1e-5f);
    EXPECT_NEAR(0.0f, box.GetCenter().y, 1e-5f);
    EXPECT_NEAR(1.4142135f, box.GetExtent().x, 1e-5f);
    EXPECT_NEAR(1.4142135f, box.GetExtent().y, 1e-5f);
    EXPECT_NEAR(1.0f, box.GetExtent().z, 1e-5f);
    // Bounds already in world space ignore the emitter: 0 to 2, 1 to 3 and 2 to 6 give centre (1,
    // 2, 4) and half size (1, 1, 2).
    const AABB worldBox = ParticleSystemRenderer::ComputeWorldBounds(Vector3f(0, 1, 2), Vector3f(2, 3, 6), false, emitter);
    EXPECT_EQ(Vector3f(1, 2, 4), worldBox.GetCenter());
    EXPECT_EQ(Vector3f(1, 1, 2), worldBox.GetExtent());

    ParticleSystem* system = MakeSystem("Emitter");
    system->GetGameObject().GetTransform().SetLocalPosition(Vector3f(-50, 7, 3));
    ParticleSystemRenderer& renderer = RendererOf(*system);
    // The box must come back as it was set, although the object now stands at x = -50.
    renderer.SetWorldBounds(box);
    AABB cached;
    renderer.GetTransformInfo(cached);
    EXPECT_EQ(box.GetCenter(), cached.GetCenter());
    EXPECT_EQ(box.GetExtent(), cached.GetExtent());
    AABB local;
    renderer.GetLocalAABB(local);
    // Seen from the object at x = -50, the centre at x = 10 lies at 10 + 50 = 60.
    EXPECT_NEAR(60.0f, local.GetCenter().x, 1e-4f);
}

TEST_F(ParticleSystemTest, OnlyRenderersBesideASystemEnterTheScene)
{
    GameObject* plain = MakeObject("Plain");
    ParticleSystemRenderer* lonely =
        static_cast<ParticleSystemRenderer*>(AddComponent(*plain, kClassParticleSystemRenderer));
    ParticleSystem* system = MakeSystem("Emitter");
    // Scene entry is queued, so the queue has to be worked off before IsInScene tells anything.
    UpdateQueuedRenderers(true);
    EXPECT_FALSE(lonely->IsInScene());
    EXPECT_TRUE(RendererOf(*system).IsInScene());
    EXPECT_EQ(int32_t(kParticleRenderBillboard), system->GetRendererRenderMode());
    RendererOf(*system).SetRenderMode(kParticleRenderStretched);
    EXPECT_FALSE(system->IsProcedural()); // stretched billboards never are
}

TEST_F(ParticleSystemTest, SortingPermutesEveryArrayWithItsParticle)
{
    ParticleSystemParticles p;
    // The optional arrays are switched on as well, so that the sort has to move them too.
    p.SetUsesAxisOfRotation();
    p.SetUses3DRotation();
    p.Resize(4);
    // Camera at the origin looking down +z: world-to-camera flips z.
    Matrix4x4f worldToCamera;
    worldToCamera.SetScale(Vector3f(1, 1, -1));
    const float depths[4] = {1, 5, -2, 3};
    for (size_t i = 0; i < 4; ++i)
    {
        p.position[i] = Vector3f(0, 0, depths[i]);
        // The seed carries the particle's first index, as do the colour, the axis and the x
        // rotation; after the sort they have to agree on it.
        p.randomSeed[i] = uint32_t(100 + i);
        p.color[i] = uint32_t(i);
        p.axisOfRotation[i] = Vector3f(float(i), 0, 0);
        p.rotationX[i] = float(i);
        p.agePercent[i] = depths[i];
        p.velocity[i] = p.animatedVelocity[i] = Vector3f();
        p.size[i] = p.rotation[i] = p.invStartLifetime[i] = 1.0f;
        p.rotationY[i] = 0.0f;
    }
    ParticleSystemRenderer::SortParticles(p, worldToCamera, nullptr, kParticleSortByDistance);
    const float expectedDepths[4] = {5, 3, 1, -2}; // farthest first, the one behind last
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expectedDepths[i], p.position[i].z) << i;
        EXPECT_EQ(expectedDepths[i], p.agePercent[i]) << i;
        // The expected order of first indices is 1, 3, 0, 2, so the first particle has seed 101
        // and gives 1 here.
        const uint32_t original = p.randomSeed[i] - 100;
        EXPECT_EQ(original, p.color[i]);
        EXPECT_EQ(float(original), p.axisOfRotation[i].x);
        EXPECT_EQ(float(original), p.rotationX[i]);
    }

    // Age sorts use agePercent alone, a low value being young, so positions are left unset.
    struct Case
    {
        int32_t mode;
        std::vector<float> ages, expected;
    } cases[] = {
        {kParticleSortYoungestFirst, {10, 90, 50}, {10, 50, 90}},
        {kParticleSortOldestFirst, {10, 90, 50}, {90, 50, 10}},
    };
    for (const Case& c : cases)
    {
        ParticleSystemParticles q;
        q.Resize(c.ages.size());
        for (size_t i = 0; i < c.ages.size(); ++i)
            q.agePercent[i] = c.ages[i];
        ParticleSystemRenderer::SortParticles(q, worldToCamera, nullptr, c.mode);
        EXPECT_EQ(c.expected, std::vector<float>(q.agePercent.begin(), q.agePercent.end())) << c.mode;
    }

    // Many particles (pairs in job memory), NaN positions among them: the
    // permutation still holds every particle once.
    ParticleSystemParticles many;
    many.Resize(1000);
    for (size_t i = 0; i < 1000; ++i)
    {
        // Every seventh depth is NaN, which compares false with everything and gives a plain
        // comparison no consistent order. The others repeat within 0 to 100, so there are ties as
        // well.
        many.position[i] = Vector3f(0, 0, i % 7 == 0 ? std::nanf("") : float((i * 37) % 101));
        many.randomSeed[i] = uint32_t(i);
    }
    ParticleSystemRenderer::SortParticles(many, worldToCamera, nullptr, kParticleSortByDistance);
    std::vector<bool> seen(1000, false);
    for (size_t i = 0; i < 1000; ++i)
    {
        // Has to stop the test on failure, because the value is the index into seen. A thousand
        // different values below 1000 mean that none was lost or doubled.
        ASSERT_LT(many.randomSeed[i], 1000u);
        EXPECT_FALSE(seen[many.randomSeed[i]]);
        seen[many.randomSeed[i]] = true;
    }
}
