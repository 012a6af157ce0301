#include <gtest/gtest.h>

#include "Classes/Tavix/HostFolders.h"

TEST(HostFolders, DocumentsFolderFollowsTheUsersDataFolder)
{
    struct Case
    {
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/user", "/home/u", "/data/user/tavix3d"},
        {nullptr, "/home/u", "/home/u/.local/share/tavix3d"},
        {"relative", "/home/u", "/home/u/.local/share/tavix3d"},
        {"", "/home/u", "/home/u/.local/share/tavix3d"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, HostDocumentsPath(c.xdgDataHome, c.home))
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(HostFolders, CachesFolderFollowsTheUsersCacheFolder)
{
    struct Case
    {
        const char* xdgCacheHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/cache/user", "/home/u", "/cache/user/tavix3d"},
        {nullptr, "/home/u", "/home/u/.cache/tavix3d"},
        {"relative", "/home/u", "/home/u/.cache/tavix3d"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, HostCachesPath(c.xdgCacheHome, c.home)) << (c.xdgCacheHome ? c.xdgCacheHome : "(unset)");
}
