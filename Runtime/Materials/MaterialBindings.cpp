// The native side of TavixEngine.Material's bound members: thin calls into
// Material. Property IDs arrive interned by the managed side; keywords as
// names. Conventions (receiver rule, raising): Runtime/Mono/InternalCallConventions.h.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Materials/Material.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"

// A receiver without a native material answers false, so the managed side gets a plain "no" for
// it.
ScriptingBool Material_HasProperty(ScriptingObject* self, int32_t nameID)
{
    Material* material = GetNativeSelf<Material>(self);
    return material != nullptr && material->HasProperty(nameID);
}

void Material_DisableKeyword(ScriptingObject* self, ScriptingString* keyword)
{
    // The converted text is a temporary that lives until the end of this statement, so its c_str()
    // pointer holds for the call and no longer.
    if (Material* material = GetNativeSelf<Material>(self))
        material->DisableKeyword(ScriptingStringToUTF8(keyword).c_str());
}

void Material_EnableKeyword(ScriptingObject* self, ScriptingString* keyword)
{
    if (Material* material = GetNativeSelf<Material>(self))
        material->EnableKeyword(ScriptingStringToUTF8(keyword).c_str());
}

// The colour goes back through the pointer, which is written on both paths: without a native
// material the caller reads (0, 0, 0, 0) and not leftover memory.
void Material_INTERNAL_CALL_GetColor(ScriptingObject* self, int32_t nameID, ColorRGBAf* value)
{
    Material* material = GetNativeSelf<Material>(self);
    *value = material != nullptr ? material->GetColor(nameID) : ColorRGBAf(0, 0, 0, 0);
}

void Material_INTERNAL_CALL_SetColor(ScriptingObject* self, int32_t nameID, ColorRGBAf* color)
{
    if (Material* material = GetNativeSelf<Material>(self))
        material->SetColor(nameID, *color);
}

// The managed constructor Material(Material source): a copy of the source
// bound to the new wrapper.
void Material_Internal_CreateWithMaterial(ScriptingObject* self, ScriptingObject* source)
{
    Material* sourceMaterial = GetNativeObjectLenient<Material>(source);
    // The source is checked before anything is created; on failure the error names the source, and
    // self stays unconnected.
    if (sourceMaterial == nullptr)
    {
        RaiseNullReferenceForObject(source);
        return;
    }
    // Hide flags of 0 are passed for the copy. The wrapper is tied to it only when a copy was
    // really made.
    Material* copy = Material::CreateCopy(*sourceMaterial, 0);
    if (copy != nullptr)
        ConnectScriptingWrapper(self, copy);
}

void Material_SetFloat(ScriptingObject* self, int32_t nameID, float value)
{
    if (Material* material = GetNativeSelf<Material>(self))
        material->SetFloat(nameID, value);
}

ScriptingObject* Material_GetTexture(ScriptingObject* self, int32_t nameID)
{
    Material* material = GetNativeSelf<Material>(self);
    if (material == nullptr)
        return nullptr;
    // Works from an instance ID, not a Texture pointer, so the wrapper lookup alone deals with the
    // object behind it.
    return GetOrCreateScriptingWrapper(PPtr<Object>::FromInstanceID(material->GetTextureInstanceID(nameID)));
}
