/*
 * Answers where the player's folders are, taking the documents and library paths from callbacks
 * the host fills in and the data path from the file system's local handler. An empty string stands
 * for "no such folder", so callers test for that before joining paths.
 */
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

std::string GetLibraryFolder()
{
    const auto query = Seam<PlayerFolderSeams>().getLibraryPath;
    const char* library = query != nullptr ? query() : nullptr;
    return library != nullptr ? std::string(library) : std::string();
}

std::string GetDataFolder()
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->GetLocalHandler()->GetApplicationDataPath() : std::string();
}

std::string GetDocumentsFolder()
{
    const auto query = Seam<PlayerFolderSeams>().getDocumentsPath;
    const char* documents = query != nullptr ? query() : nullptr;
    return documents != nullptr ? std::string(documents) : std::string();
}

std::string GetPersistentDataFolder()
{
    const std::string documents = GetDocumentsFolder();
    if (documents.empty())
        return std::string();
    // Creation is tried only when the folder is missing, and a path is returned only if the folder
    // exists afterwards.
    if (IsDirectoryCreated(documents.c_str()) || CreateDirectoryRecursive(documents.c_str()))
        return documents;
    return std::string();
}

const char* GetSharedFolderName()
{
    return "Shared";
}
