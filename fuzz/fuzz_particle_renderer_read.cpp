// Stored ParticleSystemRenderer components from untrusted bytes: the first
// byte picks the read (binary, byte-swapped, versioned under the class's own
// tree); the rest is the component. Its four mesh references are pointed,
// by their stored values, at one of a few real meshes (one or two
// submeshes, a strip, an empty one) or at objects that do not exist; the
// renderer is checked, awakened on an active game object beside a particle
// system (building its mesh cache), has one mesh destroyed under it, and is
// destroyed. Nothing the bytes hold may end the process; the settings end
// within their checks.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropRendererConsoleLine(int32_t, const char*, va_list) { return 0; }

TypeTree* s_RendererTree;

void SetUpRendererFuzzEngine()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropRendererConsoleLine);
    Object* object = Object::Produce(kClassParticleSystemRenderer, 0, kMemBaseObject, kCreateObjectDefault);
    s_RendererTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*object, *s_RendererTree, 0);
    Object::DestroySingleObject(object);
}

Mesh* MakeFuzzMesh(int kind)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    if (kind == 3)
        return mesh; // no vertices, no submesh
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    mesh->SetVertices(positions, 4);
    const uint16_t strip[6] = {0, 1, 2, 2, 3, 1};
    const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    if (kind == 1)
    {
        mesh->SetSubMeshCount(2, false);
        mesh->SetTriangles(triangles, 3, 0);
        mesh->SetTriangles(triangles + 3, 3, 1);
    }
    else if (kind == 2)
        mesh->SetIndices(strip, 6, 0, kSubMeshTriangleStrip, Mesh::kIndices16Bit);
    else
        mesh->SetTriangles(triangles, 6, 0);
    mesh->RecalculateBounds();
    return mesh;
}

void CheckRendererFuzz(bool holds)
{
    if (!holds)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUpRendererFuzzEngine(), true);
    (void)s_Ready;
    if (size < 1)
        return 0;
    Mesh* meshes[4];
    for (int i = 0; i < 4; ++i)
        meshes[i] = MakeFuzzMesh(i);

    GameObject* go = CreateGameObjectWithComponents("fuzz", "Transform", "ParticleSystem", nullptr);
    if (Component* added = go->QueryComponentExactClassID(kClassParticleSystemRenderer))
        DestroyObjectHighLevel(added, true);
    ParticleSystemRenderer* renderer = static_cast<ParticleSystemRenderer*>(
        Object::Produce(kClassParticleSystemRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    renderer->Reset();
    ReadObjectAs(*renderer, *s_RendererTree, data + 1, size - 1, data[0] % 3);
    for (int i = 0; i < ParticleSystemRenderer::kMaxMeshes; ++i)
    {
        // Stored IDs pick a real mesh, none, or one that never existed.
        const uint32_t pick = uint32_t(renderer->GetMesh(i).GetInstanceID()) % 6u;
        renderer->SetMesh(i, pick < 4 ? PPtr<Mesh>(meshes[pick]) : PPtr<Mesh>::FromInstanceID(pick == 4 ? 0 : -999999));
    }
    go->AppendComponentEntry(renderer);
    renderer->SetGameObjectInternal(go);
    renderer->CheckConsistency();
    go->UpdateSupportedMessages();
    renderer->AwakeFromLoad(kDidLoadFromDisk);
    UpdateQueuedRenderers(true);

    CheckRendererFuzz(renderer->GetMinParticleSize() >= 0.0f);
    CheckRendererFuzz(renderer->GetMaxParticleSize() >= renderer->GetMinParticleSize());
    CheckRendererFuzz(renderer->GetNormalDirection() >= 0.0f && renderer->GetNormalDirection() <= 1.0f);
    for (int i = 0; i < ParticleSystemRenderer::kMaxMeshes; ++i)
        CheckRendererFuzz(renderer->GetIndexList(i).size() % 3 == 0);

    Object::DestroySingleObject(meshes[data[0] % 4]);
    meshes[data[0] % 4] = nullptr;
    renderer->RebuildMeshCache();
    DestroyObjectHighLevel(go, true);
    for (Mesh* mesh : meshes)
        if (mesh != nullptr)
            Object::DestroySingleObject(mesh);
    return 0;
}
