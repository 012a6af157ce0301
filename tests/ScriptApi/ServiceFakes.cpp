#include "tests/ScriptApi/ServiceFakes.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Finalisers record from the runtime's finaliser thread.
std::mutex s_LogMutex;
std::string s_Log;

void Record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_Log += call;
    s_Log += '\n';
}

std::string Text(ScriptingString* string)
{
    return string != nullptr ? "\"" + ScriptingStringToUTF8(string) + "\"" : std::string("null");
}

std::string TypeName(ScriptingSystemType* type)
{
    ScriptingClass* klass = type != nullptr ? ScriptingClassFromSystemType(type) : nullptr;
    return klass != nullptr ? ScriptingClassGetName(klass) : "null";
}

std::string Handle(ScriptingObject* holder)
{
    return holder != nullptr ? FormatString("%p", ScriptingObjectGetNativeHandle(holder)) : std::string("null");
}

struct FakeScene
{
    std::string name;
    int32_t buildIndex;
};
std::map<int32_t, FakeScene> s_Scenes;
int32_t s_ActiveScene = 0;
uintptr_t s_NextOperation = 0x1000;

// TavixEngine.SceneManagement.Scene / SceneManager
ScriptingString* GetSceneName(int32_t handle)
{
    auto scene = s_Scenes.find(handle);
    return scene != s_Scenes.end() ? ScriptingStringNew(scene->second.name.c_str()) : nullptr;
}

int32_t GetSceneBuildIndex(int32_t handle)
{
    auto scene = s_Scenes.find(handle);
    return scene != s_Scenes.end() ? scene->second.buildIndex : -1;
}

void GetActiveScene(int32_t* handle)
{
    Record("GetActiveScene");
    *handle = s_ActiveScene;
}

// A new operation holder when a listed scene has the name (index -1) or the
// build index, else null.
ScriptingObject* LoadScene(ScriptingString* name, int32_t buildIndex, ScriptingBool additive, ScriptingBool nextFrame)
{
    Record(FormatString("LoadSceneAsyncNameIndexInternal(%s, %d, %d, %d)", Text(name).c_str(), buildIndex,
                        int(additive), int(nextFrame)));
    const std::string wanted = name != nullptr ? ScriptingStringToUTF8(name) : std::string();
    for (const auto& scene : s_Scenes)
    {
        if (buildIndex == -1 ? scene.second.name == wanted : scene.second.buildIndex == buildIndex)
        {
            ScriptingObject* operation = ScriptingObjectNew(GetCoreScriptingClasses().asyncOperation);
            ScriptingObjectSetNativeHandle(operation, reinterpret_cast<void*>(s_NextOperation++));
            return operation;
        }
    }
    return nullptr;
}

// TavixEngine.AsyncOperation
void InternalDestroy(ScriptingObject* self)
{
    Record("InternalDestroy(" + Handle(self) + ")");
}

// TavixEngine.AssetBundle / Resources
ScriptingObject* LoadAsset(ScriptingObject*, ScriptingString* name, ScriptingSystemType* type)
{
    Record("LoadAsset_Internal(" + Text(name) + ", " + TypeName(type) + ")");
    return nullptr;
}

ScriptingArray* LoadAssetWithSubAssets(ScriptingObject*, ScriptingString* name, ScriptingSystemType* type)
{
    Record("LoadAssetWithSubAssets_Internal(" + Text(name) + ", " + TypeName(type) + ")");
    return nullptr;
}

ScriptingObject* LoadResource(ScriptingString* path, ScriptingSystemType* type)
{
    Record("Load(" + Text(path) + ", " + TypeName(type) + ")");
    return nullptr;
}

// The C# side's helpers (TavixEngine.Tests.ServiceFakes).
ScriptingString* TakeCalls()
{
    std::string calls;
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        calls.swap(s_Log);
    }
    return ScriptingStringNew(calls.c_str());
}

void SetScene(int32_t handle, ScriptingString* name, int32_t buildIndex)
{
    s_Scenes[handle] = FakeScene{ScriptingStringToUTF8(name), buildIndex};
}

void SetActiveScene(int32_t handle)
{
    s_ActiveScene = handle;
}

void ClearScenes()
{
    s_Scenes.clear();
    s_ActiveScene = 0;
}

// Calls CullingGroup.SendEvents by name, as the engine does, with count
// records {index i, previous state 0, state 0x80 | i}; the class name of the
// exception it threw, or "".
ScriptingString* SendCullingGroupEvents(ScriptingObject* group, int32_t count)
{
    struct EventRecord
    {
        int32_t index;
        uint8_t previousState;
        uint8_t state;
        uint8_t alignment[2];
    };
    static_assert(sizeof(EventRecord) == 8);
    EventRecord records[16] = {};
    for (int32_t i = 0; i < count && i < 16; ++i)
        records[i] = EventRecord{i, 0, uint8_t(0x80 | i), {0, 0}};
    ScriptingInvocation invocation(GetCoreScriptingClasses().sendCullingGroupEvents);
    invocation.logException = false;
    invocation.Arguments().AddObject(group);
    invocation.Arguments().AddIntPtr(reinterpret_cast<intptr_t>(records));
    invocation.Arguments().AddInt(count);
    invocation.Invoke();
    if (invocation.exception == nullptr)
        return ScriptingStringNew("");
    ScriptingClass* klass = ScriptingObjectGetClass(reinterpret_cast<ScriptingObject*>(invocation.exception));
    return ScriptingStringNew(ScriptingClassGetName(klass));
}

struct Fake
{
    const char* name;
    const void* function;
};

const Fake kFakes[] = {
    {"TavixEngine.SceneManagement.Scene::GetNameInternal", reinterpret_cast<const void*>(&GetSceneName)},
    {"TavixEngine.SceneManagement.Scene::GetBuildIndexInternal", reinterpret_cast<const void*>(&GetSceneBuildIndex)},
    {"TavixEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene",
     reinterpret_cast<const void*>(&GetActiveScene)},
    {"TavixEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
     reinterpret_cast<const void*>(&LoadScene)},
    {"TavixEngine.AsyncOperation::InternalDestroy", reinterpret_cast<const void*>(&InternalDestroy)},
    {"TavixEngine.AssetBundle::LoadAsset_Internal", reinterpret_cast<const void*>(&LoadAsset)},
    {"TavixEngine.AssetBundle::LoadAssetWithSubAssets_Internal", reinterpret_cast<const void*>(&LoadAssetWithSubAssets)},
    {"TavixEngine.Resources::Load", reinterpret_cast<const void*>(&LoadResource)},
    {"TavixEngine.Tests.ServiceFakes::TakeCalls", reinterpret_cast<const void*>(&TakeCalls)},
    {"TavixEngine.Tests.ServiceFakes::SetScene", reinterpret_cast<const void*>(&SetScene)},
    {"TavixEngine.Tests.ServiceFakes::SetActiveScene", reinterpret_cast<const void*>(&SetActiveScene)},
    {"TavixEngine.Tests.ServiceFakes::ClearScenes", reinterpret_cast<const void*>(&ClearScenes)},
    {"TavixEngine.Tests.ServiceFakes::SendCullingGroupEvents",
     reinterpret_cast<const void*>(&SendCullingGroupEvents)},
};
}

void RegisterServiceFakes()
{
    for (const Fake& fake : kFakes)
        ScriptingAddInternalCall(fake.name, fake.function);
}
