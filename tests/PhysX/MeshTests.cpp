// Collision meshes of the kit layer: cooking into its own format, creation
// from it (refusing short, oversized and corrupt blocks), the remap, the
// hull's vertex limit and ray casts on both kinds.

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/PhysX/PhysXLayerFixture.h"

namespace
{
// Lets one object take the cooker's output and then feed it to mesh creation. Writes append, while
// reads advance a separate position that is not rewound, so reading the bytes a second time
// requires setting at back to 0.
class CookedBytesStream : public PxOutputStream, public PxInputStream
{
public:
    uint32_t write(const void* src, uint32_t count) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(src), static_cast<const uint8_t*>(src) + count);
        return count;
    }
    uint32_t read(void* dest, uint32_t count) override
    {
        // Near the end a read delivers only what is left: with 10 bytes stored and at = 8, a
        // request for 4 returns 2, and the next returns 0. Callers learn of a short block from
        // that count.
        const uint32_t n = std::min<uint32_t>(count, uint32_t(bytes.size() - at));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n > 0)
            std::memcpy(dest, bytes.data() + at, n);
        at += n;
        return n;
    }
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

// A unit square in the z = 0 plane as two triangles, with a degenerate
// triangle between them (dropped by the cooker, so the second triangle is
// cooked as 1 and remapped to 2).
const float kMeshSquare[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
const uint16_t kMeshSquareTriangles[] = {0, 1, 2, 2, 2, 3, 0, 2, 3};

PxTriangleMeshDesc MeshSquareDesc()
{
    PxTriangleMeshDesc desc;
    // Each entry is count, stride in bytes and data: four points of three floats (12 bytes), then
    // three triangles of three 16-bit indices (6 bytes).
    desc.points = {4, 12, kMeshSquare};
    desc.triangles = {3, 6, kMeshSquareTriangles};
    // Without this flag the indices would be taken as 32-bit values.
    desc.flags = PxMeshFlag::e16_BIT_INDICES;
    return desc;
}

class PhysXMeshTest : public PhysXLayerTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the cooking object is created from its foundation;
        // TearDown goes the other way round and releases the cooking object before the base is
        // taken down.
        PhysXLayerTest::SetUp();
        m_Cooking = PxCreateCooking(PX_PHYSICS_VERSION, *m_Foundation, PxCookingParams(PxTolerancesScale()));
        ASSERT_NE(m_Cooking, nullptr);
    }
    void TearDown() override
    {
        m_Cooking->release();
        PhysXLayerTest::TearDown();
    }
    PxCooking* m_Cooking = nullptr;
};
}

