// Meshes made from untrusted bytes (any positions, NaN and infinities among
// them; zero-area and degenerate triangles; indices past the vertices;
// strips, lines and points; several submeshes; vertex counts cut after the
// indices were set; a material index out of range) go through the particle
// shape module's resolution, triangle table and placement in every shape
// type and placement mode, with skinning records of any bone indices.
// Nothing may read outside the buffers or loop without end.
//
// Input: a settings block (see the reads below), then vertex floats and
// 16-bit indices taken from the rest in turn.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// A single mesh built from the input is reached in two ways, directly through the shape module and
// through a MeshRenderer on a second game object. The module is then driven through each pairing
// of shape type and placement mode. A round checks the settings, resolves the mesh, acquires its
// data, places 16 particles, computes bounds and releases the data, in that order. Mesh, bones and
// influences are made once and shared by all rounds, while the particles are reset for each. Input
// bytes are used up before the rounds begin, so the rounds differ only in type and placement.
int DropShapeConsoleLine(int32_t, const char*, va_list) { return 0; }

// Adds MeshRenderer under class ID 23, the ID AddComponent is given later. Only the registration
// callback is supplied; the other three are null.
void RegisterShapeFuzzClasses()
{
    AddClassRegistrationCallbacks(ClassID(23), &MeshRenderer::RegisterClass, nullptr, nullptr, nullptr);
}

void SetUpShapeFuzzEngine()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    // Has to come before RegisterAllClasses, so that the added entry is there when the classes are
    // registered.
    RegisterShapeFuzzClasses();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropShapeConsoleLine);
}

// Bytes taken in order; zeros once they run out.
struct ShapeFuzzReader
{
    const uint8_t* data;
    size_t size;
    // Moves on even when a read fails, so it can pass size.
    size_t at = 0;
    template<class T>
    T Take()
    {
        T value{};
        // Needs the whole value: with 3 bytes left a float reads as 0, and since at still moves by
        // 4, later reads give 0 as well.
        if (at + sizeof(T) <= size)
            std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUpShapeFuzzEngine(), true);
    (void)s_Ready;
    ShapeFuzzReader in{data, size};
    const uint32_t vertexCount = in.Take<uint8_t>() % 40u;
    const uint8_t flags = in.Take<uint8_t>();
    const uint32_t subMeshCount = 1 + in.Take<uint8_t>() % 3u;
    // Signed, so it covers -128 to 127: negative values as well as ones far above the at most
    // three submeshes.
    const int32_t materialIndex = in.Take<int8_t>();
    // Applied modulo vertexCount, so the cut mesh is strictly smaller: 27 with 10 vertices leaves
    // 7. The byte is read even if flag 4 is clear.
    const uint8_t cut = in.Take<uint8_t>();
    const float normalOffset = in.Take<float>();
    // Gives 1, 2 or 4.
    const int32_t bonesPerVertex = 1 << (in.Take<uint8_t>() % 3);

    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    std::vector<Vector3f> positions(vertexCount), normals(vertexCount);
    std::vector<ColorRGBA32> colors(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        positions[v] = Vector3f(in.Take<float>(), in.Take<float>(), in.Take<float>());
        // Whole numbers from -128 to 127, so normals are finite but seldom of unit length, and may
        // be zero.
        normals[v] = Vector3f(in.Take<int8_t>(), in.Take<int8_t>(), in.Take<int8_t>());
        colors[v] = ColorRGBA32(in.Take<uint32_t>());
    }
    mesh->SetVertices(positions.data(), vertexCount);
    if (flags & 1)
        mesh->SetNormals(normals.data(), vertexCount);
    if (flags & 2)
        mesh->SetColors32(colors.data(), vertexCount);
    mesh->SetSubMeshCount(subMeshCount, false);
    for (uint32_t s = 0; s < subMeshCount; ++s)
    {
        const int32_t topology = in.Take<uint8_t>() % 6;
        // Up to 47 and not rounded to the topology, so a triangle list may end in a partial
        // triangle.
        const uint32_t count = in.Take<uint8_t>() % 48u;
        // With 10 vertices the indices run from 0 to 12, the last three past the end. The added 3
        // keeps the modulus above zero when there are no vertices.
        std::vector<uint16_t> indices(count);
        for (uint16_t& index : indices)
            index = uint16_t(in.Take<uint8_t>() % (vertexCount + 3u));
        mesh->SetIndices(indices.data(), count, int32_t(s), topology, Mesh::kIndices16Bit);
    }
    // Done before the cut below, so the bounds are worked out from the full vertex set.
    mesh->RecalculateBounds();
    // Fewer vertices than the indices name, behind the checks' back.
    if ((flags & 4) && vertexCount > 0)
        mesh->ResizeVertices(cut % vertexCount, mesh->GetVertexData().GetChannelMask());

