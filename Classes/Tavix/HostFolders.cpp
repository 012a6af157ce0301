/*
 * Works out the host's folders from the environment and passes them to the engine. The caches and
 * documents paths follow one rule, and the library path builds on the documents path.
 * InstallHostFolders sets the first two folders at once and leaves the other two as queries the
 * engine calls.
 */
#include "Classes/Tavix/HostFolders.h"

#include <cstdlib>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

namespace
{
std::string s_BundlePath;

// base/name when base is an absolute folder, else home/homeName; "" when
// neither is set.
std::string UserFolder(const char* base, const char* name, const char* home, const char* homeName)
{
    // Relative values are not valid base folders.
    if (base != nullptr && base[0] == '/')
        return AppendPathName(base, name);
    // A base of "cache" is relative and falls through to here: with home "/home/u" the caches path
    // becomes "/home/u/.cache/tavix3d".
    if (home != nullptr && home[0] != '\0')
        return AppendPathName(home, homeName);
    return std::string();
}
}

std::string HostCachesPath(const char* xdgCacheHome, const char* home)
{
    return UserFolder(xdgCacheHome, "tavix3d", home, ".cache/tavix3d");
}

const char* TavixGetCachesPath()
{
    // The static is filled on the first call, so later changes to the environment have no effect
    // and the returned pointer stays valid.
    static const std::string path = HostCachesPath(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
    return path.empty() ? nullptr : path.c_str();
}

const char* TavixGetBundlePath()
{
    // The pointer holds only until InstallHostFolders assigns another folder.
    return s_BundlePath.c_str();
}

std::string HostDocumentsPath(const char* xdgDataHome, const char* home)
{
    return UserFolder(xdgDataHome, "tavix3d", home, ".local/share/tavix3d");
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
    s_BundlePath = applicationFolder;
    SetApplicationPath(applicationFolder.c_str());
    // A missing caches folder is null here but is passed to the engine as an empty string.
    SetUserCachesPath(TavixGetCachesPath() != nullptr ? TavixGetCachesPath() : "");
    Seam<PlayerFolderSeams>().getDocumentsPath = &TavixGetDocumentsPath;
    Seam<PlayerFolderSeams>().getLibraryPath = &TavixGetLibraryPath;
}
