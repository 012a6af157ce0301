// The cache: indexing with expiry, eviction order and what it spares, the
// temporary area's clean-up, entry names, moving folders into place, and a
// cache without a library folder.
#include "tests/AssetCache/CacheTestSupport.h"

#include <unistd.h>

#include "Runtime/Utilities/SHA1Digest.h"
#include "Runtime/VirtualFileSystem/File.h"

namespace
{
TEST_F(CacheTest, IndexingDeletesExpiredEntriesAndOrdersTheRestByLastUse)
{
    const int64_t now = GetCurrentUnixTime();
    // 100 seconds beyond the default expiration delay, so indexing must delete it.
    MakeEntry(Shared("expired"), 10, now - AssetCache::kDefaultExpirationDelay - 100);
    MakeEntry(Shared("recent"), 20, now - 50);
    MakeEntry(Shared("older"), 30, now - 5000);
    // With time 0 MakeEntry writes no "__info" for this folder.
    MakeEntry(Shared("noinfo"), 40, 0);
    // A plain file beside the entry folders: it must not show up as an entry or add its byte to
    // the total.
    ASSERT_TRUE(WriteBytesToFile("x", 1, Shared("loose-file").c_str()));

    AssetCache& cache = OpenCache();
    EXPECT_FALSE(IsDirectoryCreated(Shared("expired").c_str()));
    // The folder without a record sorts first (time 0) and never expires.
    EXPECT_EQ((std::vector<std::string>{Shared("noinfo"), Shared("older"), Shared("recent")}), cache.GetEntryPathsInOrder());
    // Sizes include each entry's "__info".
    int64_t infoBytes = 0;
    for (const char* entry : {"older", "recent"})
        infoBytes += int64_t(GetFileLength((Shared(entry) + "/__info").c_str()));
    // 90 is the data of the three survivors: 20 + 30 + 40. The deleted entry's 10 bytes are not
    // counted.
    EXPECT_EQ(90 + infoBytes, cache.GetUsedBytes());

    // The cache's own record names the oldest entry's time (0: the one without a record).
    std::string record;
    ASSERT_TRUE(ReadTextFile(record, Shared("__info").c_str()));
    EXPECT_EQ(std::to_string(cache.GetExpirationTime()) + "\n1\n0\n", record);
}

// The entries run from "a", the least recently used, to "d". Two different protections, an in-use
// mark and a file lock, must each make eviction pass over an entry and go on to the next.
TEST_F(CacheTest, FreeSpaceEvictsLeastRecentlyUsedSparingEntriesInUseAndLocked)
{
    const int64_t now = GetCurrentUnixTime();
    MakeEntry(Shared("a"), 100, now - 400);
    MakeEntry(Shared("b"), 100, now - 300);
    MakeEntry(Shared("c"), 100, now - 200);
    MakeEntry(Shared("d"), 100, now - 100);
    AssetCache& cache = OpenCache();
    const int64_t used = cache.GetUsedBytes();

    // Nothing is evicted while there is room, nor for 0 bytes.
    EXPECT_TRUE(cache.FreeSpace(0));
    EXPECT_EQ(4u, cache.GetEntryCount());

    // With the limit equal to the bytes in use there is no free room, so the next request has to
    // evict.
    cache.SetMaximumBytes(used);
    cache.MarkEntryInUse(Shared("a"));
    File lock;
    ASSERT_TRUE(lock.Open((Shared("b") + "/__lock").c_str(), kFilePermissionWrite));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive));

    // "a" is in use and "b" locked: "c" goes first, then "d".
    EXPECT_TRUE(cache.FreeSpace(50));
    EXPECT_FALSE(IsDirectoryCreated(Shared("c").c_str()));
    EXPECT_TRUE(IsDirectoryCreated(Shared("d").c_str()));
    // Asks for the whole capacity. "d" is evicted, but "a" and "b" cannot be, so the call fails
    // and still keeps the space it did free.
    EXPECT_FALSE(cache.FreeSpace(used));
    EXPECT_TRUE(IsDirectoryCreated(Shared("a").c_str()));
    EXPECT_TRUE(IsDirectoryCreated(Shared("b").c_str()));
    EXPECT_FALSE(IsDirectoryCreated(Shared("d").c_str()));
    EXPECT_EQ((std::vector<std::string>{Shared("a"), Shared("b")}), cache.GetEntryPathsInOrder());

    // Released and unlocked, they go too.
    cache.ReleaseEntry(Shared("a"));
    lock.Lock(kFileLockRelease);
    lock.Close();
    EXPECT_TRUE(cache.FreeSpace(used));
    EXPECT_EQ(0, cache.GetUsedBytes());
}

TEST_F(CacheTest, EqualTimesEvictInTheOrderTheyWereRecordedOrUpdated)
{
    const int64_t now = GetCurrentUnixTime();
    // Opened before the folders exist, so the entries come from AddEntry in a known order and not
    // from indexing.
    AssetCache& cache = OpenCache();
    for (const char* name : {"first", "second", "third"})
    {
        MakeEntry(Shared(name), 10, now - 10);
        cache.AddEntry(Shared(name), 10);
    }
    // The time stays the same, yet the update moves "first" behind the other two.
    cache.UpdateEntryTime(Shared("first"), now - 10);
    EXPECT_EQ((std::vector<std::string>{Shared("second"), Shared("third"), Shared("first")}), cache.GetEntryPathsInOrder());

    // A folder recorded again (stored anew) counts once.
    cache.AddEntry(Shared("second"), 25);
    EXPECT_EQ(3u, cache.GetEntryCount());
    // The new size replaces the old one: 10 + 25 + 10 = 45. AddEntry counts the size passed to it,
    // so "__info" bytes play no part here.
    EXPECT_EQ(45, cache.GetUsedBytes());
}

