#pragma once
// The network manager's records: a connected player, a buffered RPC, the
// 16-byte asset GUID of network-instantiated prefabs, and the message info
// handed to scripts.
//
// Threads: plain values on the main thread.

#include <cstdint>
#include <string>

#include "Runtime/Network/NetworkProtocol.h"
#include "Runtime/Platform/RakNet/RakNetTypes.h"

namespace RakNet
{
class BitStream;
}

// One connected player; on a client the only entry is the server.
struct PlayerTable
{
    int32_t playerIndex = -1;
    // The player's slot in every view's per-player marks.
    int32_t initIndex = 0;
    // The player's own address, also when it came through the proxy.
    RakNet::SystemAddress playerAddress;
    // Groups whose state updates and instantiations are taken from the player.
    uint32_t receiveGroupMask = 0xFFFFFFFFu;
    // Groups whose RPCs and state go to the player.
    uint32_t sendGroupMask = 0xFFFFFFFFu;
    // Set while OnPlayerDisconnected runs, just before the entry goes.
    bool isDisconnected = false;
    // Reached through the proxy (messages to it carry the relay header).
    bool relayed = false;
    std::string guid;
};

// A buffered RPC, kept in arrival order from the server's first buffered
// call to the next disconnect.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int32_t playerIndex = -1;
    int32_t group = 0;
    RakNet::BitStream* parameters = nullptr; // owned copy
};

// An asset's 16-byte GUID, stored as "GUID" with "data[0]" to "data[3]"
// ("unsigned int"); ordered word by word as unsigned numbers.
struct AssetGUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "GUID"; }
    static constexpr size_t kMinimumStoredSize = 16;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
    bool operator<(const AssetGUID& other) const
    {
        for (int i = 0; i < 4; ++i)
        {
            if (data[i] != other.data[i])
                return data[i] < other.data[i];
        }
        return false;
    }
    bool operator==(const AssetGUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
};

// What a script's OnSerializeNetworkView, RPC or OnNetworkInstantiate learns
// of a message; the managed NetworkMessageInfo has this layout.
struct NetworkMessageInfo
{
    double timestamp = -1.0; // seconds
    int32_t sender = -1;     // player index
    NetworkViewID viewID;
};
