#pragma once
// Font (class 128, base NamedObject): the asset text is drawn with. A baked
// font lists glyphs rendered in advance into its texture (m_CharacterRects);
// a dynamic font (m_ConvertCase -2) carries a font file and renders the
// glyphs it is asked for at run time into its atlas (FontAtlas.cpp).
//
// Lookups: characters below 256 at the default size and style (nearly all
// text) index a 256-entry table directly; every other record sits in a list
// sorted by (index, size, style) and is found by binary search. Sizes equal
// to m_FontSize normalise to 0 (the font's own size), sizes above 500 to
// 500; a baked font asked for another size or a style logs and answers the
// default glyph.
//
// Stored form: class version 4; older files (grid fonts, version-1 line
// spacing, records without an advance) are converted by the versioned read
// and the awake. Stored fonts are untrusted: grid counts are bounded and a
// stored size that is no int becomes 0.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/TextRendering/CharacterInfo.h"
#include "Runtime/TextRendering/FaceCache.h"
#include "Runtime/TextRendering/FontEngine.h"
#include "Runtime/TextRendering/TextFormat.h"
#include "Runtime/Textures/Texture.h"


class Font : public NamedObject
{
    DECLARE_OBJECT_CLASS(Font, NamedObject, kClassFont)
public:
    enum
    {
        kDynamicFont = -2,
        kUpperCase = 1,
        kLowerCase = 2,
    };
    enum { kMaxFontSize = 500, kAsciiTableSize = 256 };
    // Grid fonts of old files: at most this many cells.
    enum { kMaxGridCells = 65536 };

    typedef std::pair<uint16_t, uint16_t> KerningPair;
    typedef std::map<KerningPair, float, std::less<KerningPair>, StlAllocator<std::pair<const KerningPair, float>, kMemFont>>
        KerningValues;
    typedef std::vector<CharacterInfo, StlAllocator<CharacterInfo, kMemFont>> CharacterInfos;
    typedef std::vector<char, StlAllocator<char, kMemFont>> FontData;
    typedef FontFamilyName FontName;
    typedef FontFamilyNames FontNames;
    typedef FallbackFontList FallbackFonts;

    Font(int32_t memoryLabel, int32_t creationMode);
    ~Font() override;

    void Reset() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // --- Lookups ----------------------------------------------------------------------
    // The glyph index of a character (case conversion, then the start
    // offset). May be negative or past the table: compare it unsigned.
    int32_t CharacterToIndex(int32_t character) const;
    // Copies the glyph's rectangles; zero rectangles and false when absent.
    void GetGlyphRects(int32_t character, int32_t size, uint32_t style, Rectf& vert, Rectf& uv, bool& flipped);
    // The glyph's advance times m_Tracking; 0 when absent.
    float GetGlyphAdvance(int32_t character, int32_t size, uint32_t style);
    // The glyph's record after normalisation, or null: one lookup for what
    // GetGlyphRects and GetGlyphAdvance answer (the advance without tracking).
    const CharacterInfo* GetGlyph(int32_t character, int32_t size, uint32_t style);
    // Stamps the glyph with the current frame; false when absent.
    bool MarkCharacterUsed(int32_t character, int32_t size, uint32_t style);
    bool HasCharacter(int32_t character, int32_t size, uint32_t style);
    // The kerning of a pair, 0 when not listed.
    float GetKerning(uint16_t first, uint16_t second) const;
    // m_Texture when live, else the default material's "_MainTex", else 0.
    InstanceID GetTexture() const;

    // --- Records ----------------------------------------------------------------------
    void StoreGlyphInfo(const CharacterInfo& info);
    void RebuildGlyphLookup();
    void AppendGlyphInfo(const Rectf& uv, const Rectf& vert, int32_t character, bool flipped, int32_t size,
                         uint32_t style, float advance);
    // Calls the managed Font.InvokeTextureRebuilt_Internal with the font's
    // wrapper (made when needed); nothing without a script runtime.
    void RaiseTextureRebuilt();

    // Tests observe the rebuilt notification here (null: none).
    typedef void (*TextureRebuiltObserver)(Font& font);
    static void SetTextureRebuiltObserver(TextureRebuiltObserver observer);

    // --- Atlas and faces (FontAtlas.cpp) -------------------------------------------------
    // Makes the glyphs of the text present at the sizes and styles its runs
    // give; false when the atlas cannot hold them. A baked font always has
    // them.
    bool EnsureCharactersInAtlas(const uint16_t* text, int32_t length, const TextFormatRun* runs, int32_t runCount,
                                 int32_t size, uint32_t style, float pixelScale);
    // Renders one glyph and packs it; false when the atlas is full.
    bool PlaceGlyphInAtlas(int32_t character, int32_t size, uint32_t style, float scale);
    // Opens the face of m_FontData and measures it when the ascent is not known.
    void LoadEmbeddedFace();
    // Empties the atlas and re-creates its texture; false when the texture
    // is missing or larger than the device takes.
    bool ClearAtlas();
    void EnlargeAtlas(int32_t largestSize);
    void ResetAtlasPacker();
    bool IsAtlasRectFree(int32_t x, int32_t y, int32_t width, int32_t height) const;
    FaceCache& GetFaceCache() { return m_FaceCache; }
    int32_t GetAtlasWidth() const { return m_AtlasWidth; }
    int32_t GetAtlasHeight() const { return m_AtlasHeight; }
    int32_t GetAtlasSquareSide() const { return m_AtlasSquareSide; }
    int32_t GetAtlasFilledSquares() const { return m_AtlasFilledSquares; }

