#pragma once
// What travels between the peers of a legacy multiplayer game: message ids,
// the network view ID and its 16- or 32-bit wire form, the engine's 6-byte
// address, the timestamp prefix with its dispatch rule, and the writers and
// readers of the engine's own messages (127-136), the master server's
// (200-202), the connection test request (253) and the parameters of the
// four internal RPCs.
//
// Every reader takes bytes from outside: it checks the unread bits before
// each field, bounds every count by them before anything is sized from it,
// and returns false on a short or impossible message (its output is then
// not to be used). Numbers are big-endian (RakNet::BitStream).
//
// Threads: pure functions and plain values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/RakNetTypes.h"

// Message ids: the layer's events (below 127, RakNetTypes.h) and ours.
enum NetworkMessageId : uint8_t
{
    kNetIdInternal = 1,
    kNetIdRPC = RakNet::ID_RPC,
    kNetIdTimestamp = RakNet::ID_TIMESTAMP,
    kNetIdStateUpdate = 127,
    kNetIdStateInitial = 128,
    kNetIdClientInit = 129,
    kNetIdRemoveRPCs = 130,
    kNetIdRequestClientInit = 131,
    kNetIdProxyConnectRequest = 132,
    kNetIdProxiedClientMark = 133,
    kNetIdRelayHeader = 134,
    kNetIdRelayedMessage = 135,
    kNetIdProxyInit = 136,
    kNetIdMasterServerRowIdentifier = 200,
    kNetIdMasterServerRedirect = 201,
    kNetIdMasterServerText = 202,
    kNetIdConnectionTestRequest = 253,
    kNetIdConnectionTestReply = 254,
};

const int32_t kNetworkProtocolVersion = 1;

// {level prefix, id, type: 1 scene view ID, 0 allocated}; all zero is unassigned.
struct NetworkViewID
{
    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = 0;

    static NetworkViewID GetUnassigned() { return NetworkViewID(); }
    static NetworkViewID Scene(uint32_t levelPrefix, uint32_t id) { return NetworkViewID{levelPrefix, id, 1}; }
    static NetworkViewID Allocated(uint32_t id) { return NetworkViewID{0, id, 0}; }

    bool IsSceneID() const { return m_Type == 1; }
    bool IsUnassigned() const { return m_LevelPrefix == 0 && m_ID == 0 && m_Type == 0; }
    // "SceneID: %u Level Prefix: %u" or "AllocatedID: %u".
    std::string ToString() const;

    // The wire form (16 bits when it fits, else 32); false and nothing
    // written for an ID no form can carry (scene id > 16383 or prefix >
    // 32767, allocated id > 536870911).
    bool Write(RakNet::BitStream& stream) const;
    // False, the ID unassigned and nothing consumed, when the stream is short.
    bool Read(RakNet::BitStream& stream);

    bool operator==(const NetworkViewID& other) const
    {
        return m_LevelPrefix == other.m_LevelPrefix && m_ID == other.m_ID && m_Type == other.m_Type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }
};

// The engine's 6-byte address: IPv4 octets (network order) inverted, then the port.
void WriteEngineAddress(RakNet::BitStream& stream, const RakNet::SystemAddress& address);
bool ReadEngineAddress(RakNet::BitStream& stream, RakNet::SystemAddress& address);

// 27 and the time in milliseconds (64-bit).
void WriteTimestampPrefix(RakNet::BitStream& stream, uint64_t milliseconds);
// The id a message is dispatched on: byte 9 behind a timestamp prefix when
// the message has at least 10 bytes, else byte 0 (0 for no bytes).
uint8_t GetMessageDispatchId(const uint8_t* data, size_t length);
// Reads an optional timestamp prefix and the id byte: timestamp in seconds
// (milliseconds / 1000.0) or -1 without a prefix.
bool ReadMessageHeader(RakNet::BitStream& stream, uint8_t& id, double& timestampSeconds);

// 129: client initialisation.
struct ClientInitMessage
{
    int32_t protocolVersion = kNetworkProtocolVersion;
    int32_t serverPlayerIndex = 0;
    int32_t clientPlayerIndex = 0;
    uint32_t batchSize = 0;
    std::vector<uint32_t> batches;
};
// (minimum free view IDs - 1) / batch size + 1, 1 for batch size 0 (a
// minimum below 1 counts as 1).
uint32_t ClientInitBatchCount(int32_t minimumFreeViewIDs, uint32_t batchSize);
void WriteClientInit(RakNet::BitStream& stream, const ClientInitMessage& message);
// From after the id byte. The batch count must fit the unread bits.
bool ReadClientInit(RakNet::BitStream& stream, ClientInitMessage& message);

