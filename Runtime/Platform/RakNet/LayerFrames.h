#pragma once
// The layer's own bytes: the frames peers exchange on the layer channel
// (handshake and plug-in frames, never handed to the engine), the RPC
// message (id 11) and the unconnected ping datagrams. Pure encoders and
// decoders; every decoder takes untrusted bytes, checks every length and
// fails on anything it does not expect.
//
// Layer frame: type byte, then
//   1 hello   version (1), GUID (uint64), the address the sender connected
//             to (6 bytes), password length (uint16, at most 256), password
//   2 accept  GUID (uint64), the address the server sees the client at (6 bytes)
//   3 refuse  reason (18 full, 23 wrong password)
//   4 plugin  plug-in frame id, payload (any length)
// RPC message: 11, flags (bit 0 timestamp), timestamp (uint64, when
//   flagged), name length (1-255), name (printable ASCII), parameter bit
//   count (uint32), the parameter bytes (exactly ceil(bits / 8), nothing after).
// Unconnected datagram: 0xFF 0xFF "TvxP", kind (1 ping, 2 pong), flags
//   (ping: bit 0 answer only while accepting), time (uint64). 16 bytes.
// Every number is big-endian; an address is the engine's 6-byte form
// (IPv4 with every bit inverted, port).
//
// Threads: pure functions.

#include <cstddef>
#include <cstdint>

#include "Runtime/Platform/RakNet/RakNetTypes.h"

namespace RakNet
{
class BitStream;

enum LayerFrameType : uint8_t
{
    kLayerFrameHello = 1,
    kLayerFrameAccept = 2,
    kLayerFrameRefuse = 3,
    kLayerFramePlugin = 4,
};

struct LayerFrame
{
    LayerFrameType type = kLayerFrameHello;
    RakNetGUID guid;
    SystemAddress address;
    const uint8_t* password = nullptr; // into the decoded bytes
    uint32_t passwordLength = 0;
    uint8_t refuseReason = 0;
    uint8_t pluginId = 0;
    const uint8_t* payload = nullptr; // into the decoded bytes
    size_t payloadLength = 0;
};

// The engine's 6-byte address: the IPv4 octets in network order, each
// inverted, then the port.
void WriteInvertedAddress(BitStream& stream, const SystemAddress& address);
bool ReadInvertedAddress(BitStream& stream, SystemAddress& address);

void WriteHelloFrame(BitStream& out, RakNetGUID guid, const SystemAddress& target, const uint8_t* password,
                     uint32_t passwordLength);
void WriteAcceptFrame(BitStream& out, RakNetGUID guid, const SystemAddress& seenAs);
void WriteRefuseFrame(BitStream& out, uint8_t reason);
void WritePluginFrame(BitStream& out, uint8_t pluginId, const uint8_t* payload, size_t length);
bool DecodeLayerFrame(const uint8_t* data, size_t length, LayerFrame& frame);

struct RPCFrame
{
    char name[256] = {};
    bool hasTimestamp = false;
    uint64_t timestamp = 0;
    uint32_t bitCount = 0;
    const uint8_t* parameters = nullptr; // into the decoded bytes
};
// Appends an RPC message to out (name 1-255 printable characters; false
// and nothing written otherwise).
bool WriteRPCFrame(BitStream& out, const char* name, const uint8_t* parameters, uint32_t bitCount,
                   const uint64_t* timestamp);
bool DecodeRPCFrame(const uint8_t* data, size_t length, RPCFrame& frame);
// 1-255 bytes, each printable ASCII.
bool IsValidRPCName(const char* name);

enum UnconnectedKind : uint8_t
{
    kUnconnectedPing = 1,
    kUnconnectedPong = 2,
};
const size_t kUnconnectedDatagramSize = 16;
struct UnconnectedDatagram
{
    UnconnectedKind kind = kUnconnectedPing;
    bool onlyWhileAccepting = false;
    uint64_t time = 0;
};
void EncodeUnconnectedDatagram(const UnconnectedDatagram& datagram, uint8_t out[kUnconnectedDatagramSize]);
bool DecodeUnconnectedDatagram(const uint8_t* data, size_t length, UnconnectedDatagram& datagram);
} // namespace RakNet
