#pragma once
// BuildSettings (class 141, manager-context slot 10): what the running build
// is: the scenes in build order, the content version, switches fixed at
// build time and the type hashes asset bundles are checked against.
//
// The two hash tables are kept sorted (class ID; key by first then second
// half) and are sorted again after every read, so the binary searches hold
// whatever order a file stored them in. The authentication token is kept
// only so the stored format round-trips: it is never logged, and the
// engine's writers store it empty.
//
// Main thread only; read-only after loading.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Settings/SettingsSerialize.h"

class BuildSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager, kClassBuildSettings)
public:
    BuildSettings(int32_t memoryLabel, int32_t creationMode);

    // Rebuilds the level file names and the version number.
    void AwakeFromLoad(int32_t awakeMode) override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // "level%d" of the scene index; "" outside the scene list.
    std::string GetLevelFileName(int32_t index) const;
    int32_t GetSceneCount() const { return int32_t(scenes.size()); }
    // The first scene whose path matches the name case-insensitively, by
    // its last component without extension or by the whole path without
    // extension and without its first component; -1 when none does.
    int32_t GetSceneIndexByName(const std::string& name) const;
    // The stored hash, or all zeros when the key is absent.
    Hash128 GetRuntimeClassHash(int32_t classID) const;
    Hash128 GetScriptHash(const Hash128& key) const;
    uint32_t GetIntVersion() const { return m_IntVersion; }
    // Whether the application-focus message is sent (content newer than 2.6.1f3).
    bool ShouldSendApplicationFocusMessage() const;

    // Sorts both hash tables (after any read, and for writers filling them).
    void SortHashTables();

    std::vector<std::string> scenes;
    std::vector<std::string> levelFileNames;
    std::vector<std::string> preloadedPlugins;
    SortedEntryArray<ClassHashEntry> runtimeClassHashes;
    SortedEntryArray<ScriptHashEntry> scriptHashes;
    bool isEmbedded;
    bool hasShadows;
    bool hasSoftShadows;
    bool hasLocalLightShadows;
    bool enableDynamicBatching;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    bool hasClusterRendering;
    // Stored bytes nothing reads, kept for the write back.
    uint8_t m_Reserved[6];
    std::string m_AuthToken;
    uint32_t m_IntVersion;
    std::string m_Version;
    std::vector<int32_t> m_GraphicsAPIs;
};

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(scenes, "scenes");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(m_Reserved[0], "m_Reserved0");
    transfer.Transfer(m_Reserved[1], "m_Reserved1");
    transfer.Transfer(m_Reserved[2], "m_Reserved2");
    transfer.Transfer(m_Reserved[3], "m_Reserved3");
    transfer.Transfer(isEmbedded, "isEmbedded");
    transfer.Transfer(m_Reserved[4], "m_Reserved4");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(m_Reserved[5], "m_Reserved5");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    // The token is a secret: writers never store one.
    if constexpr (TransferFunction::kIsWriting)
    {
        std::string empty;
        transfer.Transfer(empty, "m_AuthToken");
    }
    else
        transfer.Transfer(m_AuthToken, "m_AuthToken");
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
    transfer.Transfer(scriptHashes, "scriptHashes");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    if constexpr (TransferFunction::kIsReading)
        SortHashTables();
}

BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();
