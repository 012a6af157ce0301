// The native side of SendMessage, SendMessageUpwards and BroadcastMessage of
// TavixEngine.Component and TavixEngine.GameObject.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include <string>

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// The common signature of the three senders. It lets one helper serve all six entry points, each
// of which picks a receiver rule and a direction.
typedef bool (*MessageFunction)(GameObject&, const char*, ScriptingObject*);

// The options are accepted and not acted on: a message nobody receives is
// no error, whatever they say.
void Send(GameObject* go, MessageFunction send, ScriptingString* methodName, ScriptingObject* value, int32_t)
{
    // Null means the receiver was rejected and its exception is already pending, so nothing may be
    // sent.
    if (go == nullptr)
        return;
    // The local string keeps the converted name alive for the whole send, which gets only a
    // pointer to its characters. A null name is sent as "".
    const std::string name = ScriptingStringToUTF8(methodName);
    send(*go, name.c_str(), value);
}

}

// The message is addressed to the component's game object, not to this component alone. The
// receiver is resolved before the name is converted, so a bad receiver costs no conversion and
// reaches no script.
void Component_SendMessage(ScriptingObject* self, ScriptingString* methodName, ScriptingObject* value, int32_t options)
{
    Send(GetComponentGameObjectOrRaise(self), &SendMessageFromScript, methodName, value, options);
}

void Component_SendMessageUpwards(ScriptingObject* self, ScriptingString* methodName, ScriptingObject* value,
                                  int32_t options)
{
    Send(GetComponentGameObjectOrRaise(self), &SendMessageUpwardsFromScript, methodName, value, options);
}

void Component_BroadcastMessage(ScriptingObject* self, ScriptingString* methodName, ScriptingObject* parameter,
                                int32_t options)
{
    Send(GetComponentGameObjectOrRaise(self), &BroadcastMessageFromScript, methodName, parameter, options);
}

// Here the receiver is itself the target, so only a null or destroyed wrapper stops the call.
void GameObject_SendMessage(ScriptingObject* self, ScriptingString* methodName, ScriptingObject* value, int32_t options)
{
    Send(GetNativeSelf<GameObject>(self), &SendMessageFromScript, methodName, value, options);
}

void GameObject_SendMessageUpwards(ScriptingObject* self, ScriptingString* methodName, ScriptingObject* value,
                                   int32_t options)
{
    Send(GetNativeSelf<GameObject>(self), &SendMessageUpwardsFromScript, methodName, value, options);
}

void GameObject_BroadcastMessage(ScriptingObject* self, ScriptingString* methodName, ScriptingObject* parameter,
                                 int32_t options)
{
    Send(GetNativeSelf<GameObject>(self), &BroadcastMessageFromScript, methodName, parameter, options);
}
