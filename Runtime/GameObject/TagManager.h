#pragma once
// TagManager (class 78, manager-context slot 2): the names of the project's
// tags, of the 32 layers and of the sorting layers.
//
// A game object stores its tag as a number and its layer as an index 0-31;
// renderers store a sorting layer's unique ID. The tag manager turns tag
// names into numbers and back, names layers, and turns a sorting layer's
// unique ID into the signed value renderers sort by (layers listed before
// "Default" sort below it).
//
// Built in: tags 0 "Untagged", 1 "Respawn", 2 "Finish", 3 "EditorOnly",
// 5 "MainCamera", 7 "GameController", 6 "Player" (4 has no name); project
// tags are numbered 20000, 20001, ... in stored order. Layers 0 "Default",
// 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; layers 0-7 are
// built in and never taken from data, 8-31 are the project's. The sorting
// layer "Default" has unique ID 0 and always exists.
//
// Main thread; no locks. Loaded once with the global game managers.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferUtility.h"

enum BuiltinTag : uint32_t
{
    kUntaggedTag = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    kFirstUserTag = 20000,
    kLastUserTag = 30000,
};

enum { kLayerCount = 32, kFirstUserLayer = 8 };

struct SortingLayerEntry
{
    std::string name;
    uint32_t uniqueID = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
};

class TagManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager, kClassTagManager)
public:
    TagManager(int32_t memoryLabel, int32_t creationMode);

    bool ClassFlagQuery() const override { return true; }
    // Back to the built-in tags, layers and sorting layer.
    void Reset() override;

    void RegisterDefaultTagsAndLayerMasks();
    // A name or number already taken is logged and keeps its first entry.
    void RegisterTag(uint32_t tag, const std::string& name);
    // A name already used elsewhere is logged (and still stored); a layer
    // that already has a name is logged and keeps it.
    void RegisterLayer(uint32_t index, const std::string& name);

    // -1 when no tag has the name.
    int32_t StringToTag(const std::string& name) const;
    // "" when the number has no name.
    const std::string& TagToString(uint32_t tag) const;
    // "" for an unnamed layer; 32 or more logs "Layer index out of bounds".
    const std::string& LayerToString(uint32_t index) const;

    // The sorting value: 0 for ID 0, an unknown ID or no sorting layers;
    // otherwise the entry's position minus that of "Default".
    int32_t GetSortingLayerIndexFromID(uint32_t uniqueID) const;
    bool IsSortingLayerIDValid(uint32_t uniqueID) const;
    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    // Appends a sorting layer (drawn over those before it); a name or ID
    // already used, or ID 0 (the default layer's), is logged and refused.
    bool AddSortingLayer(const std::string& name, uint32_t uniqueID);
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    typedef std::map<std::string, uint32_t, std::less<std::string>,
                     StlAllocator<std::pair<const std::string, uint32_t>, kMemResource>>
        StringToTagMap;
    typedef std::map<uint32_t, std::string, std::less<uint32_t>,
                     StlAllocator<std::pair<const uint32_t, std::string>, kMemResource>>
        TagToStringMap;
    typedef std::map<std::string, uint32_t, std::less<std::string>,
                     StlAllocator<std::pair<const std::string, uint32_t>, kMemResource>>
        StringToLayerMap;

    template<class TransferFunction> void ReadFields(TransferFunction& transfer);
    template<class TransferFunction> void WriteFields(TransferFunction& transfer);
    void RegisterProjectTags(const std::vector<std::string>& names);
    void RegisterUserLayers(const std::vector<std::string>& names);
    void EnsureDefaultSortingLayer();

    StringToTagMap m_StringToTag;
    TagToStringMap m_TagToString;
    StringToLayerMap m_StringToLayer;
    std::string m_LayerNames[kLayerCount];
    std::vector<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex;
};

TagManager& GetTagManager();
TagManager* GetTagManagerPtr();

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
        return;  // no object references
    else if constexpr (TransferFunction::kIsReading)
        ReadFields(transfer);
    else
        WriteFields(transfer);
}

template<class TransferFunction>
void TagManager::WriteFields(TransferFunction& transfer)
{
    std::vector<std::string> tags;
    for (auto it = m_TagToString.lower_bound(kFirstUserTag);
         it != m_TagToString.end() && it->first <= kLastUserTag; ++it)
        tags.push_back(it->second);
    transfer.Transfer(tags, "tags", 0x800);
    std::vector<std::string> layers(m_LayerNames, m_LayerNames + kLayerCount);
    transfer.Transfer(layers, "layers", 0x800);
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
}

template<class TransferFunction>
void TagManager::ReadFields(TransferFunction& transfer)
{
    constexpr bool kVersioned = std::is_same_v<TransferFunction, VersionedRead>;
    RegisterDefaultTagsAndLayerMasks();

    std::vector<std::string> tags;
    transfer.Transfer(tags, "tags", 0x800);
    bool read = true;
    if constexpr (kVersioned)
        read = transfer.DidReadLastField();
    if (read)
        RegisterProjectTags(tags);

    bool olderLayers = false;
    if constexpr (kVersioned)
        olderLayers = transfer.IsStoredVersionAtMost(1);
    if (olderLayers)
    {
        if constexpr (kVersioned)
        {
            // One field per layer.
            for (uint32_t i = 0; i < kLayerCount; ++i)
            {
                char fieldName[64];
                std::snprintf(fieldName, sizeof(fieldName), i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d",
                              int(i));
                std::string name = m_LayerNames[i];
                transfer.Transfer(name, fieldName);
                if (i >= kFirstUserLayer && transfer.DidReadLastField())
                    RegisterLayer(i, name);
            }
        }
    }
    else
    {
        std::vector<std::string> layers(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(layers, "layers", 0x800);
        if constexpr (kVersioned)
            read = transfer.DidReadLastField();
        if (read)
            RegisterUserLayers(layers);
    }

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    EnsureDefaultSortingLayer();
}
