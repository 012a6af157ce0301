// The dynamic half of a font: glyphs rendered on demand and packed into the
// font's atlas texture. The texture is tiled into squares filled one after
// the other; inside a square each cell goes to the first free candidate
// corner from the cursor, slid towards the square's origin. When the atlas
// is full it is cleared and refilled with the glyphs of this frame only,
// enlarged first when those would nearly fill it again.
#include "Runtime/TextRendering/Font.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/TextRendering/FontAtlas.h"
#include "Runtime/TextRendering/FontFaceSearch.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const int32_t kMaxAtlasSide = 4096;
// Stored spacing and padding are untrusted: beyond this no cell fits an
// atlas anyway, and larger values would overflow the cell arithmetic.
const int32_t kMaxCellMargin = 1024;

int32_t s_RefreshNesting = 0;

int32_t CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The smallest power of two at least n (1 for n below 2), capped.
int32_t PowerOfTwoAtLeast(int64_t n)
{
    int64_t value = 1;
    while (value < n && value < (int64_t(1) << 30))
        value <<= 1;
    return int32_t(value);
}

Texture2D* AtlasTexture(const PPtr<Texture>& reference)
{
    return dynamic_object_cast<Texture2D>(static_cast<Texture*>(reference));
}

int32_t AtlasColorSpace(const Texture2D& texture)
{
    return GetActiveColorSpace() == 1 ? texture.GetStoredColorSpace() : 0;
}
}

struct Font::AtlasWalk
{
    const uint16_t* text = nullptr;
    int32_t textLength = 0;
    const TextFormatRun* runs = nullptr;
    int32_t runCount = 0;
    int32_t size = 0;
    uint32_t style = 0;
    float scale = 1.0f;
    // After the first failure: the collected list.
    bool collected = false;
    dynamic_array<int32_t> characters{kMemTempAlloc};
    dynamic_array<int32_t> sizes{kMemTempAlloc};
    dynamic_array<int32_t> styles{kMemTempAlloc};
    int32_t largestSize = 0;
};

bool Font::EnsureCharactersInAtlas(const uint16_t* text, int32_t length, const TextFormatRun* runs, int32_t runCount,
                                   int32_t size, uint32_t style, float pixelScale)
{
    if (!IsDynamic())
        return true;
    if (AtlasTexture(m_Texture) == nullptr && !ClearAtlas())
        return false;

    AtlasWalk walk;
    walk.text = text;
    walk.textLength = text != nullptr ? std::max(length, 0) : 0;
    walk.runs = runs;
    walk.runCount = runs != nullptr ? std::max(runCount, 0) : 0;
    walk.size = size;
    walk.style = style;
    walk.scale = pixelScale;
    bool rebuilt = false;
    while (!WalkCharactersIntoAtlas(walk))
    {
        if (!walk.collected)
        {
            CollectFrameGlyphs(walk);
            if (double(walk.characters.size()) > 0.8 * double(m_CharacterRects.size()))
                EnlargeAtlas(walk.largestSize);
        }
        else
            EnlargeAtlas(walk.largestSize);
        rebuilt = true;
        if (!ClearAtlas())
            return false;
    }
    if (rebuilt)
    {
        // Only the outermost refresh tells scripts: a refresh started inside
        // another is part of it.
        ++s_RefreshNesting;
        RefreshTextAfterAtlasChange();
        --s_RefreshNesting;
        if (s_RefreshNesting == 0)
            RaiseTextureRebuilt();
    }
    return true;
}

namespace
{
// Stamps the frame on the table's record of each character from the text's
// start on (controls skipped) and returns where the first one the table does
// not hold stands (count when it holds them all). Out of line and calling
// nothing, so the table, the text and the frame stay in registers.
template<class Character>
__attribute__((noinline)) int32_t StampCharactersInAsciiTable(CharacterInfo* table, uint32_t offset,
                                                              const Character* text, int32_t count, int32_t frame)
{
    for (int32_t e = 0; e < count; ++e)
    {
        const int32_t character = text[e];
        const uint32_t index = uint32_t(character) - offset;
        if (index < uint32_t(Font::kAsciiTableSize) && table[index].advance != 0.0f) [[likely]]
            table[index].lastUsedInFrame = frame;
        else if (character >= 32)
            return e;
    }
    return count;
}
}

