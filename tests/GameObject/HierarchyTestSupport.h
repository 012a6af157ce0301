#pragma once
// Shared by the game-object and transform tests: engine start-up around the
// test run, log capture, and small hierarchy builders.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"

// Collects the console lines logged while alive (nothing printed meanwhile).
class HierarchyLogCapture
{
public:
    HierarchyLogCapture();
    ~HierarchyLogCapture();
    HierarchyLogCapture(const HierarchyLogCapture&) = delete;
    HierarchyLogCapture& operator=(const HierarchyLogCapture&) = delete;
    std::string Stop();

private:
    bool m_Stopped = false;
};

// Test component class (ID 7, below Component): records what the game object
// tells it, in one global journal shared by all instances.
class RecordingComponent : public Component
{
    DECLARE_OBJECT_CLASS(RecordingComponent, Component, ClassID(7))
public:
    RecordingComponent(int32_t label, int32_t mode) : Component(label, mode) {}

    void AwakeFromLoad(int32_t mode) override;
    void Deactivate(int32_t operation) override;
    uint32_t GetSupportedMessages() override { return supported; }
    void SupportedMessagesDidChange(uint32_t mask) override { toldMask = mask; }

    uint32_t supported = 0;
    uint32_t toldMask = 0;
    std::vector<int32_t> transformMasks;
    int parentChanged = 0;
    int childrenChanged = 0;
    int beforeParentChanged = 0;
    int layersChanged = 0;
    int rectRemoved = 0;
    int rectDimensionsChanged = 0;
};

// "name:event" lines in order ("A:awake8", "B:deactivate0").
std::vector<std::string>& Journal();

// A game object with a transform (and, with record, a RecordingComponent),
// active unless told otherwise, under parent when given.
GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr, bool record = true, bool active = true);
RecordingComponent* Recorder(GameObject* go);
// Destroys the game object, its components and its descendants.
void DestroyHierarchy(GameObject* go);
