#pragma once
// The player's folders.
//
// - GetDataFolder: the application folder (the file system's local handler)
//   joined with "Data", where the player's data set lies. The local handler
//   holds that rule (LocalFileSystemPosix::GetApplicationDataPath); hosts
//   give the application folder (SetApplicationPath) and ask for this.
// - GetPersistentDataFolder: the documents folder the application shell
//   names (PlayerFolderSeams), created when missing; "" when the shell names
//   none or it cannot be created.
// - GetDocumentsFolder: the documents folder as the shell names it, not
//   created ("" without one).
// - GetSharedFolderName: "Shared", where the asset cache keeps shared entries.
// - GetLibraryFolder: the user library folder the application shell names
//   (PlayerFolderSeams; the asset cache lives there); "" when it names none.
//   Not created here.
//
// Any thread once the file system exists.

#include <string>

#include "Runtime/Utilities/Seam.h"

std::string GetDataFolder();
std::string GetDocumentsFolder();
std::string GetPersistentDataFolder();
const char* GetSharedFolderName();
std::string GetLibraryFolder();

// Filled by the application shell (the host's folders) before the engine
// starts.
TAVIX_SEAMS(PlayerFolderSeams,
    // The shell's documents folder (UTF-8; null or "" when there is none).
    const char* (*getDocumentsPath)();
    // The shell's user library folder (UTF-8; null or "" when there is none).
    const char* (*getLibraryPath)();
)
