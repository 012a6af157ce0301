// The native side of TavixEngine.Renderer's bound members: thin calls into
// Renderer. Materials handed to scripts through "material" and "materials"
// are the renderer's own copies, made on first use, so a script changing
// them never touches an asset other renderers share. Conventions (receiver
// rule, raising): Runtime/Mono/InternalCallConventions.h. Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Renderer/Renderer.h"

ScriptingBool Renderer_get_enabled(ScriptingObject* self)
{
    Renderer* renderer = GetNativeSelf<Renderer>(self);
    return renderer != nullptr && renderer->GetEnabled();
}

void Renderer_set_enabled(ScriptingObject* self, ScriptingBool value)
{
    if (Renderer* renderer = GetNativeSelf<Renderer>(self))
        renderer->SetEnabled(value != 0);
}

int32_t Renderer_get_sortingLayerID(ScriptingObject* self)
{
    Renderer* renderer = GetNativeSelf<Renderer>(self);
    return renderer != nullptr ? renderer->GetSortingLayerID() : 0;
}

int32_t Renderer_get_sortingOrder(ScriptingObject* self)
{
    Renderer* renderer = GetNativeSelf<Renderer>(self);
    return renderer != nullptr ? int32_t(renderer->GetSortingOrder()) : 0;
}

// The order is stored in 16 bits: values outside its range wrap, as the
// sorting key has room for no more.
void Renderer_set_sortingOrder(ScriptingObject* self, int32_t value)
{
    if (Renderer* renderer = GetNativeSelf<Renderer>(self))
        renderer->SetSortingOrder(int16_t(uint16_t(uint32_t(value))));
}

ScriptingObject* Renderer_get_material(ScriptingObject* self)
{
    Renderer* renderer = GetNativeSelf<Renderer>(self);
    if (renderer == nullptr)
        return nullptr;
    Material* material = renderer->GetInstantiatedMaterial(0, false);
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}

ScriptingObject* Renderer_get_sharedMaterial(ScriptingObject* self)
{
    Renderer* renderer = GetNativeSelf<Renderer>(self);
    if (renderer == nullptr || renderer->GetMaterialCount() == 0)
        return nullptr;
    return GetOrCreateScriptingWrapper(PPtr<Object>::FromInstanceID(renderer->GetMaterial(0).GetInstanceID()));
}

// Lenient: a null or destroyed material leaves slot 0 empty.
void Renderer_set_sharedMaterial(ScriptingObject* self, ScriptingObject* value)
{
    if (Renderer* renderer = GetNativeSelf<Renderer>(self))
        renderer->SetSharedMaterial(PPtr<Material>::FromInstanceID(GetInstanceIDLenient(value)));
}

// Every slot's own copy, so each element can be changed on its own.
ScriptingArray* Renderer_get_materials(ScriptingObject* self)
{
    Renderer* renderer = GetNativeSelf<Renderer>(self);
    if (renderer == nullptr)
        return nullptr;
    ScriptingClass* materialClass = GetScriptingManager().ClassIDToScriptingClass(kClassMaterial);
    const int32_t count = renderer->GetMaterialCount();
    dynamic_array<Object*> materials(kMemTempAlloc);
    materials.resize_uninitialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        materials[size_t(i)] = renderer->GetInstantiatedMaterial(i, false);
    return CreateScriptingArrayOfWrappers(materialClass, materials.data(), count);
}
