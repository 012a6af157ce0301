/*
 * Owns the scene records and takes each from loading to loaded to unloaded, with at most one of
 * them active. LoadSceneAsync lists a record and queues an operation made through the
 * SceneManagerSeams functions; PopLoadingScene later marks the scene loaded. Transform hooks
 * installed with the manager put new roots into the loading or active scene, and activating a
 * scene also puts its level managers into the manager context. Unloading has two steps,
 * PrepareUnloadScene for the contents and RemoveScene for the record, and FreeScene clears the
 * manager's own pointers to a record before deleting it.
 */
#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GarbageCollector/GarbageCollector.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CollectReferencedObjects.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
RuntimeSceneManager* s_RuntimeSceneManager = nullptr;

// Root objects and level managers are both destroyed through here, so an installed seam function
// sees all of those requests.
void DestroyWithChecks(Object& object)
{
    if (Seam<SceneManagerSeams>().destroyObjectWithChecks != nullptr)
    {
        Seam<SceneManagerSeams>().destroyObjectWithChecks(object);
        return;
    }
    ::DestroyObjectWithChecks(&object);
}

// Woken roots join the scene being integrated; roots made by re-parenting
// join the active scene (which is the loading scene while none is active).
void AddRootTransformHook(Transform& transform, bool awakening)
{
    RuntimeSceneManager* manager = s_RuntimeSceneManager;
    if (manager == nullptr)
        return;
    // Only a waking transform looks at the loading scene first. If there is none, it falls back to
    // the active scene like any other new root.
    RuntimeScene* scene = awakening ? manager->GetLoadingScene() : nullptr;
    if (scene == nullptr)
        scene = manager->GetActiveScene();
    // With neither a loading nor an active scene, the transform stays out of every root list.
    if (scene != nullptr)
        RuntimeScene::AddRootTransform(*scene, transform);
}

void RemoveRootTransformHook(Transform& transform)
{
    RuntimeScene::RemoveRootTransform(transform);
}

// The collector of unreferenced assets never frees a scene's managers.
void MarkLevelManagersReachable(GarbageCollectorState& collector)
{
    // The callback can do nothing without a manager to ask for its scenes.
    if (s_RuntimeSceneManager == nullptr)
        return;
    for (RuntimeScene* scene : s_RuntimeSceneManager->GetScenes())
    {
        for (int32_t i = 0; i < RuntimeScene::kLevelManagerCount; ++i)
        {
            // Empty slots hold kInstanceIDNone, which names no object to mark.
            if (scene->GetLevelManager(i) != kInstanceIDNone)
                MarkInstanceIDReachable(scene->GetLevelManager(i), collector);
        }
    }
}

void InitializeRuntimeSceneManager(void*)
{
    CreateRuntimeSceneManager();
}

void CleanupRuntimeSceneManager(void*)
{
    DestroyRuntimeSceneManager();
}

// Ties the manager's lifetime to runtime initialisation and cleanup.
RuntimeInitializeAndCleanup s_RuntimeSceneManagerRegistration(InitializeRuntimeSceneManager,
                                                              CleanupRuntimeSceneManager, 0);
}

RuntimeSceneManager* GetRuntimeSceneManager()
{
    return s_RuntimeSceneManager;
}

void CreateRuntimeSceneManager()
{
    // A repeated call keeps the existing manager and its scenes.
    if (s_RuntimeSceneManager != nullptr)
        return;
    s_RuntimeSceneManager = TAVIX_NEW(RuntimeSceneManager, kMemSceneManager)();
    TransformRootListHooks& hooks = Seam<TransformRootListHooks>();
    // The hooks go in after the pointer is set, because they find the manager through
    // s_RuntimeSceneManager.
    hooks.addRootTransform = AddRootTransformHook;
    hooks.removeRootTransform = RemoveRootTransformHook;
}

