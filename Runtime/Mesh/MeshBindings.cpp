// The native side of TavixEngine.Mesh's bound members: script access to a
// mesh's channels, triangles and bounds. A mesh that keeps no CPU copy for
// scripts (not readable) is never read or changed here: each call logs why
// and getters give an empty array. Channels are read through the mesh's
// converting copies, so packed formats (half floats, bytes) come out as the
// floats scripts expect, never read past the vertex data.
//
// The list setters take System.Object (a List<T> the managed side passes
// on); reflection can pass anything there, so the list's item array is
// checked to be of the expected element class before its bytes are used.
// Conventions (receiver rule, raising): Runtime/Mono/InternalCallConventions.h.
// Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The receiver when scripts may reach its data; null otherwise, having
// logged "Not allowed to <what> on mesh '<name>'" (or raised for a null or
// destroyed receiver).
Mesh* GetReadableMesh(ScriptingObject* self, const char* what)
{
    Mesh* mesh = GetNativeSelf<Mesh>(self);
    if (mesh != nullptr && !mesh->GetIsReadable())
    {
        ErrorStringObject(FormatString("Not allowed to %s on mesh '%s'", what, mesh->GetName()), mesh->GetInstanceID());
        return nullptr;
    }
    return mesh;
}

ScriptingArray* EmptyArray(ScriptingClass* elementClass, int32_t elementSize)
{
    return ScriptingArrayNew(elementClass, elementSize, 0);
}

// One value per vertex of the channel, converted by read; an empty array
// when the channel or the vertex storage is missing.
template<class T>
ScriptingArray* ReadChannel(ScriptingObject* self, ScriptingClass* elementClass, int32_t channel, const char* what,
                            void (Mesh::*read)(T*) const)
{
    Mesh* mesh = GetNativeSelf<Mesh>(self);
    if (mesh == nullptr)
        return nullptr;
    mesh = GetReadableMesh(self, what);
    const int32_t size = int32_t(sizeof(T));
    if (mesh == nullptr || !mesh->GetVertexData().HasChannel(channel) || mesh->GetVertexData().GetData() == nullptr)
        return EmptyArray(elementClass, size);
    const int32_t count = int32_t(mesh->GetVertexCount());
    ScriptingArray* array = ScriptingArrayNew(elementClass, size, count);
    if (array != nullptr && count > 0)
        (mesh->*read)(static_cast<T*>(ScriptingArrayElementAddress(array, 0, size)));
    return array;
}

void ReadUVs(const Mesh& mesh, int32_t uvSet, Vector2f* out)
{
    mesh.GetUVs(uvSet, &out->x, 2);
}

ScriptingArray* ReadUVChannel(ScriptingObject* self, int32_t uvSet)
{
    ScriptingClass* vector2 = GetCoreScriptingClasses().vector2;
    Mesh* mesh = GetNativeSelf<Mesh>(self);
    if (mesh == nullptr)
        return nullptr;
    mesh = GetReadableMesh(self, "access uv");
    const int32_t size = int32_t(sizeof(Vector2f));
    if (mesh == nullptr || !mesh->GetVertexData().HasChannel(kShaderChannelTexCoord0 + uvSet) ||
        mesh->GetVertexData().GetData() == nullptr)
        return EmptyArray(vector2, size);
    const int32_t count = int32_t(mesh->GetVertexCount());
    ScriptingArray* array = ScriptingArrayNew(vector2, size, count);
    if (array != nullptr && count > 0)
        ReadUVs(*mesh, uvSet, static_cast<Vector2f*>(ScriptingArrayElementAddress(array, 0, size)));
    return array;
}

// The array class of an element class, looked up once per element class.
struct ArrayClassCache
{
    ScriptingClass* element = nullptr;
    ScriptingClass* array = nullptr;

    ScriptingClass* Get(ScriptingClass* elementClass)
    {
        if (elementClass != element)
        {
            array = elementClass != nullptr ? ScriptingClassGetArrayClass(elementClass, 1) : nullptr;
            element = elementClass;
        }
        return array;
    }
};

