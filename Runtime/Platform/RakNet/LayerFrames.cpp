/*
 * Builds and parses the layer's frames, each writer paired with a decoder that must agree on field
 * order and sizes. Layer and RPC frames go through BitStream, while unconnected datagrams are laid
 * out by hand at fixed offsets. Decoders accept a frame only when its length matches its contents,
 * and return false otherwise. Password, payload and parameter pointers in a decoded frame point
 * into the caller's buffer, so they last only as long as it does.
 */
#include "Runtime/Platform/RakNet/LayerFrames.h"

#include <cstring>

#include "Runtime/Platform/RakNet/BitStream.h"

namespace RakNet
{
namespace
{
// The datagram code puts the kind at offset 6, directly behind these bytes, so their number cannot
// change alone.
const uint8_t kUnconnectedMagic[6] = {0xFF, 0xFF, 'T', 'v', 'x', 'P'};
// DecodeLayerFrame refuses a hello with another version, so raising this cuts off peers that still
// send the old one.
const uint8_t kHelloVersion = 1;
} // namespace

// Six bytes: the four address octets, each complemented (10 travels as 245), then the port as a
// plain number.
void WriteInvertedAddress(BitStream& stream, const SystemAddress& address)
{
    uint8_t octets[4];
    std::memcpy(octets, &address.binaryAddress, 4); // network order in memory
    for (uint8_t& octet : octets)
        octet = uint8_t(~octet);
    stream.WriteBytes(octets, 4);
    stream.Write(address.port);
}

bool ReadInvertedAddress(BitStream& stream, SystemAddress& address)
{
    // Checking all 48 bits up front means neither read below can fail and leave the address half
    // filled.
    if (stream.GetNumberOfUnreadBits() < 48)
        return false;
    uint8_t octets[4];
    stream.ReadBytes(octets, 4);
    for (uint8_t& octet : octets)
        octet = uint8_t(~octet);
    std::memcpy(&address.binaryAddress, octets, 4);
    stream.Read(address.port);
    return true;
}

void WriteHelloFrame(BitStream& out, RakNetGUID guid, const SystemAddress& target, const uint8_t* password,
                     uint32_t passwordLength)
{
    // A longer password is cut, not refused; the length field then carries the cut length, which
    // the decoder accepts.
    if (passwordLength > kMaxPasswordBytes)
        passwordLength = kMaxPasswordBytes;
    out.Write(uint8_t(kLayerFrameHello));
    out.Write(kHelloVersion);
    out.Write(guid.g);
    WriteInvertedAddress(out, target);
    out.Write(uint16_t(passwordLength));
    out.WriteBytes(password, passwordLength);
}

void WriteAcceptFrame(BitStream& out, RakNetGUID guid, const SystemAddress& seenAs)
{
    out.Write(uint8_t(kLayerFrameAccept));
    out.Write(guid.g);
    WriteInvertedAddress(out, seenAs);
}

void WriteRefuseFrame(BitStream& out, uint8_t reason)
{
    out.Write(uint8_t(kLayerFrameRefuse));
    out.Write(reason);
}

void WritePluginFrame(BitStream& out, uint8_t pluginId, const uint8_t* payload, size_t length)
{
    out.Write(uint8_t(kLayerFramePlugin));
    out.Write(pluginId);
    out.WriteBytes(payload, length);
}

bool DecodeLayerFrame(const uint8_t* data, size_t length, LayerFrame& frame)
{
    // Starts from a default frame. The type is set only after a case's checks pass, though a
    // failed decode may already have filled other fields.
    frame = LayerFrame();
    if (data == nullptr || length == 0)
        return false;
    BitStream in(data, length, false);
    uint8_t type = 0;
    in.Read(type);
    switch (type)
    {
        case kLayerFrameHello:
        {
            uint8_t version = 0;
            uint16_t passwordLength = 0;
            // The fixed part takes 18 bytes: type 1, version 1, guid 8, address 6, password length
            // 2. What is left must be exactly the password, so both a short frame and trailing
            // bytes are refused.
            if (!in.Read(version) || version != kHelloVersion || !in.Read(frame.guid.g) ||
                !ReadInvertedAddress(in, frame.address) || !in.Read(passwordLength) ||
                passwordLength > kMaxPasswordBytes || in.GetNumberOfUnreadBits() != size_t(passwordLength) * 8)
                return false;
            frame.type = kLayerFrameHello;
            frame.passwordLength = passwordLength;
            // The password is the tail of the frame: with 18 fixed bytes and 5 of password, length
            // is 23 and it starts at data + 18.
            frame.password = data + (length - passwordLength);
            return true;
        }
        case kLayerFrameAccept:
            if (length != 1 + 8 + 6 || !in.Read(frame.guid.g) || !ReadInvertedAddress(in, frame.address))
                return false;
            frame.type = kLayerFrameAccept;
            return true;
        case kLayerFrameRefuse:
            if (length != 2 || !in.Read(frame.refuseReason))
                return false;
            // Any other reason is refused here, so a new one has to be added to this test before
            // receivers accept it.
            if (frame.refuseReason != ID_NO_FREE_INCOMING_CONNECTIONS && frame.refuseReason != ID_INVALID_PASSWORD)
                return false;
            frame.type = kLayerFrameRefuse;
            return true;
        case kLayerFramePlugin:
            // An empty payload is valid: at length 2 the payload pointer is one past the end and
            // its length is 0.
            if (length < 2)
                return false;
            frame.type = kLayerFramePlugin;
            frame.pluginId = data[1];
            frame.payload = data + 2;
            frame.payloadLength = length - 2;
            return true;
        default:
            return false;
    }
}

bool IsValidRPCName(const char* name)
{
    if (name == nullptr)
        return false;
    size_t length = 0;
    for (; name[length] != '\0'; ++length)
    {
        // The name's length travels in one byte, so a 256th character is refused. Only printable
        // ASCII, space included, is allowed.
        if (length == 255 || uint8_t(name[length]) < 0x20 || uint8_t(name[length]) > 0x7E)
            return false;
    }
    return length != 0;
}

bool WriteRPCFrame(BitStream& out, const char* name, const uint8_t* parameters, uint32_t bitCount,
                   const uint64_t* timestamp)
{
    // Everything that can be refused is tested before the first write, so a false return leaves
    // the stream untouched.
    if (!IsValidRPCName(name) || (bitCount != 0 && parameters == nullptr))
        return false;
    const size_t nameLength = std::strlen(name);
    out.Write(uint8_t(ID_RPC));
    // The flags byte tells the decoder whether eight timestamp bytes follow before the name.
    out.Write(uint8_t(timestamp != nullptr ? 1 : 0));
    if (timestamp != nullptr)
        out.Write(*timestamp);
    out.Write(uint8_t(nameLength));
    out.WriteBytes(reinterpret_cast<const uint8_t*>(name), nameLength);
    out.Write(bitCount);
    // Left-aligned, so a partial last byte gives its high bits: for 12 bits, the first byte and
    // the top half of the second. The padding then fills the low half with zeros, and bitCount
    // still says 12.
    out.WriteBits(parameters, bitCount, false);
    // The parameter bits end in a whole byte, as they are read back.
    out.AlignWriteToByteBoundary();
    return true;
}

bool DecodeRPCFrame(const uint8_t* data, size_t length, RPCFrame& frame)
{
    frame.name[0] = '\0';
    frame.hasTimestamp = false;
    frame.timestamp = 0;
    frame.bitCount = 0;
    frame.parameters = nullptr;
    if (data == nullptr || length < 2 || data[0] != ID_RPC)
        return false;
    BitStream in(data, length, false);
    in.IgnoreBytes(1);
    uint8_t flags = 0;
    uint8_t nameLength = 0;
    // Bits other than the timestamp flag are refused, as they could announce fields this decoder
    // does not know.
    if (!in.Read(flags) || (flags & ~1u) != 0)
        return false;
    frame.hasTimestamp = (flags & 1u) != 0;
    if (frame.hasTimestamp && !in.Read(frame.timestamp))
        return false;
    if (!in.Read(nameLength) || nameLength == 0 || !in.ReadBytes(reinterpret_cast<uint8_t*>(frame.name), nameLength))
        return false;
    // The length byte can be 255, so the name array needs room for 256 characters with the
    // terminator.
    frame.name[nameLength] = '\0';
    // Repeats the character test of IsValidRPCName, since these bytes come from the sender. A zero
    // byte inside the name fails it as well.
    for (size_t i = 0; i < nameLength; ++i)
    {
        if (uint8_t(frame.name[i]) < 0x20 || uint8_t(frame.name[i]) > 0x7E)
            return false;
    }
    if (!in.Read(frame.bitCount))
        return false;
    // Widened to size_t before adding 7, so that a bit count near the 32-bit limit does not wrap
    // to a tiny size where size_t is 64 bits.
    const size_t parameterBytes = (size_t(frame.bitCount) + 7) / 8;
    if (in.GetNumberOfUnreadBits() != parameterBytes * 8)
        return false;
    // Set only on success; after a failed decode it is still null, while the name and timestamp
    // may hold partial results.
    frame.parameters = data + (length - parameterBytes);
    return true;
}

void EncodeUnconnectedDatagram(const UnconnectedDatagram& datagram, uint8_t out[kUnconnectedDatagramSize])
{
    std::memcpy(out, kUnconnectedMagic, sizeof(kUnconnectedMagic));
    out[6] = datagram.kind;
    out[7] = datagram.onlyWhileAccepting ? 1 : 0;
    // Most significant byte first: i = 0 shifts by 56, i = 7 by 0. The decoder shifts the bytes
    // back in the same order.
    for (int i = 0; i < 8; ++i)
        out[8 + i] = uint8_t(datagram.time >> (56 - 8 * i));
}

bool DecodeUnconnectedDatagram(const uint8_t* data, size_t length, UnconnectedDatagram& datagram)
{
    // The exact length is tested before any byte is read, and the datagram is not touched until
    // all checks have passed.
    if (data == nullptr || length != kUnconnectedDatagramSize ||
        std::memcmp(data, kUnconnectedMagic, sizeof(kUnconnectedMagic)) != 0)
        return false;
    if ((data[6] != kUnconnectedPing && data[6] != kUnconnectedPong) || (data[7] & ~1u) != 0)
        return false;
    datagram.kind = UnconnectedKind(data[6]);
    datagram.onlyWhileAccepting = (data[7] & 1u) != 0;
    datagram.time = 0;
    for (int i = 0; i < 8; ++i)
        datagram.time = (datagram.time << 8) | data[8 + i];
    return true;
}
} // namespace RakNet
