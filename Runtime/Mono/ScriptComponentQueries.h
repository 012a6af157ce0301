#pragma once
// Component queries by managed type for scripts: one or all components of
// a game object, of it and its descendants, or of it and its ancestors,
// as an array or written into a managed List<T>. The type may be an engine
// class, a script class or an interface.
//
// Main thread.

#include "Runtime/Mono/ScriptingTypes.h"

class GameObject;

struct GetComponentsRequest
{
    GameObject* gameObject = nullptr;
    ScriptingSystemType* type = nullptr;
    // A managed List<T> to fill, or null for an array result.
    ScriptingObject* resultList = nullptr;
    bool recursive = false;
    bool onlyOne = false;
    bool includeInactive = false;
    // 1: the game object and its ancestors; 0: it and its descendants.
    int32_t searchUpwards = 0;
    // The array's element class is the requested type, else Component.
    bool typedArray = false;
};

// Only one: the found component's wrapper or null. Otherwise the new array,
// or null when the list was filled. A null type raises System.ArgumentException
// "Type cannot be null." and gives null.
ScriptingObject* GetComponentsFromScript(const GetComponentsRequest& request);
// The first component of an engine class (or derived) without a search
// object; other types through GetComponentsFromScript.
ScriptingObject* GetComponentFastPathFromScript(GameObject& gameObject, ScriptingSystemType* type);
// By engine class name (a Component class) or script class name; "" gives null.
ScriptingObject* GetComponentByNameFromScript(GameObject& gameObject, const char* name);
