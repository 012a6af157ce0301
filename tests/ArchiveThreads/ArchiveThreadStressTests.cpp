// Thread stress of the archive reader's shared block cache and of the
// threaded converter, for ThreadSanitizer.

#include "tests/Archive/ArchiveTestSupport.h"

#include <atomic>
#include <thread>
#include <unistd.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveStorageConverter.h"
#include "Runtime/Archive/ArchiveStorageReader.h"

class ArchiveThreadStressTest : public ArchiveTest
{
protected:
    // Members of equal size, read whole by four threads several rounds each.
    static void ReadWholeMembersOnFourThreads(const std::string& path, const std::vector<FixtureMember>& members);
};

namespace
{
// Runs work(0) .. work(3) on four threads at once and waits for them.
template <typename Work>
void RunOnFourThreads(const Work& work)
{
    // Each thread gets its own copy of work, but what a lambda captured by reference stays shared.
    // The joins make sure those captured locals outlive the threads and that counters are final
    // when the caller reads them.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, t);
    for (std::thread& t : threads)
        t.join();
}
} // namespace

TEST_F(ArchiveThreadStressTest, MemberFilesOnManyThreadsShareBlocks)
{
    std::vector<FixtureMember> members;
    for (int i = 0; i < 6; ++i)
        members.push_back({ "m" + std::to_string(i), MakeTestPattern(40000 + i * 3000, i) });
    const std::string archive = Path("shared.tavix");
    ArchiveLayout layout;
    // Blocks of 16384 do not line up with the members: m0 ends at byte 40000, inside the third
    // block, where m1 begins. Threads reading different files therefore need the same blocks.
    layout.blockSize = 0x4000;
    WriteArchive(archive, members, layout);
    // A legacy web archive too: its streamed block belongs to one reader at a time.
    const std::string web = Path("web");
    WriteWholeFile(web, MakeLegacyArchive(true, 3, members));

    ArchiveFileSystem handler("archive:/");
    ASSERT_TRUE(handler.MountArchive(archive.c_str(), "a/"));
    GetFileSystem()->MountHandler(&handler);
    ArchiveStorageReader* webReader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(webReader->Initialize(web.c_str()), 0);
    std::vector<uint8_t> probe(4096);
    uint64_t got = 0;
    // The directory takes 70 bytes, so this one read completes it before the threads start, and
    // they read with the nodes already known.
    ASSERT_TRUE(webReader->Read(0, probe.size(), probe.data(), &got)); // finds the directory
    const std::vector<uint8_t> webStream = LegacyDataStream(members);

    std::atomic<int> mismatches{ 0 };
    auto work = [&](int seed) {
        for (int round = 0; round < 6; ++round)
        {
            const size_t m = (seed + round) % members.size();
            FileAccessor file;
            const std::string path = "archive:/a/" + members[m].path;
            if (!file.Open(path.c_str(), kFilePermissionRead, 0))
            {
                ++mismatches;
                continue;
            }
            // The offset stays below 30000, so 5000 bytes fit even in the smallest member of
            // 40000.
            const uint64_t at = (seed * 977 + round * 4099) % 30000;
            std::vector<uint8_t> bytes(5000);
            uint64_t n = 0;
            file.ReadAt(at, bytes.size(), bytes.data(), &n);
            if (n != bytes.size() || !std::equal(bytes.begin(), bytes.end(), members[m].data.begin() + at))
                ++mismatches;
            file.Close();

            // Each round pairs its own OpenFile and CloseFile while other threads may be reading;
            // the CloseFile that goes with Initialize comes after the join.
            webReader->OpenFile();
            // Positions count in the decoded stream, directory included: seed 0 in round 0 reads
            // from byte 0. The expected bytes therefore come from webStream and not from a member.
            // Threads ask for positions far apart, so the streamed block must serve jumps both
            // ways.
            const uint64_t webAt = (seed * 7901 + round * 15013) % (webStream.size() - 3000);
            std::vector<uint8_t> piece(3000);
            if (!webReader->Read(webAt, piece.size(), piece.data(), &n) || n != piece.size() ||
                !std::equal(piece.begin(), piece.end(), webStream.begin() + webAt))
                ++mismatches;
            webReader->CloseFile();
        }
    };
    RunOnFourThreads(work);
    EXPECT_EQ(mismatches.load(), 0);
    // The handler is a local whose address the file system was given, so it is unmounted before it
    // goes out of scope.
    GetFileSystem()->UnmountHandler(&handler);
    webReader->CloseFile();
    webReader->Release();
}

// Whole members of an archive on disk and in a "mem:" file, read on four
// threads at once through one reader: every block is decoded straight into
// the caller's memory and the file's positional reads run side by side.
TEST_F(ArchiveThreadStressTest, WholeMembersOnFourThreads)
{
    const uint64_t kBlock = 0x8000;
    std::vector<FixtureMember> members;
    // Three whole blocks per member put each member's start on a block border. Members 3 and 7 are
    // noise, which does not shrink and is stored, so the threads meet stored and LZ4 blocks side
    // by side.
    for (int i = 0; i < 8; ++i)
        members.push_back({ "m" + std::to_string(i), i % 4 == 3 ? MakeNoise(kBlock * 3, i) : MakeTestPattern(kBlock * 3, i) });
    const std::string archive = Path("whole.tavix");
    ArchiveLayout layout;
    layout.blockSize = kBlock;
    WriteArchive(archive, members, layout);
    const std::string memoryArchive = "mem:/whole.tavix";
    WriteWholeFile(memoryArchive, ReadWholeFile(archive));
    for (const std::string& path : { archive, memoryArchive })
    {
        SCOPED_TRACE(path);
        ReadWholeMembersOnFourThreads(path, members);
    }
}

