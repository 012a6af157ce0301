#pragma once
// The managed value types of the legacy networking in their managed layout
// (the internal calls pass them by address): NetworkPlayer (the index),
// NetworkViewID (level prefix, id, type), NetworkMessageInfo (timestamp in
// seconds, sender, view ID; 24 bytes).

#include <cstdint>

#include "Runtime/Network/NetworkProtocol.h"
#include "Runtime/Network/NetworkTypes.h"

struct ScriptingNetworkPlayer
{
    int32_t index;
};

struct ScriptingNetworkViewID
{
    uint32_t levelPrefix;
    uint32_t id;
    uint32_t type;
};

struct ScriptingNetworkMessageInfo
{
    double timestamp;
    ScriptingNetworkPlayer sender;
    ScriptingNetworkViewID viewID;
};
static_assert(sizeof(ScriptingNetworkMessageInfo) == 24, "the managed NetworkMessageInfo takes 24 bytes");
static_assert(sizeof(ScriptingNetworkViewID) == sizeof(NetworkViewID), "one layout for both view IDs");

inline NetworkViewID FromScriptingViewID(const ScriptingNetworkViewID& id)
{
    return NetworkViewID{id.levelPrefix, id.id, id.type};
}

inline ScriptingNetworkViewID ToScriptingViewID(const NetworkViewID& id)
{
    return ScriptingNetworkViewID{id.m_LevelPrefix, id.m_ID, id.m_Type};
}

inline ScriptingNetworkMessageInfo ToScriptingMessageInfo(const NetworkMessageInfo& info)
{
    return ScriptingNetworkMessageInfo{info.timestamp, ScriptingNetworkPlayer{info.sender}, ToScriptingViewID(info.viewID)};
}