void DestroyRuntimeSceneManager()
{
    if (s_RuntimeSceneManager == nullptr)
        return;
    // The hooks are cleared first, so no transform change during the teardown can reach a manager
    // that is being destroyed.
    Seam<TransformRootListHooks>() = TransformRootListHooks{};
    TAVIX_DELETE(s_RuntimeSceneManager, kMemSceneManager);
    s_RuntimeSceneManager = nullptr;
}

// ---------------------------------------------------------------------------
// Lifecycle

RuntimeSceneManager::RuntimeSceneManager() : m_ActiveScene(nullptr)
{
    // The same function must be unregistered in the destructor, or the collector would keep
    // calling it after the manager is gone.
    GlobalCallbacks::Get().unloadUnusedAssetsExtraRoots.Register(MarkLevelManagersReachable);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GlobalCallbacks::Get().unloadUnusedAssetsExtraRoots.Unregister(MarkLevelManagersReachable);
    // The records go with the manager (their objects are gone by then), so
    // nothing is left behind at process end.
    SceneArray scenes;
    // The list is emptied before the records are freed, so nobody can find a half-destroyed scene
    // through m_Scenes.
    scenes.swap(m_Scenes);
    for (RuntimeScene* scene : scenes)
        FreeScene(scene);
}

// ---------------------------------------------------------------------------
// Scenes

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (RuntimeScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return nullptr;
}

// Compares addresses without reading the record, so a pointer to a scene that has already been
// freed is simply not found.
bool RuntimeSceneManager::IsSceneListed(const RuntimeScene* scene) const
{
    return scene != nullptr && std::find(m_Scenes.begin(), m_Scenes.end(), scene) != m_Scenes.end();
}

int32_t RuntimeSceneManager::GetLoadedSceneCount() const
{
    int32_t count = 0;
    for (const RuntimeScene* scene : m_Scenes)
        count += scene->IsLoaded() ? 1 : 0;
    return count;
}

// Lists a new record, has the seam create the operation for it, marks the scene as loading and
// queues the operation. On failure it returns null, leaves outScene null and keeps no record. The
// caller gets the operation and has to release it, as LoadScene does.
AsyncOperation* RuntimeSceneManager::LoadSceneAsync(const std::string& scenePath, const std::string& levelFileName,
                                                    const std::string& sharedAssetsName, const UUIDBytes& guid,
                                                    int32_t buildIndex, int32_t loadMode, bool flag,
                                                    RuntimeScene** outScene)
{
    // Cleared up front so that each early return leaves the caller with null rather than an old
    // pointer.
    if (outScene != nullptr)
        *outScene = nullptr;
    if (Seam<SceneManagerSeams>().createLoadSceneOperation == nullptr || Seam<SceneManagerSeams>().queueOperation == nullptr)
    {
        ErrorString(FormatString("Scene '%s' cannot be loaded: no scene loader is installed.", scenePath.c_str()));
        return nullptr;
    }

    RuntimeScene* scene = TAVIX_NEW(RuntimeScene, kMemSceneManager)(Object::AllocateNextLowestInstanceID(), scenePath,
                                                                     sharedAssetsName, guid, buildIndex);
    // Listed before the operation is created, so the scene can already be found by handle at that
    // point.
    m_Scenes.push_back(scene);
    AsyncOperation* operation = Seam<SceneManagerSeams>().createLoadSceneOperation(*scene, levelFileName, loadMode, flag);
    if (operation == nullptr)
    {
        // The record was already listed, so it must be removed as well as freed.
        RemoveScene(scene);
        return nullptr;
    }
    // Set before queueing, so the scene is never queued while it still counts as not loaded.
    // PrepareUnloadScene refuses a scene in this state.
    scene->SetLoadingState(RuntimeScene::kLoading);
    Seam<SceneManagerSeams>().queueOperation(*operation);

    // Both single modes replace what was loaded, so an unused-asset unload is queued behind the
    // load. Queued first, it would run while the old scenes still used their assets.
    if ((loadMode == kSceneLoadSingle || loadMode == kSceneLoadSingleReplace) &&
        Seam<SceneManagerSeams>().createUnloadUnusedAssetsOperation != nullptr)
    {
        if (AsyncOperation* unload = Seam<SceneManagerSeams>().createUnloadUnusedAssetsOperation(1))
        {
            Seam<SceneManagerSeams>().queueOperation(*unload);
            // Nobody outside waits for this operation, so the reference held here is given up at
            // once.
            if (Seam<SceneManagerSeams>().releaseOperation != nullptr)
                Seam<SceneManagerSeams>().releaseOperation(*unload);
        }
    }
    if (outScene != nullptr)
        *outScene = scene;
    return operation;
}

