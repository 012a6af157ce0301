#pragma once
// RuntimeScene: one scene the player has loaded, is loading or created empty.
// It names its files, carries its build index and load state, holds the
// instance IDs of its four level managers (manager-context slots 23-26) and
// the intrusive list of its root transforms.
//
// Records are made and freed by the RuntimeSceneManager only (label
// SceneManager); everyone else holds them by pointer while the manager lists
// them, or by handle (the scripting Scene value).
//
// Threads: main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Utilities/UUID.h"

class Transform;

class RuntimeScene
{
public:
    enum LoadingState : int32_t
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
    };
    enum
    {
        kLevelManagerCount = 4,
        kFirstLevelManagerSlot = 23,
    };

    // The name is the path's last component without its extension.
    RuntimeScene(int32_t handle, const std::string& path, const std::string& sharedAssetsName,
                 const UUIDBytes& guid, int32_t buildIndex);
    // Unlinks every root still listed and clears its scene pointer.
    ~RuntimeScene();
    RuntimeScene(const RuntimeScene&) = delete;
    RuntimeScene& operator=(const RuntimeScene&) = delete;

    int32_t GetHandle() const { return m_Handle; }
    const std::string& GetPath() const { return m_Path; }
    const std::string& GetName() const { return m_Name; }
    // A scene loaded by name takes that name.
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetSharedAssetsName() const { return m_SharedAssetsName; }
    const UUIDBytes& GetGUID() const { return m_GUID; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    int32_t GetLoadingState() const { return m_LoadingState; }
    void SetLoadingState(int32_t state) { m_LoadingState = state; }
    bool IsLoaded() const { return m_LoadingState == kLoaded; }

    // Level manager of slot 23 + index (0-3), 0 when absent.
    InstanceID GetLevelManager(int32_t index) const { return m_LevelManagers[index]; }
    void SetLevelManager(int32_t index, InstanceID instanceID) { m_LevelManagers[index] = instanceID; }

    // ---- Root transforms ----
    // Links the transform at the end of the scene's root list and makes the
    // scene its scene, unless it is already linked into some root list (it
    // then keeps its scene).
    static void AddRootTransform(RuntimeScene& scene, Transform& transform);
    // Unlinks the transform when linked; its scene pointer stays.
    static void RemoveRootTransform(Transform& transform);

    List<Transform>& GetRoots() { return m_Roots; }
    const List<Transform>& GetRoots() const { return m_Roots; }
    bool HasRoots() const { return !m_Roots.empty(); }
    int32_t GetRootCount() const { return int32_t(m_Roots.size_slow()); }
    // The roots in list order (a snapshot to walk while the list changes).
    void GetRootTransforms(std::vector<Transform*>& roots) const;

private:
    int32_t m_Handle;
    std::string m_Path;
    std::string m_Name;
    std::string m_SharedAssetsName;
    UUIDBytes m_GUID;
    int32_t m_BuildIndex;
    int32_t m_LoadingState;
    InstanceID m_LevelManagers[kLevelManagerCount];
    List<Transform> m_Roots;
};
