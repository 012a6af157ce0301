// The natives of TavixEngine.AsyncOperation, SceneManager and Scene, called
// as the managed side calls them (the C# tests of the managed side call them
// through the script API, SceneTestCalls.cpp): scenes by handle, refused
// loads, an operation's state through its holder, and the finaliser's
// release, which waits for the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/SceneBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "Runtime/Preload/AsyncOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Calls the scene and async-operation natives directly and checks what they return or write back.
// The fixture empties the process-wide scene manager before and after each test, so scene counts
// start from zero. The operation tests pair a fake native operation with a managed holder; the
// test owns one reference and the holder another. Destroying the holder detaches it at once, but
// its reference is given back only when the release pass runs on the main thread.
class RecordedOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return done; }
    float GetProgress() const override { return 0.25f; }
    int32_t GetPriority() const override { return priority; }
    void SetPriority(int32_t value) override { priority = value; }
    bool GetAllowSceneActivation() const override { return allowActivation; }
    void SetAllowSceneActivation(bool value) override { allowActivation = value; }
    bool done = false;
    int32_t priority = 7;
    bool allowActivation = true;
};

// A managed holder of the operation, as the engine makes one (no constructor);
// the holder owns a reference of its own.
ScriptingObject* HolderOf(AsyncOperation* operation)
{
    ScriptingObject* holder = ScriptingObjectNew(GetCoreScriptingClasses().asyncOperation);
    // A new operation already carries one reference, which stays with the test, so this brings the
    // count to 2. Whoever clears the handle has to give this one back.
    operation->Retain();
    ScriptingObjectSetNativeHandle(holder, operation);
    return holder;
}

// A null managed string becomes the text "(null)", so a missing name can be compared as text and
// stays distinct from an empty one.
std::string SceneBindingText(ScriptingString* string)
{
    return string != nullptr ? ScriptingStringToUTF8(string) : std::string("(null)");
}

void RemoveAllScenes()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    scenes->UnloadAllScenes();
    // Removes whatever unloading left in the list. Index 0 is taken each time because the list
    // shrinks under the loop.
    while (scenes->GetSceneCount() > 0)
        scenes->RemoveScene(scenes->GetSceneAt(0));
}
}

// The scene manager is the process's: every test starts and ends without
// scenes.
class SceneBindings : public testing::Test
{
protected:
    void SetUp() override { RemoveAllScenes(); }
    void TearDown() override { RemoveAllScenes(); }
};

TEST_F(SceneBindings, ScenesAreFoundByHandle)
{
    // Starts at -1 so that the 0 expected below shows the native wrote the handle even without an
    // active scene.
    ScriptingScene active = {-1};
    SceneManagement_SceneManager_INTERNAL_CALL_GetActiveScene(&active);
    EXPECT_EQ(active.handle, 0);
    EXPECT_EQ(SceneBindingText(SceneManagement_Scene_GetNameInternal(0)), "(null)");
    EXPECT_EQ(SceneManagement_Scene_GetBuildIndexInternal(0), -1);

    RuntimeScene* scene = GetRuntimeSceneManager()->CreateAndActivateScene();
    scene->SetName("Menu");
    SceneManagement_SceneManager_INTERNAL_CALL_GetActiveScene(&active);
    EXPECT_EQ(active.handle, scene->GetHandle());
    EXPECT_EQ(SceneBindingText(SceneManagement_Scene_GetNameInternal(active.handle)), "Menu");
    EXPECT_EQ(SceneManagement_Scene_GetBuildIndexInternal(active.handle), -1);
}

TEST_F(SceneBindings, ScenesOutsideTheBuildAreNotLoaded)
{
    LogCapture log;
    EXPECT_EQ(SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(ScriptingStringNew("Nowhere"), -1, false, true),
              nullptr);
    EXPECT_EQ(log.Count("Scene 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings"),
              1);
    log.Clear();
    // Without a name, the indices 0, 3 and -2 each give null and, unlike the named load above, log
    // nothing.
    for (int32_t index : {0, 3, -2})
        EXPECT_EQ(SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(nullptr, index, true, true), nullptr);
    EXPECT_EQ(log.Count("couldn't be loaded"), 0);
    EXPECT_EQ(GetRuntimeSceneManager()->GetSceneCount(), 0);
}

TEST_F(SceneBindings, AnOperationIsReadAndSetThroughItsHolder)
{
    RecordedOperation* operation = new RecordedOperation;
    ScriptingObject* holder = HolderOf(operation);
    EXPECT_FALSE(AsyncOperation_get_isDone(holder));
    operation->done = true;
    EXPECT_TRUE(AsyncOperation_get_isDone(holder));
    EXPECT_EQ(AsyncOperation_get_progress(holder), 0.25f);
    AsyncOperation_set_allowSceneActivation(holder, false);
    EXPECT_FALSE(AsyncOperation_get_allowSceneActivation(holder));

    LogCapture log;
    AsyncOperation_set_priority(holder, 3);
    EXPECT_EQ(AsyncOperation_get_priority(holder), 3);
    // A negative value is reported once and stored as 0; the earlier 3 is not kept.
    AsyncOperation_set_priority(holder, -5);
    EXPECT_EQ(log.CountMessages("Priority can't be set to negative value"), 1);
    EXPECT_EQ(AsyncOperation_get_priority(holder), 0);

    // The handle is cleared before the two releases, the holder's and the test's, so that the
    // holder never points at a deleted operation.
    ScriptingObjectSetNativeHandle(holder, nullptr);
    operation->Release();
    operation->Release();
}

TEST_F(SceneBindings, AFinalisedHolderReleasesItsOperationOnTheMainThread)
{
    RecordedOperation* operation = new RecordedOperation;
    ScriptingObject* holder = HolderOf(operation);
    ASSERT_EQ(operation->GetRefCount(), 2);
    std::thread finaliser([holder] { AsyncOperation_InternalDestroy(holder); });
    finaliser.join();
    EXPECT_EQ(ScriptingObjectGetNativeHandle(holder), nullptr);
    EXPECT_EQ(operation->GetRefCount(), 2) << "released only on the main thread";
    // The handle is already null, so this second call must queue nothing: the pass below takes the
    // count from 2 to 1, not to 0.
    AsyncOperation_InternalDestroy(holder);
    ReleaseAsyncOperationsFinalizedByScripts();
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release();
}
