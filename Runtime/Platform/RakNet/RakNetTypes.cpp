/*
 * Converts addresses and GUIDs to and from text and tells which message ids belong to the layer's
 * own events. Addresses stay in network order and are turned to host order only for printing.
 */
#include "Runtime/Platform/RakNet/RakNetTypes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace RakNet
{
const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;
const RakNetGUID UNASSIGNED_RAKNET_GUID;

SystemAddress::SystemAddress(const char* dottedIP, uint16_t hostPort) : port(hostPort)
{
    SetBinaryAddress(dottedIP);
}

bool SystemAddress::SetBinaryAddress(const char* dottedIP)
{
    in_addr parsed{};
    // Only dotted IPv4 text parses; host names fail. On failure the address keeps its former
    // value.
    if (dottedIP == nullptr || inet_pton(AF_INET, dottedIP, &parsed) != 1)
        return false;
    binaryAddress = parsed.s_addr;
    return true;
}

uint32_t SystemAddress::GetHostOrderIP() const
{
    return ntohl(binaryAddress);
}

std::string SystemAddress::ToString(bool withPort) const
{
    if (*this == UNASSIGNED_SYSTEM_ADDRESS)
        return "UNASSIGNED_SYSTEM_ADDRESS";
    const uint32_t ip = GetHostOrderIP();
    char text[32];
    if (withPort)
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF,
                      unsigned(port));
    else
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
    return text;
}

std::string RakNetGUID::ToString() const
{
    char text[24];
    std::snprintf(text, sizeof(text), "%" PRIu64, g);
    return text;
}

bool RakNetGUID::FromString(const char* text)
{
    // strtoull would skip leading spaces and accept a sign, turning "-1" into a huge value, so the
    // first character must be a digit.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // errno catches values past 64 bits, and the end check catches trailing text such as "12x". g
    // changes only on success.
    if (errno != 0 || *end != '\0')
        return false;
    g = value;
    return true;
}

bool IsLayerEventId(uint8_t id)
{
    return (id >= ID_CONNECTION_REQUEST_ACCEPTED && id <= 26) || id == ID_PONG ||
           (id >= ID_NAT_TARGET_NOT_CONNECTED && id <= ID_DATABASE_INCORRECT_PASSWORD) ||
           id == ID_NAT_TYPE_DETECTION_RESULT;
}

bool IsLayerEventMessage(const uint8_t* data, size_t length)
{
    if (length == 0)
        return false;
    if (IsLayerEventId(data[0]))
        return true;
    // A timestamped message has its real id behind the marker byte and 8 bytes of time, at index
    // 9, so at least 10 bytes are needed.
    return data[0] == ID_TIMESTAMP && length >= 10 && IsLayerEventId(data[9]);
}

SocketDescriptor::SocketDescriptor(uint16_t bindPort, const char* bindAddress) : port(bindPort)
{
    if (bindAddress != nullptr)
        std::snprintf(hostAddress, sizeof(hostAddress), "%s", bindAddress);
}
} // namespace RakNet
