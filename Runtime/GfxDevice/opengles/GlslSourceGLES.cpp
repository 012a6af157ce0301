/*
 * Cuts one GLSL text into trimmed stage texts, adds a float precision line to fragment text, and
 * matches vertex attribute names against a fixed table. These jobs do not depend on each other and
 * share no changing state; results go back as strings or into the caller's bindings and scan. The
 * attribute scan walks the table first and places the tangent last, because the tangent takes a
 * slot that the earlier steps left free.
 */
#include "Runtime/GfxDevice/opengles/GlslSourceGLES.h"

#include "Runtime/Shaders/GpuProgramSourceText.h"

namespace
{
// Carriage returns are not in this set, so trimming stops at one, while IsLeadingSpace does accept
// them.
bool IsTrimmed(char c) { return c == ' ' || c == '\n' || c == '\t'; }

bool IsLeadingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool Contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

// A marker that occurs at least twice.
bool OccursTwice(std::string_view text, std::string_view marker)
{
    // The second search starts one character after the first hit. A declaration plus one use is
    // enough to count as two.
    const size_t first = text.find(marker);
    return first != std::string_view::npos && text.find(marker, first + 1) != std::string_view::npos;
}

struct AttributeRow
{
    const char* legacyName;
    const char* crossName;
    // From slot 4 on the location is slot - 1, because the unused row takes slot 3 but no
    // location.
    int32_t location;      // -1: none
    ShaderChannel channel;
    int32_t slot;
};

// Texture coordinates 4-7 have no engine channel: they bind locations only.
const AttributeRow kAttributeRows[] = {
    {"_glesVertex", "in_POSITION0", 0, kShaderChannelVertex, 0},
    {"_glesColor", "in_COLOR0", 1, kShaderChannelColor, 1},
    {"_glesNormal", "in_NORMAL0", 2, kShaderChannelNormal, 2},
    {"_gles_unused__", "_gles_unused__", -1, kShaderChannelNone, 3},
    {"_glesMultiTexCoord0", "in_TEXCOORD0", 3, kShaderChannelTexCoord0, 4},
    {"_glesMultiTexCoord1", "in_TEXCOORD1", 4, kShaderChannelTexCoord1, 5},
    {"_glesMultiTexCoord2", "in_TEXCOORD2", 5, kShaderChannelTexCoord2, 6},
    {"_glesMultiTexCoord3", "in_TEXCOORD3", 6, kShaderChannelTexCoord3, 7},
    {"_glesMultiTexCoord4", "in_TEXCOORD4", 7, kShaderChannelNone, 8},
    {"_glesMultiTexCoord5", "in_TEXCOORD5", 8, kShaderChannelNone, 9},
    {"_glesMultiTexCoord6", "in_TEXCOORD6", 9, kShaderChannelNone, 10},
    {"_glesMultiTexCoord7", "in_TEXCOORD7", 10, kShaderChannelNone, 11},
};

// Tangents stay within the slots whose GL location is slot - 1.
constexpr int32_t kFirstTangentSlot = 6;
constexpr int32_t kLastTangentSlot = 11;

// The table can add at most 22 names (11 rows with a location, two names each), and the
// tessellation position and tangent one each, so 24 of the 32 places are needed. Just the pointer
// is kept, so names must be constants.
void AddBind(GlslAttributeScanGLES& scan, const char* name, int32_t location)
{
    if (scan.bindCount < GlslAttributeScanGLES::kMaxBinds)
        scan.binds[scan.bindCount++] = {name, location};
}
}

std::string_view TrimGlslTextGLES(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    // The result is a view into the caller's text and copies nothing; text made up wholly of
    // trimmed characters gives an empty view.
    return text.substr(begin, end - begin);
}

