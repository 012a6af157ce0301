#pragma once
// LoadSceneOperation: loads one scene in the background and activates it.
//
// On the preload thread: the preload list of the scene's shared-assets file
// (its PreloadData, local identifier 1), the shared-assets file itself, then
// the scene file's objects under a fresh block of instance IDs (global game
// managers stored in a scene file are skipped). Assets read meanwhile are
// integrated by the main thread through the load queues; the scene's own
// objects go into the awake queue.
//
// On the main thread: the queues drain within the frame budget; one step
// after they first ran dry the scene activates (unless scene activation is
// held back):
// - single (0, 3) and first scene (2): the previous world is destroyed
//   except the objects kept across scene loads, the scene's objects are
//   registered and awakened, the engine tidies up and every active game
//   object gets "OnLevelWasLoaded" with the scene's build index;
// - additive (1, 5): registration and awakening only; other scenes stay.
//
// Failure: when the scene file cannot be opened (missing, unreadable,
// unsupported version) nothing is activated, the previous scene stays, the
// scene record is removed, and the operation ends done with HasFailed set
// and the reason in GetErrorMessage (progress 1.0).
//
// Threads: see LoadOperation. The scene record belongs to the runtime scene
// manager (main thread); the preload thread reads only the file names
// copied at construction.

#include <string>

#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/PersistentManager/AwakeQueue.h"

class RuntimeScene;

class LoadSceneOperation : public LoadOperation
{
public:
    // The scene record (with its shared-assets name and build index), the
    // scene file to load ("level1"), the load mode and whether the whole
    // queue must complete in the next frame.
    LoadSceneOperation(RuntimeScene& scene, const std::string& scenePath, int32_t loadingMode,
                       bool mustCompleteNextFrame);
    // A scene still loading is removed from the scene manager.
    ~LoadSceneOperation() override;

    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation.load(std::memory_order_relaxed); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow, std::memory_order_relaxed); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    void Perform() override;
    bool IntegrateTimeSliced(int32_t timeBudgetMs) override;
    void IntegrateMainThread() override;

    // Null once the operation has finished.
    RuntimeScene* GetScene() const { return m_Scene; }
    int32_t GetLoadingMode() const { return m_LoadingMode; }
    const std::string& GetScenePath() const { return m_ScenePath; }

private:
    bool ReadPreloadList(InstanceIDList& preloadList);
    // The scene record while it is still listed, else null.
    RuntimeScene* FindScene() const;
    void ActivateScene(RuntimeScene& scene);
    // Deletes what was read for a scene that will never be activated.
    void DiscardQueuedObjects();
    void ActivateSingle(RuntimeScene& scene);
    void SendLevelWasLoaded();

    RuntimeScene* m_Scene;
    int32_t m_SceneHandle;
    std::string m_ScenePath;
    // Copied from the scene at construction: the preload thread reads them.
    std::string m_SharedAssetsPath;
    int32_t m_BuildIndex;
    AwakeQueue m_AwakeQueue;
    int32_t m_LoadingMode;
    std::atomic<bool> m_AllowSceneActivation{true};
    bool m_ActivationDelayed = false;
    bool m_MustCompleteNextFrame;
};

// Fills the scene manager's loading entries (create, queue, wait for and
// release the scene load operation). Main thread, at start-up.
void InstallSceneLoading();
void UninstallSceneLoading();