TEST_F(PhysXMeshTest, TriangleMeshRoundTripsAndRaysFindTheSourceTriangle)
{
    CookedBytesStream stream;
    ASSERT_TRUE(m_Cooking->cookTriangleMesh(MeshSquareDesc(), stream));
    PxTriangleMesh* mesh = m_Physics->createTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbVertices(), 4u);
    ASSERT_EQ(mesh->getNbTriangles(), 2u);
    ASSERT_NE(mesh->getTrianglesRemap(), nullptr);
    // The cooked triangles 0 and 1 map back to source triangles 0 and 2, since the degenerate one
    // between them was dropped.
    EXPECT_EQ(mesh->getTrianglesRemap()[0], 0u);
    EXPECT_EQ(mesh->getTrianglesRemap()[1], 2u);
    EXPECT_EQ(m_Physics->getNbTriangleMeshes(), 1u);

    // Down onto the upper-left half (the second triangle), from either side,
    // the mesh moved by 5 along z.
    const PxTransform pose(PxVec3(0, 0, 5));
    const PxTriangleMeshGeometry geometry(mesh);
    for (float side : {1.0f, -1.0f})
    {
        PxRaycastHit hit;
        // With side 1 the ray starts at z = 8 and goes down, with side -1 it starts at z = 2 and
        // goes up. Both are 3 away from the plane at z = 5.
        const PxVec3 origin(-0.5f, 0.5f, 5 + 3 * side);
        ASSERT_EQ(PxGeometryQuery::raycast(origin, PxVec3(0, 0, -side), geometry, pose, 10.0f,
                                           PxHitFlags(uint16_t(PxHitFlag::eDEFAULT | PxHitFlag::eUV)), 1, &hit),
                  1u);
        EXPECT_NEAR(hit.distance, 3.0f, 1e-5f);
        EXPECT_EQ(mesh->getTrianglesRemap()[hit.faceIndex], 2u);
        // The normal is expected on the side the ray came from, so it flips with the origin
        // although the triangle's winding stays the same.
        EXPECT_NEAR(hit.normal.z, side, 1e-5f);
        EXPECT_TRUE(hit.flags.isSet(PxHitFlag::eUV));
    }
    PxRaycastHit miss;
    // The plane is 3 away but the ray ends after 2.5, so there is no hit.
    EXPECT_EQ(PxGeometryQuery::raycast(PxVec3(0, 0, 8), PxVec3(0, 0, -1), geometry, pose, 2.5f, PxHitFlag::eDEFAULT,
                                       1, &miss),
              0u);
    // An infinite ray is clipped to the mesh and finds the same face.
    PxRaycastHit far;
    // The point (0.5, -0.5) lies in the lower-right half, which is source triangle 0, and the
    // distance is 50 - 5 = 45.
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(0.5f, -0.5f, 50.0f), PxVec3(0, 0, -1), geometry, pose, INFINITY,
                                       PxHitFlag::eDEFAULT, 1, &far),
              1u);
    EXPECT_EQ(mesh->getTrianglesRemap()[far.faceIndex], 0u);
    EXPECT_NEAR(far.distance, 45.0f, 1e-4f);
    // An inflation of 1 leaves the bounds as they are, so they show the pose alone: z moves from 0
    // to 5, while x still ends at 1.
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(geometry, pose, 1.0f);
    EXPECT_FLOAT_EQ(bounds.minimum.z, 5.0f);
    EXPECT_FLOAT_EQ(bounds.maximum.x, 1.0f);
    mesh->release();
    EXPECT_EQ(m_Physics->getNbTriangleMeshes(), 0u);
}

TEST_F(PhysXMeshTest, CookerRefusesBadDescriptors)
{
    // Four points allow indices 0 to 3, so 4 is the first one out of range.
    const uint16_t outOfRange[] = {0, 1, 4};
    const uint16_t degenerate[] = {0, 0, 1};
    const float notFinite[] = {0, 0, 0, 1, 0, 0, NAN, 1, 0};
    struct Case
    {
        const char* what;
        PxBoundedData points;
        PxBoundedData triangles;
    } cases[] = {
        {"index past the points", {4, 12, kMeshSquare}, {1, 6, outOfRange}},
        {"only degenerate triangles", {4, 12, kMeshSquare}, {1, 6, degenerate}},
        {"point not finite", {3, 12, notFinite}, {1, 6, kMeshSquareTriangles}},
        {"no triangles", {4, 12, kMeshSquare}, {0, 6, kMeshSquareTriangles}},
        {"stride too small", {4, 8, kMeshSquare}, {1, 6, kMeshSquareTriangles}},
    };
    for (const Case& c : cases)
    {
        // Starts from the valid descriptor and replaces just the points and triangles, so the
        // 16-bit flag stays set and each case fails for the reason it names.
        PxTriangleMeshDesc desc = MeshSquareDesc();
        desc.points = c.points;
        desc.triangles = c.triangles;
        CookedBytesStream stream;
        EXPECT_FALSE(m_Cooking->cookTriangleMesh(desc, stream)) << c.what;
        // A refused descriptor must leave the stream untouched, with no partial block in it.
        EXPECT_TRUE(stream.bytes.empty()) << c.what;
    }
    // The five cases report one error each; an extra or missing report breaks the equality.
    EXPECT_EQ(m_Errors.Count(PxErrorCode::eINVALID_PARAMETER), int(std::size(cases)));
}

