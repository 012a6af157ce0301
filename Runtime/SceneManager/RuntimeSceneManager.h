#pragma once
// RuntimeSceneManager: the scenes the player has loaded or is loading (in
// creation order), the active scene, the loading stack of scenes whose
// objects are being integrated, and the game objects that survive a
// single-mode scene load (DontDestroyOnLoad).
//
// Loading is done by the scene-loading operation of the preload area
// (through SceneManagerSeams): LoadSceneAsync creates the record and queues
// the operation; during its main-thread integration the operation calls
//   PushLoadingScene(scene)
//   [single mode: CollectDontDestroyOnLoadObjects, unload the world, which
//    ends in UnloadAllScenes]
//   FindOrCreateLevelManagers(scene, managers)
//   ActivateLevelManagers(scene)        (not for additive modes 1 and 5)
//   wake the objects, scene-loaded callbacks
//   PopLoadingScene()
// and RemoveScene when it dies while its scene is still loading.
//
// Root transforms: the manager installs the transform root-list hooks, so
// a parentless transform that is woken joins the scene on top of the loading
// stack (else the active scene) and one that loses its parent joins the
// active scene.
//
// One instance, made by the run-time initialisation (order 0) and deleted by
// its clean-up; GetRuntimeSceneManager is null outside that span.
//
// Threads: main thread only; the preload thread never touches it.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/SceneManager/RuntimeScene.h"
#include "Runtime/SceneManager/SceneManagerSeams.h"

class Object;

// Load modes of a scene load.
enum SceneLoadMode : int32_t
{
    kSceneLoadSingle = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadFirstScene = 2,
    kSceneLoadSingleReplace = 3,
    kSceneLoadAdditiveOther = 5,
};

class RuntimeSceneManager
{
public:
    typedef std::vector<RuntimeScene*, StlAllocator<RuntimeScene*, kMemDynamicArray>> SceneArray;
    typedef std::vector<InstanceID, StlAllocator<InstanceID, kMemDynamicArray>> InstanceIDArray;

    RuntimeSceneManager();
    // Frees the scene records still listed (unlinking their roots) and the arrays.
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // The scene with that handle, null when none (linear search).
    virtual RuntimeScene* GetSceneByHandle(int32_t handle) const;
    // Moves every root of the source, in order, to the end of the
    // destination's root list, then unloads the source.
    virtual void MergeScenes(RuntimeScene* source, RuntimeScene* destination);

    // ---- Scenes ----
    int32_t GetSceneCount() const { return int32_t(m_Scenes.size()); }
    RuntimeScene* GetSceneAt(int32_t index) const { return m_Scenes[size_t(index)]; }
    const SceneArray& GetScenes() const { return m_Scenes; }
    bool IsSceneListed(const RuntimeScene* scene) const;
    int32_t GetLoadedSceneCount() const;

    // Creates the scene record and queues its loading operation (behind it,
    // for modes 0 and 3, an operation that unloads unreferenced assets).
    // Returns the operation (one reference for the caller) and the scene;
    // null for both when no operation could be made.
    AsyncOperation* LoadSceneAsync(const std::string& scenePath, const std::string& levelFileName,
                                   const std::string& sharedAssetsName, const UUIDBytes& guid, int32_t buildIndex,
                                   int32_t loadMode, bool flag, RuntimeScene** outScene);
    // LoadSceneAsync, then waits until every queued operation is done. The
    // scene, or null when its load failed and the record is gone.
    RuntimeScene* LoadScene(const std::string& scenePath, const std::string& levelFileName,
                            const std::string& sharedAssetsName, const UUIDBytes& guid, int32_t buildIndex,
                            int32_t loadMode);

    // An empty loaded scene with its own level managers.
    RuntimeScene* CreateScene();
    RuntimeScene* CreateAndActivateScene();

    // ---- Active scene ----
    // The active scene; when there is none, the top of the loading stack.
    RuntimeScene* GetActiveScene() const;
    // Only a listed, loaded scene that is not active yet can become active.
    bool SetActiveScene(RuntimeScene* scene);

    // ---- Loading stack ----
    void PushLoadingScene(RuntimeScene* scene);
    // Marks the top scene loaded and pops it; activates it when no scene is active.
    void PopLoadingScene();
    // The scene being integrated (innermost), null when none.
    RuntimeScene* GetLoadingScene() const { return m_LoadingStack.empty() ? nullptr : m_LoadingStack.back(); }

    // ---- Unloading ----
    // PrepareUnloadScene then RemoveScene; true when both succeeded.
    bool UnloadScene(RuntimeScene* scene);
    // Destroys the scene's roots and level managers and marks it not loaded.
    // Refuses a loading scene, a scene not listed and the last loaded scene.
    bool PrepareUnloadScene(RuntimeScene* scene);
    // Frees the record and drops it from the list (order kept); false when
    // the scene is not listed.
    bool RemoveScene(RuntimeScene* scene);
    // A single-mode load replaces the world: every scene but the loading ones
    // is dropped (roots unlinked, not destroyed; level managers destroyed).
    void UnloadAllScenes();

    // ---- Objects that survive scene changes ----
    // For a root game object or a component on one.
    bool DontDestroyOnLoad(Object& object);
    // The surviving game objects and everything they reference; IDs of
    // destroyed ones are dropped from the list.
    void CollectDontDestroyOnLoadObjects(std::set<int32_t>& objects);
    void ClearDontDestroyOnLoad() { m_DontDestroyOnLoad.clear(); }
    const InstanceIDArray& GetDontDestroyOnLoadList() const { return m_DontDestroyOnLoad; }

    // ---- Level managers ----
    // Takes the scene's managers from the loaded managers (instance IDs of the
    // awake queue's manager group) and creates the missing ones.
    void FindOrCreateLevelManagers(RuntimeScene& scene, const InstanceID* loadedManagers, int32_t count);
    // Puts the scene's live managers into manager-context slots 23-26.
    void ActivateLevelManagers(RuntimeScene& scene);

private:
    void FreeScene(RuntimeScene* scene);
    void DestroyLevelManagers(RuntimeScene& scene);

    SceneArray m_Scenes;
    RuntimeScene* m_ActiveScene;
    SceneArray m_LoadingStack;
    InstanceIDArray m_DontDestroyOnLoad;
};

// Null before the run-time initialisation and after the clean-up.
RuntimeSceneManager* GetRuntimeSceneManager();

// Made and freed by the run-time initialise / clean-up registry; exposed for
// tests that drive the registry themselves.
void CreateRuntimeSceneManager();
void DestroyRuntimeSceneManager();
