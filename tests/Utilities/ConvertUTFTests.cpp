#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/ConvertUTF.h"

namespace
{
// Converts with an output of exactly the promised room, so AddressSanitizer
// sees any write past it. Returns false on failure; count gets the length.
bool ToUTF16(const std::string& text, std::vector<uint16_t>& units)
{
    std::vector<uint16_t> room(text.size());
    int count = -1;
    const bool ok = ConvertUTF8toUTF16(text.data(), static_cast<int>(text.size()), room.data(), &count);
    EXPECT_GE(count, 0);
    units.assign(room.begin(), room.begin() + count);
    return ok;
}

std::string ToUTF8(const std::vector<uint16_t>& units)
{
    std::vector<char> room(units.size() * 4);
    int count = -1;
    EXPECT_TRUE(ConvertUTF16toUTF8(units.data(), static_cast<int>(units.size()), room.data(), &count));
    return std::string(room.data(), static_cast<size_t>(count));
}
}

TEST(ConvertUTF8toUTF16Test, OneUnitPerCodePointAndNoSurrogatePairs)
{
    struct Case { const char* text; std::vector<uint16_t> units; };
    const Case cases[] = {
        {"A", {0x0041}},
        {"\xc3\xa9", {0x00E9}},
        {"\xe2\x82\xac", {0x20AC}},
        {"\xf0\x9f\x98\x80", {0xFFFD}},
        {"\xf4\x8f\xbf\xbf", {0xFFFD}},  // U+10FFFF, the last code point
        {"\xef\xbf\xbf", {0xFFFF}},
        {"\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80", {0x7F, 0x80, 0x7FF, 0x800}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint16_t> units;
        EXPECT_TRUE(ToUTF16(c.text, units)) << c.text;
        EXPECT_EQ(units, c.units) << c.text;
    }
}

TEST(ConvertUTF8toUTF16Test, IllegalSequenceFailsTheWholeCallWithCountZero)
{
    const char* illegal[] = {
        "\xed\xa0\x80",           // an encoded surrogate
        "abc\xed\xa0\x80xyz",     // ... anywhere in the text
        "\x80",                   // a trailing byte as lead
        "\xc0\xaf", "\xc1\xbf",   // overlong two-byte forms
        "\xe0\x80\xaf",           // overlong three-byte form
        "\xf0\x80\x80\xaf",       // overlong four-byte form
        "\xf4\x90\x80\x80",       // above U+10FFFF
        "\xf5\x80\x80\x80",       // lead byte beyond 0xF4
        "\xc3\x41",               // a trailing byte missing in the middle
        "\xe2\x82\x41",
        "\xf8\x88\x80\x80\x80\x61", // a five-byte form, then "a"
    };
    for (const char* text : illegal)
    {
        std::vector<uint16_t> units;
        EXPECT_FALSE(ToUTF16(text, units)) << text;
        EXPECT_TRUE(units.empty()) << text;
    }
}

TEST(ConvertUTF8toUTF16Test, SequenceCutByTheEndIsDroppedAndTheRestSucceeds)
{
    struct Case { const char* text; std::vector<uint16_t> units; };
    const Case cases[] = {
        {"a\xc3", {'a'}},
        {"ab\xe2\x82", {'a', 'b'}},
        {"\xf0\x9f\x98", {}},
        // The end is tested before legality, so a lead byte that announces
        // more bytes than are left is a cut tail, whatever it is.
        {"a\xff", {'a'}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint16_t> units;
        EXPECT_TRUE(ToUTF16(c.text, units)) << c.text;
        EXPECT_EQ(units, c.units) << c.text;
    }
}

TEST(ConvertUTF8toUTF16Test, NonASCIIAtEveryPositionAroundTheWordFastPath)
{
    for (size_t length = 1; length < 40; ++length)
    {
        for (size_t at = 0; at < length; ++at)
        {
            std::string text(length, 'x');
            text.replace(at, 1, "\xc3\xa9");
            std::vector<uint16_t> expected(length, 'x');
            expected[at] = 0xE9;
            std::vector<uint16_t> units;
            ASSERT_TRUE(ToUTF16(text, units));
            ASSERT_EQ(units, expected) << length << " " << at;
        }
    }
}

TEST(ConvertUTF8toUTF16Test, NegativeCountFails)
{
    uint16_t out[1];
    int count = 7;
    EXPECT_FALSE(ConvertUTF8toUTF16("a", -1, out, &count));
    EXPECT_EQ(count, 0);
}

TEST(ConvertUTF16toUTF8Test, PairsCombineAndLoneSurrogatesBecomeTheReplacementCharacter)
{
    struct Case { std::vector<uint16_t> units; std::string bytes; };
    const Case cases[] = {
        {{0xD83D, 0xDE00}, "\xf0\x9f\x98\x80"},
        {{0xDBFF, 0xDFFF}, "\xf4\x8f\xbf\xbf"},
        {{0xD83D}, "\xef\xbf\xbd"},
        {{0xDE00}, "\xef\xbf\xbd"},
        {{0xD83D, 'A'}, "\xef\xbf\xbd" "A"},
        {{0xDE00, 0xD83D}, "\xef\xbf\xbd\xef\xbf\xbd"},
        {{0xD83D, 0xD83D, 0xDE00}, "\xef\xbf\xbd\xf0\x9f\x98\x80"},
        {{0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}, "A\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUTF8(c.units), c.bytes);
}

TEST(ConvertUTF16toUTF8Test, EveryOutputConvertsBack)
{
    // Every unit value once, descending so that no high surrogate is followed
    // by a low one: the UTF-8 written is always legal, and converting back
    // gives the units with each (lone) surrogate replaced.
    std::vector<uint16_t> all;
    for (int u = 0xFFFF; u >= 0; --u)
        all.push_back(static_cast<uint16_t>(u));
    std::vector<uint16_t> back;
    ASSERT_TRUE(ToUTF16(ToUTF8(all), back));
    ASSERT_EQ(back.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i)
    {
        const uint16_t u = all[i];
        const uint16_t expected = (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u;
        ASSERT_EQ(back[i], expected) << u;
    }
}
