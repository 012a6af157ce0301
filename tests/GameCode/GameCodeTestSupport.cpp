/*
 * Registers two small test classes and builds the hierarchies that tests run on, recording what
 * their awakes saw. main hands the registration to RunTestsInEngine in a setup object.
 * MakeGameObject then assembles an object completely before awaking it, and the awake overrides
 * copy the state they find into fields, with Holder also adding a line to the shared journal.
 */
#include "GameCodeTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Support/TestEngine.h"

IMPLEMENT_OBJECT_CLASS(Holder, false)
IMPLEMENT_OBJECT_CLASS(TestAsset, false)

std::vector<std::string>& Journal()
{
    // Constructed on the first call and shared from then on, so entries pile up until a caller
    // clears them.
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

void Holder::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    awakeMode = mode;
    ++awakeCount;
    // Snapshots, because value and target can change after the awake.
    valueAtAwake = value;
    targetAtAwake = target.GetInstanceID();
    Journal().push_back(std::string(GetName()) + ":awake" + std::to_string(mode));
}

void TestAsset::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    awakeMode = mode;
}

GameObject* MakeGameObject(const char* name, GameObject* parent, bool holder)
{
    GameObject* go = Produce<GameObject>();
    go->Reset();
    go->SetName(name);
    Transform* transform = Produce<Transform>();
    transform->Reset();
    go->AddComponentInternal(transform);
    if (holder)
        go->AddComponentInternal(Produce<Holder>());
    // Attached before the awake, so the object wakes already in its hierarchy.
    if (parent != nullptr)
        transform->SetParent(&parent->GetTransform(), Transform::kLocalPositionStays | Transform::kDisableNotifications);
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    go->Activate();
    return go;
}

Holder* HolderOf(GameObject* go)
{
    return static_cast<Holder*>(go->QueryComponentExactClassID(ClassID(7)));
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.registerTestClasses = [] {
        AddClassRegistrationCallbacks(ClassID(7), &Holder::RegisterClass, nullptr, nullptr, nullptr);
        AddClassRegistrationCallbacks(ClassID(10), &TestAsset::RegisterClass, nullptr, nullptr, nullptr);
    };
    return RunTestsInEngine(argc, argv, setup);
}
