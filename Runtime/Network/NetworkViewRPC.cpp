// Script RPCs arriving at a network view: the payload's header, the
// specific-target forwarding, the relay, and the delivery to the first
// script of the view's game object that has the method with the RPC
// attribute and takes the parameters.
#include <cstring>
#include <string>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptTypes.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Platform/RakNet/StringCompressor.h"
#include "Runtime/Utilities/StringUtilities.h"

using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
// ECMA-335 element type kinds of the parameters an RPC may take.
enum RPCParameterKind : int32_t
{
    kKindBoolean = 0x02,
    // Taken only as an array element: a lone byte parameter has no case in InvokeRPCMethod and
    // ends as a mismatch.
    kKindByte = 0x05,
    kKindInt = 0x08,
    kKindFloat = 0x0c,
    kKindString = 0x0e,
    kKindValueType = 0x11,
    kKindArray = 0x1d,
};

// The most parameters a call from native code carries.
const int32_t kMaxRPCParameters = 10;

void LogRPCError(const std::string& message, int32_t instanceID)
{
    LogMessage(message.c_str(), 0, "", __LINE__, kLogError, instanceID);
}

void LogParameterMismatch(ScriptingMethod* method, MonoBehaviour& behaviour, NetworkView* view)
{
    LogRPCError(FormatString("Failed to invoke arriving RPC method because the parameters didn't match the function "
                             "declaration. '%s' of '%s'.",
                             ScriptingMethodGetName(method), behaviour.GetScriptClassName().c_str()),
                view != nullptr ? view->GetInstanceID() : behaviour.GetInstanceID());
}

enum FoundMethod
{
    kMethodFound,
    kMethodAbsent,   // try the next script
    kMethodRefused,  // an error was logged: stop
};

// Resolves the name on one script. Only kMethodAbsent is silent, because another script on the
// object may still have the method. Use the method pointer only after kMethodFound: a refusal for
// the missing attribute leaves it set.
FoundMethod FindRPCMethod(Object& component, const char* name, NetworkView& view, ScriptingMethod*& method)
{
    MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&component);
    if (behaviour == nullptr)
    {
        LogRPCError("RPC call failed because the observed object is not a script.", view.GetInstanceID());
        return kMethodRefused;
    }
    method = behaviour->GetInstance() != nullptr ? behaviour->FindMethod(name) : nullptr;
    if (method == nullptr)
    {
        if (behaviour->GetInstance() == nullptr)
        {
            LogRPCError(FormatString("RPC call failed because the script couldn't be loaded. The function was '%s'.", name),
                        view.GetInstanceID());
            return kMethodRefused;
        }
        return kMethodAbsent;
    }
    if (!ScriptingMethodHasAttribute(method, GetCoreScriptingClasses().rpc))
    {
        LogRPCError(FormatString("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. "
                                 "You need to add the RPC attribute in front of the function declaration",
                                 name, behaviour->GetScriptClassName().c_str()),
                    view.GetInstanceID());
        return kMethodRefused;
    }
    return kMethodFound;
}

// Tries the scripts in component order until a call succeeds or a script is refused. A method that
// is found but fails, by its parameters or by throwing, does not end the search, so one call may
// log a mismatch for one script and still run in another.
void InvokeRPCOnGameObject(GameObject& go, const char* name, BitStream& stream, const SystemAddress& sender,
                           const NetworkViewID& viewID, uint64_t timestampMs, NetworkView& view)
{
    const size_t start = stream.GetReadOffset();
    bool found = false;
    for (int32_t i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        Component& component = go.GetComponentAtIndex(i);
        ScriptingMethod* method = nullptr;
        const FoundMethod result = FindRPCMethod(component, name, view, method);
        if (result == kMethodRefused)
            return;
        if (result == kMethodAbsent)
            continue;
        // Set before the call, so that a mismatch or an exception is not followed by the message
        // that the method does not exist.
        found = true;
        // A failed attempt has consumed part of the arguments, so each script reads again from the
        // first one.
        stream.SetReadOffset(start);
        if (InvokeRPCMethod(static_cast<MonoBehaviour&>(component), method, stream, sender, viewID, timestampMs, &view))
            return;
    }
    if (!found)
        LogRPCError(FormatString("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                                 name, go.GetName()),
                    view.GetInstanceID());
}

// One value-type parameter's storage while a call is made.
struct alignas(8) RPCValueSlot
{
    // Bounds each struct that InvokeRPCMethod copies in: a parameter type larger than 32 bytes
    // needs a bigger slot first.
    uint8_t bytes[32];
};
} // namespace

