// Collision meshes of engine meshes: the memory stream, extraction (strips,
// welding and every refusal with its message), cooking through the module
// interface, cooked bytes back into kit meshes, and a scene query that
// reports the source mesh's triangle.

#include <cstring>
#include <vector>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "tests/Physics/PhysicsSceneFixture.h"

namespace
{
// A unit quad in the z = 0 plane, vertex 4 at vertex 2's place (another
// normal), triangles {0 1 2} {0 2 3} {4 2 3}: after welding the third is
// degenerate and is dropped by the cooker.
const Vector3f kCollisionQuad[] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0),
                                   Vector3f(1, 1, 0)};
// Only the normal sets vertex 4 apart from vertex 2, so a weld that compared more than positions
// would keep five vertices.
const Vector3f kCollisionQuadNormals[] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1),
                                          Vector3f(1, 0, 0)};
// The triangle that collapses, 4 2 3 becoming 2 2 3, stands in the middle. {0 2 3} is therefore
// triangle 2 of the source, an index that cannot occur among the two triangles left after cooking,
// so a test can tell the two numberings apart.
const uint16_t kCollisionQuadTriangles[] = {0, 1, 2, 4, 2, 3, 0, 2, 3};

// Builds small engine meshes and hands them to the physics module, inside a scene so that cooked
// results can be hit by queries. Meshes are all named "quad", which the expected log messages rely
// on.
class CollisionMeshTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        // Cleared after the base set-up, so that messages logged while the scene was built do not
        // count in tests that expect an empty log.
        LogCapture::Clear();
    }
    Mesh* NewCollisionMesh(const Vector3f* positions, uint32_t vertexCount, const uint16_t* indices,
                           uint32_t indexCount, int32_t topology = kSubMeshTriangles)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetName("quad");
        mesh->SetVertices(positions, vertexCount);
        mesh->SetSubMeshCount(1, false);
        // With no indices the call is skipped, which leaves a sub-mesh without any; the case with
        // no vertices uses this.
        if (indexCount > 0)
        {
            EXPECT_TRUE(mesh->SetIndices(indices, indexCount, 0, topology, Mesh::kIndices16Bit));
        }
        return mesh;
    }
    Mesh* NewQuad()
    {
        Mesh* mesh = NewCollisionMesh(kCollisionQuad, 5, kCollisionQuadTriangles, 9);
        // The normals come after the vertices because there must be one for each of the five.
        mesh->SetNormals(kCollisionQuadNormals, 5);
        return mesh;
    }
    // A static box collider of size 0.2 at the place with a second shape of
    // the geometry, answering queries as the collider does.
    static PxShape* AddShapeToSmallBox(const Vector3f& at, const PxGeometry& geometry, BoxCollider*& box)
    {
        GameObject* go = CreateGameObjectWithComponents("holder", "Transform", nullptr);
        go->GetTransform().SetPosition(at);
        box = static_cast<BoxCollider*>(AddComponent(*go, kClassBoxCollider));
        box->SetSize(Vector3f(0.2f, 0.2f, 0.2f));
        PxShape* boxShape = box->GetShape();
        if (boxShape == nullptr)
            return nullptr;
        PxShape* shape =
            boxShape->getActor()->createShape(geometry, *GetPhysXDefaultMaterial(), boxShape->getFlags());
        if (shape == nullptr)
            return nullptr;
        // A shape made directly on the actor starts with empty query filter data and no user data.
        // Both are copied from the box's shape, so that queries filter it alike and report the
        // same collider. The collider does not know this shape, so the caller has to detach it.
        shape->setQueryFilterData(boxShape->getQueryFilterData());
        shape->userData = box;
        return shape;
    }
    PhysicsModule m_Module;
};
}

