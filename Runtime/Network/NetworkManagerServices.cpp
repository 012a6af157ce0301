// The network manager's outside services: NAT punch-through, the proxy, the
// connection tester and the master server.
#include "Runtime/Network/NetworkManager.h"

#include "Runtime/Platform/RakNet/RakPeerInterface.h"

using RakNet::SystemAddress;

bool NetworkManager::HandleServiceConnectionAccepted(const SystemAddress&)
{
    return false;
}

bool NetworkManager::HandleTesterConnection(const SystemAddress&)
{
    return false;
}

bool NetworkManager::HandleServiceDisconnection(uint8_t, const SystemAddress& sender)
{
    // Notices of servers this host has left behind.
    if (IsServer() && (sender == m_OldMasterServerAddress || sender == m_OldFacilitatorAddress))
        return true;
    return sender == m_ConnectionTesterAddress;
}

bool NetworkManager::HandleServicePacket(uint8_t messageId)
{
    if (messageId == RakNet::ID_PONG)
    {
        NetLogLine("Received pong from %s", m_Packet->systemAddress.ToString().c_str());
        return true;
    }
    return false;
}

bool NetworkManager::ForwardToMasterServer(const RakNet::Packet&)
{
    return false;
}

void NetworkManager::UpdateInternalConnect()
{
}

void NetworkManager::UpdateConnectionTester()
{
}

void NetworkManager::DisconnectMasterServer()
{
}

void NetworkManager::DetachNatPunchthrough()
{
    m_NatPunchthroughAttached = false;
}

void NetworkManager::DeleteConnectionTester()
{
}
