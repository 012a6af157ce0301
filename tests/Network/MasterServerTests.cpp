// The master server interface against the test master server over
// 127.0.0.1: host registration through the network manager's peer, the
// periodic refresh on the driven clock, host list queries through the
// interface's own peer, and what it makes of the master server's rows and
// messages.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <ifaddrs.h>
#include <net/if.h>
#include <string>
#include <vector>

#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtilities.h"
#include "tests/Network/NetworkTestSupport.h"
#include "tests/Network/Servers/TestMasterServer.h"

namespace master_server_tests
{
using RakNet::DatabaseCell;
using RakNet::SystemAddress;

// The driven clock. SetUp hands it to the network manager through a lambda without captures, so a
// test passes seconds by adding to it and never waits for them.
double s_MasterNow = 0.0;

// One up interface, 10.1.2.3, for the host rows' address cell.
sockaddr_in s_MasterInterfaceAddress;
// This and the address above sit at namespace scope because the list handed out points into them:
// ifa_name and ifa_addr are bare pointers that have to stay valid after the call returns.
ifaddrs s_MasterInterface;
char s_MasterInterfaceName[] = "eth0";

// Stands in for getifaddrs and rebuilds the entry from zero on each call, so nothing a caller did
// to the last list carries over.
int GetMasterTestInterfaces(ifaddrs** list)
{
    s_MasterInterfaceAddress = sockaddr_in{};
    s_MasterInterfaceAddress.sin_family = AF_INET;
    inet_pton(AF_INET, "10.1.2.3", &s_MasterInterfaceAddress.sin_addr);
    // Zeroing leaves ifa_next null, which ends the list after this one entry.
    s_MasterInterface = ifaddrs{};
    s_MasterInterface.ifa_name = s_MasterInterfaceName;
    s_MasterInterface.ifa_flags = IFF_UP;
    s_MasterInterface.ifa_addr = reinterpret_cast<sockaddr*>(&s_MasterInterfaceAddress);
    *list = &s_MasterInterface;
    // As with getifaddrs, 0 means success.
    return 0;
}

// Does nothing on purpose: the list is static storage, and freeifaddrs may only be given what
// getifaddrs allocated.
void FreeMasterTestInterfaces(ifaddrs*)
{
}

// Sets both number and bytes whatever the type is, so callers fill the one that fits the type and
// pass 0 or "" for the other. The present flag is stored inverted, as isEmpty.
DatabaseCell MasterCell(const char* name, RakNet::DatabaseColumnType type, double number, const std::string& bytes,
                        bool present = true)
{
    DatabaseCell cell;
    cell.columnName = name;
    cell.type = type;
    cell.isEmpty = !present;
    cell.number = number;
    cell.bytes = bytes;
    return cell;
}

// A stored host row: the server's four cells, the host's eight, the GUID.
std::vector<DatabaseCell> HostRow(const std::string& name, const std::string& ips, double port, bool withPort = true)
{
    using RakNet::kDatabaseBinary;
    using RakNet::kDatabaseNumeric;
    using RakNet::kDatabaseString;
    // The order is part of the format. The registration test reads a stored row by index and
    // expects the name at 5, the player count and limit at 6 and 7, the addresses at 9 and the
    // port at 10. The comment cell is empty in every row built here, and such a row still has to
    // be accepted, while an empty port cell makes it malformed.
    return {MasterCell("System address", kDatabaseString, 0, "10.0.0.1"),
            MasterCell("System port", kDatabaseNumeric, 1, ""),
            MasterCell("Row identifier", kDatabaseNumeric, 1, ""),
            MasterCell("Updates", kDatabaseNumeric, 1, ""),
            MasterCell("NAT", kDatabaseNumeric, 1, ""),
            MasterCell("Game name", kDatabaseString, 0, name),
            MasterCell("Connected players", kDatabaseNumeric, 2, ""),
            MasterCell("Player limit", kDatabaseNumeric, 9, ""),
            MasterCell("Password protected", kDatabaseNumeric, 1, ""),
            MasterCell("IP address", kDatabaseBinary, 0, ips),
            MasterCell("Port", kDatabaseNumeric, port, "", withPort),
            MasterCell("Comment", kDatabaseString, 0, "", false),
            MasterCell("GUID", kDatabaseString, 0, "77")};
}

// Packs each address into a 16-byte slot, so three addresses make 48 bytes. The extra bytes spoil
// that size: two addresses and 8 extra are 40, which is no multiple of 16.
std::string IPSlots(const std::vector<std::string>& texts, size_t extra = 0)
{
    std::string bytes;
    for (const std::string& text : texts)
    {
        std::string slot = text;
        // Pads a short text with NULs and would cut one longer than 16 characters.
        slot.resize(16, '\0');
        bytes += slot;
    }
    bytes.append(extra, 'x');
    return bytes;
}

class MasterServerInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_MasterNow = 100.0;
        NetworkManager::SetClock([] { return s_MasterNow; });
        // Reset first, then replace just the two interface calls, so that nothing set elsewhere
        // remains in force.
        ResetNetworkSystemCalls();
        GetNetworkSystemCalls().getInterfaceAddresses = &GetMasterTestInterfaces;
        GetNetworkSystemCalls().freeInterfaceAddresses = &FreeMasterTestInterfaces;
        ASSERT_TRUE(m_Master.Start());
        m_Interface = static_cast<MasterServerInterface*>(
            Object::Produce(kClassMasterServerInterface, 0, kMemManager, kCreateObjectDefault));
        // The link is made in both directions. The expression &*m_Server goes through the
        // wrapper's operator* to the manager itself; plain &m_Server would be a pointer to the
        // TestManager.
        m_Interface->SetNetworkManager(&*m_Server);
        m_Server->SetMasterServerInterface(m_Interface);
        m_Interface->SetMasterServerAddress(m_Master.Address());
        m_Server->SetDebugLevel(2);
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the manager still exists
        // while the interface goes.
        Object::DestroySingleObject(m_Interface);
        ResetNetworkSystemCalls();
    }

    // Frames of the managers, the interface and the master server until done.
    bool Pump(const std::function<bool()>& done, std::vector<TestManager*> clients = {})
    {
        // Real time, not the driven clock. A condition that never holds therefore ends the wait
        // after 20 s even if the test leaves s_MasterNow alone.
        const RakNet::Time deadline = RakNet::GetTime() + 20000;
        // The vector is a copy, so adding the server here affects this call only. Clients passed
        // in run their frames before it.
        clients.push_back(&m_Server);
        while (!done())
        {
            if (RakNet::GetTime() > deadline)
                return false;
            // One pass gives each side one frame and then sleeps for 1 ms. A request and its
            // answer take several passes, which is why callers wait for a condition instead of
            // counting frames.
            m_Master.Pump();
            for (TestManager* manager : clients)
                (*manager)->NetworkUpdate();
            m_Interface->NetworkUpdate();
            RakNet::RakSleep(1);
        }
        return true;
    }

    // Succeeds once a row ID has come back, where -1 stands for no row. Before a second
    // registration the old ID must be back at -1, or the wait would end at once on the old row.
    bool Register(const std::string& name, const std::string& comment = "A game")
    {
        m_Interface->RegisterHost("Kind", name, comment);
        return Pump([&] { return m_Interface->GetRowID() != -1; });
    }

    // Declared first, so the loopback settings are in place before the master server and the
    // manager are made. It is also destroyed last, and its destructor removes the driven clock
    // after both are gone.
    LoopbackNetworkScope m_Scope;
    TestMasterServer m_Master;
    TestManager m_Server;
    MasterServerInterface* m_Interface = nullptr;
};

