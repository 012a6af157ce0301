/*
 * Places newly emitted particles in or on a shape, turns their start velocity to match, and
 * computes the box they can reach. For the mesh types, ResolveMesh finds the mesh and its bounds,
 * and BuildTriangleTable caches its triangles with their areas and tints, largest first.
 * AcquireMeshData must pin the vertex data before Start samples it, and ReleaseMeshData lets it go
 * afterwards. Changes to the mesh arrive through DidModifyMesh and DidDeleteMesh, which rebuild
 * the table or drop the mesh. Start draws from the module's own generator, whose state carries
 * over from one call to the next.
 */
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"

#include "Runtime/ParticleSystem/ParticleSystemSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Geometry/TriangleStrip.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ParticleSystem/Modules/ColorModules.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Vertex/VertexData.h"

ShapeModule::ShapeModule() : ParticleSystemModule(true), triangles(kMemParticles) {}

ShapeModule::~ShapeModule()
{
    // The link sits in the mesh's user list, so it has to leave before its memory goes away.
    meshLink.RemoveFromList();
}

// The resolved mesh, its bounds and the triangle table are copied along with the settings, so the
// table matches the mesh without a rebuild. The owner, the mesh link, the generator and the pinned
// mesh data stay those of the target.
ShapeModule& ShapeModule::operator=(const ShapeModule& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    radius = other.radius;
    angle = other.angle;
    length = other.length;
    boxX = other.boxX;
    boxY = other.boxY;
    boxZ = other.boxZ;
    arc = other.arc;
    placementMode = other.placementMode;
    m_Mesh = other.m_Mesh;
    m_MeshRenderer = other.m_MeshRenderer;
    m_SkinnedMeshRenderer = other.m_SkinnedMeshRenderer;
    m_MeshMaterialIndex = other.m_MeshMaterialIndex;
    m_MeshNormalOffset = other.m_MeshNormalOffset;
    m_UseMeshMaterialIndex = other.m_UseMeshMaterialIndex;
    m_UseMeshColors = other.m_UseMeshColors;
    randomDirection = other.randomDirection;
    resolvedMesh = other.resolvedMesh;
    meshBoundsCenter = other.meshBoundsCenter;
    meshBoundsExtent = other.meshBoundsExtent;
    triangles = other.triangles;
    totalArea = other.totalArea;
    // Belongs to the table: Start compares it with the pinned mesh before using the table's
    // indices.
    tableVertexCount = other.tableVertexCount;
    return *this;
}

void ShapeModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    // Restarts the sequence of draws; later calls of Start continue from here.
    random.SetSeed(ChooseParticleSeed(settings.randomSeed));
}


namespace
{
constexpr float kShapeTwoPi = 6.2831853f;
// Submesh triangle counts above this many bytes go to temporary memory.
constexpr size_t kShapeCountStackBytes = 2000;
const ShaderPropertyName kShapeColorProperty("_Color");
// Start compares its frame with this byte for byte to find out whether the products can be
// skipped.
const Matrix4x4f kShapeIdentity = Matrix4x4f::identity();

// Maps a draw to an angle that runs backwards: 0 gives a full turn, 0.25 three quarters of a turn,
// 1 gives 0.
float ShapeAngle(float u) { return (1.0f - u) * kShapeTwoPi; }

// Vectors of length 0.00001 or less become zero, and so do those with a NaN length, since the
// comparison is then false. In Start a zero direction means a zero velocity.
Vector3f ShapeNormalized(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f();
}

// (cos, sin) of an angle, normalised (0 when degenerate).
void ShapeCircleDirection(float phi, float& c, float& s)
{
    c = std::cos(phi);
    s = std::sin(phi);
    // The length is close to 1 for a usual angle. A NaN angle fails the test below and gives 0, 0.
    const float length = std::sqrt(c * c + s * s);
    if (length > 0.00001f)
    {
        c /= length;
        s /= length;
    }
    else
        c = s = 0.0f;
}

// One stream of the pinned vertex data: base address and stride (0: the
// constant at base).
struct ShapeStream
{
    const uint8_t* base = nullptr;
    // With stride 0 every vertex reads the same constant. Start also takes a zero colour stride to
    // mean that the mesh supplies no colours.
    uint32_t stride = 0;
    template<class T>
    T Read(uint32_t vertex) const
    {
        T value;
        // Copied bytewise, so the stream need not be aligned for T. The vertex is not checked
        // here; callers keep it below the vertex count.
        std::memcpy(&value, base + size_t(vertex) * stride, sizeof(T));
        return value;
    }
};

// The mesh streams Start reads: positions (required: three floats),
// normals (three floats, else zero) and colours (RGBA bytes, else white).
struct ShapeMeshStreams
{
    ShapeStream position;
    ShapeStream normal;
    ShapeStream color;
    uint32_t vertexCount = 0;
    const ParticleSkinningData* skinning = nullptr;

    // The fallback normal and colour live in the object, and Open points streams at them. A copy
    // of an opened object would still point into the first one, so it has to stay where it was
    // opened.
    Vector3f zero;
    uint32_t white = 0xFFFFFFFFu;