    GameObject* go = CreateGameObjectWithComponents("fuzz", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
    // The renderer sits on its own game object, apart from the particle system.
    GameObject* holder = CreateGameObjectWithComponents("holder", "Transform", nullptr);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*holder, ClassID(23)));
    // If the component could not be added, the shape below gets a null renderer reference and the
    // rounds still run.
    if (renderer != nullptr)
        renderer->SetSharedMesh(PPtr<Mesh>(mesh));

    ShapeModule& shape = system.GetShapeModule();
    shape.m_Mesh = PPtr<Mesh>(mesh);
    shape.m_MeshRenderer = PPtr<MeshRenderer>(renderer);
    shape.m_MeshMaterialIndex = materialIndex;
    shape.m_UseMeshMaterialIndex = (flags & 8) != 0;
    shape.m_UseMeshColors = (flags & 16) != 0;
    shape.randomDirection = (flags & 32) != 0;
    shape.m_MeshNormalOffset = normalOffset;

    std::vector<Matrix4x4f> bones(3);
    for (Matrix4x4f& bone : bones)
        bone.SetTRS(Vector3f(in.Take<float>(), 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    // 32 bytes a vertex whatever bonesPerVertex is, filled with raw input, so the bone indices in
    // them need not stay below the three bones.
    std::vector<uint8_t> influences(size_t(vertexCount) * 32);
    for (uint8_t& b : influences)
        b = in.Take<uint8_t>();
    // Holds bare pointers into influences and bones, so neither vector may be resized or destroyed
    // while the rounds use it. influenceCount is the count before any cut.
    ParticleSkinningData skin;
    skin.bonesPerVertex = bonesPerVertex;
    skin.influences = influences.data();
    skin.influenceCount = vertexCount;
    skin.boneMatrices = bones.data();
    skin.boneCount = uint32_t(bones.size());

    ParticleSystemParticles particles;
    Matrix4x4f frame;
    frame.SetIdentity();
    for (int32_t type = 0; type < kShapeTypeCount; ++type)
        for (int32_t placement = 0; placement < 3; ++placement)
        {
            shape.type = type;
            shape.placementMode = placement;
            shape.CheckConsistency();
            shape.ResolveMesh();
            // No skinned renderer is assigned to the shape here, so the mesh is put in by hand for
            // this type. It must be set before the triangle table is built from it.
            if (type == kShapeSkinnedMeshRenderer)
            {
                shape.resolvedMesh = mesh;
                shape.BuildTriangleTable();
            }
            shape.AcquireMeshData(frame);
            // Fills the gap only if AcquireMeshData left meshData null, so data already acquired
            // is not overwritten without a release.
            if (type == kShapeSkinnedMeshRenderer && shape.resolvedMesh != nullptr && shape.meshData == nullptr)
                shape.meshData = mesh->AcquireSharedMeshData();
            // Cleared for the other types, or the pointer from the skinned round would carry over.
            shape.skinning = type == kShapeSkinnedMeshRenderer ? &skin : nullptr;
            // Start works on these particles in place, so position, velocity and color are put
            // back to known values first.
            particles.Resize(16);
            for (size_t i = 0; i < 16; ++i)
            {
                particles.position[i] = Vector3f();
                particles.velocity[i] = Vector3f(0, 0, 1);
                particles.color[i] = 0xFFFFFFFFu;
            }
            shape.Start(system.GetMainSettings(), system.GetState(), particles, frame, 0, true);
            Vector3f low, high;
            shape.CalculateBounds(low, high, Vector3f(1, 1, 1), 0.5f, 2.0f);
            // Pairs with the acquire in the same round; the next round starts without data, and
            // none is held when the mesh is destroyed.
            shape.ReleaseMeshData();
        }

    // Both users of the mesh go before the mesh itself.
    DestroyObjectHighLevel(go, true);
    DestroyObjectHighLevel(holder, true);
    Object::DestroySingleObject(mesh);
    return 0;
}