TEST_F(PhysXMeshTest, CreationRefusesShortOversizedAndCorruptBlocks)
{
    CookedBytesStream good;
    ASSERT_TRUE(m_Cooking->cookTriangleMesh(MeshSquareDesc(), good));
    // Returns a copy of the good block with four bytes overwritten. The offsets rely on the cooked
    // layout: header fields at 0 to 20, vertices from 24, and indices after the four 12-byte
    // vertices, at 24 + 48 = 72. A change of the format has to be followed here.
    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = good.bytes;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    std::vector<uint8_t> truncated(good.bytes.begin(), good.bytes.end() - 1);
    std::vector<uint8_t> nanVertex = good.bytes;
    const float nan = NAN;
    // Offset 24 is the x coordinate of the first vertex.
    std::memcpy(nanVertex.data() + 24, &nan, 4);
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", std::vector<uint8_t>(good.bytes.begin(), good.bytes.begin() + 10)},
        {"truncated", truncated},
        {"bad magic", patched(0, 0)},
        {"future version", patched(4, 2)},
        {"convex kind", patched(8, 2)},
        {"huge vertex count", patched(12, 0xFFFFFFFFu)},
        {"vertex count past the data", patched(12, 1u << 20)},
        {"huge triangle count", patched(16, 0x7FFFFFFFu)},
        {"unknown flags", patched(20, 6)},
        {"index past the vertices", patched(24 + 48, 4)},
        {"vertex not finite", nanVertex},
    };
    for (const auto& c : cases)
    {
        CookedBytesStream stream;
        stream.bytes = c.bytes;
        // Reset for each case, so the limit below judges this block alone. A claimed 1 << 20
        // vertices of 12 bytes would need about 12 MB, far above 256 KB, so an allocation sized
        // from the header would show up.
        m_Allocator.largest = 0;
        EXPECT_EQ(m_Physics->createTriangleMesh(stream), nullptr) << c.what;
        // The first attempt has consumed bytes, so the stream is rewound to let the convex path
        // see the block from its start. The block with the convex kind is the one that gets
        // further there.
        stream.at = 0;
        EXPECT_EQ(m_Physics->createConvexMesh(stream), nullptr) << c.what;
        // Claimed counts never size an allocation before their bytes arrive.
        EXPECT_LE(m_Allocator.largest, size_t(256 * 1024)) << c.what;
    }
    EXPECT_EQ(m_Physics->getNbTriangleMeshes(), 0u);
}

TEST_F(PhysXMeshTest, ConvexHullKeepsAtMost256VerticesAndIsHitLikeItsShape)
{
    // A sphere of 40 x 40 points: its hull has far more than 256 vertices;
    // an interior point adds nothing.
    std::vector<float> points;
    // The rings run from 1 to 39, leaving out the poles, where all 40 points of a ring would
    // coincide. That gives 39 * 40 = 1560 points.
    for (int i = 1; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
        {
            const float theta = 3.14159265f * float(i) / 40.0f, phi = 6.2831853f * float(j) / 40.0f;
            points.insert(points.end(), {std::sin(theta) * std::cos(phi), std::cos(theta),
                                         std::sin(theta) * std::sin(phi)});
        }
    // Adds the two poles once each and the interior point, for 1563 points in total.
    points.insert(points.end(), {0, 1, 0, 0, -1, 0, 0.1f, 0.1f, 0.1f});
    PxConvexMeshDesc desc;
    desc.points = {uint32_t(points.size() / 3), 12, points.data()};
    // Asks the cooker to build the hull from the bare points, as no polygons are supplied.
    desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
    CookedBytesStream stream;
    PxConvexMeshCookingResult::Enum result;
    ASSERT_TRUE(m_Cooking->cookConvexMesh(desc, stream, &result));
    EXPECT_EQ(result, PxConvexMeshCookingResult::eSUCCESS);
    PxConvexMesh* hull = m_Physics->createConvexMesh(stream);
    ASSERT_NE(hull, nullptr);
    EXPECT_LE(hull->getNbVertices(), 256u);
    // The lower bound makes sure the limit is nearly used up, so a hull reduced to a crude shape
    // does not pass.
    EXPECT_GE(hull->getNbVertices(), 200u);
    PxRaycastHit hit;
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(0, 0, -5), PxVec3(0, 0, 1), PxConvexMeshGeometry(hull), PxTransform(),
                                       10.0f, PxHitFlag::eDEFAULT, 1, &hit),
              1u);
    // From z = -5 to the sphere's near side at z = -1 is 4. The tolerance is wide because a hull
    // with so few vertices lies slightly inside the sphere.
    EXPECT_NEAR(hit.distance, 4.0f, 0.02f);
    EXPECT_LT(hit.normal.z, -0.99f);
    // From inside: distance 0.
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(0, 0, 0), PxVec3(1, 0, 0), PxConvexMeshGeometry(hull), PxTransform(),
                                       10.0f, PxHitFlag::eDEFAULT, 1, &hit),
              1u);
    EXPECT_EQ(hit.distance, 0.0f);
    hull->release();

    // Flat points make no solid.
    const float flat[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    // Only the points change; the descriptor keeps its flag, and result still holds the earlier
    // success until the cooker overwrites it.
    desc.points = {4, 12, flat};
    CookedBytesStream flatStream;
    EXPECT_FALSE(m_Cooking->cookConvexMesh(desc, flatStream, &result));
    EXPECT_EQ(result, PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED);
}

