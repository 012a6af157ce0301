#pragma once
// PreloadData (class 150): the list of objects to load with a file. Here only
// what loading the global game managers reads: the asset list, kept as
// instance IDs. Its serialized layout belongs to the serialization code.
//
// Until NamedObject (its registered base, 130) has its own class, the C++
// base is EditorExtension.

#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"

class PreloadData : public EditorExtension
{
    DECLARE_OBJECT_CLASS(PreloadData, EditorExtension, kClassPreloadData)
public:
    PreloadData(int32_t memoryLabel, int32_t creationMode) : EditorExtension(memoryLabel, creationMode) {}

    bool ClassFlagQuery() const override { return true; }

    std::vector<PPtr<Object>>& GetAssets() { return m_Assets; }

    template<class Allocator>
    void GetAssetInstanceIDs(std::vector<InstanceID, Allocator>& result) const
    {
        result.reserve(result.size() + m_Assets.size());
        for (const PPtr<Object>& asset : m_Assets)
            result.push_back(asset.GetInstanceID());
    }

private:
    std::vector<PPtr<Object>> m_Assets;
};
