#pragma once
// Test classes of the behaviour and game-object utility tests, registered by
// the suite's main before the class registry is completed.

#include <functional>
#include <string>
#include <vector>

#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/BehaviourManager.h"

// Class 10: a behaviour in all three per-frame managers, recording its calls
// ("label:Update", "label:FixedUpdate", "label:LateUpdate") in Calls().
class TestBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(TestBehaviour, Behaviour, ClassID(10))
public:
    TestBehaviour(int32_t label, int32_t mode);

    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void Deactivate(int32_t operation) override;

    std::string label;
    int32_t executionOrder = 0;
    int adds = 0;
    int removes = 0;
    // Run inside Update / Deactivate.
    std::function<void(TestBehaviour&)> onUpdate;
    std::function<void(TestBehaviour&)> onDeactivate;
    BehaviourListNode updateNode;
    BehaviourListNode fixedNode;
    BehaviourListNode lateNode;
};

// Class 169: a component that requires the abstract AudioBehaviour (180).
class NeedsAudioBehaviour : public Component
{
    DECLARE_OBJECT_CLASS(NeedsAudioBehaviour, Component, ClassID(169))
public:
    NeedsAudioBehaviour(int32_t label, int32_t mode) : Component(label, mode) {}
};

std::vector<std::string>& Calls();
void RegisterBehaviourTestClasses();
