/*
 * Checks where the host keeps documents and caches, and that its vendor identifier lasts. The path
 * functions take the environment's values as arguments, so tables of cases cover them without
 * touching the real environment, while the identifier is tested on disk in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Classes/Tavix/HostFolders.h"
#include "Classes/Tavix/VendorIdentifier.h"

TEST(HostFolders, DocumentsFolderFollowsTheUsersDataFolder)
{
    struct Case
    {
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    // An absolute data folder wins. An unset, empty or relative one falls back to the home folder,
    // so "relative" with "/home/u" gives "/home/u/.local/share/tavix3d". Without a home the path
    // is empty rather than one starting at the root.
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

TEST(HostFolders, VendorIdentifierIsMadeOnceAndKept)
{
    char pattern[] = "/tmp/tavix_vendor_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // This subfolder does not exist yet; the first call has to create it.
    const std::string folder = std::string(pattern) + "/documents";
    const std::string first = HostVendorIdentifier(folder);
    // 32 hex digits and 4 hyphens. Asserted because index 14 is read next: 8 digits, a hyphen, 4
    // digits and a hyphen come before the version digit.
    ASSERT_EQ(first.size(), 36u);
    EXPECT_EQ(first[14], '4'); // random UUID
    EXPECT_EQ(HostVendorIdentifier(folder), first);
    // A damaged file is replaced by a new identifier.
    FILE* file = std::fopen((folder + "/vendor-identifier").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not an identifier", file);
    std::fclose(file);
    const std::string second = HostVendorIdentifier(folder);
    EXPECT_EQ(second.size(), 36u);
    EXPECT_NE(second, first);
    EXPECT_EQ(HostVendorIdentifier(folder), second);
    EXPECT_EQ(HostVendorIdentifier(""), "");
    std::filesystem::remove_all(pattern);
}
