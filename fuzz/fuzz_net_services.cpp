// Arbitrary packets from the four outside servers (facilitator, proxy,
// connection tester, master server) into a server's and a client's network
// manager and their master server interfaces on fake peers, packets into the
// connection tester's and the interfaces' own peers, arbitrary frames into
// the three plug-ins (their events handed on to the managers), and bytes
// into the database table decoder. Input: records of
//   flags (bits 0-2: where the bytes go, below; bit 3: the client's side;
//   bits 4-7: seconds the clock moves first, times 4), length, bytes.
// Where: 0 the manager from the facilitator, 1 from the proxy, 2 from the
// tester's address, 3 from the master server (the interface takes it), 4
// the interface's own peer, 5 the tester's own peer, 6 a plug-in frame (the
// first byte picks the plug-in), 7 the table decoder.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Platform/RakNet/LightweightDatabaseClient.h"
#include "Runtime/Platform/RakNet/NatPunchthroughClient.h"
#include "Runtime/Platform/RakNet/NatTypeDetectionClient.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tests/Network/FakePeer.h"

namespace
{
int DropNetServicesFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

class SilentNetServicesSink : public NetworkEventSink
{
public:
    void OnScriptMessage(const MessageIdentifier&, bool, int32_t) override {}
    void OnLogLine(uint32_t, const std::string&, int32_t) override {}
};

double s_NetServicesNow = 0.0;

void StopNetServicesFuzz()
{
    RakNet::RakNetworkFactory::SetPeerCreator(nullptr);
    CleanupAllClasses();
    ExecuteRuntimeCleanups();
    CleanupMemory();
}

void StartNetServicesFuzz()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    AddClassRegistration<NetworkManager>();
    AddClassRegistration<MasterServerInterface>();
    RegisterAllClasses();
    InitializeAllClasses();
    SetConsoleHook(&DropNetServicesFuzzConsoleLine);
    RakNet::RakNetworkFactory::SetPeerCreator(&CreateFakePeer);
    NetworkManager::SetClock([] { return s_NetServicesNow; });
    std::atexit(&StopNetServicesFuzz);
}

const RakNet::SystemAddress kNetServicesFacilitator("10.0.0.5", 50005);
const RakNet::SystemAddress kNetServicesProxy("10.0.0.6", 10746);
const RakNet::SystemAddress kNetServicesTester("10.0.0.7", 10737);
const RakNet::SystemAddress kNetServicesMaster("10.0.0.8", 23466);

// One side: a manager, its master server interface, and their fake peers.
struct NetServicesSide
{
    NetworkManager* manager = nullptr;
    FakePeer* peer = nullptr;
    MasterServerInterface* masterServer = nullptr;
    FakePeer* masterServerPeer = nullptr;
};

NetServicesSide MakeNetServicesSide(NetworkEventSink& sink)
{
    NetServicesSide side;
    side.manager =
        static_cast<NetworkManager*>(Object::Produce(kClassNetworkManager, 0, kMemManager, kCreateObjectDefault));
    side.peer = LastFakePeer();
    side.masterServer = static_cast<MasterServerInterface*>(
        Object::Produce(kClassMasterServerInterface, 0, kMemManager, kCreateObjectDefault));
    side.masterServerPeer = LastFakePeer();
    side.manager->SetEventSink(&sink);
    side.manager->SetDebugLevel(2);
    side.manager->SetMasterServerInterface(side.masterServer);
    side.masterServer->SetNetworkManager(side.manager);
    side.masterServer->SetMasterServerAddress(kNetServicesMaster);
    side.manager->SetFacilitatorAddress(kNetServicesFacilitator);
    side.manager->SetProxyAddress(kNetServicesProxy);
    side.manager->SetConnectionTesterAddress(kNetServicesTester);
    return side;
}

void DestroyNetServicesSide(NetServicesSide& side)
{
    side.manager->Disconnect(0);
    Object::DestroySingleObject(side.masterServer);
    Object::DestroySingleObject(side.manager);
}

