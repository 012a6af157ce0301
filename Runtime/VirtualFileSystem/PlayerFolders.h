#pragma once
// The player's folders.
//
// - GetDataFolder: the application folder (the file system's local handler)
//   joined with "Data", where the player's data set lies. The local handler
//   holds that rule (LocalFileSystemPosix::GetApplicationDataPath); hosts
//   give the application folder (SetApplicationPath) and ask for this.
// - GetPersistentDataFolder: the documents folder the application shell
//   names, created when missing; "" when the shell names none or it cannot
//   be created.
// - GetSharedFolderName: "Shared", where the asset cache keeps shared entries.
// - GetLibraryFolder: the user library folder the application shell names
//   (the asset cache lives there); "" when it names none. Not created here.
//
// Any thread once the file system exists.

#include <string>

std::string GetDataFolder();
std::string GetPersistentDataFolder();
const char* GetSharedFolderName();

// The shell's documents folder query (UTF-8, null when there is none).
// Installed by the application shell at start-up; null uninstalls.
typedef const char* (*DocumentsPathFunction)();
void SetDocumentsPathFunction(DocumentsPathFunction function);

std::string GetLibraryFolder();
// The shell's library folder query (UTF-8, null or "" when there is none).
typedef const char* (*LibraryPathFunction)();
void SetLibraryPathFunction(LibraryPathFunction function);
