// A script component's life as scripts see it: the fixtures of
// LifecycleFixtures.cs record their calls while these tests create, enable,
// disable and destroy behaviours and run frames of the real player loop
// (time on a clock the test drives; the managers and the delayed calls
// reached through the loop's services).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectUtility.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "tests/ScriptApi/ScriptFramesTest.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The lifecycle's call records leave rendering out.
class ScriptLifecycleTest : public ScriptFramesTest
{
protected:
    ScriptLifecycleTest() { m_RecordRender = false; }
};
}

TEST_F(ScriptLifecycleTest, FirstFramesRunAwakeOnEnableThenMainAndStartThenTheUpdates)
{
    MonoBehaviour* behaviour = AddBehaviour("FullLifecycle");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(TakeCalls(), "Awake OnEnable");
    EXPECT_TRUE(behaviour->IsAwakeCalled());
    EXPECT_FALSE(behaviour->IsStartCalled());

    // The frame-start pass of the delayed calls runs Main and Start; no
    // fixed step is due in this short frame.
    Frame(0.005);
    // Main and Start were not run by AddBehaviour itself: the log above held only Awake and
    // OnEnable until this first frame.
    EXPECT_EQ(TakeCalls(), "Main Start Update LateUpdate");
    Frame(0.02);
    // The longer frame makes one fixed step due, and it runs ahead of Update. Main and Start do
    // not come back.
    EXPECT_EQ(TakeCalls(), "FixedUpdate Update LateUpdate");
}

TEST_F(ScriptLifecycleTest, EnableDisableEnableGivesAwakeAndStartOnce)
{
    MonoBehaviour* behaviour = AddBehaviour("FullLifecycle");
    Frame(0.005);
    // Both switches happen between two frames, and OnDisable and OnEnable are called at once, not
    // at the next frame.
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    Frame(0.005);
    // The log is read only here, so the string spans both frames: Awake, Main and Start appear
    // once although OnEnable appears twice.
    EXPECT_EQ(TakeCalls(), "Awake OnEnable Main Start Update LateUpdate OnDisable OnEnable Update LateUpdate");
}

TEST_F(ScriptLifecycleTest, DisablingBeforeTheDelayedStartKeepsStartForTheNextEnable)
{
    MonoBehaviour* behaviour = AddBehaviour("FullLifecycle");
    // No frame has run yet, so Start is still waiting in the delayed calls when the behaviour is
    // switched off.
    behaviour->SetEnabled(false);
    Frame(0.005);
    EXPECT_EQ(TakeCalls(), "Awake OnEnable OnDisable");
    EXPECT_FALSE(behaviour->IsStartCalled());
    behaviour->SetEnabled(true);
    Frame(0.005);
    // Awake is not repeated: it ran when the behaviour was added, and only Main and Start were
    // still owed.
    EXPECT_EQ(TakeCalls(), "OnEnable Main Start Update LateUpdate");
}

TEST_F(ScriptLifecycleTest, ABehaviourDisabledBeforeItsAwakeGetsAwakeOnly)
{
    // As loaded from a file with the switch off: the object's data is read
    // before it is awakened.
    GameObject* go = CreateGameObjectWithComponents("disabled", "Transform", nullptr);
    // Built by hand instead of through AddBehaviour, which would awaken the behaviour before the
    // test could switch it off.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    behaviour->CreateInstanceForClass(ManagedTestClass("FullLifecycle"), nullptr);
    behaviour->SetEnabled(false);
    go->AddComponentInternal(behaviour);
    // Comes last: the instance, the switch and the game object must be in place, as the awakening
    // decides from them which calls to make.
    behaviour->AwakeFromLoad(kDidLoadFromDisk);
    Frame(0.005);
    EXPECT_EQ(TakeCalls(), "Awake");
    // Being in no manager's list is what keeps the frame above from reaching its Update.
    EXPECT_FALSE(behaviour->IsAddedToManager());
}

