// Arbitrary packets from a fake peer into a server's and a client's network
// manager, each through the manager's frame (dispatch by id, with or without
// a timestamp prefix), then a disconnect of both. Input: records of
//   flags (bit 0: to the client; bits 1-2: the sender, one of four
//   addresses, the client's server among them; bit 3: a timestamp prefix
//   in front), length, that many bytes.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tests/Network/FakePeer.h"

namespace
{
int DropNetManagerFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

// Script messages go nowhere (there are no game objects).
class SilentNetManagerSink : public NetworkEventSink
{
public:
    void OnScriptMessage(const MessageIdentifier&, bool, int32_t) override {}
    void OnLogLine(uint32_t, const std::string&, int32_t) override {}
};

void StopNetManagerFuzz()
{
    RakNet::RakNetworkFactory::SetPeerCreator(nullptr);
    CleanupAllClasses();
    ExecuteRuntimeCleanups();
    CleanupMemory();
}

void StartNetManagerFuzz()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    AddClassRegistration<NetworkManager>();
    RegisterAllClasses();
    InitializeAllClasses();
    SetConsoleHook(&DropNetManagerFuzzConsoleLine);
    RakNet::RakNetworkFactory::SetPeerCreator(&CreateFakePeer);
    std::atexit(&StopNetManagerFuzz);
}

NetworkManager* NewNetManager(FakePeer*& peer)
{
    NetworkManager* manager =
        static_cast<NetworkManager*>(Object::Produce(kClassNetworkManager, 0, kMemManager, kCreateObjectDefault));
    peer = LastFakePeer();
    return manager;
}

const RakNet::SystemAddress kNetManagerFuzzSenders[4] = {
    RakNet::SystemAddress("10.0.0.1", 4000), // the client's server
    RakNet::SystemAddress("10.0.0.2", 4001),
    RakNet::SystemAddress("127.0.0.1", 50005),
    RakNet::SystemAddress("10.0.0.3", 10746),
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (StartNetManagerFuzz(), true);
    (void)s_Ready;
    SilentNetManagerSink sink;
    FakePeer* serverPeer = nullptr;
    FakePeer* clientPeer = nullptr;
    NetworkManager* server = NewNetManager(serverPeer);
    NetworkManager* client = NewNetManager(clientPeer);
    server->SetEventSink(&sink);
    client->SetEventSink(&sink);
    server->SetDebugLevel(2);
    client->SetDebugLevel(2);
    server->InitializeServer(8, 25000);
    client->Connect("10.0.0.1", 4000, "");

    size_t at = 0;
    while (at + 2 <= size)
    {
        const uint8_t flags = data[at];
        const size_t length = data[at + 1];
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        std::vector<uint8_t> packet;
        if (flags & 8)
        {
            const uint8_t prefix[9] = {27, 0, 0, 0, 0, 0, 0, 0x30, 0x39};
            packet.assign(prefix, prefix + 9);
        }
        packet.insert(packet.end(), data + at, data + at + take);
        at += take;
        if (packet.empty())
            continue;
        FakePeer* peer = (flags & 1) ? clientPeer : serverPeer;
        peer->Queue(packet, kNetManagerFuzzSenders[(flags >> 1) & 3]);
        // A frame now and then, so state built by earlier packets is used.
        if (flags & 16)
        {
            server->NetworkUpdate();
            client->NetworkUpdate();
        }
    }
    server->NetworkUpdate();
    client->NetworkUpdate();
    server->Disconnect(0);
    client->Disconnect(0);
    Object::DestroySingleObject(server);
    Object::DestroySingleObject(client);
    return 0;
}
