#pragma once
// The networking area's classes (NetworkManager).

void RegisterNetworkClasses();