// A list argument's items: {null, 0} for a null list; false, with
// System.ArgumentException pending, for anything but a List<T> of the
// element class (the items' bytes are used as T).
template<class T>
bool ReadListArgument(ScriptingObject* list, ScriptingClass* elementClass, ArrayClassCache& cache, const T*& data,
                      uint32_t& count)
{
    data = nullptr;
    count = 0;
    if (list == nullptr)
        return true;
    const ScriptingListItems items = GetScriptingListItems(list);
    ScriptingClass* arrayClass = cache.Get(elementClass);
    if (items.items == nullptr || arrayClass == nullptr ||
        ScriptingObjectGetClass(reinterpret_cast<ScriptingObject*>(items.items)) != arrayClass)
    {
        RaiseArgumentException("The list does not hold elements of the type the mesh expects (%s).",
                               elementClass != nullptr ? ScriptingClassGetName(elementClass) : "?");
        return false;
    }
    count = uint32_t(items.count);
    if (count > 0)
        data = static_cast<const T*>(ScriptingArrayElementAddress(items.items, 0, int32_t(sizeof(T))));
    return true;
}

template<class T>
void SetFromList(ScriptingObject* self, ScriptingObject* list, ScriptingClass* elementClass, ArrayClassCache& cache,
                 const char* what, void (Mesh::*set)(const T*, uint32_t))
{
    Mesh* mesh = GetNativeSelf<Mesh>(self);
    if (mesh == nullptr)
        return;
    mesh = GetReadableMesh(self, what);
    const T* data = nullptr;
    uint32_t count = 0;
    if (mesh == nullptr || !ReadListArgument(list, elementClass, cache, data, count))
        return;
    (mesh->*set)(data, count);
}

ArrayClassCache s_Vector3Arrays;
ArrayClassCache s_Vector4Arrays;
ArrayClassCache s_Color32Arrays;
ArrayClassCache s_Int32Arrays;
}

void Mesh_Internal_Create(ScriptingObject* self)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return;
    mesh->Reset();
    ConnectScriptingWrapper(self, mesh);
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Clearing gives up the data, so it is allowed on meshes scripts cannot read.
void Mesh_Clear(ScriptingObject* self, ScriptingBool keepVertexLayout)
{
    if (Mesh* mesh = GetNativeSelf<Mesh>(self))
        mesh->Clear(keepVertexLayout != 0);
}

ScriptingArray* Mesh_get_vertices(ScriptingObject* self)
{
    return ReadChannel<Vector3f>(self, GetCoreScriptingClasses().vector3, kShaderChannelVertex, "access vertices",
                                 &Mesh::GetVertices);
}

ScriptingArray* Mesh_get_normals(ScriptingObject* self)
{
    return ReadChannel<Vector3f>(self, GetCoreScriptingClasses().vector3, kShaderChannelNormal, "access normals",
                                 &Mesh::GetNormals);
}

ScriptingArray* Mesh_get_tangents(ScriptingObject* self)
{
    return ReadChannel<Vector4f>(self, GetCoreScriptingClasses().vector4, kShaderChannelTangent, "access tangents",
                                 &Mesh::GetTangents);
}

ScriptingArray* Mesh_get_colors32(ScriptingObject* self)
{
    return ReadChannel<ColorRGBA32>(self, GetCoreScriptingClasses().color32, kShaderChannelColor, "access colors",
                                    &Mesh::GetColors32);
}

ScriptingArray* Mesh_get_uv(ScriptingObject* self)
{
    return ReadUVChannel(self, 0);
}

ScriptingArray* Mesh_get_uv2(ScriptingObject* self)
{
    return ReadUVChannel(self, 1);
}

void Mesh_SetVerticesInternal(ScriptingObject* self, ScriptingObject* vertices)
{
    SetFromList<Vector3f>(self, vertices, GetCoreScriptingClasses().vector3, s_Vector3Arrays, "access vertices",
                          &Mesh::SetVertices);
}

