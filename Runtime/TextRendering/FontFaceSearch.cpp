/*
 * Finds the FreeType face that can draw a character, trying a font's family names in order and
 * then a process-wide fallback list. FindFaceForCharacter goes through FindFaceWithCharacter to
 * LookupFace, which checks faces that are already open before OpenSystemFace turns the key into a
 * file and opens it into the font's cache. For a key the shared table does not know,
 * OpenSystemFace asks the matcher, scans the file it names and writes the outcome back, found or
 * missing. The tables are created on demand, but opening a face also needs the library that
 * InitFontEngine starts.
 */
#include "Runtime/TextRendering/FontFaceSearch.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <set>

#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontEngine.h"
#include "Runtime/Utilities/DeviceInfo.h"

namespace
{
// A std::map keeps its nodes in place, so the pointers and references handed out below survive
// later inserts. They end with DestroySystemFontTables.
typedef std::map<FontFaceKey, FontFileLocation, std::less<FontFaceKey>,
                 StlAllocator<std::pair<const FontFaceKey, FontFileLocation>, kMemFont>>
    SystemFontTable;
// Paths are entered before their file is scanned, so a file that fails to open is not scanned
// again either.
typedef std::set<std::string, std::less<std::string>, StlAllocator<std::string, kMemFont>> ScannedFontFiles;

SystemFontTable* s_SystemFonts = nullptr;
ScannedFontFiles* s_ScannedFiles = nullptr;
FontFamilyNames* s_FallbackNames = nullptr;
SystemFontMatcher s_Matcher = nullptr;

const char* const kFixedFallbackFamilies[] = {"Arial",          "Arial Unicode MS", "Microsoft Sans Serif",
                                              "Microsoft YaHei", "Gulim",            "Malgun Gothic",
                                              "MS Gothic"};

bool HasCharacter(FT_Face face, uint32_t character)
{
    // FreeType returns glyph index 0 for a character the face does not map. A null face counts as
    // lacking the character, so a failed lookup can be passed straight in.
    return face != nullptr && FT_Get_Char_Index(face, FT_ULong(character)) != 0;
}

// Removes the first occurrence of the word; true when there was one.
bool RemoveWord(FontFamilyName& name, const char* word)
{
    const size_t at = name.find(word);
    if (at == FontFamilyName::npos)
        return false;
    name.erase(at, std::char_traits<char>::length(word));
    return true;
}

int32_t StyleOfMatch(const SystemFontFile& match)
{
    return (match.bold ? kFontStyleBold : 0) | (match.italic ? kFontStyleItalic : 0);
}
}

// Entries already in the table stay: a new matcher is asked only about keys not yet recorded,
// until DestroySystemFontTables empties the table.
void SetSystemFontMatcher(SystemFontMatcher matcher)
{
    s_Matcher = matcher;
}

void CreateSystemFontTables()
{
    if (s_SystemFonts == nullptr)
        s_SystemFonts = TAVIX_NEW(SystemFontTable, kMemFont)();
    if (s_ScannedFiles == nullptr)
        s_ScannedFiles = TAVIX_NEW(ScannedFontFiles, kMemFont)();
}

void DestroySystemFontTables()
{
    if (s_SystemFonts != nullptr)
        TAVIX_DELETE(s_SystemFonts, kMemFont);
    if (s_ScannedFiles != nullptr)
        TAVIX_DELETE(s_ScannedFiles, kMemFont);
    // Nulled so that the next CreateSystemFontTables builds fresh tables instead of keeping freed
    // pointers.
    s_SystemFonts = nullptr;
    s_ScannedFiles = nullptr;
}

void CreateFallbackNameList()
{
    if (s_FallbackNames == nullptr)
        s_FallbackNames = TAVIX_NEW(FontFamilyNames, kMemFont)();
}

void DestroyFallbackNameList()
{
    if (s_FallbackNames != nullptr)
        TAVIX_DELETE(s_FallbackNames, kMemFont);
    s_FallbackNames = nullptr;
}

const FontFamilyNames& GetOSFallbackFontNames()
{
    CreateFallbackNameList();
    // An empty list means not built yet. LastResort is appended last, so the list is never empty
    // after this block and is filled once until DestroyFallbackNameList.
    if (s_FallbackNames->empty())
    {
        for (const char* family : kFixedFallbackFamilies)
            s_FallbackNames->push_back(FontFamilyName(family));
        if (const char* const* platform = TavixGetFallbackFontNames())
            for (; *platform != nullptr; ++platform)
                s_FallbackNames->push_back(FontFamilyName(*platform));
        s_FallbackNames->push_back(FontFamilyName("LastResort"));
    }
    return *s_FallbackNames;
}

