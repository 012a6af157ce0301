/*
 * Keeps a host's row on a master server up to date and turns query replies into the HostData list.
 * Both jobs are asynchronous: a request made without a connection starts one, sets
 * m_PendingRegister or m_PendingQuery and returns, and ProcessPacket repeats the request when the
 * accept arrives. NetworkUpdate drives this by resending changed rows at the update rate, closing
 * an idle query peer and draining its packets. Hosting and querying share m_GameType and
 * m_MasterServerAddress, so a call for one also changes what the other uses next.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include <cstdarg>
#include <climits>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkProtocol.h"
#include "Runtime/Network/NetworkSettings.h"
#include "Runtime/Network/NetworkUtilities.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(MasterServerInterface, false)

using RakNet::DatabaseCell;
using RakNet::SystemAddress;

namespace
{
// A row of a query result: four cells of the master server's, the eight
// host cells, the GUID text.
const size_t kRowNAT = 4;
// These indices run in HostCell order, shifted by kRowNAT: kCellPort is 6, so the port is cell 10
// of a result row. Inserting a host cell moves the ones after it, the GUID included.
const size_t kRowGameName = 5;
const size_t kRowConnectedPlayers = 6;
const size_t kRowPlayerLimit = 7;
const size_t kRowPasswordProtected = 8;
const size_t kRowIPAddress = 9;
const size_t kRowPort = 10;
const size_t kRowComment = 11;
const size_t kRowGUID = 12;
const size_t kIPSlot = 16;

// Measured on NetworkManager::GetClock(), like m_UpdateRate, which is in seconds. The first limits
// how soon RegisterHost may follow the last row sent, the second how long an unused query peer
// stays up.
const double kRegistrationGuard = 2.0;
const double kQueryIdleLimit = 20.0;
// No row sent yet.
const double kNever = -1.0e30;

const char* const kResolveError = "Cannot resolve master server address, you must be connected to the internet before "
                                  "using it or set the address to something accessible to you.";

struct HostCellLayout
{
    const char* name;
    RakNet::DatabaseColumnType type;
};
// Must stay in HostCell order, since the constructor copies the entries by index and
// UpdateHostTable later fills the values by the same index.
const HostCellLayout kHostCellLayout[MasterServerInterface::kHostCellCount] = {
    {"NAT", RakNet::kDatabaseNumeric},
    {"Game name", RakNet::kDatabaseString},
    {"Connected players", RakNet::kDatabaseNumeric},
    {"Player limit", RakNet::kDatabaseNumeric},
    {"Password protected", RakNet::kDatabaseNumeric},
    {"IP address", RakNet::kDatabaseBinary},
    {"Port", RakNet::kDatabaseNumeric},
    {"Comment", RakNet::kDatabaseString},
};

SystemAddress PortOnlyAddress(uint16_t port)
{
    SystemAddress address;
    address.port = port;
    return address;
}

// A row that is too short and a cell marked empty both give null. NumberOf and TextOf accept that
// null, so optional cells can be read without a separate check.
const DatabaseCell* PresentCell(const RakNet::DatabaseRow& row, size_t index)
{
    return index < row.cells.size() && !row.cells[index].isEmpty ? &row.cells[index] : nullptr;
}

int32_t NumberOf(const DatabaseCell* cell)
{
    // A cell of another type also counts as 0. ReadHostList relies on this to refuse a row whose
    // port is not numeric.
    if (cell == nullptr || cell->type != RakNet::kDatabaseNumeric)
        return 0;
    // Outside numbers: clamp before converting.
    const double value = cell->number;
    // The negated comparison is also true for NaN, which fails every ordered comparison. NaN then
    // gives 0, and -3e9 gives INT32_MIN. Converting an out-of-range double to int32_t directly is
    // undefined behaviour.
    if (!(value > -2147483648.0))
        return value != value ? 0 : INT32_MIN;
    // Values at or above the top end saturate, so 5e9 gives INT32_MAX.
    if (!(value < 2147483647.0))
        return INT32_MAX;
    // Only values strictly inside the int32_t range get here, and the fraction is cut toward zero:
    // 7.9 gives 7.
    return int32_t(value);
}

std::string TextOf(const DatabaseCell* cell)
{
    // String and binary cells both pass as raw bytes; a missing or numeric cell gives an empty
    // string.
    return cell != nullptr && cell->type != RakNet::kDatabaseNumeric ? cell->bytes : std::string();
}
} // namespace

MasterServerInterface* GetMasterServerInterfacePtr()
{
    return static_cast<MasterServerInterface*>(GetManagerPtrFromContext(ManagerContext::kMasterServerInterface));
}

MasterServerInterface::MasterServerInterface(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode)
{
    m_Peer = RakNet::RakNetworkFactory::GetRakPeerInterface();
    m_DatabaseUpdate = TAVIX_NEW(RakNet::LightweightDatabaseClient, kMemNetwork)();
    for (int i = 0; i < kHostCellCount; ++i)
    {
        // Only names and types are fixed here. The values come from UpdateHostTable, which treats
        // a NAT cell still marked empty as a changed row.
        m_HostCells[i].columnName = kHostCellLayout[i].name;
        m_HostCells[i].type = kHostCellLayout[i].type;
    }
    m_MasterServerAddress = PortOnlyAddress(GetNetworkSettings().masterServerPort);
    // With this far-off time, the guard in RegisterHost cannot hold back the first registration,
    // however small the clock's value is.
    m_LastHostUpdateTime = kNever;
    m_LastQueryTime = NetworkManager::GetClock();
}

MasterServerInterface::~MasterServerInterface()
{
    TAVIX_DELETE(m_DatabaseUpdate, kMemNetwork);
}

template<class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    // None of the registration or query state is transferred here; only the base class's data is.
    Super::Transfer(transfer);
}

// The template's body is in this .cpp, so other translation units can link only against the
// transfer types instantiated here. A new transfer type needs its own line.
template void MasterServerInterface::Transfer(BinaryWrite&);
template void MasterServerInterface::Transfer(BinaryRead&);
template void MasterServerInterface::Transfer(BinaryReadSwapped&);
template void MasterServerInterface::Transfer(VersionedRead&);
template void MasterServerInterface::Transfer(TypeTreeGenerate&);
template void MasterServerInterface::Transfer(ReferenceRemap&);

void MasterServerInterface::CleanupBeforeDestroy()
{
    // The registration client is attached to the network manager's peer, which may outlive this
    // object. It has to be detached before the destructor deletes it, or that peer would keep a
    // dangling plugin pointer.
    if (RakNet::RakPeerInterface* peer = m_DatabaseUpdate->GetPeer())
        peer->DetachPlugin(m_DatabaseUpdate);
    if (m_Peer != nullptr)
    {
        // The query client is a member of this object, so it is detached while m_Peer still
        // exists. Setting m_Peer to null afterwards makes a later NetworkUpdate return at once.
        m_Peer->DetachPlugin(&m_DatabaseClient);
        RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
        m_Peer = nullptr;
    }
    if (NetworkManager* manager = GetNetworkManager())
    {
        // Clears the manager's link only when it points here, so an interface set in its place is
        // kept.
        if (manager->GetMasterServerInterface() == this)
            manager->SetMasterServerInterface(nullptr);
    }
    Super::CleanupBeforeDestroy();
}

NetworkManager* MasterServerInterface::GetNetworkManager() const
{
    // The choice depends on the flag and not on the pointer, so SetNetworkManager(nullptr) really
    // means no manager and does not fall back to the global one.
    return m_NetworkManagerSet ? m_NetworkManager : GetNetworkManagerPtr();
}

void MasterServerInterface::SetNetworkManager(NetworkManager* manager)
{
    m_NetworkManager = manager;
    m_NetworkManagerSet = true;
}

// ---- Logs and messages (through the network manager, by its debug level) ----

void MasterServerInterface::Broadcast(const MessageIdentifier& message, int32_t argument)
{
    // Without a manager the message still reaches scripts, sent straight to all active game
    // objects with the same integer argument.
    if (NetworkManager* manager = GetNetworkManager())
    {
        manager->BroadcastScriptMessage(message, argument);
        return;
    }
    MessageData data;
    data.SetInt(argument);
    SendMessageToAllActiveGameObjects(message, data);
}

void MasterServerInterface::LogError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = VFormatString(format, arguments);
    va_end(arguments);
    // The finished text goes through "%s", so a percent sign inside it, for example in text
    // received from the master server, is not read as a format again.
    if (NetworkManager* manager = GetNetworkManager())
        manager->NetLogError(0, "%s", text.c_str());
    else
        LogMessage(text.c_str(), 0, "", __LINE__, kLogError, 0);
}

void MasterServerInterface::LogInfo(const char* format, ...)
{
    NetworkManager* manager = GetNetworkManager();
    // Info and full logs are dropped without a manager, before any formatting is done. LogError
    // and LogLine fall back to LogMessage instead.
    if (manager == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    const std::string text = VFormatString(format, arguments);
    va_end(arguments);
    manager->NetLogInfo(0, "%s", text.c_str());
}

void MasterServerInterface::LogFull(const char* format, ...)
{
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    const std::string text = VFormatString(format, arguments);
    va_end(arguments);
    manager->NetLogFull("%s", text.c_str());
}

void MasterServerInterface::LogLine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = VFormatString(format, arguments);
    va_end(arguments);
    if (NetworkManager* manager = GetNetworkManager())
        manager->NetLogLine("%s", text.c_str());
    else
        LogMessage(text.c_str(), 0, "", __LINE__, kLogLog, 0);
}

// ---- Queries ----

void MasterServerInterface::ResolveMasterServerAddress()
{
    ResolveAddress(m_MasterServerAddress, GetNetworkSettings().masterServerHost, kResolveError);
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Recorded before any early return, so even a query that is then ignored puts off the idle
    // shutdown in NetworkUpdate.
    m_LastQueryTime = NetworkManager::GetClock();
    // While a query waits for its connection, further calls are ignored, even for another game
    // type; the stored type is the one sent.
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        LogError("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept for three uses: as the table to query, as the argument when the query is repeated after
    // the accept, and as the gameType of the hosts that ReadHostList builds.
    m_GameType = gameType;
    ResolveMasterServerAddress();
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_MasterServerAddress))
    {
        m_DatabaseClient.QueryTable(m_Version, m_GameType, std::string(), m_MasterServerAddress);
        return;
    }
    // Connect only starts the attempt. The query itself is sent when ProcessPacket sees the accept
    // and calls QueryHostList again with the stored type.
    ConnectToMasterServer();
    m_PendingQuery = true;
}

void MasterServerInterface::ConnectToMasterServer()
{
    ResolveMasterServerAddress();
    if (!m_Peer->IsActive())
    {
        // Port 0 leaves the choice of local port to the system. The peer is started with room for
        // a single connection, which is all the master server link needs.
        RakNet::SocketDescriptor descriptor(0, GetNetworkSettings().bindAddress.c_str());
        if (!m_Peer->Startup(1, 30, &descriptor, 1))
        {
            Broadcast(kFailedToConnectToMasterServer, -2);
            return;
        }
    }
    m_Peer->AttachPlugin(&m_DatabaseClient);
    const std::string ip = m_MasterServerAddress.ToString(false);
    if (m_MasterServerAddress.IsIPSet() && m_Peer->Connect(ip.c_str(), m_MasterServerAddress.port, nullptr, 0))
        return;
    // A full peer is told apart from other failures: it is only logged, while the others are also
    // broadcast to scripts. With one slot, a single existing connection already fills it.
    if (m_Peer->NumberOfConnections() >= m_Peer->GetMaximumNumberOfPeers())
        LogError("Internal error while connecting to master server. Too many connected peers.");
    else
    {
        LogError("Internal error while attempting to connect to master server.");
        Broadcast(kFailedToConnectToMasterServer, -3);
    }
}

void MasterServerInterface::Disconnect()
{
    // RakNet waits up to 200 ms here so that the disconnect notification can still go out, which
    // can hold up the calling thread for that long.
    m_Peer->Shutdown(200, 0, RakNet::LOW_PRIORITY);
    m_Peer->DetachPlugin(&m_DatabaseClient);
}

// ---- Registration ----

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    const double now = NetworkManager::GetClock();
    // The call is dropped silently while an earlier registration waits for its connection, or if a
    // row went out less than 2 seconds ago. A repeated call from a script therefore gets neither
    // an error nor an event.
    if (m_PendingRegister || now - m_LastHostUpdateTime < kRegistrationGuard)
        return;
    NetworkManager* manager = GetNetworkManager();
    if (gameType.empty())
    {
        LogError("Empty game type given during host registration, aborting");
        Broadcast(kMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        LogError("Empty game name given during host registration, aborting");
        Broadcast(kMasterServerEvent, 1);
        return;
    }
    if (manager == nullptr || !manager->GetPeer()->IsActive() || manager->GetLocalPort() == 0)
    {
        LogError("It's not possible to register a host until it is running.");
        Broadcast(kMasterServerEvent, 2);
        return;
    }
    // Stored before the connection check, because without a connection the accept handler
    // registers again from these three members.
    m_GameType = gameType;
    m_GameName = gameName;
    m_HostComment = comment;
    manager->GetPeer()->AttachPlugin(m_DatabaseUpdate);
    // False means that CheckServerConnection has tried to start a connection. If that worked,
    // m_PendingRegister is set and this method runs again on the accept.
    if (!CheckServerConnection())
        return;
    // The result is ignored on purpose of an explicit registration: the row is sent even if no
    // cell changed.
    UpdateHostTable();
    m_LastHostUpdateTime = now;
    SendRowUpdate(false);
    LogFull("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, \"%s\"",
            manager->IsNatPunchthroughAttached() ? "" : "non-", m_GameName.c_str(),
            NumberOf(&m_HostCells[kCellConnectedPlayers]), NumberOf(&m_HostCells[kCellPlayerLimit]),
            NumberOf(&m_HostCells[kCellPasswordProtected]) != 0 ? "password protected" : "not password protected",
            m_HostComment.c_str());
    m_Registered = true;
}

// True means a row can be sent right now. Otherwise it starts a connection and returns false, and
// the caller must give up its send for this time.
bool MasterServerInterface::CheckServerConnection()
{
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return false;
    ResolveMasterServerAddress();
    RakNet::RakPeerInterface* peer = manager->GetPeer();
    if (peer->IsConnected(m_MasterServerAddress) && peer->IsActive())
        return true;
    ConnectHostToMasterServer();
    return false;
}

void MasterServerInterface::ConnectHostToMasterServer()
{
    NetworkManager* manager = GetNetworkManager();
    const std::string ip = m_MasterServerAddress.ToString(false);
    // Evaluated left to right, so Connect is tried only with a manager and a resolved IP; any
    // missing piece takes the same failure path as a refused Connect.
    const bool started = manager != nullptr && m_MasterServerAddress.IsIPSet() &&
                         manager->GetPeer()->Connect(ip.c_str(), m_MasterServerAddress.port, nullptr, 0);
    if (!started)
    {
        LogError("Internal error while attempting to connect to master server\n");
        Broadcast(kFailedToConnectToMasterServer, -5);
    }
    LogInfo("Attempting to connect to master server at %s:%d", ip.c_str(), int(m_MasterServerAddress.port));
    // Only a connection under way brings the accept that registers again.
    if (started)
        m_PendingRegister = true;
}

// Gathers the host's current values and compares them with the cells from the last call. It
// returns false, leaving the cells alone, if nothing changed or there is no manager.
bool MasterServerInterface::UpdateHostTable()
{
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return false;
    InterfaceAddresses addresses;
    const int count = GetIPs(addresses);
    if (count == 0)
        LogError("Could not retrieve internal IP address. Host registration failed.");
    // Copies count fixed-size address entries as one block, which relies on them lying next to
    // each other in the array. A count of 0 gives an empty string.
    const std::string ipBytes(&addresses[0][0], size_t(count) * kInterfaceAddressSize);
    // A host that is not dedicated also plays, so it is added to both numbers: 3 connections with
    // a limit of 8 are announced as 4 of 9.
    const int32_t extra = m_IsDedicatedServer ? 0 : 1;
    const double nat = manager->IsNatPunchthroughAttached() ? 1.0 : 0.0;
    const double players = double(manager->GetConnectionCount() + extra);
    const double limit = double(manager->GetPlayerLimit() + extra);
    const double password = manager->IsPasswordProtected() ? 1.0 : 0.0;
    const double port = double(manager->GetLocalPort());

    const DatabaseCell* cells = m_HostCells;
    // An empty name, address block or comment counts as changed, so a host without a comment has
    // its row sent again at each update interval.
    const bool unchanged = !cells[kCellNAT].isEmpty && cells[kCellNAT].number == nat && !m_GameName.empty() &&
                           cells[kCellGameName].bytes == m_GameName && cells[kCellConnectedPlayers].number == players &&
                           cells[kCellPlayerLimit].number == limit && cells[kCellPasswordProtected].number == password &&
                           !ipBytes.empty() && cells[kCellIPAddress].bytes == ipBytes && cells[kCellPort].number == port &&
                           !m_HostComment.empty() && cells[kCellComment].bytes == m_HostComment;
    if (unchanged)
        return false;
    // In HostCell order. The zeros belong to the text and binary cells, whose content is set in
    // bytes below.
    const double numbers[] = {nat, 0.0, players, limit, password, 0.0, port, 0.0};
    for (int i = 0; i < kHostCellCount; ++i)
    {
        m_HostCells[i].isEmpty = false;
        m_HostCells[i].number = numbers[i];
    }
    m_HostCells[kCellGameName].bytes = m_GameName;
    m_HostCells[kCellIPAddress].bytes = ipBytes;
    m_HostCells[kCellComment].bytes = m_HostComment;
    return true;
}

void MasterServerInterface::SendRowUpdate(bool withRowID)
{
    m_DatabaseUpdate->UpdateRow(m_Version, m_GameType, std::string(), 1, withRowID, withRowID ? uint32_t(m_RowID) : 0,
                                m_HostCells, kHostCellCount, m_MasterServerAddress);
}

void MasterServerInterface::SendHostUpdate()
{
    // The order matters: without a connection UpdateHostTable is not reached, so the cells keep
    // their old values and the change is still seen later. When nothing changed,
    // m_LastHostUpdateTime stays as it is, so NetworkUpdate checks again on its next call and
    // sends a change as soon as it finds one.
    if (!CheckServerConnection() || !UpdateHostTable())
        return;
    m_LastHostUpdateTime = NetworkManager::GetClock();
    // -1 means no row identifier has arrived from the master server yet, so there is no known row
    // to address and the update goes out without an ID.
    if (m_RowID == -1)
    {
        SendRowUpdate(false);
        LogInfo("Sent new host update to master server");
    }
    else
    {
        SendRowUpdate(true);
        LogInfo("Sent host update to master server with identifier %d", m_RowID);
    }
    m_Registered = true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* manager = GetNetworkManager())
    {
        // The removal request needs m_GameType and m_RowID, so it comes before they are reset
        // below. Without a connection no request is sent, but the local state is still cleared.
        if (manager->GetPeer()->IsConnected(m_MasterServerAddress))
            m_DatabaseUpdate->RemoveRow(m_GameType, std::string(), uint32_t(m_RowID), m_MasterServerAddress);
        if (manager->IsServer())
            manager->GetPeer()->DetachPlugin(m_DatabaseUpdate);
    }
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_HostComment.clear();
    m_Registered = false;
}

// ---- The frame ----

void MasterServerInterface::NetworkUpdate()
{
    if (m_Peer == nullptr)
        return;
    const double now = NetworkManager::GetClock();
    // Runs before the test of m_Peer, since host updates travel through the manager's peer and do
    // not need the query peer to be active. A rate of 0 or less turns them off, as does a game
    // name shorter than two characters.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastHostUpdateTime > double(m_UpdateRate) &&
        m_GameName.size() >= 2 && !m_PendingRegister)
        SendHostUpdate();
    if (!m_Peer->IsActive())
        return;
    // Closes the query peer only when no registration is active or pending and the last
    // QueryHostList call is more than 20 seconds old. A later query starts it again.
    if (!m_Registered && !m_PendingRegister && now - m_LastQueryTime > kQueryIdleLimit)
        m_Peer->Shutdown(50, 0, RakNet::LOW_PRIORITY);
    while (RakNet::Packet* packet = m_Peer->Receive())
    {
        // The packet is given back right after this call, so the handlers must copy whatever they
        // want to keep from it.
        ProcessPacket(*packet);
        m_Peer->DeallocatePacket(packet);
    }
}

void MasterServerInterface::ProcessPacket(const RakNet::Packet& packet)
{
    // Protects the read of data[0] below, and also the length - 1 in ReadHostList, which would
    // wrap around for an unsigned zero.
    if (packet.length == 0)
        return;
    const std::string sender = packet.systemAddress.ToString();
    NetworkManager* manager = GetNetworkManager();
    const bool server = manager != nullptr && manager->IsServer();
    RakNet::BitStream stream(packet.data, packet.length, false);
    stream.IgnoreBytes(1);
    switch (packet.data[0])
    {
        case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
            LogInfo("Connected to master server at %s", sender.c_str());
            if (m_PendingRegister)
            {
                // Cleared first, because RegisterHost returns at once while the flag is set. The
                // arguments are copied so that they do not refer to the members the call assigns.
                m_PendingRegister = false;
                const std::string type = m_GameType, name = m_GameName, comment = m_HostComment;
                RegisterHost(type, name, comment);
            }
            if (m_PendingQuery)
            {
                // QueryHostList also returns early while its flag is set, so the flag has to go
                // before the query is repeated.
                m_PendingQuery = false;
                const std::string type = m_GameType;
                QueryHostList(type);
            }
            return;
        case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
            LogError("Failed to connect to master server at %s", sender.c_str());
            Broadcast(kFailedToConnectToMasterServer, RakNet::ID_CONNECTION_ATTEMPT_FAILED);
            m_PendingRegister = false;
            m_Registered = false;
            return;
        case RakNet::ID_ALREADY_CONNECTED:
            LogError("Already connected to the master server, the server probably hasn't cleaned up because of an "
                     "abrupt disconnection.");
            Broadcast(kFailedToConnectToMasterServer, RakNet::ID_ALREADY_CONNECTED);
            m_PendingQuery = false;
            return;
        case RakNet::ID_DISCONNECTION_NOTIFICATION:
            LogInfo("Disconnected from master server");
            Broadcast(kDisconnectedFromMasterServer, RakNet::ID_DISCONNECTION_NOTIFICATION);
            m_PendingQuery = false;
            return;
        case RakNet::ID_CONNECTION_LOST:
            if (server)
            {
                LogInfo("Lost connection to master server, reconnecting and resending host info");
                // Clearing the flag lets the accept lead to a fresh registration. SendHostUpdate
                // finds no connection and starts one, which sets m_PendingRegister again, and the
                // accept then calls RegisterHost with the stored names.
                m_PendingRegister = false;
                m_Registered = false;
                SendHostUpdate();
            }
            else
            {
                LogError("Connection with master server lost");
                Broadcast(kDisconnectedFromMasterServer, RakNet::ID_CONNECTION_LOST);
                m_PendingQuery = false;
            }
            return;
        case RakNet::ID_CONNECTION_BANNED:
            LogError("Temporarily banned from the master server");
            Broadcast(kFailedToConnectToMasterServer, RakNet::ID_CONNECTION_BANNED);
            return;
        case RakNet::ID_DATABASE_QUERY_REPLY:
            ReadHostList(packet);
            return;
        case RakNet::ID_DATABASE_UNKNOWN_TABLE:
            LogError("Unkown game type");
            return;
        case RakNet::ID_DATABASE_INCORRECT_PASSWORD:
            LogError("Incorrect master server password");
            return;
        case kNetIdMasterServerRowIdentifier:
        {
            uint32_t rowID = 0;
            if (!ReadMasterServerRowIdentifier(stream, rowID))
            {
                LogError("Ignored a malformed row identifier from the master server (%s)", sender.c_str());
                return;
            }
            LogInfo("Received identifier %u from master server", rowID);
            Broadcast(kMasterServerEvent, 3);
            // From now on SendHostUpdate addresses this row instead of sending one without an ID,
            // and UnregisterHost can name the row to remove.
            m_RowID = int32_t(rowID);
            return;
        }
        case kNetIdMasterServerRedirect:
            Redirect(packet);
            return;
        case kNetIdMasterServerText:
        {
            std::string text;
            if (!ReadMasterServerText(stream, text))
            {
                LogError("Ignored a malformed message from the master server (%s)", sender.c_str());
                return;
            }
            if (!text.empty())
                LogLine("Message from master server: %s", text.c_str());
            return;
        }
        default:
            LogError("Unknown message from master server (%s) %d", sender.c_str(), int(packet.data[0]));
            return;
    }
}

void MasterServerInterface::ReadHostList(const RakNet::Packet& packet)
{
    LogInfo("Incoming host list query response from master server.");
    RakNet::DatabaseTable table;
    const bool decoded = RakNet::DecodeDatabaseTable(packet.data + 1, packet.length - 1, table);
    // Cleared even if decoding failed, so scripts never see the hosts of an earlier query as the
    // answer to this one. The event at the end is sent in both cases.
    m_HostList.clear();
    if (decoded)
    {
        for (const RakNet::DatabaseRow& row : table.rows)
        {
            const DatabaseCell* name = PresentCell(row, kRowGameName);
            const DatabaseCell* ips = PresentCell(row, kRowIPAddress);
            const DatabaseCell* port = PresentCell(row, kRowPort);
            const DatabaseCell* guid = PresentCell(row, kRowGUID);
            // Name, addresses, a nonzero port and the GUID are required; other cells fall back to
            // 0 or an empty text. A bad row is skipped alone and the rest are still read.
            if (name == nullptr || ips == nullptr || ips->bytes.empty() || port == nullptr || NumberOf(port) == 0 ||
                guid == nullptr)
            {
                LogError("Received malformed data in the host list from the master server\n");
                continue;
            }
            HostData host;
            host.useNat = NumberOf(PresentCell(row, kRowNAT));
            host.gameType = m_GameType;
            host.gameName = TextOf(name);
            host.connectedPlayers = NumberOf(PresentCell(row, kRowConnectedPlayers));
            host.playerLimit = NumberOf(PresentCell(row, kRowPlayerLimit));
            const std::string& bytes = ips->bytes;
            // The block must be a whole number of 16-byte slots. For 40 bytes the remainder is 8,
            // so the error is logged and the host is listed without addresses.
            if (bytes.size() % kIPSlot != 0)
                LogError("Malformed data inside IP information packet. Size was %f", double(bytes.size()));
            else
            {
                for (size_t offset = 0; offset < bytes.size(); offset += kIPSlot)
                {
                    // A slot without its NUL ends at its 16th character.
                    const char* slot = bytes.data() + offset;
                    const std::string text(slot, strnlen(slot, kIPSlot));
                    if (text.empty())
                        break;
                    host.IP.push_back(text);
                }
            }
            host.port = NumberOf(port);
            host.passwordProtected = NumberOf(PresentCell(row, kRowPasswordProtected)) != 0;
            host.comment = TextOf(PresentCell(row, kRowComment));
            host.guid = TextOf(guid);
            m_HostList.push_back(host);
        }
    }
    Broadcast(kMasterServerEvent, 4);
}

void MasterServerInterface::Redirect(const RakNet::Packet& packet)
{
    RakNet::BitStream stream(packet.data, packet.length, false);
    stream.IgnoreBytes(1);
    SystemAddress masterServer;
    SystemAddress facilitator;
    if (!ReadMasterServerRedirect(stream, masterServer, facilitator))
    {
        LogError("Ignored a malformed redirection from the master server (%s)",
                 packet.systemAddress.ToString().c_str());
        return;
    }
    NetworkManager* manager = GetNetworkManager();
    // Saved before the address is overwritten, because the manager is told which server was left
    // and a host still has to close that connection.
    const SystemAddress left = m_MasterServerAddress;
    if (manager != nullptr)
    {
        manager->ChangeFacilitator(facilitator);
        manager->SetLeftMasterServer(left);
    }
    m_MasterServerAddress = masterServer;
    m_PendingRegister = false;
    m_Registered = false;
    if (manager != nullptr && manager->IsServer())
    {
        manager->GetPeer()->CloseConnection(left, true, 0, RakNet::LOW_PRIORITY);
        LogInfo("Redirecting master server host updates to %s", masterServer.ToString().c_str());
        LogInfo("Changing facilitator location to %s", facilitator.ToString().c_str());
        // The new address has no connection yet, so this call normally just starts one and leaves
        // the registration to the accept.
        SendHostUpdate();
        return;
    }
    LogInfo("Redirecting master server host list queries to %s", masterServer.ToString().c_str());
    LogInfo("Changing facilitator location to %s", facilitator.ToString().c_str());
    // Shutting the query peer down makes the QueryHostList call below see it as inactive. That
    // call then starts it again, attaches the query client and connects to the new address.
    m_Peer->Shutdown(200, 0, RakNet::LOW_PRIORITY);
    m_Peer->DetachPlugin(&m_DatabaseClient);
    const std::string type = m_GameType;
    QueryHostList(type);
}

void MasterServerInterface::NetworkOnApplicationQuit()
{
    // The peer is shut down but not destroyed, so queries can start it again later. The values set
    // below match the members' initial ones in the header; the host cells and the two time stamps
    // are left as they are.
    m_Peer->Shutdown(100, 0, RakNet::LOW_PRIORITY);
    m_HostList.clear();
    m_MasterServerAddress = PortOnlyAddress(GetNetworkSettings().masterServerPort);
    m_GameType.clear();
    m_GameName.clear();
    m_HostComment.clear();
    m_PendingRegister = false;
    m_PendingQuery = false;
    m_RowID = -1;
    m_Registered = false;
    m_UpdateRate = 10;
    m_IsDedicatedServer = false;
}