TEST(CollisionMemoryStream, OwningReadsStopAtTheWrittenLengthAndGrowthFollowsTheWriteSize)
{
    MemoryStream owning(nullptr, 0);
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(owning.write(bytes, 10), 10u);
    // The first write of 10 bytes allocates the smallest buffer, 4096 bytes.
    EXPECT_EQ(owning.GetCapacity(), 4096u);
    uint8_t back[64] = {};
    // The buffer holds 4096 bytes; only the 10 written are read back.
    EXPECT_EQ(owning.read(back, 64), 10u);
    EXPECT_EQ(std::memcmp(back, bytes, 10), 0);
    // The read position moves with each read and stops at the written length, so a second read
    // finds nothing.
    EXPECT_EQ(owning.read(back, 64), 0u);
    std::vector<uint8_t> large(5000, 7);
    EXPECT_EQ(owning.write(large.data(), 5000), 5000u);
    // 10 + 5000 bytes do not fit into 4096, so the buffer grows by twice the write: 4096 + 2 *
    // 5000 = 14096. The new bytes follow the first 10 even though those were already read, which
    // gives a length of 5010.
    EXPECT_EQ(owning.GetCapacity(), 4096u + 10000u);
    EXPECT_EQ(owning.GetWrittenLength(), 5010u);

    // Over a caller's bytes: reads stop at the size, writes are refused.
    uint8_t theirs[4] = {9, 8, 7, 6};
    MemoryStream reader(theirs, 4);
    // The refused write returns 0, leaves the caller's bytes as they were and does not move the
    // position: the read that follows still gets all four.
    EXPECT_EQ(reader.write(bytes, 2), 0u);
    EXPECT_EQ(reader.read(back, 64), 4u);
    EXPECT_EQ(back[3], 6);
    EXPECT_EQ(theirs[0], 9);
}

TEST_F(CollisionMeshTest, ExtractionWeldsPositionsAndTurnsStripsIntoTheirLists)
{
    Mesh* quad = NewQuad();
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
    dynamic_array<uint32_t> remap;
    ASSERT_TRUE(ExtractCollisionData(*quad, vertices, indices, remap));
    // Vertex 4 (other normal) welds with vertex 2.
    ASSERT_EQ(vertices.size(), 4u);
    ASSERT_EQ(remap.size(), 5u);
    EXPECT_EQ(remap[4], 2u);
    // The collapsed triangle 2 2 3 stays in the list. Extraction changes vertex numbers but keeps
    // all nine indices, so the place of a triangle still equals its place in the source mesh.
    const uint16_t welded[] = {0, 1, 2, 2, 2, 3, 0, 2, 3};
    ASSERT_EQ(indices.size(), 9u);
    EXPECT_EQ(std::memcmp(indices.data(), welded, sizeof(welded)), 0);

    // A strip with a restart joint gives the list's triangles, winding kept.
    const Vector3f row[] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                            Vector3f(2, 0, 0), Vector3f(2, 1, 0)};
    // Windows of three give 0 1 2, then 1 2 3, which is odd and is turned into 2 1 3 to keep the
    // winding. The windows 2 3 3, 3 3 4, 3 4 4 and 4 4 5 repeat a vertex and are dropped, which
    // leaves two triangles.
    const uint16_t strip[] = {0, 1, 2, 3, 3, 4, 4, 5};
    const uint16_t list[] = {0, 1, 2, 2, 1, 3, 4, 4, 5};
    Mesh* stripMesh = NewCollisionMesh(row, 6, strip, 8, kSubMeshTriangleStrip);
    // The arrays still hold the quad's data, so extraction has to replace their contents and not
    // append to them.
    ASSERT_TRUE(ExtractCollisionData(*stripMesh, vertices, indices, remap));
    std::vector<uint16_t> fromStrip(indices.begin(), indices.end());
    // Only the first six entries of the list are compared; the last three, 4 4 5, name a
    // degenerate triangle that the strip does not yield.
    EXPECT_EQ(fromStrip, std::vector<uint16_t>(list, list + 6));
    EXPECT_TRUE(LogCapture::Messages().empty());
}

