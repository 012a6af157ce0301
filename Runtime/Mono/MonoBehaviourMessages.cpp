// MonoBehaviour: engine messages, calls by name and the conversion of a
// call's value to the method's parameter.
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/StringUtilities.h"

void MonoBehaviour::InitializeClass()
{
    // Both callbacks get the behaviour as a void pointer: CanHandleMessage tells whether the
    // script has the method, HandleMessage calls it.
    RegisterAllMessagesHandler(kClassMonoBehaviour, &MonoBehaviour::HandleMessage, &MonoBehaviour::CanHandleMessage);
    RegisterMonoBehaviourPropertyBinding();
}

void MonoBehaviour::CleanupClass()
{
    UnregisterMonoBehaviourPropertyBinding();
}

// Calls the method without arguments on the managed instance. The result is false only when the
// call threw; a call that Check turns down is not made and also gives true.
bool MonoBehaviour::CallMethod(ScriptingMethod* method)
{
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.objectInstanceID = GetInstanceID();
    ScriptingException* exception = nullptr;
    if (!invocation.Check())
        return true;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

// True means a parameterless instance method of that name was found, not that it succeeded:
// CallMethod's result is dropped, so a method that throws still gives true.
bool MonoBehaviour::InvokeMethodByName(const char* name)
{
    if (GetInstance() == nullptr)
        return false;
    ScriptingMethod* method =
        ScriptingFindMethodAnyArgs(GetClass(), name, kScriptingMethodInstanceOnly | kScriptingMethodParameterless);
    if (method == nullptr)
        return false;
    CallMethod(method);
    return true;
}

namespace
{
// The value converted for a primitive parameter of kind `kind`; false when
// the two kinds do not convert.
bool AddPrimitiveArgument(ScriptingArguments& arguments, int32_t kind, int32_t valueKind, ScriptingObject* value)
{
    void* payload = ScriptingObjectUnbox(value);
    // Equal kinds need no conversion, so the boxed bytes are passed as they are. This is the only
    // way through for kinds other than R8, R4 and I4, such as a boolean.
    if (valueKind == kind)
    {
        arguments.AddStruct(payload);
        return true;
    }
    // The numeric kinds go through a double, which holds each int32 and float value exactly. A
    // value of another kind, say a boolean for an int parameter, gives false.
    double number = 0.0;
    if (valueKind == kScriptingTypeR8)
        std::memcpy(&number, payload, sizeof(double));
    else if (valueKind == kScriptingTypeR4)
    {
        float f;
        std::memcpy(&f, payload, sizeof(f));
        number = f;
    }
    else if (valueKind == kScriptingTypeI4)
    {
        int32_t i;
        std::memcpy(&i, payload, sizeof(i));
        number = i;
    }
    else
        return false;

    if (kind == kScriptingTypeR8 && (valueKind == kScriptingTypeR4 || valueKind == kScriptingTypeI4))
    {
        // The double is added as its 64 raw bits: the int 7 becomes 7.0, whose bits are
        // 0x401C000000000000.
        int64_t bits;
        std::memcpy(&bits, &number, sizeof(bits));
        arguments.AddInt64(bits);
        return true;
    }
    if (kind == kScriptingTypeR4 && (valueKind == kScriptingTypeR8 || valueKind == kScriptingTypeI4))
    {
        // This may round: the int 16777217 has no float of its own and arrives as 16777216.0.
        arguments.AddFloat(float(number));
        return true;
    }
    if (kind == kScriptingTypeI4 && (valueKind == kScriptingTypeR8 || valueKind == kScriptingTypeR4))
    {
        // Truncation toward zero; a value outside the integers does not fit.
        if (!(number > -2147483649.0 && number < 2147483648.0))
            return false;
        // 2.9 gives 2 and -2.9 gives -2. 2147483647.5 still passes the range test and gives
        // 2147483647, while 2147483648.0 is refused, and so is NaN, which fails both comparisons.
        arguments.AddInt(int32_t(number));
        return true;
    }
    return false;
}

// Adds the value as the method's single parameter when it fits.
bool AddConvertedArgument(ScriptingArguments& arguments, ScriptingMethod* method, ScriptingObject* value)
{
    // The value must not be null and the method must have a parameter; InvokeMethodWithValue sees
    // to both. The paths that return false have added nothing, so the caller can still make the
    // call another way.
    ScriptingType* type = ScriptingMethodGetParamType(method, 0);
    const int32_t kind = ScriptingTypeGetKind(type);
    ScriptingClass* parameterClass = ScriptingTypeGetClass(type);
    ScriptingClass* valueClass = ScriptingObjectGetClass(value);
    const int32_t valueKind = ScriptingTypeGetKind(ScriptingClassGetType(valueClass));
    // Relies on the primitive kinds being numbered together from Boolean to R8.
    if (kind >= kScriptingTypeBoolean && kind <= kScriptingTypeR8)
        return AddPrimitiveArgument(arguments, kind, valueKind, value);
    switch (kind)
    {
        case kScriptingTypeString:
            if (valueKind != kScriptingTypeString)
                return false;
            arguments.AddObject(value);
            return true;
        case kScriptingTypeValueType:
            // Value types must match exactly: the unboxed bytes are taken as the parameter's type,
            // so another struct would be misread.
            if (valueClass != parameterClass)
                return false;
            arguments.AddStruct(ScriptingObjectUnbox(value));
            return true;
        case kScriptingTypeClass:
            if (!ScriptingClassHasParent(valueClass, parameterClass))
                return false;
            arguments.AddObject(value);
            return true;
        case kScriptingTypeObject:
            arguments.AddObject(value);
            return true;
        default:
            return false;
    }
}
}

// Tries in turn a call without arguments, a direct call with the value converted here, and the
// managed invokeMember call. A mismatch in the argument count is logged and gives null with no
// exception set, so a null result alone doesn't tell a refused call from a method that returned
// null.
ScriptingObject* MonoBehaviour::InvokeMethodWithValue(ScriptingMethod* method, ScriptingObject* value,
                                                      ScriptingException** exception)
{
    *exception = nullptr;
    const int32_t parameterCount = ScriptingMethodGetParamCount(method);
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.objectInstanceID = GetInstanceID();
    // The exception goes back to the caller, so the invocation must not log it as well;
    // InvokeMethodOrCoroutine does the logging.
    invocation.logException = false;
    // A value given to a method without parameters is ignored.
    if (parameterCount == 0)
        return invocation.Invoke(exception);

    // Zero is already dealt with, so only one parameter with a value gets past this test. A null
    // value counts as no parameter: for a one-parameter method the log says "with no parameters
    // but the function requires 1".
    if (parameterCount < 0 || value == nullptr || parameterCount > 1)
    {
        const char* name = ScriptingMethodGetName(method);
        std::string text = FormatString("Failed to call function %s of class %s\n", name, GetScriptClassName().c_str());
        if (value == nullptr)
            text += FormatString("Calling function %s with no parameters but the function requires %d.", name,
                                 parameterCount);
        else
            text += FormatString("Calling function %s with 1 parameter but the function requires %d.", name,
                                 parameterCount);
        ErrorStringObject(text.c_str(), GetInstanceID());
        return nullptr;
    }

    if (AddConvertedArgument(invocation.Arguments(), method, value) && invocation.Arguments().GetCount() == 1)
        return invocation.Invoke(exception);

    // The managed side converts by reflection (its failures are exceptions).
    ScriptingInvocation member(GetCoreScriptingClasses().invokeMember);
    member.objectInstanceID = GetInstanceID();
    member.logException = false;
    member.Arguments().AddObject(GetInstance());
    member.Arguments().AddObject(ScriptingStringNew(ScriptingMethodGetName(method)));
    member.Arguments().AddObject(value);
    return member.Invoke(exception);
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutine(ScriptingMethod* method, ScriptingObject* value)
{
    // Kept in a local because the call may destroy the behaviour, and both the log and the IsAlive
    // test need the instance afterwards.
    ScriptingObject* instance = GetInstance();
    ScriptingException* exception = nullptr;
    ScriptingObject* result = InvokeMethodWithValue(method, value, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, ScriptingObjectGetInstanceID(instance), "");
        return nullptr;
    }
    // The call may have destroyed the behaviour.
    if (result == nullptr || !IsAlive(instance))
        return nullptr;
    return StartCoroutineIfEnumerator(method, result);
}

bool MonoBehaviour::CanHandleMessage(void* receiver, int32_t messageID, MessageData&)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
    if (behaviour->GetInstance() == nullptr || behaviour->m_ScriptCache == nullptr)
        return false;
    // The methods for messages follow the fixed slots in the cache, so message 3 is at
    // kScriptMethodSlotCount + 3. An empty entry means the script has no such method.
    return !behaviour->m_ScriptCache->GetMethod(kScriptMethodSlotCount + messageID).IsEmpty();
}

