/*
 * Makes and destroys the objects the mesh suites work on. Registration ties the recorder class to
 * three message handlers, which write each mesh message to the receiver's journal. A recorder
 * hears a mesh once its node has joined that mesh's user list, so registration has to come before
 * the first recorder is made.
 */
#include "tests/Mesh/MeshTestSupport.h"

#include "tests/GameObject/HierarchyTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mesh/MeshRenderer.h"

IMPLEMENT_OBJECT_CLASS(MeshUserRecorder, false)

namespace
{
void OnModified(void* receiver, int32_t, MessageData&)
{
    static_cast<MeshUserRecorder*>(receiver)->journal.push_back("modified");
}
void OnBounds(void* receiver, int32_t, MessageData&)
{
    static_cast<MeshUserRecorder*>(receiver)->journal.push_back("bounds");
}
void OnDeleted(void* receiver, int32_t, MessageData& data)
{
    MeshUserRecorder* user = static_cast<MeshUserRecorder*>(receiver);
    user->journal.push_back("deleted");
    // Counted while the message is being handled, which shows whether the mesh still had its users
    // at that moment.
    user->usersAtDelete = data.GetPointer<Mesh>()->GetObjectUsers().size_slow();
}

void InitializeMeshUserRecorder()
{
    GameObject::RegisterMessageHandler(ClassID(16), kDidModifyMesh, &OnModified, kDidModifyMesh.parameterType);
    GameObject::RegisterMessageHandler(ClassID(16), kDidModifyBounds, &OnBounds, kDidModifyBounds.parameterType);
    GameObject::RegisterMessageHandler(ClassID(16), kDidDeleteMesh, &OnDeleted, kDidDeleteMesh.parameterType);
}
}

// The hierarchy suites' start-up registers the suite's own classes here.
void RegisterBehaviourTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(16), &MeshUserRecorder::RegisterClass, &InitializeMeshUserRecorder, nullptr,
                                  nullptr);
    // The build does not register the mesh renderer; its mesh binding is
    // tested on its own.
    AddClassRegistrationCallbacks(ClassID(23), &MeshRenderer::RegisterClass, nullptr, nullptr, nullptr);
}

Mesh* NewMesh()
{
    // Produce only makes the object; Reset then gives it its default state. The caller owns the
    // mesh and ends it with DestroyMesh.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    return mesh;
}

void DestroyMesh(Mesh* mesh)
{
    if (mesh != nullptr)
        Object::DestroySingleObject(mesh);
}

// The mesh does not own the user: it can outlive the mesh, and the caller destroys it separately.
MeshUserRecorder* NewMeshUser(Mesh& mesh)
{
    MeshUserRecorder* user =
        static_cast<MeshUserRecorder*>(Object::Produce(ClassID(16), 0, kMemBaseObject, kCreateObjectDefault));
    mesh.AddObjectUser(user->node);
    return user;
}

std::vector<Vector3f> Positions(uint32_t count)
{
    std::vector<Vector3f> positions(count);
    // Vertex 2, for example, is (2, 4, -2), so expected boxes are easy to work out by hand.
    for (uint32_t i = 0; i < count; ++i)
        positions[i] = Vector3f(float(i), float(2 * i), -float(i));
    return positions;
}
