#include "Runtime/VirtualFileSystem/PlayerFolders.h"

#include <atomic>

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

namespace
{
std::atomic<DocumentsPathFunction> s_DocumentsPath{nullptr};
std::atomic<LibraryPathFunction> s_LibraryPath{nullptr};
}

void SetLibraryPathFunction(LibraryPathFunction function)
{
    s_LibraryPath.store(function);
}

std::string GetLibraryFolder()
{
    const LibraryPathFunction query = s_LibraryPath.load();
    const char* library = query != nullptr ? query() : nullptr;
    return library != nullptr ? std::string(library) : std::string();
}

void SetDocumentsPathFunction(DocumentsPathFunction function)
{
    s_DocumentsPath.store(function);
}

std::string GetDataFolder()
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->GetLocalHandler()->GetApplicationDataPath() : std::string();
}

std::string GetPersistentDataFolder()
{
    const DocumentsPathFunction query = s_DocumentsPath.load();
    const char* documents = query != nullptr ? query() : nullptr;
    if (documents == nullptr || documents[0] == '\0')
        return std::string();
    if (IsDirectoryCreated(documents) || CreateDirectoryRecursive(documents))
        return documents;
    return std::string();
}

const char* GetSharedFolderName()
{
    return "Shared";
}
