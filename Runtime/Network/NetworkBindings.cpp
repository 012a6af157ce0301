// The native side of the legacy networking's script types: NetworkPlayer's
// address queries, NetworkViewID's comparisons and ownership, NetworkView's
// lookup, NetworkMessageInfo's null view and BitStream's serialisers over
// the packer the network view hands it.
#include <string>

#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptTypes.h"
#include "Runtime/Network/NetworkUtilities.h"
#include "Runtime/Network/NetworkView.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
// The packer behind a managed stream; null with NullReferenceException
// "CHECK_PTR" pending for a null stream or one without its packer.
BitstreamPacker* GetPacker(ScriptingObject* self)
{
    // Callers need one test only: a null result means the exception is already raised, so they
    // return without touching the script's value.
    if (self == nullptr)
    {
        RaiseNullException("CHECK_PTR");
        return nullptr;
    }
    return GetNativeHandleOrRaise<BitstreamPacker>(self, "CHECK_PTR");
}

ScriptingString* NewString(const std::string& text)
{
    // Passing the length keeps the whole text, including any zero byte inside it, and an empty
    // string gives an empty managed string.
    return ScriptingStringNewWithLength(text.data(), text.size());
}
} // namespace

// ---- NetworkPlayer ----

ScriptingString* NetworkPlayer_Internal_GetIPAddress(int32_t index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // An index without a connected player also gives an empty string, so a script can't tell that
    // case from having no manager.
    return NewString(manager != nullptr ? manager->GetIPAddress(index) : std::string());
}

int32_t NetworkPlayer_Internal_GetPort(int32_t index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // 0 stands for both no manager and no such player, matching what the manager's own GetPort
    // answers for an unknown index.
    return manager != nullptr ? manager->GetPort(index) : 0;
}

ScriptingString* NetworkPlayer_Internal_GetExternalIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return NewString(manager != nullptr ? manager->GetExternalIP() : std::string());
}

int32_t NetworkPlayer_Internal_GetExternalPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetExternalPort() : 0;
}

ScriptingString* NetworkPlayer_Internal_GetLocalIP()
{
    // Unlike its neighbours this needs no manager: the address comes from a free function, so it
    // is answered outside a session too.
    return NewString(GetLocalIP());
}

int32_t NetworkPlayer_Internal_GetLocalPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetLocalPort() : 0;
}

int32_t NetworkPlayer_Internal_GetPlayerIndex()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // -1 is also the ID the manager holds while disconnected, so scripts see one value for no
    // player.
    return manager != nullptr ? manager->GetPlayerID() : -1;
}

ScriptingString* NetworkPlayer_Internal_GetGUID(int32_t index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // The missing GUID is the text "0" and not an empty string, the same answer the manager gives
    // for an unknown index.
    return NewString(manager != nullptr ? manager->GetGUID(index) : std::string("0"));
}

ScriptingString* NetworkPlayer_Internal_GetLocalGUID()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return NewString(manager != nullptr ? manager->GetLocalGUID() : std::string("0"));
}

// ---- NetworkViewID ----

void NetworkViewID_INTERNAL_get_unassigned(ScriptingNetworkViewID* value)
{
    *value = ToScriptingViewID(NetworkViewID::GetUnassigned());
}

ScriptingBool NetworkViewID_INTERNAL_CALL_Internal_IsMine(ScriptingNetworkViewID* value)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // Without a manager no ID counts as this process's own.
    return manager != nullptr && manager->WasViewIdAllocatedByMe(FromScriptingViewID(*value));
}

void NetworkViewID_INTERNAL_CALL_Internal_GetOwner(ScriptingNetworkViewID* value, ScriptingNetworkPlayer* player)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // The index is written on both paths, so the script's player struct never keeps a stale owner.
    player->index = manager != nullptr ? manager->GetNetworkViewIDOwner(FromScriptingViewID(*value)) : -1;
}

ScriptingString* NetworkViewID_INTERNAL_CALL_Internal_GetString(ScriptingNetworkViewID* value)
{
    return NewString(FromScriptingViewID(*value).ToString());
}

ScriptingBool NetworkViewID_INTERNAL_CALL_Internal_Compare(ScriptingNetworkViewID* lhs, ScriptingNetworkViewID* rhs)
{
    return FromScriptingViewID(*rhs) == FromScriptingViewID(*lhs);
}

