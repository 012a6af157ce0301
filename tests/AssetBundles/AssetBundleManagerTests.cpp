// The bundle registry, scene paths, bundle file naming and the preload-list
// expansion across dependencies.
#include "tests/Settings/SettingsTestSupport.h"

#include <cstdlib>
#include <map>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleNaming.h"
#include "Runtime/AssetBundles/AssetBundlePersistentQueries.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
// The two numbers select a run of the bundle's preload table: Info(0, 3, 20) gives asset 20 the
// table entries 0, 1 and 2.
AssetInfo Info(int32_t preloadIndex, int32_t preloadSize, InstanceID asset)
{
    AssetInfo info;
    info.preloadIndex = preloadIndex;
    info.preloadSize = preloadSize;
    info.asset = PPtr<Object>::FromInstanceID(asset);
    return info;
}

// A bundle produced by the registry, unregistered and destroyed at the end.
class BundleHandle
{
public:
    // Produces the bundle but does not register it; each test does that itself, since the order of
    // registration is part of what is tested. The keys get default asset entries because only the
    // key texts matter to the scene tests.
    BundleHandle(const char* name, std::vector<std::string> keys = {}, bool streamedScenes = false)
    {
        m_Bundle = static_cast<AssetBundle*>(Object::Produce(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
        m_Bundle->m_AssetBundleName = name;
        m_Bundle->m_IsStreamedSceneAssetBundle = streamedScenes;
        for (const std::string& key : keys)
            m_Bundle->m_Container.insert({key, AssetInfo()});
    }
    // Unregisters before destroying, so the registry is not left with a pointer to a dead bundle.
    // This also runs for bundles a test has already unregistered or never registered, so
    // UnregisterAssetBundle has to accept both.
    ~BundleHandle()
    {
        GetAssetBundleManager()->UnregisterAssetBundle(m_Bundle);
        Object::DestroySingleObject(m_Bundle);
    }
    AssetBundle* operator->() const { return m_Bundle; }
    AssetBundle* get() const { return m_Bundle; }

private:
    AssetBundle* m_Bundle;
};

AssetBundleManager& Manager()
{
    AssetBundleManager* manager = GetAssetBundleManager();
    EXPECT_NE(nullptr, manager);
    return *manager;
}

TEST(AssetBundleManager, LaterBundleOfTheSameNameWinsAndUnregisteringEitherRemovesTheName)
{
    BundleHandle first("shared");
    BundleHandle second("shared");
    BundleHandle other("other");
    Manager().RegisterAssetBundle(first.get());
    Manager().RegisterAssetBundle(other.get());
    EXPECT_EQ(first.get(), Manager().FindAssetBundleByName("shared"));
    Manager().RegisterAssetBundle(second.get());
    EXPECT_EQ(second.get(), Manager().FindAssetBundleByName("shared"));
    // One name is a letter shorter and the other a character longer than the registered one; only
    // the exact name may match.
    EXPECT_EQ(nullptr, Manager().FindAssetBundleByName("share"));
    EXPECT_EQ(nullptr, Manager().FindAssetBundleByName("shared2"));

    // Removal goes by name and not by pointer. The name led to the second bundle, yet
    // unregistering the first takes it away, and the second is not found any more although nobody
    // unregistered it.
    Manager().UnregisterAssetBundle(first.get());
    EXPECT_EQ(nullptr, Manager().FindAssetBundleByName("shared"));
    EXPECT_EQ(other.get(), Manager().FindAssetBundleByName("other"));
}

TEST(AssetBundleManager, ScenesOfStreamedSceneBundlesAndTheFirstCarrierWins)
{
    // No name: never found by name, but its scenes register.
    BundleHandle unnamed("", {"assets/scenes/Level1.scene", "other/Level2"}, true);
    BundleHandle plain("plain", {"assets/Level3.scene"}, false);
    BundleHandle duplicate("dup", {"x/Level1.scene"}, true);
    // A scene name is the last component of the container key without its extension:
    // "assets/scenes/Level1.scene" gives "Level1" and "other/Level2" gives "Level2". Letter case
    // is kept.
    EXPECT_EQ((std::vector<std::string>{"Level1", "Level2"}), GetAssetBundleSceneNames(*unnamed.get()));
    // Its key looks like a scene too, but without the streamed-scene flag the keys are not taken
    // as scenes.
    EXPECT_TRUE(GetAssetBundleSceneNames(*plain.get()).empty());

    Manager().RegisterAssetBundle(unnamed.get());
    Manager().RegisterAssetBundle(plain.get());
    EXPECT_EQ(nullptr, Manager().FindAssetBundleByName(""));
    {
        // The inner block ends this capture before the next one starts, so each of them counts
        // only its own warning.
        LogCapture log;
        Manager().RegisterAssetBundle(duplicate.get());
        EXPECT_EQ(1, log.CountMessages("Level 'Level1' is already registered with another AssetBundle"));
    }
    // Unregistering the second carrier leaves the first's entry: registering
    // the second again warns again. Without an archive no path is known.
    Manager().UnregisterAssetBundle(duplicate.get());
    LogCapture log;
    Manager().RegisterAssetBundle(duplicate.get());
    // Had unregistering the duplicate erased "Level1", this registration would have been silent.
    EXPECT_EQ(1, log.CountMessages("Level 'Level1' is already registered with another AssetBundle"));
    EXPECT_EQ("", Manager().GetStreamedScenePath("Level1"));
    EXPECT_EQ("", Manager().GetStreamedScenePath("Level3"));
}

std::string MakeTempDirectory()
{
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/tavix_bundles_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(nullptr, made);
    return made != nullptr ? made : "/tmp";
}

TEST(AssetBundleManager, StreamedScenePathIsInsideTheMountFolderOfTheFirstNode)
{
    CreateFileSystem();
    const std::string directory = MakeTempDirectory();
    const std::string path = directory + "/scenes.tavix3d";
    {
        // The writer lives in its own block, so it is gone before the reader opens the same file.
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), false, false));
        ASSERT_TRUE(writer.BeginBlock(0, 0, 0x10000));
        // Twelve bytes, split by the two nodes below without a gap: bytes 0 to 5 are "shared" and
        // bytes 6 to 11 are " scene".
        ASSERT_TRUE(writer.AddData("shared scene", 12));
        // The order of the nodes matters, because the first one decides the mount folder.
        ASSERT_TRUE(writer.AddNode("BuildPlayer-Level1.sharedAssets", kArchiveNodeSerializedFile, 0, 6));
        ASSERT_TRUE(writer.AddNode("BuildPlayer-Level1", kArchiveNodeSerializedFile, 6, 6));
        uint32_t crc = 0;
        ASSERT_TRUE(writer.Finish(&crc));
    }
    ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(0, reader->Initialize(path.c_str()));

    BundleHandle bundle("scenes", {"assets/levels/Level1.scene"}, true);
    // The bundle only borrows the reader here; the test has to detach it before releasing it.
    bundle->m_ArchiveReader = reader;
    Manager().RegisterAssetBundle(bundle.get());
    const std::string scenePath = Manager().GetStreamedScenePath("Level1");
    // The first node, "BuildPlayer-Level1.sharedAssets", gives the folder "BuildPlayer-Level1/".
    // The scene name "Level1" gives the file "BuildPlayer-Level1" inside it.
    EXPECT_EQ("archive:/BuildPlayer-Level1/BuildPlayer-Level1", scenePath);
    // The shared assets lie next to the scene file in the same folder, so their path is the scene
    // path plus the extension.
    EXPECT_EQ(scenePath + ".sharedAssets",
              GetAssetBundleSerializedFilePath(reader->GetNodes()[0].path, reader->GetNodes()[0].path));
    // Scene lookups respect letter case, unlike the asset lookups of a bundle.
    EXPECT_EQ("", Manager().GetStreamedScenePath("level1"));

    Manager().UnregisterAssetBundle(bundle.get());
    EXPECT_EQ("", Manager().GetStreamedScenePath("Level1"));
    // The bundle lives until the end of the test, longer than the reader, and must not hold a
    // pointer to it when it is destroyed.
    bundle->m_ArchiveReader = nullptr;
    reader->CloseFile();
    reader->Release();
    DeleteFileOrDirectory(directory.c_str());
    DestroyFileSystem();
}