    // Returns false when there is no vertex data or no usable position; missing normals or colours
    // only fall back to constants.
    bool Open(const SharedMeshData& data, bool useColors, const ParticleSkinningData* skin)
    {
        const VertexData& vertices = data.m_VertexData;
        vertexCount = vertices.GetVertexCount();
        if (vertices.GetData() == nullptr)
            return false;
        const ChannelInfo& p = vertices.GetChannel(kShaderChannelVertex);
        // Fetch reads three floats per position, so another format or fewer components would be
        // misread.
        if (!p.IsValid() || p.format != kChannelFormatFloat || p.dimension < 3)
            return false;
        const VertexChannelIterator pi = vertices.GetChannelIterator(kShaderChannelVertex);
        position = {static_cast<const uint8_t*>(pi.address), pi.stride};
        const ChannelInfo& n = vertices.GetChannel(kShaderChannelNormal);
        // A mesh without float normals gets the zero normal, so its particles have no direction,
        // and no velocity, unless randomDirection supplies one.
        if (n.IsValid() && n.format == kChannelFormatFloat && n.dimension >= 3)
        {
            const VertexChannelIterator ni = vertices.GetChannelIterator(kShaderChannelNormal);
            normal = {static_cast<const uint8_t*>(ni.address), ni.stride};
        }
        else
            normal = {reinterpret_cast<const uint8_t*>(&zero), 0};
        const ChannelInfo& c = vertices.GetChannel(kShaderChannelColor);
        // Only four packed bytes fit the single 32-bit read in Fetch; other colour formats fall
        // back to white.
        if (useColors && c.IsValid() && c.format == kChannelFormatColor && c.dimension == 4)
        {
            const VertexChannelIterator ci = vertices.GetChannelIterator(kShaderChannelColor);
            color = {static_cast<const uint8_t*>(ci.address), ci.stride};
        }
        else
            color = {reinterpret_cast<const uint8_t*>(&white), 0};
        // Skinning is used only if it is complete and has an influence record for every vertex,
        // because Fetch indexes the records by vertex without a check. Otherwise the mesh is read
        // undeformed.
        skinning = skin != nullptr && skin->bonesPerVertex != 0 && skin->influences != nullptr &&
                           skin->boneMatrices != nullptr && skin->influenceCount >= vertexCount
                       ? skin
                       : nullptr;
        return true;
    }

    // A vertex's position, normal and colour, deformed by its bones when
    // skinning data is present (influences naming a bone past the matrices
    // are left out of the blend).
    void Fetch(uint32_t k, Vector3f& p, Vector3f& n, uint32_t& c) const
    {
        p = position.Read<Vector3f>(k);
        n = normal.Read<Vector3f>(k);
        c = color.Read<uint32_t>(k);
        if (skinning == nullptr)
            return;
        // The defaults serve the one-bone case, which stores no weight: its single bone gets
        // weight 1.
        float weights[4] = {1, 0, 0, 0};
        int32_t bones[4] = {0, 0, 0, 0};
        const int32_t count = skinning->bonesPerVertex >= 4 ? 4 : (skinning->bonesPerVertex >= 2 ? 2 : 1);
        const uint8_t* record = static_cast<const uint8_t*>(skinning->influences);
        // A one-bone record is just a 4-byte bone index.
        if (count == 1)
            std::memcpy(bones, record + size_t(k) * 4, 4);
        else
        {
            // Larger records hold all weights, then all bone indices. With four bones a record is
            // 32 bytes, weights at 0 and bones at 16, so vertex 3 starts at byte 96.
            const size_t size = size_t(count) * 8;
            std::memcpy(weights, record + size_t(k) * size, size_t(count) * 4);
            std::memcpy(bones, record + size_t(k) * size + size_t(count) * 4, size_t(count) * 4);
        }
        Vector3f blendedP, blendedN;
        for (int32_t i = 0; i < count; ++i)
        {
            // The sign is tested first, as a negative index would turn into a large unsigned one.
            // The weights of the remaining bones are not rescaled.
            if (bones[i] < 0 || uint32_t(bones[i]) >= skinning->boneCount)
                continue;
            const Matrix4x4f& m = skinning->boneMatrices[bones[i]];
            blendedP += m.MultiplyPoint3(p) * weights[i];
            blendedN += m.MultiplyVector3(n) * weights[i];
        }
        // Written after the loop, because each bone must transform the undeformed position and
        // normal.
        p = blendedP;
        n = blendedN;
    }
};

uint32_t BlendShapeColors(uint32_t c0, uint32_t c1, uint32_t c2, float a, float b, float c)
{
    // Blended as floats and packed once at the end, so the three parts are not rounded separately.
    // Start passes weights that add up to 1.
    const ColorRGBAf f = ColorRGBA32(c0).ToColorRGBAf() * a + ColorRGBA32(c1).ToColorRGBAf() * b +
                         ColorRGBA32(c2).ToColorRGBAf() * c;
    return ColorRGBA32(f).GetUInt32();
}
} // namespace

// ---- Resolution and the triangle table ----

void ShapeModule::AwakeFromLoad(ParticleSystem* system, const ParticleSystemMainSettings& settings)
{
    // Leaves the former mesh before anything is resolved. The link is given its owner before
    // ResolveMesh can put it in a mesh's user list.
    DetachFromMesh();
    owner = system;
    meshLink.SetOwner(system);
    ResolveMesh();
    ResetSeed(settings);
}