TEST_F(MasterServerInterfaceTest, AHostIsRegisteredOnceAndCountsItself)
{
    // Port 0 leaves the choice to the system, so the tests read the real port back through Port().
    ASSERT_EQ(m_Server->InitializeServer(8, 0), 0);
    TestManager clients[3];
    for (TestManager& client : clients)
    {
        ASSERT_EQ(client->Connect("127.0.0.1", m_Server.Port(), ""), 0);
        ASSERT_TRUE(Pump([&] { return client.sink.Count("OnConnectedToServer") == 1; }, {&client}));
    }
    // Twice within 2 s: one row.
    m_Interface->RegisterHost("Kind", "Arena", "A game");
    // The clock has not moved since the first call, so this repeat is dropped and event 3 is
    // expected once.
    m_Interface->RegisterHost("Kind", "Arena", "A game");
    ASSERT_TRUE(Pump([&] { return m_Interface->GetRowID() != -1; }));
    EXPECT_EQ(m_Server.sink.Count("OnMasterServerEvent", 3), 1);
    // The third call comes at 101.0, still within 2 s of the first at 100.0, and must not log
    // another registration.
    s_MasterNow += 1.0;
    m_Interface->RegisterHost("Kind", "Arena", "A game");
    int registrations = 0;
    for (const std::string& line : m_Server.sink.lines)
        registrations += line.find("Sent host registration") != std::string::npos;
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(m_Master.Updates(), 1);
    const std::vector<DatabaseCell>& cells = m_Master.Rows("Kind")[0].cells;
    ASSERT_EQ(cells.size(), 13u);
    EXPECT_EQ(int(m_Master.Rows("Kind")[0].rowId), m_Interface->GetRowID());
    EXPECT_EQ(cells[5].bytes, "Arena");
    // Dedicated off: 3 clients and a limit of 8 are 4 and 9.
    EXPECT_EQ(cells[6].number, 4.0);
    EXPECT_EQ(cells[7].number, 9.0);
    EXPECT_EQ(cells[9].bytes, IPSlots({"10.1.2.3"}));
    EXPECT_EQ(cells[10].number, double(m_Server.Port()));
    EXPECT_TRUE(m_Server.sink.HasLineContaining(
        "Sent host registration to master server, registering a non-NAT assisted game as\n \"Arena\", 4, 9, not "
        "password protected, \"A game\""));

    // The manager's Disconnect removes the row.
    m_Server->Disconnect(100);
    // The row goes only after the master server has handled the removal, so frames have to run
    // before the checks.
    ASSERT_TRUE(Pump([&] { return m_Master.Removals() == 1; }));
    EXPECT_TRUE(m_Master.Rows("Kind").empty());
    EXPECT_EQ(m_Interface->GetRowID(), -1);
    EXPECT_FALSE(m_Interface->IsRegistered());
}