// Delivers one message: finds the script's method, turns the message data into at most one managed
// argument, calls the method and starts a coroutine if it returns an IEnumerator. A dormant
// behaviour gets nothing.
void MonoBehaviour::HandleMessage(void* receiver, int32_t messageID, MessageData& data)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
    ScriptingObject* instance = behaviour->GetInstance();
    if (instance == nullptr || behaviour->m_ScriptCache == nullptr || behaviour->IsDormant())
        return;
    const ScriptingMethodEntry& entry = behaviour->m_ScriptCache->GetMethod(kScriptMethodSlotCount + messageID);
    if (entry.IsEmpty())
        return;
    // A disabled behaviour still gets the message unless the message is marked
    // kMessageDontSendToDisabled; with no handler to ask, it is delivered.
    if (!behaviour->GetEnabled())
    {
        MessageHandler* handler = GetMessageHandlerPtr();
        if (handler != nullptr &&
            (handler->MessageIDToMessageIdentifier(messageID).options & kMessageDontSendToDisabled) != 0)
            return;
    }

    ScriptingInvocation invocation(entry.method);
    invocation.object = instance;
    invocation.objectInstanceID = behaviour->GetInstanceID();
    ScriptingArguments& arguments = invocation.Arguments();
    switch (data.type)
    {
        case kMessageNoParameter:
            break;
        case kMessageIntParameter:
            arguments.AddInt(data.GetInt());
            break;
        case kMessageBoolParameter:
            arguments.AddBoolean(data.GetBool());
            break;
        case kMessageFloatParameter:
            arguments.AddFloat(data.GetFloat());
            break;
        case kMessageManagedObjectParameter:
        {
            ScriptingObject* object = static_cast<ScriptingObject*>(data.managedObject);
            // A null object has no class to compare, and a method without parameters has nothing
            // to compare it with, so both skip the check.
            if (object != nullptr && ScriptingMethodGetParamCount(entry.method) > 0)
            {
                ScriptingClass* expected = ScriptingTypeGetClass(ScriptingMethodGetParamType(entry.method, 0));
                ScriptingClass* actual = ScriptingObjectGetClass(object);
                if (expected != nullptr && !ScriptingClassIsSubclassOf(actual, expected))
                {
                    ErrorStringObject(FormatString("%s couldn't be called because the expected parameter %s doesn't "
                                                   "match %s.",
                                                   ScriptingMethodGetName(entry.method),
                                                   ScriptingClassGetName(expected), ScriptingClassGetName(actual))
                                          .c_str(),
                                      behaviour->GetInstanceID());
                    return;
                }
            }
            arguments.AddObject(object);
            break;
        }
        case kMessageCollisionParameter:
        {
            // The 3D physics module builds these; without it the method gets null.
            IPhysics* physics = GetIPhysics();
            arguments.AddObject(physics != nullptr ? static_cast<ScriptingObject*>(physics->CreateManagedCollision(
                                                         reinterpret_cast<void*>(data.value)))
                                                   : nullptr);
            break;
        }
        case kMessageCollision2DParameter:
        {
            // The 2D module turns its contact record into a Collision2D.
            IPhysics2D* physics2D = GetIPhysics2D();
            arguments.AddObject(physics2D != nullptr ? static_cast<ScriptingObject*>(
                                                           physics2D->CreateCollision2DScriptingObject(
                                                               reinterpret_cast<void*>(data.value)))
                                                     : nullptr);
            break;
        }
        default:
            // Types without a case of their own are taken to carry an Object pointer in
            // data.value, so a message type with other data needs its own case above.
            arguments.AddObject(GetOrCreateScriptingWrapper(reinterpret_cast<Object*>(data.value)));
            break;
    }
    // A method may take fewer parameters than the message carries.
    invocation.AdjustArgumentCount();
    ScriptingException* exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    // The method may have destroyed its own behaviour. The managed instance is asked first, and
    // only then is the behaviour pointer used again.
    if (exception == nullptr && result != nullptr && IsAlive(instance))
        behaviour->StartCoroutineIfEnumerator(entry.method, result);
}
