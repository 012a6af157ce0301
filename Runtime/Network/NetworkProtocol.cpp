/*
 * Turns the networking messages into bits and back. Writers of whole messages put the id byte
 * first and their readers start after it, while the RPC parameter pairs carry no id. Nothing in
 * the stream names a field, so a writer and its reader must keep the same order and widths. View
 * IDs go through their own compact bit forms wherever a message holds one. Counts and lengths are
 * held against the unread bits before a container is resized.
 */
#include "Runtime/Network/NetworkProtocol.h"

#include <cstdio>

#include "Runtime/Platform/RakNet/LayerFrames.h"

using RakNet::BitStream;
using RakNet::SystemAddress;

const char* const kRPCNetworkInstantiate = "__RPCNetworkInstantiate";
const char* const kRPCReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
const char* const kRPCRequestViewIDBatch = "__RPCRequestViewIDBatch";
const char* const kRPCNetworkDestroy = "__RPCNetworkDestroy";

namespace
{
// An n-bit field of a 32-bit number: the low-order byte (8 bits), then the
// remaining n - 8 high-order bits; fields of 8 bits or fewer are the low bits.
void WriteViewIDField(BitStream& stream, uint32_t value, uint32_t bits)
{
    if (bits <= 8)
    {
        stream.WriteBitsFromValue(value, bits);
        return;
    }
    // The value 300 in 10 bits goes out as 44 in 8 bits and then 1 in 2 bits.
    stream.WriteBitsFromValue(value & 0xFFu, 8);
    stream.WriteBitsFromValue(value >> 8, bits - 8);
}

uint32_t ReadViewIDField(BitStream& stream, uint32_t bits)
{
    uint64_t low = 0;
    if (bits <= 8)
    {
        stream.ReadBitsToValue(low, bits);
        return uint32_t(low);
    }
    uint64_t high = 0;
    stream.ReadBitsToValue(low, 8);
    stream.ReadBitsToValue(high, bits - 8);
    // Puts the halves back together: 44 and 1 give 44 | (1 << 8) = 300.
    return uint32_t(low | (high << 8));
}
} // namespace

std::string NetworkViewID::ToString() const
{
    // The longest text, with two ten-digit numbers, has 44 characters, so it is never cut short.
    char text[128];
    if (m_Type == 1)
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", m_ID);
    return text;
}

// Tries the 16-bit forms before the 32-bit ones, and tests the ranges before the first bit is
// written, so a refused ID leaves the stream untouched. The leading bits tell Read which form
// follows.
bool NetworkViewID::Write(BitStream& stream) const
{
    const bool scene = m_Type == 1;
    // Prefix 15 with id 1023 is the largest pair that fits: 2 + 4 + 10 = 16 bits. Id 1024 or
    // prefix 16 moves a scene ID to the long form.
    if (scene && m_ID < 1024 && m_LevelPrefix <= 15)
    {
        stream.WriteBitsFromValue(0, 2);
        WriteViewIDField(stream, m_LevelPrefix, 4);
        WriteViewIDField(stream, m_ID, 10);
        return true;
    }
    // An allocated ID has no prefix to carry, so 14 bits remain for the number; 16384 is the first
    // to need the long form.
    if (!scene && m_ID <= 16383)
    {
        stream.WriteBitsFromValue(1, 2);
        WriteViewIDField(stream, m_ID, 14);
        return true;
    }
    if (scene && m_ID <= 16383 && m_LevelPrefix <= 32767)
    {
        // Read takes the first two bits as form 2 and the third as its allocated flag, 0 here and
        // 1 in the branch below. The sizes are 3 + 15 + 14 and 3 + 29, both 32 bits.
        stream.WriteBitsFromValue(4, 3); // 1, 0, 0
        WriteViewIDField(stream, m_LevelPrefix, 15);
        WriteViewIDField(stream, m_ID, 14);
        return true;
    }
    if (!scene && m_ID <= 536870911u)
    {
        stream.WriteBitsFromValue(5, 3); // 1, 0, 1
        WriteViewIDField(stream, m_ID, 29);
        return true;
    }
    return false;
}

