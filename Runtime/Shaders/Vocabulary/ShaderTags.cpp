/*
 * Turns tag texts into small integers through one process-wide table, and reads render queue and
 * light-mode texts through constant tables. Lookups reach the tag table through GetTagTable, which
 * builds it on first use, so they need no set-up call. A pass's light mode takes the longest path:
 * tag map to value ID, ID to text, text to row number in the light-mode table. Destroying the tag
 * table ends the life of the name pointers handed out from it.
 */
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The position is the ID: CreateShaderTagTable interns these in order into an empty table, so the
// rows must follow ShaderTagIDs, and two texts equal but for case would shift the later IDs down
// by one.
const char* const kFixedTags[Tessary::kFixedShaderTagCount] = {
    "LIGHTMODE", "SHADOWCASTER", "SHADOWCOLLECTOR", "Vertex", "VertexLM", "VertexLMRGBM",
    "true", "QUEUE", "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT",
};

struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a.c_str(), b.c_str()) < 0; }
};

// Texts compare without regard to ASCII case, so each ID has one entry;
// byID gives it back for the name lookup.
struct TagTable
{
    std::map<std::string, int32_t, CaseInsensitiveLess, StlAllocator<std::pair<const std::string, int32_t>, kMemShader>> ids;
    // Points at the keys inside the map's nodes, which std::map does not move on insertion, so a
    // pointer holds as long as its entry does.
    std::vector<const std::string*, StlAllocator<const std::string*, kMemShader>> byID;
};
TagTable* s_Tags;

TagTable& GetTagTable()
{
    CreateShaderTagTable();
    return *s_Tags;
}

struct QueueName
{
    const char* name;
    int32_t base;
};
const QueueName kQueues[] = {
    {"BACKGROUND", kBackgroundRenderQueue}, {"GEOMETRY", kGeometryRenderQueue},
    {"ALPHATEST", kAlphaTestRenderQueue},   {"TRANSPARENT", kTransparentRenderQueue},
    {"OVERLAY", kOverlayRenderQueue},
};

struct LightModeName
{
    const char* name;
    ShaderRenderingPath path;
};
// The row number is the ShaderLightMode value: FindShaderLightMode returns it and
// GetLightModeRenderingPath indexes with it, so a new mode needs its row at the matching place.
const LightModeName kLightModes[kLightModeCount] = {
    {"ALWAYS", kShaderPathNone},          {"VERTEX", kShaderPathVertexLit},
    {"VERTEXLM", kShaderPathVertexLitLightmaps}, {"VERTEXLMRGBM", kShaderPathVertexLitLightmaps},
    {"FORWARDBASE", kShaderPathForward},  {"FORWARDADD", kShaderPathForward},
    {"PREPASSBASE", kShaderPathPrePass},  {"PREPASSFINAL", kShaderPathPrePass},
    {"SHADOWCASTER", kShaderPathNone},    {"SHADOWCOLLECTOR", kShaderPathNone},
    {"DEFERRED", kShaderPathDeferred},    {"META", kShaderPathNone},
};