Renderer* ShapeModule::GetSourceRenderer() const
{
    // The other types have no source renderer. A null result leaves the tints white in
    // BuildTriangleTable and makes AcquireMeshData drop a mesh renderer's mesh.
    if (type == kShapeMeshRenderer)
        return static_cast<MeshRenderer*>(m_MeshRenderer);
    // No skinned mesh renderer has an object class in this build.
    return nullptr;
}

void ShapeModule::ResolveMesh()
{
    // Cleared first, so a source without a mesh ends with no mesh and empty bounds and not with
    // the previous ones.
    resolvedMesh = nullptr;
    meshBoundsCenter = meshBoundsExtent = Vector3f();
    if (type == kShapeMeshRenderer)
    {
        if (MeshRenderer* renderer = m_MeshRenderer)
        {
            resolvedMesh = renderer->GetSharedMesh();
            AABB local;
            // The box comes from the renderer here; a mesh set directly uses that of its first
            // submesh.
            renderer->GetLocalAABB(local);
            meshBoundsCenter = local.GetCenter();
            meshBoundsExtent = local.GetExtent();
        }
    }
    else if (type == kShapeSkinnedMeshRenderer)
    {
        // Its renderer never resolves here (see GetSourceRenderer).
    }
    else if (Mesh* mesh = m_Mesh)
    {
        resolvedMesh = mesh;
        if (mesh->GetSubMeshCount() > 0)
        {
            meshBoundsCenter = mesh->GetSubMesh(0).localAABB.GetCenter();
            meshBoundsExtent = mesh->GetSubMesh(0).localAABB.GetExtent();
        }
    }
    if (resolvedMesh != nullptr)
    {
        // The link can be in one user list at a time, so it leaves the old mesh before joining the
        // new one.
        meshLink.RemoveFromList();
        resolvedMesh->AddObjectUser(meshLink);
        // Clamped before the table is built, since the index selects the submesh there. With 3
        // submeshes an index of 5 becomes 2; with none it becomes 0.
        m_MeshMaterialIndex = ClampParticleSetting(m_MeshMaterialIndex, 0, std::max(resolvedMesh->GetSubMeshCount() - 1, 0));
    }
    // Also called without a mesh, which empties the table.
    BuildTriangleTable();
}