const FontFileLocation* FindSystemFontEntry(const FontFaceKey& key)
{
    if (s_SystemFonts == nullptr)
        return nullptr;
    SystemFontTable::const_iterator found = s_SystemFonts->find(key);
    return found != s_SystemFonts->end() ? &found->second : nullptr;
}

void AddSystemFontEntry(const FontFaceKey& key, const FontFileLocation& location)
{
    CreateSystemFontTables();
    s_SystemFonts->emplace(key, location);
}

const FontFileLocation& RecordMissingFont(const FontFaceKey& key)
{
    CreateSystemFontTables();
    // operator[] creates the entry when absent, and the assignment clears the path when present.
    // The empty path is what OpenSystemFace reads as missing, so later lookups of the key skip the
    // matcher.
    FontFileLocation& location = (*s_SystemFonts)[key];
    location = FontFileLocation();
    return location;
}

// Called when the matcher answered with another family. If "Foo" regular is answered by "Bar"
// bold, the location of {Bar, bold} is copied to {Foo, regular}, and the next lookup of Foo is
// settled by the table. If the scan registered no {Bar, bold}, both keys are recorded as missing.
const FontFileLocation& RecordAliasFromMatch(const FontFaceKey& key, const SystemFontFile& match)
{
    CreateSystemFontTables();
    const FontFaceKey matchKey(match.familyName.c_str(), StyleOfMatch(match));
    SystemFontTable::const_iterator found = s_SystemFonts->find(matchKey);
    if (found != s_SystemFonts->end())
    {
        const FontFileLocation copy = found->second;
        FontFileLocation& location = (*s_SystemFonts)[key];
        location = copy;
        return location;
    }
    (*s_SystemFonts)[matchKey] = FontFileLocation();
    return RecordMissingFont(key);
}

// Opens the face only to read its description. On failure the outputs keep their values.
bool ReadFaceInfo(const std::string& path, int32_t faceIndex, std::string& family, std::string& styleName,
                  long& styleFlags, long& faceFlags, long& faceCount)
{
    FT_Library library = GetFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), FT_Long(faceIndex), &face) != 0)
        return false;
    faceCount = face->num_faces;
    // The names belong to the face, so they are copied into strings before FT_Done_Face releases
    // it.
    family = face->family_name != nullptr ? face->family_name : "";
    styleName = face->style_name != nullptr ? face->style_name : "";
    styleFlags = face->style_flags;
    faceFlags = face->face_flags;
    FT_Done_Face(face);
    return true;
}

