/*
 * Creates, changes and destroys live engine objects and compares the outcome with exact component
 * lists, error strings and log text. The fixture remembers the instance IDs of what a test creates
 * and destroys the survivors in TearDown, so a test may destroy its objects itself. Refusals are
 * read from an error string when a component is added or queried for removal, and from captured
 * log text when objects are destroyed or created from class names. Two tests replace the
 * destroyObjectBatch seam to see which objects are handed over for destruction and in what order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "BehaviourTestSupport.h"
#include "HierarchyTestSupport.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GameObject/TagManager.h"

namespace
{
typedef std::vector<std::string> Strings;

class GameObjectUtilityTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // IDs are resolved at this point, so an object the test already destroyed comes back as
        // null instead of a dangling pointer. The skip flag lets an object go even if something
        // depends on it.
        for (InstanceID id : m_Owned)
            DestroyObjectWithChecks(FindLiveObject(id), kDestroySkipDependencyCheck);
        // Reset after the loop, so objects left over from a test, such as Keeper, still pass
        // through that test's replacement. A replacement must therefore not refer to locals of the
        // test body, which are gone by now.
        Seam<GameObjectDestroySeams>().destroyObjectBatch = nullptr;
    }

    GameObject* Own(GameObject* go)
    {
        m_Owned.push_back(go->GetInstanceID());
        return go;
    }
    // The object gets one component, named by first. The trailing nullptr in the call ends the
    // variadic name list and must stay last.
    GameObject* Create(const char* name, const char* first = "Transform")
    {
        return Own(CreateGameObjectWithComponents(name, first, nullptr));
    }
    // The child is registered with the fixture in its own right, so it is cleaned up even when a
    // test detaches it from its parent.
    GameObject* Child(const char* name, GameObject& parent)
    {
        GameObject* go = Create(name);
        go->GetTransform().SetParent(&parent.GetTransform());
        return go;
    }

    // Names follow the container's order and repeat for repeated components, so a comparison
    // checks order and duplicates as well as presence.
    static Strings ClassNames(const GameObject& go)
    {
        Strings names;
        for (const GameObject::ComponentPair& pair : go.GetComponentContainer())
            names.push_back(Object::ClassIDToString(pair.first));
        return names;
    }

    // IDs rather than pointers, because tests destroy some of these objects before TearDown runs.
    std::vector<InstanceID> m_Owned;
};

// Takes an ID so that it can be asked after the object is gone; read the ID while the pointer is
// still valid.
bool Alive(InstanceID id)
{
    return FindLiveObject(id) != nullptr;
}

TEST_F(GameObjectUtilityTest, CreationAddsNamedComponentsToAnActiveGameObject)
{
    // A name qualified with its namespace and a bare one both resolve: "TavixEngine.Camera" shows
    // up as plain "Camera" in the list.
    GameObject* go = Own(CreateGameObjectWithComponents("Cam", "Transform", "TavixEngine.Camera", "GUILayer", nullptr));
    EXPECT_STREQ("Cam", go->GetName());
    EXPECT_TRUE(go->IsActive());
    EXPECT_EQ((Strings{"Transform", "Camera", "GUILayer"}), ClassNames(*go));

    // The second argument makes the object inactive and the third sets the hide flags, which must
    // reach the components too: the transform reports the same 1.
    GameObject* hidden = Own(CreateGameObjectWithFlags("Hidden", false, 1, "Transform", nullptr));
    EXPECT_FALSE(hidden->IsActive());
    EXPECT_EQ(1, hidden->GetHideFlags());
    EXPECT_EQ(1, hidden->GetTransform().GetHideFlags());

    // Unknown and non-component names are logged; the rest are added.
    LogCapture log;
    GameObject* partial = Own(CreateGameObjectWithComponents("P", "Transform", "Nope", "Material", "Light", nullptr));
    const std::string text = log.Stop();
    EXPECT_NE(std::string::npos, text.find("Can't add component because class 'Nope' doesn't exist!"));
    EXPECT_NE(std::string::npos, text.find("Can't add component because 'Material' is not derived from Component."));
    EXPECT_EQ((Strings{"Transform", "Light"}), ClassNames(*partial));
}

TEST_F(GameObjectUtilityTest, RequiredComponentsAreAddedFirst)
{
    // FlareLayer needs a Camera, which needs a Transform.
    GameObject* go = Own(CreateGameObjectWithComponents("Empty", nullptr));
    // Starting with no components at all makes the whole requirement chain visible: asking for
    // FlareLayer alone has to end in Transform, Camera, FlareLayer.
    ASSERT_EQ(0, go->GetComponentCount());
    // Filled beforehand to show that a successful add empties the error string rather than leaving
    // old text in it.
    std::string error = "stale";
    Component* flare = AddComponent(*go, kClassFlareLayer, nullptr, &error);
    ASSERT_NE(nullptr, flare);
    EXPECT_EQ(kClassFlareLayer, flare->GetClassID());
    EXPECT_EQ("", error);
    EXPECT_EQ((Strings{"Transform", "Camera", "FlareLayer"}), ClassNames(*go));
    // A behaviour added to an active game object is awake and enabled.
    EXPECT_TRUE(static_cast<Behaviour*>(go->QueryComponent(kClassCamera))->GetEnabled());

    // Present requirements are not added again; several audio sources are allowed.
    EXPECT_NE(nullptr, AddComponent(*go, kClassGUILayer));
    EXPECT_NE(nullptr, AddComponent(*go, kClassAudioSource));
    EXPECT_NE(nullptr, AddComponent(*go, kClassAudioSource));
    EXPECT_EQ((Strings{"Transform", "Camera", "FlareLayer", "GUILayer", "AudioSource", "AudioSource"}),
              ClassNames(*go));
}

TEST_F(GameObjectUtilityTest, RefusedAddsLeaveTheGameObjectUnchanged)
{
    // One refused add. The optional prepare step brings the game object into the state that causes
    // the refusal, and message is compared in full.
    struct Case
    {
        const char* what;
        ClassID classID;
        std::function<void(GameObject&)> prepare;
        const char* message;
    };
    // The messages contain the name G, so the game object made in the loop must keep that name.
    // For the abstract requirement the text offers concrete types, since the required one can't be
    // created on the caller's behalf.
    const Case cases[] = {
        {"second camera", kClassCamera, [](GameObject& go) { AddComponent(go, kClassCamera); },
         "Can't add component 'Camera' to G because such a component is already added to the game object!"},
        {"conflict", kClassRigidbody, [](GameObject& go) { AddComponent(go, kClassBoxCollider2D); },
         "Can't add component 'Rigidbody' to G because it conflicts with the existing 'BoxCollider2D' derived component!"},
        {"abstract", kClassRenderer, nullptr,
         "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from 'Renderer' instead."},
        {"not a component", kClassMaterial, nullptr, "Can't add component because 'Material' is not derived from Component."},
        {"abstract requirement", ClassID(169), nullptr,
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'G' first."},
        {"second transform", kClassTransform, nullptr,
         "Can't add component 'Transform' to G because such a component is already added to the game object!"},
    };
    for (const Case& c : cases)
    {
        // A fresh object per case keeps the components added by one prepare step from causing the
        // refusal expected in another.
        GameObject* go = Create("G");
        // A nullptr entry in the table becomes an empty std::function, which tests false; calling
        // it would throw.
        if (c.prepare)
            c.prepare(*go);
        // Taken after prepare, so what that step added belongs to the state that must survive. In
        // the second camera case the list already holds one Camera and must still hold just that
        // one afterwards.
        const Strings before = ClassNames(*go);
        std::string error;
        EXPECT_EQ(nullptr, AddComponent(*go, c.classID, nullptr, &error)) << c.what;
        EXPECT_EQ(c.message, error) << c.what;
        EXPECT_EQ(before, ClassNames(*go)) << c.what;
    }

    // The single add has its own transform check; a game object being
    // destroyed takes nothing.
    GameObject* go = Create("G");
    std::string error;
    // The wording differs from the table's second transform case, which goes through AddComponent;
    // the two texts tell the checks apart.
    EXPECT_EQ(nullptr, AddSingleComponent(*go, kClassTransform, nullptr, &error));
    EXPECT_EQ("Can't add a Transform component because one is already added.", error);
    // Marks the game object as being destroyed while leaving it in memory, so the next add can be
    // tried on it.
    go->WillDestroyGameObject();
    EXPECT_EQ(nullptr, AddComponent(*go, kClassLight, nullptr, &error));
    EXPECT_EQ("Can't add component to object that is being destroyed.", error);
    EXPECT_EQ(1, go->GetComponentCount());
    // The object is already marked, so the test completes its destruction here instead of leaving
    // that to TearDown.
    DestroyHierarchy(go);
}

TEST_F(GameObjectUtilityTest, ComponentsOthersRequireAreOnlyRemovedWhenForced)
{
    GameObject* go = Own(CreateGameObjectWithComponents("Cam", "Transform", "Camera", "GUILayer", nullptr));
    Component* camera = go->QueryComponent(kClassCamera);
    std::string error;
    // GUILayer needs the Camera, so asking first gives the reason as text. The unforced destroy
    // below logs the same reason.
    EXPECT_FALSE(CanRemoveComponent(*camera, &error));
    EXPECT_EQ("Can't remove Camera because GUILayer depends on it", error);

    {
        LogCapture log;
        DestroyObjectWithChecks(camera);
        // The transform is refused with a different message, which points the caller to destroying
        // the game object instead.
        DestroyObjectWithChecks(&go->GetTransform());
        const std::string text = log.Stop();
        EXPECT_NE(std::string::npos, text.find("Can't remove Camera because GUILayer depends on it"));
        EXPECT_NE(std::string::npos,
                  text.find("Can't destroy Transform component of 'Cam'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed."));
    }
    EXPECT_EQ((Strings{"Transform", "Camera", "GUILayer"}), ClassNames(*go));

    // Read before the forced destroy, after which camera is dangling.
    const InstanceID cameraID = camera->GetInstanceID();
    // With the flag the dependency no longer counts: Camera goes and GUILayer stays behind without
    // it.
    DestroyObjectWithChecks(camera, kDestroySkipDependencyCheck);
    EXPECT_FALSE(Alive(cameraID));
    EXPECT_EQ((Strings{"Transform", "GUILayer"}), ClassNames(*go));

    // A component nobody needs goes without force, and leaves its managers.
    TestBehaviour* b = static_cast<TestBehaviour*>(AddComponent(*go, ClassID(10)));
    ASSERT_NE(nullptr, b);
    // Establishes that the behaviour is linked for updates before it is destroyed.
    EXPECT_TRUE(b->updateNode.IsInList());
    // error still holds the Camera message from above, so the empty string below shows that a
    // positive answer clears it.
    EXPECT_TRUE(CanRemoveComponent(*b, &error));
    EXPECT_EQ("", error);
    DestroyObjectWithChecks(b);
    EXPECT_EQ((Strings{"Transform", "GUILayer"}), ClassNames(*go));
}

TEST_F(GameObjectUtilityTest, DestroyRefusals)
{
    GameObject* go = Create("G");
    Component* light = AddComponent(*go, kClassLight);
    Object* bundle = Object::Produce(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault);
    {
        LogCapture log;
        // The switch takes no object and covers components and game objects alike, so it must be
        // turned off again before the later destroys in this test.
        SetDisableImmediateDestruction(true);
        DestroyObjectWithChecks(light);
        DestroyObjectWithChecks(go);
        SetDisableImmediateDestruction(false);
        // Refused although the switch is off again: an asset bundle is turned away because of its
        // class.
        DestroyObjectWithChecks(bundle);
        const std::string text = log.Stop();
        EXPECT_NE(std::string::npos, text.find("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."));
        EXPECT_NE(std::string::npos, text.find("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."));
        EXPECT_NE(std::string::npos, text.find("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle."));
    }
    // Transform and Light, so neither refused call took anything away.
    EXPECT_EQ(2, go->GetComponentCount());
    EXPECT_TRUE(Alive(bundle->GetInstanceID()));
    // The bundle is not registered with the fixture, so the test frees it, using the direct call
    // because the checked one has just refused it.
    Object::DestroySingleObject(bundle);

    // Destroying from inside the destruction of the same game object.
    TestBehaviour* b = static_cast<TestBehaviour*>(AddComponent(*go, ClassID(10)));
    // Lives outside the callback because the callback runs during DestroyObjectWithChecks(go)
    // below and its result is checked afterwards.
    std::string logged;
    // Destroying go deactivates its components first. From inside that step the callback tries to
    // destroy the light on the same object, which must be refused with a log line while the outer
    // destruction still completes.
    b->onDeactivate = [light, &logged](TestBehaviour&) {
        LogCapture log;
        DestroyObjectWithChecks(light);
        logged = log.Stop();
    };
    const InstanceID goID = go->GetInstanceID();
    DestroyObjectWithChecks(go);
    EXPECT_FALSE(Alive(goID));
    EXPECT_NE(std::string::npos, logged.find("Cannot destroy Component while GameObject is being activated or deactivated."));
}

TEST_F(GameObjectUtilityTest, HierarchyIsDestroyedChildrenFirstComponentsBeforeTheirGameObject)
{
    GameObject* root = Create("Root");
    GameObject* a = Child("A", *root);
    GameObject* leaf = Child("Leaf", *a);
    GameObject* b = Child("B", *root);
    AddComponent(*a, kClassLight);
    GameObject* keeper = Create("Keeper");
    // Puts Root below an object that survives, so the last check can show that the destroyed child
    // was also unlinked from its parent.
    root->GetTransform().SetParent(&keeper->GetTransform());

    // Static, so the lambda can use it without a capture and it still exists when TearDown
    // destroys Keeper through the same replacement.
    static Strings s_Order;
    s_Order.clear();
    // The names are collected in a loop of their own before anything is destroyed: a component's
    // label needs its game object, which is in the same batch. The second loop then does the real
    // destruction, which the replacement has taken over.
    Seam<GameObjectDestroySeams>().destroyObjectBatch = [](Object* const* objects, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
        {
            // The cast gives null for a component, whose owner is then reached through its game
            // object pointer.
            const GameObject* owner = dynamic_object_cast<GameObject>(objects[i]);
            if (owner == nullptr)
                owner = static_cast<Component*>(objects[i])->GetGameObjectPtr();
            s_Order.push_back(std::string(owner->GetName()) + ":" + objects[i]->GetClassName());
        }
        for (int32_t i = 0; i < count; ++i)
            Object::DestroySingleObject(objects[i]);
    };
    const InstanceID ids[] = {root->GetInstanceID(), a->GetInstanceID(), leaf->GetInstanceID(), b->GetInstanceID()};
    DestroyObjectWithChecks(root);

    // Root has the children A, which holds Leaf, and B. Going depth first, Leaf precedes A, then B
    // follows, and Root is last. Within one object the components keep their container order,
    // hence Transform before Light, and the game object closes its group.
    EXPECT_EQ((Strings{"Leaf:Transform", "Leaf:GameObject", "A:Transform", "A:Light", "A:GameObject",
                       "B:Transform", "B:GameObject", "Root:Transform", "Root:GameObject"}),
              s_Order);
    for (InstanceID id : ids)
        EXPECT_FALSE(Alive(id));
    EXPECT_EQ(0, keeper->GetTransform().GetChildrenCount());
}

TEST_F(GameObjectUtilityTest, HierarchyReachingAGameObjectTwiceDestroysEveryObjectOnce)
{
    // A prefab may keep two transforms on one game object; here each sits
    // under another branch of the hierarchy being destroyed.
    GameObject* root = Create("Root");
    GameObject* left = Child("Left", *root);
    GameObject* right = Child("Right", *root);
    GameObject* twice = Child("Twice", *left);
    // AddComponent refuses a second transform, so this one is built by hand. The component entry,
    // the parent pointer and the parent's child list are set separately and must agree, otherwise
    // the walk would not reach Twice through Right as well as through Left.
    Transform* second = static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    twice->AppendComponentEntry(second);
    second->SetParentInternal(&right->GetTransform());
    right->GetTransform().GetChildrenInternal().push_back(second);

    static std::vector<Object*> s_Batch;
    s_Batch.clear();
    Seam<GameObjectDestroySeams>().destroyObjectBatch = [](Object* const* objects, int32_t count) {
        // Copies the pointers before the objects are destroyed. assign replaces the previous
        // content, so finding nine entries also shows that they arrived in a single batch.
        s_Batch.assign(objects, objects + count);
        for (int32_t i = 0; i < count; ++i)
            Object::DestroySingleObject(objects[i]);
    };
    const InstanceID ids[] = {root->GetInstanceID(), twice->GetInstanceID(), second->GetInstanceID()};
    DestroyObjectWithChecks(root);

    // Root, Left, Right and Twice with their transforms, and the second one.
    EXPECT_EQ(9u, s_Batch.size());
    // Sorting brings equal pointers together, so adjacent_find returning the end proves there is
    // no duplicate. The objects are gone by now; the pointers are compared but not dereferenced.
    std::sort(s_Batch.begin(), s_Batch.end());
    EXPECT_EQ(s_Batch.end(), std::adjacent_find(s_Batch.begin(), s_Batch.end()));
    for (InstanceID id : ids)
        EXPECT_FALSE(Alive(id));
}

// The destruction starts inside the child's own deactivation: SetActive(false) calls onDeactivate,
// which destroys the root above it. The child can't be destroyed halfway through, so it has to
// leave the hierarchy and live on while the root goes.
TEST_F(GameObjectUtilityTest, ChildBeingDeactivatedIsDetachedAndKept)
{
    GameObject* root = Create("Root");
    GameObject* child = Child("Child", *root);
    TestBehaviour* b = static_cast<TestBehaviour*>(AddComponent(*child, ClassID(10)));
    const InstanceID rootID = root->GetInstanceID();
    std::string logged;
    // While the child deactivates, the root is destroyed.
    b->onDeactivate = [rootID, &logged](TestBehaviour& self) {
        self.onDeactivate = nullptr;
        LogCapture log;
        DestroyObjectWithChecks(FindLiveObject(rootID));
        logged = log.Stop();
    };
    child->SetActive(false);

    EXPECT_FALSE(Alive(rootID));
    // Fatal on failure, because the checks that follow dereference child.
    ASSERT_TRUE(Alive(child->GetInstanceID()));
    EXPECT_EQ(nullptr, child->GetTransform().GetParent());
    // The refused destruction must not leave the child marked, or it would count as being
    // destroyed for good.
    EXPECT_FALSE(child->IsDestroying());
    EXPECT_NE(std::string::npos, logged.find("Cannot destroy GameObject while it is being activated or deactivated."));
}

TEST_F(GameObjectUtilityTest, SearchesAndWalks)
{
    GameObject* root = Create("Root");
    GameObject* mid = Child("Mid", *root);
    GameObject* leaf = Child("Leaf", *mid);
    AddComponent(*root, kClassLight);
    AddComponent(*leaf, kClassLight);
    AddComponent(*leaf, kClassAudioSource);

    std::vector<Component*> found;
    // Base classes match too: the Light on Root and the Light and AudioSource on Leaf are all
    // behaviours, which makes three.
    CollectComponentsInChildren(*root, 0, kClassBehaviour, found);
    EXPECT_EQ(3u, found.size());
    // Switching off Mid also makes Leaf inactive in the hierarchy, so just Root's Light remains.
    // With kCollectIncludeInactive both lights are found again.
    mid->SetActive(false);
    found.clear();
    CollectComponentsInChildren(*root, 0, kClassBehaviour, found);
    EXPECT_EQ(1u, found.size());
    found.clear();
    CollectComponentsInChildren(*root, kCollectIncludeInactive, kClassLight, found);
    EXPECT_EQ(2u, found.size());
    mid->SetActive(true);

    // The search begins at the object itself: Leaf finds its own Light, while Mid has none and
    // gets Root's.
    EXPECT_EQ(leaf->QueryComponent(kClassLight), leaf->QueryComponentInParentsExactClassID(kClassLight));
    EXPECT_EQ(root->QueryComponent(kClassLight), mid->QueryComponentInParentsExactClassID(kClassLight));
    EXPECT_EQ(nullptr, mid->QueryComponentInParentsExactClassID(kClassCamera));
    // With several matches the first in container order wins. Leaf's Light was added before its
    // AudioSource, so asking for a behaviour gives the Light, and the narrower audio class gives
    // the AudioSource.
    EXPECT_EQ(leaf->QueryComponent(kClassLight), FindComponentOfClassOrScript(*leaf, kClassBehaviour, nullptr));
    EXPECT_EQ(leaf->QueryComponent(kClassAudioSource), FindComponentOfClassOrScript(*leaf, kClassAudioBehaviour, nullptr));

    EXPECT_EQ("Root/Mid/Leaf", GetHierarchyPath(leaf));
    EXPECT_EQ("Root/Mid/Leaf", GetHierarchyPath(leaf->QueryComponent(kClassLight)));
    EXPECT_EQ("Scene hierarchy path \"Root/Mid\"", GetHierarchyPathDescription(mid));
    Object* material = Object::Produce(kClassMaterial, 0, kMemBaseObject, kCreateObjectDefault);
    // A material is neither a game object nor a component, so it has no place in the hierarchy and
    // the path is empty.
    EXPECT_EQ("", GetHierarchyPath(material));
    EXPECT_EQ("", GetHierarchyPathDescription(material));
    EXPECT_EQ("", GetHierarchyPathDescription(nullptr));
    Object::DestroySingleObject(material);

    EXPECT_EQ("Leaf (TavixEngine.Light)", GetObjectDescription(leaf->QueryComponent(kClassLight)));
    EXPECT_EQ("Root (TavixEngine.GameObject)", GetObjectDescription(root));
    EXPECT_EQ("null", GetObjectDescription(nullptr));
}

TEST_F(GameObjectUtilityTest, MainCameraIsTheFirstEnabledCameraTaggedMainCamera)
{
    // Created first on purpose: it would be found if the tag were ignored, just as the second
    // object would be if the enabled state were ignored.
    GameObject* untagged = Own(CreateGameObjectWithComponents("Plain", "Transform", "Camera", nullptr));
    GameObject* disabled = Own(CreateGameObjectWithComponents("Off", "Transform", "Camera", nullptr));
    GameObject* enabled = Own(CreateGameObjectWithComponents("On", "Transform", "Camera", nullptr));
    disabled->SetTag(kMainCameraTag);
    enabled->SetTag(kMainCameraTag);
    // Disables the camera component but leaves its game object active, which is why the tag
    // searches below still return it, and return it first.
    static_cast<Behaviour*>(disabled->QueryComponent(kClassCamera))->SetEnabled(false);
    EXPECT_EQ(enabled->QueryComponent(kClassCamera), FindMainCamera());

    std::vector<GameObject*> tagged;
    FindActiveGameObjectsWithTag(kMainCameraTag, tagged);
    EXPECT_EQ((std::vector<GameObject*>{disabled, enabled}), tagged);
    EXPECT_EQ(disabled, FindActiveGameObjectWithTag(kMainCameraTag));
    EXPECT_EQ(nullptr, FindActiveGameObjectWithTag(kPlayerTag));

    // Now no camera meets both conditions, and the search gives null instead of falling back to
    // the untagged or the disabled one.
    enabled->SetActive(false);
    EXPECT_EQ(nullptr, FindMainCamera());
    (void)untagged;
}

TEST_F(GameObjectUtilityTest, TagNamesResolveThroughTheTagManager)
{
    TagManager* tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemManager, kCreateObjectDefault));
    tags->Reset();
    // The lookups below go through the manager context, so the manager has to be registered before
    // the first of them.
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    EXPECT_EQ(int32_t(kPlayerTag), ExtractTagOrThrow("Player"));
    LogCapture log;
    // An unknown or null name gives -1 and a log line here, so callers have to test the result.
    EXPECT_EQ(-1, ExtractTagOrThrow("Enemy"));
    EXPECT_EQ(-1, ExtractTagOrThrow(nullptr));
    const std::string text = log.Stop();
    EXPECT_NE(std::string::npos, text.find("Tag: Enemy is not defined."));
    EXPECT_NE(std::string::npos, text.find("Tag: tag name is null."));
    // The fixture doesn't own the manager. Destroying it must also clear its context entry, as the
    // next check shows.
    Object::DestroySingleObject(tags);
    EXPECT_EQ(nullptr, GetTagManagerPtr());
}

TEST_F(GameObjectUtilityTest, MessageToAllActiveGameObjectsSkipsInactiveOnes)
{
    GameObject* on = Own(MakeGameObject("On"));
    // Inactive but with a recorder, so its count of 0 means that the message was not delivered,
    // not that nobody was listening.
    GameObject* off = Own(MakeGameObject("Off", nullptr, true, false));
    MessageData data;
    SendMessageToAllActiveGameObjects(kLayerChanged, data);
    EXPECT_EQ(1, Recorder(on)->layersChanged);
    EXPECT_EQ(0, Recorder(off)->layersChanged);
}
}