// Works in two passes: the first counts the triangles of each used submesh, the second fills the
// table, with its memory reserved and the strip buffers sized from those counts.
void ShapeModule::BuildTriangleTable()
{
    // Emptied before any early return; Start takes an empty table to mean that there is nothing to
    // sample.
    triangles.clear();
    totalArea = 0.0f;
    tableVertexCount = 0;
    Mesh* mesh = resolvedMesh;
    if (mesh == nullptr)
        return;
    const int32_t subMeshes = mesh->GetSubMeshCount();
    // All submeshes count unless the material index is in use, which leaves just the one it names.
    const auto used = [this](int32_t s) { return !m_UseMeshMaterialIndex || s == m_MeshMaterialIndex; };

    // A negative count is taken as 0, as it would otherwise become a huge size. At 4 bytes each,
    // up to 500 submeshes fit the stack buffer and 501 go to temporary memory.
    const size_t countBytes = size_t(std::max(subMeshes, 0)) * sizeof(uint32_t);
    alignas(16) uint8_t stack[kShapeCountStackBytes];
    uint32_t* counts = countBytes <= kShapeCountStackBytes ? reinterpret_cast<uint32_t*>(stack)
                                                           : static_cast<uint32_t*>(TAVIX_MALLOC(kMemTempAlloc, countBytes));
    size_t total = 0;
    bool dropped = false;
    // Stops at the first unusable submesh. The later counts then stay unset, which is fine because
    // the function returns before reading them.
    for (int32_t s = 0; s < subMeshes && !dropped; ++s)
    {
        counts[s] = 0;
        if (!used(s))
            continue;
        const SubMesh& sub = mesh->GetSubMesh(s);
        const uint16_t* indices = mesh->GetSubMeshIndexData(s);
        if (indices == nullptr || (sub.topology != kSubMeshTriangles && sub.topology != kSubMeshTriangleStrip))
            dropped = true;
        else if (sub.topology == kSubMeshTriangles)
            counts[s] = sub.indexCount / 3;
        else
            counts[s] = uint32_t(CountTrianglesInStrip(indices, int32_t(sub.indexCount)));
        total += counts[s];
    }
    if (dropped)
    {
        // A used submesh of lines or points, or without indices: the mesh
        // is dropped until it is modified or resolved again.
        resolvedMesh = nullptr;
        // The pointer tells whether the counts were allocated; every way out after the allocation
        // has to make this test.
        if (counts != reinterpret_cast<uint32_t*>(stack))
            TAVIX_FREE(kMemTempAlloc, counts);
        return;
    }

    const SharedMeshData& data = mesh->GetSharedData();
    const uint32_t vertexCount = data.GetVertexCount();
    // Indices are checked against this count below. Start refuses a pinned mesh with fewer
    // vertices, for which they could be out of range.
    tableVertexCount = vertexCount;
    ShapeMeshStreams streams;
    // Opened for positions only. If this fails the triangles are still listed, with area 0.
    const bool positions = streams.Open(data, false, nullptr);
    // The tint comes from the renderer's materials, so it is looked up only when colours are
    // wanted and the type has a renderer.
    Renderer* renderer = (m_UseMeshColors && (type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer))
                             ? GetSourceRenderer()
                             : nullptr;
    // An upper bound: triangles with a bad index are skipped below.
    triangles.reserve(total);
    for (int32_t s = 0; s < subMeshes; ++s)
    {
        if (!used(s) || counts[s] == 0)
            continue;
        uint32_t tint = 0xFFFFFFFFu;
        if (renderer != nullptr)
        {
            // A renderer may have fewer materials than the mesh has submeshes; the rest stay
            // white.
            Material* material = s < renderer->GetMaterialCount() ? static_cast<Material*>(renderer->GetMaterial(s)) : nullptr;
            if (material != nullptr)
                tint = ColorRGBA32(material->GetColor(kShapeColorProperty.GetID())).GetUInt32();
        }
        const SubMesh& sub = mesh->GetSubMesh(s);
        const uint16_t* indices = mesh->GetSubMeshIndexData(s);
        // The cast lets one pointer serve both the mesh's own indices and a converted strip. The
        // mesh's indices are only read through it.
        uint16_t* list = const_cast<uint16_t*>(indices);
        // Rounded down to whole triangles: 8 becomes 6.
        uint32_t listCount = sub.indexCount / 3 * 3;
        if (sub.topology == kSubMeshTriangleStrip)
        {
            // Strips become a plain list so that one loop handles both layouts.
            list = static_cast<uint16_t*>(TAVIX_MALLOC(kMemTempAlloc, size_t(counts[s]) * 3 * sizeof(uint16_t) + 16));
            listCount = uint32_t(ConvertStripToTriangleList(indices, int32_t(sub.indexCount), list));
        }
        for (uint32_t t = 0; t + 2 < listCount; t += 3)
        {
            const uint16_t i0 = list[t], i1 = list[t + 1], i2 = list[t + 2];
            // Indices from outside data: a triangle naming a vertex the mesh
            // does not have would be read out of the vertex data.
            if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
                continue;
            float area = 0.0f;
            if (positions)
            {
                const Vector3f p0 = streams.position.Read<Vector3f>(i0);
                // Half the length of the cross product of two sides. Corners (0,0,0), (2,0,0) and
                // (0,2,0) give a cross product of length 4 and an area of 2.
                area = 0.5f * Magnitude(Cross(streams.position.Read<Vector3f>(i1) - p0, streams.position.Read<Vector3f>(i2) - p0));
            }
            ParticleMeshTriangle triangle;
            triangle.color = tint;
            triangle.area = area;
            triangle.indices[0] = i0;
            triangle.indices[1] = i1;
            triangle.indices[2] = i2;
            triangles.push_back(triangle);
            totalArea += area;
        }
        // Only a converted strip was allocated here; otherwise the list belongs to the mesh.
        if (list != indices)
            TAVIX_FREE(kMemTempAlloc, list);
    }
    if (counts != reinterpret_cast<uint32_t*>(stack))
        TAVIX_FREE(kMemTempAlloc, counts);
    // Largest first; NaN areas sort as the smallest so the order is strict.
    std::stable_sort(triangles.begin(), triangles.end(), [](const ParticleMeshTriangle& a, const ParticleMeshTriangle& b) {
        const float x = a.area == a.area ? a.area : -INFINITY;
        const float y = b.area == b.area ? b.area : -INFINITY;
        return x > y;
    });
}

void ShapeModule::DidDeleteMesh()
{
    // The table may keep its entries, as Start tests the mesh first. The next AcquireMeshData that
    // finds nothing pinned tries to resolve a mesh again.
    resolvedMesh = nullptr;
}

void ShapeModule::DidModifyMesh()
{
    // Indices, positions and vertex count may all differ now, so the whole table is made anew.
    BuildTriangleTable();
}

void ShapeModule::AcquireMeshData(const Matrix4x4f&)
{
    // A second call before ReleaseMeshData does nothing, so there is one pin to release at most.
    if (!IsMeshType() || meshData != nullptr)
        return;
    // The mesh came from the renderer, so it goes when the renderer does.
    if (type == kShapeMeshRenderer && GetSourceRenderer() == nullptr)
    {
        resolvedMesh = nullptr;
        meshBoundsCenter = meshBoundsExtent = Vector3f();
    }
    // Tried again on each call while there is no mesh, so a source that appears later is picked
    // up. The skinned type is left out because ResolveMesh finds nothing for it.
    if (resolvedMesh == nullptr && type != kShapeSkinnedMeshRenderer)
        ResolveMesh();
    // The pin is what Start reads from; without it the mesh types place nothing.
    if (resolvedMesh != nullptr)
        meshData = resolvedMesh->AcquireSharedMeshData();
}

void ShapeModule::ReleaseMeshData()
{
    if (meshData != nullptr)
        meshData->Release();
    // Cleared so that a second release does nothing and the next AcquireMeshData pins again. The
    // skinning pointer is dropped together with the data it was used with.
    meshData = nullptr;
    skinning = nullptr;
}

