#include "Runtime/TextRendering/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/TextRendering/FontFaceSearch.h"

namespace
{
FT_Library s_Library = nullptr;
bool s_LibraryStarted = false;
uint32_t s_LibraryGeneration = 0;
uint32_t s_LibraryStarts = 0;
// The target of bitmap conversions, reused for every glyph that is not
// 8-bit grey already.
FT_Bitmap s_ConvertedBitmap;
bool s_ConvertedBitmapInitialized = false;

// Glyphs larger than the largest atlas can never be placed: rendering them
// would only cost memory and time.
const float kMaxRenderPixelSize = 4096.0f;

// The memory record of each library InitFreeTypeWithEngineMemory made
// (FreeType keeps its own pointer where callers cannot read it). A process
// runs one library; tests start a few more beside it.
struct LibraryMemory
{
    FT_Library library;
    FT_Memory memory;
};
LibraryMemory s_LibraryMemory[8] = {};

LibraryMemory* FindLibraryMemory(FT_Library library)
{
    for (LibraryMemory& entry : s_LibraryMemory)
        if (entry.library == library)
            return &entry;
    return nullptr;
}

const FT_MemoryRec_ kEngineMemoryTemplate = {nullptr, &FreeTypeAlloc, &FreeTypeFree, &FreeTypeRealloc};
}

void* FreeTypeAlloc(FT_Memory, long size)
{
    return TAVIX_MALLOC(kMemFont, size_t(size));
}

void FreeTypeFree(FT_Memory, void* block)
{
    TAVIX_FREE(kMemFont, block);
}

void* FreeTypeRealloc(FT_Memory, long, long newSize, void* block)
{
    return TAVIX_REALLOC(kMemFont, block, size_t(newSize));
}

int32_t InitFreeTypeWithEngineMemory(FT_Library& library, const FT_MemoryRec_& memoryTemplate)
{
    LibraryMemory* slot = FindLibraryMemory(nullptr);
    FT_Memory memory =
        slot != nullptr ? static_cast<FT_Memory>(TAVIX_MALLOC_NULL(kMemFont, sizeof(FT_MemoryRec_))) : nullptr;
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Unimplemented_Feature;
    }
    *memory = memoryTemplate;
    const FT_Error error = FT_New_Library(memory, &library);
    if (error != 0)
    {
        TAVIX_FREE(kMemFont, memory);
        library = nullptr;
        return error;
    }
    FT_Add_Default_Modules(library);
    *slot = LibraryMemory{library, memory};
    return 0;
}

int32_t DoneFreeTypeWithEngineMemory(FT_Library library)
{
    if (library != nullptr)
    {
        LibraryMemory* entry = FindLibraryMemory(library);
        FT_Done_Library(library);
        if (entry != nullptr)
        {
            TAVIX_FREE(kMemFont, entry->memory);
            *entry = LibraryMemory{nullptr, nullptr};
        }
    }
    return 0;
}

uint32_t GetFreeTypeLibraryGeneration()
{
    return s_LibraryGeneration;
}

FT_Library GetFreeTypeLibrary()
{
    return s_Library;
}

void InitFontEngine()
{
    CreateFallbackNameList();
    if (InitFreeTypeWithEngineMemory(s_Library, kEngineMemoryTemplate) != 0)
        ErrorString("Could not initialize FreeType");
    else
    {
        s_LibraryStarted = true;
        s_LibraryGeneration = ++s_LibraryStarts;
    }
    // Glyph records before version 2 named their advance "width".
    RegisterFieldRename("CharacterInfo", "width", "advance");
}

void ShutdownFontEngine()
{
    if (s_ConvertedBitmapInitialized)
    {
        FT_Bitmap_Done(s_Library, &s_ConvertedBitmap);
        s_ConvertedBitmapInitialized = false;
    }
    // Faces the live fonts still hold belong to the library and go with it.
    if (s_LibraryStarted)
    {
        DoneFreeTypeWithEngineMemory(s_Library);
        s_Library = nullptr;
        s_LibraryStarted = false;
        s_LibraryGeneration = 0;
    }
    DestroySystemFontTables();
    DestroyFallbackNameList();
}

void RefreshTextAfterAtlasChange()
{
    // Cached meshes carry the old atlas's uvs, with or without the module.
    if (ITextRendering* text = GetITextRendering())
        text->ClearGeneratorCache();
    else
        TextMeshCache::Clear();
}