bool Font::WalkCharactersIntoAtlas(AtlasWalk& walk)
{
    const int32_t count = walk.collected ? int32_t(walk.characters.size()) : walk.textLength;
    // One frame for the whole walk: the stamps of this call are equal.
    const int32_t frame = CurrentFrame();
    if (!walk.collected && walk.runCount == 0)
    {
        // Plain text at one size and style: nearly every character of a label
        // is present in the ASCII table (a dynamic font converts no case).
        const int32_t size = std::min(walk.size == m_FontSize ? 0 : walk.size, int32_t(kMaxFontSize));
        walk.largestSize = std::max(walk.largestSize, size);
        const bool tableKeys = size == 0 && walk.style == 0;
        const uint32_t offset = uint32_t(m_AsciiStartOffset);
        // Locals for the table and the text: the stamps are stores the
        // compiler cannot tell from the walk's own fields.
        CharacterInfo* const table = m_AsciiTable;
        const auto* const text = walk.text;
        int32_t e = tableKeys ? StampCharactersInAsciiTable(table, offset, text, count, frame) : 0;
        for (; e < count; ++e)
        {
            const int32_t character = text[e];
            if (character < 32)
                continue;
            const uint32_t index = uint32_t(character) - offset;
            if (tableKeys && index < uint32_t(kAsciiTableSize) && table[index].advance != 0.0f)
            {
                table[index].lastUsedInFrame = frame;
                continue;
            }
            if (!MarkCharacterUsed(character, size, walk.style) && !PlaceGlyphInAtlas(character, size, walk.style, walk.scale))
                return false;
        }
        return true;
    }
    TextFormat base;
    base.style = int32_t(walk.style);
    base.color = ColorRGBA32(255, 255, 255, 255);
    base.size = walk.size;
    base.material = 0;
    TextFormatStack formats(m_AtlasFormats, base);
    int32_t nextRun = 0;
    for (int32_t e = 0; e < count; ++e)
    {
        while (nextRun < walk.runCount && walk.runs[nextRun].start <= e)
        {
            formats.Apply(walk.runs[nextRun]);
            e += std::max(walk.runs[nextRun].length, 0);
            ++nextRun;
        }
        if (e >= count)
            break;
        int32_t characterSize = formats.Top().size;
        uint32_t characterStyle = uint32_t(formats.Top().style);
        int32_t character;
        if (walk.collected)
        {
            character = walk.characters[size_t(e)];
            if (walk.sizes[size_t(e)] != -1)
                characterSize = walk.sizes[size_t(e)];
            if (walk.styles[size_t(e)] != -1)
                characterStyle = uint32_t(walk.styles[size_t(e)]);
        }
        else
            character = walk.text[e];
        if (characterSize == m_FontSize)
            characterSize = 0;
        characterSize = std::min(characterSize, int32_t(kMaxFontSize));
        walk.largestSize = std::max(walk.largestSize, characterSize);
        // Tabs, newlines and other controls are laid out, never drawn.
        if (character < 32)
            continue;
        // Nearly every character of a label: present in the ASCII table at
        // the default size and style (a dynamic font converts no case).
        if (characterSize == 0 && characterStyle == 0)
        {
            const uint32_t index = uint32_t(character) - uint32_t(m_AsciiStartOffset);
            if (index < uint32_t(kAsciiTableSize) && m_AsciiTable[index].advance != 0.0f)
            {
                m_AsciiTable[index].lastUsedInFrame = frame;
                continue;
            }
        }
        if (MarkCharacterUsed(character, characterSize, characterStyle))
            continue;
        if (!PlaceGlyphInAtlas(character, characterSize, characterStyle, walk.scale))
            return false;
    }
    return true;
}

void Font::CollectFrameGlyphs(AtlasWalk& walk)
{
    walk.collected = true;
    walk.characters.clear();
    walk.sizes.clear();
    walk.styles.clear();
    for (int32_t i = 0; i < walk.textLength; ++i)
    {
        walk.characters.push_back(walk.text[i]);
        walk.sizes.push_back(-1);
        walk.styles.push_back(-1);
    }
    const int32_t frame = CurrentFrame();
    // The ASCII table in index order, then the glyph list in its order.
    for (int32_t i = 0; i < kAsciiTableSize; ++i)
    {
        const CharacterInfo& info = m_AsciiTable[i];
        if (info.advance == 0.0f || info.lastUsedInFrame != frame)
            continue;
        walk.characters.push_back(int32_t(uint32_t(i) + uint32_t(m_AsciiStartOffset)));
        walk.sizes.push_back(0);
        walk.styles.push_back(0);
    }
    for (const CharacterInfo& info : m_GlyphList)
    {
        if (info.lastUsedInFrame != frame)
            continue;
        walk.characters.push_back(int32_t(info.index + uint32_t(m_AsciiStartOffset)));
        walk.sizes.push_back(info.size);
        walk.styles.push_back(info.style);
    }
}

