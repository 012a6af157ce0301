#pragma once
// Calls of script methods by name on the behaviours of game objects:
// SendMessage (one game object), SendMessageUpwards (it and its ancestors),
// BroadcastMessage (it and its whole subtree), and the delayed calls by name
// of one behaviour (Invoke, InvokeRepeating, cancelling and queries).
//
// Each behaviour whose script class has a method of the name (any
// parameters, bases searched) receives the value through
// MonoBehaviour::InvokeMethodOrCoroutine; others are skipped silently.
//
// Main thread.

#include "Runtime/Mono/ScriptingTypes.h"

class GameObject;
class MonoBehaviour;

// True when at least one method was called.
bool SendMessageFromScript(GameObject& gameObject, const char* name, ScriptingObject* value);
bool SendMessageUpwardsFromScript(GameObject& gameObject, const char* name, ScriptingObject* value);
bool BroadcastMessageFromScript(GameObject& gameObject, const char* name, ScriptingObject* value);

// Queues "name" on the behaviour after `delay` seconds, again every `rate`
// seconds (0: once). A rate in (0, 0.00001] raises the engine exception
// "Invoke repeat rate has to be larger than 0.00001F)" and queues nothing;
// false then (the caller raises).
bool InvokeDelayedFromScript(MonoBehaviour& behaviour, const char* name, float delay, float rate);
void CancelInvokeFromScript(MonoBehaviour& behaviour, const char* name);
void CancelAllInvokesFromScript(MonoBehaviour& behaviour);
bool IsInvokingFromScript(MonoBehaviour& behaviour, const char* name);
bool IsInvokingAnyFromScript(MonoBehaviour& behaviour);
