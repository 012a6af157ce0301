// The text work of GLSL programs: stage split, trimming, the ES 2.0
// precision line and the attribute scan (pure functions).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GlslSourceGLES.h"

// Each case checks all five stage texts, including those that must stay empty. The two line feeds
// between shared text and stage text are part of the expected values, so a different way of
// joining them fails here. In the hull case the section is a line feed and "h", two characters,
// and comes out as "h" without the shared "S".
TEST(GlslSourceGLES, StagesAreCutOutAndTheSharedTextStandsBeforeTheStagesThatGetIt)
{
    const struct
    {
        const char* text;
        // The initialisers below rely on the member order vertex, fragment, geometry, hull,
        // domain.
        GlslStageTextsGLES expected;
    } cases[] = {
        // Shared text before vertex and fragment; trimmed.
        {"uniform vec4 c;\n#ifdef VERTEX\nvoid v();\n#endif\n#ifdef FRAGMENT\nvoid f();\n#endif\n",
         {"uniform vec4 c;\n\nvoid v();", "uniform vec4 c;\n\nvoid f();", "", "", ""}},
        // A hull section of two characters gets no shared text; three do.
        {"S\n#ifdef HULL\nh#endif\n#ifdef DOMAIN\ndom\n#endif\n",
         {"S", "S", "", "h", "S\n\ndom"}},
        // No sections: everything is shared.
        {"  \tvoid main() {}\n\n", {"void main() {}", "void main() {}", "", "", ""}},
        // "#ifdef VERTEXLIGHT" opens no VERTEX section.
        {"#ifdef VERTEXLIGHT\nx\n#endif\n", {"#ifdef VERTEXLIGHT\nx\n#endif", "#ifdef VERTEXLIGHT\nx\n#endif", "", "", ""}},
        // Nested conditionals stay inside their section.
        {"#ifdef GEOMETRY\n#if A\ng\n#endif\n#endif\n", {"", "", "#if A\ng\n#endif", "", ""}},
        // A section without its #endif ends the cutting.
        {"#ifdef VERTEX\nv\n", {"#ifdef VERTEX\nv", "#ifdef VERTEX\nv", "", "", ""}},
    };
    for (const auto& c : cases)
    {
        const GlslStageTextsGLES stages = SplitGlslStagesGLES(c.text);
        // The source text is printed with each mismatch, because the loop itself does not say
        // which case failed.
        EXPECT_EQ(stages.vertex, c.expected.vertex) << c.text;
        EXPECT_EQ(stages.fragment, c.expected.fragment) << c.text;
        EXPECT_EQ(stages.geometry, c.expected.geometry) << c.text;
        EXPECT_EQ(stages.hull, c.expected.hull) << c.text;
        EXPECT_EQ(stages.domain, c.expected.domain) << c.text;
    }
}

TEST(GlslSourceGLES, TrimmingRemovesSpacesLineFeedsAndTabsOnly)
{
    EXPECT_EQ(TrimGlslTextGLES(" \n\tx y\t\n "), "x y");
    // A carriage return is not trimmed, so text with CR LF line ends can keep a "\r" at its edge.
    EXPECT_EQ(TrimGlslTextGLES("\rx\r"), "\rx\r");
    EXPECT_EQ(TrimGlslTextGLES(" \n\t"), "");
    EXPECT_EQ(TrimGlslTextGLES(""), "");
}

