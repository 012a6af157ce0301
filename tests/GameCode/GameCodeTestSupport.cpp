#include "GameCodeTestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

IMPLEMENT_OBJECT_CLASS(Holder, false)
IMPLEMENT_OBJECT_CLASS(TestAsset, false)

std::vector<std::string>& Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

void Holder::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    awakeMode = mode;
    ++awakeCount;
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

void DestroyHierarchy(GameObject* go)
{
    Transform* transform = go->GetTransformPtr();
    if (transform != nullptr)
    {
        while (transform->GetChildrenCount() > 0)
        {
            GameObject* child = transform->GetChild(transform->GetChildrenCount() - 1).GetGameObjectPtr();
            if (child == nullptr)
                break;
            DestroyHierarchy(child);
        }
        transform->RemoveFromParent(false);
    }
    go->WillDestroyGameObject();
    while (go->GetComponentCount() > 0)
    {
        Component* component = &go->GetComponentAtIndex(go->GetComponentCount() - 1);
        go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
        Object::DestroySingleObject(component);
    }
    Object::DestroySingleObject(go);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    AddClassRegistrationCallbacks(ClassID(7), &Holder::RegisterClass, nullptr, nullptr, nullptr);
    AddClassRegistrationCallbacks(ClassID(10), &TestAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();

    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    ClearActiveGameObjectLists();
    DestroyMessageHandler();
    CleanupAllClasses();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