TEST(AssetBundleNaming, MountNamesStayInsideTheBundleFolder)
{
    // Two naming rules are covered. Names starting with "CAB-" or "CustomAssetBundle-" become the
    // folder whole, with extension and subfolder. "BuildPlayer" names keep only their last
    // component without its extension, so "BuildPlayer/x/BuildPlayer-Level2.assets" gives
    // "BuildPlayer-Level2/".
    const struct
    {
        const char* node;
        const char* mountName;
        // Tells a refused path, which logs one message, from a name that merely fits neither rule,
        // such as "sharedassets0.assets", which gets no folder but stays silent.
        bool refused = false;
    } cases[] = {
        {"CAB-1234", "CAB-1234/"},
        {"CAB-1234.resS", "CAB-1234.resS/"},
        {"CustomAssetBundle-77/data", "CustomAssetBundle-77/data/"},
        {"BuildPlayer-Level1.sharedAssets", "BuildPlayer-Level1/"},
        {"BuildPlayer-Level1", "BuildPlayer-Level1/"},
        {"BuildPlayer/x/BuildPlayer-Level2.assets", "BuildPlayer-Level2/"},
        {"cab-1234", ""},
        {"sharedassets0.assets", ""},
        // Paths from the data that would leave the bundle's folder or land in
        // another bundle's get no folder of their own.
        {"CAB-1/../CAB-2", "", true},
        {"CAB-1/../../etc", "", true},
        {"CAB-1//x", "", true},
        {"CAB-1/", "", true},
        {"CAB-1\\..\\x", "", true},
        {"BuildPlayer/...", "", true},
        {"BuildPlayer/..", "", true},
    };
    for (const auto& c : cases)
    {
        // Created inside the loop so that each row counts only its own messages.
        LogCapture log;
        EXPECT_EQ(c.mountName, GetAssetBundleMountName(c.node)) << c.node;
        EXPECT_EQ(c.refused ? 1u : 0u, log.Messages().size()) << c.node;
        EXPECT_EQ(std::string("archive:/") + c.mountName, GetAssetBundleMountPath(c.node)) << c.node;
    }
    EXPECT_EQ("archive:/CAB-1234/CAB-1234", GetAssetBundleSerializedFilePath("CAB-1234", "CAB-1234"));
    // The first argument chooses the folder and the second the file in it, so a resource file
    // lands beside the main file of its bundle and not in the folder its own name would give.
    EXPECT_EQ("archive:/CAB-1234/CAB-1234.resS", GetAssetBundleSerializedFilePath("CAB-1234", "CAB-1234.resS"));
    // The file name comes from data as well: one that climbs out of the folder, or starts at the
    // root as in the next check, yields no path.
    EXPECT_EQ("", GetAssetBundleSerializedFilePath("CAB-1234", "../CAB-9/CAB-9"));
    EXPECT_EQ("", GetAssetBundleSerializedFilePath("CAB-1234", "/etc/passwd"));

    // Names without an extension count as serialized files, as do ".assets" and ".sharedAssets" in
    // exactly this spelling; the second list shows that other letter case is not accepted.
    for (const char* name : {"level0", "sharedassets0.assets", "BuildPlayer-Level1.sharedAssets", "dir/file"})
        EXPECT_TRUE(IsSerializedFileName(name)) << name;
    for (const char* name : {"data.resource", "x.Assets", "x.sharedassets"})
        EXPECT_FALSE(IsSerializedFileName(name)) << name;
}

