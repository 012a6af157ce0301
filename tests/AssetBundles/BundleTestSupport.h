#pragma once
// Bundles made with the engine's own writers for the loading tests: a
// serialized file holding an AssetBundle object (path ID 1) and test assets,
// packed into an archive; a fixture with the persistent manager, the file
// system with "mem:/" and a temporary library folder for the asset cache;
// feeding archive bytes to a stream operation in blocks.
//
// The standard content (BundleSpec defaults), container in key order:
//   "assets/hero.asset"     -> hero (BundleTestAsset, value 1), then its
//                              sub-asset hero_sub (BundleTestAsset, value 2)
//   "assets/villain.prefab" -> villain (a GameObject with its Transform)

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/GameObject/NamedObject.h"
#include "tests/Support/LogCapture.h"

enum : int32_t { kClassBundleTestAsset = 7 };

class BundleTestAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(BundleTestAsset, NamedObject, ClassID(kClassBundleTestAsset))
public:
    BundleTestAsset(int32_t label, int32_t mode) : NamedObject(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
    }

    int32_t m_Value = 0;
};

void RegisterBundleTestClasses();

struct BundleSpec
{
    std::string nodePath = "CAB-test";      // the serialized file's archive entry
    std::string bundleName = "testbundle";  // "m_AssetBundleName"
    bool bundleObject = true;               // the AssetBundle at path ID 1
    bool serializedFileFlag = true;         // the node carries flag 4
    uint32_t compression = kCompressionLz4; // block kind of the archive (chunked)
    uint64_t blockSize = 0x20000;
    uint32_t padding = 0;                   // bytes of an extra resource node
};

// The archive bytes and the CRC-32 of its data stream.
struct BundleArchive
{
    std::vector<uint8_t> bytes;
    uint32_t crc = 0;
};
BundleArchive MakeBundleArchive(const BundleSpec& spec = BundleSpec());

// Feeds the bytes in blocks of pseudo-random sizes (1 .. maxBlock, seeded);
// false as soon as a block is refused.
bool FeedInBlocks(AssetBundleLoadFromStreamAsyncOperation& operation, const std::vector<uint8_t>& bytes,
                  uint32_t seed = 1, size_t maxBlock = 7000);

class BundleLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A stream operation for the URL, fed, finished and integrated; the
    // caller releases it twice (Release()).
    AssetBundleLoadFromStreamAsyncOperation* Load(const BundleArchive& archive, const std::string& url,
                                                  const std::string& cacheEntry = "", uint32_t crc = 0,
                                                  bool threaded = false);
    static void Release(AssetBundleLoadFromStreamAsyncOperation* operation);

    std::string m_Library;
};