TEST_F(ScriptLifecycleTest, AScriptWithOnlyStartJoinsNoUpdateListAndStillStarts)
{
    // The sum over the three lists is compared before and after, so joining any one of them would
    // show.
    const size_t before = GetBehaviourManager().CountBehaviours() + GetFixedBehaviourManager().CountBehaviours() +
                          GetLateBehaviourManager().CountBehaviours();
    MonoBehaviour* behaviour = AddBehaviour("OnlyStart");
    EXPECT_EQ(GetBehaviourManager().CountBehaviours() + GetFixedBehaviourManager().CountBehaviours() +
                  GetLateBehaviourManager().CountBehaviours(),
              before);
    Frame(0.005);
    // Start comes from the delayed calls, which do not depend on membership of an update list.
    EXPECT_EQ(TakeCalls(), "Start");
    EXPECT_TRUE(behaviour->IsStartCalled());
}

TEST_F(ScriptLifecycleTest, AnAwakeThatThrowsLeavesTheBehaviourDisabledWithoutOnEnable)
{
    LogCapture log;
    MonoBehaviour* behaviour = AddBehaviour("ThrowingAwake");
    Frame(0.005);
    EXPECT_EQ(TakeCalls(), "Awake");
    // The component itself survives the exception: it stays on its object, switched off, and the
    // frame gives it neither Start nor Update.
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(log.Count("Awake failed on purpose"), 1);
}

TEST_F(ScriptLifecycleTest, DestroyImmediateFromItsOwnOnDestroyLogsOnceWithoutASecondOnDestroy)
{
    LogCapture log;
    MonoBehaviour* behaviour = AddBehaviour("DestroysItselfInOnDestroy");
    // Kept because the pointer is dangling after the destroy; the ID can still be looked up.
    const InstanceID id = behaviour->GetInstanceID();
    DestroyObjectWithChecks(behaviour, kDestroyWithChecks);
    EXPECT_EQ(TakeCalls(), "OnDestroy");
    // The checked destroy refuses a behaviour whose destruction has begun.
    EXPECT_EQ(log.CountMessages("Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                                "OnDisable or OnDestroy."),
              1);
    // The nested call's refusal is the only message, so the outer destroy went through without a
    // complaint of its own.
    EXPECT_EQ(log.Messages().size(), 1u);
    // Refusing the nested destroy does not stop the outer one: the object is gone.
    EXPECT_EQ(FindLiveObject(id), nullptr);

    // Told twice itself, a behaviour refuses with its own error.
    LogCapture again;
    MonoBehaviour* twice = AddBehaviour("FullLifecycle");
    // Called directly, this gives OnDestroy without the OnDisable that DestroyObjectWithChecks
    // brings to an active behaviour. The second call adds only the error.
    twice->WillDestroyGameObject();
    twice->WillDestroyGameObject();
    EXPECT_EQ(TakeCalls(), "Awake OnEnable OnDestroy");
    EXPECT_EQ(again.CountMessages(
                  "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"),
              1);
}

TEST_F(ScriptLifecycleTest, ABehaviourDestroyedInItsAwakeGetsNoFurtherCall)
{
    MonoBehaviour* behaviour = AddBehaviour("DestroysItselfInAwake");
    // The object is already gone when AddBehaviour returns, so there is no pointer to hand back.
    EXPECT_EQ(behaviour, nullptr);
    // Runs a frame to show that no delayed Start or update entry was left behind for the destroyed
    // behaviour.
    Frame(0.005);
    EXPECT_EQ(TakeCalls(), "Awake");
}

TEST_F(ScriptLifecycleTest, DestroyingAnActiveBehaviourDisablesItThenDestroysIt)
{
    MonoBehaviour* behaviour = AddBehaviour("FullLifecycle");
    Frame(0.005);
    // Drops the calls of the set-up and the first frame, so that the next read holds the
    // destruction alone.
    TakeCalls();
    DestroyObjectWithChecks(behaviour, kDestroyWithChecks);
    EXPECT_EQ(TakeCalls(), "OnDisable OnDestroy");
    Frame(0.005);
    // An empty log after another frame shows that the behaviour also left the update lists.
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(ScriptLifecycleTest, AStateMachineBehaviourFromAFileGetsNoCallUnlessShared)
{
    for (const char* className : {"StateRecorder", "SharedStateRecorder"})
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // The flag has to be set before AwakeFromLoad, because persistence is what makes the
        // behaviour count as coming from a file.
        behaviour->SetIsPersistent(true);
        behaviour->CreateInstanceForClass(ManagedTestClass(className), nullptr);
        behaviour->AwakeFromLoad(kDidLoadFromDisk);
        // True for the first class of the loop and false for the second: only the unshared one is
        // dormant.
        EXPECT_EQ(behaviour->IsDormant(), std::string(className) == "StateRecorder");
        Object::DestroySingleObject(behaviour);
    }
    // The log covers both objects and their removal. The single Awake is the shared one's; it gets
    // no OnEnable, and DestroySingleObject adds no call.
    EXPECT_EQ(TakeCalls(), "Awake");

    // A copy made at run time is not persistent: Awake and OnEnable.
    MonoBehaviour* copy = static_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    copy->CreateInstanceForClass(ManagedTestClass("StateRecorder"), nullptr);
    // The class that was dormant above gets its calls here, since the persistent flag was left
    // unset.
    copy->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(TakeCalls(), "Awake OnEnable");
}

TEST_F(ScriptLifecycleTest, ScriptObjectsAreEnabledAtAwakeAndDisabledBeforeTheyAreDestroyed)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    behaviour->CreateInstanceForClass(ManagedTestClass("ScriptObjectRecorder"), nullptr);
    // There is no game object and no frame is run: both calls are made by the awakening itself.
    behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(TakeCalls(), "Awake OnEnable");
    // The checked destroy is what brings OnDisable and OnDestroy.
    DestroyObjectWithChecks(behaviour, kDestroyWithChecks);
    EXPECT_EQ(TakeCalls(), "OnDisable OnDestroy");
}