void RegisterFontFileFaces(const std::string& path)
{
    // One is only enough to enter the loop; ReadFaceInfo replaces it with the file's own count.
    // For a collection of three faces, the limit becomes 3 after face 0 and indices 1 and 2
    // follow.
    long faceCount = 1;
    for (long i = 0; i < faceCount; ++i)
    {
        std::string family;
        std::string styleName;
        long styleFlags = 0;
        long faceFlags = 0;
        // The count is read from the file: a face that does not open ends
        // the scan instead of trying every index a damaged file names.
        if (!ReadFaceInfo(path, int32_t(i), family, styleName, styleFlags, faceFlags, faceCount))
            return;
        // A face without a family name cannot be keyed, and a bitmap-only face is not offered. The
        // loop goes on, since later faces of the file may still qualify.
        if (family.empty() || (faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
            continue;
        FontFileLocation location;
        location.path = path;
        location.faceIndex = int32_t(i);
        AddSystemFontEntry(FontFaceKey(family.c_str(), FontStyleFromFreeTypeFlags(styleFlags)), location);
    }
}

FT_Face OpenSystemFace(FaceCache& cache, const FontFaceKey& key)
{
    CreateSystemFontTables();
    const FontFileLocation* location = FindSystemFontEntry(key);
    FontFileLocation chosen;
    if (location != nullptr)
        chosen = *location;
    else
    {
        const SystemFontMatcher matcher = s_Matcher != nullptr ? s_Matcher : &FindSystemFontFile;
        const SystemFontFile match = matcher(key.family.c_str(), (key.style & kFontStyleBold) != 0,
                                             (key.style & kFontStyleItalic) != 0);
        // An exact, case-sensitive comparison. It decides whether the key should now be in the
        // table itself or needs an alias to the matched family.
        const bool sameFamily = key.family.compare(match.familyName.c_str()) == 0;
        if (match.path.empty())
            chosen = RecordMissingFont(key);
        else if (s_ScannedFiles->insert(match.path).second)
        {
            RegisterFontFileFaces(match.path);
            if (sameFamily)
            {
                // The file may hold the family without the wanted style. If {Arial, bold} is
                // matched to a file with only a regular face, the bold key is recorded as missing;
                // FindFaceWithCharacter then tries the regular key.
                const FontFileLocation* registered = FindSystemFontEntry(key);
                chosen = registered != nullptr ? *registered : RecordMissingFont(key);
            }
            else
                chosen = RecordAliasFromMatch(key, match);
        }
        else
            chosen = sameFamily ? RecordMissingFont(key) : RecordAliasFromMatch(key, match);
    }
    if (chosen.path.empty())
        return nullptr;
    // The reference points into the font's cache, so the opened face is owned there and closed by
    // FaceCache::Clear. A failed open leaves a null entry under the key.
    FT_Face& face = cache[key];
    FT_Library library = GetFreeTypeLibrary();
    if (library == nullptr || FT_New_Face(library, chosen.path.c_str(), FT_Long(chosen.faceIndex), &face) != 0)
        face = nullptr;
    return face;
}

FT_Face LookupFace(FaceCache& cache, const FontFaceKey& key, const FallbackFontList& fallbackFonts)
{
    if (const FT_Face* own = cache.Find(key))
        return *own;
    for (const PPtr<Font>& reference : fallbackFonts)
    {
        Font* fallback = reference;
        if (fallback == nullptr)
            continue;
        // Fallback fonts are only asked for faces they already hold; nothing is opened for them.
        // The face stays in the fallback's cache and is not copied into this one, so it has a
        // single owner.
        if (const FT_Face* opened = fallback->GetFaceCache().Find(key))
            return *opened;
    }
    return OpenSystemFace(cache, key);
}

FT_Face FindFaceWithCharacter(FaceCache& cache, const FontFaceKey& key, const FallbackFontList& fallbackFonts,
                              uint32_t character)
{
    FT_Face face = LookupFace(cache, key, fallbackFonts);
    if (HasCharacter(face, character))
        return face;
    // A styled face may cover fewer characters than the regular one. The regular face is then
    // returned and the renderer can synthesize the style.
    if (key.style != kFontStyleNormal)
    {
        face = LookupFace(cache, FontFaceKey(key.family, kFontStyleNormal), fallbackFonts);
        if (HasCharacter(face, character))
            return face;
    }
    return nullptr;
}

FT_Face FindFaceForCharacter(FaceCache& cache, const FontFamilyNames& names, const FallbackFontList& fallbackFonts,
                             int32_t style, uint32_t character, int32_t* askedStyle)
{
    if (askedStyle != nullptr)
        *askedStyle = style;
    for (const FontFamilyName& name : names)
    {
        if (FT_Face face = FindFaceWithCharacter(cache, FontFaceKey(name, style), fallbackFonts, character))
            return face;
        // The name is tried literally first, then with its style words taken out. "Arial Bold"
        // with the regular style becomes {Arial, bold}; if only the regular Arial has the
        // character, askedStyle still says bold.
        FontFaceKey rewritten(name, style);
        if (RemoveWord(rewritten.family, " Bold"))
            rewritten.style |= kFontStyleBold;
        if (RemoveWord(rewritten.family, " Italic"))
            rewritten.style |= kFontStyleItalic;
        if (FT_Face face = FindFaceWithCharacter(cache, rewritten, fallbackFonts, character))
        {
            if (askedStyle != nullptr)
                *askedStyle = rewritten.style;
            return face;
        }
    }
    // These names are searched with the caller's style and without rewriting, so askedStyle keeps
    // the value set at the top.
    for (const FontFamilyName& family : GetOSFallbackFontNames())
        if (FT_Face face = FindFaceWithCharacter(cache, FontFaceKey(family, style), fallbackFonts, character))
            return face;
    return nullptr;
}
