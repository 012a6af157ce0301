/*
 * Builds asset bundle archives in memory and drives them through a stream load operation for the
 * loading tests. MakeBundleArchive writes live objects to a serialized file in a temporary folder,
 * wraps that file in an archive and returns the bytes with their CRC, then deletes the folder.
 * Load feeds such bytes in uneven blocks, finishes the data and integrates the result on the
 * calling thread. The fixture's SetUp has to provide the file system, the managers and the library
 * folder before Load runs.
 */
#include "tests/AssetBundles/BundleTestSupport.h"

#include <cstdlib>
#include <random>

#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/Crc32.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"
#include "tests/Loading/LoadingTestSupport.h"
#include "tests/Support/ObjectCleanup.h"

IMPLEMENT_OBJECT_CLASS(BundleTestAsset, false)


void RegisterBundleTestClasses()
{
    // MakeBundleArchive produces its assets by class ID, so this has to run before it.
    AddClassRegistration<BundleTestAsset>();
}

namespace
{
// The library query set in SetUp is a lambda without captures, so it reads the path from here. The
// string must stay unchanged while a pointer it handed out is in use.
std::string s_Library;

// Gives an empty vector when the file cannot be opened. Otherwise the buffer is sized up front and
// then cut to the count actually read.
std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    FileAccessor file;
    std::vector<uint8_t> bytes;
    if (!file.Open(path.c_str(), kFilePermissionRead, 0))
        return bytes;
    bytes.resize(file.Size());
    uint64_t got = 0;
    file.Read(bytes.size(), bytes.data(), &got);
    bytes.resize(got);
    return bytes;
}

// Reset runs before the caller sets any field, so it cannot overwrite the values assigned
// afterwards.
template<class T>
T* Make(ClassID classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

// Index and size select a run of the bundle's preload table: (2, 2) covers slots 2 and 3.
AssetInfo Info(int32_t preloadIndex, int32_t preloadSize, Object* asset)
{
    AssetInfo info;
    info.preloadIndex = preloadIndex;
    info.preloadSize = preloadSize;
    info.asset = PPtr<Object>::FromInstanceID(asset->GetInstanceID());
    return info;
}
} // namespace

BundleArchive MakeBundleArchive(const BundleSpec& spec)
{
    BundleTestAsset* hero = Make<BundleTestAsset>(ClassID(kClassBundleTestAsset));
    hero->SetName("hero");
    hero->m_Value = 1;
    BundleTestAsset* heroSub = Make<BundleTestAsset>(ClassID(kClassBundleTestAsset));
    heroSub->SetName("hero_sub");
    heroSub->m_Value = 2;
    GameObject* villain = Make<GameObject>(kClassGameObject);
    villain->SetName("villain");
    Transform* villainTransform = Make<Transform>(kClassTransform);
    villain->AddComponentInternal(villainTransform);
    AssetBundle* bundle = Make<AssetBundle>(kClassAssetBundle);
    bundle->m_AssetBundleName = spec.bundleName;
    // Slot order matters: hero 0, heroSub 1, villain 2, villainTransform 3. The Info ranges below
    // point at these slots, so a reorder here must change them as well.
    for (Object* object : std::initializer_list<Object*>{hero, heroSub, villain, villainTransform})
        bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(object->GetInstanceID()));
    bundle->m_Container.insert({"assets/hero.asset", Info(0, 1, hero)});
    // Shares its key with hero, so the container has to accept duplicate keys. Inserting hero
    // first keeps it ahead of its sub-asset.
    bundle->m_Container.insert({"assets/hero.asset", Info(1, 1, heroSub)});
    bundle->m_Container.insert({"assets/villain.prefab", Info(2, 2, villain)});
    bundle->m_MainAsset = Info(0, 1, hero);

    std::vector<std::pair<int64_t, Object*>> objects;
    if (spec.bundleObject)
        objects.push_back({1, bundle});
    objects.push_back({2, hero});
    objects.push_back({3, heroSub});
    objects.push_back({4, villain});
    objects.push_back({5, villainTransform});
    std::vector<FileFormReference> references;
    for (const auto& entry : objects)
        references.push_back({entry.second->GetInstanceID(), 0, entry.first});
    // Ties the bundle to path ID 1 even when spec.bundleObject leaves it out of the file. When it
    // is written, this repeats the pair the loop already added.
    references.push_back({bundle->GetInstanceID(), 0, 1});

    char pattern[] = "/tmp/tavix_bundle_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string filePath = folder + "/file";
    EXPECT_TRUE(WriteObjectsFile(filePath, {}, objects, references));
    const std::vector<uint8_t> file = ReadWholeFile(filePath);
    // The serialized bytes are in memory by now, so the source objects can go. The transform is
    // not in the list below because it goes with the villain's hierarchy.
    DestroyHierarchy(villain);
    for (Object* object : std::initializer_list<Object*>{hero, heroSub, bundle})
        Object::DestroySingleObject(object);

    const std::vector<uint8_t> padding(spec.padding, 0x5a);
    BundleArchive archive;
    const std::string archivePath = folder + "/archive";
    {
        ArchiveStorageWriter writer;
        EXPECT_TRUE(writer.Open(archivePath.c_str(), false, false));
        EXPECT_TRUE(writer.BeginBlock(spec.compression, 1, spec.blockSize));
        EXPECT_TRUE(writer.AddData(file.data(), file.size()));
        // A node names a range of the added data. A 5000-byte file takes offset 0, and 300 bytes
        // of padding then become a second node at offset 5000.
        EXPECT_TRUE(writer.AddNode(spec.nodePath.c_str(), spec.serializedFileFlag ? uint32_t(kArchiveNodeSerializedFile) : 0u, 0,
                                   int64_t(file.size())));
        if (!padding.empty())
        {
            EXPECT_TRUE(writer.AddData(padding.data(), padding.size()));
            EXPECT_TRUE(writer.AddNode((spec.nodePath + ".resS").c_str(), 0, int64_t(file.size()), int64_t(padding.size())));
        }
        EXPECT_TRUE(writer.Finish(&archive.crc));
    }
    archive.bytes = ReadWholeFile(archivePath);
    DeleteFileOrDirectory(folder.c_str());
    return archive;
}