namespace
{
// A floor of 10 x 10 at y = 0 as two triangles, wound to face up.
const float kMeshFloor[] = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
// The winding decides the facing: for 0, 2, 1 the edges from corner 0 are (10, 0, 10) and (10, 0,
// 0), whose cross product points along +y. The order 0, 1, 2 would face down.
const uint16_t kMeshFloorTriangles[] = {0, 2, 1, 0, 3, 2};

// Returns null if cooking fails. Otherwise the caller holds a reference and has to release it.
PxTriangleMesh* MakeMeshFloor(PxCooking& cooking, PxPhysics& physics)
{
    PxTriangleMeshDesc desc;
    desc.points = {4, 12, kMeshFloor};
    desc.triangles = {2, 6, kMeshFloorTriangles};
    desc.flags = PxMeshFlag::e16_BIT_INDICES;
    CookedBytesStream stream;
    return cooking.cookTriangleMesh(desc, stream) ? physics.createTriangleMesh(stream) : nullptr;
}

bool ReportNamesShape(const std::vector<LayerReport>& reports, const PxShape* shape)
{
    // Skips triggers and pairs without contact points, and accepts the shape on either side of the
    // pair, since the order is not fixed.
    for (const LayerReport& report : reports)
        if (!report.trigger && (report.shapes[0] == shape || report.shapes[1] == shape) && report.points > 0)
            return true;
    return false;
}
}

