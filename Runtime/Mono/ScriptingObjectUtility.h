#pragma once
// Object operations scripts reach through the managed engine API, built on
// the wrappers (ScriptingObjectWrapper.h): destroying objects, creating
// script objects (MonoBehaviour objects without a game object whose class
// derives from ScriptableObject), adding components by managed type and
// finding every object of a managed type.
//
// Failures are logged as errors (unless a line says otherwise) and give
// null or do nothing.
//
// Main thread.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Mono/ScriptingTypes.h"

class GameObject;
class Object;

// Outside play mode: an error, nothing happens. Otherwise the object of the
// ID (loaded when needed) is destroyed at least `delay` seconds from now;
// with a delay of 0 or less it is disabled first: a behaviour, or every
// behaviour of a game object and of its direct children's game objects.
void DestroyObjectFromScript(InstanceID instanceID, float delay);
// Destroys the object now under the engine's checks. The caller's flag
// (allow destroying assets) is not passed on.
void DestroyObjectImmediateFromScript(Object* object, bool allowDestroyingAssets);

// A new script object of the type's class, reset and awoken when asked; its
// managed instance, or null (null type, or a class that cannot have
// instances: no object is left behind then).
ScriptingObject* CreateScriptableObjectFromType(ScriptingSystemType* type, bool awake);
// A new script object of the script asset whose class has the name; null
// with an error when there is none, when its class is not resolved, or when
// it does not derive from ScriptableObject.
ScriptingObject* CreateScriptableObjectByName(const char* className);
// Run by the managed ScriptableObject constructor: an object made by one of
// the two operations above is bound already; one made with "new" is given
// its native object (with a warning that CreateInstance is the way).
void BindScriptableObjectCreatedWithNew(ScriptingObject* instance);

// Every live object whose class derives from the engine class of the
// type's class and whose wrapper is of that class, in ascending instance
// ID order, as an array of that class. Objects with hide flag 4 are left
// out; mode 1 also leaves out objects loaded from files, inactive game
// objects and the components of inactive or missing game objects (script
// objects, which have no game object, stay). Null with an error for a null
// type or one that derives from no engine class.
ScriptingArray* FindObjectsOfTypeFromScript(ScriptingSystemType* type, int32_t mode);

// Adds a component of the managed type to the game object: a class deriving
// from the engine's MonoBehaviour gets its script asset (made when the
// script manager's set has none) and a script component; other types name
// an engine class. The new component's wrapper, or null (warnings for an
// unresolvable or unknown type; a refusal's reason logged for the game object).
ScriptingObject* AddComponentFromScript(GameObject& go, ScriptingSystemType* type);
