/*
 * Stores a font's glyph records and answers lookups by character, size and style. The records in
 * m_CharacterRects are the source; RebuildGlyphLookup copies them into a flat table for low
 * indices at size 0 and style 0, and into a sorted list for the rest. Queries first normalise size
 * and style, then turn the character into an index, then search, and both sides must agree on
 * these keys. Loading runs in a fixed order: old grid data is read into records, AwakeFromLoad
 * rescales them, and the lookup is built from the result. A change made to the records alone does
 * not reach the lookup.
 */
#include "Runtime/TextRendering/Font.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/TextRendering/TextScriptingClasses.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// Without a time manager the frame counts as 0, so glyphs can be stored and marked before one
// exists.
int32_t CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The glyph list's order: index (unsigned), then size, then style.
bool KeyLess(const CharacterInfo& a, uint32_t index, int32_t size, int32_t style)
{
    if (a.index != index)
        return a.index < index;
    if (a.size != size)
        return a.size < size;
    return a.style < style;
}

CharacterInfo* LowerBound(dynamic_array<CharacterInfo>& list, uint32_t index, int32_t size, int32_t style)
{
    // The 0 is a dummy search value that the comparison ignores; the real key is captured. The
    // result may be the end or a record with another key, so callers compare all three fields
    // before using it.
    return std::lower_bound(list.begin(), list.end(), 0, [&](const CharacterInfo& a, int) {
        return KeyLess(a, index, size, style);
    });
}
}

// Cuts the fraction off, so 14.9 gives 14. The range is tested first because converting a NaN, an
// infinity or a value outside 32 bits to an integer is undefined in C++.
int32_t StoredFontSizeToInt(float stored)
{
    // 2147483520 is the largest float below 2^31.
    if (!std::isfinite(stored) || stored >= 2147483648.0f || stored < -2147483648.0f)
        return 0;
    return int32_t(stored);
}

Font::Font(int32_t memoryLabel, int32_t creationMode)
    : NamedObject(memoryLabel, creationMode)
    , m_LineSpacing(0.1f)
    , m_FontSize(0)
    , m_Tracking(1.0f)
    , m_CharacterSpacing(1)
    , m_CharacterPadding(0)
    , m_AsciiStartOffset(0)
    , m_ConvertCase(0)
    , m_PixelScale(0.1f)
    , m_GlyphList(kMemFont)
    , m_DefaultStyle(0)
    , m_Ascent(0.0f)
    , m_FontRenderingMode(0)
    , m_AtlasWidth(256)
    , m_AtlasHeight(256)
    , m_AtlasSquareSide(1)
    , m_AtlasFilledSquares(0)
    , m_AtlasPlaced(kMemFont)
    , m_AtlasFormats(kMemFont)
{
    ResetAtlasPacker();
}

Font::~Font() = default;

void Font::Reset()
{
    Super::Reset();
    m_Tracking = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

void Font::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Grid fonts and other old data keep a negative pixel scale (minus the
    // cell count across) until their quads are put into font units here.
    if (m_PixelScale < 0.0f)
    {
        float scale = 1.0f;
        // With 16 cells across a 256 pixel wide texture, m_PixelScale is -16 and scale becomes 16
        // / 256 = 0.0625. The quad is then 1 / 0.0625 = 16 units wide and an advance of 1 becomes
        // 16. With no usable texture the scale stays 1.
        if (Texture* texture = dynamic_object_cast<Texture>(InstanceIDToObject(GetTexture())))
            if (texture->GetDataWidth() > 0)
                scale = -m_PixelScale / float(texture->GetDataWidth());
        // Now positive, so a second awake skips this block and does not rescale the records again.
        m_PixelScale = scale;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            info.advance /= scale;
        }
        m_LineSpacing /= scale;
    }
    // Has to follow the rescaling, since the lookup holds copies of the records.
    RebuildGlyphLookup();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            m_FontNames.push_back(FontName("Arial"));
        }
        LoadEmbeddedFace();
        ClearAtlas();
        if (awakeMode == 0 || (awakeMode & 1) != 0)
            RaiseTextureRebuilt();
    }
    // For a dynamic font, mode 0 takes both the notification above and this refresh, mode 1 just
    // the notification and mode 2 just the refresh.
    if ((awakeMode & 1) == 0)
        RefreshTextAfterAtlasChange();
}