void ShapeModule::CheckConsistency()
{
    // Keeps the type within the cases that Start and CalculateBounds know.
    type = ClampParticleSetting(type, 0, kShapeTypeCount - 1);
    placementMode = ClampParticleSetting(placementMode, 0, 2);
    angle = ClampParticleSetting(angle, 0.0f, 90.0f);
    // Written as a negated comparison so that NaN takes the minimum too.
    if (!(radius > 0.01f))
        radius = 0.01f;
    // Negative and NaN sizes become 0, which flattens the shape in that dimension.
    for (float* size : {&length, &boxX, &boxY, &boxZ})
        if (!(*size > 0.0f))
            *size = 0.0f;
    arc = ClampParticleSetting(arc, 0.0f, 360.0f);
    // Without a mesh the number of submeshes is unknown, so the index is kept as it is and
    // ResolveMesh clamps it later.
    if (resolvedMesh != nullptr)
        m_MeshMaterialIndex = ClampParticleSetting(m_MeshMaterialIndex, 0, std::max(resolvedMesh->GetSubMeshCount() - 1, 0));
}

// ---- Placement ----

void ShapeModule::Start(const ParticleSystemMainSettings&, const ParticleSystemState& state, ParticleSystemParticles& p,
                        const Matrix4x4f& frame, size_t first, bool rotationAxis)
{
    // Only the particles from first on are placed. The initial module must have run for them,
    // because their position is added to and the length of their velocity is kept as the speed.
    const size_t count = p.GetParticleCount();
    if (first >= count)
        return;
    ShapeMeshStreams streams;
    if (IsMeshType())
    {
        // Nothing to sample: the particles keep the initial module's start.
        if (resolvedMesh == nullptr || meshData == nullptr || triangles.empty() ||
            meshData->GetVertexCount() < tableVertexCount || !streams.Open(*meshData, m_UseMeshColors, skinning))
            return;
    }
    else if (type < 0 || type >= kShapeTypeCount)
        return;

    const float R = radius;
    // The angle is measured from the z axis to the side of the cone: 30 degrees gives sinAlpha 0.5
    // and cosAlpha 0.866.
    const float alpha = angle / 360.0f * kShapeTwoPi;
    const float sinAlpha = std::sin(alpha);
    const float cosAlpha = std::cos(alpha);
    const float arcRadians = arc / 360.0f * kShapeTwoPi;
    // Local-space systems emit through the identity frame and most shapes
    // are unscaled: the common case skips both products.
    const bool identityFrame = std::memcmp(&frame, &kShapeIdentity, sizeof(Matrix4x4f)) == 0;
    // The generator and the arrays in locals: the loop's stores cannot then
    // be taken to change them.
    ParticleRandom random = this->random;
    Vector3f* positions = p.position.data();
    Vector3f* velocities = p.velocity.data();
    // Exact comparison: any other scale, however close to 1, goes through the product.
    const bool unitScale = state.shapeScale == Vector3f(1.0f, 1.0f, 1.0f);
    for (size_t i = first; i < count; ++i)
    {
        Vector3f position, direction;
        switch (type)
        {
            case kShapeSphere:
            case kShapeHemisphere:
            {
                // A uniform z with a uniform angle spreads the points evenly over a sphere's
                // surface.
                const float z = 1.0f - 2.0f * random.GetFloat();
                const float phi = ShapeAngle(random.GetFloat());
                // The cube root makes the volume evenly filled. A draw of 0.125 gives 0.5, because
                // the inner ball of half the radius holds an eighth of the volume.
                const float r = std::pow(random.GetFloat(), 0.33333334f);
                // Rounding could push the difference just below 0, and the root would then be NaN.
                const float s = std::sqrt(std::max(1.0f - z * z, 0.0f));
                position = Vector3f(s * std::cos(phi) * r, s * std::sin(phi) * r, z * r) * R;
                if (type == kShapeHemisphere)
                    position.z = std::fabs(position.z);
                // Points outward from the centre; the length is evened out after the switch.
                direction = position;
                break;
            }
            case kShapeSphereShell:
            case kShapeHemisphereShell:
            {
                // As in the solid sphere but without the radius draw, so every point lies on the
                // surface.
                const float z = 1.0f - 2.0f * random.GetFloat();
                const float phi = ShapeAngle(random.GetFloat());
                const float s = std::sqrt(std::max(1.0f - z * z, 0.0f));
                position = Vector3f(s * std::cos(phi), s * std::sin(phi), z) * R;
                if (type == kShapeHemisphereShell)
                    position.z = std::fabs(position.z);
                direction = position;
                break;
            }
            case kShapeCone:
            {
                const float phi = ShapeAngle(random.GetFloat());
                // The square root fills the disc evenly. A draw of 0.75 gives 0.5, because the
                // inner disc of half the radius holds a quarter of the area.
                const float rho = std::sqrt(1.0f - random.GetFloat());
                const float c = std::cos(phi), s = std::sin(phi);
                position = Vector3f(R * rho * c, R * rho * s, 0.0f);
                // The tilt grows with the distance from the centre: straight along z in the
                // middle, the full angle at the rim. At 30 degrees a particle on the rim at phi 0
                // gets (0.5, 0, 0.866).
                if (!randomDirection)
                    direction = Vector3f(sinAlpha * rho * c, sinAlpha * rho * s, cosAlpha);
                else
                {
                    // A second, independent pair of draws separates the direction from the
                    // position but keeps it inside the cone.
                    const float phi2 = ShapeAngle(random.GetFloat());
                    const float rho2 = std::sqrt(1.0f - random.GetFloat());
                    direction = Vector3f(sinAlpha * rho2 * std::cos(phi2), sinAlpha * rho2 * std::sin(phi2), cosAlpha);
                }
                break;
            }
            case kShapeBox:
            {
                // Separate declarations fix the order of the draws. As constructor arguments they
                // could be evaluated in any order, and one seed could give different positions.
                const float ux = random.GetFloat(), uy = random.GetFloat(), uz = random.GetFloat();
                position = Vector3f(boxX * 0.5f * (1.0f - 2.0f * ux), boxY * 0.5f * (1.0f - 2.0f * uy),
                                    boxZ * 0.5f * (1.0f - 2.0f * uz));
                direction = Vector3f(0, 0, 1);
                break;
            }
            case kShapeConeShell:
            {
                float c, s;
                // Every particle starts on the rim of the base.
                ShapeCircleDirection(ShapeAngle(random.GetFloat()), c, s);
                position = Vector3f(R * c, R * s, 0.0f);
                if (!randomDirection)
                    direction = Vector3f(sinAlpha * c, sinAlpha * s, cosAlpha);
                else
                {
                    const float phi2 = ShapeAngle(random.GetFloat());
                    const float rho2 = std::sqrt(1.0f - random.GetFloat());
                    direction = Vector3f(sinAlpha * rho2 * std::cos(phi2), sinAlpha * rho2 * std::sin(phi2), cosAlpha);
                }
                break;
            }
            case kShapeConeVolume:
            {
                const float phi = ShapeAngle(random.GetFloat());
                const float rho = std::sqrt(1.0f - random.GetFloat());
                // Position and direction use the same angle and radius, so the particles lie on
                // rays that fan out from the base.
                direction = Vector3f(sinAlpha * rho * std::cos(phi), sinAlpha * rho * std::sin(phi), cosAlpha);
                const Vector3f base(R * rho * std::cos(phi), R * rho * std::sin(phi), 0.0f);
                const float t = length * random.GetFloat();
                // Normalised first, since the direction is shorter than 1 inside the rim; t is
                // then a true distance along the ray. A length of 4 and a draw of 0.5 move the
                // particle 2 units.
                position = base + ShapeNormalized(direction) * t;
                break;
            }
            case kShapeConeVolumeShell:
            {
                float c, s;
                ShapeCircleDirection(ShapeAngle(random.GetFloat()), c, s);
                direction = Vector3f(sinAlpha * c, sinAlpha * s, cosAlpha);
                const Vector3f base(R * c, R * s, 0.0f);
                const float t = length * random.GetFloat();
                position = base + ShapeNormalized(direction) * t;
                break;
            }
            case kShapeCircle:
            {
                // Covers the arc from its far end: a draw of 0 gives the whole arc, 0.75 a quarter
                // of it.
                const float theta = arcRadians * (1.0f - random.GetFloat());
                const float u = random.GetFloat();
                // The radius falls linearly from R to almost 0, without a square root, so
                // particles are denser toward the centre. A draw of 0.5 gives about half of R.
                const float r = u * 0.00001f + (1.0f - u) * R;
                position = Vector3f(r * std::cos(theta), r * std::sin(theta), 0.0f);
                direction = position;
                break;
            }
            case kShapeCircleEdge:
            {
                const float theta = arcRadians * (1.0f - random.GetFloat());
                // Always at the full radius, with the direction pointing outward.
                position = Vector3f(R * std::cos(theta), R * std::sin(theta), 0.0f);
                direction = position;
                break;
            }
            case kShapeSingleSidedEdge:
            {
                const float u = random.GetFloat();
                // Equals R * (1 - 2u), a point on the x axis between -R and R: R 2 and u 0.25 give
                // 1.
                position = Vector3f(R * (1.0f - u) - R * u, 0.0f, 0.0f);
                direction = Vector3f(0, 1, 0);
                break;
            }
            default: // the mesh types
            {
                Vector3f n;
                uint32_t color;
                const uint32_t triangleCount = uint32_t(triangles.size());
                if (placementMode == 0)
                {
                    // Picks a corner from the triangle list, so a vertex shared by six triangles
                    // is six times as likely as one used once. A k of 7 means triangle 2, corner
                    // 1.
                    const uint32_t k = random.Get() % (3u * triangleCount);
                    const ParticleMeshTriangle& triangle = triangles[k / 3];
                    streams.Fetch(triangle.indices[k % 3], position, n, color);
                    // A zero stride means that the mesh gave no colour, so the material tint
                    // stored with the triangle is used.
                    if (streams.color.stride == 0)
                        color = triangle.color;
                }
                else
                {
                    // Chooses a triangle in proportion to its area. For areas 6, 3 and 1 a draw of
                    // 0.2 gives the target 8; the running sums are 6 and 9, so the second triangle
                    // is taken.
                    const float target = (1.0f - random.GetFloat()) * totalArea;
                    // Stays 0, the largest triangle, if no sum reaches the target. That can happen
                    // through rounding, as totalArea was summed in another order, or with a NaN
                    // area.
                    uint32_t chosen = 0;
                    float sum = 0.0f;
                    for (uint32_t t = 0; t < triangleCount; ++t)
                    {
                        sum += triangles[t].area;
                        if (sum >= target)
                        {
                            chosen = t;
                            break;
                        }
                    }
                    const ParticleMeshTriangle& triangle = triangles[chosen];
                    Vector3f p0, p1, p2, n0, n1, n2;
                    uint32_t c0, c1, c2;
                    streams.Fetch(triangle.indices[0], p0, n0, c0);
                    streams.Fetch(triangle.indices[1], p1, n1, c1);
                    streams.Fetch(triangle.indices[2], p2, n2, c2);
                    float a = random.GetFloat();
                    float b = random.GetFloat();
                    // Folds the far half of the unit square back onto the triangle, which keeps
                    // the spread even and c from going negative. Draws of 0.8 and 0.6 become 0.2
                    // and 0.4, leaving 0.4 for c.
                    if (a + b > 1.0f)
                    {
                        a = 1.0f - a;
                        b = 1.0f - b;
                    }
                    float c = 1.0f - a - b;
                    if (placementMode == 1)
                    {
                        // Onto one edge: 0 the edge 0-1 (c moves), 1 the edge
                        // 1-2 (a moves), 2 the edge 0-2 (b moves).
                        const uint32_t edge = random.Get() % 3u;
                        // The dropped corner gives half its weight to each of the others, so the
                        // sum stays 1: 0.2, 0.4, 0.4 becomes 0.4, 0.6, 0.
                        if (edge == 0)
                        {
                            a += c * 0.5f;
                            b += c * 0.5f;
                            c = 0.0f;
                        }
                        else if (edge == 1)
                        {
                            b += a * 0.5f;
                            c += a * 0.5f;
                            a = 0.0f;
                        }
                        else
                        {
                            a += b * 0.5f;
                            c += b * 0.5f;
                            b = 0.0f;
                        }
                    }
                    position = p0 * a + p1 * b + p2 * c;
                    n = n0 * a + n1 * b + n2 * c;
                    // The three corner colours are blended with the weights of the position; the
                    // triangle's tint has one value and needs no blend.
                    color = streams.color.stride != 0 ? BlendShapeColors(c0, c1, c2, a, b, c) : triangle.color;
                }
                // The blended normal is not normalised here, so the offset is shorter where the
                // corner normals diverge.
                position += n * m_MeshNormalOffset;
                direction = n;
                // Multiplied, so the start colour from the initial module still counts. The mesh
                // types alone change the colour.
                p.color[i] = MultiplyParticleColor(p.color[i], color);
                break;
            }
        }

        // Apply: the random direction, the shape scale, the frame.
        if (randomDirection && type != kShapeCone && type != kShapeConeShell)
        {
            // Replaces the direction with an even one over the whole sphere; the position is
            // unchanged. The two cone types are excluded because they have already drawn a random
            // direction within their angle.
            const float z = 1.0f - 2.0f * random.GetFloat();
            const float phi = ShapeAngle(random.GetFloat());
            const float s = std::sqrt(std::max(1.0f - z * z, 0.0f));
            direction = Vector3f(s * std::cos(phi), s * std::sin(phi), z);
        }
        // Unit length is needed so that the velocity below gets exactly the particle's speed.
        direction = ShapeNormalized(direction);
        // The scale applies to the position only; the direction comes from the unscaled shape.
        if (!unitScale)
            position = Scale(position, state.shapeScale);
        const Vector3f offset = identityFrame ? position : frame.MultiplyVector3(position);
        // Added to, not assigned, so the start position set before is kept as the origin of the
        // shape.
        positions[i] += offset;
        // The old velocity supplies the speed; its own direction is discarded.
        const Vector3f velocity = direction * Magnitude(velocities[i]);
        velocities[i] = identityFrame ? velocity : frame.MultiplyVector3(velocity);
        if (p.usesAxisOfRotation && rotationAxis)
        {
            // Lies in the xy plane at right angles to the direction. If the direction is nearly
            // along z this is too short, so the offset is tried next, and then the y axis.
            // Direction (0, 0, 1) with offset (3, 0, 0) gives (0, 3, 0), normalised to (0, 1, 0).
            Vector3f axis(-direction.y, direction.x, 0.0f);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(-offset.y, offset.x, 0.0f);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(0.0f, 1.0f, 0.0f);
            p.axisOfRotation[i] = ShapeNormalized(axis);
        }
    }
    // Stores the advanced generator, so the next call does not repeat these draws. The early
    // returns above leave it as it was.
    this->random = random;
}

