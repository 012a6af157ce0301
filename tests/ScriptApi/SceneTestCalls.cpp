// The C# scene tests' helpers (TavixEngine.Tests.TestScenes): the real scene
// natives over the real scene manager and build settings, with a recording
// loader below them in place of the preload manager this host does not run.
// The loader's operations write each load they are made for, and their
// release, into a log the tests read.
#include <mutex>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/SceneBindings.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "Runtime/Preload/AsyncOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneManagerSeams.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
// Operations are released on the main thread, but the log is read after a
// finaliser pass: keep it under a lock all the same.
std::mutex s_LoadsMutex;
std::string s_Loads;

void RecordSceneCall(const std::string& line)
{
    std::lock_guard<std::mutex> lock(s_LoadsMutex);
    s_Loads += line;
    s_Loads += '\n';
}

class RecordedSceneLoad : public AsyncOperation
{
public:
    explicit RecordedSceneLoad(std::string path) : m_Path(std::move(path)) {}
    ~RecordedSceneLoad() override { RecordSceneCall("Released(" + m_Path + ")"); }
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }

private:
    std::string m_Path;
};

AsyncOperation* CreateRecordedLoad(RuntimeScene& scene, const std::string& levelFileName, int32_t loadMode,
                                   bool mustCompleteNextFrame)
{
    RecordSceneCall(FormatString("Load(%s, %s, %d, %d)", scene.GetPath().c_str(), levelFileName.c_str(), loadMode,
                        int(mustCompleteNextFrame)));
    return new RecordedSceneLoad(scene.GetPath());
}

void QueueNothing(AsyncOperation&) {}
void ReleaseOperation(AsyncOperation& operation) { operation.Release(); }

SceneManagerSeams s_SavedSeams;
BuildSettings* s_BuildSettings = nullptr;

// Every scene out of the scene manager: loaded ones unloaded (their level
// managers destroyed), loading ones dropped.
void RemoveAllTestScenes()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    scenes->UnloadAllScenes();
    while (scenes->GetSceneCount() > 0)
        scenes->RemoveScene(scenes->GetSceneAt(0));
}

void BeginSceneCalls(ScriptingArray* buildScenes)
{
    RemoveAllTestScenes();
    s_SavedSeams = Seam<SceneManagerSeams>();
    SceneManagerSeams& seams = Seam<SceneManagerSeams>();
    seams.createLoadSceneOperation = &CreateRecordedLoad;
    seams.createUnloadUnusedAssetsOperation = nullptr;
    seams.queueOperation = &QueueNothing;
    seams.waitForAllQueuedOperations = nullptr;
    seams.releaseOperation = &ReleaseOperation;
    seams.getAssetBundleScenePath = nullptr;

    s_BuildSettings = static_cast<BuildSettings*>(Object::Produce(kClassBuildSettings, 0, kMemManager, kCreateObjectDefault));
    s_BuildSettings->Reset();
    for (int32_t i = 0; i < ScriptingArrayLength(buildScenes); ++i)
    {
        s_BuildSettings->scenes.push_back(ScriptingStringToUTF8(
            reinterpret_cast<ScriptingString*>(ScriptingArrayGetObjectElement(buildScenes, i))));
    }
    s_BuildSettings->AwakeFromLoad(kDidLoadFromDisk);
    SetManagerPtrInContext(ManagerContext::kBuildSettings, s_BuildSettings);
    std::lock_guard<std::mutex> lock(s_LoadsMutex);
    s_Loads.clear();
}

void EndSceneCalls()
{
    RemoveAllTestScenes();
    Seam<SceneManagerSeams>() = s_SavedSeams;
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    if (s_BuildSettings != nullptr)
        Object::DestroySingleObject(s_BuildSettings);
    s_BuildSettings = nullptr;
}

void CreateScene(ScriptingString* name, ScriptingScene* scene)
{
    RuntimeScene* created = GetRuntimeSceneManager()->CreateScene();
    created->SetName(ScriptingStringToUTF8(name));
    scene->handle = created->GetHandle();
}

ScriptingBool Activate(int32_t handle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    return scenes->SetActiveScene(scenes->GetSceneByHandle(handle));
}

// The scene manager's scene at the index (handle 0 past the end).
void SceneAt(int32_t index, ScriptingScene* scene)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    scene->handle = index >= 0 && index < scenes->GetSceneCount() ? scenes->GetSceneAt(index)->GetHandle() : 0;
}

ScriptingString* TakeLoads()
{
    std::string loads;
    {
        std::lock_guard<std::mutex> lock(s_LoadsMutex);
        loads.swap(s_Loads);
    }
    return ScriptingStringNew(loads.c_str());
}

// The main thread's part of the delayed-call pass: operations whose holders
// were finalised are released.
void ReleaseFinalizedOperations() { ReleaseAsyncOperationsFinalizedByScripts(); }

struct SceneHelper
{
    const char* name;
    const void* function;
};

const SceneHelper kSceneHelpers[] = {
    {"Begin", reinterpret_cast<const void*>(&BeginSceneCalls)},
    {"End", reinterpret_cast<const void*>(&EndSceneCalls)},
    {"CreateScene", reinterpret_cast<const void*>(&CreateScene)},
    {"Activate", reinterpret_cast<const void*>(&Activate)},
    {"SceneAt", reinterpret_cast<const void*>(&SceneAt)},
    {"TakeLoads", reinterpret_cast<const void*>(&TakeLoads)},
    {"ReleaseFinalizedOperations", reinterpret_cast<const void*>(&ReleaseFinalizedOperations)},
};
}

void RegisterSceneTestCalls()
{
    for (const SceneHelper& helper : kSceneHelpers)
        ScriptingAddInternalCall((std::string("TavixEngine.Tests.TestScenes::") + helper.name).c_str(), helper.function);
}