bool NetworkViewID::Read(BitStream& stream)
{
    *this = NetworkViewID();
    // Kept so that a long form cut short can be rewound to where it began.
    const size_t start = stream.GetReadOffset();
    // Sixteen bits is the smallest form, so the two short cases need no further check.
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    uint64_t form = 0;
    stream.ReadBitsToValue(form, 2);
    switch (form)
    {
        case 0: // short scene ID
            m_LevelPrefix = ReadViewIDField(stream, 4);
            m_ID = ReadViewIDField(stream, 10);
            m_Type = 1;
            return true;
        case 1: // short allocated ID
            m_ID = ReadViewIDField(stream, 14);
            return true;
        case 2: // long form
        {
            // Two of the 32 bits are already read. Breaking out here, before a member is set,
            // leaves the ID unassigned and reaches the rewind below.
            if (stream.GetNumberOfUnreadBits() < 30)
                break;
            bool allocated = false;
            stream.ReadBit(allocated);
            if (allocated)
                m_ID = ReadViewIDField(stream, 29);
            else
            {
                m_LevelPrefix = ReadViewIDField(stream, 15);
                m_ID = ReadViewIDField(stream, 14);
                m_Type = 1;
            }
            return true;
        }
        default: // a 64-bit form nothing writes: its kind only, prefix and id 0
        {
            if (stream.GetNumberOfUnreadBits() < 62)
                break;
            bool allocated = false;
            stream.ReadBit(allocated);
            // Steps over the rest, 2 + 1 + 61 = 64 bits, so that the next field is read from the
            // right place.
            stream.IgnoreBits(61);
            m_Type = allocated ? 0 : 1;
            return true;
        }
    }
    stream.SetReadOffset(start);
    return false;
}

void WriteEngineAddress(BitStream& stream, const SystemAddress& address)
{
    RakNet::WriteInvertedAddress(stream, address);
}

bool ReadEngineAddress(BitStream& stream, SystemAddress& address)
{
    return RakNet::ReadInvertedAddress(stream, address);
}

// The message's real id must be written straight after this. The prefix takes 1 + 8 = 9 bytes,
// which is why GetMessageDispatchId looks at byte 9.
void WriteTimestampPrefix(BitStream& stream, uint64_t milliseconds)
{
    stream.Write(uint8_t(kNetIdTimestamp));
    stream.Write(milliseconds);
}

uint8_t GetMessageDispatchId(const uint8_t* data, size_t length)
{
    if (data == nullptr || length == 0)
        return 0;
    // A timestamped message too short to hold an inner id falls through and yields the timestamp
    // id itself.
    if (data[0] == kNetIdTimestamp && length >= 10)
        return data[9];
    return data[0];
}

// Leaves the stream at the message body. Behind a prefix, id is read a second time, so the caller
// gets the inner id and not the timestamp's; 1500 milliseconds come out as 1.5.
bool ReadMessageHeader(BitStream& stream, uint8_t& id, double& timestampSeconds)
{
    timestampSeconds = -1.0;
    if (!stream.Read(id))
        return false;
    if (id != kNetIdTimestamp)
        return true;
    uint64_t milliseconds = 0;
    if (!stream.Read(milliseconds) || !stream.Read(id))
        return false;
    timestampSeconds = double(milliseconds) / 1000.0;
    return true;
}

uint32_t ClientInitBatchCount(int32_t minimumFreeViewIDs, uint32_t batchSize)
{
    if (batchSize == 0)
        return 1;
    const uint32_t minimum = minimumFreeViewIDs < 1 ? 1u : uint32_t(minimumFreeViewIDs);
    // Rounds up without forming a sum that could overflow: with batches of 50, a minimum of 100
    // gives 99 / 50 + 1 = 2, and 101 gives 100 / 50 + 1 = 3.
    return (minimum - 1) / batchSize + 1;
}

