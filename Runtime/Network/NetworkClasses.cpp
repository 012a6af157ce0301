#include "Runtime/Network/NetworkClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Network/NetworkManager.h"

void RegisterNetworkClasses()
{
    AddClassRegistration<NetworkManager>();
}