// The first call has a valid type and name, so only the stopped server can refuse it. The later
// two run with the server up, so that each fails for its one empty text.
TEST_F(MasterServerInterfaceTest, RegistrationNeedsATypeANameAndARunningServer)
{
    m_Interface->RegisterHost("Kind", "Arena", "");
    EXPECT_EQ(m_Server.sink.Count("OnMasterServerEvent", 2), 1);
    EXPECT_EQ(m_Server.sink.CountLines("It's not possible to register a host until it is running."), 1);
    ASSERT_EQ(m_Server->InitializeServer(8, 0), 0);
    m_Interface->RegisterHost("", "Arena", "");
    m_Interface->RegisterHost("Kind", "", "");
    EXPECT_EQ(m_Server.sink.Count("OnMasterServerEvent", 0), 1);
    EXPECT_EQ(m_Server.sink.Count("OnMasterServerEvent", 1), 1);
    // A refused call must not leave a registration waiting to be sent later.
    EXPECT_FALSE(m_Interface->IsRegistrationPending());
}

TEST_F(MasterServerInterfaceTest, OnlyNamesOfTwoCharactersOrMoreAreRefreshed)
{
    // Without a comment every refresh finds the row changed.
    ASSERT_EQ(m_Server->InitializeServer(8, 0), 0);
    ASSERT_TRUE(Register("A", ""));
    EXPECT_TRUE(m_Interface->IsRegistered());
    // 11 s is past the refresh interval, so only the one-character name can explain that nothing
    // is sent.
    s_MasterNow += 11.0;
    m_Interface->NetworkUpdate();
    EXPECT_FALSE(m_Server.sink.HasLineContaining("Sent host update to master server"));

    m_Server->Disconnect(100);
    ASSERT_TRUE(Pump([&] { return m_Master.Removals() == 1; }));
    ASSERT_EQ(m_Server->InitializeServer(8, 0), 0);
    ASSERT_TRUE(Register("AB", ""));
    // Exactly 10 s is not yet enough. The row was registered at 111.0, so the frame at 121.0 stays
    // silent and the one at 121.5 sends the update.
    s_MasterNow += 10.0;
    m_Interface->NetworkUpdate();
    EXPECT_FALSE(m_Server.sink.HasLineContaining("Sent host update to master server"));
    s_MasterNow += 0.5;
    m_Interface->NetworkUpdate();
    EXPECT_EQ(m_Server.sink.CountLines("Sent host update to master server with identifier " +
                                       std::to_string(m_Interface->GetRowID())),
              1);
    // Two registrations and one refresh make three updates. The refresh rewrites its own row, so
    // there is still just one.
    ASSERT_TRUE(Pump([&] { return m_Master.Updates() == 3; }));
    EXPECT_EQ(m_Master.Rows("Kind").size(), 1u);
}

