#include "Runtime/Network/NetworkClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

void RegisterNetworkClasses()
{
    AddClassRegistration<NetworkManager>();
    AddClassRegistration<NetworkView>(&NetworkView::InitializeClass, nullptr, &NetworkView::CleanupClass);
}
