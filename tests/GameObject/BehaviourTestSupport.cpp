/*
 * Implements a behaviour that logs its per-frame calls in one shared list, which tests clear and
 * compare. Joining links its three nodes into the three managers under the same execution order,
 * and leaving unlinks them; both are counted. Registration has to come before a test produces
 * either class by its ID.
 */
#include "BehaviourTestSupport.h"

#include "tests/GameObject/HierarchyTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

IMPLEMENT_OBJECT_CLASS(TestBehaviour, false)
IMPLEMENT_OBJECT_CLASS(NeedsAudioBehaviour, false)

std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

TestBehaviour::TestBehaviour(int32_t label, int32_t mode)
    : Behaviour(label, mode), updateNode(this), fixedNode(this), lateNode(this)
{
}

void TestBehaviour::AddToManager()
{
    ++adds;
    GetBehaviourManager().AddBehaviour(updateNode, executionOrder);
    GetFixedBehaviourManager().AddBehaviour(fixedNode, executionOrder);
    GetLateBehaviourManager().AddBehaviour(lateNode, executionOrder);
}

void TestBehaviour::RemoveFromManager()
{
    ++removes;
    updateNode.RemoveFromList();
    fixedNode.RemoveFromList();
    lateNode.RemoveFromList();
}

void TestBehaviour::Update()
{
    // Logged before the callback runs, so the calls of a pass started inside onUpdate appear after
    // this one.
    Calls().push_back(label + ":Update");
    if (onUpdate)
        onUpdate(*this);
}

void TestBehaviour::FixedUpdate()
{
    Calls().push_back(label + ":FixedUpdate");
}

void TestBehaviour::LateUpdate()
{
    Calls().push_back(label + ":LateUpdate");
}

void TestBehaviour::Deactivate(int32_t operation)
{
    // The hook runs first, before the base class has handled the deactivation.
    if (onDeactivate)
        onDeactivate(*this);
    Behaviour::Deactivate(operation);
}

void RegisterBehaviourTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(10), &TestBehaviour::RegisterClass, nullptr, nullptr, nullptr);
    AddClassRegistrationCallbacks(ClassID(169), &NeedsAudioBehaviour::RegisterClass, nullptr, nullptr, nullptr);
}
