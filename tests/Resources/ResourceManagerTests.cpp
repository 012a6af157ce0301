// The resource manager: path lookups, the serialized layout and every
// transfer kind, the sort after reads, reference remapping and the two-pass
// dependency preload.
#include <gtest/gtest.h>

#include <unistd.h>

#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Serialize/ReferenceRemap.h"
#include "tests/Resources/ResourcesTestSupport.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// No object with this ID has to exist; tests that compare only IDs never create one.
PPtr<Object> Ref(InstanceID id)
{
    return PPtr<Object>::FromInstanceID(id);
}

ResourceManager_Dependency Dependency(InstanceID object, std::vector<InstanceID> dependencies)
{
    ResourceManager_Dependency record;
    record.m_Object = Ref(object);
    for (InstanceID id : dependencies)
        record.m_Dependencies.push_back(Ref(id));
    return record;
}

// Keeps the order of the range, so callers can check in which order entries under one key are
// stored.
std::vector<InstanceID> RangeIDs(ResourceManager::range range)
{
    std::vector<InstanceID> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    return ids;
}

// The layout as a file may store it: plain map, records in any order.
struct StoredLayout
{
    // A plain map holds one reference per key, unlike the manager's container, which takes the
    // same path twice.
    std::map<std::string, PPtr<Object>> m_Container;
    std::vector<ResourceManager_Dependency> m_DependentAssets;
    // The manager's own type name, and below it the manager's field names, so that what is written
    // from here can be read into a ResourceManager.
    static const char* GetTypeString() { return "ResourceManager"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    }
};

// An older layout without the dependency table.
struct OnlyContainer
{
    std::map<std::string, PPtr<Object>> m_Container;
    static const char* GetTypeString() { return "ResourceManager"; }
    template<class T> void Transfer(T& transfer) { transfer.Transfer(m_Container, "m_Container"); }
};

// Records the references visited, in order, and maps each to id + 1000.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    // With the remap used here the returned ID is written back into the reference, so a test can
    // see both which references were visited and that they got their new value.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        visited.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<int32_t> visited;
};
}

TEST(ResourceManager, PathRangeFoldsOnlyAsciiCaseAndKeepsStoredOrder)
{
    // Given the context slot, the handle also makes this the manager that GetResourceManagerPtr
    // returns.
    ManagerHandle<ResourceManager> manager(ManagerContext::kResourceManager);
    EXPECT_EQ(manager.get(), GetResourceManagerPtr());
    EXPECT_TRUE(manager->ClassFlagQuery());
    manager->AddResource("sprites/hero", Ref(4));
    // Stored after 4 under the same key, so the range must give 4, 2; sorting by ID would give 2,
    // 4.
    manager->AddResource("sprites/hero", Ref(2));
    manager->AddResource("sprites/hero2", Ref(6));
    // The query is folded to lower case but the stored key is not, so asking for sprites/Upper
    // looks for sprites/upper and misses this entry.
    manager->AddResource("sprites/Upper", Ref(8));
    // The first two bytes are one UTF-8 letter outside ASCII. The hex escape ends at the p, which
    // is not a hex digit.
    manager->AddResource("\xc3\x84pfel", Ref(10));

    const struct
    {
        const char* query;
        std::vector<InstanceID> expected;
    } cases[] = {
        {"sprites/hero", {4, 2}},          // equal keys in the order stored
        {"SPRITES/Hero", {4, 2}},          // A-Z folded
        {"sprites\\hero", {}},             // separators are the caller's business
        {"sprites/hero.png", {}},          // so are extensions
        {"sprites/upper", {}},             // a stored upper-case key never matches
        {"sprites/Upper", {}},
        {"\xc3\x84pfel", {10}},            // other bytes unchanged
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, RangeIDs(manager->GetPathRange(c.query))) << c.query;
}

