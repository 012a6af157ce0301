#include "tests/ScriptApi/TestInternalCalls.h"

#include <string>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// A game object with a Transform, named; its wrapper.
ScriptingObject* NewGameObject(ScriptingString* name)
{
    GameObject* go = CreateGameObjectWithComponents(ScriptingStringToUTF8(name).c_str(), "Transform", nullptr);
    return GetOrCreateScriptingWrapper(go);
}

// Whether an engine object with the instance ID is alive.
bool IsAlive(int32_t instanceID)
{
    return FindLiveObject(instanceID) != nullptr;
}

// The engine's count of live objects.
int32_t CountLiveObjects()
{
    return int32_t(GetInstanceIDMap()->size());
}
}

void RegisterTestInternalCalls()
{
    ScriptingAddInternalCall("TavixEngine.Tests.TestObjects::NewGameObject", reinterpret_cast<const void*>(&NewGameObject));
    ScriptingAddInternalCall("TavixEngine.Tests.TestObjects::IsAlive", reinterpret_cast<const void*>(&IsAlive));
    ScriptingAddInternalCall("TavixEngine.Tests.TestObjects::CountLiveObjects",
                             reinterpret_cast<const void*>(&CountLiveObjects));
}
