// The network manager's side of its views: lookups, per-player marks and
// the state pass.
#include "Runtime/Network/NetworkManager.h"

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID) const
{
    const_cast<NetworkManager*>(this)->NetLogError(
        0, "View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str());
    return nullptr;
}

void NetworkManager::ForgetInitIndexInViews(int32_t)
{
}

void NetworkManager::PutInitIndexInScope(int32_t)
{
}

void NetworkManager::ForgetViewsAfterDisconnect()
{
}

void NetworkManager::SendViewStates()
{
}

void NetworkManager::HandOverStateUpdate(NetworkView&, const RakNet::SystemAddress&, const NetworkMessageInfo&, uint8_t)
{
}