TEST(ResourceManager, LayoutAndStreamForm)
{
    ManagerHandle<ResourceManager> manager;
    TypeTree tree;
    GenerateTypeTree(*manager, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("ResourceManager", root.GetType());
    TypeTreeIterator container = root.Children();
    EXPECT_STREQ("m_Container", container.GetName());
    EXPECT_STREQ("map", container.GetType());
    // The element type lies two levels below the map, as the second child of its inner node; the
    // vector further down is walked in the same way.
    TypeTreeIterator pair = container.Children().Children().Next();
    EXPECT_STREQ("pair", pair.GetType());
    EXPECT_STREQ("string", pair.Children().GetType());
    EXPECT_STREQ("PPtr<Object>", pair.Children().Next().GetType());
    TypeTreeIterator dependencies = container.Next();
    EXPECT_STREQ("m_DependentAssets", dependencies.GetName());
    EXPECT_STREQ("vector", dependencies.GetType());
    TypeTreeIterator record = dependencies.Children().Children().Next();
    EXPECT_STREQ("ResourceManager_Dependency", record.GetType());
    EXPECT_STREQ("m_Object", record.Children().GetName());
    EXPECT_STREQ("m_Dependencies", record.Children().Next().GetName());
    // No field follows, so adding one to the manager's layout has to change this test.
    EXPECT_TRUE(dependencies.Next().IsNull());

    // count, "ab" + padding, {fileID, pathID}; count, record {ref, count, refs}.
    manager->AddResource("ab", Ref(7));
    manager->AddDependency(Dependency(7, {9}));
    const std::vector<uint8_t> bytes = WriteObject(*manager);
    // The container takes 24 bytes (count, string length, padded characters, reference) and the
    // dependencies 32 (record count, asset, reference count, one reference), 56 in all. A
    // reference takes 12: 4 for the file ID and 8 for the path ID.
    ASSERT_EQ(size_t(4 + 4 + 4 + 12 + 4 + 12 + 4 + 12), bytes.size());
    int32_t words[3];
    std::memcpy(words, bytes.data(), 12);
    EXPECT_EQ(1, words[0]);
    // The string length is stored without the padding: 2, though the characters take 4 bytes.
    EXPECT_EQ(2, words[1]);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 8, "ab\0\0", 4));
}

TEST(ResourceManager, EveryReadReproducesTheWriteAndSortsDependencies)
{
    ManagerHandle<ResourceManager> manager;
    manager->AddResource("b", Ref(12));
    manager->AddResource("a", Ref(14));
    manager->AddResource("a", Ref(10));
    // Added out of ID order, with a negative ID and an empty list among them, so that comparing
    // the reads with the write covers those cases too.
    manager->AddDependency(Dependency(30, {32, 34}));
    manager->AddDependency(Dependency(-20, {}));
    manager->AddDependency(Dependency(20, {30}));
    ExpectReadsReproduceWrite(*manager);

    // A file that stored the records out of order reads back sorted (signed
    // comparison), equal assets in their stored order.
    StoredLayout stored;
    // Signed order puts -6 before 8. The two records for 40 differ in their dependency, 1 or 2,
    // which shows whether the sort kept their order.
    stored.m_DependentAssets = {Dependency(40, {1}), Dependency(-6, {}), Dependency(40, {2}), Dependency(8, {})};
    const std::vector<uint8_t> bytes = WriteBytes(stored, "ResourceManager");
    const std::vector<InstanceID> expected = {-6, 8, 40, 40};
    {
        ManagerHandle<ResourceManager> read;
        ReadBytes<BinaryRead>(bytes, *read);
        std::vector<InstanceID> order;
        for (const ResourceManager_Dependency& record : read->GetDependentAssets())
            order.push_back(record.m_Object.GetInstanceID());
        EXPECT_EQ(expected, order);
        // Index 2 is the first record for 40 and must still be the one with dependency 1.
        EXPECT_EQ(1, read->GetDependentAssets()[2].m_Dependencies[0].GetInstanceID());
    }
    {
        ManagerHandle<ResourceManager> read;
        // The versioned read has to sort the records in the same way as the binary read above.
        ReadOlderLayout(stored, *read);
        ASSERT_EQ(4u, read->GetDependentAssets().size());
        EXPECT_EQ(-6, read->GetDependentAssets()[0].m_Object.GetInstanceID());
        EXPECT_EQ(2, read->GetDependentAssets()[3].m_Dependencies[0].GetInstanceID());
    }
}

TEST(ResourceManager, VersionedReadWithoutDependenciesKeepsThem)
{
    OnlyContainer stored;
    stored.m_Container["x"] = Ref(2);
    ManagerHandle<ResourceManager> manager;
    // Put in before the read: the stored layout has no dependency table, so the read leaves that
    // field alone and this record must still be there.
    manager->AddDependency(Dependency(4, {6}));
    ReadOlderLayout(stored, *manager);
    EXPECT_EQ(std::vector<InstanceID>{2}, RangeIDs(manager->GetPathRange("x")));
    ASSERT_EQ(1u, manager->GetDependentAssets().size());
}

TEST(ResourceManager, RemapVisitsContainerInKeyOrderThenRecords)
{
    ManagerHandle<ResourceManager> manager;
    // The IDs are numbered in the order in which they should be visited: "a" with 1 and 2, "b"
    // with 3, then the record for 4, and last the one for 5 with 6 and 7. Both "b" and 5 are added
    // ahead of their turn on purpose.
    manager->AddResource("b", Ref(3));
    manager->AddResource("a", Ref(1));
    manager->AddResource("a", Ref(2));
    manager->AddDependency(Dependency(5, {6, 7}));
    manager->AddDependency(Dependency(4, {}));
    RecordingFunctor functor;
    ReferenceRemap remap(functor, true);
    manager->VirtualRedirectTransfer(remap);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}), functor.visited);
    EXPECT_EQ((std::vector<InstanceID>{1001, 1002}), RangeIDs(manager->GetPathRange("a")));
    // Record 0 is the one for 4, so index 1 is the one for 5, whose first dependency 6 became
    // 1006.
    EXPECT_EQ(1006, manager->GetDependentAssets()[1].m_Dependencies[0].GetInstanceID());
}