RuntimeScene* RuntimeSceneManager::LoadScene(const std::string& scenePath, const std::string& levelFileName,
                                             const std::string& sharedAssetsName, const UUIDBytes& guid,
                                             int32_t buildIndex, int32_t loadMode)
{
    RuntimeScene* scene = nullptr;
    AsyncOperation* operation =
        LoadSceneAsync(scenePath, levelFileName, sharedAssetsName, guid, buildIndex, loadMode, true, &scene);
    // Scene is null here, because LoadSceneAsync sets it only on success.
    if (operation == nullptr)
        return scene;
    // The handle is read now because the record may be freed while waiting or when the operation
    // is released; afterwards only a lookup by handle is valid.
    const int32_t handle = scene->GetHandle();
    if (Seam<SceneManagerSeams>().waitForAllQueuedOperations != nullptr)
        Seam<SceneManagerSeams>().waitForAllQueuedOperations();
    if (Seam<SceneManagerSeams>().releaseOperation != nullptr)
        Seam<SceneManagerSeams>().releaseOperation(*operation);
    // A failed load drops its record when the operation dies.
    return GetSceneByHandle(handle);
}

// An empty scene has no path, no shared assets and build index -1. It is listed and loaded on
// return but not active, so its level managers are not yet in the manager context.
RuntimeScene* RuntimeSceneManager::CreateScene()
{
    RuntimeScene* scene = TAVIX_NEW(RuntimeScene, kMemSceneManager)(Object::AllocateNextLowestInstanceID(),
                                                                     std::string(), std::string(), UUIDBytes(), -1);
    m_Scenes.push_back(scene);
    // No managers were loaded from a file, so a count of 0 lets the null array pass and new
    // managers are produced for the slots.
    FindOrCreateLevelManagers(*scene, nullptr, 0);
    scene->SetLoadingState(RuntimeScene::kLoaded);
    return scene;
}

RuntimeScene* RuntimeSceneManager::CreateAndActivateScene()
{
    RuntimeScene* scene = CreateScene();
    SetActiveScene(scene);
    return scene;
}

// ---------------------------------------------------------------------------
// Active scene and loading stack

RuntimeScene* RuntimeSceneManager::GetActiveScene() const
{
    // While no scene is active, as during the first load, the loading scene stands in for it.
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return GetLoadingScene();
}

bool RuntimeSceneManager::SetActiveScene(RuntimeScene* scene)
{
    // Only a listed, fully loaded scene can become active. Choosing the scene that is already
    // active also returns false and raises no callback.
    if (scene == nullptr || scene == m_ActiveScene || !scene->IsLoaded() || !IsSceneListed(scene))
        return false;
    RuntimeScene* previous = m_ActiveScene;
    // The pointer and the level managers change before the callback, so listeners already see the
    // new scene.
    m_ActiveScene = scene;
    ActivateLevelManagers(*scene);
    // Handle 0 tells listeners that no scene was active before.
    GlobalCallbacks::Get().activeSceneChanged.Invoke(previous != nullptr ? previous->GetHandle() : 0,
                                                     scene->GetHandle());
    return true;
}