std::string ToUpperASCII(const char* text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return upper;
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A signed decimal integer as the C library's base-10 conversion reads it
// (leading blanks, optional sign, digits). False when no digit follows;
// overflow sets tooLarge.
bool ReadOffset(const char* text, int64_t& value, bool& tooLarge)
{
    while (IsCSpace(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    int64_t magnitude = 0;
    tooLarge = false;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        magnitude = magnitude * 10 + (*text - '0');
        // Capping at 2^32 bounds the next step to ten times that plus nine, so a digit run of any
        // length stays within 64 bits.
        if (magnitude > (int64_t(1) << 32))
        {
            tooLarge = true;
            magnitude = int64_t(1) << 32;
        }
    }
    value = negative ? -magnitude : magnitude;
    return true;
}
}

namespace Tessary
{
int32_t GetShaderTagID(const char* text)
{
    TagTable& table = GetTagTable();
    std::string key(text != nullptr ? text : "");
    // The spelling interned first is the one kept: "TRUE" finds the start-up entry "true", gets ID
    // 6, and its name reads back as "true".
    const auto found = table.ids.find(key);
    if (found != table.ids.end())
        return found->second;
    const int32_t id = static_cast<int32_t>(table.byID.size());
    const auto inserted = table.ids.emplace(std::move(key), id).first;
    table.byID.push_back(&inserted->first);
    return id;
}

const char* GetShaderTagName(int32_t id)
{
    const TagTable& table = GetTagTable();
    if (id < 0 || static_cast<size_t>(id) >= table.byID.size())
        return "<unknown tag>";
    return table.byID[id]->c_str();
}

int32_t FindShaderTag(const ShaderTagMap& tags, int32_t tagID)
{
    const auto found = tags.find(tagID);
    return found != tags.end() ? found->second : -1;
}

int32_t FindShaderTag(const ShaderTagMap* subShaderTags, int32_t subShaderCount, int32_t activeSubShader,
                      int32_t tagID, bool activeOnly)
{
    if (activeOnly)
    {
        if (activeSubShader < 0 || activeSubShader >= subShaderCount)
            return -1;
        return FindShaderTag(subShaderTags[activeSubShader], tagID);
    }
    for (int32_t i = 0; i < subShaderCount; ++i)
    {
        const int32_t value = FindShaderTag(subShaderTags[i], tagID);
        if (value != -1)
            return value;
    }
    return -1;
}
}

void CreateShaderTagTable()
{
    if (s_Tags != nullptr)
        return;
    // The pointer is set before the loop because GetShaderTagID calls back into this function; the
    // nested call then finds a table and returns at once instead of recursing without end.
    s_Tags = TAVIX_NEW(TagTable, kMemShader)();
    for (const char* text : kFixedTags)
        Tessary::GetShaderTagID(text);
}

void DestroyShaderTagTable()
{
    TAVIX_DELETE(s_Tags, kMemShader);
    // Null lets the next lookup build a new table. Texts beyond the fixed ones may then get other
    // IDs, so IDs must not be kept across this call.
    s_Tags = nullptr;
}

bool ParseShaderQueue(const char* text, int32_t& queue)
{
    if (text == nullptr)
        return false;
    const std::string upper = ToUpperASCII(text);
    for (const QueueName& row : kQueues)
    {
        const size_t length = std::strlen(row.name);
        if (upper.compare(0, length, row.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = row.base;
            return true;
        }
        int64_t offset = 0;
        bool tooLarge = false;
        // "AlphaTest-50" leaves "-50" after nine letters and gives 2450 - 50 = 2400. "GeometryX"
        // has no digit here, matches no other row and ends in false.
        if (!ReadOffset(upper.c_str() + length, offset, tooLarge))
            continue;
        // Summed in 64 bits, so the range test sees the true value: "Geometry+2147483647" comes to
        // 2147485647 and is refused.
        const int64_t value = row.base + offset;
        if (tooLarge || value < INT32_MIN || value > INT32_MAX)
            return false;
        queue = static_cast<int32_t>(value);
        return true;
    }
    return false;
}

bool ReadShaderQueueTag(const char* text, int32_t& queue)
{
    if (ParseShaderQueue(text, queue))
        return true;
    ErrorString(std::string("Undefined Queue: '") + (text != nullptr ? text : "") + "'");
    return false;
}

ShaderRenderingPath GetLightModeRenderingPath(int32_t lightMode)
{
    if (lightMode < 0 || lightMode >= kLightModeCount)
        return kShaderPathNone;
    return kLightModes[lightMode].path;
}

int32_t FindShaderLightMode(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int32_t mode = 0; mode < kLightModeCount; ++mode)
        if (StrICmp(name, kLightModes[mode].name) == 0)
            return mode;
    return -1;
}

void ComputePassLightMode(const Tessary::ShaderTagMap& tags, int32_t& lightMode, bool& softVegetation)
{
    lightMode = kLightModeAlways;
    const int32_t value = Tessary::FindShaderTag(tags, Tessary::kLightModeTagID);
    if (value != -1)
    {
        const char* name = Tessary::GetShaderTagName(value);
        const int32_t mode = FindShaderLightMode(name);
        if (mode >= 0)
            lightMode = mode;
        else
            ErrorString(std::string("Invalid lightMode: ") + name);
    }
    const int32_t options = Tessary::FindShaderTag(tags, Tessary::kRequireOptionsTagID);
    // The name has whatever spelling was interned first, hence the upper-casing before the search.
    softVegetation =
        options != -1 && ToUpperASCII(Tessary::GetShaderTagName(options)).find("SOFTVEGETATION") != std::string::npos;
}
