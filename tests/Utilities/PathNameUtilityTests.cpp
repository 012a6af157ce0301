/*
 * Pins down the edge cases of the path helpers with tables of inputs and expected strings:
 * doubled, leading and trailing slashes, names that begin with a dot, and empty parts. The helpers
 * work on text alone, so none of the paths needs to exist.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Case2 { const char* a; const char* b; const char* expected; };
struct Case1 { const char* path; const char* expected; };
}

TEST(PathNameUtility, AppendPathName)
{
    // At most one slash is dropped at the joint: "a/" and "/b" share one, while "a//" and "/b"
    // keep two of their three. An empty side adds no separator.
    const Case2 cases[] = {{"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"a//", "/b", "a//b"}, {"a/", "b", "a/b"},
                           {"a", "/b", "a/b"},   {"", "b", "b"},     {"a", "", "a"},        {"", "", ""}};
    for (const Case2& c : cases)
        EXPECT_EQ(AppendPathName(c.a, c.b), c.expected) << c.a << " + " << c.b;
    EXPECT_EQ(AppendPathNameExtension("file", "bak"), "file.bak");
    EXPECT_EQ(AppendPathNameExtension("file", ""), "file");
}

TEST(PathNameUtility, Extensions)
{
    // Only a dot after the last slash starts an extension, so "dir.d/file" has none, and ".hidden"
    // is all extension.
    const Case1 get[] = {{"c.tar.gz", "gz"}, {"dir.d/file", ""}, {"name.", ""}, {"plain", ""}, {".hidden", "hidden"}};
    for (const Case1& c : get)
        EXPECT_EQ(GetPathNameExtension(c.path), c.expected) << c.path;
    const Case1 del[] = {{"dir.d/file", "dir.d/file"}, {"a/b.txt", "a/b"}, {".hidden", ""}, {"c.tar.gz", "c.tar"}};
    for (const Case1& c : del)
        EXPECT_EQ(DeletePathNameExtension(c.path), c.expected) << c.path;
}

TEST(PathNameUtility, Components)
{
    const Case1 parent[] = {{"a/b/c", "a/b"}, {"a/b/c/", "a/b"}, {"/a", "/"}, {"a//b", "a"},
                            {"a", ""},        {"/", ""},         {"//a", "/"}, {"", ""}};
    for (const Case1& c : parent)
        EXPECT_EQ(DeleteLastPathNameComponent(c.path), c.expected) << c.path;
    // Either character in the set separates; the last one found is the slash, so the backslash
    // before it stays.
    EXPECT_EQ(DeleteLastPathComponentWithSeparators("a\\b/c", "/\\"), "a\\b");

    // A trailing slash means an empty last component here, whereas DeleteLastPathNameComponent
    // ignores it and cuts "a/b/c/" to "a/b".
    const Case1 last[] = {{"a/b/", ""}, {"file", "file"}, {"a/b", "b"}};
    for (const Case1& c : last)
        EXPECT_EQ(GetLastPathNameComponent(c.path), c.expected) << c.path;
    const Case1 first[] = {{"a/b/c", "b/c"}, {"a", ""}, {"/a", "a"}};
    for (const Case1& c : first)
        EXPECT_EQ(DeleteFirstPathNameComponent(c.path), c.expected) << c.path;
    // One slash goes only when something other than a slash follows it.
    const Case1 leading[] = {{"/a", "a"}, {"/", "/"}, {"//a", "//a"}, {"a", "a"}};
    for (const Case1& c : leading)
        EXPECT_EQ(RemoveLeadingSlash(c.path), c.expected) << c.path;
}

TEST(PathNameUtility, SeparatorsPrefixesAndSplitting)
{
    // A writable array is needed because the conversion happens in place.
    char path[] = "a\\b\\c";
    ConvertSeparatorsToForwardSlash(path);
    EXPECT_STREQ(path, "a/b/c");

    EXPECT_STREQ(SkipPathPrefix("mem://x/y", "mem:", 4, true), "x/y");
    EXPECT_STREQ(SkipPathPrefix("z/mem:/x", "mem:", 4, true), "z/mem:/x");
    // With the last argument false the prefix may stand anywhere, and all up to it is skipped
    // along with the slashes after it. Without a prefix, as in the next line, leading slashes are
    // still skipped.
    EXPECT_STREQ(SkipPathPrefix("z/mem:/x", "mem:", 4, false), "x");
    EXPECT_STREQ(SkipPathPrefix("//x", "mem:", 4, false), "x");

    const char* text = ",a,,b,";
    EXPECT_EQ(SplitByCharacter(text, std::strlen(text), ','), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(SplitByCharacter("", 0, ',').empty());
}
