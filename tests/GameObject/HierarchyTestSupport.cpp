/*
 * Supplies the recording component, the hierarchy builder and the main function for the test
 * programs. At start-up class 7 is registered together with its message handlers. From then on,
 * messages sent to a game object reach its recorder through these free functions, which bump
 * counters or store masks, while waking and deactivating add lines to one shared journal. Tests
 * build objects with MakeGameObject and read the counts through Recorder.
 */
#include "HierarchyTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "tests/Support/TestEngine.h"

namespace
{
// A component without a game object is written as "?", so recording also works before it is
// attached or after it is detached.
void Record(RecordingComponent* c, const std::string& what)
{
    Journal().push_back(std::string(c->GetGameObjectPtr() ? c->GetGameObjectPtr()->GetName() : "?") + ":" + what);
}

// Reads the change mask from the message, which is why this handler is registered with
// kMessageIntParameter and the others with 0.
void OnTransformChangedHandler(void* receiver, int32_t, MessageData& data)
{
    static_cast<RecordingComponent*>(receiver)->transformMasks.push_back(data.GetInt());
}
void OnParentChangedHandler(void* receiver, int32_t, MessageData&)
{
    ++static_cast<RecordingComponent*>(receiver)->parentChanged;
}
void OnChildrenChangedHandler(void* receiver, int32_t, MessageData&)
{
    ++static_cast<RecordingComponent*>(receiver)->childrenChanged;
}
void OnBeforeParentChangedHandler(void* receiver, int32_t, MessageData&)
{
    ++static_cast<RecordingComponent*>(receiver)->beforeParentChanged;
}
void OnLayersChangedHandler(void* receiver, int32_t, MessageData&)
{
    ++static_cast<RecordingComponent*>(receiver)->layersChanged;
}

void OnRectRemovedHandler(void* receiver, int32_t, MessageData&)
{
    ++static_cast<RecordingComponent*>(receiver)->rectRemoved;
}

void OnRectDimensionsChangedHandler(void* receiver, int32_t, MessageData&)
{
    ++static_cast<RecordingComponent*>(receiver)->rectDimensionsChanged;
}

// The handlers cast the receiver to RecordingComponent without a check, so they may be registered
// for class 7 alone.
void InitializeRecordingComponent()
{
    GameObject::RegisterMessageHandler(ClassID(7), kTransformChanged, OnTransformChangedHandler, kMessageIntParameter);
    GameObject::RegisterMessageHandler(ClassID(7), kTransformParentChanged, OnParentChangedHandler, 0);
    GameObject::RegisterMessageHandler(ClassID(7), kTransformChildrenChanged, OnChildrenChangedHandler, 0);
    GameObject::RegisterMessageHandler(ClassID(7), kBeforeTransformParentChanged, OnBeforeParentChangedHandler, 0);
    GameObject::RegisterMessageHandler(ClassID(7), kLayerChanged, OnLayersChangedHandler, 0);
    GameObject::RegisterMessageHandler(ClassID(7), kOnRectTransformRemoved, OnRectRemovedHandler, 0);
    GameObject::RegisterMessageHandler(ClassID(7), kOnRectTransformDimensionsChange, OnRectDimensionsChangedHandler, 0);
}
}

IMPLEMENT_OBJECT_CLASS(RecordingComponent, false)

void RecordingComponent::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    Record(this, "awake" + std::to_string(mode));
}

void RecordingComponent::Deactivate(int32_t operation)
{
    Record(this, "deactivate" + std::to_string(operation));
}

// Created on first use and shared by the whole program. Nothing in this code empties it, so a test
// that compares its content has to clear it first.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

GameObject* MakeGameObject(const char* name, GameObject* parent, bool record, bool active)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName(name);
    Transform* transform = static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    go->AddComponentInternal(transform);
    if (record)
        go->AddComponentInternal(static_cast<Component*>(Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault)));
    // Parented before waking and without notifications, so building a hierarchy doesn't show up in
    // the recorders' counters.
    if (parent != nullptr)
        transform->SetParent(&parent->GetTransform(), Transform::kLocalPositionStays | Transform::kDisableNotifications);
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Comes last, once the components and the parent are in place; an inactive object has been
    // woken but not activated.
    if (active)
        go->Activate();
    return go;
}

// Meant for objects made with record set; the cast itself checks nothing.
RecordingComponent* Recorder(GameObject* go)
{
    return static_cast<RecordingComponent*>(go->QueryComponentExactClassID(ClassID(7)));
}

namespace
{
void RegisterHierarchyTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(7), &RecordingComponent::RegisterClass, &InitializeRecordingComponent, nullptr,
                                  nullptr);
    // Suites that share this start-up but not the behaviour test classes
    // leave the function out: its weak address is null there. (Read through
    // a variable: a program compiled as one file sees the definition, and
    // gcc warns that a defined function's address is never null.)
    void (*registerBehaviourClasses)() = &RegisterBehaviourTestClasses;
    if (registerBehaviourClasses != nullptr)
        registerBehaviourClasses();
}
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    // Class registration is passed in as a callback, so that it happens within the engine's
    // start-up and before the tests run.
    setup.registerTestClasses = &RegisterHierarchyTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