TEST_F(PhysXMeshTest, TriangleMeshShapeHoldsBodiesAnswersQueriesAndKeepsItsMesh)
{
    PxTriangleMesh* mesh = MakeMeshFloor(*m_Cooking, *m_Physics);
    ASSERT_NE(mesh, nullptr);
    PxRigidStatic* floor = m_Physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0)));
    PxShape* floorShape = floor->createShape(PxTriangleMeshGeometry(mesh), *m_Material, Flags(false));
    ASSERT_NE(floorShape, nullptr);
    m_Scene->addActor(*floor);
    m_Actors.push_back(floor);
    // The shape keeps the mesh alive after its creator lets go.
    mesh->release();
    EXPECT_EQ(m_Physics->getNbTriangleMeshes(), 1u);
    // The one remaining reference is the shape's. The mesh pointer may be used below only as long
    // as the floor exists.
    EXPECT_EQ(mesh->getReferenceCount(), 1u);

    PxRigidDynamic* box = AddDynamicBox(PxVec3(1, 2, 1), PxVec3(0.5f));
    Step(150);
    // The box has half extents of 0.5, so at rest on the floor at y = 0 its centre is at 0.5. The
    // x check shows that it did not slide.
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.5f, 0.05f);
    EXPECT_NEAR(box->getGlobalPose().p.x, 1.0f, 0.05f);
    EXPECT_TRUE(ReportNamesShape(m_Callback.reports, floorShape));

    // A ray down past the box onto the second triangle; a sphere swept down.
    PxRaycastBuffer ray;
    ASSERT_TRUE(m_Scene->raycast(PxVec3(-3, 5, 2), PxVec3(0, -1, 0), INFINITY, ray));
    EXPECT_EQ(ray.block.shape, floorShape);
    EXPECT_NEAR(ray.block.distance, 5.0f, 1e-4f);
    // The ray lands at x = -3, z = 2. Where z is greater than x the floor belongs to its second
    // triangle, index 1.
    EXPECT_EQ(mesh->getTrianglesRemap()[ray.block.faceIndex], 1u);
    EXPECT_NEAR(ray.block.normal.y, 1.0f, 1e-5f);
    PxSweepBuffer sweep;
    ASSERT_TRUE(m_Scene->sweep(PxSphereGeometry(0.5f), PxTransform(PxVec3(-3, 5, -3)), PxVec3(0, -1, 0), 100.0f,
                               sweep));
    EXPECT_EQ(sweep.block.shape, floorShape);
    // The sphere's centre starts at y = 5 and stops one radius above the floor, so it travels 5 -
    // 0.5 = 4.5. It comes down on the diagonal shared by both triangles, so no face index is
    // checked.
    EXPECT_NEAR(sweep.block.distance, 4.5f, 1e-3f);

    floor->release();
    // The released floor leaves the fixture's list, so no dangling pointer stays in it. The search
    // compares pointer values only and does not touch the actor.
    m_Actors.erase(std::find(m_Actors.begin(), m_Actors.end(), floor));
    EXPECT_EQ(m_Physics->getNbTriangleMeshes(), 0u);
}

TEST_F(PhysXMeshTest, HeightFieldCarriesBodiesAndRaysFindItsCells)
{
    // 5 x 5 samples of height 2 at scale 0.25 (a plateau at y = 0.5), cells
    // 1 x 2 (rows along x, columns along z); one raised sample.
    std::vector<PxHeightFieldSample> samples(25);
    for (PxHeightFieldSample& sample : samples)
        sample.height = 2;
    // Samples are stored row by row, so this is row 4, column 4, the far corner. It lifts the
    // upper bound to 10 * 0.25 = 2.5 and leaves the cells tested below flat.
    samples[4 * 5 + 4].height = 10;
    PxHeightFieldDesc desc;
    desc.nbRows = 5;
    desc.nbColumns = 5;
    desc.samples = {sizeof(PxHeightFieldSample), samples.data()};
    PxHeightField* field = m_Physics->createHeightField(desc);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getSample(4, 4).height, 10);
    EXPECT_EQ(field->getMaxHeight(), 10);
    const PxHeightFieldGeometry geometry(field, 0.25f, 1.0f, 2.0f);
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(geometry, PxTransform(PxVec3(10, 0, 0)), 1.0f);
    EXPECT_FLOAT_EQ(bounds.minimum.x, 10.0f);
    // Five samples make four cells: along x 10 + 4 * 1 = 14, along z 4 * 2 = 8.
    EXPECT_FLOAT_EQ(bounds.maximum.x, 14.0f);
    EXPECT_FLOAT_EQ(bounds.maximum.y, 2.5f);
    EXPECT_FLOAT_EQ(bounds.maximum.z, 8.0f);

    // Down into cell (row 1, column 2) of the plateau, the field at x = 10.
    PxRaycastHit hit;
    // Relative to the field the ray is at x = 1.5, which is row 1, and z = 5.2 / 2 = 2.6, which is
    // column 2. From y = 10 down to the plateau at 0.5 is 9.5.
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(11.5f, 10, 5.2f), PxVec3(0, -1, 0), geometry,
                                       PxTransform(PxVec3(10, 0, 0)), INFINITY, PxHitFlag::eDEFAULT, 1, &hit),
              1u);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    // A cell has two triangles, so halving the face index gives the cell number: 1 * 4 + 2 = 6,
    // with four cells to a row.
    EXPECT_EQ(hit.faceIndex / 2, 1u * 4 + 2);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    // x = 9.5 is just before the field's edge at 10, so even an endless ray misses.
    EXPECT_EQ(PxGeometryQuery::raycast(PxVec3(9.5f, 10, 5.2f), PxVec3(0, -1, 0), geometry,
                                       PxTransform(PxVec3(10, 0, 0)), INFINITY, PxHitFlag::eDEFAULT, 1, &hit),
              0u);

    PxRigidStatic* ground = m_Physics->createRigidStatic(PxTransform(PxVec3(10, 0, 0)));
    PxShape* groundShape = ground->createShape(geometry, *m_Material, Flags(false));
    ASSERT_NE(groundShape, nullptr);
    m_Scene->addActor(*ground);
    m_Actors.push_back(ground);
    // The shape holds its own reference, so the field outlives this release; the count further
    // down is still 1 and drops to 0 with the ground.
    field->release();
    PxRigidDynamic* box = AddDynamicBox(PxVec3(11.5f, 2, 3), PxVec3(0.25f));
    Step(150);
    // The plateau at 0.5 plus the box's half extent of 0.25 gives a resting centre at 0.75.
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.75f, 0.05f);
    EXPECT_NEAR(box->getGlobalPose().p.x, 11.5f, 0.05f);
    EXPECT_TRUE(ReportNamesShape(m_Callback.reports, groundShape));
    PxRaycastBuffer ray;
    ASSERT_TRUE(m_Scene->raycast(PxVec3(12.5f, 5, 1), PxVec3(0, -1, 0), 100.0f, ray));
    EXPECT_EQ(ray.block.shape, groundShape);
    EXPECT_NEAR(ray.block.distance, 4.5f, 1e-4f);
    EXPECT_EQ(m_Physics->getNbHeightFields(), 1u);
    ground->release();
    m_Actors.erase(std::find(m_Actors.begin(), m_Actors.end(), ground));
    EXPECT_EQ(m_Physics->getNbHeightFields(), 0u);
}

