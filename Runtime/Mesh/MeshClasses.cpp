#include "Runtime/Mesh/MeshClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SkinnedMeshRendererSeams.h"
#include "Runtime/Shaders/DeviceDrawing.h"

namespace
{
int32_t SubMeshCountOf(const Mesh* mesh)
{
    return mesh->GetSubMeshCount();
}

void MeshBuffersOf(Mesh* mesh, uint32_t channelMask, MeshDrawBuffers* buffers)
{
    mesh->GetMeshBuffers(*buffers, channelMask);
}

DrawBuffersRange SubMeshDrawRangeOf(const Mesh* mesh, int32_t subMesh, bool convertStrips)
{
    if (subMesh < 0 || subMesh >= mesh->GetSubMeshCount())
        return DrawBuffersRange{kPrimitiveTriangles, 0, 0, 0, 0, 0, 1};
    return mesh->GetSubMeshForDraw(subMesh, convertStrips);
}

const Matrix4x4f* BindPosesOf(Object* object, int32_t* count)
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
}

void Mesh::InitializeClass()
{
    // Entries a host or test filled first are kept.
    MeshDrawSeams& draw = Seam<MeshDrawSeams>();
    if (draw.getSubMeshCount == nullptr)
        draw.getSubMeshCount = &SubMeshCountOf;
    if (draw.getMeshBuffers == nullptr)
        draw.getMeshBuffers = &MeshBuffersOf;
    if (draw.getSubMeshDrawRange == nullptr)
        draw.getSubMeshDrawRange = &SubMeshDrawRangeOf;
    SkinnedMeshRendererFunctions& skin = Seam<SkinnedMeshRendererFunctions>();
    if (skin.getBindPoses == nullptr)
        skin.getBindPoses = &BindPosesOf;
}

void Mesh::CleanupClass()
{
    MeshDrawSeams& draw = Seam<MeshDrawSeams>();
    if (draw.getSubMeshCount == &SubMeshCountOf)
        draw = MeshDrawSeams{};
    SkinnedMeshRendererFunctions& skin = Seam<SkinnedMeshRendererFunctions>();
    if (skin.getBindPoses == &BindPosesOf)
        skin.getBindPoses = nullptr;
}

void RegisterMeshClasses()
{
    AddClassRegistration<Mesh>(&Mesh::InitializeClass, nullptr, &Mesh::CleanupClass);
}
