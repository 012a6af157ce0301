#pragma once
// The persistent manager seen through the object core's loader interface
// (Runtime/BaseClasses/PersistentObjectLoader.h): reference dereference and
// transfer, object destruction and the loading of the global game managers
// reach the global persistent manager through it.
//
// Installed by CreatePersistentManager and removed by
// CleanupPersistentManager (main thread).

void InstallPersistentManagerLoader();
void UninstallPersistentManagerLoader();
