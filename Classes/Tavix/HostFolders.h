#pragma once
// The host's folders, given to the engine at start-up: the application
// folder (the player's data set is its "Data" folder, see
// Runtime/VirtualFileSystem/PlayerFolders.h) and the documents folder the
// engine's persistent data folder comes from, and the library folder the
// asset cache lives in.

#include <string>

// The documents folder of this host: "tavix3d" in the user's data folder
// ($XDG_DATA_HOME, else $HOME/.local/share); null when neither is set.
// Looked up once, then kept.
const char* TavixGetDocumentsPath();
// The same rule over given values (null for unset), for the lookup above.
std::string HostDocumentsPath(const char* xdgDataHome, const char* home);

// The library folder of this host, where the asset cache lives: "Library"
// in the documents folder above; null when there is none. Looked up once.
const char* TavixGetLibraryPath();

// The caches folder: "tavix3d" in the user's cache folder ($XDG_CACHE_HOME,
// else $HOME/.cache); null when neither is set. Looked up once.
const char* TavixGetCachesPath();
// The same rule over given values (null for unset).
std::string HostCachesPath(const char* xdgCacheHome, const char* home);
// The application folder InstallHostFolders was given ("" before).
const char* TavixGetBundlePath();

// Sets the engine's application folder and caches folder, and installs the
// documents and library queries.
void InstallHostFolders(const std::string& applicationFolder);
