// RPC routing, the RPC buffer and the internal RPCs of the network manager.
#include "Runtime/Network/NetworkManager.h"

#include "Runtime/Platform/RakNet/BitStream.h"

void NetworkManager::RegisterInternalRPCs()
{
}

void NetworkManager::ClearRPCBuffer()
{
    for (BufferedRPC* entry : m_RPCBuffer)
    {
        delete entry->parameters;
        delete entry;
    }
    m_RPCBuffer.clear();
}

void NetworkManager::SendRPCBuffer(PlayerTable&)
{
}