    // --- Fields -----------------------------------------------------------------------
    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    float GetTracking() const { return m_Tracking; }
    void SetTracking(float tracking) { m_Tracking = tracking; }
    int32_t GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int32_t offset) { m_AsciiStartOffset = offset; }
    int32_t GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int32_t convertCase) { m_ConvertCase = convertCase; }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }
    int32_t GetCharacterSpacing() const { return m_CharacterSpacing; }
    int32_t GetCharacterPadding() const { return m_CharacterPadding; }
    uint32_t GetDefaultStyle() const { return m_DefaultStyle; }
    int32_t GetFontRenderingMode() const { return m_FontRenderingMode; }
    PPtr<Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Material> material) { m_DefaultMaterial = material; }
    PPtr<Texture> GetTexturePPtr() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    KerningValues& GetKerningValues() { return m_KerningValues; }
    CharacterInfos& GetCharacterRects() { return m_CharacterRects; }
    const FontData& GetFontData() const { return m_FontData; }
    // Faces read the data in place: they are closed before it changes.
    void SetFontData(const FontData& data)
    {
        m_FaceCache.Clear();
        m_FontData = data;
    }
    void SetCharacterSpacing(int32_t spacing) { m_CharacterSpacing = spacing; }
    void SetCharacterPadding(int32_t padding) { m_CharacterPadding = padding; }
    void SetDefaultStyle(uint32_t style) { m_DefaultStyle = style; }
    void SetFontRenderingMode(int32_t mode) { m_FontRenderingMode = mode; }
    FontNames& GetFontNames() { return m_FontNames; }
    FallbackFonts& GetFallbackFonts() { return m_FallbackFonts; }
    // The sorted records outside the ASCII table.
    const dynamic_array<CharacterInfo>& GetGlyphList() const { return m_GlyphList; }

private:
    // Normalises size and style (see the header comment).
    void NormaliseSizeAndStyle(int32_t& size, uint32_t& style) const;
    // The record of a normalised key, or null.
    CharacterInfo* FindGlyph(int32_t index, int32_t size, uint32_t style);
    // The grid of an old file (class version 3 or less) as records.
    void TransferGridFont(VersionedRead& transfer);
    // The walk of EnsureCharactersInAtlas over one list; false when a glyph
    // did not fit.
    struct AtlasWalk;
    bool WalkCharactersIntoAtlas(AtlasWalk& walk);
    // The text's characters, then every glyph used this frame with its size
    // and style (-1: the text's format decides).
    void CollectFrameGlyphs(AtlasWalk& walk);

    struct AtlasRect
    {
        int32_t x, y, width, height;
    };
    struct AtlasCorner
    {
        int32_t x, y;
        // By x + y, then x.
        bool operator<(const AtlasCorner& other) const
        {
            const int64_t sum = int64_t(x) + y, otherSum = int64_t(other.x) + other.y;
            return sum != otherSum ? sum < otherSum : x < other.x;
        }
    };
    typedef std::set<AtlasCorner, std::less<AtlasCorner>, StlAllocator<AtlasCorner, kMemFont>> AtlasCorners;

    float m_LineSpacing;
    int32_t m_FontSize;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    KerningValues m_KerningValues;
    float m_Tracking;
    int32_t m_CharacterSpacing;
    int32_t m_CharacterPadding;
    int32_t m_AsciiStartOffset;
    int32_t m_ConvertCase;
    float m_PixelScale;
    CharacterInfos m_CharacterRects;
    dynamic_array<CharacterInfo> m_GlyphList;
    CharacterInfo m_AsciiTable[kAsciiTableSize];
    FontData m_FontData;
    FontNames m_FontNames;
    FallbackFonts m_FallbackFonts;
    uint32_t m_DefaultStyle;
    float m_Ascent;
    int32_t m_FontRenderingMode;

    FaceCache m_FaceCache;
    int32_t m_AtlasWidth;
    int32_t m_AtlasHeight;
    int32_t m_AtlasSquareSide;
    int32_t m_AtlasFilledSquares;
    dynamic_array<AtlasRect> m_AtlasPlaced;
    AtlasCorners m_AtlasCorners;
    AtlasCorners::iterator m_AtlasCursor;
    // Scratch of the format walk, kept so that a text whose glyphs are
    // present allocates nothing.
    dynamic_array<TextFormat> m_AtlasFormats;
};

// A stored float size as the int field: truncated; a value that is not
// finite or that no int holds becomes 0.
int32_t StoredFontSizeToInt(float stored);

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Tracking, "m_Tracking");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // Glyphs of a dynamic font are rendered at run time and never kept in
    // files: written as an empty list, read into a list that is dropped.
    if (IsDynamic())
    {
        CharacterInfos scratch;
        transfer.Transfer(scratch, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture", 1);
    transfer.Transfer(m_KerningValues, "m_KerningValues", 1);
    transfer.Transfer(m_PixelScale, "m_PixelScale", 1);
    transfer.Align();
    // Open faces read the data in place.
    if constexpr (TransferFunction::kIsReading)
        m_FaceCache.Clear();
    transfer.Transfer(m_FontData, "m_FontData", 1);
    transfer.Align();
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", 1);
    if constexpr (TransferFunction::kIsReading)
        m_FontSize = StoredFontSizeToInt(fontSize);
    transfer.Transfer(m_Ascent, "m_Ascent", 1);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", 1);
    transfer.Transfer(m_FontNames, "m_FontNames", 1);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", 1);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        if (transfer.IsStoredVersion(1))
            m_LineSpacing += 1.0f;
        if (transfer.IsStoredVersionAtMost(3))
            TransferGridFont(transfer);
    }
}