// 130: remove buffered RPCs.
struct RemoveRPCsMessage
{
    int32_t playerIndex = -1;
    NetworkViewID viewID;
    uint32_t groupMask = 0;
};
void WriteRemoveRPCs(RakNet::BitStream& stream, const RemoveRPCsMessage& message);
bool ReadRemoveRPCs(RakNet::BitStream& stream, RemoveRPCsMessage& message);

// 131: client initialisation request (id, protocol version).
void WriteRequestClientInit(RakNet::BitStream& stream);
bool ReadRequestClientInit(RakNet::BitStream& stream, int32_t& protocolVersion);

// 132: proxied connect request.
struct ProxyConnectRequestMessage
{
    RakNet::SystemAddress server;
    bool hasPassword = false;
    std::string password;
    bool usesNatPunchthrough = false;
};
void WriteProxyConnectRequest(RakNet::BitStream& stream, const ProxyConnectRequestMessage& message);
// From after the id byte; the password length must fit the unread bytes.
bool ReadProxyConnectRequest(RakNet::BitStream& stream, ProxyConnectRequestMessage& message);

// 134: the relay header in front of a message for a client behind the proxy.
void WriteRelayHeader(RakNet::BitStream& stream, const RakNet::SystemAddress& client);
// 135: a relayed client message. The inner id stands at byte 7, or at byte
// 16 behind a timestamp prefix; 0 when the message is too short for it.
uint8_t GetRelayedInnerId(const uint8_t* data, size_t length);

// 136 both ways: server to proxy (id, int32 1); proxy to server (id,
// version, relay port).
void WriteProxyInitRequest(RakNet::BitStream& stream);
void WriteProxyInitReply(RakNet::BitStream& stream, int32_t proxyVersion, uint16_t relayPort);
bool ReadProxyInitReply(RakNet::BitStream& stream, int32_t& proxyVersion, uint16_t& relayPort);

// 200-202: master server messages (readers from after the id byte).
bool ReadMasterServerRowIdentifier(RakNet::BitStream& stream, uint32_t& rowIdentifier);
bool ReadMasterServerRedirect(RakNet::BitStream& stream, RakNet::SystemAddress& masterServer,
                              RakNet::SystemAddress& facilitator);
// A length below 1 gives true and an empty text ("nothing to show"); a
// length beyond the unread bytes fails.
bool ReadMasterServerText(RakNet::BitStream& stream, std::string& text);

// 253: connection test request with the port to test.
void WriteConnectionTestRequest(RakNet::BitStream& stream, int32_t port);

// Parameters of "__RPCNetworkInstantiate".
struct NetworkInstantiateParameters
{
    int32_t group = 0;
    uint32_t assetGUID[4] = {};
    uint8_t componentIndex = 255;
    float position[3] = {};
    float rotation[4] = {0, 0, 0, 1};
    std::vector<NetworkViewID> viewIDs;
};
void WriteNetworkInstantiate(RakNet::BitStream& stream, const NetworkInstantiateParameters& parameters);
// The view ID count must be at least 0 and fit the unread bits (16 each).
bool ReadNetworkInstantiate(RakNet::BitStream& stream, NetworkInstantiateParameters& parameters);
// "__RPCReceiveViewIDBatch": the batch number.
void WriteViewIDBatch(RakNet::BitStream& stream, uint32_t batch);
bool ReadViewIDBatch(RakNet::BitStream& stream, uint32_t& batch);
// "__RPCNetworkDestroy": the view ID.
void WriteNetworkDestroy(RakNet::BitStream& stream, const NetworkViewID& viewID);
bool ReadNetworkDestroy(RakNet::BitStream& stream, NetworkViewID& viewID);

// The internal RPC names.
extern const char* const kRPCNetworkInstantiate; // "__RPCNetworkInstantiate"
extern const char* const kRPCReceiveViewIDBatch; // "__RPCReceiveViewIDBatch"
extern const char* const kRPCRequestViewIDBatch; // "__RPCRequestViewIDBatch"
extern const char* const kRPCNetworkDestroy;     // "__RPCNetworkDestroy"
