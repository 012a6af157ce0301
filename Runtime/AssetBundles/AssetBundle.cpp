#include "Runtime/AssetBundles/AssetBundle.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Hide flags of every bundle object: hidden and never saved or unloaded by
// the collection of unreferenced assets.
const int32_t kAssetBundleHideFlags = 61;

// The last path component of a key (all of it without a "/").
std::string LastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The last path component without its extension (from its last ".").
std::string ShortName(const std::string& key)
{
    std::string name = LastComponent(key);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}
}

template<class TransferFunction>
void AssetInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(preloadIndex);
    TRANSFER(preloadSize);
    TRANSFER(asset);
}

AssetBundle::AssetBundle(int32_t memoryLabel, int32_t creationMode)
    : NamedObject(memoryLabel, creationMode),
      m_RuntimeCompatibility(1),
      m_ArchiveReader(nullptr),
      m_FolderInCache(false),
      m_IsStreamedSceneAssetBundle(false)
{
    Object::SetHideFlags(kAssetBundleHideFlags);
}

AssetBundle::~AssetBundle() = default;

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if constexpr (TransferFunction::kIsReading)
        m_RuntimeCompatibility = 0;

    if (transfer.IsStoredVersion(1))
    {
        // The first layout: a container of plain references and no preload
        // data; each asset becomes an entry with an empty preload range.
        std::multimap<std::string, PPtr<Object>> container;
        PPtr<Object> mainAsset;
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
        m_Container.clear();
        for (const auto& entry : container)
        {
            AssetInfo info;
            info.asset = entry.second;
            m_Container.insert(AssetMap::value_type(entry.first, info));
        }
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = mainAsset;
    }
    else
    {
        TRANSFER(m_PreloadTable);
        TRANSFER(m_Container);
        TRANSFER(m_MainAsset);
        if (!transfer.IsStoredVersion(2))
            TRANSFER(m_RuntimeCompatibility);
        TRANSFER(m_AssetBundleName);
        TRANSFER(m_Dependencies);
        TRANSFER(m_IsStreamedSceneAssetBundle);
        transfer.Align();
    }
    RebuildNameIndex();
}

template void AssetInfo::Transfer<BinaryWrite>(BinaryWrite&);
template void AssetInfo::Transfer<BinaryRead>(BinaryRead&);
template void AssetInfo::Transfer<ReferenceRemap>(ReferenceRemap&);
template void AssetInfo::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void AssetInfo::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void AssetInfo::Transfer<VersionedRead>(VersionedRead&);

IMPLEMENT_OBJECT_CLASS(AssetBundle, false)


void AssetBundle::RebuildNameIndex()
{
    m_NameIndex.clear();
    for (const AssetMap::value_type& entry : m_Container)
        m_NameIndex.insert(AssetMap::value_type(ShortName(entry.first), entry.second));
}

AssetBundle::range AssetBundle::GetPathRange(const std::string& path) const
{
    std::string query = path;
    for (char& c : query)
        c = c == '\\' ? '/' : ToLowerASCII(c);
    if (query.find('/') != std::string::npos)
        return m_Container.equal_range(query);
    if (query.find('.') != std::string::npos)
    {
        for (AssetMap::const_iterator it = m_Container.begin(); it != m_Container.end(); ++it)
        {
            if (LastComponent(it->first) == query)
                return m_Container.equal_range(it->first);
        }
        return m_Container.equal_range(query);
    }
    return m_NameIndex.equal_range(query);
}

// Subclasses and tests call the body directly: one instance per kind.
template void AssetBundle::Transfer<BinaryWrite>(BinaryWrite&);
template void AssetBundle::Transfer<BinaryRead>(BinaryRead&);
template void AssetBundle::Transfer<ReferenceRemap>(ReferenceRemap&);
template void AssetBundle::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void AssetBundle::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void AssetBundle::Transfer<VersionedRead>(VersionedRead&);
