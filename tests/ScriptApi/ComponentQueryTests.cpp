// Component queries by managed type over small hierarchies of game objects
// whose script components are the classes of QueryFixtures.cs.
#include "tests/ScriptApi/ScriptFramesTest.h"

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Builds parent and child objects, each with a Transform and usually one script, and queries them
// through the same entry points that scripts use. Make sets up the hierarchy, TypeOf turns a
// fixture class name into the managed type a request takes, and Count runs a recursive array query
// and returns its length. Tests that need a single result or a list fill in the request
// themselves.
class ComponentQueryTest : public ScriptFramesTest
{
protected:
    // The active argument is the object's own flag only: an object made active below an inactive
    // parent is still inactive in the hierarchy. Passing null as script leaves just the Transform.
    static GameObject* Make(const char* name, GameObject* parent, bool active, const char* script = "PlainScript")
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        if (parent != nullptr)
            go->GetTransform().SetParent(&parent->GetTransform());
        if (script != nullptr)
            AddComponent(*go, kClassMonoBehaviour, ManagedTestClass(script));
        go->SetActive(active);
        return go;
    }

    static ScriptingSystemType* TypeOf(const char* className)
    {
        return ScriptingClassGetSystemType(ManagedTestClass(className));
    }

    // upwards is 0 for a search through the children and 1 for one through the parents.
    static int32_t Count(GameObject* go, const char* className, bool includeInactive, int32_t upwards)
    {
        GetComponentsRequest request;
        request.gameObject = go;
        request.type = TypeOf(className);
        request.recursive = true;
        request.includeInactive = includeInactive;
        request.searchUpwards = upwards;
        return ScriptingArrayLength(ScriptingObjectAsArray(GetComponentsFromScript(request)));
    }
};
}

TEST_F(ComponentQueryTest, AnInactiveChildHidesItsSubtreeFromADownwardSearch)
{
    GameObject* root = Make("root", nullptr, true);
    GameObject* hidden = Make("hidden", root, false);
    Make("underHidden", hidden, true);
    Make("visible", root, true);
    // All four objects carry a PlainScript. Without inactive ones, root and visible match;
    // underHidden is active itself but is cut off together with hidden, giving 2. Including
    // inactive ones gives 4.
    EXPECT_EQ(Count(root, "PlainScript", false, 0), 2);
    EXPECT_EQ(Count(root, "PlainScript", true, 0), 4);
    // The searched game object itself gets no activity test.
    EXPECT_EQ(Count(hidden, "PlainScript", false, 0), 2);
}

TEST_F(ComponentQueryTest, AnUpwardSearchSkipsInactiveAncestorsAndGoesOn)
{
    GameObject* root = Make("root", nullptr, true);
    GameObject* middle = Make("middle", root, false);
    GameObject* leaf = Make("leaf", middle, true);
    // Only root counts. The leaf's own flag is on, but middle above it is off, so leaf is inactive
    // in the hierarchy and gets no exemption as the starting object. Including inactive ones gives
    // leaf, middle and root.
    EXPECT_EQ(Count(leaf, "PlainScript", false, 1), 1);
    EXPECT_EQ(Count(leaf, "PlainScript", true, 1), 3);

    GetComponentsRequest request;
    request.gameObject = leaf;
    request.type = TypeOf("PlainScript");
    request.recursive = true;
    // With onlyOne the result is the component itself and not an array. includeInactive keeps its
    // default here.
    request.onlyOne = true;
    request.searchUpwards = 1;
    ScriptingObject* found = GetComponentsFromScript(request);
    ASSERT_NE(found, nullptr);
    // The match has to be root's component, which shows that the search passes over leaf and
    // middle instead of stopping at the first inactive object.
    EXPECT_EQ(static_cast<Component*>(ScriptingObjectGetCachedPtr(found))->GetGameObjectPtr(), root);
}