// ---- Bounds ----

void ShapeModule::CalculateBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& scale, float reachMin,
                                  float reachMax) const
{
    const float R = radius;
    const float alpha = angle / 360.0f * kShapeTwoPi;
    const float sinAlpha = std::sin(alpha);
    // First the box of the start positions, then the range of the directions, and at the end both
    // are combined with the reach.
    Vector3f posMin, posMax;
    switch (type)
    {
        case kShapeSphere:
        case kShapeSphereShell:
            posMin = Vector3f(-R, -R, -R);
            posMax = Vector3f(R, R, R);
            break;
        case kShapeHemisphere:
        case kShapeHemisphereShell:
            // The lower half is mirrored upward in Start, so z begins at 0.
            posMin = Vector3f(-R, -R, 0);
            posMax = Vector3f(R, R, R);
            break;
        case kShapeCone:
        case kShapeConeShell:
            // Just the flat base: these types emit from the disc or its rim and reach upward only
            // by moving.
            posMin = Vector3f(-R, -R, 0);
            posMax = Vector3f(R, R, 0);
            break;
        case kShapeBox:
            posMin = Vector3f(-boxX * 0.5f, -boxY * 0.5f, -boxZ * 0.5f);
            posMax = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
            break;
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
        {
            // A ray from the rim ends length * sinAlpha outside the base radius: R 1, length 4 and
            // 30 degrees give 3.
            const float r = R + length * sinAlpha;
            posMin = Vector3f(-r, -r, 0);
            posMax = Vector3f(r, r, length * std::cos(alpha));
            break;
        }
        case kShapeCircle:
        case kShapeCircleEdge:
            // Flat shapes get a little thickness so that the box is not empty along z.
            posMin = Vector3f(-R, -R, -0.1f);
            posMax = Vector3f(R, R, 0.1f);
            break;
        case kShapeSingleSidedEdge:
            posMin = Vector3f(-R, -0.1f, -0.1f);
            posMax = Vector3f(R, 0.1f, 0.1f);
            break;
        case kShapeMesh:
        case kShapeMeshRenderer:
        case kShapeSkinnedMeshRenderer:
            // Uses the bounds ResolveMesh stored, so no pinned mesh data is needed.
            posMin = meshBoundsCenter - meshBoundsExtent;
            posMax = meshBoundsCenter + meshBoundsExtent;
            break;
        default:
            // An unknown type starts from the box the caller passed in, so both arguments are
            // inputs here as well as results.
            posMin = boxMin;
            posMax = boxMax;
            break;
    }
    // The same scale Start applies to positions; the caller's own box is left unscaled.
    if (type >= 0 && type < kShapeTypeCount)
    {
        posMin = Scale(posMin, scale);
        posMax = Scale(posMax, scale);
    }

    // The full range stays in force for spheres, circles and meshes, whose directions can point to
    // any side.
    Vector3f dirMin(-1, -1, -1), dirMax(1, 1, 1);
    const bool cone = type == kShapeCone || type == kShapeConeShell;
    if (randomDirection)
    {
        if (cone)
        {
            // Random directions of the cones remain inside their angle, so the limits are the same
            // as without the flag.
            dirMin = Vector3f(-sinAlpha, -sinAlpha, 0);
            dirMax = Vector3f(sinAlpha, sinAlpha, 1);
        }
        else
        {
            // With directions to all sides the sign of the reach does not matter. Left at -3, it
            // would give -1 * -3 = 3 for the low side, which the minimum below would discard.
            reachMin = std::fabs(reachMin);
            reachMax = std::fabs(reachMax);
        }
    }
    else if (type == kShapeHemisphere || type == kShapeHemisphereShell)
        dirMin = Vector3f(-1, -1, 0);
    else if (cone || type == kShapeConeVolume || type == kShapeConeVolumeShell)
    {
        // Sideways a cone direction is at most sinAlpha, and it never points below the base.
        dirMin = Vector3f(-sinAlpha, -sinAlpha, 0);
        dirMax = Vector3f(sinAlpha, sinAlpha, 1);
    }
    else if (type == kShapeBox)
    {
        // Box particles move along +z alone, so the reach widens only that axis.
        dirMin = Vector3f(0, 0, 0);
        dirMax = Vector3f(0, 0, 1);
    }
    else if (type == kShapeSingleSidedEdge)
    {
        dirMin = Vector3f(0, 0, 0);
        dirMax = Vector3f(0, 1, 0);
    }
    else if (type < 0 || type >= kShapeTypeCount)
    {
        dirMin = Vector3f(INFINITY, INFINITY, INFINITY);
        dirMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    }
    for (int a = 0; a < 3; ++a)
    {
        // The start box is never shrunk: the reach only pushes its sides outward. A sphere of
        // radius 1 with reachMax 5 gives -6 to 6.
        float low = std::min(posMin[a] + dirMin[a] * reachMax, posMin[a]);
        float high = std::max(posMax[a] + dirMax[a] * reachMax, posMax[a]);
        // Both ends of the direction range are tried, because a negative reachMin swaps which one
        // is lower: direction 0 to 1 with reachMin -2 gives -2 for the low side.
        low = std::min(low, std::min(dirMax[a] * reachMin, dirMin[a] * reachMin));
        high = std::max(high, std::max(dirMax[a] * reachMin, dirMin[a] * reachMin));
        boxMin[a] = low;
        boxMax[a] = high;
    }
}
