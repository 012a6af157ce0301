#pragma once
// PreloadData (class 150): the list of assets to load with a file before
// anything else (object 1 of a shared-assets file, and of the global game
// managers' assets file), and the asset bundles whose preload lists are
// needed too.
//
// Serialized as its name, then "m_Assets" (a vector of PPtr<Object>), then
// "m_Dependencies" (a vector of strings), in every transfer kind; reference
// remapping touches m_Assets only.
//
// Threads: read on the preload thread while a scene loads, otherwise main
// thread.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/NamedObject.h"

class PreloadData : public NamedObject
{
    DECLARE_OBJECT_CLASS(PreloadData, NamedObject, kClassPreloadData)
public:
    PreloadData(int32_t memoryLabel, int32_t creationMode) : NamedObject(memoryLabel, creationMode) {}

    bool ClassFlagQuery() const override { return true; }

    std::vector<PPtr<Object>>& GetAssets() { return m_Assets; }
    const std::vector<PPtr<Object>>& GetAssets() const { return m_Assets; }
    std::vector<std::string>& GetDependencies() { return m_Dependencies; }
    const std::vector<std::string>& GetDependencies() const { return m_Dependencies; }

    template<class Allocator>
    void GetAssetInstanceIDs(std::vector<InstanceID, Allocator>& result) const
    {
        result.reserve(result.size() + m_Assets.size());
        for (const PPtr<Object>& asset : m_Assets)
            result.push_back(asset.GetInstanceID());
    }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    std::vector<PPtr<Object>> m_Assets;
    std::vector<std::string> m_Dependencies;
};
