// Loading assets out of a loaded bundle by name and type.
#include "Runtime/AssetBundles/AssetBundle.h"

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

namespace
{
bool FitsRequestedType(Object& object, const AssetBundleRequestedType& type)
{
    const AssetBundleScriptingSeams& scripting = Seam<AssetBundleScriptingSeams>();
    if (type.scriptingClass != nullptr && scripting.objectFitsScriptingClass != nullptr)
        return scripting.objectFitsScriptingClass(object, type.scriptingClass);
    return IsDerivedFrom(object.GetClassID(), type.classID);
}
} // namespace

Object* AssetBundle::LoadAsset(const std::string& name, const AssetBundleRequestedType& type)
{
    std::vector<Object*> found;
    LoadMatchingAssets(GetPathRange(name), type, found, true);
    return found.empty() ? nullptr : found.front();
}

void AssetBundle::LoadAssetWithSubAssets(const std::string& name, const AssetBundleRequestedType& type,
                                         std::vector<Object*>& output)
{
    LoadMatchingAssets(name.empty() ? GetAllRange() : GetPathRange(name), type, output, false);
}

void AssetBundle::LoadMatchingAssets(range entries, const AssetBundleRequestedType& type, std::vector<Object*>& output,
                                     bool stopAtFirst)
{
    // Copied first: loading runs awakening code, which must not be able to
    // invalidate the walk.
    std::vector<AssetInfo> infos;
    for (AssetMap::const_iterator it = entries.first; it != entries.second; ++it)
        infos.push_back(it->second);
    for (const AssetInfo& info : infos)
    {
        PreloadRange(info, true);
        Object* object = InstanceIDToObject(info.asset.GetInstanceID());
        if (object == nullptr || !FitsRequestedType(*object, type))
            continue;
        PreloadRange(info, false);
        output.push_back(object);
        if (stopAtFirst)
            return;
    }
}

void AssetBundle::PreloadRange(const AssetInfo& info, bool scriptsOnly)
{
    std::vector<InstanceID> instanceIDs;
    const size_t begin = ClampPreloadIndex(info.preloadIndex);
    const size_t end = ClampPreloadIndex(int64_t(info.preloadIndex) + info.preloadSize);
    for (size_t i = begin; i < end; ++i)
        instanceIDs.push_back(m_PreloadTable[i].GetInstanceID());
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->CollectPreloadData(m_Dependencies, instanceIDs, scriptsOnly);
    for (InstanceID instanceID : instanceIDs)
        InstanceIDToObject(instanceID);
}
