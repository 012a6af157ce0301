// The native side of the component queries of TavixEngine.GameObject and
// TavixEngine.Component.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// The fast path's result slot: the 8 bytes before the address the caller
// passes (a local of the managed caller).
ScriptingObject** FastPathSlot(intptr_t oneFurtherThanResultValue)
{
    // The cast makes the subtraction count in pointers, not bytes: on a 64-bit build, 0x1008 gives
    // the slot at 0x1000.
    return reinterpret_cast<ScriptingObject**>(oneFurtherThanResultValue) - 1;
}

// Shared by the children and parent lookups, which differ in the upwards and includeInactive
// values they pass. A null game object gives null, so callers hand over the result of
// GetNativeSelf unchecked.
ScriptingObject* FindOne(GameObject* go, ScriptingSystemType* type, bool recursive, bool includeInactive,
                         int32_t upwards)
{
    if (go == nullptr)
        return nullptr;
    GetComponentsRequest request;
    request.gameObject = go;
    request.type = type;
    request.recursive = recursive;
    request.onlyOne = true;
    request.includeInactive = includeInactive;
    request.searchUpwards = upwards;
    request.typedArray = true;
    return GetComponentsFromScript(request);
}
}

// Packs the managed flags into one request, taking a non-zero value as true; a self without a
// native object gives null before a request is made.
ScriptingArray* GameObject_GetComponentsInternal(ScriptingObject* self, ScriptingSystemType* type,
                                                 ScriptingBool useSearchTypeAsArrayReturnType, ScriptingBool recursive,
                                                 ScriptingBool includeInactive, ScriptingBool reverse,
                                                 ScriptingObject* resultList)
{
    GameObject* go = GetNativeSelf<GameObject>(self);
    if (go == nullptr)
        return nullptr;
    GetComponentsRequest request;
    request.gameObject = go;
    request.type = type;
    request.resultList = resultList;
    request.recursive = recursive != 0;
    request.includeInactive = includeInactive != 0;
    // The request takes a number here, not a bool: 1 searches towards the parents, 0 does not.
    request.searchUpwards = reverse != 0 ? 1 : 0;
    request.typedArray = useSearchTypeAsArrayReturnType != 0;
    return ScriptingObjectAsArray(GetComponentsFromScript(request));
}

// Results are delivered through resultList, so the return value is dropped. Inactive objects are
// included, while recursive, onlyOne, searchUpwards and typedArray keep the request's defaults.
void Component_GetComponentsForListInternal(ScriptingObject* self, ScriptingSystemType* searchType,
                                            ScriptingObject* resultList)
{
    // Here self is a component, so its game object has to be found first; without one the function
    // returns before the list is passed on.
    GameObject* go = GetComponentGameObjectOrRaise(self);
    if (go == nullptr)
        return;
    GetComponentsRequest request;
    request.gameObject = go;
    request.type = searchType;
    request.resultList = resultList;
    request.includeInactive = true;
    GetComponentsFromScript(request);
}

// Uses the same lookup as GameObject_GetComponentFastPath, but returns the result instead of
// writing it to a slot.
ScriptingObject* GameObject_GetComponent(ScriptingObject* self, ScriptingSystemType* type)
{
    GameObject* go = GetNativeSelf<GameObject>(self);
    return go != nullptr ? GetComponentFastPathFromScript(*go, type) : nullptr;
}

ScriptingObject* GameObject_GetComponentInChildren(ScriptingObject* self, ScriptingSystemType* type,
                                                   ScriptingBool includeInactive)
{
    return FindOne(GetNativeSelf<GameObject>(self), type, true, includeInactive != 0, 0);
}

// The managed signature has no includeInactive flag, so the request is made with false.
ScriptingObject* GameObject_GetComponentInParent(ScriptingObject* self, ScriptingSystemType* type)
{
    return FindOne(GetNativeSelf<GameObject>(self), type, true, false, 1);
}

ScriptingObject* Component_GetComponent(ScriptingObject* self, ScriptingString* type)
{
    GameObject* go = GetComponentGameObjectOrRaise(self);
    // The temporary UTF-8 string lives until the end of the full expression, so the pointer is
    // valid during the call but not after it.
    return go != nullptr ? GetComponentByNameFromScript(*go, ScriptingStringToUTF8(type).c_str()) : nullptr;
}

void GameObject_GetComponentFastPath(ScriptingObject* self, ScriptingSystemType* type, intptr_t oneFurtherThanResultValue)
{
    // The slot holds null before any exception is raised.
    ScriptingObject** slot = FastPathSlot(oneFurtherThanResultValue);
    *slot = nullptr;
    // Without a native object the slot keeps the null written above.
    if (GameObject* go = GetNativeSelf<GameObject>(self))
        *slot = GetComponentFastPathFromScript(*go, type);
}

void Component_GetComponentFastPath(ScriptingObject* self, ScriptingSystemType* type, intptr_t oneFurtherThanResultValue)
{
    // Cleared before the game object is looked up, since that call may raise and the managed
    // caller's local must not keep an old value.
    ScriptingObject** slot = FastPathSlot(oneFurtherThanResultValue);
    *slot = nullptr;
    // Differs from the GameObject version only in how the game object is reached.
    if (GameObject* go = GetComponentGameObjectOrRaise(self))
        *slot = GetComponentFastPathFromScript(*go, type);
}