TEST_F(ScriptLifecycleTest, AnAbstractScriptClassLogsItsKindWarningAndGetsNoInstance)
{
    LogCapture log;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    behaviour->CreateInstanceForClass(ManagedTestClass("AbstractScript"), nullptr);
    // The native behaviour still exists without a managed instance, which is why the test destroys
    // it by hand at the end.
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(log.CountMessages("The class named 'TavixEngine.Tests.AbstractScript' is abstract. The script class "
                                "can't be abstract!"),
              1);
    Object::DestroySingleObject(behaviour);
}

TEST_F(ScriptLifecycleTest, OnGUIWithoutTheGUIModulePrintsItsConsoleText)
{
    // A precondition of the test: with a GUI module present, DoGUI would have no reason to print
    // the text checked below.
    ASSERT_EQ(GetIIMGUI(), nullptr);
    LogCapture log;
    MonoBehaviour* behaviour = AddBehaviour("WithOnGUI");
    EXPECT_FALSE(behaviour->DoGUI(1, 0, 0));
    EXPECT_EQ(log.Count("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is "
                        "stripped.\n"),
              1);
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(ScriptLifecycleTest, ACloneTakesItsSourcesScriptAndIsAwakened)
{
    // One behaviour through its class alone, one through its script asset.
    GameObject* go = nullptr;
    // Passing &go returns the game object that holds the behaviour, so that the second script can
    // join it.
    AddBehaviour("FullLifecycle", &go);
    // The asset is not handed to AddComponent, so it has to exist before the component is added.
    MonoScript* script = CreateMonoScriptForClass(ManagedTestClass("OnlyStart"));
    AddComponent(*go, kClassMonoBehaviour, ManagedTestClass("OnlyStart"));
    TakeCalls();

    GameObject* copy = dynamic_object_cast<GameObject>(CloneObject(go));
    ASSERT_NE(copy, nullptr);
    // The source's calls were taken before cloning, so these are the clone's. OnlyStart records
    // nothing until a frame runs.
    EXPECT_EQ(TakeCalls(), "Awake OnEnable");
    std::vector<std::string> classes;
    for (int32_t i = 0; i < copy->GetComponentCount(); ++i)
    {
        // The cast skips components that are not scripts, so classes lists the scripts in
        // component order.
        if (const MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&copy->GetComponentAtIndex(i)))
        {
            ASSERT_NE(behaviour->GetInstance(), nullptr);
            classes.push_back(behaviour->GetScriptClassName());
        }
    }
    EXPECT_EQ(classes, (std::vector<std::string>{"FullLifecycle", "OnlyStart"}));
    Frame(0.005);
    // Four behaviours run here. The source gives Main Start and then its OnlyStart's Start, the
    // clone gives the same three, and then both FullLifecycle behaviours get Update before either
    // gets LateUpdate.
    EXPECT_EQ(TakeCalls(), "Main Start Start Main Start Start Update Update LateUpdate LateUpdate");
    // Destroyed after the last frame, as behaviours made through the asset are still running until
    // then.
    Object::DestroySingleObject(script);
}

