/*
 * Asks fontconfig for the closest face to a family, weight and slant, accepts it only if it really
 * belongs to that family, and copies its names, path and actual style into the record. The strings
 * are copies, so the record outlives both patterns, which are destroyed here.
 */
#include "Runtime/TextRendering/SystemFontFile.h"

#include <fontconfig/fontconfig.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
const size_t kMaxFontPath = 256;

std::string StringOf(FcPattern* pattern, const char* object)
{
    // The returned pointer belongs to the pattern, so it is copied at once. A missing property
    // gives an empty string.
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value != nullptr
               ? std::string(reinterpret_cast<const char*>(value))
               : std::string();
}

// fontconfig always answers with some font: the family must be one of the
// match's own.
bool HasFamily(FcPattern* match, const char* family)
{
    // A face can carry several family names, for instance one per language, so each index is
    // tried, ignoring case.
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    {
        if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family)) == 0)
            return true;
    }
    return false;
}
}

SystemFontFile FindSystemFontFile(const char* family, bool bold, bool italic)
{
    SystemFontFile record;
    if (family == nullptr || family[0] == '\0')
        return record;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return record;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions have to run before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return record;
    if (HasFamily(match, family))
    {
        record.familyName = StringOf(match, FC_FAMILY);
        record.postScriptName = StringOf(match, FC_POSTSCRIPT_NAME);
        record.styleName = StringOf(match, FC_STYLE);
        const std::string file = StringOf(match, FC_FILE);
        char resolved[PATH_MAX];
        // A file that is missing, cannot be resolved or has too long a path leaves only path
        // empty; the names are still filled in.
        if (!file.empty() && realpath(file.c_str(), resolved) != nullptr && std::strlen(resolved) <= kMaxFontPath)
            record.path = resolved;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // Describes the face found, not the one requested: asking for bold in a family with only a
        // regular face gives false. Oblique counts as italic.
        record.bold = weight >= FC_WEIGHT_BOLD;
        record.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return record;
}
