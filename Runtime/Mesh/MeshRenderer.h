#pragma once
// MeshRenderer (class 23, not registered in this build): a renderer that
// draws one mesh. What is kept here is its binding to the mesh, which text
// meshes and other engine code use: the stored mesh reference, the cached
// mesh, an additional mesh whose vertex streams come after the mesh's, and
// the node by which the renderer sits in its mesh's user list (at the front).
//
// The cached mesh is only trusted while the node is linked: a mesh unlinks
// every user when it is destroyed, so a renderer never hands out a mesh
// that is gone.
//
// Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Renderer/Renderer.h"

class Mesh;

enum : uint8_t
{
    kRendererMesh = 1,
};

class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer, ClassID(23))
public:
    MeshRenderer(int32_t memoryLabel, int32_t creationMode);
    ~MeshRenderer() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Stores the reference, then UpdateCachedMesh.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // Resolves the reference; on a change the subset indices are cleared
    // (when a mesh was cached), the bounds marked dirty and the node moved
    // to the front of the new mesh's user list.
    void UpdateCachedMesh();
    Mesh* GetSharedMesh() const;
    InstanceID GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    void SetAdditionalMesh(PPtr<Mesh> mesh) { m_AdditionalMesh = mesh; }
    Mesh* GetAdditionalMesh() const;

    // Draws the subset's submesh of the mesh.
    void Render(int32_t subsetIndex, const VertexChannelBindings& bindings) override;
    // The mesh's bounds; an empty box without a mesh.
    void UpdateLocalAABB() override;

private:
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_AdditionalMesh;
    ListNode<Object> m_MeshNode;
};
