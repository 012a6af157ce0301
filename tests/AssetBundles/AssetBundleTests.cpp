// The bundle object: construction, its serialized layout in every transfer
// kind (and the two older layouts), the name index and container lookups.
#include "tests/Settings/SettingsTestSupport.h"

#include "Runtime/AssetBundles/AssetBundle.h"

namespace
{
AssetInfo BundleAssetInfo(int32_t preloadIndex, int32_t preloadSize, InstanceID asset)
{
    AssetInfo info;
    info.preloadIndex = preloadIndex;
    info.preloadSize = preloadSize;
    info.asset = PPtr<Object>::FromInstanceID(asset);
    return info;
}

// Walks from first up to but not including second, keeping the container order. An empty range,
// which is how a failed lookup shows, gives an empty list.
std::vector<InstanceID> Assets(AssetBundle::range range)
{
    std::vector<InstanceID> ids;
    for (AssetBundle::AssetMap::const_iterator it = range.first; it != range.second; ++it)
        ids.push_back(it->second.asset.GetInstanceID());
    return ids;
}

// Two entries under one key, the same short name across folders and
// extensions, and preload ranges into a six-entry table.
void Fill(AssetBundle& bundle)
{
    bundle.SetName("heroes");
    for (InstanceID id : {-100, -102, -104, -106, -108, -110})
        bundle.m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(id));
    // Asset -10 appears here, under the villain key and as the main asset. The preload and remap
    // tests need this repetition.
    bundle.m_Container.insert({"assets/a/hero.png", BundleAssetInfo(0, 2, -10)});
    // A multimap keeps equal keys in the order of insertion, so -10 stays before -12 under this
    // key.
    bundle.m_Container.insert({"assets/a/hero.png", BundleAssetInfo(2, 1, -12)});
    bundle.m_Container.insert({"assets/b/hero.png", BundleAssetInfo(3, 1, -14)});
    bundle.m_Container.insert({"assets/b/hero.prefab", BundleAssetInfo(4, 2, -16)});
    bundle.m_Container.insert({"sprites/hero.png", BundleAssetInfo(5, 1, -18)});
    bundle.m_Container.insert({"sprites/villain.png", BundleAssetInfo(1, 1, -10)});
    bundle.m_MainAsset = BundleAssetInfo(0, 1, -10);
    bundle.m_RuntimeCompatibility = 7;
    bundle.m_AssetBundleName = "characters";
    bundle.m_Dependencies = {"base", "shared"};
    bundle.m_IsStreamedSceneAssetBundle = true;
    // The inserts above go straight into the container, and the name index is derived from it.
    // Without this call the lookups by name would not know the new entries.
    bundle.RebuildNameIndex();
}

TEST(AssetBundle, FreshBundleIsRegisteredHiddenAndCompatible)
{
    ManagerHandle<AssetBundle> bundle;
    EXPECT_EQ(kClassAssetBundle, bundle->GetClassID());
    EXPECT_STREQ("AssetBundle", Object::ClassIDToString(kClassAssetBundle));
    EXPECT_EQ(kClassNamedObject, Object::GetSuperClassID(kClassAssetBundle));
    EXPECT_EQ(61, bundle->GetHideFlags());
    // A new bundle starts with 1, whereas data of an older layout reads as 0; the two must stay
    // distinguishable.
    EXPECT_EQ(1u, bundle->m_RuntimeCompatibility);
    EXPECT_TRUE(bundle->ClassFlagQuery());
    EXPECT_FALSE(bundle->m_IsStreamedSceneAssetBundle);
    EXPECT_EQ(nullptr, bundle->m_ArchiveReader);
}

