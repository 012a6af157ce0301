#pragma once
// Shared by the mesh suites: meshes made and destroyed as the engine does,
// a mesh-user component that counts the mesh's messages, and builders of
// small geometry.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Mesh/Mesh.h"

// Test component class (ID 16): a mesh user that journals the messages.
class MeshUserRecorder : public Component
{
    DECLARE_OBJECT_CLASS(MeshUserRecorder, Component, ClassID(16))
public:
    MeshUserRecorder(int32_t label, int32_t mode) : Component(label, mode), node(this) {}

    ListNode<Object> node;
    // "modified", "bounds" or "deleted", with the user-list size seen at
    // the delete.
    std::vector<std::string> journal;
    size_t usersAtDelete = 0;
};

Mesh* NewMesh();
void DestroyMesh(Mesh* mesh);
MeshUserRecorder* NewMeshUser(Mesh& mesh);

// Owns a mesh for one test.
struct ScopedMesh
{
    ScopedMesh() : mesh(NewMesh()) {}
    ~ScopedMesh() { DestroyMesh(mesh); }
    ScopedMesh(const ScopedMesh&) = delete;
    ScopedMesh& operator=(const ScopedMesh&) = delete;
    Mesh* operator->() const { return mesh; }
    Mesh& operator*() const { return *mesh; }
    Mesh* mesh;
};

// count positions (i, 2i, -i).
std::vector<Vector3f> Positions(uint32_t count);
