/*
 * Derives archive mount names from entry paths and refuses paths that could leave the mount
 * folder. GetAssetBundleSerializedFilePath checks the node's own path, then joins it to the mount
 * path built from the first node, so the entries of one archive share one folder. An empty mount
 * name is a valid result and means the archive root, while an empty serialized file path means
 * refusal.
 */
#include "Runtime/AssetBundles/AssetBundleNaming.h"

#include <cstring>

#include "Runtime/AssetBundles/AssetBundlePersistentQueries.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const char kArchiveMountRoot[] = "archive:/";

bool StartsWith(const std::string& text, const char* prefix)
{
    // compare clamps the length to the text, so a text shorter than the prefix compares unequal.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsUnsafeComponent(const std::string& component)
{
    return component.empty() || component == "." || component == "..";
}

std::string JoinWithOneSlash(const std::string& a, const std::string& b)
{
    if (a.empty() || a.back() == '/')
        return a + b;
    return a + "/" + b;
}
}

bool IsSafeAssetBundleNodePath(const std::string& nodePath)
{
    if (nodePath.empty() || nodePath.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = nodePath.find('/', start);
        const std::string component = nodePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (IsUnsafeComponent(component))
            return false;
        if (slash == std::string::npos)
            return true;
        // slash + 1 is at most the length, so substr cannot throw; for "a/" it yields an empty
        // last component and the path is refused.
        start = slash + 1;
    }
}

std::string GetAssetBundleMountName(const std::string& nodePath)
{
    std::string name;
    if (StartsWith(nodePath, "CustomAssetBundle") || StartsWith(nodePath, "CAB"))
        name = nodePath;
    else if (StartsWith(nodePath, "BuildPlayer"))
    {
        const size_t slash = nodePath.rfind('/');
        name = slash == std::string::npos ? nodePath : nodePath.substr(slash + 1);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    else
        return std::string();

    // The name needs its own check because cutting the extension can spoil a good path:
    // "BuildPlayer/..x" passes by components, but its name shrinks to ".".
    if (!IsSafeAssetBundleNodePath(nodePath) || IsUnsafeComponent(name))
    {
        ErrorString(FormatString("The asset bundle entry '%s' has a path outside its bundle; it is not mounted in a folder of its own.",
                                 nodePath.c_str()));
        return std::string();
    }
    return name + "/";
}

std::string GetAssetBundleMountPath(const std::string& nodePath)
{
    return kArchiveMountRoot + GetAssetBundleMountName(nodePath);
}

std::string GetAssetBundleSerializedFilePath(const std::string& firstNodePath, const std::string& nodePath)
{
    if (!IsSafeAssetBundleNodePath(nodePath))
        return std::string();
    return JoinWithOneSlash(GetAssetBundleMountPath(firstNodePath), nodePath);
}

void UnloadAssetBundleStreams(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        UnloadSerializedStream(path);
}