TEST_F(PhysXMeshTest, HeightFieldsRefuseBadDescriptorsAndGeometries)
{
    // Four samples are all the data there is. The case claiming 8192 x 4096 samples points here
    // too, so it has to be refused before any sample is read.
    const PxHeightFieldSample samples[4] = {};
    struct Case
    {
        const char* what;
        uint32_t rows, columns, stride;
        const void* data;
    } cases[] = {
        {"one row", 1, 4, 4, samples},
        {"no samples", 2, 2, 4, nullptr},
        {"stride too small", 2, 2, 2, samples},
        {"too many samples", 1u << 13, 1u << 12, 4, samples},
    };
    for (const Case& c : cases)
    {
        PxHeightFieldDesc desc;
        desc.nbRows = c.rows;
        desc.nbColumns = c.columns;
        desc.samples = {c.stride, c.data};
        EXPECT_EQ(m_Physics->createHeightField(desc), nullptr) << c.what;
    }
    // Counted before the shape attempts below, so only the four refused descriptors are in the
    // number.
    EXPECT_EQ(m_Errors.Count(PxErrorCode::eINVALID_PARAMETER), int(std::size(cases)));
    PxHeightFieldDesc desc;
    // Two by two samples, a single cell, is accepted, next to the refused single row above.
    desc.nbRows = 2;
    desc.nbColumns = 2;
    desc.samples = {4, samples};
    PxHeightField* field = m_Physics->createHeightField(desc);
    ASSERT_NE(field, nullptr);
    PxRigidStatic* actor = m_Physics->createRigidStatic(PxTransform());
    // A height scale of 0 is refused, as is a missing field. The final count of 0 shows that the
    // failed attempt kept no reference to the field.
    EXPECT_EQ(actor->createShape(PxHeightFieldGeometry(field, 0.0f, 1.0f, 1.0f), *m_Material, Flags(false)), nullptr);
    EXPECT_EQ(actor->createShape(PxHeightFieldGeometry(nullptr, 1.0f, 1.0f, 1.0f), *m_Material, Flags(false)),
              nullptr);
    actor->release();
    field->release();
    EXPECT_EQ(m_Physics->getNbHeightFields(), 0u);
}