bool Font::PlaceGlyphInAtlas(int32_t character, int32_t size, uint32_t style, float scale)
{
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    const uint8_t* bitmap = RenderGlyphBitmap(*this, width, rows, pitch, vert, advance, character, size, scale,
                                              int32_t(style | m_DefaultStyle));
    if (bitmap == nullptr && width * rows != 0)
    {
        width = 0;
        rows = 0;
        advance = 0.0f;
    }

    // Wide glyphs are stored on their side, so cells stay taller than wide.
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    bool flipped = false;
    int32_t storedWidth = width;
    int32_t storedRows = rows;
    if (width > rows)
    {
        flipped = true;
        storedWidth = rows;
        storedRows = width;
        if (bitmap != nullptr)
        {
            stored.resize_uninitialized(size_t(width) * size_t(rows));
            for (int32_t r = 0; r < storedRows; ++r)
                for (int32_t c = 0; c < storedWidth; ++c)
                    stored[size_t(r) * size_t(storedWidth) + size_t(c)] =
                        bitmap[size_t(rows - 1 - c) * size_t(pitch) + size_t(width - 1 - r)];
            bitmap = stored.data();
        }
    }
    else if (bitmap != nullptr && pitch > width)
    {
        stored.resize_uninitialized(size_t(width) * size_t(rows));
        for (int32_t r = 0; r < rows; ++r)
            std::memcpy(stored.data() + size_t(r) * size_t(width), bitmap + size_t(r) * size_t(pitch), size_t(width));
        bitmap = stored.data();
    }

    const int32_t p = std::clamp(m_CharacterPadding, 0, kMaxCellMargin);
    const int32_t spacing = std::clamp(m_CharacterSpacing, 0, kMaxCellMargin);
    vert = Rectf(vert.x - float(p), vert.y + float(p), vert.width + float(2 * p), vert.height - float(2 * p));
    const int32_t cellWidth = storedWidth + spacing + 2 * p;
    const int32_t cellHeight = storedRows + spacing + 2 * p;

    bool startedAtFirst = m_AtlasCursor == m_AtlasCorners.begin();
    AtlasCorners::iterator corner = m_AtlasCursor;
    for (;;)
    {
        if (corner == m_AtlasCorners.end())
        {
            if (!startedAtFirst)
            {
                corner = m_AtlasCorners.begin();
                startedAtFirst = true;
                continue;
            }
            const int64_t squares = int64_t(m_AtlasWidth / m_AtlasSquareSide) * (m_AtlasHeight / m_AtlasSquareSide);
            if (m_AtlasFilledSquares + 1 >= squares)
                return false;
            ++m_AtlasFilledSquares;
            ResetAtlasPacker();
            corner = m_AtlasCursor;
            continue;
        }
        if (IsAtlasRectFree(corner->x, corner->y, cellWidth, cellHeight))
            break;
        ++corner;
    }

    int32_t x = corner->x;
    int32_t y = corner->y;
    while (x > 1 && IsAtlasRectFree(x - 1, y, cellWidth, cellHeight))
        --x;
    while (y > 1 && IsAtlasRectFree(x, y - 1, cellWidth, cellHeight))
        --y;
    m_AtlasPlaced.push_back(AtlasRect{x, y, cellWidth, cellHeight});
    m_AtlasCursor = m_AtlasCorners.erase(corner);
    m_AtlasCorners.insert(AtlasCorner{x + cellWidth, y});
    m_AtlasCorners.insert(AtlasCorner{x, y + cellHeight});

    const int64_t squareStart = int64_t(m_AtlasFilledSquares) * m_AtlasSquareSide;
    const int32_t u = x + int32_t(squareStart % m_AtlasWidth);
    const int32_t v = y + int32_t(int64_t(m_AtlasSquareSide) * (squareStart / m_AtlasWidth));
    Texture2D* texture = AtlasTexture(m_Texture);
    if (bitmap != nullptr && texture != nullptr && IsGfxDevice())
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), bitmap,
                                              size_t(storedWidth) * size_t(storedRows), 0, u + p, v + p,
                                              storedWidth, storedRows, kTexFormatAlpha8, AtlasColorSpace(*texture));
    const float w = float(m_AtlasWidth);
    const float h = float(m_AtlasHeight);
    const Rectf uv(float(u) / w, float(v + storedRows + 2 * p) / h, float(storedWidth + 2 * p) / w,
                   -float(storedRows + 2 * p) / h);
    AppendGlyphInfo(uv, vert, character, flipped, size, style, advance);
    return true;
}