// The line goes in front of the first text that is neither blank nor a directive. In the second
// case that is after the empty line following "#version 100\r\n", so the white space before it
// stays as it was.
TEST(GlslSourceGLES, ThePrecisionLineGoesAfterTheLeadingDirectivesUnlessOneIsThere)
{
    const struct
    {
        const char* text;
        // Picks highp or mediump for an added line. Text that has a precision line keeps it even
        // when the flag asks for the other one.
        bool highp;
        const char* expected;
    } cases[] = {
        {"#version 100\n#define A 1\nvoid main() {}", false,
         "#version 100\n#define A 1\nprecision mediump float;\nvoid main() {}"},
        {"\n  #version 100\r\n\nvoid main() {}", true, "\n  #version 100\r\n\nprecision highp float;\nvoid main() {}"},
        {"void main() {}", true, "precision highp float;\nvoid main() {}"},
        {"precision mediump float;\nvoid main() {}", true, "precision mediump float;\nvoid main() {}"},
        {"#version 100\nprecision highp float;\n", false, "#version 100\nprecision highp float;\n"},
        // A directive that ends the text gets its line end.
        {"#version 100", false, "#version 100\nprecision mediump float;\n"},
        {"", false, "precision mediump float;\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddFragmentPrecisionGLES(c.text, c.highp), c.expected) << c.text;
}

namespace
{
// Writes each bind as name@location in scan order, so one vector comparison checks names,
// locations, order and count. It stops at bindCount and ignores entries beyond it.
std::vector<std::string> Binds(const GlslAttributeScanGLES& scan)
{
    std::vector<std::string> result;
    for (int32_t i = 0; i < scan.bindCount; ++i)
        result.push_back(std::string(scan.binds[i].name) + "@" + std::to_string(scan.binds[i].location));
    return result;
}
}

// Locations and channel slots are different numbers: _glesNormal has location 2 and slot 2, but
// in_TEXCOORD1 has location 4 and slot 5. The last word of the text resembles an attribute name
// and must bind nothing.
TEST(GlslSourceGLES, AttributeNamesBindTheirLocationsAndChannels)
{
    VertexChannelBindings bindings;
    GlslAttributeScanGLES scan;
    ScanGlslAttributesGLES("in_POSITION0 _glesNormal in_TEXCOORD1 _glesMultiTexCoord5 _gles_unused__", 16, bindings,
                           scan);
    EXPECT_FALSE(scan.tooManyAttributes);
    EXPECT_EQ(Binds(scan), (std::vector<std::string>{"in_POSITION0@0", "_glesNormal@2", "in_TEXCOORD1@4",
                                                     "_glesMultiTexCoord5@8"}));
    EXPECT_EQ(bindings.GetChannel(0), kShaderChannelVertex);
    EXPECT_EQ(bindings.GetChannel(2), kShaderChannelNormal);
    EXPECT_EQ(bindings.GetChannel(5), kShaderChannelTexCoord1);
    EXPECT_EQ(bindings.GetChannel(9), kShaderChannelNone) << "texture coordinates 4-7 have no channel";
    EXPECT_EQ(bindings.GetChannel(3), kShaderChannelNone);
}

// With a limit of 6, _glesMultiTexCoord2 still fits at location 5, while _glesMultiTexCoord3 would
// need 6 and ends the scan. Binds made before that point are kept.
TEST(GlslSourceGLES, ALocationAtTheAttributeLimitStopsTheScan)
{
    VertexChannelBindings bindings;
    GlslAttributeScanGLES scan;
    ScanGlslAttributesGLES("_glesVertex _glesMultiTexCoord2 _glesMultiTexCoord3 TANGENT TANGENT", 6, bindings, scan);
    EXPECT_TRUE(scan.tooManyAttributes);
    EXPECT_EQ(Binds(scan), (std::vector<std::string>{"_glesVertex@0", "_glesMultiTexCoord2@5"}));
    EXPECT_EQ(bindings.GetChannel(11), kShaderChannelNone) << "no special attribute after the limit";
}

// A tangent needs its name twice in the text, as the first case shows. Its location is the slot
// minus one, so slot 6 gives location 5. In the third case in_TEXCOORD2 takes slot 6 although it
// stands last, which moves the tangent to slot 7.
TEST(GlslSourceGLES, TangentTakesTheFirstFreeSlotFromSixUpToEleven)
{
    const struct
    {
        const char* text;
        int32_t boundBefore;      // slots 6 up to this one are bound before the scan
        int32_t slot;             // -1: no tangent
        // Null where nothing is bound. The bare word TANGENT is bound under the name _glesTANGENT.
        const char* name;
    } cases[] = {
        {"TANGENT", 0, -1, nullptr},
        {"_glesTANGENT = _glesTANGENT", 0, 6, "_glesTANGENT@5"},
        {"in_TANGENT0 in_TANGENT0 in_TEXCOORD2", 0, 7, "in_TANGENT0@6"},
        {"TANGENT TANGENT", 10, 11, "_glesTANGENT@10"},
        // Slots 6-11 all bound: none above 11, whose locations follow another rule.
        {"TANGENT TANGENT", 11, -1, nullptr},
    };
    for (const auto& c : cases)
    {
        VertexChannelBindings bindings;
        // Fills slots 6 to boundBefore inclusive; with 0 the loop does not run.
        for (int32_t slot = 6; slot <= c.boundBefore; ++slot)
            bindings.Bind(kShaderChannelColor, slot);
        GlslAttributeScanGLES scan;
        ScanGlslAttributesGLES(c.text, 16, bindings, scan);
        int32_t tangentSlot = -1;
        // Looks through every slot, so a tangent placed outside 6 to 11 would show up too.
        for (int32_t slot = 0; slot < VertexChannelBindings::kInputSlotCount; ++slot)
            if (bindings.GetChannel(slot) == kShaderChannelTangent)
                tangentSlot = slot;
        EXPECT_EQ(tangentSlot, c.slot) << c.text;
        if (c.name != nullptr)
        {
            // The tangent is expected as the last bind, after the ordinary attributes.
            EXPECT_EQ(Binds(scan).back(), c.name) << c.text;
        }
    }
}

TEST(GlslSourceGLES, TessellationPositionBindsThePositionChannelWhenNamedTwice)
{
    VertexChannelBindings bindings;
    GlslAttributeScanGLES scan;
    ScanGlslAttributesGLES("in vec4 in_INTERNALTESSPOS0; x = in_INTERNALTESSPOS0;", 16, bindings, scan);
    EXPECT_EQ(bindings.GetChannel(0), kShaderChannelVertex);
    EXPECT_EQ(Binds(scan), (std::vector<std::string>{"in_INTERNALTESSPOS0@0"}));

    // Clears the channels of the first scan. The scan record is reused as it is, and the single
    // expected bind shows that a new scan starts its list again.
    bindings.Reset();
    ScanGlslAttributesGLES("INTERNALTESSPOS INTERNALTESSPOS", 16, bindings, scan);
    EXPECT_EQ(Binds(scan), (std::vector<std::string>{"_glesInternalTessPos@0"}));
}
