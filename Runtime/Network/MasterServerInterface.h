#pragma once
// MasterServerInterface (class 155, a global game manager in context slot
// 14): announces this server's game to a master server and fetches the list
// of announced games. The master server is a small database server: one
// table per game type, one row per host with the eight cells below. The
// interface queries through a peer of its own (the query client) and
// registers through the network manager's peer (the registration client),
// so that the master server sees the game server's own address. Results
// reach scripts as broadcast messages (through the network manager):
// "OnMasterServerEvent" (0 empty game type, 1 empty game name, 2 server not
// running, 3 registered, 4 host list received), "OnFailedToConnectToMaster
// Server" (-2 own peer did not start, -3 own connect refused, -5 the
// manager's connect refused, or the layer's 15, 16, 22),
// "OnDisconnectedFromMasterServer" (19, 20).
//
// Host cells, in order: "NAT" numeric, "Game name" string, "Connected
// players" numeric, "Player limit" numeric, "Password protected" numeric,
// "IP address" binary (16 bytes per address), "Port" numeric, "Comment"
// string. A query result's row holds four cells of the master server's, the
// eight, and the GUID text.
//
// Everything the master server sends is untrusted: rows are taken only
// whole, IP texts are cut at their 16-byte slots, a text message's length
// must fit its bytes.
//
// Threads: main thread, in the player loop's network step after the
// network manager.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Platform/RakNet/LightweightDatabaseClient.h"
#include "Runtime/Platform/RakNet/RakNetTypes.h"

class MessageIdentifier;
class NetworkManager;

// One announced game.
struct HostData
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> IP;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager, kClassMasterServerInterface)
public:
    enum HostCell
    {
        kCellNAT,
        kCellGameName,
        kCellConnectedPlayers,
        kCellPlayerLimit,
        kCellPasswordProtected,
        kCellIPAddress,
        kCellPort,
        kCellComment,
        kHostCellCount,
    };

    MasterServerInterface(int32_t memoryLabel, int32_t creationMode);
    ~MasterServerInterface() override;

    void CleanupBeforeDestroy() override;
    void NetworkOnApplicationQuit() override;
    void NetworkUpdate() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    // Removes this host's row (called by the network manager's Disconnect).
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    // Closes the query connection (called by the network manager's Disconnect).
    void Disconnect();
    // A packet of the own peer, or one the network manager's peer got from
    // the master server.
    void ProcessPacket(const RakNet::Packet& packet);

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    const RakNet::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetMasterServerAddress(const RakNet::SystemAddress& address) { m_MasterServerAddress = address; }
    int32_t GetRowID() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_PendingRegister; }
    bool IsQueryPending() const { return m_PendingQuery; }
    void SetDedicatedServer(bool dedicated) { m_IsDedicatedServer = dedicated; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    const RakNet::DatabaseCell* GetHostCells() const { return m_HostCells; }
    RakNet::RakPeerInterface* GetPeer() const { return m_Peer; }

    // The network manager it registers through: slot 13's unless one is set.
    NetworkManager* GetNetworkManager() const;
    void SetNetworkManager(NetworkManager* manager);

private:
    bool CheckServerConnection();
    void ConnectHostToMasterServer();
    bool UpdateHostTable();
    void ConnectToMasterServer();
    void ResolveMasterServerAddress();
    void SendRowUpdate(bool withRowID);
    void ReadHostList(const RakNet::Packet& packet);
    void Redirect(const RakNet::Packet& packet);
    void Broadcast(const MessageIdentifier& message, int32_t argument);
    void LogError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogInfo(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogFull(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogLine(const char* format, ...) __attribute__((format(printf, 2, 3)));

    RakNet::RakPeerInterface* m_Peer = nullptr;
    RakNet::LightweightDatabaseClient m_DatabaseClient;
    RakNet::LightweightDatabaseClient* m_DatabaseUpdate = nullptr;
    bool m_PendingRegister = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_HostComment;
    std::vector<HostData> m_HostList;
    int32_t m_RowID = -1;
    bool m_Registered = false;
    double m_LastHostUpdateTime = 0.0;
    RakNet::SystemAddress m_MasterServerAddress;
    uint8_t m_Version[3] = {2, 0, 0};
    int32_t m_UpdateRate = 10;
    RakNet::DatabaseCell m_HostCells[kHostCellCount];
    bool m_IsDedicatedServer = false;
    double m_LastQueryTime = 0.0;
    NetworkManager* m_NetworkManager = nullptr;
    bool m_NetworkManagerSet = false;
};

// The interface of slot 14, or null.
MasterServerInterface* GetMasterServerInterfacePtr();
