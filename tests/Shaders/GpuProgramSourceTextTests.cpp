/*
 * Checks two text helpers for GLSL sources: one cuts the "#ifdef NAME" sections out of a combined
 * source and can return the remaining text, the other tells whether a uniform name denotes an
 * array. Both are pure string functions, so the tests are tables of inputs and exact results.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/GpuProgramSourceText.h"

namespace
{
// "VERTEXLIGHT" starts with "VERTEX" and must not match it. VERTEX has two sections, the first
// with a nested conditional, and "tail" has no final line break.
const char* const kSource =
    "#version 100\n"
    "#ifdef VERTEXLIGHT\nlit\n#endif\n"
    "#ifdef VERTEX\nattribute vec4 p;\n#if defined(FOG)\nvarying float f;\n#endif\nvoid main(){}\n#endif\n"
    "#ifdef FRAGMENT\nvoid main(){}\n#endif\n"
    "#ifdef VERTEX\nvoid helper(){}\n#endif\n"
    "tail";

TEST(GpuProgramSourceText, SectionsKeepNestedConditionalsAndTheRestLosesThem)
{
    std::string rest;
    EXPECT_EQ(ExtractDefineBlock("VERTEX", kSource, &rest),
              "\nattribute vec4 p;\n#if defined(FOG)\nvarying float f;\n#endif\nvoid main(){}\n"
              "\nvoid helper(){}\n");
    EXPECT_EQ(rest, "#version 100\n#ifdef VERTEXLIGHT\nlit\n#endif\n#ifdef FRAGMENT\nvoid main(){}\n#endif\ntail");

    // The remaining text is optional, so null is accepted.
    EXPECT_EQ(ExtractDefineBlock("FRAGMENT", kSource, nullptr), "\nvoid main(){}\n");
    EXPECT_EQ(ExtractDefineBlock("VERTEXLIGHT", kSource, nullptr), "\nlit\n");

    // A section opening right after an "#endif" (where the rest skips one
    // character) adds nothing twice.
    EXPECT_EQ(ExtractDefineBlock("VERTEX", "#ifdef VERTEX\na\n#endif#ifdef VERTEX\nb\n#endif", &rest), "\na\n\nb\n");
    EXPECT_EQ(rest, "");
}

TEST(GpuProgramSourceText, NothingExtractedLeavesTheWholeSource)
{
    struct Case
    {
        const char* define;
        std::string source;
    };
    const Case cases[] = {
        {"HULL", kSource},
        {"VERTEX", "#ifdef VERTEX\nno end"},           // no "#endif": extraction stops
        {"VERTEX", "#ifdef VERTEX\n#if A\n#endif\n"},  // the nested "#endif" closes only "#if A"
        {"VERTEX", "x #ifdef VERTEX"},                 // the marker ends the text
    };
    for (const Case& c : cases)
    {
        // Old content has to be replaced by the whole source even when nothing is extracted.
        std::string rest = "stale";
        EXPECT_EQ(ExtractDefineBlock(c.define, c.source, &rest), "") << c.source;
        EXPECT_EQ(rest, c.source);
    }
}

TEST(GpuProgramSourceText, ArrayUniformNames)
{
    struct Case
    {
        const char* name;
        int32_t arraySize;
        bool isArray, zeroIndex;
    };
    // "[0]" has no name before the bracket and so is no array, while a size above 1 makes an array
    // without any suffix.
    const Case cases[] = {
        {"_Lights[0]", 1, true, true}, {"a[0]", 1, true, true}, {"[0]", 1, false, false},
        {"_Lights", 4, true, false},   {"_Color", 1, false, false}, {"_M[1]", 1, false, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so the test fails if the function leaves
        // it unwritten.
        bool zeroIndex = !c.zeroIndex;
        EXPECT_EQ(IsArrayUniformName(c.name, static_cast<int32_t>(std::char_traits<char>::length(c.name)),
                                     c.arraySize, &zeroIndex),
                  c.isArray)
            << c.name;
        EXPECT_EQ(zeroIndex, c.zeroIndex) << c.name;
    }
}
}
