/*
 * Gives code outside the mesh classes plain functions for a mesh's submesh count, draw buffers,
 * draw ranges and bind poses, and registers Mesh and SpriteRenderer with their start-up and
 * clean-up calls. Mesh's start-up also creates the tree wind manager and hooks the mesh buffer
 * release and reload into the context loss seams; its clean-up undoes both.
 */
#include "Runtime/Mesh/MeshClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/ContextLossSeams.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SpeedTreeWindManager.h"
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
    // An index outside the mesh yields a triangle range with nothing to draw, so GetSubMeshForDraw
    // only gets valid indices.
    if (subMesh < 0 || subMesh >= mesh->GetSubMeshCount())
        return DrawBuffersRange{kPrimitiveTriangles, 0, 0, 0, 0, 0, 1};
    return mesh->GetSubMeshForDraw(subMesh, convertStrips);
}

// The returned pointer borrows the mesh's own array, so it must not be kept past a change to the
// bind poses.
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

namespace
{
// Meshes upload again on the device's new context after a loss; the tree
// winds live beside the wind-zone list (this class's start-up is the one
// every player runs).
void InitializeMeshClass()
{
    CreateSpeedTreeWindManager();
    ContextLossSeams& contextLoss = Seam<ContextLossSeams>();
    // Only an empty slot is filled, so a handler set earlier stays. CleanupMeshClass compares
    // before clearing for the same reason.
    if (contextLoss.releaseMeshes == nullptr)
        contextLoss.releaseMeshes = &Mesh::ReleaseAllBuffersOfLostContext;
    if (contextLoss.reloadMeshes == nullptr)
        contextLoss.reloadMeshes = &Mesh::UploadAllAfterContextLoss;
}

void CleanupMeshClass()
{
    DestroySpeedTreeWindManager();
    ContextLossSeams& contextLoss = Seam<ContextLossSeams>();
    if (contextLoss.releaseMeshes == &Mesh::ReleaseAllBuffersOfLostContext)
        contextLoss.releaseMeshes = nullptr;
    if (contextLoss.reloadMeshes == &Mesh::UploadAllAfterContextLoss)
        contextLoss.reloadMeshes = nullptr;
}
}

void RegisterMeshClasses()
{
    AddClassRegistration<Mesh>(&InitializeMeshClass, nullptr, &CleanupMeshClass);
    AddClassRegistration<SpriteRenderer>(&SpriteRenderer::InitializeClass, nullptr, &SpriteRenderer::CleanupClass);
}
