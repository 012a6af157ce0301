// The seams engine start-up fills with their owners' functions, tested
// through those owners: the application messages reach active game objects,
// the pause restarts the time manager's frame timing, the colour space comes
// from the player settings, destroyed hierarchies go to batch deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GarbageCollector/BatchDelete.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Player/EngineSeams.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Player/PlayerTestSupport.h"

namespace
{
// A component that hears the application messages; one that cancels a quit
// the way a script can (clearing the input manager's request).
class ApplicationListener : public Component
{
    // Class ID 7 ties this type to its message handlers, to the Object::Produce call in
    // MakeListener, to the component query and to the registration callbacks. A new ID has to be
    // changed in all of these together.
    DECLARE_OBJECT_CLASS(ApplicationListener, Component, ClassID(7))
public:
    ApplicationListener(int32_t label, int32_t mode) : Component(label, mode) {}

    static void InitializeClass()
    {
        // The flags follow what the handlers read: OnQuit ignores its message data and registers
        // with 0, while OnFocus calls GetBool and so registers with kMessageBoolParameter.
        GameObject::RegisterMessageHandler(ClassID(7), kApplicationQuit, &OnQuit, 0);
        GameObject::RegisterMessageHandler(ClassID(7), kApplicationFocus, &OnFocus, kMessageBoolParameter);
    }
    // Records before it looks at cancelsQuit, so a cancelling listener still leaves its "quit" in
    // the trace. Clearing the flag needs an input manager in its context slot.
    static void OnQuit(void* receiver, int32_t, MessageData&)
    {
        Record(std::string(static_cast<ApplicationListener*>(receiver)->GetName()) + " quit");
        if (static_cast<ApplicationListener*>(receiver)->cancelsQuit)
            GetInputManager().m_QuitRequested = false;
    }
    static void OnFocus(void* receiver, int32_t, MessageData& data)
    {
        Record(std::string(static_cast<ApplicationListener*>(receiver)->GetName()) + " focus " +
               (data.GetBool() ? "true" : "false"));
    }

    // Set by the test after creation, because MakeListener produces the component through its
    // class ID and passes no extra arguments.
    bool cancelsQuit = false;
};

// Builds a game object with one listener. The component is attached before AwakeFromLoad, and
// deactivation comes last, so active and inactive listeners go through the same set-up and differ
// in nothing but their active state.
GameObject* MakeListener(const char* name, bool active)
{
    GameObject* go = CreateGameObject(name);
    ApplicationListener* listener = static_cast<ApplicationListener*>(
        Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault));
    go->AddComponentInternal(listener);
    listener->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (!active)
        go->SetActive(false);
    return go;
}

// The time FakeClock reports, moved by hand. It outlives a test, so whoever uses it sets a start
// value first.
double s_Now = 0.0;
double FakeClock()
{
    return s_Now;
}

// The trace, the focus gate and the seams belong to the process, not to the fixture, so SetUp puts
// them into a known state before each test. Managers held as locals of a test body are already
// gone when TearDown runs.
class EngineSeamsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Trace().clear();
        ResetApplicationFocusGate();
        InstallEngineSeams();
    }
    void TearDown() override
    {
        // The seams come out first, so the kept objects are destroyed without them.
        UninstallEngineSeams();
        for (InstanceID id : m_Made)
            DestroyObjectWithChecks(FindLiveObject(id));
    }
    // Remembers the instance ID rather than the pointer, since TearDown looks the object up again.
    // Returns its argument so that it can wrap a MakeListener call.
    GameObject* Keep(GameObject* go)
    {
        m_Made.push_back(go->GetInstanceID());
        return go;
    }
    std::vector<InstanceID> m_Made;
};
}

IMPLEMENT_OBJECT_CLASS(ApplicationListener, false)

void RegisterEngineSeamsTestClasses()
{
    // Has to run before MakeListener, which can produce class ID 7 only once the type is
    // registered.
    AddClassRegistrationCallbacks(ClassID(7), &ApplicationListener::RegisterClass, &ApplicationListener::InitializeClass,
                                  nullptr, nullptr);
}

TEST_F(EngineSeamsTest, QuitAndFocusReachEveryActiveGameObjectAndAScriptMayCancelTheQuit)
{
    ManagerInContext<PlayerSettings> player(ManagerContext::kPlayerSettings);
    ManagerInContext<InputManager> input(ManagerContext::kInputManager);
    ManagerInContext<BuildSettings> build(ManagerContext::kBuildSettings);
    // The version decides whether focus messages pass, and that decision is taken once, so it is
    // set and awakened before the first SendOnApplicationFocus.
    build->m_Version = "5.3.2p4";
    build->AwakeFromLoad(0);
    Keep(MakeListener("Active", true));
    Keep(MakeListener("Inactive", false));

    SendOnApplicationFocus(false);
    EXPECT_EQ((std::vector<std::string>{"Active focus false"}), Trace());

    Trace().clear();
    EXPECT_TRUE(PlayerQuit(false));
    EXPECT_EQ((std::vector<std::string>{"Active quit"}), Trace());

    // Made only now, so that the quit above meets no listener that cancels. One listener clearing
    // the request is enough for an unforced PlayerQuit to return false, although "Active" lets it
    // stand.
    static_cast<ApplicationListener*>(Keep(MakeListener("Cancelling", true))->QueryComponentExactClassID(ClassID(7)))
        ->cancelsQuit = true;
    EXPECT_FALSE(PlayerQuit(false));
}