void RegisterScriptRPCName(const char* methodName)
{
    NetworkManager::RegisterScriptRPCEverywhere(methodName);
}

// Reads the arguments in declaration order, then calls the method. No type tags are read: the
// declared parameter types alone decide how the bits are taken, so sender and receiver must agree
// on the signature. Returns true only when the method ran without an exception.
bool InvokeRPCMethod(MonoBehaviour& behaviour, ScriptingMethod* method, BitStream& stream, const SystemAddress& sender,
                     const NetworkViewID& viewID, uint64_t timestampMs, NetworkView* view)
{
    ScriptingObject* instance = behaviour.GetInstance();
    const int32_t count = ScriptingMethodGetParamCount(method);
    // The upper limit is also the length of slots, which is indexed by parameter number below.
    if (instance == nullptr || count < 0 || count > kMaxRPCParameters)
    {
        LogParameterMismatch(method, behaviour, view);
        return false;
    }
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    NetworkManager* manager = view != nullptr ? view->GetManager() : GetNetworkManagerPtr();
    BitstreamPacker packer(stream, true);
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceID = behaviour.GetInstanceID();
    // Lives in the function's scope, not the loop's, so the addresses given to AddStruct stay
    // valid until Invoke has returned.
    RPCValueSlot slots[kMaxRPCParameters];
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingType* type = ScriptingMethodGetParamType(method, i);
        const int32_t kind = type != nullptr ? ScriptingTypeGetKind(type) : 0;
        bool supported = true;
        switch (kind)
        {
            case kKindBoolean:
            {
                bool value = false;
                packer.Serialize(value);
                invocation.Arguments().AddBoolean(value);
                break;
            }
            case kKindInt:
            {
                int32_t value = 0;
                packer.Serialize(value);
                invocation.Arguments().AddInt(value);
                break;
            }
            case kKindFloat:
            {
                float value = 0.0f;
                packer.Serialize(value, 0.0f);
                invocation.Arguments().AddFloat(value);
                break;
            }
            case kKindString:
            {
                std::string text;
                ScriptingString* value = nullptr;
                if (RakNet::StringCompressor::Instance()->DecodeString(&text, RakNet::StringCompressor::kMaxStringBytes,
                                                                       &stream))
                    value = ScriptingStringNewWithLength(text.data(), text.size());
                invocation.Arguments().AddObject(reinterpret_cast<ScriptingObject*>(value));
                break;
            }
            case kKindValueType:
            {
                ScriptingClass* klass = ScriptingClassFromType(type);
                void* slot = slots[i].bytes;
                if (klass == core.networkPlayer)
                {
                    int32_t index = 0;
                    packer.Serialize(index);
                    std::memcpy(slot, &index, sizeof(index));
                }
                else if (klass == core.networkViewID)
                {
                    NetworkViewID id;
                    packer.Serialize(id);
                    const ScriptingNetworkViewID managed = ToScriptingViewID(id);
                    std::memcpy(slot, &managed, sizeof(managed));
                }
                else if (klass == core.vector3)
                {
                    Vector3f value(0, 0, 0);
                    packer.Serialize(value, 0.0f);
                    std::memcpy(slot, &value, sizeof(value));
                }
                else if (klass == core.quaternion)
                {
                    Quaternionf value(0, 0, 0, 1);
                    packer.Serialize(value, 0.0f);
                    std::memcpy(slot, &value, sizeof(value));
                }
                else if (klass == core.networkMessageInfo)
                {
                    // Takes nothing from the stream, so this parameter may stand anywhere in the
                    // signature without shifting the others. Milliseconds become seconds, 2500
                    // giving 2.5, and the sender's index is -1 when there is no manager.
                    NetworkMessageInfo info;
                    info.timestamp = double(timestampMs) / 1000.0;
                    info.sender = manager != nullptr ? manager->GetIndexFromSystemAddress(sender) : -1;
                    info.viewID = viewID;
                    const ScriptingNetworkMessageInfo managed = ToScriptingMessageInfo(info);
                    std::memcpy(slot, &managed, sizeof(managed));
                }
                else
                {
                    // The break below leaves the whole switch, so AddStruct is skipped for a slot
                    // that was not filled.
                    supported = false;
                    break;
                }
                invocation.Arguments().AddStruct(slot);
                break;
            }
            case kKindArray:
            {
                // A null at one of these steps carries through to element, so the single null test
                // below covers them all.
                ScriptingClass* arrayClass = ScriptingClassFromType(type);
                ScriptingType* elementType = arrayClass != nullptr ? ScriptingClassGetElementType(arrayClass) : nullptr;
                ScriptingClass* element = elementType != nullptr ? ScriptingClassFromType(elementType) : nullptr;
                const int32_t elementKind = elementType != nullptr ? ScriptingTypeGetKind(elementType) : 0;
                // The elements are filled as raw bytes, so only these plain values and structs are
                // admitted; strings are references and cannot arrive that way.
                const bool plainElement = elementKind == kKindBoolean || elementKind == kKindByte ||
                                          elementKind == kKindInt || elementKind == kKindFloat;
                const bool valueElement = elementKind == kKindValueType &&
                                          (element == core.networkPlayer || element == core.networkViewID ||
                                           element == core.vector3 || element == core.quaternion);
                if (element == nullptr || (!plainElement && !valueElement))
                {
                    supported = false;
                    break;
                }
                const int32_t elementSize = ScriptingClassGetArrayElementSize(arrayClass);
                int32_t length = 0;
                // The check below rounds down to whole bytes: 4 elements of 12 bytes need 48, so
                // 384 unread bits pass, while 383 give 47 and fail. Both factors are below 2 to
                // the 31st and widened to 64 bits, so the product cannot overflow. It stands
                // before the allocation, so a count beyond the data reserves no memory.
                packer.Serialize(length);
                // The count is the peer's: it must fit the bytes that are left.
                if (!packer.IsReadOK() || length < 0 || elementSize <= 0 ||
                    uint64_t(length) * uint64_t(elementSize) > stream.GetNumberOfUnreadBits() / 8)
                {
                    supported = false;
                    break;
                }
                ScriptingArray* array = ScriptingArrayNew(element, elementSize, length);
                if (array == nullptr)
                {
                    supported = false;
                    break;
                }
                // The elements arrive as one block in their memory layout, which both peers must
                // share. An empty array has no element 0 to address, so it skips the read and is
                // still passed with length 0.
                if (length > 0)
                    packer.Serialize(static_cast<uint8_t*>(ScriptingArrayElementAddress(array, 0, elementSize)),
                                     size_t(length) * size_t(elementSize));
                invocation.Arguments().AddArray(reinterpret_cast<ScriptingObject*>(array));
                break;
            }
            default:
                supported = false;
                break;
        }
        // Checked after each parameter, so the method does not run once a packer read has failed.
        // An unsupported type and a short payload log the same error.
        if (!supported || !packer.IsReadOK())
        {
            LogParameterMismatch(method, behaviour, view);
            return false;
        }
    }
    ScriptingException* exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    // A method that threw counts as failed: its result is not used, and InvokeRPCOnGameObject goes
    // on to the next script.
    if (exception != nullptr)
        return false;
    // Calling a C# iterator method only creates its enumerator; the body runs when that is
    // advanced, so the result has to be handed on here.
    behaviour.StartCoroutineIfEnumerator(method, result);
    return true;
}

