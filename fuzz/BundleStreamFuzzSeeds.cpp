// Writes the seeds of fuzz_bundle_stream (the bundle tests' writer-made
// bundles as archives, each behind the four bytes that seed the block sizes)
// and of fuzz_cache_info (entry records):
//   bundle_stream_fuzz_seeds <corpus folder>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/AssetCache/CacheInfoFiles.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "tests/AssetBundles/BundleTestSupport.h"

namespace
{
// Does not create folders: fuzz_bundle_stream and fuzz_cache_info must already exist under the
// corpus folder, or opening the file fails and the result is false.
bool WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Puts the seed in front of the archive, low byte first on every host: 0x01234567 becomes 67 45 23
// 01.
std::vector<uint8_t> WithSizeSeed(uint32_t seed, const std::vector<uint8_t>& archive)
{
    std::vector<uint8_t> bytes = {uint8_t(seed), uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24)};
    bytes.insert(bytes.end(), archive.begin(), archive.end());
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: bundle_stream_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const std::string corpus = argv[1];
    // The bundles are made by engine code, so the engine is started first. Memory comes before
    // everything else, and the test classes are registered along with the built-in ones before
    // InitializeAllClasses runs. Keep this order when adding a step.
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterBundleTestClasses();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    BuildMessageHandlerClassTables();
    CreateFileSystem();

    // Each spec changes a default BundleSpec in one respect, so a seed differs from the plain
    // bundle by a single feature; only the padded one sets two fields.
    BundleSpec uncompressed;
    uncompressed.compression = 0;
    BundleSpec plain;
    plain.nodePath = "plainfile";
    BundleSpec noFlag;
    noFlag.serializedFileFlag = false;
    BundleSpec noBundle;
    noBundle.bundleObject = false;
    BundleSpec padded;
    // 5000 bytes of padding are more than one 0x1000 (4096) byte block, so the padding alone is
    // longer than a block.
    padded.padding = 5000;
    padded.blockSize = 0x1000;
    struct Seed
    {
        const char* name;
        BundleSpec spec;
        uint32_t sizes;
    };
    // The first two seeds hold the same default bundle and differ only in the word that seeds the
    // block sizes.
    const Seed seeds[] = {{"lz4_threaded", BundleSpec(), 0x01234567u}, {"lz4_inline", BundleSpec(), 0x12345678u},
                          {"uncompressed", uncompressed, 0x00000101u}, {"plain_node", plain, 0x9abcdef0u},
                          {"no_serialized_flag", noFlag, 0x55555555u}, {"no_bundle_object", noBundle, 0x00abcdefu},
                          {"padded_small_blocks", padded, 0x7fffffffu}};
    bool ok = true;
    // The &= operator does not short-circuit, so after a failed write the remaining seeds are
    // still tried and only the exit code remembers the failure.
    for (const Seed& seed : seeds)
        ok &= WriteSeed(corpus + "/fuzz_bundle_stream/" + seed.name, WithSizeSeed(seed.sizes, MakeBundleArchive(seed.spec).bytes));

    // In the entry records the third line counts the names below it: 3 before the three .cache
    // names, 0 before none. The time 4102444800 lies in the year 2100 and is above 2147483647, so
    // it does not fit a signed 32-bit integer. The last record has no leading -1 line and no
    // names.
    const char* records[][2] = {{"entry", "-1\n1700000000\n1\n__data\n"},
                                {"procedural", "-1\n1700000000\n3\n1.cache\n2.cache\n3.cache\n"},
                                {"empty_list", "-1\n1700000000\n0\n"},
                                {"future_time", "-1\n4102444800\n1\n__data\n"},
                                {"cache_record", "4102444800\n1\n0\n"}};
    for (const auto& record : records)
    {
        // Going through a string gives the length without the terminating zero, so the file holds
        // the text alone.
        const std::string text = record[1];
        ok &= WriteSeed(corpus + "/fuzz_cache_info/" + record[0], std::vector<uint8_t>(text.begin(), text.end()));
    }
    return ok ? 0 : 1;
}
