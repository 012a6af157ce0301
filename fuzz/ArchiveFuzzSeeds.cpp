// Writes the seed corpus of the archive fuzzers: archives of every layout
// made by the engine's own writer, and the legacy variants (which the engine
// reads but never writes) built field by field.
//   archive_fuzz_seeds <corpus folder>  ->  <folder>/fuzz_archive_reader/*, <folder>/fuzz_archive_converter/*

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "tests/Archive/ArchiveTestFixtures.h"

namespace
{
// One row per archive layout. The name is used twice, as the file name under mem:/seeds/ and as
// the seed's file name in the corpus, so two rows must not share one.
struct Layout
{
    const char* name;
    uint32_t kind;
    bool streamed;
    bool infoAfterHeader;
    bool web;
};

// Builds one archive in the memory file system and returns its bytes. A writer step that fails
// gives an empty vector, which main counts as a failed seed. InitializeArchiveFuzzing must have
// run, since it sets up mem:/.
std::vector<uint8_t> WriteWithEngine(const Layout& layout, const std::vector<FixtureMember>& members)
{
    const std::string path = std::string("mem:/seeds/") + layout.name;
    ArchiveStorageWriter writer;
    if (!writer.Open(path.c_str(), layout.infoAfterHeader, layout.web))
        return {};
    // Only the chunked form takes a chunk size; a streamed block is opened with its kind alone.
    if (layout.streamed ? !writer.BeginStreamedBlock(layout.kind, 1) : !writer.BeginBlock(layout.kind, 1, 0x400))
        return {};
    // Running start of the next member inside the block. Members of 2500, 300 and 0 bytes get
    // offsets 0, 2500 and 2800, so the empty one sits at the very end of the data.
    int64_t offset = 0;
    for (const FixtureMember& m : members)
    {
        writer.AddData(m.data.data(), m.data.size());
        writer.AddNode(m.path.c_str(), 4, offset, static_cast<int64_t>(m.data.size()));
        offset += static_cast<int64_t>(m.data.size());
    }
    uint32_t crc;
    // The archive has to be finished before it is opened for reading below. The checksum is an
    // output that this program does not use.
    if (!writer.Finish(&crc))
        return {};
    FileAccessor file;
    std::vector<uint8_t> bytes;
    if (!file.Open(path.c_str(), kFilePermissionRead, 0))
        return bytes;
    bytes.resize(file.Size());
    // Starts at zero, so a read that delivers nothing shrinks the result to empty, and main
    // reports the seed instead of saving zero-filled bytes.
    uint64_t got = 0;
    file.Read(bytes.size(), bytes.data(), &got);
    bytes.resize(got);
    return bytes;
}

// The prefix has its own flag because 0x00 is a valid converter prefix and so cannot mean "none".
bool Save(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes, uint8_t prefix, bool withPrefix)
{
    FILE* f = fopen((folder + "/" + name).c_str(), "wb");
    if (f == nullptr)
        return false;
    if (withPrefix)
        fwrite(&prefix, 1, 1, f);
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may only reach the disk there.
    return fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: archive_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    InitializeArchiveFuzzing();
    const std::string root = argv[1];
    const std::string readerDir = root + "/fuzz_archive_reader", converterDir = root + "/fuzz_archive_converter";
    // mkdir makes one level at a time, so the root comes before its subfolders. The results are
    // ignored because a folder left by an earlier run also makes mkdir fail; a folder that is
    // really missing shows up when Save cannot open its file.
    mkdir(root.c_str(), 0755);
    mkdir(readerDir.c_str(), 0755);
    mkdir(converterDir.c_str(), 0755);

    // Small members keep the seeds small and each execution fast; the
    // 0x400-byte chunks still give several blocks.
    const std::vector<FixtureMember> members = {
        { "CAB-1/level0", MakeTestPattern(2500, 1) }, { "CAB-1/x.resS", MakeNoise(300, 2) }, { "CAB-1/e", {} } };
    const Layout layouts[] = {
        { "lz4_info_at_end", 2, false, false, false },
        { "lz4_info_after_header", 2, false, true, false },
        { "lz4_web", 2, false, false, true },
        { "stored_chunks", 0, false, false, false },
        { "stored_stream", 0, true, true, false },
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    for (const Layout& layout : layouts)
        seeds.emplace_back(layout.name, WriteWithEngine(layout, members));
    seeds.emplace_back("legacy_web_v3", MakeLegacyArchive(true, 3, members));
    seeds.emplace_back("legacy_raw_v1", MakeLegacyArchive(false, 1, members));
    seeds.emplace_back("legacy_raw_v4", MakeLegacyArchive(false, 4, members));
    seeds.emplace_back("older_v5", MakeOlderArchive(members));

    int failures = 0;
    for (const auto& seed : seeds)
    {
        // A layout that could not be built is counted and skipped, so the other seeds are still
        // written.
        if (seed.second.empty())
        {
            fprintf(stderr, "archive_fuzz_seeds: could not build %s\n", seed.first.c_str());
            ++failures;
            continue;
        }
        // Each failed file adds one, so a single seed can add up to four. The reader gets the bare
        // archive; the converter gets it three times behind different prefixes, with a suffix per
        // copy to keep the names apart.
        failures += !Save(readerDir, seed.first, seed.second, 0, false);
        // Converter seeds: piece sizes 1 and 38, LZ4 output; 75 bytes, stored output.
        failures += !Save(converterDir, seed.first + "_1", seed.second, 0x00, true);
        failures += !Save(converterDir, seed.first + "_38", seed.second, 0x01, true);
        failures += !Save(converterDir, seed.first + "_75_stored", seed.second, 0x82, true);
    }
    DestroyFileSystem();
    printf("archive_fuzz_seeds: %zu seeds written under %s\n", seeds.size(), root.c_str());
    return failures == 0 ? 0 : 1;
}
