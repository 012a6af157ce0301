// The native side of TavixEngine.Resources.Load: the first object stored
// under a path that is, or whose game object carries, the asked-for type.
// Procedural outputs the load started are finished before it returns.
// Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include <string>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Preload/PreloadManagerHooks.h"
#include "Runtime/Resources/ResourceManager.h"

namespace
{
// Entries are tried in the range's order and the first match wins. Within one entry the object
// itself is tested before its components.
ScriptingObject* LoadResourceOfType(ScriptingString* path, ScriptingSystemType* systemTypeInstance)
{
    if (RaiseIfNull(systemTypeInstance) == nullptr)
        return nullptr;
    ScriptingClass* wanted = ScriptingClassFromSystemType(systemTypeInstance);
    ResourceManager* resources = GetResourceManagerPtr();
    if (wanted == nullptr || resources == nullptr)
        return nullptr;

    // Paths are stored with "/"; scripts written on other systems may use "\".
    std::string key = ScriptingStringToUTF8(path);
    // Only the local copy changes: "UI\Icons\Play" is looked up as "UI/Icons/Play".
    for (char& c : key)
        if (c == '\\')
            c = '/';

    // Several objects can share one path. With no entry the two ends are equal, the loop is
    // skipped and the result is null.
    const ResourceManager::range entries = resources->GetPathRange(key);
    for (ResourceManager::iterator it = entries.first; it != entries.second; ++it)
    {
        Object* object = it->second;
        if (object == nullptr)
            continue;
        // This comes before the type test, so an entry that is then rejected has had its
        // dependencies requested too.
        resources->PreloadDependencies(object->GetInstanceID());
        ScriptingObject* wrapper = GetOrCreateScriptingWrapper(object);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), wanted))
            return wrapper;
        // When a component type is asked for and the entry is a game object, the wrapper test
        // above fails and the component is looked up here. When GameObject itself is asked for,
        // that test has already returned.
        if (GameObject* go = dynamic_object_cast<GameObject>(object))
        {
            GetComponentsRequest request;
            request.gameObject = go;
            request.type = systemTypeInstance;
            // With onlyOne the query returns the component itself, not an array, so the result can
            // be handed straight back.
            request.onlyOne = true;
            request.includeInactive = true;
            if (ScriptingObject* component = GetComponentsFromScript(request))
                return component;
        }
    }
    return nullptr;
}
}

ScriptingObject* Resources_Load(ScriptingString* path, ScriptingSystemType* systemTypeInstance)
{
    ScriptingObject* loaded = LoadResourceOfType(path, systemTypeInstance);
    // The wait follows every outcome of the search, a null result included. The hook is optional
    // and is skipped when nothing has filled it.
    const PreloadManagerHooks& hooks = Seam<PreloadManagerHooks>();
    if (hooks.proceduralWaitForAll != nullptr)
        hooks.proceduralWaitForAll();
    return loaded;
}
