#include "Classes/Tavix/HostFolders.h"

#include <cstdlib>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

std::string HostDocumentsPath(const char* xdgDataHome, const char* home)
{
    // Relative values are not valid base folders.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/')
        return AppendPathName(xdgDataHome, "tavix3d");
    if (home != nullptr && home[0] != '\0')
        return AppendPathName(home, ".local/share/tavix3d");
    return std::string();
}

const char* TavixGetDocumentsPath()
{
    static const std::string path = HostDocumentsPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    return path.empty() ? nullptr : path.c_str();
}

const char* TavixGetLibraryPath()
{
    static const std::string path =
        TavixGetDocumentsPath() != nullptr ? AppendPathName(TavixGetDocumentsPath(), "Library") : std::string();
    return path.empty() ? nullptr : path.c_str();
}

void InstallHostFolders(const std::string& applicationFolder)
{
    SetApplicationPath(applicationFolder.c_str());
    Seam<PlayerFolderSeams>().getDocumentsPath = &TavixGetDocumentsPath;
    Seam<PlayerFolderSeams>().getLibraryPath = &TavixGetLibraryPath;
}
