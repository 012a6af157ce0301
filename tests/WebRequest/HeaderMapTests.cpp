// Header maps: case-blind names, the response-header parser and printer, and
// which request headers may be sent.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/WebRequest/HeaderMap.h"

namespace
{
TEST(HeaderMap, ParsedNamesKeepTheirFirstCaseAndTheLastValue)
{
    HeaderMap map;
    const char* text = "Status: HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\ncontent-type:  x \r\n";
    ParseResponseHeaders(map, text, std::strlen(text));
    ASSERT_EQ(2u, map.size());
    EXPECT_EQ("x ", map.at("CONTENT-TYPE"));
    EXPECT_EQ("Content-Type", map.begin()->first);
    EXPECT_EQ("Content-Type: x \r\nStatus: HTTP/1.1 200 OK\r\n", FormatResponseHeaders(map));
    EXPECT_EQ("", FormatResponseHeaders(HeaderMap()));
}

TEST(HeaderMap, ParserLineRules)
{
    struct Case
    {
        const char* text;
        std::string name;
        std::string value;
    };
    const Case cases[] = {
        {"Empty:", "Empty", ""},                 // ends right after its colon
        {"Blank:   \t", "Blank", ""},            // all white space
        {":no name", "", "no name"},            // an empty name is kept
        {"A: b: c", "A", "b: c"},                // the first colon splits
        {"\n\r\n X-Pad : v\n", " X-Pad ", "v"},  // runs of line ends; the name is not trimmed
    };
    for (const Case& c : cases)
    {
        HeaderMap map;
        ParseResponseHeaders(map, c.text, std::strlen(c.text));
        ASSERT_EQ(1u, map.size()) << c.text;
        EXPECT_EQ(c.name, map.begin()->first) << c.text;
        EXPECT_EQ(c.value, map.begin()->second) << c.text;
    }
    HeaderMap empty;
    ParseResponseHeaders(empty, "no colon here\r\n  \r\n", 19);
    EXPECT_TRUE(empty.empty());
}

TEST(HeaderMap, OnlyTokenNamesWithSingleLineValuesMayBeSent)
{
    EXPECT_TRUE(IsValidRequestHeader("X-Tavix-Version", "5.3.2p4"));
    EXPECT_TRUE(IsValidRequestHeader("Accept", "a/b;\tq=1"));
    EXPECT_FALSE(IsValidRequestHeader("", "v"));
    EXPECT_FALSE(IsValidRequestHeader("Bad Name", "v"));
    EXPECT_FALSE(IsValidRequestHeader("X-Evil", "v\r\nInjected: 1"));
    EXPECT_FALSE(IsValidRequestHeader("X-Evil\r\nInjected", "1"));
    EXPECT_FALSE(IsValidRequestHeader("X-Nul", std::string("a\0b", 3)));
}
} // namespace
