// The peer layer's decoders over arbitrary bytes: layer frames (hello,
// accept, refuse, plug-in), unconnected datagrams and RPC messages, the
// last also through a peer's dispatcher with a handler that reads every
// parameter bit it is given. Whatever a decoder accepts lies inside the
// input.

#include <cstddef>
#include <cstdint>

#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/LayerFrames.h"
#include "Runtime/Platform/RakNet/RakPeer.h"

namespace
{
const uint8_t* s_Begin = nullptr;
const uint8_t* s_End = nullptr;

bool Inside(const uint8_t* pointer, size_t length)
{
    return pointer >= s_Begin && pointer + length <= s_End;
}

void ReadEveryBit(RakNet::RPCParameters* parameters)
{
    const size_t bytes = (size_t(parameters->numberOfBitsOfData) + 7) / 8;
    if (bytes != 0 && !Inside(parameters->input, bytes))
        __builtin_trap();
    RakNet::BitStream stream(parameters->input, bytes, false);
    bool bit = false;
    while (stream.ReadBit(bit))
    {
    }
}

RakNet::RakPeer& Dispatcher()
{
    static RakNet::RakPeer* s_Peer = [] {
        RakNet::RakPeer* peer = new RakNet::RakPeer();
        for (const char* name : {"A", "Hit", "__RPCNetworkInstantiate", "__RPCNetworkDestroy"})
            peer->RegisterAsRemoteProcedureCall(name, &ReadEveryBit);
        return peer;
    }();
    return *s_Peer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    s_Begin = data;
    s_End = data + size;
    RakNet::LayerFrame frame;
    if (RakNet::DecodeLayerFrame(data, size, frame))
    {
        if (frame.type == RakNet::kLayerFrameHello && frame.passwordLength != 0 &&
            !Inside(frame.password, frame.passwordLength))
            __builtin_trap();
        if (frame.type == RakNet::kLayerFramePlugin && frame.payloadLength != 0 &&
            !Inside(frame.payload, frame.payloadLength))
            __builtin_trap();
    }
    RakNet::UnconnectedDatagram datagram;
    RakNet::DecodeUnconnectedDatagram(data, size, datagram);
    RakNet::RPCFrame rpc;
    if (RakNet::DecodeRPCFrame(data, size, rpc) && rpc.bitCount != 0 && !Inside(rpc.parameters, (rpc.bitCount + 7) / 8))
        __builtin_trap();
    Dispatcher().HandleRPCPacket(reinterpret_cast<const char*>(data), int32_t(size > 0x7FFFFFFF ? 0 : size),
                                 RakNet::SystemAddress("127.0.0.1", 1));
    return 0;
}
