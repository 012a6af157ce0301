#pragma once
// The rules every caller goes through to create game objects, add and remove
// components, destroy objects, and ask hierarchy-wide questions.
//
// Main thread only.
//
// Sections: adding components - creating game objects - removing and
// destroying - searches and walks - descriptions and paths.
//
// Adding expands the component rule tables (ComponentRequirement.h) and a
// script's own attributes into an ordered list, required components first,
// and adds each entry. A refusal leaves every object unchanged: the whole
// list is built before anything is added. Error texts are the engine's fixed
// messages; functions with an error-text argument fill it (when not null)
// and log nothing, the others log.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/ScriptComponentSeam.h"
#include "Runtime/Utilities/Seam.h"

class Object;
class Component;
class GameObject;
class Behaviour;

// ---- Adding components ----

// One entry of the add list: an engine class, and the script class for a
// script behaviour (class 114), else null.
struct ComponentToAdd
{
    ClassID classID;
    ScriptingClassPtr scriptClass;
};
typedef std::vector<ComponentToAdd> ComponentsToAdd;

// Builds the ordered add list for (classID, scriptClass) on the game object:
// required components before the ones needing them, the requested one last.
// False with the reason in error (when not null) on refusal.
bool CollectComponentsToAdd(GameObject& go, ClassID classID, ScriptingClassPtr scriptClass, ComponentsToAdd& result,
                            ComponentsToAdd& pending, std::string* error);

// Adds the class with everything it requires; the requested component (the
// last one added), or null. Each entry's own error is appended to error.
Component* AddComponent(GameObject& go, ClassID classID, ScriptingClassPtr scriptClass = nullptr,
                        std::string* error = nullptr);
// As AddComponent for a class or script name ("TavixEngine." prefix allowed).
Component* AddComponentByName(GameObject& go, const char* className, std::string* error = nullptr);
// Adds each name of the null-terminated list; each failure is logged.
void AddComponentsByName(GameObject& go, const char* firstName, ...);
void AddComponentsByNameList(GameObject& go, const char* const* names);
// Adds exactly one component, without expanding requirements.
Component* AddSingleComponent(GameObject& go, ClassID classID, ScriptingClassPtr scriptClass = nullptr,
                              std::string* error = nullptr);

// ---- Creating game objects ----

// construct -> instance ID -> hide flags -> reset -> name -> awake (mode 4)
// -> activation when asked -> the named components (null-terminated list,
// normally starting with "Transform").
GameObject* CreateGameObjectWithFlags(const char* name, bool activate, int32_t hideFlags, const char* firstComponent,
                                      ...);
// Active, without hide flags.
GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponent, ...);

// ---- Removing and destroying ----

// Whether the component may be removed from its game object; the reason in
// error (emptied when it may).
bool CanRemoveComponent(Component& component, std::string* error = nullptr);

enum DestroyObjectFlags : int32_t
{
    kDestroyWithChecks = 0,
    kDestroySkipDependencyCheck = 1,
};
// Destroys the object now, under the engine's rules: a component leaves its
// game object, a game object goes with its whole hierarchy. What may not be
// destroyed now is logged as an error and left in place. Null does nothing.
void DestroyObjectWithChecks(Object* object, int32_t flags = kDestroyWithChecks);
// The same with a force switch (true skips the dependency check).
inline void DestroyObjectHighLevel(Object* object, bool forceDestroy = false)
{
    DestroyObjectWithChecks(object, forceDestroy ? kDestroySkipDependencyCheck : kDestroyWithChecks);
}
// Deactivates, marks (being-destroyed flags, before-destroy hooks), detaches
// the root and destroys the hierarchy children first, each game object after
// its components. Game objects being (de)activated are detached and kept.
void DestroyGameObjectHierarchy(GameObject& go);

// What destroying needs of the areas above: the script layer's step for each
// game object of a hierarchy being destroyed, and the batch-deletion service.
TAVIX_SEAMS(GameObjectDestroySeams,
    // Runs on every game object of a hierarchy being destroyed, before its
    // components are told; skipped when null.
    void (*destroyGameObject)(GameObject& go);
    // Destroys the collected objects, all alive, in order (the destroy
    // batch); when null each object is destroyed at once.
    void (*destroyObjectBatch)(Object* const* objects, int32_t count);
)

// ---- Searches and walks ----

// Every live game object active in the hierarchy receives the message; the
// IDs are collected first, so objects destroyed by earlier receivers are skipped.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);
// The active game objects whose tag is the number, in list order (appended).
void FindActiveGameObjectsWithTag(uint32_t tag, std::vector<GameObject*>& result);
// The first of them, or null.
GameObject* FindActiveGameObjectWithTag(uint32_t tag);
// The first enabled Camera (exact class) on an active game object tagged
// "MainCamera" (5), or null.
Behaviour* FindMainCamera();
// A class other than 114: the first component derived from it. 114: the
// first behaviour whose script class is the script's class or derives from it.
Component* FindComponentOfClassOrScript(GameObject& go, ClassID classID, Object* script);
enum { kCollectIncludeInactive = 1 };
// Components derived from the class on the game object and its descendants,
// depth first. Without kCollectIncludeInactive inactive game objects
// contribute nothing (their children are still visited).
void CollectComponentsInChildren(GameObject& go, int32_t flags, ClassID classID, std::vector<Component*>& result);

// ---- Descriptions and paths ----

// "%s (%s)" of the object's name and type ("TavixEngine.<class>", or the
// script's full class name for a script behaviour); "null" for null.
std::string GetObjectDescription(Object* object);
// The tag number of a name; a null name or an unknown tag raises the managed
// exception (logged when no script runtime is there) and gives -1.
int32_t ExtractTagOrThrow(const char* tagName);
// Names from the root down to the game object, joined by "/" (for a
// component, its game object's path); "" for other objects and null.
std::string GetHierarchyPath(Object* object);
// "Scene hierarchy path \"<path>\"", or "" when the path is empty.
std::string GetHierarchyPathDescription(Object* object);