namespace
{
// An audio module that records what script behaviours ask of it.
class RecordingAudio : public IAudio
{
public:
    void SetPause(bool) override {}
    void* CreateScriptAudioFilter(void*) override
    {
        Add("create");
        return &m_Filter;
    }
    // Handles are told apart by address. A caller that passed the filter where the DSP belongs, or
    // the reverse, would be recorded as "wrong dsp" or "wrong filter".
    void* GetScriptAudioFilterDSP(void* filter) override { return filter == &m_Filter ? &m_DSP : nullptr; }
    void SetScriptAudioFilterBypass(void* dsp, bool bypass) override
    {
        Add(dsp == &m_DSP ? (bypass ? "bypass" : "play") : "wrong dsp");
    }
    void ReleaseScriptAudioFilter(void* filter) override { Add(filter == &m_Filter ? "release" : "wrong filter"); }

    std::string calls;

private:
    // Joins with single spaces and no leading one, so the record compares the same way as the
    // string from TakeCalls.
    void Add(const char* call) { calls += calls.empty() ? call : std::string(" ") + call; }
    int m_Filter = 0;
    int m_DSP = 0;
};
}

TEST_F(ScriptLifecycleTest, AnAudioReadingScriptsFilterIsBypassedWhileDisabledAndReleasedWhenDestroyed)
{
    RecordingAudio audio;
    SetIAudio(&audio);
    // A script that does not read audio: it must add nothing to the record.
    AddBehaviour("FullLifecycle");
    MonoBehaviour* reader = AddBehaviour("AudioReader");
    reader->SetEnabled(false);
    reader->SetEnabled(true);
    DestroyObjectWithChecks(reader, kDestroyWithChecks);
    // The module is a local of this test, so the pointer is cleared before it goes out of scope,
    // but only after the destroy, whose release must still reach it.
    SetIAudio(nullptr);
    // Adding the script gives "create play", disabling it "bypass", enabling it "play" and
    // destroying it "bypass release". The filter is created once and kept through the disabled
    // time.
    EXPECT_EQ(audio.calls, "create play bypass play bypass release");

    // Without the module there is no filter.
    MonoBehaviour* alone = AddBehaviour("AudioReader");
    EXPECT_EQ(alone->GetOrCreateAudioFilterDSP(), nullptr);
}

TEST_F(ScriptLifecycleTest, TheDerivedUpdateRunsEveryFrame)
{
    AddBehaviour("DerivedUpdate");
    Frame(0.005);
    Frame(0.005);
    // Two frames in one string: the derived class's Update is the one called, and the LateUpdate
    // inherited from the base runs beside it.
    EXPECT_EQ(TakeCalls(), "DerivedUpdate BaseLateUpdate DerivedUpdate BaseLateUpdate");
}

TEST_F(ScriptLifecycleTest, SupportedMessagesFollowTheScriptsMessageMethods)
{
    MonoBehaviour* handlers = AddBehaviour("MessageHandlers");
    // OnCollisionEnter2D (256) and OnTriggerStay (512).
    EXPECT_EQ(handlers->GetSupportedMessages(), 256u | 512u);
    // Methods such as Awake and Update are not messages of this mask, so a script with only those
    // reports 0.
    EXPECT_EQ(AddBehaviour("FullLifecycle")->GetSupportedMessages(), 0u);
}

namespace
{
// "scripts.assets" in a folder of its own: the script of the class at path
// ID 1 and, at path ID 2, a script object of it without game object; loaded
// through a persistent manager made for the test.
class ScriptObjectFileTest : public ScriptLifecycleTest
{
protected:
    void SetUp() override
    {
        ScriptLifecycleTest::SetUp();
        // The process ID keeps test processes running side by side out of each other's folder.
        m_Folder = testing::TempDir() + "scriptobjects" + std::to_string(getpid());
        std::filesystem::create_directories(m_Folder);
        CreatePersistentManager();
    }
    void TearDown() override
    {
        // The manager goes before the files it loaded from are removed. Its clean-up also empties
        // the basic conversions, which ManagedTest::SetUp puts back for the C# tests.
        CleanupPersistentManager();
        std::error_code ignored;
        // With an error code, a failed removal does not throw out of the tear-down.
        std::filesystem::remove_all(m_Folder, ignored);
        ScriptLifecycleTest::TearDown();
    }