// Hands the events a plug-in raised on its own fake peer to a manager's.
void MoveNetServicesEvents(FakePeer& from, FakePeer& to)
{
    for (const FakePeer::Incoming& event : from.m_Incoming)
        to.m_Incoming.push_back(event);
    from.m_Incoming.clear();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (StartNetServicesFuzz(), true);
    (void)s_Ready;
    s_NetServicesNow = 1000.0;
    SilentNetServicesSink sink;
    NetServicesSide server = MakeNetServicesSide(sink);
    NetServicesSide client = MakeNetServicesSide(sink);

    // A proxied, punched-through server with a connection test under way,
    // registering with the master server; a client through the proxy with
    // a punch-through and a local attempt pending, querying the host list.
    server.manager->InitializeServer(8, 25000);
    server.manager->SetUseProxy(true);
    server.manager->ConnectToFacilitator();
    server.manager->ConnectToProxy();
    server.manager->TestConnection(1 + int32_t(size & 1));
    FakePeer* testerPeer = LastFakePeer();
    server.masterServer->RegisterHost("Kind", "Arena", "A game");
    client.manager->SetUseProxy(true);
    client.manager->ConnectThroughNAT(RakNet::RakNetGUID(7));
    client.manager->Connect("10.0.0.1", 25000, "secret");
    client.manager->StartInternalConnect("10.0.0.9", 25000);
    client.masterServer->QueryHostList("Kind");

    FakePeer pluginPeer;
    const RakNet::SocketDescriptor pluginSocket(0, "");
    pluginPeer.Startup(4, 0, &pluginSocket, 1, 0);
    RakNet::NatPunchthroughClient punchthrough;
    RakNet::NatTypeDetectionClient natType;
    RakNet::LightweightDatabaseClient database;
    pluginPeer.AttachPlugin(&punchthrough);
    pluginPeer.AttachPlugin(&natType);
    pluginPeer.AttachPlugin(&database);

    const RakNet::SystemAddress senders[4] = {kNetServicesFacilitator, kNetServicesProxy, kNetServicesTester,
                                              kNetServicesMaster};
    size_t at = 0;
    while (at + 2 <= size)
    {
        const uint8_t flags = data[at];
        const size_t length = data[at + 1];
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        const std::vector<uint8_t> bytes(data + at, data + at + take);
        at += take;
        s_NetServicesNow += double(flags >> 4) * 4.0;
        NetServicesSide& side = (flags & 8) ? client : server;
        const int where = flags & 7;
        if (where <= 3)
        {
            if (!bytes.empty())
                side.peer->Queue(bytes, senders[where]);
        }
        else if (where == 4)
        {
            if (!bytes.empty())
                side.masterServerPeer->Queue(bytes, kNetServicesMaster);
        }
        else if (where == 5)
        {
            if (!bytes.empty())
                testerPeer->Queue(bytes, kNetServicesTester);
        }
        else if (where == 6)
        {
            if (bytes.empty())
                continue;
            RakNet::PluginInterface* plugins[3] = {&punchthrough, &natType, &database};
            plugins[bytes[0] % 3]->OnFrame(senders[bytes[0] % 4], RakNet::RakNetGUID(3), bytes.data() + 1, bytes.size() - 1);
            MoveNetServicesEvents(pluginPeer, *side.peer);
        }
        else
        {
            RakNet::DatabaseTable table;
            RakNet::DecodeDatabaseTable(bytes.data(), bytes.size(), table);
        }
        server.manager->NetworkUpdate();
        server.masterServer->NetworkUpdate();
        client.manager->NetworkUpdate();
        client.masterServer->NetworkUpdate();
    }
    pluginPeer.DetachPlugin(&punchthrough);
    pluginPeer.DetachPlugin(&natType);
    pluginPeer.DetachPlugin(&database);
    DestroyNetServicesSide(client);
    DestroyNetServicesSide(server);
    return 0;
}
