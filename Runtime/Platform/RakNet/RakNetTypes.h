#pragma once
// The peer layer's plain types: addresses, GUIDs, packets, RPC parameters,
// send options and the message ids the layer itself raises.
//
// Threads: plain values.

#include <cstddef>
#include <cstdint>
#include <string>

namespace RakNet
{
// The longest password a connection can give or a peer can ask for (bytes):
// the same on both sides, so that any password a server takes can be given.
const uint32_t kMaxPasswordBytes = 256;

// An IPv4 address and port. binaryAddress holds the address in network byte
// order (as in sockaddr_in); the port is a host number. An address whose
// binaryAddress is kUnassignedIP has no IP ("unset"); the unassigned address
// has neither IP nor port.
struct SystemAddress
{
    static const uint32_t kUnassignedIP = 0xFFFFFFFFu;

    uint32_t binaryAddress = kUnassignedIP;
    uint16_t port = 0xFFFF;

    SystemAddress() = default;
    SystemAddress(uint32_t networkOrderIP, uint16_t hostPort) : binaryAddress(networkOrderIP), port(hostPort) {}
    // From a dotted IPv4 text ("127.0.0.1"); a text that is not one leaves the IP unset.
    SystemAddress(const char* dottedIP, uint16_t hostPort);

    // The all-zero address (IP 0.0.0.0, port 0).
    static SystemAddress Zero() { return SystemAddress(uint32_t(0), uint16_t(0)); }

    bool IsIPSet() const { return binaryAddress != kUnassignedIP; }
    // "a.b.c.d:port", or "a.b.c.d" without the port; "UNASSIGNED_SYSTEM_ADDRESS" when unassigned.
    std::string ToString(bool withPort = true) const;
    // Sets the IP from a dotted text; false (nothing changed) when it is not one.
    bool SetBinaryAddress(const char* dottedIP);
    // The IP in host byte order.
    uint32_t GetHostOrderIP() const;

    bool operator==(const SystemAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
};
extern const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;

// A peer's 64-bit identity, random per start-up. Its text is the decimal number.
struct RakNetGUID
{
    uint64_t g = 0;

    RakNetGUID() = default;
    explicit RakNetGUID(uint64_t value) : g(value) {}
    std::string ToString() const;
    // From the decimal text; false (unchanged) when it is not one.
    bool FromString(const char* text);
    bool operator==(const RakNetGUID& other) const { return g == other.g; }
    bool operator!=(const RakNetGUID& other) const { return g != other.g; }
};
extern const RakNetGUID UNASSIGNED_RAKNET_GUID; // 0

// One received message or layer event. data[0] is the message id; the
// packet owns its bytes until DeallocatePacket.
struct Packet
{
    SystemAddress systemAddress;
    RakNetGUID guid;
    uint32_t length = 0;  // bytes
    uint32_t bitSize = 0; // length * 8
    uint8_t* data = nullptr;
};

// What an RPC handler receives.
struct RPCParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    uint64_t remoteTimestamp = 0; // milliseconds of GetTime, 0 when the call carried none
    const char* functionName = "";
    class RakPeerInterface* recipient = nullptr;
};
typedef void (*RPCFunction)(RPCParameters* parameters);

enum PacketPriority : int32_t
{
    SYSTEM_PRIORITY = 0,
    HIGH_PRIORITY = 1,
    MEDIUM_PRIORITY = 2,
    LOW_PRIORITY = 3,
};

enum PacketReliability : int32_t
{
    UNRELIABLE = 0,
    UNRELIABLE_SEQUENCED = 1,
    RELIABLE = 2,
    RELIABLE_ORDERED = 3,
};

// Ids of the events the layer and its plug-ins raise (byte 0 of a packet).
// A peer's message that starts with one of them (or carries one behind a
// timestamp prefix) is dropped: only the layer says these.
enum LayerMessageId : uint8_t
{
    ID_RPC = 11,
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,
    ID_CONNECTION_LOST = 20,
    ID_RSA_PUBLIC_KEY_MISMATCH = 21,
    ID_CONNECTION_BANNED = 22,
    ID_INVALID_PASSWORD = 23,
    ID_MODIFIED_PACKET = 26,
    ID_TIMESTAMP = 27,
    ID_PONG = 28,
    ID_NAT_TARGET_NOT_CONNECTED = 69,
    ID_NAT_TARGET_CONNECTION_LOST = 71,
    ID_NAT_PUNCHTHROUGH_FAILED = 73,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
    ID_DATABASE_QUERY_REQUEST = 75,
    ID_DATABASE_UPDATE_ROW = 76,
    ID_DATABASE_REMOVE_ROW = 77,
    ID_DATABASE_QUERY_REPLY = 78,
    ID_DATABASE_UNKNOWN_TABLE = 79,
    ID_DATABASE_INCORRECT_PASSWORD = 80,
    ID_NAT_TYPE_DETECTION_RESULT = 108,
};

// True for the ids only the layer raises: 14-26, 28, 69-80, 108.
bool IsLayerEventId(uint8_t id);
// True when a peer's message of these bytes names a layer event: byte 0, or
// byte 9 behind a timestamp prefix (27 and at least 10 bytes).
bool IsLayerEventMessage(const uint8_t* data, size_t length);

// Where the layer binds: a port (0 for any free one) and a dotted IPv4 text
// (empty for every interface).
struct SocketDescriptor
{
    uint16_t port = 0;
    char hostAddress[32] = {};

    SocketDescriptor() = default;
    SocketDescriptor(uint16_t bindPort, const char* bindAddress);
};
} // namespace RakNet