TEST(AssetBundle, LayoutHoldsTheFieldsInOrderAndNoNameIndex)
{
    ManagerHandle<AssetBundle> bundle;
    TypeTree tree;
    GenerateTypeTree(*bundle, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("AssetBundle", root.GetType());
    // The two structs further down write versions 1 and 2 of the same type.
    EXPECT_EQ(3, root->m_Version);
    std::vector<std::string> fields;
    // Visits only the direct children of the root, so the members of AssetInfo or of the vectors
    // do not show up in the list.
    for (TypeTreeIterator field = root.Children(); !field.IsNull(); field = field.Next())
        fields.push_back(std::string(field.GetName()) + ":" + field.GetType());
    // The name index is missing on purpose, as it can be rebuilt from the container after a read.
    // Run-time state such as the archive reader and the storage folder is not stored either. A
    // change to this list changes the stored layout.
    EXPECT_EQ((std::vector<std::string>{"m_Name:string", "m_PreloadTable:vector", "m_Container:map",
                                        "m_MainAsset:AssetInfo", "m_RuntimeCompatibility:unsigned int",
                                        "m_AssetBundleName:string", "m_Dependencies:vector",
                                        "m_IsStreamedSceneAssetBundle:bool"}),
              fields);
}

TEST(AssetBundle, EveryReadReproducesTheWriteAndRebuildsTheNameIndex)
{
    ManagerHandle<AssetBundle> bundle;
    Fill(*bundle);
    ExpectReadsReproduceWrite(*bundle);

    ManagerHandle<AssetBundle> read;
    // Reads into a second, fresh bundle, so the values checked below can only come from the bytes.
    ReadBytes<BinaryRead>(WriteObject(*bundle), *read);
    EXPECT_EQ(7u, read->m_RuntimeCompatibility);
    EXPECT_EQ((std::vector<std::string>{"base", "shared"}), read->m_Dependencies);
    // One index entry for each container entry, so the key stored twice counts twice.
    EXPECT_EQ(6u, read->m_NameIndex.size());
    // Equal keys keep their stored order.
    EXPECT_EQ((std::vector<InstanceID>{-10, -12}), Assets(read->GetPathRange("assets/a/hero.png")));
}

// The first stored layout: plain references, no preload data.
struct AssetBundleVersion1
{
    std::string m_Name;
    std::multimap<std::string, PPtr<Object>> m_Container;
    // A bare reference here but an AssetInfo in the current class, so the read has to wrap it and
    // supply an empty preload range.
    PPtr<Object> m_MainAsset;

    // The type string equals that of the current class; the version set in Transfer is what tells
    // the layouts apart.
    static const char* GetTypeString() { return "AssetBundle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_Name);
        TRANSFER(m_Container);
        TRANSFER(m_MainAsset);
    }
};

// The second: the current fields without the runtime compatibility.
struct AssetBundleVersion2
{
    std::string m_Name;
    std::vector<PPtr<Object>> m_PreloadTable;
    std::multimap<std::string, AssetInfo> m_Container;
    AssetInfo m_MainAsset;
    std::string m_AssetBundleName;
    std::vector<std::string> m_Dependencies;
    // Given a value because a plain bool member would otherwise be indeterminate when a test does
    // not set it.
    bool m_IsStreamedSceneAssetBundle = false;

    static const char* GetTypeString() { return "AssetBundle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_Name);
        TRANSFER(m_PreloadTable);
        TRANSFER(m_Container);
        TRANSFER(m_MainAsset);
        TRANSFER(m_AssetBundleName);
        TRANSFER(m_Dependencies);
        TRANSFER(m_IsStreamedSceneAssetBundle);
        transfer.Align();
    }
};

TEST(AssetBundle, OlderLayoutsReadIntoTheCurrentOne)
{
    {
        AssetBundleVersion1 stored;
        stored.m_Name = "old";
        stored.m_Container.insert({"assets/hero.png", PPtr<Object>::FromInstanceID(-20)});
        stored.m_Container.insert({"assets/hero.png", PPtr<Object>::FromInstanceID(-22)});
        stored.m_MainAsset = PPtr<Object>::FromInstanceID(-20);
        ManagerHandle<AssetBundle> bundle;
        ReadOlderLayout(stored, *bundle);
        EXPECT_STREQ("old", bundle->GetName());
        // The constructor sets 1, so the read has to reset the value for data that lacks the field
        // and not leave the default in place.
        EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
        EXPECT_TRUE(bundle->m_PreloadTable.empty());
        ASSERT_EQ(2u, bundle->m_Container.size());
        for (const auto& entry : bundle->m_Container)
        {
            EXPECT_EQ(0, entry.second.preloadIndex);
            EXPECT_EQ(0, entry.second.preloadSize);
        }
        // Finding the entries by short name shows that the index is also built after reading an
        // old layout, and that both entries of the repeated key survive in stored order.
        EXPECT_EQ((std::vector<InstanceID>{-20, -22}), Assets(bundle->GetPathRange("hero")));
        EXPECT_EQ(-20, bundle->m_MainAsset.asset.GetInstanceID());
        EXPECT_EQ(0, bundle->m_MainAsset.preloadSize);
    }
    {
        AssetBundleVersion2 stored;
        stored.m_PreloadTable = {PPtr<Object>::FromInstanceID(-30)};
        stored.m_Container.insert({"assets/level1.scene", BundleAssetInfo(0, 1, -30)});
        stored.m_AssetBundleName = "scenes";
        stored.m_Dependencies = {"base"};
        stored.m_IsStreamedSceneAssetBundle = true;
        ManagerHandle<AssetBundle> bundle;
        ReadOlderLayout(stored, *bundle);
        // This layout has the preload data already but still no compatibility value, so it reads
        // as 0 like the first one.
        EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
        EXPECT_EQ("scenes", bundle->m_AssetBundleName);
        EXPECT_EQ(std::vector<std::string>{"base"}, bundle->m_Dependencies);
        EXPECT_TRUE(bundle->m_IsStreamedSceneAssetBundle);
        EXPECT_EQ(1u, bundle->m_PreloadTable.size());
        EXPECT_EQ(std::vector<InstanceID>{-30}, Assets(bundle->GetPathRange("level1")));
    }
}

// Adds 1000 to every visited reference and records the order of visits.
class ShiftingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        // Recorded before the shift, so the list shows the references as they stood before the
        // remap.
        visited.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<InstanceID> visited;
};

