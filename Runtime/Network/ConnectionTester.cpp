/*
 * Runs one connectivity test at a time over its own peer and boils the outcome down to a status
 * number. Start opens the peer and connects; Update, called each frame, drains the packets, and an
 * accepted connection leads to StartTest, which asks for the kind of test chosen. A reply, a
 * refusal or a lost connection ends in EndTest, which stores the status and shuts the peer down.
 * The running kind doubles as the state: 0 means no test, and the last status then stays readable.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkProtocol.h"
#include "Runtime/Network/NetworkSettings.h"
#include "Runtime/Platform/RakNet/NatTypeDetectionClient.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"

namespace
{
const double kConnectionTestTimeLimit = 60.0;
const uint32_t kTesterShutdownMs = 200;

// The tester's NAT type byte (0 none ... 4 symmetric) as a status; -2 for
// any other byte.
int32_t StatusOfNatType(uint8_t type)
{
    // Indexed by the type byte: type 3 gives status 5 and type 4 gives 6. The bound below must
    // match the table's size.
    static const int32_t kStatus[5] = {2, 7, 8, 5, 6};
    return type < 5 ? kStatus[type] : -2;
}
} // namespace

// Only creates the peer and attaches the plug-in; no socket is opened until Start.
ConnectionTester::ConnectionTester(NetworkManager& manager, const RakNet::SystemAddress& testerAddress)
    : m_Address(testerAddress), m_Manager(manager)
{
    m_Peer = RakNet::RakNetworkFactory::GetRakPeerInterface();
    m_NatTypeDetection = TAVIX_NEW(RakNet::NatTypeDetectionClient, kMemNetwork)();
    m_Peer->AttachPlugin(m_NatTypeDetection);
}

ConnectionTester::~ConnectionTester()
{
    // The peer still refers to the plug-in, so it is detached before it is deleted, and the peer
    // itself goes last.
    m_Peer->DetachPlugin(m_NatTypeDetection);
    TAVIX_DELETE(m_NatTypeDetection, kMemNetwork);
    RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
}

bool ConnectionTester::Start(int32_t testKind)
{
    // Zero and negative kinds become 2, because a kind of 0 would read as "no test running".
    m_TestRunning = testKind > 0 ? testKind : 2;
    m_StartTime = NetworkManager::GetClock();
    m_Status = -1;
    // Port 0 lets the system pick a free port, so the tester's peer does not compete for the
    // game's own port.
    RakNet::SocketDescriptor descriptor(0, GetNetworkSettings().bindAddress.c_str());
    const std::string ip = m_Address.ToString(false);
    // A peer that is still active is not started again, only connected. The address is checked
    // before the connect call, which takes the IP without its port.
    if ((!m_Peer->IsActive() && !m_Peer->Startup(1, 0, &descriptor, 1)) || !m_Address.IsIPSet() ||
        !m_Peer->Connect(ip.c_str(), m_Address.port, nullptr, 0))
    {
        m_Manager.NetLogError(0, "Failed to connect to connection tester at %s", m_Address.ToString().c_str());
        m_TestRunning = 0;
        m_Status = -2;
        return false;
    }
    return true;
}

void ConnectionTester::EndTest(int32_t status)
{
    // Clearing the running kind makes Update ignore whatever packets are left, so a later one
    // cannot overwrite this status.
    m_Status = status;
    m_TestRunning = 0;
    m_Peer->Shutdown(kTesterShutdownMs, 0, RakNet::LOW_PRIORITY);
}

void ConnectionTester::ReportConnectedBack()
{
    EndTest(2);
}

void ConnectionTester::StartTest()
{
    if (m_TestRunning == 1)
    {
        m_Manager.NetLogInfo(0, "Starting NAT connection test.");
        m_NatTypeDetection->DetectNATType(m_Address);
        return;
    }
    RakNet::BitStream request;
    // The port sent is the manager's, not this peer's, since that is the one the tester has to
    // reach.
    const int32_t port = m_Manager.GetLocalPort();
    WriteConnectionTestRequest(request, port);
    m_Peer->Send(&request, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, m_Address, false);
    m_Manager.NetLogInfo(0, "Connection Tester requesting test on external IP and port %d", port);
}

int32_t ConnectionTester::Update()
{
    // Checked before the activity test, so a test can time out even if the peer is no longer
    // active.
    if (m_TestRunning > 0 && NetworkManager::GetClock() - m_StartTime > kConnectionTestTimeLimit)
    {
        m_Manager.NetLogLine("Timeout during connection test");
        m_TestRunning = 0;
        m_Status = -2;
        return m_Status;
    }
    if (!m_Peer->IsActive() || m_TestRunning <= 0)
        return m_Status;
    while (RakNet::Packet* packet = m_Peer->Receive())
    {
        // An empty packet gets id 0 instead of a read past its data.
        const uint8_t id = packet->length > 0 ? packet->data[0] : 0;
        const std::string sender = packet->systemAddress.ToString();
        // Past the end of a test the rest of its packets only go.
        if (m_TestRunning > 0)
        {
            switch (id)
            {
                case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
                    StartTest();
                    break;
                // A connection left from before serves as well as a new one, so the test is
                // requested at once.
                case RakNet::ID_ALREADY_CONNECTED:
                    m_Manager.NetLogInfo(0, "Already connected to connection tester, attempting to trigger new test.");
                    StartTest();
                    break;
                case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
                    m_Manager.NetLogInfo(0, "Failed to connect to connection tester at %s", sender.c_str());
                    EndTest(-2);
                    break;
                case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
                    m_Manager.NetLogError(0, "The connection tester is not accepting new connections, test finished.");
                    EndTest(-2);
                    break;
                case RakNet::ID_DISCONNECTION_NOTIFICATION:
                    m_Manager.NetLogInfo(0, "Disconnected from connection tester.");
                    EndTest(-2);
                    break;
                case RakNet::ID_CONNECTION_LOST:
                    m_Manager.NetLogError(0, "Lost connection to connection tester.");
                    EndTest(-2);
                    break;
                case RakNet::ID_CONNECTION_BANNED:
                    m_Manager.NetLogInfo(0, "The connection tester has banned this connection.");
                    EndTest(-2);
                    break;
                case RakNet::ID_NAT_TYPE_DETECTION_RESULT:
                {
                    // The type byte is read only if the packet is long enough; a packet with the
                    // id alone counts as an invalid type.
                    const int32_t status = packet->length >= 2 ? StatusOfNatType(packet->data[1]) : -2;
                    if (status == -2)
                        m_Manager.NetLogError(0, "Connection Tester returned invalid NAT type.");
                    EndTest(status);
                    break;
                }
                case kNetIdConnectionTestReply:
                    EndTest(3);
                    break;
                default:
                    m_Manager.NetLogInfo(0, "Received invalid message type %d from connection tester at %s", int(id),
                                         sender.c_str());
                    break;
            }
        }
        // Reached on each pass, also for packets that are ignored, because each one received has
        // to be given back to the peer.
        m_Peer->DeallocatePacket(packet);
    }
    return m_Status;
}