void WriteClientInit(BitStream& stream, const ClientInitMessage& message)
{
    stream.Write(uint8_t(kNetIdClientInit));
    stream.Write(message.protocolVersion);
    stream.Write(message.serverPlayerIndex);
    stream.Write(message.clientPlayerIndex);
    stream.Write(message.batchSize);
    stream.Write(uint32_t(message.batches.size()));
    for (uint32_t batch : message.batches)
        stream.Write(batch);
}

bool ReadClientInit(BitStream& stream, ClientInitMessage& message)
{
    uint32_t count = 0;
    if (!stream.Read(message.protocolVersion) || !stream.Read(message.serverPlayerIndex) ||
        !stream.Read(message.clientPlayerIndex) || !stream.Read(message.batchSize) || !stream.Read(count))
        return false;
    // Each batch takes 32 bits, so 96 unread bits allow at most 3. This keeps a huge count from
    // sizing the vector, and it means the reads below cannot run short.
    if (count > stream.GetNumberOfUnreadBits() / 32)
        return false;
    message.batches.resize(count);
    for (uint32_t& batch : message.batches)
        stream.Read(batch);
    return true;
}

void WriteRemoveRPCs(BitStream& stream, const RemoveRPCsMessage& message)
{
    stream.Write(uint8_t(kNetIdRemoveRPCs));
    stream.Write(message.playerIndex);
    message.viewID.Write(stream);
    stream.Write(message.groupMask);
}

bool ReadRemoveRPCs(BitStream& stream, RemoveRPCsMessage& message)
{
    // The && chain fixes the order of the reads and stops at the first failure, so earlier fields
    // may already have been overwritten when this returns false.
    return stream.Read(message.playerIndex) && message.viewID.Read(stream) && stream.Read(message.groupMask);
}

void WriteRequestClientInit(BitStream& stream)
{
    stream.Write(uint8_t(kNetIdRequestClientInit));
    stream.Write(kNetworkProtocolVersion);
}

bool ReadRequestClientInit(BitStream& stream, int32_t& protocolVersion)
{
    return stream.Read(protocolVersion);
}

void WriteProxyConnectRequest(BitStream& stream, const ProxyConnectRequestMessage& message)
{
    stream.Write(uint8_t(kNetIdProxyConnectRequest));
    stream.Write(int32_t(1));
    WriteEngineAddress(stream, message.server);
    stream.Write(message.hasPassword);
    // The length and the characters are present only when the flag is true; the reader branches on
    // the same flag.
    if (message.hasPassword)
    {
        stream.Write(uint64_t(message.password.size()));
        stream.Write(message.password.data(), message.password.size());
    }
    stream.Write(message.usesNatPunchthrough);
    stream.Write(int32_t(1));
}

bool ReadProxyConnectRequest(BitStream& stream, ProxyConnectRequestMessage& message)
{
    int32_t one = 0;
    if (!stream.Read(one) || !ReadEngineAddress(stream, message.server) || !stream.Read(message.hasPassword))
        return false;
    message.password.clear();
    if (message.hasPassword)
    {
        uint64_t length = 0;
        // Dividing the unread bits, instead of multiplying the length by 8, keeps an enormous
        // 64-bit length from wrapping round and passing.
        if (!stream.Read(length) || length > stream.GetNumberOfUnreadBits() / 8)
            return false;
        message.password.resize(size_t(length));
        stream.Read(message.password.data(), size_t(length));
    }
    // The closing number is read so that the whole message is consumed; its value is not used.
    return stream.Read(message.usesNatPunchthrough) && stream.Read(one);
}

void WriteRelayHeader(BitStream& stream, const SystemAddress& client)
{
    stream.Write(uint8_t(kNetIdRelayHeader));
    WriteEngineAddress(stream, client);
}

// The id byte and the 6-byte address fill bytes 0 to 6, so the inner message starts at 7. A
// timestamp prefix adds 9 more, putting the id at 16, which needs at least 17 bytes.
uint8_t GetRelayedInnerId(const uint8_t* data, size_t length)
{
    if (data == nullptr || length < 8)
        return 0;
    if (data[7] == kNetIdTimestamp)
        return length >= 17 ? data[16] : 0;
    return data[7];
}