// Stored classes and file identifiers of the objects the preload tests use.
struct StoredObject
{
    ClassID classID;
    // A negative value means the object has no file identifier.
    int32_t fileIndex;
    int64_t localIdentifier;
};
// Kept at namespace scope because the lambdas in the query table capture nothing and need
// somewhere to read from.
std::map<InstanceID, StoredObject> s_Stored;

const AssetBundlePersistentQueries kFakeQueries = {
    [](InstanceID id) -> ClassID {
        auto it = s_Stored.find(id);
        return it != s_Stored.end() ? it->second.classID : kClassIDNone;
    },
    [](InstanceID id, int32_t& fileIndex, int64_t& localIdentifier) {
        auto it = s_Stored.find(id);
        // For an unknown object, or one without a file identifier, both outputs stay as the caller
        // set them. The sorting test counts on this when object 18 is treated as file 0,
        // identifier 0.
        if (it != s_Stored.end() && it->second.fileIndex >= 0)
        {
            fileIndex = it->second.fileIndex;
            localIdentifier = it->second.localIdentifier;
        }
    },
    [](const std::string&) {},
};

class CollectPreloadDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each row is an instance ID followed by class, file index and local identifier. It is
        // filled again for each test, so no test sees changes made by another.
        s_Stored = {
            {10, {kClassTexture2D, 1, 5}},  {12, {kClassMonoScript, 2, 1}}, {14, {kClassMonoScript, 1, 9}},
            {16, {kClassMonoScript, 1, 3}}, {18, {kClassTexture2D, -1, 0}}, {20, {kClassMaterial, 3, 1}},
            {22, {kClassShader, 3, 2}},     {24, {kClassMonoScript, 4, 4}}, {26, {kClassTexture2D, 1, 1}},
        };
        SetAssetBundlePersistentQueries(&kFakeQueries);
    }
    // The query table is shared by the whole process, so it is taken out again before tests
    // outside this fixture run.
    void TearDown() override { SetAssetBundlePersistentQueries(nullptr); }
};