void FaceCache::Clear()
{
    // Faces end with their library: a font destroyed after the library
    // ended (or restarted) only forgets them.
    if (m_Library != 0 && m_Library == s_LibraryGeneration)
        for (const auto& entry : m_Faces)
            if (entry.second != nullptr)
                FT_Done_Face(entry.second);
    m_Faces.clear();
}

void CleanupFontFaces()
{
    std::vector<Object*> fonts;
    Object::FindAllDerivedObjects(kClassFont, fonts, true);
    for (auto font = fonts.rbegin(); font != fonts.rend(); ++font)
        static_cast<Font*>(*font)->GetFaceCache().Clear();
}

int32_t FontStyleFromFreeTypeFlags(long styleFlags)
{
    int32_t style = 0;
    if ((styleFlags & FT_STYLE_FLAG_BOLD) != 0)
        style |= kFontStyleBold;
    if ((styleFlags & FT_STYLE_FLAG_ITALIC) != 0)
        style |= kFontStyleItalic;
    return style;
}

bool ComputeMetricsOfFace(FT_Face face, int32_t fontSize, float& ascent, float& lineSpacing)
{
    if (FT_Set_Pixel_Sizes(face, FT_UInt(fontSize > 0 ? fontSize : 0), 0) != 0 || face->size == nullptr)
        return false;
    const float ppem = float(face->size->metrics.y_ppem);
    // Bitmap-only faces have no design units: their size's own metrics hold.
    if (face->units_per_EM == 0)
    {
        ascent = float(face->size->metrics.ascender) / 64.0f;
        lineSpacing = float(face->size->metrics.height) / 64.0f;
        return true;
    }
    ascent = float(face->ascender) * ppem / float(face->units_per_EM);
    lineSpacing = float(face->height) * ppem / float(face->units_per_EM);
    return true;
}

bool ComputeFaceMetrics(FaceCache& cache, const FontFamilyNames& names, int32_t fontSize,
                        const FallbackFontList& fallbackFonts, float& ascent, float& lineSpacing)
{
    for (const FontFamilyName& name : names)
    {
        FT_Face face = LookupFace(cache, FontFaceKey(name, kFontStyleNormal), fallbackFonts);
        if (face == nullptr)
            continue;
        float faceAscent = 0.0f;
        float faceSpacing = 0.0f;
        if (!ComputeMetricsOfFace(face, fontSize, faceAscent, faceSpacing))
            continue;
        ascent = faceAscent;
        lineSpacing = faceSpacing;
        return true;
    }
    return false;
}

