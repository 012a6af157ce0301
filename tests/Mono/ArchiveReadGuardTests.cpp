// A view of an archive cut short while it is open faults past the file's new
// end; the archive's read guard turns that into a short read. In this process
// the guard was installed before the script runtime started (MonoTestMain),
// and the runtime installs a bus-error handler of its own as it starts.
#include <unistd.h>

#include <thread>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "tests/Archive/ArchiveTestSupport.h"

namespace
{
class ScriptRuntimeArchiveTest : public ArchiveTest
{
protected:
    // Writes an archive of two 1 MiB members, opens it, cuts it short inside
    // the second member's blocks and reads there: a short read.
    void ReadArchiveCutShort(const char* name)
    {
        const std::string path = Path(name);
        ArchiveLayout layout;
        layout.blockSize = 0x8000;
        const std::vector<FixtureMember> members = {{"a", MakeTestPattern(1 << 20, 4)},
                                                    {"b", MakeTestPattern(1 << 20, 5)}};
        WriteArchive(path, members, layout);
        ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
        ASSERT_EQ(0, reader->Initialize(path.c_str()));
        std::vector<uint8_t> bytes(members[0].data.size());
        uint64_t got = 0;
        EXPECT_TRUE(reader->Read(0, bytes.size(), bytes.data(), &got));
        EXPECT_EQ(members[0].data, bytes);

        const uint64_t bStart = BlockFileOffset(*reader, (1u << 20) / layout.blockSize);
        ASSERT_GT(ReadWholeFile(path).size(), bStart + 3 * 4096); // b's blocks span pages
        ASSERT_EQ(0, truncate(path.c_str(), off_t(bStart + 10)));
        got = 0;
        reader->Read(1 << 20, bytes.size(), bytes.data(), &got);
        EXPECT_LT(got, members[1].data.size());
        reader->CloseFile();
        reader->Release();
    }
};
} // namespace

// Faults on the runtime's thread, again on a fresh archive (a handler in
// front of the guard must not leave the signal blocked), and on a thread the
// runtime does not know.
TEST_F(ScriptRuntimeArchiveTest, AnArchiveCutShortReadsShortWithTheRuntimeStartedAfterTheGuard)
{
    ASSERT_TRUE(IsScriptRuntimeRunning());
    ReadArchiveCutShort("first.tavix");
    ReadArchiveCutShort("second.tavix");
    std::thread other([this] { ReadArchiveCutShort("other.tavix"); });
    other.join();
}
