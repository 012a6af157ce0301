// The native side of TavixEngine.AsyncOperation,
// TavixEngine.SceneManagement.SceneManager and TavixEngine.SceneManagement.Scene:
// the running operation a managed holder keeps, the active scene, scene loads
// by name or build index and a scene's name and build index by handle.
#include "Runtime/Mono/SceneBindings.h"

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "Runtime/Preload/AsyncOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneResolve.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
std::mutex s_FinalizedLock;
std::vector<AsyncOperation*> s_Finalized;

RuntimeScene* FindScene(int32_t handle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    return scenes != nullptr ? scenes->GetSceneByHandle(handle) : nullptr;
}
}

void ReleaseAsyncOperationsFinalizedByScripts()
{
    std::vector<AsyncOperation*> operations;
    {
        std::lock_guard<std::mutex> lock(s_FinalizedLock);
        if (s_Finalized.empty())
            return;
        operations.swap(s_Finalized);
    }
    for (AsyncOperation* operation : operations)
        operation->Release();
}

// The finaliser's call (finaliser thread): the holder gives up its reference,
// released on the main thread. A holder without an operation (one a script
// made) has nothing to give up; raising here would end the process.
void AsyncOperation_InternalDestroy(ScriptingObject* self)
{
    AsyncOperation* operation = GetNativeHandle<AsyncOperation>(self);
    if (operation == nullptr)
        return;
    ScriptingObjectSetNativeHandle(self, nullptr);
    std::lock_guard<std::mutex> lock(s_FinalizedLock);
    s_Finalized.push_back(operation);
}

ScriptingBool AsyncOperation_get_isDone(ScriptingObject* self)
{
    AsyncOperation* operation = GetNativeHandleOrRaise<AsyncOperation>(self, "GetRef");
    return operation != nullptr && operation->IsDone();
}

float AsyncOperation_get_progress(ScriptingObject* self)
{
    AsyncOperation* operation = GetNativeHandleOrRaise<AsyncOperation>(self, "GetRef");
    return operation != nullptr ? operation->GetProgress() : 0.0f;
}

int32_t AsyncOperation_get_priority(ScriptingObject* self)
{
    AsyncOperation* operation = GetNativeHandleOrRaise<AsyncOperation>(self, "GetRef");
    return operation != nullptr ? operation->GetPriority() : 0;
}

// The negative test comes first: on a holder without an operation the error
// is logged, then the exception raised.
void AsyncOperation_set_priority(ScriptingObject* self, int32_t value)
{
    if (value < 0)
    {
        ErrorString("Priority can't be set to negative value");
        value = 0;
    }
    if (AsyncOperation* operation = GetNativeHandleOrRaise<AsyncOperation>(self, "GetRef"))
        operation->SetPriority(value);
}

ScriptingBool AsyncOperation_get_allowSceneActivation(ScriptingObject* self)
{
    AsyncOperation* operation = GetNativeHandleOrRaise<AsyncOperation>(self, "GetRef");
    return operation != nullptr && operation->GetAllowSceneActivation();
}

void AsyncOperation_set_allowSceneActivation(ScriptingObject* self, ScriptingBool value)
{
    if (AsyncOperation* operation = GetNativeHandleOrRaise<AsyncOperation>(self, "GetRef"))
        operation->SetAllowSceneActivation(value != 0);
}

// The active scene's handle; 0 when there is no scene.
void SceneManagement_SceneManager_INTERNAL_CALL_GetActiveScene(ScriptingScene* value)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    RuntimeScene* active = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    value->handle = active != nullptr ? active->GetHandle() : 0;
}

// Null when the build (or a loaded asset bundle) has no such scene, or when
// no operation could be made; else a new holder owning the operation.
ScriptingObject* SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(ScriptingString* sceneName,
                                                                              int32_t sceneBuildIndex,
                                                                              ScriptingBool isAdditive,
                                                                              ScriptingBool mustCompleteNextFrame)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes == nullptr)
        return nullptr;
    const std::string name = ScriptingStringToUTF8(sceneName);
    std::string scenePath, levelFileName, sharedAssetsName;
    int32_t buildIndex = -1;
    if (!ResolveSceneToLoad(name, sceneBuildIndex, scenePath, levelFileName, sharedAssetsName, buildIndex))
        return nullptr;
    RuntimeScene* scene = nullptr;
    AsyncOperation* operation =
        scenes->LoadSceneAsync(scenePath, levelFileName, sharedAssetsName, UUIDBytes(), buildIndex,
                               isAdditive != 0 ? kSceneLoadAdditive : kSceneLoadSingle, mustCompleteNextFrame != 0, &scene);
    if (operation == nullptr)
        return nullptr;
    if (sceneBuildIndex == -1 && scene != nullptr)
        scene->SetName(name);
    ScriptingClass* holderClass = GetCoreScriptingClasses().asyncOperation;
    ScriptingObject* holder = holderClass != nullptr ? ScriptingObjectNew(holderClass) : nullptr;
    if (holder == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    ScriptingObjectSetNativeHandle(holder, operation);
    return holder;
}

ScriptingString* SceneManagement_Scene_GetNameInternal(int32_t sceneHandle)
{
    RuntimeScene* scene = FindScene(sceneHandle);
    return scene != nullptr ? ScriptingStringNew(scene->GetName().c_str()) : nullptr;
}

int32_t SceneManagement_Scene_GetBuildIndexInternal(int32_t sceneHandle)
{
    RuntimeScene* scene = FindScene(sceneHandle);
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}
