/*
 * Maps shader keyword names to small fixed indices and converts between space-separated keyword
 * text and 128-bit masks. The public lookups reach the table through GetRegistry, which builds it
 * on first use, and new names enter only through Register, which also seeds the built-ins. One
 * file-level pointer holds all the state; after Destroy clears it, the next lookup starts again
 * with the built-ins alone, so masks made earlier no longer match the names registered later.
 */
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <string_view>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// A name's position here becomes its index, because Create registers the array in order into an
// empty map. It must therefore match BuiltinShaderKeyword entry by entry: "FOG_LINEAR" is element
// 20 and kKeywordFogLinear is 20. A duplicate would register once and shift all names after it
// down by one.
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE",
    "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "SHADOWS_SINGLE_CASCADE", "LIGHTMAP_OFF", "LIGHTMAP_ON",
    "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR", "FOG_EXP", "FOG_EXP2", "_EMISSION", "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON", "ENABLE_LOD_FADE", "TAVIX_HDR_ON", "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
};

// Byte-wise order (char_traits<char> compares as unsigned char, as strcmp
// does); transparent so a piece of a longer text is looked up uncopied.
struct NameLess
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};

// The map owns the names; byIndex[i] is the name of index i (or null).
struct Registry
{
    std::map<const char*, int32_t, NameLess, StlAllocator<std::pair<const char* const, int32_t>, kMemShader>> names;
    const char* byIndex[kMaxShaderKeywords] = {};
};
Registry* s_Registry;

Registry& GetRegistry()
{
    ShaderKeywordRegistry::Create();
    return *s_Registry;
}

int32_t Register(Registry& registry, std::string_view name)
{
    const auto found = registry.names.find(name);
    if (found != registry.names.end())
        return found->second;

    // The size before insertion is the next free index. Names are never removed singly, so indices
    // stay dense: after the 31 built-ins the next new name gets 31, and 127 is the last one handed
    // out.
    const int32_t count = static_cast<int32_t>(registry.names.size());
    if (count < kMaxShaderKeywords)
    {
        // The view may point into the middle of a longer text, so the copy adds its own
        // terminator. The map key and byIndex share this one allocation.
        char* copy = static_cast<char*>(TAVIX_MALLOC(kMemShader, name.size() + 1));
        std::memcpy(copy, name.data(), name.size());
        copy[name.size()] = '\0';
        registry.names.emplace(copy, count);
        registry.byIndex[count] = copy;
        return count;
    }

    std::string message = FormatString(
        "Maximum number (%i) of shader keywords exceeded, keyword %.*s will be ignored.\n"
        "You will have to delete some shaders or make them use less keywords.\nKeywords used in project now:",
        int32_t(kMaxShaderKeywords), static_cast<int>(name.size()), name.data());
    for (const auto& entry : registry.names)
    {
        message += ' ';
        message += entry.first;
    }
    LogMessageOnce(message, kLogScriptingError, 0);
    // The last index: a variant selection with it never matches a program
    // that needs the ignored keyword, as the user is told.
    return kMaxShaderKeywords - 1;
}
}

void ShaderKeywordRegistry::Create()
{
    if (s_Registry != nullptr)
        return;
    s_Registry = TAVIX_NEW(Registry, kMemShader)();
    for (const char* keyword : kBuiltinKeywords)
        Register(*s_Registry, keyword);
}

void ShaderKeywordRegistry::Destroy()
{
    if (s_Registry == nullptr)
        return;
    // The keys are the only owners of the name copies, so they are freed before the map goes. From
    // here on the map may only be destroyed, not searched.
    for (const auto& entry : s_Registry->names)
        TAVIX_FREE(kMemShader, const_cast<char*>(entry.first));
    TAVIX_DELETE(s_Registry, kMemShader);
    s_Registry = nullptr;
}

bool ShaderKeywordRegistry::Exists() { return s_Registry != nullptr; }

int32_t GetOrCreateShaderKeyword(const char* name)
{
    // A null name is treated as the empty name, which is registered like any other.
    return Register(GetRegistry(), name != nullptr ? std::string_view(name) : std::string_view());
}

const char* GetShaderKeywordName(int32_t index)
{
    // Checked before GetRegistry, so an index out of range neither reads past byIndex nor creates
    // the registry.
    if (index < 0 || index >= kMaxShaderKeywords)
        return "";
    const char* name = GetRegistry().byIndex[index];
    return name != nullptr ? name : "";
}

int32_t GetShaderKeywordCount() { return static_cast<int32_t>(GetRegistry().names.size()); }

int32_t ShaderKeywordSet::Count() const { return std::popcount(m_Bits[0]) + std::popcount(m_Bits[1]); }

ShaderKeywordSet ShaderKeywordSet::FromString(const char* text)
{
    ShaderKeywordSet set;
    if (text == nullptr)
        return set;
    Registry& registry = GetRegistry();
    std::string_view rest(text);
    while (!rest.empty())
    {
        // Without a further space find returns npos, which min turns into the rest's length. For
        // "SPOT  POINT" the pieces are "SPOT", an empty one that is skipped, and "POINT"; the
        // second min below keeps the last step from removing more than is left.
        const size_t end = std::min(rest.find(' '), rest.size());
        if (end > 0)
            set.Enable(Register(registry, rest.substr(0, end)));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return set;
}

std::vector<std::string> ShaderKeywordSet::ToNames() const
{
    std::vector<std::string> names;
    names.reserve(Count());
    for (int32_t i = 0; i < kMaxShaderKeywords; ++i)
        if (IsEnabled(i))
            names.emplace_back(GetShaderKeywordName(i));
    // Sorting makes the result independent of registration order: bits 0 and 20 give "FOG_LINEAR",
    // "SPOT".
    std::sort(names.begin(), names.end());
    return names;
}

std::string ShaderKeywordSet::ToString() const
{
    const std::vector<std::string> names = ToNames();
    // One separator fewer than names. The empty case is split off because size() - 1 would wrap
    // around. "FOG_LINEAR" and "SPOT" need 1 + 10 + 4 = 15 bytes.
    size_t length = names.empty() ? 0 : names.size() - 1;
    for (const std::string& name : names)
        length += name.size();
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            text += ' ';
        text += names[i];
    }
    return text;
}
