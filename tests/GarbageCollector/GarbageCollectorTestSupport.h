#pragma once
// Shared by the collection and batch-deletion tests: objects with references
// and small builders, with the engine's start-up around the run
// (tests/Support/TestEngine.h). Captures and clean-up come from tests/Support.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

// An asset holding references (as a material holds its shader and textures).
class TestRefAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestRefAsset, NamedObject, ClassID(310))
public:
    TestRefAsset(int32_t label, int32_t mode) : NamedObject(label, mode) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    std::vector<PPtr<Object>> m_Refs;
};

// A component holding one reference.
class TestRefComponent : public Component
{
    DECLARE_OBJECT_CLASS(TestRefComponent, Component, ClassID(311))
public:
    TestRefComponent(int32_t label, int32_t mode) : Component(label, mode) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    PPtr<Object> m_Ref;
};

Object* MakeObject(ClassID classID);
TestRefAsset* MakeRefAsset(std::vector<Object*> refs = {});
// A game object with a transform (and the component, when given), under parent when given.
GameObject* MakeGameObject(const char* name, Component* component = nullptr, GameObject* parent = nullptr);
// Gives the game object, its components and its transform's descendants the persistent bit.
void MarkHierarchyPersistent(GameObject& go);
bool IsAlive(InstanceID instanceID);
