#pragma once
// The font engine: one FreeType library for the process, started and ended
// with the Font class (its class start-up and clean-up), whose memory comes
// from the engine under label Font; the metrics of a font's faces; and the
// rendering of one character into 8-bit coverage with synthesized bold and
// italic. Which face answers a character is the face search's
// (FontFaceSearch.h); where the coverage goes is the atlas's (FontAtlas.cpp).
//
// Main thread.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/TextRendering/FaceCache.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_MemoryRec_* FT_Memory;
class Font;

void InitFontEngine();
void ShutdownFontEngine();
// After a font atlas changed: text built from the old atlas is dropped.
void RefreshTextAfterAtlasChange();
// Closes the cached faces of every live font, the last font first (engine
// clean-up, before objects are deleted: no face outlives the library). A
// font reopens its faces when it is awakened again.
void CleanupFontFaces();

// The process's FreeType library; null before start-up or when it failed.
FT_Library GetFreeTypeLibrary();

// FreeType on the engine's memory: the record is allocated under label
// Font from the template (its user data and three hooks). Returns
// FreeType's error code (0 on success).
int32_t InitFreeTypeWithEngineMemory(FT_Library& library, const struct FT_MemoryRec_& memoryTemplate);
int32_t DoneFreeTypeWithEngineMemory(FT_Library library);
// The template's three hooks.
void* FreeTypeAlloc(FT_Memory memory, long size);
void FreeTypeFree(FT_Memory memory, void* block);
void* FreeTypeRealloc(FT_Memory memory, long currentSize, long newSize, void* block);

// FreeType's style flags (italic bit 0, bold bit 1) as a font style.
int32_t FontStyleFromFreeTypeFlags(long styleFlags);

// Ascent and line spacing at the size, from the first name whose regular
// face the search finds; false (nothing changed) when none has one.
bool ComputeFaceMetrics(FaceCache& cache, const FontFamilyNames& names, int32_t fontSize,
                        const FallbackFontList& fallbackFonts, float& ascent, float& lineSpacing);
// The metrics of one face at a pixel size.
bool ComputeMetricsOfFace(FT_Face face, int32_t fontSize, float& ascent, float& lineSpacing);

// FreeType load flags of a font rendering mode (0-3); others log and
// render unhinted.
int32_t GetFreeTypeLoadFlags(int32_t renderingMode);

// One character of the font as 8-bit coverage rows: width, rows and pitch
// in pixels and bytes; vert {left, top, width, -height} and the advance in
// unscaled units. Size 0 is the font's own size; scale multiplies the
// resolution. Null for a character no face has, a failed load, or an empty
// glyph (a space: vert and advance are still set). The bytes stay valid
// until the next glyph is rendered.
// Where glyph rendering finds the built-in font, its last resort: the
// built-in resources' "Arial.ttf" unless a test installs another source
// (null restores it).
typedef Font* (*BuiltinFontSource)();
void SetBuiltinFontSource(BuiltinFontSource source);
// The built-in font as glyph rendering finds it (null when missing).
Font* GetBuiltinFont();

const uint8_t* RenderGlyphBitmap(Font& font, int32_t& width, int32_t& rows, int32_t& pitch, Rectf& vert,
                                 float& advance, int32_t character, int32_t size, float scale, int32_t style);