void WriteProxyInitRequest(BitStream& stream)
{
    stream.Write(uint8_t(kNetIdProxyInit));
    stream.Write(int32_t(1));
}

// Request and reply share one id but not one body, so the receiver must know from its own role
// which of them it is reading.
void WriteProxyInitReply(BitStream& stream, int32_t proxyVersion, uint16_t relayPort)
{
    stream.Write(uint8_t(kNetIdProxyInit));
    stream.Write(proxyVersion);
    stream.Write(relayPort);
}

bool ReadProxyInitReply(BitStream& stream, int32_t& proxyVersion, uint16_t& relayPort)
{
    return stream.Read(proxyVersion) && stream.Read(relayPort);
}

bool ReadMasterServerRowIdentifier(BitStream& stream, uint32_t& rowIdentifier)
{
    return stream.Read(rowIdentifier);
}

bool ReadMasterServerRedirect(BitStream& stream, SystemAddress& masterServer, SystemAddress& facilitator)
{
    return ReadEngineAddress(stream, masterServer) && ReadEngineAddress(stream, facilitator);
}

bool ReadMasterServerText(BitStream& stream, std::string& text)
{
    text.clear();
    int32_t length = 0;
    if (!stream.Read(length))
        return false;
    // Handled before the cast below, where a negative length would turn into a huge size_t.
    if (length < 1)
        return true;
    if (size_t(length) > stream.GetNumberOfUnreadBits() / 8)
        return false;
    text.resize(size_t(length));
    stream.Read(text.data(), size_t(length));
    return true;
}

void WriteConnectionTestRequest(BitStream& stream, int32_t port)
{
    stream.Write(uint8_t(kNetIdConnectionTestRequest));
    stream.Write(port);
}

void WriteNetworkInstantiate(BitStream& stream, const NetworkInstantiateParameters& parameters)
{
    stream.Write(parameters.group);
    for (uint32_t word : parameters.assetGUID)
        stream.Write(word);
    stream.Write(parameters.componentIndex);
    for (float value : parameters.position)
        stream.Write(value);
    for (float value : parameters.rotation)
        stream.Write(value);
    stream.Write(int32_t(parameters.viewIDs.size()));
    for (const NetworkViewID& viewID : parameters.viewIDs)
        viewID.Write(stream);
}

bool ReadNetworkInstantiate(BitStream& stream, NetworkInstantiateParameters& parameters)
{
    if (!stream.Read(parameters.group))
        return false;
    for (uint32_t& word : parameters.assetGUID)
    {
        if (!stream.Read(word))
            return false;
    }
    if (!stream.Read(parameters.componentIndex))
        return false;
    for (float& value : parameters.position)
    {
        if (!stream.Read(value))
            return false;
    }
    for (float& value : parameters.rotation)
    {
        if (!stream.Read(value))
            return false;
    }
    int32_t count = 0;
    // Sixteen bits is the smallest view ID, so this only caps the count. Two IDs pass with 32 bits
    // left, yet if the first is a long form the second finds nothing, which is why each Read below
    // is still checked.
    if (!stream.Read(count) || count < 0 || size_t(count) > stream.GetNumberOfUnreadBits() / 16)
        return false;
    parameters.viewIDs.resize(size_t(count));
    for (NetworkViewID& viewID : parameters.viewIDs)
    {
        if (!viewID.Read(stream))
            return false;
    }
    return true;
}

void WriteViewIDBatch(BitStream& stream, uint32_t batch)
{
    stream.Write(batch);
}

bool ReadViewIDBatch(BitStream& stream, uint32_t& batch)
{
    return stream.Read(batch);
}

void WriteNetworkDestroy(BitStream& stream, const NetworkViewID& viewID)
{
    viewID.Write(stream);
}

bool ReadNetworkDestroy(BitStream& stream, NetworkViewID& viewID)
{
    return viewID.Read(stream);
}
