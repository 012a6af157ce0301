/*
 * Builds the object graphs that the tests collect or delete, and starts the suite inside the
 * engine. main hands over the registration of classes 310 and 311, the IDs under which MakeObject
 * produces the two reference-holding types. Their Transfer methods pass on the base class's data
 * first, then their own references. IsAlive looks objects up by instance ID, so tests must note
 * the ID before a deletion and not touch the old pointer afterwards.
 */
#include "GarbageCollectorTestSupport.h"

#include "../GarbageCollectorTSan/CountedObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Support/TestEngine.h"

template<class TransferFunction>
void TestRefAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Refs);
}

template<class TransferFunction>
void TestRefComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Ref);
}

IMPLEMENT_OBJECT_CLASS(TestRefAsset, false)
IMPLEMENT_OBJECT_CLASS(TestRefComponent, false)

Object* MakeObject(ClassID classID)
{
    return Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

TestRefAsset* MakeRefAsset(std::vector<Object*> refs)
{
    TestRefAsset* asset = static_cast<TestRefAsset*>(MakeObject(ClassID(310)));
    for (Object* ref : refs)
        asset->m_Refs.push_back(PPtr<Object>(ref));
    return asset;
}

GameObject* MakeGameObject(const char* name, Component* component, GameObject* parent)
{
    GameObject* go = CreateGameObject(name);
    if (component != nullptr)
        go->AddComponentInternal(component);
    if (parent != nullptr)
        go->GetTransform().SetParent(&parent->GetTransform(), Transform::kLocalPositionStays | Transform::kDisableNotifications);
    return go;
}

// Call this once the hierarchy is complete, since children or components added later don't get the
// bit. The transform is in the component container too, so the loop covers it before the recursion
// goes down to the children.
void MarkHierarchyPersistent(GameObject& go)
{
    go.SetIsPersistent(true);
    for (const auto& pair : go.GetComponentContainer())
        pair.second->SetIsPersistent(true);
    for (Transform* child : go.GetTransform().GetChildren())
        MarkHierarchyPersistent(child->GetGameObject());
}

bool IsAlive(InstanceID instanceID)
{
    return FindLiveObject(instanceID) != nullptr;
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.registerTestClasses = [] {
        AddClassRegistrationCallbacks(ClassID(310), &TestRefAsset::RegisterClass, nullptr, nullptr, nullptr);
        AddClassRegistrationCallbacks(ClassID(311), &TestRefComponent::RegisterClass, nullptr, nullptr, nullptr);
        AddCountedObjectClass();
    };
    setup.afterTests = &ReleasePreloadManager;
    return RunTestsInEngine(argc, argv, setup);
}
