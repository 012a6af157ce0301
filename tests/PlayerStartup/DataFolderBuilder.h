#pragma once
// Data sets for the start-up tests, written into folders of their own.

#include <functional>
#include <string>

// A fresh empty folder under /tmp, or empty on failure.
std::string MakeDataFolder();

// A fresh folder filled by write, which runs with the data builder's engine
// in a child process (the builder starts the class registry that a player
// process starts itself); empty when the folder cannot be made or write
// answers false.
std::string BuildDataFolderInChild(const std::function<bool(const std::string& folder)>& write);

// An application folder whose "Data" the data-building tool wrote (the
// built-in resources are found beside the data set, in the application's
// "Data"); empty on failure.
std::string BuildApplicationFolder();
