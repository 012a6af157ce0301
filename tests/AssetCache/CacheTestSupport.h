#pragma once
// A temporary library folder for the asset cache: the engine's library
// query answers it while the fixture lives, and the caching manager is
// initialised over it (so its "Shared" cache indexes whatever the test put
// there first).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Runtime/AssetCache/AssetCache.h"
#include "Runtime/AssetCache/CacheInfoFiles.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"
#include "tests/Support/LogCapture.h"

class CacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavix_cache_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        s_Library = pattern;
        Seam<PlayerFolderSeams>().getLibraryPath = [] { return s_Library.c_str(); };
    }
    void TearDown() override
    {
        DestroyCachingManager();
        Seam<PlayerFolderSeams>().getLibraryPath = nullptr;
        DeleteFileOrDirectory(s_Library.c_str());
    }

    // Opens the cache over what the test put in place and waits for its index.
    AssetCache& OpenCache()
    {
        GetCachingManager().Initialize();
        AssetCache* cache = GetCachingManager().GetCurrentCache();
        EXPECT_NE(nullptr, cache);
        cache->WaitForIndex();
        return *cache;
    }

    std::string Root() const { return s_Library + "/TavixCache"; }
    std::string Shared(const std::string& entry = "") const
    {
        return entry.empty() ? Root() + "/Shared" : Root() + "/Shared/" + entry;
    }

    // An entry folder with a data file of the given size and, with a time,
    // an "__info" record of that time.
    static void MakeEntry(const std::string& folder, size_t dataBytes, int64_t time)
    {
        ASSERT_TRUE(CreateDirectoryRecursive(folder.c_str()));
        const std::string data(dataBytes, 'd');
        ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), (folder + "/__data").c_str()));
        if (time != 0)
        {
            ASSERT_NE(0u, WriteCacheInfoFileWithTime(folder, {"__data"}, time));
        }
    }

    static std::string s_Library;
};