// Five rows go in and four hosts come out. NoPort is dropped, which shifts the rest: Three is
// hosts[1], Forty hosts[2] and Full hosts[3]. No server is initialized, since a query does not
// need one.
TEST_F(MasterServerInterfaceTest, AQueryKeepsTheWholeRowsOnly)
{
    m_Master.AddRow("Kind", HostRow("One", IPSlots({"10.0.0.1"}), 25000));
    m_Master.AddRow("Kind", HostRow("NoPort", IPSlots({"10.0.0.2"}), 0, false));
    m_Master.AddRow("Kind", HostRow("Three", IPSlots({"10.0.0.3", "192.168.0.3", "172.16.0.3"}), 25001));
    // A bad address size costs the host its addresses but not its place in the list, unlike a
    // missing port.
    m_Master.AddRow("Kind", HostRow("Forty", IPSlots({"10.0.0.4", "10.0.0.5"}, 8), 25002));
    m_Master.AddRow("Kind", HostRow("Full", "1234567890123456", 25003));
    m_Interface->QueryHostList("Kind");
    EXPECT_TRUE(m_Interface->IsQueryPending());
    ASSERT_TRUE(Pump([&] { return m_Server.sink.Count("OnMasterServerEvent", 4) == 1; }));
    const std::vector<HostData>& hosts = m_Interface->GetHostList();
    ASSERT_EQ(hosts.size(), 4u);
    EXPECT_EQ(m_Server.sink.CountLines("Received malformed data in the host list from the master server\n"), 1);
    EXPECT_EQ(hosts[0].gameName, "One");
    EXPECT_EQ(hosts[0].gameType, "Kind");
    EXPECT_EQ(hosts[0].port, 25000);
    EXPECT_EQ(hosts[0].useNat, 1);
    EXPECT_TRUE(hosts[0].passwordProtected);
    EXPECT_EQ(hosts[0].comment, "");
    EXPECT_EQ(hosts[0].guid, "77");
    // 48 bytes: three texts; 40 bytes: none and the size error.
    EXPECT_EQ(hosts[1].IP, (std::vector<std::string>{"10.0.0.3", "192.168.0.3", "172.16.0.3"}));
    EXPECT_TRUE(hosts[2].IP.empty());
    EXPECT_EQ(m_Server.sink.CountLines("Malformed data inside IP information packet. Size was 40.000000"), 1);
    // A slot without its NUL ends at its 16th character.
    EXPECT_EQ(hosts[3].IP, (std::vector<std::string>{"1234567890123456"}));

    // An unknown type; an empty one sends nothing.
    m_Interface->QueryHostList("Other");
    ASSERT_TRUE(Pump([&] { return m_Server.sink.HasLineContaining("Unkown game type"); }));
    const int queries = m_Master.Queries();
    m_Interface->QueryHostList("");
    EXPECT_EQ(m_Server.sink.CountLines("Empty game type given in QueryHostList(), aborting query."), 1);
    EXPECT_EQ(m_Master.Queries(), queries);

    // 20 s without a query: the query connection closes.
    s_MasterNow += 21.0;
    // A single frame is enough, because the idle check reads the driven clock, now 21 s past the
    // last query.
    m_Interface->NetworkUpdate();
    EXPECT_FALSE(m_Interface->GetPeer()->IsActive());
}

