#pragma once
// AssetBundle (class 142): the object inside a bundle archive that describes
// what the archive holds: a table of contents from lower-case asset paths to
// assets ("m_Container"), the objects each asset needs loaded with it (its
// range of "m_PreloadTable"), the bundle's own name, the names of the bundles
// it refers into, and whether it carries scenes. A short-name index (the last
// path component without its extension) is rebuilt after every transfer.
//
// The archive reader, storage folder and folder flag are run-time state set
// by the bundle's loading and read by its unloading; the destructor does not
// close the reader.
//
// Threads: created and changed on the main thread (or read on the loading
// thread before it is handed over). Once registered with the bundle manager
// the container and preload table are only read, and the manager's
// preload expansion reads them on the preload thread under the manager's lock.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/Utilities/Seam.h"

class ArchiveStorageReader;

// The type an asset load asks for: the script layer's class of the
// requested System.Type, or an engine class (every class derived from it
// fits) when no script asks or the script layer has no type test.
struct AssetBundleRequestedType
{
    void* scriptingClass = nullptr;
    ClassID classID = kClassObject;
};

// The script layer's type test for asset loads.
TAVIX_SEAMS(AssetBundleScriptingSeams,
    // True when the object's scripting object (created when needed) is of the
    // class or of a subclass of it (interfaces count). Null: the engine class
    // of the requested type decides.
    bool (*objectFitsScriptingClass)(Object& object, void* scriptingClass);
)

// One container entry: the asset and its range of the preload table.
struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class AssetBundle : public NamedObject
{
    DECLARE_OBJECT_CLASS(AssetBundle, NamedObject, kClassAssetBundle)
public:
    // Keys compare bytewise (a shorter prefix first); equal keys are kept in
    // insertion order.
    typedef std::multimap<std::string, AssetInfo> AssetMap;
    typedef std::pair<AssetMap::const_iterator, AssetMap::const_iterator> range;
    typedef std::vector<PPtr<Object>, StlAllocator<PPtr<Object>, kMemDynamicArray>> PreloadTable;

    // Hide flags 61, runtime compatibility 1.
    AssetBundle(int32_t memoryLabel, int32_t creationMode);
    ~AssetBundle() override;

    bool ClassFlagQuery() const override { return true; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The entries matching a path or a name. The query is lower-cased and
    // its backslashes turned into "/". With a "/": the entries of exactly that
    // key. Without a "/" but with a ".": the entries of the first key (in key
    // order) whose last component is the query. A bare name: every entry
    // whose short name it is (a range of the name index).
    range GetPathRange(const std::string& path) const;
    range GetAllRange() const { return range(m_Container.begin(), m_Container.end()); }
    // Appends the preload range of every entry whose asset is the ID, in
    // container order; true when some entry matched. Parts of a range outside
    // the preload table are skipped.
    template<class Allocator>
    bool CollectPreloadRange(InstanceID instanceID, std::vector<InstanceID, Allocator>& output) const
    {
        bool found = false;
        for (const AssetMap::value_type& entry : m_Container)
        {
            if (entry.second.asset.GetInstanceID() != instanceID)
                continue;
            found = true;
            const size_t begin = ClampPreloadIndex(entry.second.preloadIndex);
            const size_t end = ClampPreloadIndex(int64_t(entry.second.preloadIndex) + entry.second.preloadSize);
            for (size_t i = begin; i < end; ++i)
                output.push_back(m_PreloadTable[i].GetInstanceID());
        }
        return found;
    }
    void RebuildNameIndex();

    // ---- Loading assets (main thread) ----
    // The first object of the name's entries that fits the type, its whole
    // preload range (expanded across the dependencies) loaded first; null
    // when none fits. Entries are walked in container order, each asset
    // loaded with only the scripts its range needs until it is known to fit.
    Object* LoadAsset(const std::string& name, const AssetBundleRequestedType& type);
    // Appends every fitting object of the name's entries (every entry for an
    // empty name), in container order.
    void LoadAssetWithSubAssets(const std::string& name, const AssetBundleRequestedType& type, std::vector<Object*>& output);
    void LoadMatchingAssets(range entries, const AssetBundleRequestedType& type, std::vector<Object*>& output, bool stopAtFirst);
    // Loads the objects of the entry's preload range (only its scripts with
    // scriptsOnly), scripts first, then by file and local identifier.
    void PreloadRange(const AssetInfo& info, bool scriptsOnly);

    size_t ClampPreloadIndex(int64_t index) const
    {
        return index < 0 ? 0 : (uint64_t(index) > m_PreloadTable.size() ? m_PreloadTable.size() : size_t(index));
    }

    // Fields, accessed directly by bundle loading, unloading and the manager.
    uint32_t m_RuntimeCompatibility;
    AssetInfo m_MainAsset;
    PreloadTable m_PreloadTable;
    AssetMap m_Container;
    AssetMap m_NameIndex;  // not serialized
    ArchiveStorageReader* m_ArchiveReader;
    std::string m_StorageFolder;
    bool m_FolderInCache;
    std::string m_AssetBundleName;
    std::vector<std::string> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle;
};