TEST_F(CollisionMeshTest, RefusedMeshesLogOnceAndCookNothing)
{
    const Vector3f three[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const uint16_t triangle[] = {0, 1, 2};
    const uint16_t quadIndices[] = {0, 1, 2, 0};
    const char* const kHiddenEnd = ", Mesh asset path \"\" Mesh name \"quad\"";
    // The rows are also addressed by number below: 3, 4 and 5 start as valid triangles and are
    // spoiled afterwards, so a new row must not be put in front of them.
    struct Case
    {
        const char* what;
        Mesh* mesh;
        std::string message;  // empty: silent
    } cases[] = {
        {"no vertices", NewCollisionMesh(nullptr, 0, nullptr, 0), ""},
        {"quads", NewCollisionMesh(three, 3, quadIndices, 4, kSubMeshQuads),
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". Please use either "
         "\"TriangleStrip\" or \"Triangles\". Please make sure you have unchecked \"Keep Quads\" on your model's "
         "Import Settings. " + std::string(kHiddenEnd)},
        {"lines", NewCollisionMesh(three, 3, quadIndices, 4, 3),
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Lines\". Please use either "
         "\"TriangleStrip\" or \"Triangles\". " + std::string(kHiddenEnd)},
        {"not accessible", NewCollisionMesh(three, 3, triangle, 3),
         "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. " +
             std::string(kHiddenEnd)},
        {"no indices", NewCollisionMesh(three, 3, triangle, 3),
         "Failed getting triangles. Submesh 0 has no indices. " + std::string(kHiddenEnd)},
        {"index past the vertices", NewCollisionMesh(three, 3, triangle, 3),
         "Failed to extract collision data: Submesh 0 names vertex 7 of 3. " + std::string(kHiddenEnd)},
    };
    cases[3].mesh->SetIsReadable(false);
    cases[3].mesh->PrepareAfterLoad();
    // The vertices stay, so the refusal comes from the missing indices and not from the silent
    // case of an empty mesh.
    cases[4].mesh->GetWritableSharedData().m_IndexBuffer.clear_dealloc();
    // Stored data can name a vertex the mesh lacks.
    const uint16_t seven = 7;
    // The buffer is addressed in bytes and each index takes two, so offset 2 is the second index:
    // 0 1 2 becomes 0 7 2, while three vertices allow 0 to 2. The buffer is written directly,
    // without going through SetIndices.
    std::memcpy(cases[5].mesh->GetWritableSharedData().m_IndexBuffer.data() + 2, &seven, 2);
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the messages of earlier cases out of the count.
        LogCapture capture;
        EXPECT_EQ(m_Module.CreateCollisionMesh(c.mesh, 0, Matrix4x4f::identity(), 0), nullptr) << c.what;
        // Filled beforehand, so that an empty result shows the refusal clears the caller's bytes
        // and does not just leave them alone.
        std::vector<uint8_t> bytes(3, 1);
        m_Module.CookMeshToBytes(c.mesh, 0, 0, bytes);
        EXPECT_TRUE(bytes.empty()) << c.what;
        const std::vector<std::string> messages = capture.Messages();
        if (c.message.empty())
            EXPECT_TRUE(messages.empty()) << c.what;
        else
        {
            ASSERT_EQ(messages.size(), 2u) << c.what;  // once per call
            EXPECT_EQ(messages[0], c.message) << c.what;
        }
    }
    // Nothing half-built may stay behind: the count covers every triangle mesh in the PhysX
    // instance.
    EXPECT_EQ(GetPhysXPhysics()->getNbTriangleMeshes(), 0u);
}

TEST_F(CollisionMeshTest, CookedBytesMakeAMeshWhoseHitsNameTheSourceTriangle)
{
    Mesh* quad = NewQuad();
    PxCooking& cooking = *GetPhysXCooking();
    // The cooking object is shared and its parameters persist. Cooking for another platform has to
    // put the old target back, or later meshes would be cooked for the wrong one.
    const PxPlatform::Enum platform = cooking.getParams().targetPlatform;
    std::vector<uint8_t> bytes;
    m_Module.CookMeshToBytes(quad, 0, PxPlatform::eARM, bytes);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(cooking.getParams().targetPlatform, platform);
    PxTriangleMesh* mesh = static_cast<PxTriangleMesh*>(m_Module.CreateMeshFromCookedData(0, bytes.data(), bytes.size()));
    ASSERT_NE(mesh, nullptr);
    // Of the three source triangles, the one that welding made degenerate is gone.
    EXPECT_EQ(mesh->getNbTriangles(), 2u);
    {
        // Short and corrupt bytes give no mesh.
        LogCapture capture;
        EXPECT_EQ(m_Module.CreateMeshFromCookedData(0, bytes.data(), bytes.size() - 4), nullptr);
        EXPECT_EQ(m_Module.CreateMeshFromCookedData(1, bytes.data(), bytes.size()), nullptr);
        EXPECT_EQ(m_Module.CreateMeshFromCookedData(0, nullptr, 0), nullptr);
        // Three calls are refused but two messages appear, so not every refusal logs one.
        EXPECT_EQ(capture.Messages().size(), 2u);
    }

    // The mesh as a second shape of a static box collider at z = 5.
    BoxCollider* box = nullptr;
    PxShape* shape = AddShapeToSmallBox(Vector3f(0, 0, 5), PxTriangleMeshGeometry(mesh), box);
    ASSERT_NE(shape, nullptr);
    m_Module.ReleaseTriangleMesh(mesh);  // the shape keeps it

    RaycastHit hit{};
    // The quad is split along the line y = x. This point lies above it, in {0 2 3}, and well
    // outside the small box, which reaches only 0.1 from the centre. The reported index is the
    // source's 2, so the cooked triangle has been mapped back.
    ASSERT_TRUE(GetPhysicsQuery().Raycast(Ray(Vector3f(-0.5f, 0.5f, 0), Vector3f(0, 0, 1)), hit, -1, 0, INFINITY));
    EXPECT_EQ(hit.collider, box);
    EXPECT_EQ(hit.faceIndex, 2);  // the source's third triangle
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    // Below the diagonal the ray meets {0 1 2}, the first source triangle.
    ASSERT_TRUE(GetPhysicsQuery().Raycast(Ray(Vector3f(0.5f, -0.5f, 0), Vector3f(0, 0, 1)), hit, -1, 0, INFINITY));
    EXPECT_EQ(hit.faceIndex, 0);
    ASSERT_TRUE(GetPhysicsQuery().Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), hit, -1, 0, INFINITY));
    EXPECT_EQ(hit.faceIndex, -1);  // the box in front
    // The collider did not create this shape, so the test removes it; the actor held its only
    // reference, and the shape in turn held the mesh.
    shape->getActor()->detachShape(*shape);
}

