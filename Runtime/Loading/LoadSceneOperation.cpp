/*
 * Loads a scene file in the background and swaps it in, or adds it, on the main thread. Perform
 * reads the preload list, the shared assets and the scene file, sending assets to the load queues
 * and the scene's own objects to the awake queue. Once the queues are dry, IntegrateMainThread
 * either activates the scene from the awake queue or discards what was read. The scene record is
 * found by handle at each use, because it can vanish while the operation waits. The functions at
 * the end plug this operation into the scene manager's table of loading entries.
 */
#include "Runtime/Loading/LoadSceneOperation.h"

#include <set>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Loading/LoadingHooks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PersistentManager/LoadProgress.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/PersistentManager/PreloadData.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Preload/PreloadManagerHooks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Objects carrying this hide flag survive the destruction of the world.
const int32_t kDontUnloadHideFlag = 4;
// The shared-assets file keeps its preload list at this local identifier.
const int64_t kPreloadDataLocalIdentifier = 1;

bool IsAdditive(int32_t mode)
{
    return mode == kSceneLoadAdditive || mode == kSceneLoadAdditiveOther;
}

// Assets of a scene file: integrated through the load queues, never awakened
// with the scene's own objects.
bool IsSceneAssetClass(ClassID classID)
{
    return IsDerivedFrom(classID, kClassMaterial) || IsDerivedFrom(classID, kClassSprite) ||
           IsDerivedFrom(classID, kClassAnimationClip) || IsDerivedFrom(classID, kClassTexture) ||
           IsDerivedFrom(classID, kClassMesh);
}
}

// Names, handle and build index are copied here on the main thread, so that Perform can work
// without touching the scene record.
LoadSceneOperation::LoadSceneOperation(RuntimeScene& scene, const std::string& scenePath, int32_t loadingMode,
                                       bool mustCompleteNextFrame)
    : m_Scene(&scene)
    , m_SceneHandle(scene.GetHandle())
    , m_ScenePath(scenePath)
    , m_SharedAssetsPath(scene.GetSharedAssetsName())
    , m_BuildIndex(scene.GetBuildIndex())
    , m_AwakeQueue(kMemSerialization)
    , m_LoadingMode(loadingMode)
    , m_MustCompleteNextFrame(mustCompleteNextFrame)
{
}

LoadSceneOperation::~LoadSceneOperation()
{
    // A scene whose load never finished leaves no record behind.
    RuntimeScene* scene = FindScene();
    // The manager needs no null check: FindScene returns a scene only when a manager exists. After
    // a finished load FindScene gives null, so an activated scene is not removed here.
    if (scene != nullptr && scene->GetLoadingState() == RuntimeScene::kLoading)
        GetRuntimeSceneManager()->RemoveScene(scene);
}

RuntimeScene* LoadSceneOperation::FindScene() const
{
    // A null m_Scene marks the operation as finished. The pointer serves only as that mark; it is
    // not dereferenced here.
    if (m_Scene == nullptr)
        return nullptr;
    RuntimeSceneManager* sceneManager = GetRuntimeSceneManager();
    // By handle: the record may have been dropped (and its memory reused)
    // while the operation waited.
    return sceneManager != nullptr ? sceneManager->GetSceneByHandle(m_SceneHandle) : nullptr;
}

// ---------------------------------------------------------------------------
// Preload thread

bool LoadSceneOperation::ReadPreloadList(InstanceIDList& preloadList)
{
    // On each false return the list is left untouched. Perform ignores the result and carries on
    // with an empty list.
    if (m_SharedAssetsPath.empty())
        return false;
    PersistentManager& persistentManager = GetPersistentManager();
    const InstanceID preloadID = persistentManager.LookupInstanceID(m_SharedAssetsPath, kPreloadDataLocalIdentifier);
    // An object already in memory is used as it is; the file is read only when this lookup finds
    // nothing.
    Object* object = InstanceIDToObjectThreadSafe(preloadID, 1);
    if (object == nullptr)
        object = persistentManager.ReadObjectThreaded(preloadID);
    PreloadData* preloadData = dynamic_object_cast<PreloadData>(object);
    if (preloadData == nullptr)
        return false;

    // The hook may add to this working copy; the list the caller gets is filled only after the
    // expansion.
    std::vector<InstanceID> assets;
    preloadData->GetAssetInstanceIDs(assets);
    const LoadingHooks& hooks = Seam<LoadingHooks>();
    if (hooks.expandPreloadList != nullptr)
        hooks.expandPreloadList(assets, preloadData->GetDependencies());
    preloadList.assign(assets.begin(), assets.end());
    return true;
}