TEST(AssetBundle, RemapVisitsPreloadTableThenContainerThenMainAsset)
{
    ManagerHandle<AssetBundle> bundle;
    Fill(*bundle);
    ShiftingFunctor functor;
    ReferenceRemap remap(functor, true);
    bundle->VirtualRedirectTransfer(remap);
    // Six table entries, six container entries in key order and the main asset.
    // "assets/b/hero.png" sorts before "assets/b/hero.prefab", hence -14 before -16. Asset -10 is
    // visited three times, since the remap goes by reference and not by distinct object.
    EXPECT_EQ((std::vector<InstanceID>{-100, -102, -104, -106, -108, -110, -10, -12, -14, -16, -18, -10, -10}),
              functor.visited);
    // The returned ID is written back into the bundle: -10 + 1000 = 990.
    EXPECT_EQ(990, bundle->m_MainAsset.asset.GetInstanceID());
    // The name index follows the remapped container.
    EXPECT_EQ((std::vector<InstanceID>{990, 988}), Assets(bundle->GetPathRange("hero.png")));
    EXPECT_EQ(std::vector<InstanceID>{990}, Assets(bundle->GetPathRange("villain")));
}

TEST(AssetBundle, PathQueriesByPathFileNameAndShortName)
{
    ManagerHandle<AssetBundle> bundle;
    Fill(*bundle);
    // Letter case and backslashes are evened out before the lookup. Three keys end in "hero.png",
    // but only the first, "assets/a/hero.png", answers with its two entries; -14 and -18 are left
    // out. A folder without an extension matches nothing, because short names carry no folder, and
    // a given extension has to fit.
    const struct
    {
        const char* query;
        std::vector<InstanceID> expected;
    } cases[] = {
        {"Sprites\\Hero.PNG", {-18}},
        {"Assets/A/Hero.png", {-10, -12}},
        // The first key in key order whose last component matches, and only that key.
        {"hero.png", {-10, -12}},
        {"HERO.PREFAB", {-16}},
        // A short name: every key of that short name, across folders and extensions.
        {"hero", {-10, -12, -14, -16, -18}},
        {"assets/hero", {}},
        {"hero.jpg", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Assets(bundle->GetPathRange(c.query))) << c.query;
    // Counts entries and not distinct keys: there are five keys, one of them used twice.
    EXPECT_EQ(6u, size_t(std::distance(bundle->GetAllRange().first, bundle->GetAllRange().second)));
}

TEST(AssetBundle, PreloadRangesOfEveryMatchingEntryStayInsideTheTable)
{
    ManagerHandle<AssetBundle> bundle;
    Fill(*bundle);
    // -10 is the asset of two entries: both ranges, in container order.
    std::vector<InstanceID> collected;
    // The hero entry covers table places 0 and 1, the villain entry place 1 again. The repeated
    // -102 stays in the list, so a caller that needs distinct objects has to sort that out itself.
    EXPECT_TRUE(bundle->CollectPreloadRange(-10, collected));
    EXPECT_EQ((std::vector<InstanceID>{-100, -102, -102}), collected);
    collected.clear();
    // An asset that no entry names is reported by the return value, and nothing is added to the
    // list.
    EXPECT_FALSE(bundle->CollectPreloadRange(-999, collected));
    EXPECT_TRUE(collected.empty());

    // Damaged ranges (past the end, negative) give only what lies inside.
    bundle->m_Container.insert({"broken/a", BundleAssetInfo(5, 10, -50)});
    // The name index is not rebuilt after these inserts, since CollectPreloadRange searches by
    // asset and no lookup by name follows.
    bundle->m_Container.insert({"broken/b", BundleAssetInfo(-3, 4, -50)});
    bundle->m_Container.insert({"broken/c", BundleAssetInfo(2, -4, -50)});
    // The table has places 0 to 5. Start 5 with size 10 leaves only place 5, which is -110; start
    // -3 with size 4 covers -3 to 0 and leaves place 0, which is -100; a negative size gives
    // nothing. The call still returns true because matching entries exist.
    EXPECT_TRUE(bundle->CollectPreloadRange(-50, collected));
    EXPECT_EQ((std::vector<InstanceID>{-110, -100}), collected);
}
}