TEST(ResourceManager, PreloadLoadsScriptsFirstAndEndsOnCycles)
{
    // Asset A (live) needs texture B and script S1; B needs script S2 and A
    // again (a cycle); S3 is a script nobody's record reaches.
    const InstanceID A = 100, B = 102, S1 = 104, S2 = 106, S3 = 108, Missing = 110;
    FakeObjectLoader loader;
    loader.classes = {{B, kClassTexture2D}, {S1, kClassMonoScript}, {S2, kClassMonoScript}, {S3, kClassMonoScript}};
    // The literals repeat the IDs of S1, S2 and S3 and have to change with them. The missing
    // object counts as a texture here, so it is left to the second pass, where the loader has no
    // class for it.
    SetSerializedClassIDFunction([](InstanceID id) -> int32_t {
        return id == 104 || id == 106 || id == 108 ? kClassMonoScript : kClassTexture2D;
    });
    // Already live, so it does not appear among the loads even though B refers back to it.
    Object* asset = Object::Produce(kClassTexture2D, A, kMemBaseObject, kCreateObjectDefault);

    ManagerHandle<ResourceManager> manager;
    manager->AddDependency(Dependency(A, {B, S1, Missing}));
    // The walk from A reaches B first, and through it S2 and then A again. A has been visited by
    // then, so the walk turns back there and goes on with S1.
    manager->AddDependency(Dependency(B, {S2, A}));
    manager->PreloadDependencies(A);
    // First pass: S2 (reached through B, before B itself) and S1; second
    // pass: B, then the missing object is asked for (and skipped).
    EXPECT_EQ((std::vector<InstanceID>{S2, S1, B, Missing}), loader.loads);

    // An asset without a record preloads nothing.
    loader.loads.clear();
    manager->PreloadDependencies(S3);
    EXPECT_TRUE(loader.loads.empty());

    // The function was set outside this test's own objects, so it is taken out again before other
    // tests ask for classes.
    SetSerializedClassIDFunction(nullptr);
    Object::DestroySingleObject(asset);
}

TEST(ResourceManager, ScriptClassOfAnUnloadedDependencyComesFromItsFile)
{
    // "deps.assets": a script (3) and a texture (5), neither loaded.
    char folder[] = "/tmp/tavix_resource_deps_XXXXXX";
    // mkdtemp writes the real name over the X characters, so the name must be a writable array and
    // the path can be built only after this call.
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/deps.assets";
    {
        Object* script = Object::Produce(kClassMonoScript, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        Object* texture = Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        SerializedFileWriter writer;
        writer.AddObject(3, *script);
        writer.AddObject(5, *texture);
        // Destroyed before the file is written, so the writer must have taken what it needs in
        // AddObject.
        Object::DestroySingleObject(script);
        Object::DestroySingleObject(texture);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    }
    CreatePersistentManager();
    // Maps the short name to the temporary file; the lookups below use that name and not the path.
    GetPersistentManager().SetPathRemap("deps.assets", path);
    const InstanceID script = GetPersistentManager().LookupInstanceID("deps.assets", 3);
    const InstanceID texture = GetPersistentManager().LookupInstanceID("deps.assets", 5);
    EXPECT_EQ(kClassMonoScript, GetClassIDWithoutLoading(script));
    EXPECT_EQ(kClassTexture2D, GetClassIDWithoutLoading(texture));
    EXPECT_EQ(nullptr, FindLiveObject(script)) << "asking for the class loads nothing";

    // The preload loads both, through the persistent manager.
    Object* asset = Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    {
        ManagerHandle<ResourceManager> manager;
        // The texture is listed before the script, the reverse of the order in which the two
        // passes take them.
        manager->AddDependency(Dependency(asset->GetInstanceID(), {texture, script}));
        manager->PreloadDependencies(asset->GetInstanceID());
        EXPECT_NE(nullptr, FindLiveObject(script));
        EXPECT_NE(nullptr, FindLiveObject(texture));
    }
    Object::DestroySingleObject(asset);
    // The loaded objects outlive the manager that asked for them, so they are destroyed here by
    // ID, before the persistent manager is cleaned up.
    for (InstanceID id : {script, texture})
        Object::DestroySingleObject(FindLiveObject(id));
    CleanupPersistentManager();
    // rmdir removes only an empty folder, so the file goes first.
    unlink(path.c_str());
    rmdir(folder);
}
