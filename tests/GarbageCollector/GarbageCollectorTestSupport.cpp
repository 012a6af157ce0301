#include "GarbageCollectorTestSupport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "../GarbageCollectorTSan/CountedObject.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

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

namespace
{
std::string s_Captured;
LogConsoleHook s_PreviousHook;

int CaptureConsoleLine(int32_t, const char* format, va_list args)
{
    char buffer[8192];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    s_Captured += buffer;
    return 0;
}
}

ConsoleCapture::ConsoleCapture()
{
    s_Captured.clear();
    s_PreviousHook = GetConsoleHook();
    SetConsoleHook(CaptureConsoleLine);
}

ConsoleCapture::~ConsoleCapture()
{
    Stop();
}

std::string ConsoleCapture::Stop()
{
    if (!m_Stopped)
    {
        SetConsoleHook(s_PreviousHook);
        m_Stopped = true;
    }
    return s_Captured;
}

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

std::vector<InstanceID> LiveInstanceIDs()
{
    std::vector<InstanceID> ids;
    for (const auto& entry : *GetInstanceIDMap())
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void DestroyObjectsCreatedSince(const std::vector<InstanceID>& before)
{
    // Game objects first, each with its components (detached from it first).
    std::vector<InstanceID> created;
    for (InstanceID id : LiveInstanceIDs())
    {
        if (!std::binary_search(before.begin(), before.end(), id))
            created.push_back(id);
    }
    for (InstanceID id : created)
    {
        GameObject* go = dynamic_object_cast<GameObject>(FindLiveObject(id));
        if (go == nullptr)
            continue;
        if (Transform* transform = go->GetTransformPtr())
        {
            transform->RemoveFromParent(false);
            while (transform->GetChildrenCount() > 0)
                transform->GetChild(0).RemoveFromParent(false);
        }
        while (go->GetComponentCount() > 0)
        {
            Component* component = &go->GetComponentAtIndex(go->GetComponentCount() - 1);
            go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
            Object::DestroySingleObject(component);
        }
        Object::DestroySingleObject(go);
    }
    for (InstanceID id : created)
    {
        if (Object* object = FindLiveObject(id))
            Object::DestroySingleObject(object);
    }
}

int main(int argc, char** argv)
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    AddClassRegistrationCallbacks(ClassID(310), &TestRefAsset::RegisterClass, nullptr, nullptr, nullptr);
    AddClassRegistrationCallbacks(ClassID(311), &TestRefComponent::RegisterClass, nullptr, nullptr, nullptr);
    AddCountedObjectClass();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();

    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    ReleasePreloadManager();
    ClearActiveGameObjectLists();
    DestroyMessageHandler();
    CleanupAllClasses();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return result;
}