void LoadSceneOperation::Perform()
{
    const PreloadManagerHooks& preloadHooks = Seam<PreloadManagerHooks>();
    if (preloadHooks.proceduralAddPendingLoad != nullptr)
        preloadHooks.proceduralAddPendingLoad();

    PersistentManager& persistentManager = GetPersistentManager();
    InstanceIDList preloadList;
    ReadPreloadList(preloadList);

    // Opening the scene file tells whether there is anything to load.
    persistentManager.Lock();
    // The error text and the open state are read under one lock, so that both describe the same
    // moment.
    std::string loadError = persistentManager.GetLoadError(m_ScenePath);
    const bool sceneOpened = persistentManager.IsStreamOpen(m_ScenePath);
    persistentManager.Unlock();
    // A file that did not open without giving a reason gets one here, so SetFailed below has a
    // text to store.
    if (!sceneOpened && loadError.empty())
        loadError = FormatString("The scene file '%s' could not be opened.", m_ScenePath.c_str());
    // An error on a file that did open is only logged; the load goes on.
    if (!loadError.empty())
        ErrorString(loadError.c_str());
    if (!sceneOpened)
    {
        // Failing here returns before the awake queue is filled. The main thread later sees
        // HasFailed and takes the branch that activates nothing.
        SetFailed(loadError);
        // What the preload list read is integrated all the same.
        QueueBackgroundObjects();
        SetProgress(0.9f);
        return;
    }

    std::vector<int64_t> fileIdentifiers;
    std::vector<int32_t> fileClassIDs;
    persistentManager.Lock();
    persistentManager.GetLocalIdentifiersAndClassIDsOfFile(m_ScenePath, fileIdentifiers, fileClassIDs);
    persistentManager.Unlock();

    // Positions index sceneIdentifiers, not the file's own list. For a file holding a global
    // manager (1), a game object (2), a texture (3) and a transform (4), the identifiers become
    // {2, 3, 4} and the positions {0, 2}: the manager is dropped and the texture is loaded but not
    // marked as a scene object.
    std::vector<int64_t> sceneIdentifiers;
    std::vector<size_t> sceneObjectPositions;
    sceneIdentifiers.reserve(fileIdentifiers.size());
    for (size_t i = 0; i < fileIdentifiers.size(); ++i)
    {
        const ClassID classID = ClassID(fileClassIDs[i]);
        if (IsDerivedFrom(classID, kClassGlobalGameManager))
            continue;
        // The size is the index the identifier is about to take, so this must run before the
        // push_back below.
        if (!IsSceneAssetClass(classID))
            sceneObjectPositions.push_back(sceneIdentifiers.size());
        sceneIdentifiers.push_back(fileIdentifiers[i]);
    }

    LoadProgress progress;
    AddIntegrationCallback(progress);
    progress.totalObjectCount = int32_t(preloadList.size() + sceneIdentifiers.size());

    persistentManager.LoadObjectsThreaded(preloadList.data(), int32_t(preloadList.size()), &progress);
    InstanceIDList().swap(preloadList);

    if (!m_SharedAssetsPath.empty())
    {
        std::vector<int64_t> sharedIdentifiers;
        std::vector<InstanceID> sharedInstanceIDs;
        persistentManager.LoadFileCompletelyThreaded(m_SharedAssetsPath, sharedIdentifiers, sharedInstanceIDs, -1, 0,
                                                     &progress);
    }
    // Hands over the assets read so far before work on the scene file begins.
    QueueBackgroundObjects();

    persistentManager.Lock();
    std::vector<InstanceID> sceneInstanceIDs;
    persistentManager.LoadFileCompletelyThreaded(m_ScenePath, sceneIdentifiers, sceneInstanceIDs,
                                                 int32_t(sceneIdentifiers.size()), kLoadFileFreshInstanceIDBlock,
                                                 &progress);
    std::vector<InstanceID> sceneObjects;
    sceneObjects.reserve(sceneObjectPositions.size());
    for (size_t position : sceneObjectPositions)
    {
        // The returned IDs are matched to sceneIdentifiers by position. With IDs {100, 102, 104}
        // and positions {0, 2}, objects 100 and 104 are taken; a position past the end or an entry
        // without an ID is left out.
        if (position < sceneInstanceIDs.size() && sceneInstanceIDs[position] != kInstanceIDNone)
            sceneObjects.push_back(sceneInstanceIDs[position]);
    }
    // The awake queue takes the scene's own objects before the bulk call below queues whatever
    // still awaits integration.
    persistentManager.CopyThreadedObjectsToAwakeQueue(sceneObjects.data(), int32_t(sceneObjects.size()), m_AwakeQueue);
    QueueBackgroundObjects();
    if (!persistentManager.IsStreamLoaded(m_ScenePath))
        persistentManager.UnloadStream(m_ScenePath);
    if (!m_SharedAssetsPath.empty() && !persistentManager.IsStreamLoaded(m_SharedAssetsPath))
        persistentManager.UnloadStream(m_SharedAssetsPath);
    persistentManager.Unlock();

    // Progress stays at 0.9 while activation is pending; IntegrateMainThread sets the last tenth.
    SetProgress(0.9f);
}