bool Font::IsAtlasRectFree(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    const int64_t side = m_AtlasSquareSide;
    if (x < 0 || y < 0 || int64_t(x) + width > side || int64_t(y) + height > side)
        return false;
    for (const AtlasRect& placed : m_AtlasPlaced)
        if (x < placed.x + placed.width && y < placed.y + placed.height && placed.x < x + width &&
            placed.y < y + height)
            return false;
    return true;
}

void Font::ResetAtlasPacker()
{
    m_AtlasPlaced.clear();
    m_AtlasCorners.clear();
    m_AtlasCursor = m_AtlasCorners.insert(AtlasCorner{0, 0}).first;
}

bool Font::ClearAtlas()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildGlyphLookup();
    const int32_t limit = std::min(GetGraphicsCaps().maxTextureSize, kMaxAtlasSide);
    if (m_AtlasWidth > limit || m_AtlasHeight > limit)
    {
        ErrorStringObject(FormatString("Failed to update dynamic font (%s) texture; all the needed characters do not "
                                       "fit onto a single texture (max size %i). Try using less text or a smaller "
                                       "font size.",
                                       GetName(), limit),
                          GetInstanceID());
        m_AtlasWidth = limit;
        m_AtlasHeight = limit;
        return false;
    }
    Texture2D* texture = AtlasTexture(m_Texture);
    if (texture == nullptr)
        return false;
    texture->SetTexelsWrittenOnDevice(true);
    if (!texture->InitTexture(m_AtlasWidth, m_AtlasHeight, kTexFormatAlpha8, 0, 1, -1, 0))
        return false;
    texture->UpdateImageData();
    if (IsGfxDevice() && m_AtlasWidth > 0 && m_AtlasHeight > 0)
    {
        const size_t bytes = size_t(m_AtlasWidth) * size_t(m_AtlasHeight);
        void* zeros = TAVIX_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16);
        std::memset(zeros, 0, bytes);
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), static_cast<const uint8_t*>(zeros), bytes, 0,
                                              0, 0, m_AtlasWidth, m_AtlasHeight, kTexFormatAlpha8,
                                              AtlasColorSpace(*texture));
        TAVIX_FREE(kMemTempAlloc, zeros);
    }
    ResetAtlasPacker();
    m_AtlasFilledSquares = 0;
    m_AtlasSquareSide =
        std::min(m_AtlasWidth, std::max(m_AtlasSquareSide, PowerOfTwoAtLeast(int64_t(m_FontSize) * 8)));
    return true;
}

void Font::EnlargeAtlas(int32_t largestSize)
{
    // Past the largest atlas the next clear reports the failure; the cap
    // only keeps the doubling from overflowing.
    if (m_AtlasWidth < m_AtlasHeight)
        m_AtlasWidth = std::min(m_AtlasWidth * 2, kMaxAtlasSide * 2);
    else
        m_AtlasHeight = std::min(m_AtlasHeight * 2, kMaxAtlasSide * 2);
    if (largestSize > 0)
        m_AtlasSquareSide =
            std::min(m_AtlasWidth, std::max(m_AtlasSquareSide, PowerOfTwoAtLeast(int64_t(largestSize) * 4)));
}

void RebuildAllFontAtlases()
{
    std::vector<Object*> fonts;
    Object::FindAllDerivedObjects(kClassFont, fonts, false);
    for (Object* font : fonts)
        static_cast<Font*>(font)->ClearAtlas();
    RefreshTextAfterAtlasChange();
}