TEST_F(CacheTest, StartUpCleansTheTemporaryAreaButKeepsFoldersWhoseWriterHoldsTheLock)
{
    const std::string temp = Root() + "/Temp";
    // "held" gets a lock file that stays locked, "stale" one that nobody holds, and "bare" none.
    // The lock has to be taken before OpenCache starts the clean-up.
    for (const char* name : {"held", "stale", "bare"})
        ASSERT_TRUE(CreateDirectoryRecursive((temp + "/" + name).c_str()));
    ASSERT_TRUE(WriteBytesToFile("", 0, (temp + "/stale/__lock").c_str()));
    File lock;
    ASSERT_TRUE(lock.Open((temp + "/held/__lock").c_str(), kFilePermissionWrite));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive));

    OpenCache();
    EXPECT_TRUE(IsDirectoryCreated((temp + "/held").c_str()));
    EXPECT_FALSE(IsDirectoryCreated((temp + "/stale").c_str()));
    EXPECT_FALSE(IsDirectoryCreated((temp + "/bare").c_str()));

    const std::string fresh = GetCachingTempFolder();
    // The new folder sits directly in Temp: one separator and a 32-character name.
    EXPECT_EQ(temp.size() + 1 + 32, fresh.size());
    EXPECT_TRUE(IsDirectoryCreated(fresh.c_str()));
    lock.Lock(kFileLockRelease);
}

// Scheme, host and directories do not affect the name, so the same bundle from two servers shares
// an entry. The second URL has a slash in its query, so the query must be cut before the last
// slash is looked for; otherwise the name would be "y".
TEST(AssetCacheEntryName, FileNameWithoutQueryAndTheVersionHashAreHashed)
{
    Hash128 version;
    version.u64[0] = 0x0706050403020100ull;
    version.u64[1] = 0x0f0e0d0c0b0a0908ull;
    // The version follows the file name as hex in memory order: the low byte of u64[0] comes
    // first, giving "0001...0f". The length is 14 + 32 = 46.
    const std::string expected = SHA1HexDigest("bundle.tavix3d000102030405060708090a0b0c0d0e0f", 46);
    EXPECT_EQ(expected, AssetCache::GetEntryName("http://one.example/a/b/bundle.tavix3d", version));
    EXPECT_EQ(expected, AssetCache::GetEntryName("https://two.example/c/bundle.tavix3d?v=3&x=/y", version));
    EXPECT_EQ(SHA1HexDigest("bundle.tavix3d", 14), AssetCache::GetEntryName("http://one.example/bundle.tavix3d", Hash128()));
    EXPECT_EQ(40u, expected.size());
}

TEST_F(CacheTest, MovingOntoAnExistingFolderFailsAndLeavesBoth)
{
    const std::string from = s_Library + "/from";
    const std::string to = s_Library + "/to";
    ASSERT_TRUE(CreateDirectoryRecursive(from.c_str()));
    ASSERT_TRUE(CreateDirectoryRecursive(to.c_str()));
    LogCapture log;
    EXPECT_FALSE(MoveCacheFolder(from, to));
    EXPECT_EQ(1, log.CountMessages("Unable to move cache folder '" + from + "' to '" + to + "': destination exists"));
    EXPECT_TRUE(IsDirectoryCreated(from.c_str()));
    // With the destination gone the same move succeeds, so the refusal came from the existing
    // folder alone.
    ASSERT_TRUE(DeleteFileOrDirectory(to.c_str()));
    EXPECT_TRUE(MoveCacheFolder(from, to));
    EXPECT_FALSE(IsDirectoryCreated(from.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(to.c_str()));
}

TEST_F(CacheTest, WithoutLibraryFolderTheCacheIsOffAndTouchesNothingRelative)
{
    char current[4096];
    ASSERT_NE(nullptr, getcwd(current, sizeof(current)));
    // The working directory gets its own Temp folder with content. A clean-up that used a path
    // relative to it would delete "keep", and a cache created that way would leave "Shared" here.
    const std::string work = s_Library + "/cwd";
    ASSERT_TRUE(CreateDirectoryRecursive((work + "/Temp/keep").c_str()));
    ASSERT_EQ(0, chdir(work.c_str()));
    Seam<PlayerFolderSeams>().getLibraryPath = [] { return ""; };
    GetCachingManager().Initialize();
    EXPECT_EQ(nullptr, GetCachingManager().GetCurrentCache());
    EXPECT_EQ("", GetCachingRoot());
    LogCapture log;
    EXPECT_EQ("", GetCachingTempFolder());
    EXPECT_EQ(1, log.CountMessages("Failed to get Caching Temp directory!"));
    EXPECT_TRUE(IsDirectoryCreated((work + "/Temp/keep").c_str()));
    EXPECT_FALSE(IsDirectoryCreated((work + "/Shared").c_str()));
    // The working directory belongs to the whole process and lies inside the folder TearDown
    // deletes. The checks since the change are EXPECTs, which carry on after a failure, so this
    // line is still reached.
    ASSERT_EQ(0, chdir(current));
}
} // namespace