void RuntimeSceneManager::PushLoadingScene(RuntimeScene* scene)
{
    if (scene != nullptr)
        m_LoadingStack.push_back(scene);
}

// Ends the loading of the innermost scene.
void RuntimeSceneManager::PopLoadingScene()
{
    if (m_LoadingStack.empty())
        return;
    RuntimeScene* scene = m_LoadingStack.back();
    // The loaded state must come before SetActiveScene below, which refuses a scene that is not
    // loaded.
    scene->SetLoadingState(RuntimeScene::kLoaded);
    m_LoadingStack.pop_back();
    // The first scene to finish becomes active by itself; later ones leave the active scene alone.
    if (m_ActiveScene == nullptr)
        SetActiveScene(scene);
}

// ---------------------------------------------------------------------------
// Unloading

bool RuntimeSceneManager::UnloadScene(RuntimeScene* scene)
{
    // If the contents cannot be unloaded, the record stays listed and the scene remains usable.
    if (!PrepareUnloadScene(scene))
        return false;
    return RemoveScene(scene);
}

// Empties a scene but keeps its record. True means RemoveScene may follow, false that the scene
// was left as it was.
bool RuntimeSceneManager::PrepareUnloadScene(RuntimeScene* scene)
{
    if (!IsSceneListed(scene))
        return false;
    // Nothing to destroy, either because the scene never loaded or because an earlier call already
    // emptied it.
    if (scene->GetLoadingState() == RuntimeScene::kNotLoaded)
        return true;
    if (scene->GetLoadingState() == RuntimeScene::kLoading)
        return false;

    // The scene is known to be loaded here, so a count of 1 means it is the only loaded one.
    if (GetLoadedSceneCount() == 1)
    {
        LogMessage(FormatString("Unloading the last scene %s(build index: %d), is not supported. Please use "
                                "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                                scene->GetPath().c_str(), scene->GetBuildIndex()),
                   0, "", __LINE__, kLogScriptingWarning, 0);
        return false;
    }

    // The active role passes on before anything is destroyed, so code run by the destruction sees
    // a valid active scene. The count check above ensures that another loaded scene exists.
    if (scene == m_ActiveScene)
    {
        for (RuntimeScene* other : m_Scenes)
        {
            if (other != scene && other->IsLoaded())
            {
                SetActiveScene(other);
                break;
            }
        }
    }

    // Destroying a root may be refused (the object then stays linked) or may
    // take other roots with it, so walk a snapshot of game-object IDs rather
    // than looping until the list is empty.
    std::vector<Transform*> roots;
    scene->GetRootTransforms(roots);
    std::vector<InstanceID> rootObjects;
    rootObjects.reserve(roots.size());
    for (Transform* root : roots)
    {
        // IDs are kept instead of pointers, because destroying one root may free another that is
        // still to come.
        if (GameObject* go = root->GetGameObjectPtr())
            rootObjects.push_back(go->GetInstanceID());
    }
    for (InstanceID id : rootObjects)
    {
        // An object that went away with an earlier root is no longer live and is skipped.
        if (Object* go = FindLiveObject(id))
            DestroyWithChecks(*go);
    }

    // Listeners run after the root objects are destroyed but while the record and its level
    // managers still exist, so the handle can be resolved.
    GlobalCallbacks::Get().sceneUnloaded.Invoke(scene->GetHandle());
    DestroyLevelManagers(*scene);
    // Marks the contents as gone, so a second call returns true at once instead of destroying
    // again.
    scene->SetLoadingState(RuntimeScene::kNotLoaded);
    return true;
}

bool RuntimeSceneManager::RemoveScene(RuntimeScene* scene)
{
    auto it = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    if (scene == nullptr || it == m_Scenes.end())
        return false;
    // Taken off the list before it is freed, so m_Scenes never holds a dangling pointer.
    m_Scenes.erase(it);
    FreeScene(scene);
    return true;
}

// Drops every scene that is not loading, without the last-scene check and without destroying root
// objects: their transforms are only detached when the record is freed. All callbacks run before
// the first record is freed.
void RuntimeSceneManager::UnloadAllScenes()
{
    // Copies: a callback may ask the manager about its scenes.
    SceneArray scenes(m_Scenes);
    for (RuntimeScene* scene : scenes)
    {
        if (scene->IsLoaded())
            GlobalCallbacks::Get().sceneUnloaded.Invoke(scene->GetHandle());
    }

    SceneArray kept;
    for (RuntimeScene* scene : m_Scenes)
    {
        // A scene that is still loading keeps its record, because its operation was created with a
        // reference to it.
        if (scene->GetLoadingState() == RuntimeScene::kLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->IsLoaded())
            DestroyLevelManagers(*scene);
        // FreeScene leaves m_Scenes alone, which is what allows it to be called inside this loop.
        FreeScene(scene);
    }
    // The old array now holds freed pointers and goes away with the local variable.
    m_Scenes.swap(kept);
    // Any scene still listed is loading, and PopLoadingScene makes the first one to finish active.
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::FreeScene(RuntimeScene* scene)
{
    // The active pointer and the loading stack must not outlive the record. Taking it out of
    // m_Scenes is the caller's part.
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    // remove shifts the other entries together and erase cuts the tail, so every occurrence goes
    // and the nesting order of the rest is kept.
    m_LoadingStack.erase(std::remove(m_LoadingStack.begin(), m_LoadingStack.end(), scene), m_LoadingStack.end());
    TAVIX_DELETE(scene, kMemSceneManager);
}

// Moves the source's roots, in order, to the end of the destination's list and then unloads the
// source. Does nothing if the two are the same or either is not listed.
void RuntimeSceneManager::MergeScenes(RuntimeScene* source, RuntimeScene* destination)
{
    if (source == destination || !IsSceneListed(source) || !IsSceneListed(destination))
        return;
    List<Transform>& from = source->GetRoots();
    List<Transform>& to = destination->GetRoots();
    while (!from.empty())
    {
        ListNode<Transform>* node = from.begin();
        // The scene pointer is set by hand because AddRootTransform ignores a node that is still
        // linked.
        node->GetOwner()->SetScene(destination);
        to.push_back(*node);
    }
    // The roots have to be moved by now, since unloading destroys whatever is still in the
    // source's list.
    UnloadScene(source);
}

// ---------------------------------------------------------------------------
// Objects that survive scene changes

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    // Accepts a game object or one of its components; for other kinds of object go stays null and
    // the warning below is given.
    GameObject* go = dynamic_object_cast<GameObject>(&object);
    if (go == nullptr)
    {
        if (Component* component = dynamic_object_cast<Component>(&object))
            go = component->GetGameObjectPtr();
    }
    Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    // A child is refused because it would still be destroyed along with its parent.
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        LogMessage("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.", 0, "",
                   __LINE__, kLogScriptingWarning, object.GetInstanceID());
        return false;
    }
    const InstanceID id = go->GetInstanceID();
    // Listed once however often it is requested.
    if (std::find(m_DontDestroyOnLoad.begin(), m_DontDestroyOnLoad.end(), id) == m_DontDestroyOnLoad.end())
        m_DontDestroyOnLoad.push_back(id);
    // Out of the root list, the object is missed by PrepareUnloadScene's snapshot and so survives
    // the unload.
    RuntimeScene::RemoveRootTransform(*transform);
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::set<int32_t>& objects)
{
    objects.clear();
    size_t i = 0;
    while (i < m_DontDestroyOnLoad.size())
    {
        // An ID whose object has been destroyed gives null, and the entry is dropped below.
        Object* go = dynamic_object_cast<GameObject>(FindLiveObject(m_DontDestroyOnLoad[i]));
        if (go == nullptr)
        {
            // The last entry fills the gap and i stays put, so the moved entry is checked next.
            // With IDs 5, 6, 7 and 5 dead, the list becomes 7, 6 and index 0 is read again. Order
            // does not matter here.
            m_DontDestroyOnLoad[i] = m_DontDestroyOnLoad.back();
            m_DontDestroyOnLoad.pop_back();
            continue;
        }
        // Adds to the set without clearing it, so the result covers all surviving objects
        // together.
        CollectReferencedObjects(go, objects);
        ++i;
    }
}