// ---------------------------------------------------------------------------
// Main thread

bool LoadSceneOperation::IntegrateTimeSliced(int32_t timeBudgetMs)
{
    if (!LoadOperation::IntegrateTimeSliced(timeBudgetMs))
        return false;
    // Activation waits one step after the queues first ran dry, so that the
    // frame that finished integrating does not also activate.
    if (GetState() == kStatePerformed && !m_ActivationDelayed)
    {
        m_ActivationDelayed = true;
        return false;
    }
    return true;
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager* sceneManager = GetRuntimeSceneManager();
    RuntimeScene* scene = FindScene();
    if (scene != nullptr && !HasFailed())
    {
        // Push and Pop bracket the whole activation, including the physics wake-up, so an early
        // return added between them would leave the scene pushed.
        sceneManager->PushLoadingScene(scene);
        LoadOperation::IntegrateMainThread();
        if (IsAdditive(m_LoadingMode))
            ActivateScene(*scene);
        else
            ActivateSingle(*scene);
        if (m_LoadingMode == kSceneLoadFirstScene)
        {
            if (Object* physics = GetManagerIfExists(ManagerContext::kPhysicsManager))
                physics->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        sceneManager->PopLoadingScene();
    }
    else
    {
        // An earlier failure keeps its own message; this one covers only a record that disappeared
        // during the wait.
        if (!HasFailed())
            SetFailed(FormatString("The scene of '%s' was unloaded before its load finished.", m_ScenePath.c_str()));
        // Nothing is activated: the scenes already loaded stay as they are.
        if (scene != nullptr)
            sceneManager->RemoveScene(scene);
        DiscardQueuedObjects();
    }

    // Marks the operation as finished, after which the destructor leaves the scene alone. The
    // awake queue is cleared only now because activation and its callbacks still read it.
    m_Scene = nullptr;
    m_AwakeQueue.Clear();
    // The failure branch does not go through the base IntegrateMainThread, so the queue blocks are
    // released here for both outcomes.
    FreeQueueBlocks();
    SetProgress(1.0f);
}

void LoadSceneOperation::DiscardQueuedObjects()
{
    // Nothing was queued, for instance because the scene file did not open.
    if (m_AwakeQueue.GetItemCount() == 0)
        return;
    // The objects read for the scene belong to no one now. Registered and
    // repaired first: their destruction unlinks them from each other, which is
    // only safe once every link is mutual. The repairs may destroy some, so
    // each is looked up by its ID rather than by the queued pointer.
    m_AwakeQueue.RegisterInstanceIDs();
    m_AwakeQueue.CheckConsistencyAll();
    for (int32_t index = 0; index < AwakeQueue::kArrayCount; ++index)
    {
        for (const AwakeQueue::Item& item : m_AwakeQueue.GetArray(index))
            Object::DestroySingleObject(FindLiveObject(item.instanceID));
    }
}

void LoadSceneOperation::ActivateScene(RuntimeScene& scene)
{
    RuntimeSceneManager* sceneManager = GetRuntimeSceneManager();
    // IDs are registered first, since later steps look objects up by ID.
    m_AwakeQueue.RegisterInstanceIDs();
    // Repaired before anything walks the new hierarchy.
    m_AwakeQueue.CheckConsistencyAll();

    // Array 0 supplies the scene's level managers. Their IDs are collected and handed over before
    // any object is awakened.
    const AwakeQueue::Array& managers = m_AwakeQueue.GetArray(0);
    std::vector<InstanceID> managerIDs;
    managerIDs.reserve(managers.size());
    for (const AwakeQueue::Item& item : managers)
        managerIDs.push_back(item.instanceID);
    sceneManager->FindOrCreateLevelManagers(scene, managerIDs.data(), int32_t(managerIDs.size()));
    // An additive load leaves the level managers that are already active in place.
    if (!IsAdditive(m_LoadingMode))
        sceneManager->ActivateLevelManagers(scene);

    // Both callbacks receive the same queue, so listeners can see the loaded objects just before
    // and just after they awaken.
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Invoke(scene.GetHandle(), m_AwakeQueue, m_LoadingMode);
    m_AwakeQueue.AwakeFromLoadAll();
    GlobalCallbacks::Get().sceneLoadedAfterAwake.Invoke(scene.GetHandle(), m_AwakeQueue, m_LoadingMode);
}

void LoadSceneOperation::ActivateSingle(RuntimeScene& scene)
{
    const LoadingHooks& hooks = Seam<LoadingHooks>();
    if (hooks.hideKeyboard != nullptr)
        hooks.hideKeyboard();

    // Objects kept across scene loads carry the hide flag while the world
    // is destroyed; those that carried it already keep it afterwards.
    std::set<int32_t> keptObjects;
    GetRuntimeSceneManager()->CollectDontDestroyOnLoadObjects(keptObjects);
    std::vector<InstanceID> marked;
    for (int32_t instanceID : keptObjects)
    {
        // Only objects that gain the flag here are remembered. Hide flags of 1 become 5 and later
        // return to 1, while an object that already had 4 is not listed and keeps it.
        Object* object = FindLiveObject(instanceID);
        if (object == nullptr || (object->GetHideFlags() & kDontUnloadHideFlag) != 0)
            continue;
        marked.push_back(instanceID);
        object->SetHideFlags(object->GetHideFlags() | kDontUnloadHideFlag);
    }

    if (hooks.audioSceneChange != nullptr)
        hooks.audioSceneChange();
    if (hooks.destroyWorld != nullptr)
        hooks.destroyWorld();

    // Looked up again by ID, because a pointer taken before the world was destroyed might no
    // longer be valid.
    for (InstanceID instanceID : marked)
    {
        if (Object* object = FindLiveObject(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~kDontUnloadHideFlag);
    }

    // Runs after the old world is gone, so the new scene's objects are registered and awakened
    // only once destruction is over.
    ActivateScene(scene);
    if (hooks.cleanupAfterLevelLoad != nullptr)
        hooks.cleanupAfterLevelLoad();

    // Sent after the awakening and the clean-up, so receivers find the new scene already awake.
    SendLevelWasLoaded();

    GlobalCallbacks::Get().didLoadScene.Invoke();
    if (TimeManager* timeManager = GetTimeManagerPtr())
        timeManager->OnLevelLoaded();
}

void LoadSceneOperation::SendLevelWasLoaded()
{
    // IDs first: a receiver may create or destroy game objects.
    std::vector<InstanceID> gameObjects;
    // Gathers live game objects in general, so those kept from the previous world get the message
    // as well.
    Object::FindAllDerivedObjectIDs(kClassGameObject, gameObjects, false);
    for (InstanceID instanceID : gameObjects)
    {
        GameObject* gameObject = dynamic_object_cast<GameObject>(FindLiveObject(instanceID));
        // Tested just before sending: an object that an earlier receiver destroyed or deactivated
        // is passed over.
        if (gameObject == nullptr || !gameObject->IsActive())
            continue;
        MessageData data;
        data.SetInt(m_BuildIndex);
        gameObject->SendMessage(kLevelWasLoaded, data);
    }
}

// ---------------------------------------------------------------------------
// The scene manager's loading entries

namespace
{
AsyncOperation* CreateLoadSceneOperation(RuntimeScene& scene, const std::string& levelFileName, int32_t loadMode,
                                         bool mustCompleteNextFrame)
{
    return new LoadSceneOperation(scene, levelFileName, loadMode, mustCompleteNextFrame);
}

void QueueOperation(AsyncOperation& operation)
{
    // The entry accepts the general operation type, but the preload queue takes only its own kind.
    // Anything else is reported and not queued, so it will not run.
    PreloadManagerOperation* preloadOperation = dynamic_cast<PreloadManagerOperation*>(&operation);
    if (preloadOperation == nullptr)
    {
        ErrorString("Only preload manager operations can be queued for loading.");
        return;
    }
    GetPreloadManager().AddToQueue(preloadOperation);
}

void WaitForAllQueuedOperations()
{
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

// Goes through Release rather than delete, leaving the object's end to the operation itself.
void ReleaseOperation(AsyncOperation& operation)
{
    operation.Release();
}
}

// The scene manager reaches this code only through these four pointers, so they must be set before
// the first scene load is requested.
void InstallSceneLoading()
{
    SceneManagerSeams& seams = Seam<SceneManagerSeams>();
    seams.createLoadSceneOperation = &CreateLoadSceneOperation;
    seams.queueOperation = &QueueOperation;
    seams.waitForAllQueuedOperations = &WaitForAllQueuedOperations;
    seams.releaseOperation = &ReleaseOperation;
}

// Clears the same four entries. An entry added to the install function needs its counterpart here,
// or the table would keep a pointer after uninstalling.
void UninstallSceneLoading()
{
    SceneManagerSeams& seams = Seam<SceneManagerSeams>();
    seams.createLoadSceneOperation = nullptr;
    seams.queueOperation = nullptr;
    seams.waitForAllQueuedOperations = nullptr;
    seams.releaseOperation = nullptr;
}
