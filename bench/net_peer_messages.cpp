// 10,000 reliable, ordered 64-byte messages from one loopback peer to
// another (sent 100 at a time, each batch received before the next), against
// raw sendto/recvfrom of the same 10,000 datagrams in the same batches
// between two UDP sockets (goal: within 3x). One run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/RakPeer.h"

#include "bench/InterleavedMain.h"

namespace
{
// Sends the same batches of 64-byte messages through plain UDP sockets and through two connected
// RakPeers, timing each full round of 10,000. Both benchmarks send one batch and then receive it
// whole before the next, so they differ in the transport and not in the traffic pattern. GetPeers
// builds the connected pair on first use and keeps it for the rest of the process.
const int kMessages = 10000;
// Must divide kMessages, or the last batch would overshoot the count reported. In the raw test a
// whole batch waits in the receiving socket's buffer until the send loop ends: 100 x 64 = 6,400
// bytes of payload.
const int kBatch = 100;
const size_t kMessageSize = 64;

// Binds to port 0, left by the zeroed address, so the kernel picks a free port. getsockname then
// writes the chosen port back into the caller's address, which the sender needs as its
// destination.
int OpenLoopbackSocket(sockaddr_in& address)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return fd;
}

void BM_RawUdpDatagrams_Baseline(benchmark::State& state)
{
    sockaddr_in sendAddress, receiveAddress;
    const int sender = OpenLoopbackSocket(sendAddress);
    const int receiver = OpenLoopbackSocket(receiveAddress);
    uint8_t message[kMessageSize];
    std::memset(message, 150, sizeof(message));
    uint8_t buffer[2048];
    for (auto _ : state)
    {
        for (int sent = 0; sent < kMessages; sent += kBatch)
        {
            for (int i = 0; i < kBatch; ++i)
            {
                // Written from byte 1 on, so byte 0 keeps the value that the peer benchmark's
                // receiver tests.
                std::memcpy(message + 1, &i, sizeof(i));
                sendto(sender, message, sizeof(message), 0, reinterpret_cast<sockaddr*>(&receiveAddress),
                       sizeof(receiveAddress));
            }
            for (int i = 0; i < kBatch; ++i)
                benchmark::DoNotOptimize(recvfrom(receiver, buffer, sizeof(buffer), 0, nullptr, nullptr));
        }
    }
    close(sender);
    close(receiver);
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
}

struct ConnectedPeers
{
    RakNet::RakPeer* server = nullptr;
    RakNet::RakPeer* client = nullptr;
    RakNet::SystemAddress serverAddress;
};

// Connects the client to the server before any timing. The handshake needs both sides polled, so
// the loop drains both queues until the client sees its acceptance, and aborts if 10,000 ms pass
// without it.
ConnectedPeers& GetPeers()
{
    static ConnectedPeers s_Peers = [] {
        // The peers are the first users of engine memory here, so it is initialised at this point
        // and not in main.
        InitializeMemory();
        ConnectedPeers peers;
        peers.server = new RakNet::RakPeer();
        peers.client = new RakNet::RakPeer();
        RakNet::SocketDescriptor loopback(0, "127.0.0.1");
        if (!peers.server->Startup(2, 0, &loopback, 1) || !peers.client->Startup(1, 0, &loopback, 1))
            std::abort();
        peers.server->SetMaximumIncomingConnections(2);
        // The descriptor asked for port 0, so the port really bound has to be read back before the
        // client can connect.
        peers.serverAddress = RakNet::SystemAddress("127.0.0.1", peers.server->GetInternalID().port);
        peers.client->Connect("127.0.0.1", peers.serverAddress.port, nullptr, 0);
        bool accepted = false;
        const RakNet::Time deadline = RakNet::GetTime() + 10000;
        while (!accepted && RakNet::GetTime() < deadline)
        {
            while (RakNet::Packet* packet = peers.client->Receive())
            {
                // Once true it stays true, even if later packets in the same drain are of other
                // kinds.
                accepted = accepted || packet->data[0] == RakNet::ID_CONNECTION_REQUEST_ACCEPTED;
                peers.client->DeallocatePacket(packet);
            }
            while (RakNet::Packet* packet = peers.server->Receive())
                peers.server->DeallocatePacket(packet);
        }
        if (!accepted)
            std::abort();
        return peers;
    }();
    return s_Peers;
}

void BM_PeerReliableMessages(benchmark::State& state)
{
    ConnectedPeers& peers = GetPeers();
    uint8_t message[kMessageSize];
    std::memset(message, 150, sizeof(message));
    for (auto _ : state)
    {
        for (int sent = 0; sent < kMessages; sent += kBatch)
        {
            for (int i = 0; i < kBatch; ++i)
            {
                std::memcpy(message + 1, &i, sizeof(i));
                peers.client->Send(reinterpret_cast<const char*>(message), int32_t(sizeof(message)),
                                   RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, peers.serverAddress, false);
            }
            int received = 0;
            // Polls without sleeping until the whole batch is in. It can wait for an exact count
            // because the messages are sent as reliable.
            while (received < kBatch)
            {
                while (RakNet::Packet* packet = peers.server->Receive())
                {
                    // Adds 1 for a benchmark message and 0 for anything else, such as a connection
                    // notice left in the queue, which is still freed below.
                    received += packet->data[0] == 150;
                    peers.server->DeallocatePacket(packet);
                }
                // The sender takes its acknowledgements (and resends what was lost).
                while (RakNet::Packet* packet = peers.client->Receive())
                    peers.client->DeallocatePacket(packet);
            }
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
}
} // namespace

BENCHMARK(BM_RawUdpDatagrams_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerReliableMessages)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunInterleavedBenchmarks(argc, argv);
}
