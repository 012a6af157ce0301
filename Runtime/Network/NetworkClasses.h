#pragma once
// The networking area's classes (NetworkManager, NetworkView).

void RegisterNetworkClasses();