int32_t GetFreeTypeLoadFlags(int32_t renderingMode)
{
    switch (renderingMode)
    {
    case 0: return FT_LOAD_NO_HINTING;
    case 1: return FT_LOAD_DEFAULT;
    case 2: return int32_t(FT_LOAD_TARGET_MONO);
    case 3: return FT_LOAD_NO_HINTING;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

namespace
{
BuiltinFontSource s_BuiltinFontSource = nullptr;

Font* BuiltinFont()
{
    if (s_BuiltinFontSource != nullptr)
        return s_BuiltinFontSource();
    return GetBuiltinResourceManager().GetResource<Font>("Arial.ttf");
}

FT_Face FindFaceOf(Font& font, int32_t style, uint32_t character, int32_t& askedStyle)
{
    return FindFaceForCharacter(font.GetFaceCache(), font.GetFontNames(), font.GetFallbackFonts(), style, character,
                                &askedStyle);
}
}

void SetBuiltinFontSource(BuiltinFontSource source)
{
    s_BuiltinFontSource = source;
}

Font* GetBuiltinFont()
{
    return BuiltinFont();
}

const uint8_t* RenderGlyphBitmap(Font& font, int32_t& width, int32_t& rows, int32_t& pitch, Rectf& vert,
                                 float& advance, int32_t character, int32_t size, float scale, int32_t style)
{
    width = 0;
    rows = 0;
    pitch = 0;
    vert = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    advance = 0.0f;
    if (s_Library == nullptr)
        return nullptr;
    const int32_t pixelSize = size != 0 ? size : font.GetFontSize();
    // Stored sizes and the caller's scale are untrusted: a size FreeType
    // cannot take, or a glyph no atlas could hold, renders nothing.
    const float scaled = float(pixelSize) * scale;
    if (!(scaled > 0.0f) || !(scaled <= kMaxRenderPixelSize))
        return nullptr;

    // A name such as "Arial Bold" answered by a regular face asks for bold.
    int32_t askedStyle = style;
    FT_Face face = FindFaceOf(font, style, uint32_t(character), askedStyle);
    if (face == nullptr)
    {
        Font* builtin = BuiltinFont();
        if (builtin != nullptr && builtin != &font)
            face = FindFaceOf(*builtin, style, uint32_t(character), askedStyle);
        if (face == nullptr)
            return nullptr;
    }

    // Set on every call, so an earlier synthesis never reaches this glyph.
    FT_Matrix transform;
    transform.xx =
        (askedStyle & kFontStyleBold) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0 ? 0x14000 : 0x10000;
    transform.xy = (askedStyle & kFontStyleItalic) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0 ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    FT_Set_Transform(face, &transform, nullptr);

    // Points at 72 dots per inch: points equal pixels.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(scaled * 64.0f), 72, 72) != 0)
        return nullptr;
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, FT_ULong(uint32_t(character)));
    if (glyphIndex == 0)
        return nullptr;
    const int32_t loadFlags = GetFreeTypeLoadFlags(font.GetFontRenderingMode());
    if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
        return nullptr;

    const FT_Bitmap* bitmap = &slot->bitmap;
    // Grey rows flowing downwards are handed out as they are; anything else
    // (mono, 2- and 4-bit grey, colour, upward rows) is converted to 8-bit.
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY || bitmap->pitch < int(bitmap->width))
    {
        if (!s_ConvertedBitmapInitialized)
        {
            FT_Bitmap_Init(&s_ConvertedBitmap);
            s_ConvertedBitmapInitialized = true;
        }
        if (FT_Bitmap_Convert(s_Library, bitmap, &s_ConvertedBitmap, 4) != 0)
            return nullptr;
        bitmap = &s_ConvertedBitmap;
        if (s_ConvertedBitmap.num_grays != 256 && s_ConvertedBitmap.num_grays > 1)
        {
            // Only the pixels of each row: the padding up to the pitch keeps
            // whatever an earlier, already rescaled glyph left there.
            const float factor = 255.0f * 1.0f / float(s_ConvertedBitmap.num_grays - 1);
            for (unsigned int r = 0; r < s_ConvertedBitmap.rows; ++r)
            {
                uint8_t* row = s_ConvertedBitmap.buffer + size_t(r) * size_t(s_ConvertedBitmap.pitch);
                for (unsigned int c = 0; c < s_ConvertedBitmap.width; ++c)
                    row[c] = uint8_t(std::min(255.0f, float(row[c]) * factor));
            }
        }
    }

    width = int32_t(bitmap->width);
    rows = int32_t(bitmap->rows);
    pitch = int32_t(bitmap->pitch);
    const float k = 1.0f / scale;
    vert = Rectf(float(slot->bitmap_left) * k, float(slot->bitmap_top) * k, float(width) * k, -(float(rows) * k));
    advance = std::floor(float(slot->metrics.horiAdvance) / 64.0f * k + 0.5f);
    if (width == 0 || rows == 0 || bitmap->buffer == nullptr)
        return nullptr;
    return bitmap->buffer;
}

void Font::LoadEmbeddedFace()
{
    if (!m_FontData.empty() && m_FaceCache.IsEmpty() && s_Library != nullptr)
    {
        const FT_Byte* data = reinterpret_cast<const FT_Byte*>(m_FontData.data());
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(s_Library, data, FT_Long(m_FontData.size()), 0, &face) != 0)
            ErrorStringObject("Failed to load font from memory", GetInstanceID());
        else
        {
            const FontFamilyName family(face->family_name != nullptr ? face->family_name : "Unreadeable font name.");
            if (m_FontNames.empty() || m_FontNames.front() != family)
                m_FontNames.insert(m_FontNames.begin(), family);
            const int32_t style = FontStyleFromFreeTypeFlags(face->style_flags);
            m_FaceCache[FontFaceKey(family, style)] = face;
            // A request for the regular style finds the embedded face too.
            FT_Face regular = nullptr;
            if (style != kFontStyleNormal &&
                FT_New_Memory_Face(s_Library, data, FT_Long(m_FontData.size()), 0, &regular) == 0)
                m_FaceCache[FontFaceKey(family, kFontStyleNormal)] = regular;
        }
    }
    if (m_Ascent == 0.0f &&
        !ComputeFaceMetrics(m_FaceCache, m_FontNames, m_FontSize, m_FallbackFonts, m_Ascent, m_LineSpacing))
        ComputeFaceMetrics(m_FaceCache, GetOSFallbackFontNames(), m_FontSize, m_FallbackFonts, m_Ascent,
                           m_LineSpacing);
}
