/*
 * Registers the networking classes with the engine's class system; of the three, only NetworkView
 * brings its own set-up and clean-up functions.
 */
#include "Runtime/Network/NetworkClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

void RegisterNetworkClasses()
{
    AddClassRegistration<NetworkManager>();
    AddClassRegistration<MasterServerInterface>();
    AddClassRegistration<NetworkView>(&NetworkView::InitializeClass, nullptr, &NetworkView::CleanupClass);
}