// Block sizes are drawn at random and the last one is cut to what remains: for 10000 bytes, draws
// of 6000 and 5500 feed 6000 and then 4000. maxBlock must be at least 1. Empty input feeds nothing
// and returns true.
bool FeedInBlocks(AssetBundleLoadFromStreamAsyncOperation& operation, const std::vector<uint8_t>& bytes, uint32_t seed,
                  size_t maxBlock)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> sizes(1, maxBlock);
    for (size_t at = 0; at < bytes.size();)
    {
        const size_t block = std::min(sizes(random), bytes.size() - at);
        if (!operation.FeedData(bytes.data() + at, block))
            return false;
        at += block;
    }
    return true;
}

void BundleLoadingTest::SetUp()
{
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    GetFileSystem()->AcquireMemoryFileSystem();
    CreatePersistentManager();
    // Files of other file systems ("archive:/") are read through it.
    CreateAsyncReadManager();
    char pattern[] = "/tmp/tavix_library_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_Library = pattern;
    s_Library = m_Library;
    // Has to be in place before Initialize, so that the cache is set up over the temporary folder.
    Seam<PlayerFolderSeams>().getLibraryPath = [] { return s_Library.c_str(); };
    GetCachingManager().Initialize();
    GetCachingManager().GetCurrentCache();
}

// The managers go first, while the library folder still exists; the folder is deleted last.
void BundleLoadingTest::TearDown()
{
    CleanupPersistentManager();
    DestroyCachingManager();
    Seam<PlayerFolderSeams>().getLibraryPath = nullptr;
    DeleteFileOrDirectory(m_Library.c_str());
}

// The cache entry, CRC and threading mode are set before the first byte is fed. If a block or
// FinishData is refused, integration is skipped, but the operation is still returned so that the
// test can look at the failure.
AssetBundleLoadFromStreamAsyncOperation* BundleLoadingTest::Load(const BundleArchive& archive, const std::string& url,
                                                                 const std::string& cacheEntry, uint32_t crc, bool threaded)
{
    AssetBundleLoadFromStreamAsyncOperation* operation = new AssetBundleLoadFromStreamAsyncOperation(url);
    operation->SetCacheEntryName(cacheEntry);
    operation->SetExpectedCrc(crc);
    operation->SetThreadedConversion(threaded);
    if (FeedInBlocks(*operation, archive.bytes) && operation->FinishData())
        operation->IntegrateMainThread();
    return operation;
}

void BundleLoadingTest::Release(AssetBundleLoadFromStreamAsyncOperation* operation)
{
    operation->Release();
    operation->Release();
}