TEST_F(CollectPreloadDataTest, WithoutDependenciesOrdersScriptsFirstThenByFileAndIdentifier)
{
    std::vector<InstanceID> ids = {10, 12, 14, 16, 18};
    // The last argument keeps scripts only, so textures 10 and 18 drop out. The rest sorts by file
    // and then identifier: 16 is (1, 3), 14 is (1, 9) and 12 is (2, 1).
    Manager().CollectPreloadData({}, ids, true);
    EXPECT_EQ((std::vector<InstanceID>{16, 14, 12}), ids);

    // An object with no file identifier sorts as file 0, identifier 0.
    ids = {10, 12, 14, 16, 18};
    // Scripts lead whatever their file. Object 18 would come first by its file 0, yet it follows
    // the three scripts and only precedes texture 10, which is in file 1.
    Manager().CollectPreloadData({}, ids, false);
    EXPECT_EQ((std::vector<InstanceID>{16, 14, 12, 18, 10}), ids);

    ids.clear();
    Manager().CollectPreloadData({"base"}, ids, false);
    EXPECT_TRUE(ids.empty());
}

TEST_F(CollectPreloadDataTest, DependenciesExpandEachObjectOnceAcrossCycles)
{
    // base -> shared -> base: each bundle's preload range of an asset names
    // objects the other bundle expands further.
    BundleHandle base("base");
    // The name "missing" is never registered; it comes first to show that an unknown dependency
    // does not stop the walk to the next one.
    base->m_Dependencies = {"missing", "shared"};
    // The range holds the material itself, the shader and a script: 20, 22 and 24.
    base->m_Container.insert({"assets/material.mat", Info(0, 3, 20)});
    for (InstanceID id : {20, 22, 24})
        base->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(id));
    BundleHandle shared("shared");
    shared->m_Dependencies = {"base"};
    shared->m_Container.insert({"assets/shader.shader", Info(0, 3, 22)});
    for (InstanceID id : {22, 26, 20})
        shared->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(id));
    BundleHandle empty("empty");
    // The handles are taken by address, since each one destroys its bundle when it goes away.
    for (BundleHandle* bundle : {&base, &shared, &empty})
        Manager().RegisterAssetBundle(bundle->get());

    // Neither "empty" nor "base" holds the shader: "shared" expands it, and
    // the material it names is expanded by "base" in turn.
    std::vector<InstanceID> ids = {22, 22};
    // Object 22 is passed twice but comes out once. "shared" turns it into 22, 26 and 20, then
    // "base" turns 20 into 20, 22 and 24, where only 24 is new. Sorted, script 24 leads, followed
    // by 26 at (1, 1), 20 at (3, 1) and 22 at (3, 2).
    Manager().CollectPreloadData({"empty", "base", "shared"}, ids, false);
    EXPECT_EQ((std::vector<InstanceID>{24, 26, 20, 22}), ids);

    ids = {22};
    // "base" is not passed in but reached through the dependencies of "shared". Scripts must be
    // picked after the expansion: 22 and 20 are no scripts themselves, but only through them is
    // script 24 found.
    Manager().CollectPreloadData({"shared"}, ids, true);
    EXPECT_EQ(std::vector<InstanceID>{24}, ids);

    // A dependency that is not loaded expands nothing.
    ids = {20, 10};
    // "base" is registered and holds 20, but it is not among the given names, so it is not
    // consulted. The two objects are merely sorted, file 1 before file 3.
    Manager().CollectPreloadData({"missing"}, ids, false);
    EXPECT_EQ((std::vector<InstanceID>{10, 20}), ids);
}
}
