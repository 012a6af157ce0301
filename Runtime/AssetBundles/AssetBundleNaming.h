#pragma once
// Naming of the entries of a bundle archive. A loaded bundle's archive is
// mounted under "archive:/" followed by a mount name taken from its first
// entry's path: "CustomAssetBundle..." and "CAB..." entries mount under their
// whole path, "BuildPlayer..." entries (streamed scenes) under their last
// path component without its extension; other entries under the archive root.
// Its serialized files open as the mount path joined with their entry paths.
//
// Entry paths come from downloaded data: a path with an empty, "." or ".."
// component, a backslash or a leading "/" (or one whose mount name would be
// "." or "..") gets no mount name of its own, so it can never name a folder
// outside the bundle's own, nor another bundle's.
//
// Any thread; no state.

#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveStorageFormat.h"  // IsSerializedFileName

// "CAB-1234/" for "CAB-1234", "BuildPlayer-Level1/" for
// "BuildPlayer-Level1.sharedAssets", "" otherwise (and for unsafe paths).
std::string GetAssetBundleMountName(const std::string& nodePath);
// "archive:/" followed by the mount name.
std::string GetAssetBundleMountPath(const std::string& nodePath);
// The path a node of an archive whose first node is firstNodePath opens
// under: the mount path joined with the node's path; "" for a node path that
// is unsafe (see above).
std::string GetAssetBundleSerializedFilePath(const std::string& firstNodePath, const std::string& nodePath);
// True when the path has no empty, "." or ".." component, no backslash and
// does not start with "/".
bool IsSafeAssetBundleNodePath(const std::string& nodePath);

// Unloads the serialized file of every path (freeing its destroyed list),
// in order; used when a bundle load gives up.
void UnloadAssetBundleStreams(const std::vector<std::string>& paths);
