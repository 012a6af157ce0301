#pragma once
// Which FreeType face answers a character of a dynamic font: the font's own
// faces, faces its fallback fonts already opened, then faces opened from
// installed font files. Installed files are found through the system font
// matcher and remembered process-wide in a table {family, style} -> {file,
// face index}: each file is scanned once, each key asks the matcher at most
// once, and a family that is missing stays recorded as missing. A fixed list
// of common families (GetOSFallbackFontNames) ends every search.
//
// Main thread; the process-wide table, file set and name list are not locked.

#include <cstdint>
#include <string>

#include "Runtime/TextRendering/FaceCache.h"
#include "Runtime/TextRendering/SystemFontFile.h"

struct FontFileLocation
{
    std::string path; // empty: the family and style are known to be missing
    int32_t faceIndex = 0;
};

// `askedStyle`, when given, receives the style the answering face was
// searched for: a name's " Bold" and " Italic" add to it, and the renderer
// synthesizes what that style asks and the face lacks.
FT_Face FindFaceForCharacter(FaceCache& cache, const FontFamilyNames& names, const FallbackFontList& fallbackFonts,
                             int32_t style, uint32_t character, int32_t* askedStyle = nullptr);
FT_Face FindFaceWithCharacter(FaceCache& cache, const FontFaceKey& key, const FallbackFontList& fallbackFonts,
                              uint32_t character);
FT_Face LookupFace(FaceCache& cache, const FontFaceKey& key, const FallbackFontList& fallbackFonts);
FT_Face OpenSystemFace(FaceCache& cache, const FontFaceKey& key);

// Registers every scalable face of a file in the system table. Stops at the
// first face that does not open: the face count is the file's word.
void RegisterFontFileFaces(const std::string& path);
bool ReadFaceInfo(const std::string& path, int32_t faceIndex, std::string& family, std::string& styleName,
                  long& styleFlags, long& faceFlags, long& faceCount);
// Inserts only when the key is absent: the first file registered wins.
void AddSystemFontEntry(const FontFaceKey& key, const FontFileLocation& location);
const FontFileLocation& RecordMissingFont(const FontFaceKey& key);
const FontFileLocation& RecordAliasFromMatch(const FontFaceKey& key, const SystemFontFile& match);
// The table's location of a key, or null.
const FontFileLocation* FindSystemFontEntry(const FontFaceKey& key);

// "Arial" and six more common families, the platform's fallback families,
// then "LastResort"; built on first use.
const FontFamilyNames& GetOSFallbackFontNames();

void CreateSystemFontTables();
void DestroySystemFontTables();
void CreateFallbackNameList();
void DestroyFallbackNameList();

// The system font matcher (fontconfig's FindSystemFontFile unless a test
// installs another; null restores it).
typedef SystemFontFile (*SystemFontMatcher)(const char* family, bool bold, bool italic);
void SetSystemFontMatcher(SystemFontMatcher matcher);