void Mesh_SetNormalsInternal(ScriptingObject* self, ScriptingObject* normals)
{
    SetFromList<Vector3f>(self, normals, GetCoreScriptingClasses().vector3, s_Vector3Arrays, "access normals",
                          &Mesh::SetNormals);
}

void Mesh_SetTangentsInternal(ScriptingObject* self, ScriptingObject* tangents)
{
    SetFromList<Vector4f>(self, tangents, GetCoreScriptingClasses().vector4, s_Vector4Arrays, "access tangents",
                          &Mesh::SetTangents);
}

void Mesh_SetColors32Internal(ScriptingObject* self, ScriptingObject* colors)
{
    SetFromList<ColorRGBA32>(self, colors, GetCoreScriptingClasses().color32, s_Color32Arrays, "access colors",
                             &Mesh::SetColors32);
}

void Mesh_SetTrianglesInternal(ScriptingObject* self, ScriptingObject* triangles, int32_t submesh)
{
    Mesh* mesh = GetNativeSelf<Mesh>(self);
    if (mesh == nullptr)
        return;
    mesh = GetReadableMesh(self, "call SetTriangles()");
    const int32_t* indices = nullptr;
    uint32_t count = 0;
    if (mesh == nullptr ||
        !ReadListArgument(triangles, GetScriptingManager().GetCommonScriptingClasses().int32, s_Int32Arrays, indices,
                          count))
        return;
    mesh->SetTriangles(reinterpret_cast<const uint32_t*>(indices), count, submesh);
}

// The list's item array itself, for SetUVsInternal (null for null or for
// anything but a list).
ScriptingArray* Mesh_ExtractListData(ScriptingObject* list)
{
    return GetScriptingListItems(list).items;
}

// Dimensions other than 2 to 4 change nothing (a set of one float per
// vertex has no managed list form). The array must hold dimension floats
// per element and at least count elements: its bytes are read as such.
void Mesh_SetUVsInternal(ScriptingObject* self, ScriptingArray* uvs, int32_t channel, int32_t dim, int32_t arraySize)
{
    Mesh* mesh = GetNativeSelf<Mesh>(self);
    if (mesh == nullptr)
        return;
    mesh = GetReadableMesh(self, "access uv");
    if (mesh == nullptr || dim < 2 || dim > 4)
        return;
    if (uvs == nullptr)
    {
        mesh->SetUVs(channel, nullptr, dim, 0);
        return;
    }
    const int32_t elementSize = ScriptingClassGetArrayElementSize(ScriptingObjectGetClass(reinterpret_cast<ScriptingObject*>(uvs)));
    if (elementSize != 4 * dim)
    {
        RaiseArgumentException("The uv array's elements are not %d floats.", dim);
        return;
    }
    if (arraySize < 0 || arraySize > ScriptingArrayLength(uvs))
    {
        RaiseArgumentException("The uv count %d is outside the array's %d elements.", arraySize,
                               ScriptingArrayLength(uvs));
        return;
    }
    const float* data =
        arraySize > 0 ? static_cast<const float*>(ScriptingArrayElementAddress(uvs, 0, elementSize)) : nullptr;
    mesh->SetUVs(channel, data, dim, uint32_t(arraySize));
}

void Mesh_RecalculateBounds(ScriptingObject* self)
{
    if (GetNativeSelf<Mesh>(self) == nullptr)
        return;
    if (Mesh* mesh = GetReadableMesh(self, "call RecalculateBounds()"))
        mesh->RecalculateBounds();
}

// The submesh's indices as Int32, copied in one block.
ScriptingArray* Mesh_GetIndices(ScriptingObject* self, int32_t submesh)
{
    ScriptingClass* int32Class = GetScriptingManager().GetCommonScriptingClasses().int32;
    if (GetNativeSelf<Mesh>(self) == nullptr)
        return nullptr;
    Mesh* mesh = GetReadableMesh(self, "call GetIndices()");
    if (mesh == nullptr)
        return EmptyArray(int32Class, int32_t(sizeof(int32_t)));
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh->GetIndices(indices, submesh);
    return CreateScriptingArrayOfValues(int32Class, indices.data(), int32_t(indices.size()));
}