void ArchiveThreadStressTest::ReadWholeMembersOnFourThreads(const std::string& path, const std::vector<FixtureMember>& members)
{
    ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(reader->Initialize(path.c_str()), 0);
    ASSERT_EQ(reader->GetNodes().size(), members.size());

    std::atomic<int> mismatches{ 0 };
    auto work = [&](int thread) {
        // One buffer per thread, sized from the first member, serves for all of them; this is why
        // the members must have equal sizes.
        std::vector<uint8_t> bytes(members[0].data.size());
        for (int round = 0; round < 8; ++round)
        {
            reader->OpenFile();
            // Four start positions with a step of 4 split the eight members: thread 1 in round 2
            // reads m3 and m7. Within the same round the threads take different members, and over
            // eight rounds each thread reads each member twice.
            for (size_t m = (thread + round) % 4; m < members.size(); m += 4)
            {
                const ArchiveStorageNode& node = reader->GetNodes()[m];
                uint64_t got = 0;
                if (!reader->Read(uint64_t(node.offset), uint64_t(node.size), bytes.data(), &got) || got != bytes.size() ||
                    bytes != members[m].data)
                    ++mismatches;
            }
            reader->CloseFile();
        }
    };
    RunOnFourThreads(work);
    EXPECT_EQ(mismatches.load(), 0);
    reader->CloseFile();
    reader->Release();
}

// The archive is cut short while four threads read it: those decoding from
// the file's view past the new end get short reads, none ends the process.
TEST_F(ArchiveThreadStressTest, FileCutShortUnderFourReaders)
{
    const uint64_t kBlock = 0x8000;
    const std::vector<FixtureMember> members = { { "a", MakeTestPattern(kBlock * 32, 6) }, { "b", MakeTestPattern(kBlock * 32, 7) } };
    const std::string archive = Path("cut.tavix");
    ArchiveLayout layout;
    layout.blockSize = kBlock;
    WriteArchive(archive, members, layout);
    ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(reader->Initialize(archive.c_str()), 0);
    std::vector<uint8_t> first(members[0].data.size());
    uint64_t got = 0;
    ASSERT_TRUE(reader->Read(0, first.size(), first.data(), &got));
    // Member a fills blocks 0 to 31, so the cut falls exactly where b's first block starts: a's
    // bytes stay in the file and none of b's do. It happens after a was read once and before the
    // threads start.
    ASSERT_EQ(truncate(archive.c_str(), off_t(BlockFileOffset(*reader, 32))), 0);

    std::atomic<int> wrong{ 0 };
    auto work = [&](int thread) {
        std::vector<uint8_t> bytes(members[1].data.size());
        for (int round = 0; round < 4; ++round)
        {
            uint64_t n = 0;
            // Even threads read a and odd ones b, so reads that hit the cut run beside reads that
            // do not.
            const uint64_t at = thread % 2 == 0 ? 0 : kBlock * 32;
            if (!reader->Read(at, bytes.size(), bytes.data(), &n))
                continue;
            const std::vector<uint8_t>& expected = members[at == 0 ? 0 : 1].data;
            // A short read is accepted as long as the bytes it reports are right, and a failed one
            // was skipped above; only b must never come back whole. The test of n comes first
            // because it keeps the comparison inside the buffer.
            if (n > bytes.size() || !std::equal(bytes.begin(), bytes.begin() + n, expected.begin()) || (at != 0 && n == bytes.size()))
                ++wrong;
        }
    };
    RunOnFourThreads(work);
    EXPECT_EQ(wrong.load(), 0);
    reader->CloseFile();
    reader->Release();
}

namespace
{
// Gives the converter its output and lets it go on: OnHeaderRead opens the target with kind 2 and
// chunks of 0x20000, and passes on whether that worked.
class CopyListener : public IArchiveStorageConverterListener
{
public:
    explicit CopyListener(std::string path) : m_Path(std::move(path)) {}
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        return converter.OpenOutput(m_Path.c_str(), 2, 0x20000);
    }
    bool OnDirectoryRead(ArchiveStorageConverter&) override { return true; }

private:
    std::string m_Path;
};
} // namespace

TEST_F(ArchiveThreadStressTest, ThreadedConverterWithProgressPolling)
{
    const std::vector<FixtureMember> members = { { "level0", MakeTestPattern(1 << 20, 2) } };
    const std::string web = Path("web");
    const std::vector<uint8_t> bytes = MakeLegacyArchive(true, 3, members);
    const std::string output = Path("__data");
    CopyListener listener(output);
    ArchiveStorageConverter converter(&listener, true);
    std::atomic<bool> done{ false };
    std::thread poller([&] {
        while (!done.load())
            converter.GetProgress();
    });
    // Pieces of 4000 bytes ignore the borders between fields and blocks, so the converter has to
    // carry unfinished input over from one Feed to the next.
    for (size_t at = 0; at < bytes.size(); at += 4000)
        ASSERT_EQ(converter.Feed(bytes.data() + at, std::min<size_t>(4000, bytes.size() - at)), 0);
    uint32_t crc = 0;
    // The result is kept and checked after the join. An ASSERT at this point would return while
    // the poller still runs, and destroying a joinable std::thread ends the process.
    const bool finished = converter.Finish(&crc);
    done = true;
    poller.join();
    ASSERT_TRUE(finished);
    // The checksum covers the whole decoded stream, directory included, so the stream is passed as
    // one member; ZlibCrc ignores its name.
    EXPECT_EQ(crc, ZlibCrc({ { "stream", LegacyDataStream(members) } }));
}