// With lower-casing and a start offset of 32, 'A' (65) becomes 97 and then index 65. Case
// conversion reads the low byte as signed, so 233 becomes -23 before the offset is taken off.
int32_t Font::CharacterToIndex(int32_t character) const
{
    int32_t code = character;
    if (m_ConvertCase == kLowerCase)
    {
        code = int8_t(uint8_t(character));
        if (code >= 'A' && code <= 'Z')
            code += 'a' - 'A';
    }
    else if (m_ConvertCase == kUpperCase)
    {
        code = int8_t(uint8_t(character));
        if (code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
    }
    // Stored offsets are untrusted: the difference wraps instead of overflowing.
    return int32_t(uint32_t(code) - uint32_t(m_AsciiStartOffset));
}

void Font::NormaliseSizeAndStyle(int32_t& size, uint32_t& style) const
{
    // Size 0 stands for the font's own size, the key under which AppendGlyphInfo stores such
    // glyphs. Testing this first also lets a static font accept its own size without the error
    // below.
    if (size == m_FontSize)
        size = 0;
    if (size > kMaxFontSize)
        size = kMaxFontSize;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorStringObject("Font size and style overrides are only supported for dynamic fonts.", GetInstanceID());
        size = 0;
        style = 0;
    }
}

// A miss shows in two ways: the list gives null, while the table gives a record for any index
// inside it, perhaps a default one with zero advance. The pointer goes into the lookup itself, so
// don't hold it across a store or a rebuild.
CharacterInfo* Font::FindGlyph(int32_t index, int32_t size, uint32_t style)
{
    // Converted codes 128-255 and codes below the start offset go negative:
    // compared unsigned they miss the table instead of reading before it.
    if (uint32_t(index) < uint32_t(kAsciiTableSize) && size == 0 && style == 0)
        return &m_AsciiTable[index];
    CharacterInfo* found = LowerBound(m_GlyphList, uint32_t(index), size, int32_t(style));
    if (found == m_GlyphList.end() || found->index != uint32_t(index) || found->size != size ||
        found->style != int32_t(style))
        return nullptr;
    return found;
}

void Font::GetGlyphRects(int32_t character, int32_t size, uint32_t style, Rectf& vert, Rectf& uv, bool& flipped)
{
    NormaliseSizeAndStyle(size, style);
    if (const CharacterInfo* info = FindGlyph(CharacterToIndex(character), size, style))
    {
        vert = info->vert;
        uv = info->uv;
        flipped = info->flipped;
        return;
    }
    vert = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    uv = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    flipped = false;
}

const CharacterInfo* Font::GetGlyph(int32_t character, int32_t size, uint32_t style)
{
    NormaliseSizeAndStyle(size, style);
    return FindGlyph(CharacterToIndex(character), size, style);
}

// Applies the tracking factor, which the advance in a record from GetGlyph lacks: an advance of 10
// with tracking 1.5 gives 15 here and 10 there.
float Font::GetGlyphAdvance(int32_t character, int32_t size, uint32_t style)
{
    NormaliseSizeAndStyle(size, style);
    const CharacterInfo* info = FindGlyph(CharacterToIndex(character), size, style);
    return info != nullptr ? info->advance * m_Tracking : 0.0f;
}

bool Font::MarkCharacterUsed(int32_t character, int32_t size, uint32_t style)
{
    NormaliseSizeAndStyle(size, style);
    const int32_t index = CharacterToIndex(character);
    CharacterInfo* info = FindGlyph(index, size, style);
    // A default entry of the table (no advance) is no glyph.
    if (info == nullptr || (info >= m_AsciiTable && info < m_AsciiTable + kAsciiTableSize && info->advance == 0.0f))
        return false;
    info->lastUsedInFrame = CurrentFrame();
    return true;
}

// A dynamic font claims every code from 32 up without a lookup. For a static font the question
// also stamps the glyph with the current frame.
bool Font::HasCharacter(int32_t character, int32_t size, uint32_t style)
{
    if (IsDynamic())
        return character >= 32;
    return MarkCharacterUsed(character, size, style);
}

float Font::GetKerning(uint16_t first, uint16_t second) const
{
    // The pair is ordered: a value stored for (A, V) is not found for (V, A).
    KerningValues::const_iterator found = m_KerningValues.find(KerningPair(first, second));
    return found != m_KerningValues.end() ? found->second : 0.0f;
}

InstanceID Font::GetTexture() const
{
    // The font's own texture wins; the material's main texture is the fallback.
    if (Texture* texture = m_Texture)
        return texture->GetInstanceID();
    if (Material* material = m_DefaultMaterial)
        if (const Texture* texture = material->GetTexture(PropertyToID("_MainTex")))
            return texture->GetInstanceID();
    return kInstanceIDNone;
}

// Duplicates end differently: in the table the last record stored wins, in the list the first one
// stays. Inserting at the lower bound keeps the list sorted, which the binary search relies on.
void Font::StoreGlyphInfo(const CharacterInfo& info)
{
    if (info.index < uint32_t(kAsciiTableSize) && info.size == 0 && info.style == 0)
    {
        m_AsciiTable[info.index] = info;
        return;
    }
    CharacterInfo* at = LowerBound(m_GlyphList, info.index, info.size, info.style);
    if (at != m_GlyphList.end() && at->index == info.index && at->size == info.size && at->style == info.style)
        return;
    m_GlyphList.insert(size_t(at - m_GlyphList.begin()), info);
}

