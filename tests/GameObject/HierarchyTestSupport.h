#pragma once
// Shared by the game-object and transform tests: a recording component and
// small hierarchy builders, with the engine's start-up around the test run
// (tests/Support/TestEngine.h). Captures and clean-up come from tests/Support.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"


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

// The suite's own behaviour classes (the game-object suite's
// BehaviourTestSupport.cpp, the mesh suite's MeshTestSupport.cpp), which the
// start-up registers when the suite defines them: a weak reference, null in
// the suites without them. The files that define it include this header, so
// that the declaration comes before the definition when a program compiles
// as one file.
void RegisterBehaviourTestClasses() __attribute__((weak));