TEST_F(CollisionMeshTest, HeightFieldsTakeTheBatchBudgetFirstAndAreHitLikeTheGround)
{
    // 3 x 3 samples at height 0, cells 4 x 4: the ground spans x 20..28,
    // z 0..8 at y = 0; a box "rock" stands on it.
    const PxHeightFieldSample samples[9] = {};
    PxHeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 3;
    // The stride comes first and then the data. The samples are all zero, which gives a flat field
    // at height 0.
    desc.samples = {sizeof(PxHeightFieldSample), samples};
    EXPECT_EQ(m_Module.CreateHeightField(nullptr), nullptr);
    PxHeightField* field = static_cast<PxHeightField*>(m_Module.CreateHeightField(&desc));
    ASSERT_NE(field, nullptr);
    BoxCollider* ground = nullptr;
    // A height field extends from the actor's origin towards positive x and z, while a box is
    // centred on it. The small box thus covers only the corner at x = 20 and stays clear of the
    // rays below.
    PxShape* shape = AddShapeToSmallBox(Vector3f(20, 0, 0), PxHeightFieldGeometry(field, 1.0f, 4.0f, 4.0f), ground);
    ASSERT_NE(shape, nullptr);
    m_Module.ReleaseHeightField(field);
    GameObject* rockObject = CreateGameObjectWithComponents("rock", "Transform", nullptr);
    rockObject->GetTransform().SetPosition(Vector3f(24, 1, 4));
    BoxCollider* rock = static_cast<BoxCollider*>(AddComponent(*rockObject, kClassBoxCollider));

    const RaycastSegment segments[] = {
        {0, Vector3f(22, 2, 2), Vector3f(22, -2, 2), 0},
        {0, Vector3f(24, 3, 4), Vector3f(24, -1, 4), 0},
    };
    RaycastSegmentHit hits[2];
    PhysXRaycast raycast;
    // One candidate: the ground wins the place over the rock.
    ASSERT_EQ(raycast.BatchIntersect(segments, 2, hits, -1, true, 1, 2, false), 2);
    for (const RaycastSegmentHit& hit : hits)
    {
        EXPECT_EQ(hit.colliderInstanceID, ground->GetInstanceID());
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    }
    // With room for 16 candidates the nearest hit wins: going down from y = 3, the rock's top at
    // 1.5 comes before the ground at 0.
    ASSERT_EQ(raycast.BatchIntersect(segments, 2, hits, -1, true, 16, 2, false), 2);
    EXPECT_EQ(hits[0].colliderInstanceID, ground->GetInstanceID());
    EXPECT_EQ(hits[1].colliderInstanceID, rock->GetInstanceID());
    EXPECT_NEAR(hits[1].point.y, 1.5f, 1e-4f);

    RaycastHit hit{};
    ASSERT_TRUE(GetPhysicsQuery().Raycast(Ray(Vector3f(27, 10, 7), Vector3f(0, -1, 0)), hit, -1, 0, INFINITY));
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-4f);
    // A height field has no source mesh, so its hit names no triangle.
    EXPECT_EQ(hit.faceIndex, -1);
    shape->getActor()->detachShape(*shape);
    // The field was released earlier and lived on through the shape alone; detaching destroys the
    // shape, and the last reference to the field goes with it.
    EXPECT_EQ(GetPhysXPhysics()->getNbHeightFields(), 0u);
}
