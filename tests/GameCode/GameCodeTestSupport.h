#pragma once
// Shared by the delayed-call and cloning tests: two small test classes with
// references, an event journal and hierarchy builders, with the engine's
// start-up around the run (tests/Support/TestEngine.h).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/ObjectCleanup.h"

// Events in the order they happened ("Root:awake4", "cleanup:a" ...).
std::vector<std::string>& Journal();

// Test component (class 7): a value, a text and references, written by every
// transfer kind. Its awake records the mode and the references it sees then.
class Holder : public Component
{
    DECLARE_OBJECT_CLASS(Holder, Component, ClassID(7))
public:
    Holder(int32_t label, int32_t mode) : Component(label, mode) {}
    void AwakeFromLoad(int32_t mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
        transfer.Transfer(target, "target");
        transfer.Transfer(list, "list");
    }

    int32_t value = 0;
    std::string text;
    PPtr<Object> target;
    std::vector<PPtr<Object>> list;
    // What the last awake saw.
    int32_t awakeMode = -1;
    int32_t awakeCount = 0;
    int32_t valueAtAwake = 0;
    InstanceID targetAtAwake = 0;
};

// Test asset (class 10): a named object with a value and a reference.
class TestAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestAsset, NamedObject, ClassID(10))
public:
    TestAsset(int32_t label, int32_t mode) : NamedObject(label, mode) {}
    void AwakeFromLoad(int32_t mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(value, "value");
        transfer.Transfer(target, "target");
    }

    int32_t value = 0;
    PPtr<Object> target;
    int32_t awakeMode = -1;
};

template<class T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
}

// An active game object with a transform and, with holder, a Holder, under
// parent when given.
GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr, bool holder = true);
Holder* HolderOf(GameObject* go);
