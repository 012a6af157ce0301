// Object operations of the managed API built on the wrappers: destroying,
// creating script objects, adding components by managed type, finding.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectUtility.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// Gives each test the same start: the IDs alive beforehand are noted, and whatever is alive beyond
// them afterwards is destroyed. Tests can therefore leave game objects, scripts and script objects
// behind, even when a fatal assertion ends them early.
class ScriptObjectTest : public testing::Test
{
protected:
    void SetUp() override { m_Before = LiveInstanceIDs(); }
    void TearDown() override { DestroyObjectsCreatedSince(m_Before); }

    // Without a parent the new object stays a root. The parent link goes through the transforms,
    // which is why a Transform is part of every object made here.
    GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        if (parent != nullptr)
            go->GetTransform().SetParent(&parent->GetTransform());
        return go;
    }
    // The component is a MonoBehaviour whatever the script, and the managed class passed along
    // decides which script it runs. The static cast relies on the class ID asked for.
    static MonoBehaviour* AddScript(GameObject& go, const char* className)
    {
        return static_cast<MonoBehaviour*>(AddComponent(go, kClassMonoBehaviour, TestClass(className)));
    }
    // Goes from the managed instance to its engine object through the pointer cached in the
    // wrapper. The cast checks the engine type, so callers can test the result against null.
    static MonoBehaviour* NativeOf(ScriptingObject* instance)
    {
        return dynamic_object_cast<MonoBehaviour>(ScriptingObjectGetCachedPtr(instance));
    }

private:
    std::vector<InstanceID> m_Before;
};

// Calls a static managed method with either no argument or one string. A null argument adds
// nothing, so the method looked up must then take no parameters. A managed exception fails the
// test but does not end it, and the result is still returned.
ScriptingObject* InvokeUtilityStatic(ScriptingClass* klass, const char* method, const char* argument = nullptr)
{
    ScriptingInvocation invocation(klass, method);
    if (argument != nullptr)
        invocation.Arguments().AddString(argument);
    ScriptingException* exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    EXPECT_EQ(exception, nullptr) << ScriptingClassGetName(klass) << "." << method;
    return result;
}

// Compares references, not contents. That is enough because an engine object has a single wrapper,
// so asking for the wrapper again gives the same pointer the array holds.
bool Contains(ScriptingArray* array, ScriptingObject* wrapper)
{
    for (int32_t i = 0; i < ScriptingArrayLength(array); ++i)
    {
        if (ScriptingArrayGetObjectElement(array, i) == wrapper)
            return true;
    }
    return false;
}
}