// Entry point for an arriving call. The payload holds the view ID, 3 mode bits, a forward bit if
// the low two mode bits are both set, a target if that bit is 1, then the arguments. A forwarded
// call is sent on and ends there; the others find their view, pass the group check, are relayed
// and then run locally.
void ReceiveScriptRPC(RakNet::RPCParameters* parameters)
{
    NetworkManager* manager = NetworkManager::FromPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    const char* name = parameters->functionName;
    if (!manager->AcceptRPCFrom(name, parameters->sender))
        return;
    // Rounds up to whole bytes: 13 bits take 2 bytes. The write offset is then set to the exact
    // bit count, so the 3 padding bits do not count as data.
    const size_t bytes = (size_t(parameters->numberOfBitsOfData) + 7) / 8;
    // The false leaves the bytes in place instead of copying them, so the input buffer must
    // outlive stream.
    BitStream stream(parameters->input, bytes, false);
    stream.SetWriteOffset(parameters->numberOfBitsOfData);
    NetworkViewID viewID;
    uint64_t mode = 0;
    if (!viewID.Read(stream) || !stream.ReadBitsToValue(mode, 3))
    {
        manager->NetLogError(0, "Ignored a malformed RPC '%s' from %s", name, parameters->sender.ToString().c_str());
        return;
    }
    manager->NetLogFull("Received RPC '%s'- mode %d - sender %s", name, int(mode & 3),
                        parameters->sender.ToString().c_str());
    // Only the low two bits decide, so modes 3 and 7 both carry the extra bit. Reading it for
    // another mode would shift the arguments by one bit.
    if ((mode & 3) == 3)
    {
        bool forward = false;
        if (!stream.ReadBit(forward))
        {
            manager->NetLogError(0, "Ignored a malformed RPC '%s' from %s", name, parameters->sender.ToString().c_str());
            return;
        }
        if (forward)
        {
            uint32_t target = 0;
            if (!stream.Read(target))
            {
                manager->NetLogError(0, "Ignored a malformed RPC '%s' from %s", name,
                                     parameters->sender.ToString().c_str());
                return;
            }
            manager->NetLogFull("Relay RPC to specifc target - player ID %s", std::to_string(int32_t(target)).c_str());
            BitStream& relay = manager->GetRelayStream();
            // Builds the payload anew without the target: same view ID and mode, forward bit 0,
            // then what is left of stream. With that bit 0 the receiver passes over the forwarding
            // branch and runs the call itself.
            relay.Reset();
            viewID.Write(relay);
            relay.WriteBitsFromValue(mode, 3);
            relay.Write0();
            relay.Write(stream);
            manager->PerformRPCSpecificTarget(name, relay, int32_t(target));
            return;
        }
    }
    NetworkView* view = manager->ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        manager->NetLogError(0, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                             viewID.ToString().c_str());
        return;
    }
    // Stands before the relay, so a group disabled for this sender stops both the relay and the
    // local call.
    if (!manager->IsPlayerReceiveGroupEnabled(parameters->sender, int32_t(view->GetGroup())))
    {
        manager->NetLogInfo(view->GetInstanceID(), "RPC %s is ignored since the group of the network view is disabled.",
                            name);
        return;
    }
    // The relay gets the payload from its first bit, header included, while local delivery must
    // begin at the arguments. The saved offset restores that position whatever the relay has read.
    const size_t afterHeader = stream.GetReadOffset();
    stream.ResetReadPointer();
    manager->PerformRPCRelay(name, int32_t(mode), viewID, int32_t(view->GetGroup()), parameters->remoteTimestamp,
                             parameters->sender, stream);
    stream.SetReadOffset(afterHeader);
    if (view->GetGameObjectPtr() != nullptr)
        InvokeRPCOnGameObject(view->GetGameObject(), name, stream, parameters->sender, viewID,
                              parameters->remoteTimestamp, *view);
}
