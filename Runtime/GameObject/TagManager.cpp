/*
 * Holds the project's tag, layer and sorting-layer names and answers lookups between names,
 * numbers and sorting values. Every rebuild starts from the built-in tables, and names read from
 * stored data are then registered on top, so built-ins win any clash. Registration fills the maps
 * and the layer array that the const lookups read. Sorting layers live in an ordered list, and the
 * cached position of the entry with ID 0 must match that list for sorting values to be right.
 */
#include "Runtime/GameObject/TagManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(TagManager, false)

namespace
{
// Lookups return const references, so a miss needs a string that outlives the call.
const std::string s_EmptyName;

struct BuiltinName
{
    uint32_t id;
    const char* name;
};

// Registered in this order.
const BuiltinName kBuiltinTags[] = {
    {kUntaggedTag, "Untagged"},   {kRespawnTag, "Respawn"},
    {kFinishTag, "Finish"},       {kEditorOnlyTag, "EditorOnly"},
    {kMainCameraTag, "MainCamera"}, {kGameControllerTag, "GameController"},
    {kPlayerTag, "Player"},
};

// Indexes 3, 6 and 7 are absent and stay unnamed, since stored names are taken only from layer 8
// up.
const BuiltinName kBuiltinLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"},
};
}

// Leaves the maps and the sorting list empty; they are filled by Reset or by a reading transfer.
TagManager::TagManager(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode), m_DefaultSortingLayerIndex(0)
{
}

void TagManager::Reset()
{
    Super::Reset();
    RegisterDefaultTagsAndLayerMasks();
}

void TagManager::RegisterDefaultTagsAndLayerMasks()
{
    // Registration keeps existing entries, so without clearing first, a second load would log
    // repeats and hold on to old names.
    m_StringToTag.clear();
    m_TagToString.clear();
    m_StringToLayer.clear();
    for (std::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    m_SortingLayers.push_back(SortingLayerEntry{"Default", 0});
    m_DefaultSortingLayerIndex = 0;
    for (const BuiltinName& tag : kBuiltinTags)
        RegisterTag(tag.id, tag.name);
    for (const BuiltinName& layer : kBuiltinLayers)
        RegisterLayer(layer.id, layer.name);
}

// The two maps are filled independently. If a project tag 20000 is named "Player", the name still
// resolves to 6, while 20000 also reads back as "Player" and is written out again in its place.
void TagManager::RegisterTag(uint32_t tag, const std::string& name)
{
    if (!m_StringToTag.insert(StringToTagMap::value_type(name, tag)).second && !name.empty())
        LogMessage("Default GameObject Tag: " + name + " already registered", 0, "", __LINE__, kLogLog,
                   GetInstanceID());
    if (!m_TagToString.insert(TagToStringMap::value_type(tag, name)).second)
        LogMessage("Default GameObject Tag for name: " + name + " already registered", 0, "", __LINE__, kLogLog,
                   GetInstanceID());
}

void TagManager::RegisterLayer(uint32_t index, const std::string& name)
{
    if (index >= kLayerCount)
    {
        LogMessage("Layer index out of bounds", 0, "", __LINE__, kLogError, GetInstanceID());
        return;
    }
    // Unnamed layers all share the empty key, so only a repeated non-empty name is worth logging.
    if (!m_StringToLayer.insert(StringToLayerMap::value_type(name, index)).second && !name.empty())
        LogMessage("Default GameObject BitMask: " + name + " already registered", 0, "", __LINE__, kLogLog,
                   GetInstanceID());
    if (!m_LayerNames[index].empty())
    {
        LogMessage("Default GameObject BitMask for name: " + name + " already registered", 0, "", __LINE__, kLogLog,
                   GetInstanceID());
        return;
    }
    m_LayerNames[index] = name;
}

void TagManager::RegisterProjectTags(const std::vector<std::string>& names)
{
    // For "A", "", "B" the numbers are A = 20000 and B = 20001.
    uint32_t next = kFirstUserTag;
    for (const std::string& name : names)
    {
        // Empty names take no number.
        if (!name.empty())
            RegisterTag(next++, name);
    }
}

void TagManager::RegisterUserLayers(const std::vector<std::string>& names)
{
    // A short list leaves the remaining layers unnamed, and entries past 32 are ignored without
    // reaching the bounds error.
    const size_t end = names.size() < size_t(kLayerCount) ? names.size() : size_t(kLayerCount);
    for (size_t i = kFirstUserLayer; i < end; ++i)
        RegisterLayer(uint32_t(i), names[i]);
}

// Runs after the list is read, because stored data replaces it whole. With IDs 7, 0, 9 the cached
// position becomes 1.
void TagManager::EnsureDefaultSortingLayer()
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = int32_t(i);
            return;
        }
    }
    m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{"Default", 0});
    m_DefaultSortingLayerIndex = 0;
}

bool TagManager::AddSortingLayer(const std::string& name, uint32_t uniqueID)
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (uniqueID == 0 || entry.uniqueID == uniqueID || entry.name == name)
        {
            ErrorString(FormatString("Sorting layer \"%s\" (%u) is not added: its name or ID is taken.", name.c_str(),
                                     uniqueID));
            return false;
        }
    }
    // Appending leaves earlier positions unchanged, so the cached default position stays valid.
    m_SortingLayers.push_back(SortingLayerEntry{name, uniqueID});
    return true;
}

int32_t TagManager::StringToTag(const std::string& name) const
{
    auto it = m_StringToTag.find(name);
    // 0 is the real tag "Untagged", so a miss needs a different value.
    return it != m_StringToTag.end() ? int32_t(it->second) : -1;
}

// The reference points into the map and dies when the tags are registered afresh.
const std::string& TagManager::TagToString(uint32_t tag) const
{
    auto it = m_TagToString.find(tag);
    return it != m_TagToString.end() ? it->second : s_EmptyName;
}

const std::string& TagManager::LayerToString(uint32_t index) const
{
    if (index >= kLayerCount)
    {
        LogMessage("Layer index out of bounds", 0, "", __LINE__, kLogError, 0);
        return s_EmptyName;
    }
    return m_LayerNames[index];
}

int32_t TagManager::GetSortingLayerIndexFromID(uint32_t uniqueID) const
{
    if (uniqueID == 0 || m_SortingLayers.empty())
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        // With IDs 7, 0, 9 the default sits at 1, so ID 7 gives -1 and ID 9 gives 1.
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return int32_t(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

bool TagManager::IsSortingLayerIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == uniqueID)
            return true;
    }
    return false;
}

// Dereferences without a check, so the manager must already be in the context; GetTagManagerPtr
// lets the caller test first.
TagManager& GetTagManager()
{
    return *GetTagManagerPtr();
}

TagManager* GetTagManagerPtr()
{
    return dynamic_object_cast<TagManager>(GetManagerFromContext(ManagerContext::kTagManager));
}