// ---- NetworkView, NetworkMessageInfo ----

ScriptingObject* NetworkView_INTERNAL_CALL_Find(ScriptingNetworkViewID* viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    NetworkView* view = manager != nullptr ? manager->ViewIDToNetworkView(FromScriptingViewID(*viewID)) : nullptr;
    // A missing manager and an ID that resolves to no view both end as a plain null for the
    // script, with no exception raised here.
    return view != nullptr ? GetOrCreateScriptingWrapper(view) : nullptr;
}

ScriptingObject* NetworkMessageInfo_NullNetworkView()
{
    return nullptr;
}

// ---- BitStream ----

void BitStream_Serializeb(ScriptingObject* self, int32_t* value)
{
    BitstreamPacker* packer = GetPacker(self);
    if (packer == nullptr)
        return;
    // The script side passes a 32-bit integer, so it goes through a real bool and back. A value of
    // 5 becomes true, and what is stored afterwards is 0 or 1 only.
    bool flag = *value != 0;
    packer->Serialize(flag);
    *value = flag ? 1 : 0;
}

void BitStream_Serializec(ScriptingObject* self, uint16_t* value)
{
    BitstreamPacker* packer = GetPacker(self);
    if (packer == nullptr)
        return;
    // The character's first byte only.
    char* first = reinterpret_cast<char*>(value);
    packer->Serialize(*first);
}

void BitStream_Serializes(ScriptingObject* self, int16_t* value)
{
    // The type of *value picks the packer's overload, here the 16-bit one. Changing the
    // parameter's type would change what goes into the stream, so both ends would have to change
    // together.
    if (BitstreamPacker* packer = GetPacker(self))
        packer->Serialize(*value);
}

void BitStream_Serializei(ScriptingObject* self, int32_t* value)
{
    if (BitstreamPacker* packer = GetPacker(self))
        packer->Serialize(*value);
}

void BitStream_Serializef(ScriptingObject* self, float* value, float maxDelta)
{
    // The value goes in by reference, as in the quaternion and vector versions below, so one call
    // serves both directions: a writing stream sends it, a reading one fills it in place.
    if (BitstreamPacker* packer = GetPacker(self))
        packer->Serialize(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializeq(ScriptingObject* self, Quaternionf* value, float maxDelta)
{
    if (BitstreamPacker* packer = GetPacker(self))
        packer->Serialize(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializev(ScriptingObject* self, Vector3f* value, float maxDelta)
{
    if (BitstreamPacker* packer = GetPacker(self))
        packer->Serialize(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializen(ScriptingObject* self, ScriptingNetworkViewID* viewID)
{
    BitstreamPacker* packer = GetPacker(self);
    if (packer == nullptr)
        return;
    // The packer works on the native ID type, so the script's struct is converted first and stored
    // back afterwards. The store matters on a reading stream, where the packer has replaced the
    // ID.
    NetworkViewID id = FromScriptingViewID(*viewID);
    packer->Serialize(id);
    *viewID = ToScriptingViewID(id);
}

ScriptingBool BitStream_get_isReading(ScriptingObject* self)
{
    BitstreamPacker* packer = GetPacker(self);
    // With an unusable stream both this and get_isWriting answer false, so one being false does
    // not prove the other true.
    return packer != nullptr && packer->IsReading();
}

ScriptingBool BitStream_get_isWriting(ScriptingObject* self)
{
    BitstreamPacker* packer = GetPacker(self);
    return packer != nullptr && packer->IsWriting();
}

void BitStream_Serialize(ScriptingObject* self, ScriptingString** value)
{
    BitstreamPacker* packer = GetPacker(self);
    if (packer == nullptr)
        return;
    // The script's old string is converted only when it is to be sent. A reading stream starts
    // from empty text, which the packer then fills.
    std::string text = packer->IsWriting() ? ScriptingStringToUTF8(*value) : std::string();
    packer->Serialize(text);
    // Only reading replaces the script's reference. After writing, the script keeps the very
    // string object it passed in, and no new one is allocated.
    if (packer->IsReading())
        ScriptingStoreReferenceAt(value, reinterpret_cast<ScriptingObject*>(NewString(text)));
}