TEST_F(ScriptObjectTest, DestroyWithoutDelayDisablesBehavioursTwoLevelsDeepFirst)
{
    // Destroying from script queues a call even with a delay of zero, so the test needs a manager
    // of its own in the context before the first destroy.
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(
        Object::Produce(kClassDelayedCallManager, kInstanceIDNone, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child", root);
    GameObject* grandchild = MakeGameObject("Grandchild", child);
    // Two scripts on the same object show that disabling does not stop at the first behaviour
    // found.
    MonoBehaviour* own[2] = {AddScript(*root, "Recorder"), AddScript(*root, "Recorder")};
    MonoBehaviour* childs = AddScript(*child, "Recorder");
    MonoBehaviour* grandchilds = AddScript(*grandchild, "Recorder");
    // Kept as a number because the pointer must not be used once the queued destroy has run.
    const InstanceID rootID = root->GetInstanceID();

    DestroyObjectFromScript(rootID, 0.0f);
    // Disabled now; destroyed only when the queued call runs.
    EXPECT_FALSE(own[0]->GetEnabled());
    EXPECT_FALSE(own[1]->GetEnabled());
    // Disabling reaches the object itself and its direct children. The grandchild's script is one
    // level further down and stays enabled until the real destruction.
    EXPECT_FALSE(childs->GetEnabled());
    EXPECT_TRUE(grandchilds->GetEnabled());
    // The object can still be looked up by ID, which shows that the call only queued the
    // destruction.
    EXPECT_NE(FindLiveObject(rootID), nullptr);

    // A delay keeps the behaviours enabled.
    GameObject* later = MakeGameObject("Later");
    MonoBehaviour* laterScript = AddScript(*later, "Recorder");
    // Only the delay differs from the first call, so it alone decides whether the behaviours are
    // disabled at once.
    DestroyObjectFromScript(later->GetInstanceID(), 5.0f);
    EXPECT_TRUE(laterScript->GetEnabled());

    // Clearing the manager runs pending destroys.
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
    // The manager is taken out of the context before it is destroyed, so the context is not left
    // pointing at a deleted object.
    Object::DestroySingleObject(calls);
    // Looked up by ID, since the pointer is dangling by now.
    EXPECT_EQ(FindLiveObject(rootID), nullptr);
}

// Creation by name goes through the script assets, not straight to the managed classes. Each of
// the three refusals stops at a different point: no script of that name, a script whose class is
// of the wrong kind, and a script without a class.
TEST_F(ScriptObjectTest, ScriptObjectsByNameNeedAScriptOfAScriptableObjectClass)
{
    CreateMonoScriptForClass(TestClass("Asset"));
    CreateMonoScriptForClass(TestClass("Recorder"));
    // Starts as a valid script and is then renamed to a class that the assembly does not have.
    // Rebuilding looks the class up again and finds none, so the script exists by name but has no
    // class behind it.
    MonoScript* unresolved = CreateMonoScriptForClass(TestClass("Plain"));
    unresolved->Init("", "Vanished", "TavixTests", "TavixTests.dll", false);
    unresolved->RebuildClass();

    LogCapture log;
    EXPECT_EQ(CreateScriptableObjectByName("Missing"), nullptr);
    EXPECT_EQ(CreateScriptableObjectByName("Recorder"), nullptr);
    EXPECT_EQ(CreateScriptableObjectByName("Vanished"), nullptr);
    // The whole list is compared, so each refusal must log exactly one message, in the order of
    // the calls.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "Instance of Missing couldn't be created because there is no script with that name.",
                  "Instance of Recorder couldn't be created. The the script class needs to derive from "
                  "ScriptableObject.",
                  "Instance of Vanished couldn't be created. All script needs to successfully compile first!"}));
    // Cleared so that the check at the end of the test covers only the successful creations.
    log.Clear();

    ScriptingObject* asset = CreateScriptableObjectByName("Asset");
    ASSERT_NE(asset, nullptr);
    MonoBehaviour* native = NativeOf(asset);
    ASSERT_NE(native, nullptr);
    // A script object is the same engine class as a script component. What sets it apart is that
    // it has no game object, and its script kind says so.
    EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(native->GetScriptType(), kScriptKindScriptableObject);
    EXPECT_EQ(native->GetScriptClassName(), "Asset");
    // Made by name from script code too, with no warning.
    ScriptingObject* fromScript = InvokeUtilityStatic(TestClass("Asset"), "MakeByName", "Asset");
    // The managed method receives the name as its one string argument and comes back into the same
    // creation by name, so it also depends on the script made for Asset above.
    EXPECT_NE(NativeOf(fromScript), nullptr);
    EXPECT_TRUE(log.Messages().empty()) << log.Text();
}