GlslStageTextsGLES SplitGlslStagesGLES(std::string_view text)
{
    // Each extraction works on what the previous one left.
    std::string afterVertex, afterFragment, afterGeometry, afterDomain, shared;
    // Each call writes the text without its section to the next string, so after HULL only the
    // shared declarations remain.
    std::string vertex = ExtractDefineBlock("VERTEX", text, &afterVertex);
    std::string fragment = ExtractDefineBlock("FRAGMENT", afterVertex, &afterFragment);
    std::string geometry = ExtractDefineBlock("GEOMETRY", afterFragment, &afterGeometry);
    std::string domain = ExtractDefineBlock("DOMAIN", afterGeometry, &afterDomain);
    std::string hull = ExtractDefineBlock("HULL", afterDomain, &shared);

    auto stage = [&shared](const std::string& own, bool always) {
        std::string joined;
        if (always || own.size() > 2)
        {
            joined.reserve(shared.size() + own.size());
            joined = shared;
        }
        joined += own;
        // The trimmed view points into the local string, so it is copied before that string goes
        // away.
        return std::string(TrimGlslTextGLES(joined));
    };
    GlslStageTextsGLES stages;
    stages.vertex = stage(vertex, true);
    stages.fragment = stage(fragment, true);
    stages.geometry = stage(geometry, false);
    stages.hull = stage(hull, false);
    stages.domain = stage(domain, false);
    return stages;
}

std::string AddFragmentPrecisionGLES(std::string_view text, bool highp)
{
    if (Contains(text, "precision highp float") || Contains(text, "precision mediump float"))
        return std::string(text);

    // The leading block: white space and whole "#" lines with their line end.
    size_t head = 0;
    for (;;)
    {
        // Also takes the line end that the directive loop below stops at, so directives and blank
        // lines can alternate. For "#version 100\nvoid main()" head ends at the 'v' of void, which
        // keeps #version ahead of the new line.
        while (head < text.size() && IsLeadingSpace(text[head]))
            ++head;
        if (head >= text.size() || text[head] != '#')
            break;
        while (head < text.size() && text[head] != '\n' && text[head] != '\r')
            ++head;
    }
    const char* line = highp ? "precision highp float;\n" : "precision mediump float;\n";
    std::string result;
    // The longer precision line has 25 characters, so 32 also covers the extra line feed.
    result.reserve(text.size() + 32);
    result.append(text.substr(0, head));
    // A directive line that ends the text has no line end of its own.
    if (head == text.size() && head > 0 && text[head - 1] != '\n' && text[head - 1] != '\r')
        result += '\n';
    result += line;
    result.append(text.substr(head));
    return result;
}

void ScanGlslAttributesGLES(std::string_view vertexText, int32_t maxVertexAttributes,
                            VertexChannelBindings& bindings, GlslAttributeScanGLES& scan)
{
    // The scan starts afresh, but bindings already made by the caller are kept and added to.
    scan = GlslAttributeScanGLES();
    for (const AttributeRow& row : kAttributeRows)
    {
        for (const char* name : {row.legacyName, row.crossName})
        {
            if (!Contains(vertexText, name))
                continue;
            // With a limit of 8, location 7 is the last that fits. The names bound before this one
            // stay in the scan.
            if (row.location >= maxVertexAttributes)
            {
                scan.tooManyAttributes = true;
                return;
            }
            if (row.location >= 0)
                AddBind(scan, name, row.location);
            if (row.channel != kShaderChannelNone)
                bindings.Bind(row.channel, row.slot);
        }
    }

    // The tessellation position takes slot 0 and location 0, the same as the ordinary vertex
    // position.
    if (OccursTwice(vertexText, "INTERNALTESSPOS"))
    {
        bindings.Bind(kShaderChannelVertex, 0);
        AddBind(scan, Contains(vertexText, "in_INTERNALTESSPOS0") ? "in_INTERNALTESSPOS0" : "_glesInternalTessPos",
                0);
    }

    if (OccursTwice(vertexText, "TANGENT"))
    {
        // If slots 6 and 7 hold texture coordinates 2 and 3, the tangent gets slot 8 and location
        // 7. If all six slots are taken it stays unbound and no flag is set.
        for (int32_t slot = kFirstTangentSlot; slot <= kLastTangentSlot; ++slot)
        {
            if (bindings.GetChannel(slot) != kShaderChannelNone)
                continue;
            if (slot - 1 >= maxVertexAttributes)
            {
                scan.tooManyAttributes = true;
                return;
            }
            bindings.Bind(kShaderChannelTangent, slot);
            AddBind(scan, Contains(vertexText, "in_TANGENT0") ? "in_TANGENT0" : "_glesTANGENT", slot - 1);
            break;
        }
    }
}
