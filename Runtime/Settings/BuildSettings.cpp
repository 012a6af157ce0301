/*
 * Holds the build's scene list and answers lookups against it and against two tables of hashes.
 * Loading fills the stored fields, then AwakeFromLoad derives the level file names and the numeric
 * version that later queries use. The hash lookups are binary searches, so they rely on
 * SortHashTables having run since the tables last changed.
 */
#include "Runtime/Settings/BuildSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(BuildSettings, false)

namespace
{
// Orders by the first half, then the second, so (1, 9) comes before (2, 0). Sorting and
// GetScriptHash must share this order, or the search misses stored keys.
bool HashLess(const Hash128& a, const Hash128& b)
{
    return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
}

// The path without its extension (only a dot after the last "/" counts).
std::string WithoutExtension(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // Without the slash test, "a.b/c" would be cut to "a"; here it comes back whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return path.substr(0, dot);
    return path;
}
}

BuildSettings::BuildSettings(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode), isEmbedded(false), hasShadows(true), hasSoftShadows(true),
      hasLocalLightShadows(true), enableDynamicBatching(true), isDebugBuild(true), usesOnMouseEvents(true),
      hasClusterRendering(false), m_Reserved{}, m_IntVersion(0), m_Version("1.6.0")
{
    // Members initialize in declaration order, m_IntVersion before m_Version, so the number can
    // only be derived here in the body.
    m_IntVersion = VersionStringToNumber(m_Version.c_str());
}

void BuildSettings::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Three scenes give level0, level1 and level2; resizing also drops names left from a longer
    // list.
    levelFileNames.resize(scenes.size());
    for (size_t i = 0; i < levelFileNames.size(); ++i)
        levelFileNames[i] = FormatString("level%d", int(i));
    // The load may have replaced m_Version, so the cached number is derived again; code that
    // changes the string later must do the same.
    m_IntVersion = VersionStringToNumber(m_Version.c_str());
}

std::string BuildSettings::GetLevelFileName(int32_t index) const
{
    if (index < 0 || size_t(index) >= levelFileNames.size())
        return std::string();
    return levelFileNames[size_t(index)];
}

int32_t BuildSettings::GetSceneIndexByName(const std::string& name) const
{
    // Both tests run on one scene before the next, so the lower index wins whichever form matched.
    // "Assets/Levels/Boss.unity" answers to "boss" and "levels/boss", but not to "Boss.unity".
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        const std::string stem = WithoutExtension(scenes[i]);
        const size_t lastSlash = stem.rfind('/');
        const std::string lastComponent = lastSlash == std::string::npos ? stem : stem.substr(lastSlash + 1);
        if (StrICmp(lastComponent.c_str(), name.c_str()) == 0)
            return int32_t(i);
        const size_t firstSlash = stem.find('/');
        const std::string withoutFirst = firstSlash == std::string::npos ? std::string() : stem.substr(firstSlash + 1);
        // The slash test keeps an empty name from matching a path that has no directory.
        if (firstSlash != std::string::npos && StrICmp(withoutFirst.c_str(), name.c_str()) == 0)
            return int32_t(i);
    }
    return -1;
}

Hash128 BuildSettings::GetRuntimeClassHash(int32_t classID) const
{
    const std::vector<ClassHashEntry>& table = runtimeClassHashes.entries;
    auto it = std::lower_bound(table.begin(), table.end(), classID,
                               [](const ClassHashEntry& entry, int32_t key) { return entry.first < key; });
    // An absent ID lands on the next larger entry, hence the equality test: with IDs 1, 4 and 21,
    // searching for 5 stops at 21 and yields the empty hash.
    return it != table.end() && it->first == classID ? it->second : Hash128();
}

Hash128 BuildSettings::GetScriptHash(const Hash128& key) const
{
    const std::vector<ScriptHashEntry>& table = scriptHashes.entries;
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const ScriptHashEntry& entry, const Hash128& k) { return HashLess(entry.first, k); });
    return it != table.end() && it->first == key ? it->second : Hash128();
}

bool BuildSettings::ShouldSendApplicationFocusMessage() const
{
    // Strictly greater: content of exactly 2.6.1f3 gets false.
    return m_IntVersion > VersionStringToNumber("2.6.1f3");
}

void BuildSettings::SortHashTables()
{
    // Stable: of equal keys the first stored one is found, as before.
    std::stable_sort(runtimeClassHashes.entries.begin(), runtimeClassHashes.entries.end(),
                     [](const ClassHashEntry& a, const ClassHashEntry& b) { return a.first < b.first; });
    std::stable_sort(scriptHashes.entries.begin(), scriptHashes.entries.end(),
                     [](const ScriptHashEntry& a, const ScriptHashEntry& b) { return HashLess(a.first, b.first); });
}

BuildSettings& GetBuildSettings() { return *GetBuildSettingsPtr(); }

BuildSettings* GetBuildSettingsPtr()
{
    return dynamic_object_cast<BuildSettings>(GetManagerFromContext(ManagerContext::kBuildSettings));
}
