/*
 * Checks the string helpers on comparison, number parsing, formatting, splitting, hex and version
 * numbers, mostly at their edges: empty text, missing parts, bytes above 127 and output limits.
 * Tables hold the cases where one routine has many rules, and each row's text is printed on
 * failure. The helpers are called directly, with no fixture or shared state.
 */
#include "Runtime/Utilities/StringUtilities.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(StringUtilitiesTest, Comparison)
{
    EXPECT_LT(StrICmp("ABC", "abd"), 0);
    EXPECT_EQ(StrICmp("ABC", "abc"), 0);
    // The result is the difference of the first unequal bytes, here 99 - 100 = -1.
    EXPECT_EQ(StrICmp("abc", "abd"), 'c' - 'd');
    // Bytes above 127 are compared unsigned and not folded.
    EXPECT_GT(StrCmp("\xe9", "a"), 0);
    EXPECT_NE(StrICmp("\xc9", "\xe9"), 0);
    EXPECT_EQ(StrCmp("same", "same"), 0);
    EXPECT_LT(StrCmp("sam", "same"), 0);

    EXPECT_TRUE(BeginsWith("file.txt", "file"));
    EXPECT_TRUE(BeginsWith("file.txt", ""));
    EXPECT_FALSE(BeginsWith("fi", "file"));

    EXPECT_TRUE(EndsWith("file.txt", 8, ".txt", 4));
    // The suffix is longer than the text; comparing from 8 - 12 would start before its first byte,
    // so it has to be refused by length.
    EXPECT_FALSE(EndsWith("file.txt", 8, "file.txt.bak", 12));
    EXPECT_TRUE(EndsWithCaseInsensitive("FILE.TXT", 8, ".txt", 4));
    EXPECT_FALSE(EndsWith("FILE.TXT", 8, ".txt", 4));
}

TEST(StringUtilitiesTest, NumberConversion)
{
    EXPECT_EQ(StringToInt("  -42abc"), -42);
    EXPECT_EQ(StringToInt("x"), 0);
    EXPECT_EQ(IntToString(-5), "-5");
    // The smallest int has no positive counterpart in 32 bits, so simply negating it would not
    // work.
    EXPECT_EQ(IntToString(INT32_MIN), "-2147483648");

    // The consumed count covers sign, digits and dot: "-12.5x" uses 5 characters and "3." uses 2.
    // Exponents and leading spaces are not understood, so "1e5" stops after the 1 and " 1" reads
    // nothing.
    struct Case
    {
        const char* text;
        float value;
        int32_t consumed;
    } cases[] = {
        {"-12.5x", -12.5f, 5}, {"3.", 3.0f, 2}, {"+.5", 0.5f, 3}, {"7", 7.0f, 1},
        {"1e5", 1.0f, 1},      {"x", 0.0f, 0},  {" 1", 0.0f, 0},  {"0.125", 0.125f, 5},
    };
    for (const Case& c : cases)
    {
        // Starting at -1 exposes a call that leaves the count unset, even where 0 is expected.
        int32_t consumed = -1;
        EXPECT_FLOAT_EQ(SimpleStringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

TEST(StringUtilitiesTest, FormatStringCutsAtTheBufferSize)
{
    EXPECT_EQ(FormatString("%s has %d items", "list", 3), "list has 3 items");
    std::string longText(20000, 'y');
    // The text is cut to 10239 characters, which with the terminator makes 10240 bytes.
    EXPECT_EQ(FormatString("%s", longText.c_str()).size(), 10239u);
}

TEST(StringUtilitiesTest, JoiningAndTrimming)
{
    EXPECT_EQ(ConcatCStrings("ab", "cd"), "abcd");
    EXPECT_EQ(ConcatStringAndCString("ab", ""), "ab");
    EXPECT_EQ(JoinWithSeparator("", "/", "b"), "b");
    EXPECT_EQ(JoinWithSeparator("a", "/", ""), "a");
    EXPECT_EQ(JoinWithSeparator("a", "/", "b"), "a/b");
    EXPECT_EQ(TrimCharacters("  x ", " "), "x");
    EXPECT_EQ(TrimCharacters("   ", " "), "");
    EXPECT_EQ(TrimCharacters(" x ", ""), " x ");
    // The second argument is a set of characters, not a sequence, and only the ends are trimmed,
    // so the inner dash stays.
    EXPECT_EQ(TrimCharacters("\t-x-y\n", "\t\n-"), "x-y");
}

TEST(StringUtilitiesTest, SplitString)
{
    // Empty pieces are dropped and do not count towards the maximum. Once only one piece is left
    // to fill, it takes the rest untouched: with a maximum of 2, "a,,b,c" gives "a" and ",b,c".
    // Zero or a negative maximum means no limit.
    struct Case
    {
        const char* text;
        int32_t maximum;
        std::vector<std::string> parts;
    } cases[] = {
        {"a,,b,c", 2, {"a", ",b,c"}},
        {"a,,b,c", 0, {"a", "b", "c"}},
        {"a,,b,c", -1, {"a", "b", "c"}},
        {"a,,b,c", 1, {"a,,b,c"}},
        {"a,,b,c", 3, {"a", "b", "c"}},
        {",,a,", 0, {"a"}},
        {"a,", 2, {"a"}},
        {"", 0, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> parts;
        SplitString(c.text, ',', parts, c.maximum);
        EXPECT_EQ(parts, c.parts) << c.text << " max " << c.maximum;
    }
}

TEST(StringUtilitiesTest, HexConversion)
{
    const uint8_t bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(BytesToHexString(bytes, 2), "0aff");
    uint8_t decoded[2] = {};
    // The count is in output bytes, so 2 reads four digits. Either letter case is accepted.
    HexStringToBytes("0aFF", 2, decoded);
    EXPECT_EQ(decoded[0], 0x0A);
    EXPECT_EQ(decoded[1], 0xFF);
    HexStringToBytes("ab", 1, decoded);
    EXPECT_EQ(decoded[0], 0xAB);
}

TEST(StringUtilitiesTest, VersionStringToNumber)
{
    // Decimal digits are packed as hex digits: two for the major number, one each for minor and
    // patch, one for the letter and three for the build. "5.3.2p4" becomes 05 3 2 A 004, and
    // "12.1.0b2" becomes 12 1 0 6 002. A missing letter counts like "f", giving 8, while the
    // unknown "x" gives 0. Empty text gives 0 overall.
    struct Case
    {
        const char* text;
        uint32_t number;
    } cases[] = {
        {"5.3.2p4", 0x0532A004u}, {"", 0u},           {"5.3.2f1", 0x05328001u}, {"4.6.9a123", 0x04694123u},
        {"5.3.2", 0x05328000u},   {"5.", 0x05008000u}, {"5.3.", 0x05308000u},   {"12.1.0b2", 0x12106002u},
        {"5.3.2x7", 0x05320007u}, {"5", 0x05008000u},  {"5.3.2R", 0x05328000u}, {"9.0.0r10", 0x09008010u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionStringToNumber(c.text), c.number) << c.text;
}

TEST(StringUtilitiesTest, ToLowerASCIITouchesOnlyCapitalLetters)
{
    // The characters @ and [ sit just outside A to Z, and ` and { just outside a to z, so a range
    // that is off by one would change them.
    std::string text = "AZaz@[`{\xC4";
    ToLowerASCII(text);
    EXPECT_EQ("azaz@[`{\xC4", text);
}
