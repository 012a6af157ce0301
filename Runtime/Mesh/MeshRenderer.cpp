/*
 * Binds a renderer to a mesh and draws it: setting the reference refreshes the cached mesh and
 * moves the renderer's node to that mesh's user list, while drawing and bounds go through
 * GetSharedMesh, which gives null once the node is unlinked.
 */
#include "Runtime/Mesh/MeshRenderer.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/DeviceDrawing.h"

MeshRenderer::MeshRenderer(int32_t memoryLabel, int32_t creationMode)
    : Renderer(kRendererMesh, memoryLabel, creationMode), m_MeshNode(this)
{
}

MeshRenderer::~MeshRenderer() = default;

template<class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(MeshRenderer, false)

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

Mesh* MeshRenderer::GetSharedMesh() const
{
    return m_MeshNode.IsInList() ? m_CachedMesh : nullptr;
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    // Asked through the node rather than read from m_CachedMesh, so a destroyed mesh counts as
    // none and its old pointer is never compared with a new mesh at the same address.
    Mesh* cached = GetSharedMesh();
    if (mesh == cached)
        return;
    if (cached != nullptr)
        ClearSubsetIndices();
    m_CachedMesh = mesh;
    SetTransformDirty();
    SetDirty();
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->GetObjectUsers().push_front(m_MeshNode);
}

Mesh* MeshRenderer::GetAdditionalMesh() const
{
    return m_AdditionalMesh;
}

void MeshRenderer::Render(int32_t subsetIndex, const VertexChannelBindings& bindings)
{
    if (Mesh* mesh = GetSharedMesh())
        DrawMeshRaw(bindings, *mesh, subsetIndex);
}

void MeshRenderer::UpdateLocalAABB()
{
    const Mesh* mesh = GetSharedMesh();
    m_TransformInfo.localAABB = mesh != nullptr ? mesh->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}