TEST_F(EngineSeamsTest, PauseRestartsTheTimeManagersFrameTiming)
{
    ManagerInContext<BuildSettings> build(ManagerContext::kBuildSettings);
    ManagerInContext<TimeManager> time(ManagerContext::kTimeManager);
    SetTimeSinceStartupSource(&FakeClock);
    // Updates fall at 1.0, 1.5 and 1.75, so the last delta is 1.75 - 1.5 = 0.25.
    s_Now = 1.0;
    time->ResetTime(true);
    time->Update();
    s_Now += 0.5;
    time->Update();
    s_Now += 0.25;
    time->Update();
    EXPECT_NEAR(0.25, time->GetDeltaTime(), 1e-5);

    SetPlayerPause(kPlayerPaused);
    // The clock goes from 1.75 to 4.75. Without the restart made by the pause, this update would
    // measure from before it and see a step of about 3 seconds.
    s_Now += 3.0;
    time->Update();
    // The long pause is not a frame: the first step after it is the nominal one.
    EXPECT_NEAR(0.02, time->GetDeltaTime(), 1e-5);
    // The pause state and the clock source are shared by the process, so both are put back for
    // later tests.
    SetPlayerPause(kPlayerRunning);
    SetTimeSinceStartupSource(nullptr);
}

namespace
{
// A screen manager that writes down its cursor calls.
class CursorRecordingScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 64; }
    int32_t GetHeight() const override { return 32; }
    // Recording the argument as well as the call lets the trace show that locking is forbidden
    // before the cursor is unlocked.
    void SetLockCursor(bool lock) override { Record(lock ? "lock cursor" : "unlock cursor"); }
    void SetAllowCursorLock(bool allow) override { Record(allow ? "allow cursor lock" : "forbid cursor lock"); }
};
}

TEST_F(EngineSeamsTest, AShellPauseReleasesTheCursorLock)
{
    ManagerInContext<BuildSettings> build(ManagerContext::kBuildSettings);
    // The factory has to be in place before InitScreenManager, which gets its screen manager from
    // it.
    SetScreenManagerFactory([]() -> ScreenManager* { return TAVIX_NEW(CursorRecordingScreen, kMemManager)(); });
    InitScreenManager();
    SetPlayerPause(kPlayerPaused);
    EXPECT_TRUE(Trace().empty()) << "a script's pause keeps the cursor";
    SetPlayerPause(kPlayerPausedByShell);
    EXPECT_EQ((std::vector<std::string>{"forbid cursor lock", "unlock cursor"}), Trace());
    SetPlayerPause(kPlayerRunning);
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
}

TEST_F(EngineSeamsTest, ActiveColorSpaceFollowsThePlayerSettings)
{
    // Without player settings the answer is -1. They are added after the seams were installed, so
    // the next check also shows that the settings are looked up at the time of the call.
    EXPECT_EQ(-1, GetActiveColorSpace());
    ManagerInContext<PlayerSettings> player(ManagerContext::kPlayerSettings);
    EXPECT_EQ(player->GetDesiredColorSpace(), GetActiveColorSpace());
}

TEST_F(EngineSeamsTest, DestroyedHierarchiesGoToBatchDeletion)
{
    // An assertion that ends the test, so no batch thread is started when the seam is empty.
    ASSERT_NE(nullptr, Seam<GameObjectDestroySeams>().destroyObjectBatch);
    CreateBatchDeleteObjectsThread();
    GameObject* root = CreateGameObject("Root");
    GameObject* child = CreateGameObject("Child");
    child->GetTransform().SetParent(&root->GetTransform());
    // Taken while the objects live, as the pointers may not be used after the destroy. Destroying
    // the root alone has to take the child and both transforms along.
    const InstanceID ids[] = {root->GetInstanceID(), child->GetInstanceID(),
                              root->GetTransform().GetInstanceID(), child->GetTransform().GetInstanceID()};
    DestroyObjectWithChecks(root);
    // Checked before the thread is stopped: the IDs must stop resolving as soon as the destroy
    // returns, whenever the memory is freed.
    for (InstanceID id : ids)
        EXPECT_EQ(nullptr, FindLiveObject(id)) << id;
    // Deleted on the batch thread by the time it stops.
    ShutdownBatchDeleteObjectsThread();
}