// Covers the ways to a script object that need no script asset: a managed type, the generic call
// and plain "new". Unlike creation by name, no script is registered first.
TEST_F(ScriptObjectTest, ScriptObjectsFromTypesAndFromNew)
{
    LogCapture log;
    ScriptingObject* fromType = CreateScriptableObjectFromType(ScriptingClassGetSystemType(TestClass("Asset")), true);
    ASSERT_NE(NativeOf(fromType), nullptr);
    // The generic method takes no argument. The class is read from the native object, which shows
    // that the type parameter reached the engine side.
    EXPECT_EQ(NativeOf(InvokeUtilityStatic(TestClass("Asset"), "MakeGeneric"))->GetClass(), TestClass("Asset"));
    // A missing type gives null without a message, as the empty log below confirms.
    EXPECT_EQ(CreateScriptableObjectFromType(nullptr, true), nullptr);
    EXPECT_TRUE(log.Messages().empty()) << log.Text();

    // A class that cannot have instances leaves no object behind, only the
    // warning of its kind.
    const size_t live = LiveInstanceIDs().size();
    EXPECT_EQ(CreateScriptableObjectFromType(ScriptingClassGetSystemType(TestClass("Plain")), true), nullptr);
    // The count of live objects is unchanged, so a native object made before the class was refused
    // has not been left behind.
    EXPECT_EQ(LiveInstanceIDs().size(), live);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"The class named 'TavixTests.Plain' is not derived from "
                                                       "MonoBehaviour or ScriptableObject!"});
    log.Clear();

    // "new" warns (namespace, dot, class; the class alone without one) and
    // still yields a usable object.
    ScriptingObject* made = InvokeUtilityStatic(TestClass("Asset"), "MakeWithNew");
    // This class is in the empty namespace, so its message must begin with the bare class name and
    // have no leading dot.
    ScriptingObject* global = InvokeUtilityStatic(TestClass("GlobalAsset", ""), "MakeWithNew");
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"TavixTests.Asset must be instantiated using the ScriptableObject.CreateInstance "
                                        "method instead of new Asset.",
                                        "GlobalAsset must be instantiated using the ScriptableObject.CreateInstance "
                                        "method instead of new GlobalAsset."}));
    // Each instance made with "new" must be linked in both directions: the native object knows its
    // instance, and the instance carries the native object's pointer and ID.
    for (ScriptingObject* instance : {made, global})
    {
        MonoBehaviour* native = NativeOf(instance);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetInstance(), instance);
        EXPECT_EQ(ScriptingObjectGetInstanceID(instance), native->GetInstanceID());
    }
}

// The second argument of the search picks the mode: 1 searches the scene and 0 searches
// everything. Both searches run over the same objects, so the differences below come from the mode
// alone.
TEST_F(ScriptObjectTest, FindInSceneModeSkipsInactiveComponentsButKeepsScriptObjects)
{
    GameObject* active = MakeGameObject("Active");
    MonoBehaviour* activeScript = AddScript(*active, "Recorder");
    GameObject* inactive = MakeGameObject("Inactive");
    MonoBehaviour* inactiveScript = AddScript(*inactive, "Recorder");
    // The script was added while the object was still active, so it has an instance that a search
    // could return.
    inactive->SetActive(false);
    ScriptingObject* asset = CreateScriptableObjectFromType(ScriptingClassGetSystemType(TestClass("Asset")), true);
    GameObject* hidden = MakeGameObject("Hidden");
    // With this value the object is left out even of the wider search in mode 0, as checked below.
    hidden->SetHideFlags(4);

    ScriptingSystemType* objectType = ScriptingClassGetSystemType(TestClass("Object", "TavixEngine"));
    ScriptingArray* scene = FindObjectsOfTypeFromScript(objectType, 1);
    ScriptingArray* all = FindObjectsOfTypeFromScript(objectType, 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(Contains(scene, GetOrCreateScriptingWrapper(active)));
    EXPECT_TRUE(Contains(scene, activeScript->GetInstance()));
    // A script object belongs to no game object and so cannot be inactive. It must not be dropped
    // along with the inactive components.
    EXPECT_TRUE(Contains(scene, asset));
    EXPECT_FALSE(Contains(scene, GetOrCreateScriptingWrapper(inactive)));
    EXPECT_FALSE(Contains(scene, inactiveScript->GetInstance()));
    // The filter applies to engine components as well as scripts, so the inactive object's
    // Transform is missing too.
    EXPECT_FALSE(Contains(scene, GetOrCreateScriptingWrapper(&inactive->GetTransform())));
    EXPECT_TRUE(Contains(all, inactiveScript->GetInstance()));
    EXPECT_TRUE(Contains(all, GetOrCreateScriptingWrapper(inactive)));
    EXPECT_FALSE(Contains(all, GetOrCreateScriptingWrapper(hidden)));

    // The wrapper's class decides: script objects only, ascending IDs.
    CreateScriptableObjectFromType(ScriptingClassGetSystemType(TestClass("DerivedAsset")), true);
    // A search for a base class also returns instances of derived classes, so the DerivedAsset
    // made just above counts as a second result.
    ScriptingArray* assets = FindObjectsOfTypeFromScript(ScriptingClassGetSystemType(TestClass("Asset")), 1);
    ASSERT_EQ(ScriptingArrayLength(assets), 2);
    // Objects made at run time get ever lower negative IDs, so ascending order puts the newest
    // first. With -10 for the older and -12 for the newer object, the array is -12, -10 and the
    // older one is at index 1.
    EXPECT_EQ(ScriptingArrayGetObjectElement(assets, 1), asset);  // older: higher (negative) ID

    // A valid type without any matches gives an empty array. Null is kept for types the search
    // refuses, so callers can tell the two apart.
    ScriptingArray* none = FindObjectsOfTypeFromScript(ScriptingClassGetSystemType(TestClass("TextAsset", "TavixEngine")), 1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ScriptingArrayLength(none), 0);
}

TEST_F(ScriptObjectTest, FindRefusesTypesOutsideTheEngine)
{
    LogCapture log;
    // A null type and a type unrelated to the engine's Object are both refused with null, but with
    // separate messages. The second message names the class without its namespace.
    EXPECT_EQ(FindObjectsOfTypeFromScript(nullptr, 1), nullptr);
    EXPECT_EQ(FindObjectsOfTypeFromScript(ScriptingClassGetSystemType(TestClass("Plain")), 0), nullptr);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "FindAllObjectsOfType: Invalid Type",
                  "FindAllObjectsOfType: The type has to be derived from TavixEngine.Object. Type is Plain."}));
}