// ---------------------------------------------------------------------------
// Level managers

void RuntimeSceneManager::FindOrCreateLevelManagers(RuntimeScene& scene, const InstanceID* loadedManagers,
                                                    int32_t count)
{
    const ManagerContext& context = GetManagerContext();
    // All slots are cleared first, because a non-empty slot below means that a manager was already
    // found in this call.
    for (int32_t i = 0; i < RuntimeScene::kLevelManagerCount; ++i)
        scene.SetLevelManager(i, kInstanceIDNone);

    for (int32_t i = 0; i < RuntimeScene::kLevelManagerCount; ++i)
    {
        // Index i stands for context slot 23 + i, so i = 2 reads the class for slot 25. A slot
        // with no class is skipped in both loops.
        const ClassID classID = context.m_ManagerClassIDs[RuntimeScene::kFirstLevelManagerSlot + i];
        if (classID == kClassIDNone)
            continue;
        for (int32_t j = 0; j < count; ++j)
        {
            Object* object = FindLiveObject(loadedManagers[j]);
            if (object == nullptr || object->GetClassID() != classID)
                continue;
            // The first manager of a class wins; further ones are reported and ignored, but not
            // destroyed.
            if (scene.GetLevelManager(i) != kInstanceIDNone)
            {
                LogMessage(FormatString("Multiple managers are loaded of type: %s", Object::ClassIDToString(classID)),
                           0, "", __LINE__, kLogError, 0);
                continue;
            }
            if (dynamic_object_cast<LevelGameManager>(object) != nullptr)
                scene.SetLevelManager(i, object->GetInstanceID());
        }
    }

    for (int32_t i = 0; i < RuntimeScene::kLevelManagerCount; ++i)
    {
        const ClassID classID = context.m_ManagerClassIDs[RuntimeScene::kFirstLevelManagerSlot + i];
        if (classID == kClassIDNone || scene.GetLevelManager(i) != kInstanceIDNone)
            continue;
        // Fills a slot that the loaded objects left empty. The new object is reset to defaults and
        // awakened before its ID is recorded.
        Object* manager = Object::Produce(classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        manager->SetName(Object::ClassIDToString(classID));
        scene.SetLevelManager(i, manager->GetInstanceID());
    }
}

void RuntimeSceneManager::ActivateLevelManagers(RuntimeScene& scene)
{
    for (int32_t i = 0; i < RuntimeScene::kLevelManagerCount; ++i)
    {
        // A slot without an object leaves the context's current pointer in place.
        // InstanceIDToObject may load the manager, unlike the lookup in DestroyLevelManagers.
        if (Object* manager = InstanceIDToObject(scene.GetLevelManager(i)))
            SetManagerPtrInContext(RuntimeScene::kFirstLevelManagerSlot + i, manager);
    }
}

void RuntimeSceneManager::DestroyLevelManagers(RuntimeScene& scene)
{
    for (int32_t i = 0; i < RuntimeScene::kLevelManagerCount; ++i)
    {
        const InstanceID id = scene.GetLevelManager(i);
        // The slot is cleared before the object is destroyed, so the scene does not name a dying
        // manager and a repeated call finds nothing to do.
        scene.SetLevelManager(i, kInstanceIDNone);
        if (Object* manager = FindLiveObject(id))
            DestroyWithChecks(*manager);
    }
}
