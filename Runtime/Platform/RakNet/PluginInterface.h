#pragma once
// A plug-in of a peer: it sees every packet before the peer hands it out,
// and speaks in frames of its own with the same kind of plug-in on the
// other side of a connection (frames never reach the engine as packets).
// Each kind of plug-in has a frame id of its own.
//
// Threads: called from inside the owning peer's receive and send, on the
// peer's thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Platform/RakNet/RakNetTypes.h"

namespace RakNet
{
class RakPeerInterface;

enum PluginReceiveResult
{
    // The plug-in took the packet: the peer frees it and looks at the next.
    RR_STOP_PROCESSING_AND_DEALLOCATE,
    // The packet goes on to the next plug-in and then to the caller.
    RR_CONTINUE_PROCESSING,
};

// Frame ids of the plug-ins (one byte after the layer's frame header).
enum PluginFrameId : uint8_t
{
    kFrameNatPunchthrough = 1,
    kFrameNatTypeDetection = 2,
    kFrameLightweightDatabase = 3,
    kFrameTestServers = 200, // the test servers' own plug-ins start here
};

class PluginInterface
{
public:
    virtual ~PluginInterface() = default;

    virtual uint8_t GetFrameId() const = 0;
    virtual void OnAttach(RakPeerInterface* peer) { m_Peer = peer; }
    virtual void OnDetach() { m_Peer = nullptr; }
    // Every packet (engine message or layer event) before the caller gets it.
    virtual PluginReceiveResult OnReceive(Packet*) { return RR_CONTINUE_PROCESSING; }
    // One of this plug-in's frames from a connected peer: untrusted bytes.
    virtual void OnFrame(const SystemAddress&, RakNetGUID, const uint8_t*, size_t) {}
    // The peer shuts down (the plug-in stays attached).
    virtual void OnShutdown() {}

    RakPeerInterface* GetPeer() const { return m_Peer; }

protected:
    // Sends one frame of this plug-in to a connected peer (reliable, in
    // order); false when not connected or not attached.
    bool SendFrame(const SystemAddress& target, const uint8_t* payload, size_t length);
    // Hands a packet to the peer's caller as a layer event from sender.
    void RaisePacket(const uint8_t* data, size_t length, const SystemAddress& sender, RakNetGUID guid);

    RakPeerInterface* m_Peer = nullptr;
};
} // namespace RakNet