// A script component refers to its class through a script asset. When none exists for the class,
// adding the component makes one and registers it, so later searches by class or by name find it.
TEST_F(ScriptObjectTest, AddingAScriptWithoutAssetMakesOneLaterSearchesFind)
{
    // A reference to the manager's own set, so the entry made by adding the component shows up
    // here without fetching the set again.
    MonoScriptSet& scripts = GetScriptingManager().GetScripts();
    ScriptingClass* klass = TestClass("Recorder");
    // The test means something only if no script for this class is registered yet. An earlier test
    // makes one for Recorder, so this also depends on the cleanup after each test.
    ASSERT_EQ(scripts.FindByClass(klass), nullptr);
    GameObject* go = MakeGameObject("Host");
    ScriptingObject* added = AddComponentFromScript(*go, ScriptingClassGetSystemType(klass));
    ASSERT_NE(added, nullptr);
    // The managed class of the result is the script class itself, not a general behaviour class.
    EXPECT_EQ(ScriptingObjectGetClass(added), klass);

    MonoScript* script = scripts.FindByClass(klass);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(scripts.FindByClassName("Recorder"), script);
    // The namespace and assembly name were passed by nobody here, so the new asset must have taken
    // them from the managed class.
    EXPECT_EQ(script->GetNameSpace(), "TavixTests");
    EXPECT_EQ(script->GetAssemblyName(), "TavixTests.dll");
    // The component refers to its script by instance ID, not by pointer.
    EXPECT_EQ(NativeOf(added)->GetScriptReference(), script->GetInstanceID());
    // A second component of the class reuses the asset.
    AddComponentFromScript(*go, ScriptingClassGetSystemType(klass));
    EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(),
                            [&](const MonoScriptRef& ref) { return ref.instanceID == script->GetInstanceID(); }),
              1);

    // Engine types by name; unknown ones warn.
    LogCapture log;
    EXPECT_NE(AddComponentFromScript(*go, ScriptingClassGetSystemType(TestClass("Camera", "TavixEngine"))), nullptr);
    // Plain is neither a script class nor a class the engine knows by name, so both ways of adding
    // it fail and the warning quotes the bare class name.
    EXPECT_EQ(AddComponentFromScript(*go, ScriptingClassGetSystemType(TestClass("Plain"))), nullptr);
    // A null type gets a warning of its own, since there is no class name to quote.
    EXPECT_EQ(AddComponentFromScript(*go, nullptr), nullptr);
    // A refusal's reason is logged for the game object.
    EXPECT_EQ(AddComponentFromScript(*go, ScriptingClassGetSystemType(TestClass("Transform", "TavixEngine"))), nullptr);
    // Three messages for four calls: the Camera was added without one. The last names the game
    // object, Host, which already got its Transform when it was made.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"AddComponent asking for \"Plain\" which is not a Tavix "
                                                        "engine type.",
                                                        "AddComponent asking for invalid type",
                                                        "Can't add component 'Transform' to Host because such a "
                                                        "component is already added to the game object!"}));
}