    // Writes the file for the class and loads its script object.
    MonoBehaviour* Load(const char* className)
    {
        MonoScript* script = static_cast<MonoScript*>(
            Object::Produce(kClassMonoScript, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        script->Init("", className, "TavixEngine.Tests", "TavixEngine.Tests.dll", false);
        // Only a model for the type tree: its own values are not written, the hand-laid bytes
        // below are.
        Object* behaviour = Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        SerializedFileWriter writer;
        TypeTree tree(kMemTypeTree);
        GenerateTypeTree(*behaviour, tree, 0);
        writer.AddType(kClassMonoBehaviour, &tree);
        writer.AddObject(1, *script);
        // No game object (file ID 0, path ID 0), enabled, m_Script = this
        // file's path ID 1, empty name.
        uint8_t bytes[32] = {};
        // The game object reference takes bytes 0 to 11 (4 for the file ID, 8 for the path ID), so
        // the enabled flag is byte 12, padded to 16. The script's file ID fills 16 to 19 and its
        // path ID starts at 20, low byte first. The name's length, 28 to 31, ends the 32 bytes.
        bytes[12] = 1;
        bytes[20] = 1;
        // The script reference names file 0, path ID 1, the same target as m_Script in the bytes
        // and the ID the script was added under. The three have to agree.
        writer.AddObject(2, kClassMonoBehaviour, int16_t(kClassMonoBehaviour), bytes, sizeof(bytes),
                         writer.AddScriptReference(0, 1));
        // With both objects gone, what Load returns can only come from the file. Destroying the
        // script before WriteToFile relies on AddObject having already taken its data.
        Object::DestroySingleObject(behaviour);
        Object::DestroySingleObject(script);
        const std::string path = m_Folder + "/" + className + ".assets";
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        // The manager is asked for the short name, such as "StateRecorder.assets", and the remap
        // leads it to the file in the temporary folder.
        GetPersistentManager().SetPathRemap(std::string(className) + ".assets", path);
        // Only path ID 2 is asked for, so the script at path ID 1 is reached through the
        // behaviour's reference. A failed load gives null, which the tests check for.
        return dynamic_object_cast<MonoBehaviour>(InstanceIDToObject(
            GetPersistentManager().LookupInstanceID(std::string(className) + ".assets", 2)));
    }

private:
    std::string m_Folder;
};
}

TEST_F(ScriptObjectFileTest, AStateMachineBehaviourLoadedFromAFileGetsNoCall)
{
    MonoBehaviour* loaded = Load("StateRecorder");
    ASSERT_NE(loaded, nullptr);
    // Being dormant holds back the calls, not the managed instance.
    ASSERT_NE(loaded->GetInstance(), nullptr);
    // Set by the load itself here, where the hand-made behaviours needed SetIsPersistent.
    EXPECT_TRUE(loaded->IsPersistent());
    EXPECT_TRUE(loaded->IsDormant());
    Frame(0.005);
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(ScriptObjectFileTest, AScriptObjectLoadedFromAFileBeforeItsScriptGetsItsInstanceAwakeAndOnEnable)
{
    LogCapture log;
    MonoBehaviour* loaded = Load("ScriptObjectRecorder");
    ASSERT_NE(loaded, nullptr);
    // The test never names the script to the loaded object: the name is found through the
    // reference to path ID 1.
    EXPECT_EQ(loaded->GetScriptFullClassName(), "TavixEngine.Tests.ScriptObjectRecorder");
    // No frame is run: both calls come while the object loads.
    EXPECT_EQ(TakeCalls(), "Awake OnEnable");
    // An empty log also shows that the hand-laid bytes were read without a complaint; the log's
    // text is printed if not.
    EXPECT_TRUE(log.Messages().empty()) << log.Text();
}