void Font::RebuildGlyphLookup()
{
    std::fill(m_AsciiTable, m_AsciiTable + kAsciiTableSize, CharacterInfo());
    m_GlyphList.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // Written through the reference, so the record itself keeps the index: the third record
        // gets 2 and no longer depends on its place in the list.
        if (info.index == CharacterInfo::kIndexFromPosition)
            info.index = uint32_t(i);
        StoreGlyphInfo(info);
    }
}

void Font::AppendGlyphInfo(const Rectf& uv, const Rectf& vert, int32_t character, bool flipped, int32_t size,
                           uint32_t style, float advance)
{
    CharacterInfo info;
    info.index = uint32_t(character) - uint32_t(m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.advance = advance;
    // Must mirror NormaliseSizeAndStyle: for a font of size 16, a glyph stored under 16 would
    // never be found, because lookups ask for 0.
    info.size = size == m_FontSize ? 0 : size;
    info.style = int32_t(style);
    info.lastUsedInFrame = CurrentFrame();
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    StoreGlyphInfo(info);
}

namespace
{
Font::TextureRebuiltObserver s_TextureRebuiltObserver = nullptr;
}

void Font::SetTextureRebuiltObserver(TextureRebuiltObserver observer)
{
    // There is a single slot: a new observer replaces the previous one, and null switches the
    // native notification off.
    s_TextureRebuiltObserver = observer;
}

void Font::RaiseTextureRebuilt()
{
    if (s_TextureRebuiltObserver != nullptr)
        s_TextureRebuiltObserver(*this);
    const TextScriptingClasses& classes = GetTextScriptingClasses();
    if (classes.invokeTextureRebuilt == nullptr)
        return;
    ScriptingObject* wrapper = GetOrCreateScriptingWrapper(this);
    if (wrapper == nullptr)
        return;
    // The managed notification is static and takes the font.
    ScriptingInvocation invocation(classes.invokeTextureRebuilt);
    invocation.Arguments().AddObject(wrapper);
    invocation.Invoke();
}

// Needs m_AsciiStartOffset already read, since the kerning pairs are placed by it. The records
// made here are in cell units until AwakeFromLoad rescales them.
void Font::TransferGridFont(VersionedRead& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int32_t countX = 0;
    int32_t countY = 0;
    std::vector<std::pair<int32_t, float>> kerning;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    transfer.Transfer(kerning, "m_PerCharacterKerning");
    // A zero count would divide by zero and a huge product would append
    // records without bound: both mark the file corrupt.
    if (countX < 1 || countY < 1 || int64_t(countX) * int64_t(countY) > kMaxGridCells)
    {
        ErrorStringObject("Font: the grid font's cell counts (" + std::to_string(countX) + " x " +
                              std::to_string(countY) + ") are corrupt; no glyphs are made of it",
                          GetInstanceID());
        return;
    }
    const int32_t cells = countX * countY;
    // Each cell's advance: the last kerning pair naming it, else 1.
    std::vector<float, StlAllocator<float, kMemFont>> advances(size_t(cells), 1.0f);
    for (const std::pair<int32_t, float>& pair : kerning)
    {
        // With a start offset of 32, a pair for character 65 sets cell 33. The 64-bit difference
        // can't overflow on extreme stored values, and pairs outside the grid are dropped.
        const int64_t cell = int64_t(pair.first) - int64_t(m_AsciiStartOffset);
        if (cell >= 0 && cell < cells)
            advances[size_t(cell)] = pair.second;
    }
    // The negative sign marks the font as unconverted and carries the column count to
    // AwakeFromLoad.
    m_PixelScale = -float(countX);
    const float fx = float(countX);
    const float fy = float(countY);
    m_CharacterRects.reserve(m_CharacterRects.size() + size_t(cells));
    for (int32_t i = 0; i < cells; ++i)
    {
        const uint16_t column = uint16_t(i % countX);
        const uint16_t row = uint16_t(i / countX);
        CharacterInfo info;
        info.index = uint32_t(i);
        const float left = float(column) / fx;
        const float right = float(column + 1) / fx;
        // Row 0 lies at the top of the texture, where v is 1. In a 16 x 16 grid, cell 17 is column
        // 1, row 1: u runs from 0.0625 to 0.125 and v from 0.875 to 0.9375.
        const float top = 1.0f - float(row) / fy;
        const float bottom = 1.0f - float(row) / fy - 1.0f / fy;
        info.uv = Rectf(left, bottom, right - left, top - bottom);
        info.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        info.advance = advances[size_t(i)];
        info.flipped = false;
        m_CharacterRects.push_back(info);
    }
}

IMPLEMENT_OBJECT_CLASS(Font, false)
