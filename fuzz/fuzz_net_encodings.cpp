// Every reader of the legacy network messages over arbitrary bytes: the
// view ID, the engine address, strings, the timestamp header and the
// readers of 129-136, 200-202 and the internal RPC parameters. A view ID
// that was read writes back to the same ID.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Network/NetworkProtocol.h"
#include "Runtime/Platform/RakNet/StringCompressor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using RakNet::BitStream;
    {
        BitStream ids(data, size, false);
        NetworkViewID id;
        while (id.Read(ids))
        {
            BitStream again;
            NetworkViewID back;
            // The 64-bit form reads as an ID of prefix and id 0, which writes short.
            if (!id.Write(again) || !back.Read(again) || back != id)
                __builtin_trap();
        }
    }
    {
        BitStream stream(data, size, false);
        RakNet::SystemAddress address;
        ReadEngineAddress(stream, address);
        std::string text;
        RakNet::StringCompressor::Instance()->DecodeString(&text, 4096, &stream);
        char small[32];
        RakNet::StringCompressor::Instance()->DecodeString(small, sizeof(small), &stream);
        uint8_t id = 0;
        double seconds = 0;
        ReadMessageHeader(stream, id, seconds);
    }
    GetMessageDispatchId(data, size);
    GetRelayedInnerId(data, size);
    {
        BitStream stream(data, size, false);
        ClientInitMessage message;
        if (ReadClientInit(stream, message) && message.batches.size() * 32 > size * 8)
            __builtin_trap();
    }
    {
        BitStream stream(data, size, false);
        RemoveRPCsMessage message;
        ReadRemoveRPCs(stream, message);
    }
    {
        BitStream stream(data, size, false);
        int32_t version = 0;
        ReadRequestClientInit(stream, version);
    }
    {
        BitStream stream(data, size, false);
        ProxyConnectRequestMessage message;
        if (ReadProxyConnectRequest(stream, message) && message.password.size() > size)
            __builtin_trap();
    }
    {
        BitStream stream(data, size, false);
        int32_t version = 0;
        uint16_t port = 0;
        ReadProxyInitReply(stream, version, port);
    }
    {
        BitStream stream(data, size, false);
        uint32_t row = 0;
        ReadMasterServerRowIdentifier(stream, row);
        RakNet::SystemAddress master, facilitator;
        ReadMasterServerRedirect(stream, master, facilitator);
        std::string text;
        if (ReadMasterServerText(stream, text) && text.size() > size)
            __builtin_trap();
    }
    {
        BitStream stream(data, size, false);
        NetworkInstantiateParameters parameters;
        if (ReadNetworkInstantiate(stream, parameters) && parameters.viewIDs.size() * 16 > size * 8)
            __builtin_trap();
    }
    {
        BitStream stream(data, size, false);
        uint32_t batch = 0;
        ReadViewIDBatch(stream, batch);
        NetworkViewID id;
        ReadNetworkDestroy(stream, id);
    }
    return 0;
}