TEST_F(ComponentQueryTest, AnInterfaceFindsTheScriptsImplementingIt)
{
    GameObject* go = Make("go", nullptr, true, "PingableScript");
    AddComponent(*go, kClassMonoBehaviour, ManagedTestClass("PlainScript"));
    // The object has two scripts, and only PingableScript implements the interface.
    EXPECT_EQ(Count(go, "IPingable", false, 0), 1);
    // A script class finds its subclasses' components too; an engine class its own.
    EXPECT_EQ(Count(go, "PlainScript", false, 0), 1);
    ScriptingObject* transform = GetComponentFastPathFromScript(
        *go, ScriptingClassGetSystemType(GetScriptingManager().ClassIDToScriptingClass(kClassTransform)));
    // Wrappers are compared by the native object they point to, so this checks that the very
    // Transform of go was found.
    EXPECT_EQ(ScriptingObjectGetCachedPtr(transform), go->GetTransformPtr());
}

TEST_F(ComponentQueryTest, ByNameTransformGivesTheTransformAScriptsFullNameItsComponentAndEmptyNull)
{
    GameObject* go = Make("go", nullptr, true, "PingableScript");
    EXPECT_EQ(ScriptingObjectGetCachedPtr(GetComponentByNameFromScript(*go, "Transform")), go->GetTransformPtr());
    // Without a script asset of that name, the namespace-qualified name of
    // the game object's script components.
    ScriptingObject* script = GetComponentByNameFromScript(*go, "TavixEngine.Tests.PingableScript");
    // An ASSERT, because the next line reads the class of the object and could not do so on null.
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(script), ManagedTestClass("PingableScript"));
    EXPECT_EQ(GetComponentByNameFromScript(*go, ""), nullptr);
    // An unknown name is an ordinary miss that returns null.
    EXPECT_EQ(GetComponentByNameFromScript(*go, "NoSuchClass"), nullptr);
}

TEST_F(ComponentQueryTest, FillingAListClearsTheItemsPastTheMatchesAndKeepsTheListsElementClass)
{
    GameObject* go = Make("go", nullptr, true, "PlainScript");
    AddComponent(*go, kClassMonoBehaviour, ManagedTestClass("PingableScript"));
    ScriptingInvocation make(ManagedTestClass("QueryLists"), "NewComponentList");
    make.Arguments().AddInt(8);
    ScriptingObject* list = make.Invoke();

    GetComponentsRequest request;
    request.gameObject = go;
    // Every component derives from this class, so the request matches the Transform and both
    // scripts: 3 items.
    request.type = ScriptingClassGetSystemType(GetCoreScriptingClasses().component);
    request.resultList = list;
    // With a result list set, the matches go into the list and the return value is null.
    EXPECT_EQ(GetComponentsFromScript(request), nullptr);
    ScriptingInvocation capacity(ManagedTestClass("QueryLists"), "Capacity");
    capacity.Arguments().AddObject(list);
    ScriptingException* exception = nullptr;
    // The capacity is still 8, so the 3 matches were written into the room the list already had.
    EXPECT_EQ(capacity.InvokeReturningInt(&exception), 8);
    const ScriptingListItems items = GetScriptingListItems(list);
    EXPECT_EQ(items.count, 3);
    // Slots 3 to 7 lie past the list's count but inside its item array. A reference left there
    // would keep its object alive unseen by the list's users.
    for (int32_t i = 3; i < 8; ++i)
        EXPECT_EQ(ScriptingArrayGetObjectElement(items.items, i), nullptr);

    // An untyped request into a List<IPingable> without room: the new item
    // array is an IPingable[], so a non-component IPingable can be added.
    ScriptingInvocation makePingables(ManagedTestClass("QueryLists"), "NewPingableList");
    ScriptingObject* pingables = makePingables.Invoke();
    // The request is reused with only the type and the list changed; the game object stays the
    // same, and its PingableScript is the one match.
    request.type = TypeOf("IPingable");
    request.resultList = pingables;
    GetComponentsFromScript(request);
    EXPECT_EQ(GetScriptingListItems(pingables).count, 1);
    ScriptingInvocation add(ManagedTestClass("QueryLists"), "AddValue");
    add.Arguments().AddObject(pingables);
    // The found component plus the added value make 2. .NET checks the element type on each store
    // into a reference array, so an item array of a component type would make this add throw.
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(add.Invoke())), "added 2");
}