TEST_F(MasterServerInterfaceTest, TextMessagesAndUnknownIds)
{
    ASSERT_EQ(m_Server->InitializeServer(8, 0), 0);
    // Registering opens the connection over which the master server sends the messages below.
    ASSERT_TRUE(Register("Arena"));
    const SystemAddress host("127.0.0.1", m_Server.Port());
    m_Master.SendText(host, 0, "");
    // The number is the length the message claims, separate from the text it carries. Claiming 50
    // with 5 characters behind it is malformed; 5 with "hello" is accepted.
    m_Master.SendText(host, 50, "short");
    m_Master.SendText(host, 5, "hello");
    ASSERT_TRUE(Pump([&] { return m_Server.sink.CountLines("Message from master server: hello") == 1; }));
    EXPECT_TRUE(m_Server.sink.HasLineContaining("Ignored a malformed message from the master server"));
    for (const std::string& line : m_Server.sink.lines)
        EXPECT_NE(line, "Message from master server: ") << "a length of 0 is ignored";

    RakNet::BitStream unknown;
    unknown.Write(uint8_t(150));
    m_Master.Send(unknown, host);
    ASSERT_TRUE(Pump([&] {
        return m_Server.sink.CountLines("Unknown message from master server (" + m_Master.Address().ToString() + ") 150") == 1;
    }));
}
TEST_F(MasterServerInterfaceTest, ARedirectMovesTheRowToTheNewMasterServer)
{
    TestMasterServer moved;
    ASSERT_TRUE(moved.Start());
    ASSERT_EQ(m_Server->InitializeServer(8, 0), 0);
    ASSERT_TRUE(Register("Arena"));
    // Only stored and compared; nothing in this test listens on that port.
    const SystemAddress facilitator("127.0.0.1", 50005);
    // Takes the clock beyond the 2 s in which a repeated registration is dropped.
    s_MasterNow += 3.0;
    m_Master.SendRedirect(SystemAddress("127.0.0.1", m_Server.Port()), moved.Address(), facilitator);
    // The fixture's pump knows only m_Master, so the condition itself runs the second server's
    // frames. The row ID alone would prove nothing, as the first registration already set one; the
    // new server's row and the changed address have to be there too.
    ASSERT_TRUE(Pump([&] {
        moved.Pump();
        return moved.Rows("Kind").size() == 1 && m_Interface->GetRowID() != -1 &&
               m_Interface->GetMasterServerAddress() == moved.Address();
    }));
    EXPECT_EQ(m_Server->GetFacilitatorAddress(), facilitator);
    EXPECT_TRUE(m_Server.sink.HasLineContaining("Redirecting master server host updates to " + moved.Address().ToString()));
    // The connection to the master server left behind is closed.
    ASSERT_TRUE(Pump([&] { return m_Master.Peer().NumberOfConnections() == 0; }));
    // Scripts must not see the move as a lost master server, and the game server keeps running
    // through it.
    EXPECT_EQ(m_Server.sink.Count("OnDisconnectedFromMasterServer"), 0);
    EXPECT_EQ(m_Server->GetPeerType(), NetworkManager::kServer);
}
} // namespace master_server_tests
