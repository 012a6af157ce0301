/*
 * Turns a scene request into a scene path, a level file name, a shared-assets name and a build
 * index. ResolveSceneToLoad clears its outputs, then takes one of two routes: index -1 searches by
 * name, loaded asset bundles before the build settings, while other values index the build list
 * directly. Bundle lookups go through SceneManagerSeams, whose entries may be null.
 */
#include "Runtime/SceneManager/SceneResolve.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/SceneManager/SceneManagerSeams.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// An unset seam entry gives the same "" as an unregistered name, so callers need only one empty
// test.
std::string AssetBundleScenePath(const std::string& name)
{
    const SceneManagerSeams& seams = Seam<SceneManagerSeams>();
    return seams.getAssetBundleScenePath != nullptr ? seams.getAssetBundleScenePath(name) : std::string();
}

// The index is not checked here; callers must have tested it against the scene count.
void TakeBuildScene(const BuildSettings& settings, int32_t index, std::string& scenePath, std::string& levelFileName)
{
    scenePath = settings.scenes[size_t(index)];
    levelFileName = settings.GetLevelFileName(index);
}
}

bool IsSceneInLoadedAssetBundle(const std::string& name)
{
    const std::string path = AssetBundleScenePath(name);
    // Registration alone is not enough: the file at that path must also be loaded.
    if (path.empty())
        return false;
    const SceneManagerSeams& seams = Seam<SceneManagerSeams>();
    if (seams.isStreamLoaded != nullptr)
        return seams.isStreamLoaded(path);
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    return persistentManager != nullptr && persistentManager->IsStreamLoaded(path);
}

bool ResolveSceneToLoad(const std::string& nameOrPath, int32_t buildIndex, std::string& scenePath,
                        std::string& levelFileName, std::string& sharedAssetsName, int32_t& outBuildIndex)
{
    scenePath.clear();
    levelFileName.clear();
    sharedAssetsName.clear();
    outBuildIndex = -1;
    const BuildSettings* settings = GetBuildSettingsPtr();
    const int32_t sceneCount = settings != nullptr ? settings->GetSceneCount() : 0;

    if (buildIndex == -1)
    {
        // A bundle scene hides a build scene of the same name and leaves outBuildIndex at -1.
        if (IsSceneInLoadedAssetBundle(nameOrPath))
        {
            scenePath = AssetBundleScenePath(nameOrPath);
            levelFileName = scenePath;
            sharedAssetsName = scenePath + ".sharedAssets";
            return true;
        }
        const int32_t index = settings != nullptr ? settings->GetSceneIndexByName(nameOrPath) : -1;
        if (index >= 0 && index < sceneCount)
        {
            TakeBuildScene(*settings, index, scenePath, levelFileName);
            outBuildIndex = index;
        }
    }
    else
    {
        outBuildIndex = buildIndex;
        // Without build settings the count is 0, so every index fails here and settings is never
        // dereferenced while null.
        if (buildIndex < 0 || buildIndex >= sceneCount)
            return false;
        TakeBuildScene(*settings, buildIndex, scenePath, levelFileName);
    }

    if (scenePath.empty() && levelFileName.empty())
    {
        LogMessage(FormatString("Scene '%s' (%d) couldn't be loaded because it has not been added to the build "
                                "settings or the AssetBundle has not been loaded.\nTo add a scene to the build "
                                "settings use the menu File->Build Settings...",
                                nameOrPath.c_str(), buildIndex),
                   0, "", __LINE__, kLogError, 0);
        return false;
    }
    // Build index 3 gives "sharedassets3.assets".
    sharedAssetsName = FormatString("sharedassets%d.assets", outBuildIndex);
    return true;
}
