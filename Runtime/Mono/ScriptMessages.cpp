/*
 * Delivers script calls by name, at once along the hierarchy or later through the delayed call
 * manager. The upward and broadcast walks both build on SendMessageFromScript and hold instance
 * IDs instead of pointers, because any receiver may destroy objects. Delayed calls are keyed by
 * the behaviour's instance ID, InvokeDelayedCallback and, where one is given, the name; queueing,
 * cancelling and queries must keep using that same callback to find each other's calls.
 */
#include "Runtime/Mono/ScriptMessages.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"

bool SendMessageFromScript(GameObject& gameObject, const char* name, ScriptingObject* value)
{
    // Only this object is skipped: the upward and broadcast walks still go on to the others.
    if (!gameObject.IsActive())
        return false;
    const InstanceID id = gameObject.GetInstanceID();
    bool called = false;
    // The count is read again at every step: a receiver may add or remove components.
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kClassMonoBehaviour))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        if (behaviour.GetInstance() == nullptr)
            continue;
        ScriptingMethod* method = behaviour.FindMethod(name);
        if (method == nullptr)
            continue;
        behaviour.InvokeMethodOrCoroutine(method, value);
        called = true;
        // The loop condition reads gameObject, so the loop must end here once a receiver has
        // destroyed it.
        if (FindLiveObject(id) == nullptr)
            return true;
    }
    return called;
}

bool SendMessageUpwardsFromScript(GameObject& gameObject, const char* name, ScriptingObject* value)
{
    // Ancestors by ID, taken first: a receiver may destroy its own game
    // object (its ancestors still get the call) or destroy or move others.
    dynamic_array<InstanceID> ancestors(kMemTempAlloc);
    if (Transform* transform = gameObject.GetTransformPtr())
    {
        for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
            ancestors.push_back(parent->GetGameObject().GetInstanceID());
    }
    bool called = SendMessageFromScript(gameObject, name, value);
    for (InstanceID ancestor : ancestors)
    {
        // The |= still makes the call when called is already true, so an earlier receiver does not
        // stop the later ones.
        if (GameObject* parentObject = dynamic_object_cast<GameObject>(FindLiveObject(ancestor)))
            called |= SendMessageFromScript(*parentObject, name, value);
    }
    return called;
}

bool BroadcastMessageFromScript(GameObject& gameObject, const char* name, ScriptingObject* value)
{
    const InstanceID id = gameObject.GetInstanceID();
    bool called = SendMessageFromScript(gameObject, name, value);
    // The object's own receivers have run by now, so it is looked up again; children they added
    // are still included below.
    GameObject* go = static_cast<GameObject*>(FindLiveObject(id));
    Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return called;
    // The children as they are now: one added while they are visited is not reached.
    dynamic_array<InstanceID> children(kMemTempAlloc);
    children.reserve(size_t(transform->GetChildrenCount()));
    for (int32_t i = 0; i < transform->GetChildrenCount(); ++i)
        children.push_back(transform->GetChild(i).GetGameObject().GetInstanceID());
    // Depth first: with children B and C under A, and D under B, the order is A, B, D, C.
    for (InstanceID child : children)
    {
        if (GameObject* childObject = dynamic_object_cast<GameObject>(InstanceIDToObject(child)))
            called |= BroadcastMessageFromScript(*childObject, name, value);
    }
    return called;
}

namespace
{
void InvokeDelayedCallback(Object* object, void* userData)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    // The managed instance may be gone by the time the delay ends.
    if (behaviour->GetInstance() != nullptr)
        behaviour->InvokeMethodByName(static_cast<const char*>(userData));
}

void FreeName(void* userData) { std::free(userData); }

bool MatchesName(void* callUserData, void* name)
{
    return std::strcmp(static_cast<const char*>(callUserData), static_cast<const char*>(name)) == 0;
}
}

bool InvokeDelayedFromScript(MonoBehaviour& behaviour, const char* name, float delay, float rate)
{
    // Written as a negated test so that NaN is refused along with negative and too small rates; 0
    // passes.
    if (!(rate > 0.00001f || rate == 0.0f))
        return false;
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    // False is reserved for a bad rate, which makes the caller raise, so a missing manager or
    // failed allocation returns true with nothing queued.
    if (manager == nullptr)
        return true;
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr)
        return true;
    std::memcpy(copy, name, length + 1);
    // The manager gets its own copy of the name, since the caller's text may not last until the
    // call; FreeName matches the malloc above.
    manager->CallDelayed(&InvokeDelayedCallback, behaviour.GetInstanceID(), copy, &FreeName,
                         DelayedCallManager::kInvokeMode, delay, rate);
    return true;
}

void CancelInvokeFromScript(MonoBehaviour& behaviour, const char* name)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeDelayedCallback, &MatchesName,
                                   const_cast<char*>(name));
}

void CancelAllInvokesFromScript(MonoBehaviour& behaviour)
{
    // With no matcher the name plays no part, so the behaviour's delayed calls are cancelled
    // whatever their method.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeDelayedCallback, nullptr, nullptr);
}

bool IsInvokingFromScript(MonoBehaviour& behaviour, const char* name)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    // The const_cast only fits the untyped parameter; MatchesName just reads the text.
    return manager != nullptr && manager->HasDelayedCall(behaviour.GetInstanceID(), &InvokeDelayedCallback,
                                                         &MatchesName, const_cast<char*>(name));
}

bool IsInvokingAnyFromScript(MonoBehaviour& behaviour)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    return manager != nullptr &&
           manager->HasDelayedCall(behaviour.GetInstanceID(), &InvokeDelayedCallback, nullptr, nullptr);
}
