#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GarbageCollector/BatchDelete.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Player/PlayerTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// A console line printed during the capture starts with the prefix.
bool AnyLineStartsWith(const std::string& prefix)
{
    for (const ConsoleLine& line : LogCapture::Lines())
    {
        if (line.text.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

bool IsLive(InstanceID id)
{
    return FindLiveObject(id) != nullptr;
}

// The player's destroy batch: every object goes to the batch-deletion thread.
void CleanupStepsBatchDelete(Object* const* objects, int32_t count)
{
    std::vector<InstanceID> ids;
    for (int32_t i = 0; i < count; ++i)
        ids.push_back(objects[i]->GetInstanceID());
    BatchDeleteObjects(ids.data(), count);
}

std::atomic<int32_t> s_CleanupStepsBatchDeleted{0};

class EngineStepsTest : public testing::Test
{
protected:
    // The focus gate is the process's: another suite's focus message may
    // have decided it.
    void SetUp() override { ResetApplicationFocusGate(); }
    void TearDown() override
    {
        Seam<EngineServices>() = EngineServices();
        GlobalCallbacks::Get().worldDestroyed.Clear();
        GlobalCallbacks::Get().beforeObjectCleanup.Clear();
        Trace().clear();
    }
};

TEST_F(EngineStepsTest, DestroyWorldTakesHierarchiesAndSparesObjectsMarkedToSurvive)
{
    // The child is made first, so its ID comes before its root's in the list.
    GameObject* child = CreateGameObject("child");
    GameObject* root = CreateGameObject("root");
    child->GetTransform().SetParent(root->GetTransformPtr());
    GameObject* survivor = CreateGameObject("survivor");
    survivor->SetHideFlags(4);
    const InstanceID childID = child->GetInstanceID(), rootID = root->GetInstanceID();
    const InstanceID childTransformID = child->GetTransform().GetInstanceID();
    const InstanceID survivorID = survivor->GetInstanceID();

    GlobalCallbacks::Get().worldDestroyed.Register([] { Record("worldDestroyed"); });
    LogCapture console;
    DestroyWorld();

    EXPECT_FALSE(IsLive(rootID));
    EXPECT_FALSE(IsLive(childID));
    EXPECT_FALSE(IsLive(childTransformID));
    EXPECT_TRUE(IsLive(survivorID));
    EXPECT_EQ((std::vector<std::string>{"worldDestroyed"}), Trace());
    EXPECT_TRUE(AnyLineStartsWith("UnloadTime: "));

    // Nothing left to destroy: the line is printed all the same.
    survivor->SetHideFlags(0);
    std::vector<InstanceID> ids;
    CollectSceneGameObjectIDs(ids);
    EXPECT_EQ(std::vector<InstanceID>{survivorID}, ids);
    DestroyWorld();
    EXPECT_FALSE(IsLive(survivorID));
    console.Clear();
    DestroyWorld();
    EXPECT_TRUE(AnyLineStartsWith("UnloadTime: "));
}

TEST_F(EngineStepsTest, CleanupAllObjectsDestroysGameObjectsFirstThenEverythingWithManagersLast)
{
    GameObject* marked = CreateGameObject("marked");
    marked->SetHideFlags(4);
    GameObject* plain = CreateGameObject("plain");
    const InstanceID markedID = marked->GetInstanceID(), plainID = plain->GetInstanceID();
    static InstanceID s_MarkedID, s_PlainID;
    s_MarkedID = markedID;
    s_PlainID = plainID;
    // Managers in their slots; the clean-up deletes them and empties the slots.
    SetManagerPtrInContext(ManagerContext::kTimeManager,
                           Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPlayerSettings,
                           Object::Produce(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));

    GlobalCallbacks::Get().beforeObjectCleanup.Register([] { Record("before"); });
    // The rules see the unmarked game object in the first pass, the marked
    // one in the second.
    // The engine's own hidden game objects (the renderers' identity
    // transform) are destroyed too; only other objects are recorded.
    Seam<EngineServices>().destroyObjectWithChecks = [](Object* object) {
        if (object->GetHideFlags() != 61)
            Record(object->GetInstanceID() == s_PlainID ? "destroy plain" :
                   object->GetInstanceID() == s_MarkedID ? "destroy marked" : "destroy other");
        GameObject* gameObject = static_cast<GameObject*>(object);
        std::vector<Object*> components;
        for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
            components.push_back(&gameObject->GetComponentAtIndex(i));
        Object::DestroySingleObject(object);
        for (Object* component : components)
            Object::DestroySingleObject(component);
    };

    CleanupAllObjects();

    EXPECT_EQ((std::vector<std::string>{"before", "destroy plain", "destroy marked"}), Trace());
    std::vector<InstanceID> live;
    Object::FindAllDerivedObjectIDs(kClassObject, live, false);
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(nullptr, GetManagerContext().m_Managers[ManagerContext::kTimeManager]);
    EXPECT_EQ(nullptr, GetManagerContext().m_Managers[ManagerContext::kPlayerSettings]);
}

// The scene's hierarchies go to the batch-deletion thread; what the clean-up
// deletes after them (assets, managers) may be what their destructors reach,
// so the thread has deleted them all and stopped before the first of those.
TEST_F(EngineStepsTest, CleanupAllObjectsFinishesTheBatchDeletionBeforeTheOtherObjects)
{
    const GameObjectDestroySeams savedDestroy = Seam<GameObjectDestroySeams>();
    Seam<GameObjectDestroySeams>().destroyObjectBatch = &CleanupStepsBatchDelete;
    s_CleanupStepsBatchDeleted = 0;
    SetBatchDeleteRecordObserver([](uint32_t count) { s_CleanupStepsBatchDeleted += int32_t(count); });
    CreateBatchDeleteObjectsThread();
    GameObject* root = CreateGameObject("root");
    CreateGameObject("child")->GetTransform().SetParent(root->GetTransformPtr());
    // Called once the game objects are destroyed, before the other objects go.
    static bool s_ThreadRan;
    static int32_t s_DeletedBefore;
    s_ThreadRan = true;
    s_DeletedBefore = -1;
    Seam<EngineServices>().cleanupFontFaces = [] {
        s_ThreadRan = IsBatchDeleteObjectsThreadRunning();
        s_DeletedBefore = s_CleanupStepsBatchDeleted;
    };

    CleanupAllObjects();
    ShutdownBatchDeleteObjectsThread();
    SetBatchDeleteRecordObserver(nullptr);
    Seam<GameObjectDestroySeams>() = savedDestroy;

    EXPECT_FALSE(s_ThreadRan) << "the batch thread still ran while the other objects were deleted";
    EXPECT_GE(s_DeletedBefore, 4) << "both game objects and their transforms";
    EXPECT_EQ(s_DeletedBefore, s_CleanupStepsBatchDeleted.load()) << "nothing went to the thread afterwards";
}

TEST_F(EngineStepsTest, CleanupAllObjectsTakesThePersistentManagerBeforeTheObjectMutex)
{
    // A manager loaded from a file is detached from it, which takes the
    // persistent manager's main mutex while the object mutex is held.
    CreatePersistentManager();
    Object* manager = Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault);
    manager->SetIsPersistent(true);
    SetManagerPtrInContext(ManagerContext::kTimeManager, manager);
    LogCapture log;
    CleanupAllObjects();
    EXPECT_EQ(0, log.Count("lock order violated")) << log.Text();
    EXPECT_EQ(nullptr, GetManagerContext().m_Managers[ManagerContext::kTimeManager]);
    CleanupPersistentManager();
}

TEST_F(EngineStepsTest, QuitCancelledByAScriptKeepsThePlayerRunning)
{
    ManagerInContext<PlayerSettings> player(ManagerContext::kPlayerSettings);
    ManagerInContext<InputManager> input(ManagerContext::kInputManager);
    ManagerInContext<BuildSettings> build(ManagerContext::kBuildSettings);
    // A script answers "OnApplicationQuit" by clearing the request.
    Seam<EngineServices>().sendMessageToAllActiveGameObjects = [](const char* message, bool, bool) {
        Record(message);
        GetInputManager().m_QuitRequested = false;
    };
    Seam<EngineServices>().resetCursorState = [] { Record("resetCursor"); };

    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_EQ((std::vector<std::string>{"OnApplicationQuit"}), Trace());

    // Forced, the quit goes through whatever the script does.
    Trace().clear();
    EXPECT_TRUE(PlayerQuit(true));
    EXPECT_EQ((std::vector<std::string>{"OnApplicationQuit", "resetCursor"}), Trace());
}

TEST_F(EngineStepsTest, FocusMessageWaitsForBuildSettingsAndItsGateIsDecidedOnce)
{
    Seam<EngineServices>().sendMessageToAllActiveGameObjects = [](const char* message, bool hasArgument, bool focus) {
        Record(std::string(message) + (hasArgument ? (focus ? " true" : " false") : ""));
    };
    SendOnApplicationFocus(true);
    EXPECT_TRUE(Trace().empty());

    ManagerInContext<BuildSettings> build(ManagerContext::kBuildSettings);
    build->m_Version = "2.6.1f3";
    build->AwakeFromLoad(0);
    SendOnApplicationFocus(true);
    // Newer content later in the run does not reopen the gate.
    build->m_Version = "5.3.2p4";
    build->AwakeFromLoad(0);
    SendOnApplicationFocus(false);
    EXPECT_TRUE(Trace().empty());
}

}

TEST(EngineSteps, RuntimePlatformIsThisPlayers)
{
    EXPECT_EQ(8, GetRuntimePlatform());
}
