#include "Runtime/Mesh/MeshClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Shaders/DeviceDrawing.h"

int32_t GetMeshSubMeshCount(const Mesh* mesh)
{
    return mesh->GetSubMeshCount();
}

void GetMeshDrawBuffers(Mesh* mesh, uint32_t channelMask, MeshDrawBuffers* buffers)
{
    mesh->GetMeshBuffers(*buffers, channelMask);
}

DrawBuffersRange GetMeshSubMeshDrawRange(const Mesh* mesh, int32_t subMesh, bool convertStrips)
{
    if (subMesh < 0 || subMesh >= mesh->GetSubMeshCount())
        return DrawBuffersRange{kPrimitiveTriangles, 0, 0, 0, 0, 0, 1};
    return mesh->GetSubMeshForDraw(subMesh, convertStrips);
}

const Matrix4x4f* GetMeshBindPoses(Object* object, int32_t* count)
{
    const Mesh* mesh = dynamic_object_cast<Mesh>(object);
    if (mesh == nullptr || mesh->GetBindPoses().empty())
    {
        *count = 0;
        return nullptr;
    }
    *count = int32_t(mesh->GetBindPoses().size());
    return mesh->GetBindPoses().data();
}

void RegisterMeshClasses()
{
    AddClassRegistration<Mesh>();
    AddClassRegistration<SpriteRenderer>(&SpriteRenderer::InitializeClass, nullptr, &SpriteRenderer::CleanupClass);
}
