/*
 * Lays text out as one quad per UTF-16 unit, with a caret position for each and index lists per
 * material. Prepare limits the length, reads the markup, gets the glyphs into the font's atlas and
 * resets the state; Layout then walks the text once, moving a cursor and applying format runs as
 * it reaches them. Quads are first written on a provisional baseline; when a line ends or wraps,
 * its height is known and the quads are moved down and aligned. Vertices 4 x i to 4 x i + 3 belong
 * to character i throughout, which is what lets whole ranges be moved later.
 */
#include "Runtime/TextRendering/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/TextRendering/Font.h"

namespace
{
int32_t EffectiveSizeOf(const Font& font, const TextMeshSettings& settings)
{
    const int32_t size = settings.fontSize != 0 ? settings.fontSize : font.GetFontSize();
    // Rounds to nearest with halves going up: size 15 at ratio 1.5 is 22.5 and becomes 23.
    const float effective = std::floor(float(size) * settings.sizeRatio + 0.5f);
    // A size ratio that is not finite (or a size no int holds) is no size.
    if (!(effective > -2147483520.0f && effective < 2147483520.0f))
        return 0;
    return int32_t(effective);
}

// Drops the fraction towards zero: 7.9 gives 7 and -7.9 gives -7. NaN and values outside the range
// give 0, since converting them to int is undefined; the negated test is what catches NaN.
int32_t TruncateToInt(float value)
{
    if (!(value > -2147483520.0f && value < 2147483520.0f))
        return 0;
    return int32_t(value);
}

const uint16_t kSpace = ' ';

// floor without the float-int-float round trip, whose latency dominates a
// snapped glyph: adding and taking away 1.5 x 2^23 rounds to an integer (to
// nearest), and one comparison turns that into the floor. Exact for |x| <
// 2^22; larger values and NaN take std::floor.
inline float Floor(float x)
{
    if (!(std::fabs(x) < 4194304.0f))
        return std::floor(x);
    // 2.7 rounds to 3, which is larger, so the answer is 2. This relies on the two operations
    // being done in order: compiler options that let float maths be regrouped would cancel them
    // out.
    const float rounded = (x + 12582912.0f) - 12582912.0f;
    return rounded > x ? rounded - 1.0f : rounded;
}
}

// Lays out nothing yet. The text, the vertices and the arrays are borrowed and must outlive the
// generator. The format stack starts with the settings' style and colour, the effective size and
// material 0.
TextMeshGenerator::TextMeshGenerator(const uint16_t* text, int32_t length, Font& font,
                                     const TextMeshSettings& settings, UIVertex* vertices, int32_t vertexCapacity,
                                     dynamic_array<UICharInfo>& characters, dynamic_array<UILineInfo>& lines,
                                     TextLayoutBuffers& buffers)
    : m_Text(text)
    , m_Length(std::max(length, 0))
    , m_Font(font)
    , m_Settings(settings)
    , m_Vertices(vertices)
    , m_VertexCapacity(vertexCapacity)
    , m_Characters(characters)
    , m_Lines(lines)
    , m_Buffers(buffers)
    , m_Formats(buffers.formats, TextFormat{settings.style, settings.color, EffectiveSizeOf(font, settings), 0})
    , m_EffectiveSize(EffectiveSizeOf(font, settings))
{
}

float TextMeshGenerator::Snap(float value) const
{
    if (!m_Settings.pixelSnap)
        return value;
    // Labels snap at one pixel per unit: the same result without the
    // multiply and the divide, which dominate a glyph's cost otherwise.
    if (m_Settings.pixelScale == 1.0f)
        return Floor(value + 0.5f);
    // At two pixels per unit, 3.3 becomes floor(6.6 + 0.5) / 2 = 3.5, the nearest half unit.
    return std::floor(value * m_Settings.pixelScale + 0.5f) / m_Settings.pixelScale;
}

// Scales the font's line spacing by size: spacing 18 at font size 16 gives 27 for size 24. If
// either size is 0 there is no ratio to form, and the spacing is used as it is.
float TextMeshGenerator::LineHeightForSize(int32_t size) const
{
    if (size != 0 && m_FontSize != 0)
        return m_FontLineSpacing * float(std::min(size, int32_t(Font::kMaxFontSize))) / float(m_FontSize);
    return m_FontLineSpacing;
}

// Must run before Layout, and sets up the whole state even when it answers false, which means that
// the first line is already too high for the limit.
bool TextMeshGenerator::Prepare()
{
    m_FontSize = m_Font.GetFontSize();
    m_FontLineSpacing = m_Font.GetLineSpacing();
    m_Ascent = m_Font.GetAscent();
    m_HasKerning = !m_Font.GetKerningValues().empty();

    // Four vertices per character and four for the end of the text; indices
    // are 16 bits, so at most 16382 characters.
    m_MaxCharacters = std::min(std::max((m_VertexCapacity - 4) / 4, 0), m_Length);
    // 16383 characters would need 65536 vertices, one more than 16 bits can number.
    if (int64_t(m_MaxCharacters) * 4 + 4 >= 65536)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_MaxCharacters = kMaxCharacters;
    }

    // Markup is read over the kept characters only, so no tag reaches past them.
    if (m_Settings.richText)
        ParseRichText(m_Text, m_MaxCharacters, m_Buffers.runs, m_Buffers.runScratch);
    else
        m_Buffers.runs.clear();
    m_MaterialCount = 1;
    // The runs are changed in place, before the atlas request and the layout read them, so both
    // work with the same sizes and materials.
    for (TextFormatRun& run : m_Buffers.runs)
    {
        // A tag's own size still needs scale and ratio: 20 at ratio 1.5 is 30. Size 0 stands for
        // the effective size, which has the ratio in it already and takes the scale alone.
        if (run.flags & kFormatSize)
            run.size = run.size != 0 ? TruncateToInt(float(run.size) * m_Settings.scale * m_Settings.sizeRatio)
                                     : TruncateToInt(float(m_EffectiveSize) * m_Settings.scale);
        if (run.flags & (kFormatMaterial | kFormatImage))
        {
            // A negative index would address no list either.
            if (run.material >= TextLayoutBuffers::kMaxMaterials || run.material < 0)
            {
                WarningString("Only " + std::to_string(int(TextLayoutBuffers::kMaxMaterials)) +
                              " materials are allowed per TextMesh.");
                // The text is still drawn, with the first material.
                run.material = 0;
            }
            // The count is the highest index plus one, so material 3 alone makes four lists.
            m_MaterialCount = std::max(m_MaterialCount, run.material + 1);
        }
    }

    // Atlas rebuilds may call scripts, which must not destroy objects meanwhile.
    const bool disabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    // The space is asked for by itself because it is measured below even when the text has none.
    // Both requests come before any glyph is measured.
    m_Font.EnsureCharactersInAtlas(&kSpace, 1, nullptr, 0, m_EffectiveSize, uint32_t(m_Settings.style),
                                   m_Settings.pixelScale);
    m_Font.EnsureCharactersInAtlas(m_Text, m_MaxCharacters, m_Buffers.runs.data(), int32_t(m_Buffers.runs.size()),
                                   m_EffectiveSize, uint32_t(m_Settings.style), m_Settings.pixelScale);
    // Puts back the earlier value rather than false, for a caller that had it switched on already.
    SetDisableImmediateDestruction(disabled);

    float spaceAdvance = m_Font.GetGlyphAdvance(' ', m_EffectiveSize, uint32_t(m_Settings.style));
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    // Tab stops lie on whole units: 4 spaces of 4.6 make 18.4, cut to 18.
    m_TabWidth = float(TruncateToInt(float(m_Settings.tabSize) * spaceAdvance));

    m_BaseLineHeight = LineHeightForSize(m_EffectiveSize);
    // Kept for the format on top of the stack so that characters need not work it out again;
    // ApplyFormatRuns renews both values with each run.
    m_TopLineHeight = LineHeightForSize(Top().size);
    m_TopSpaceAdvance = Snap(m_Font.GetGlyphAdvance(' ', Top().size, uint32_t(Top().style)));
    m_CurrentLineHeight = m_BaseLineHeight;
    // Added below each line: a height of 20 at line spacing 1.5 gives 10. Spacing under 1 makes it
    // negative and pulls lines together.
    m_ExtraLeading = m_BaseLineHeight * (m_Settings.lineSpacing - 1.0f);

    // One more than the characters, for the caret at the end of the text.
    const size_t entries = size_t(m_MaxCharacters) + 1;
    m_Characters.resize_uninitialized(entries);
    std::fill(m_Characters.begin(), m_Characters.end(), UICharInfo{Vector2f(0.0f, 0.0f), 0.0f});
    m_Buffers.lineHeights.resize_uninitialized(entries);
    std::fill(m_Buffers.lineHeights.begin(), m_Buffers.lineHeights.end(), 0.0f);
    m_Lines.clear();
    // The lists are reused between texts; indices left from the last one would draw its quads.
    for (dynamic_array<uint16_t>& list : m_Buffers.indices)
        list.clear();
    m_NextRun = 0;
    // -1 means that no character came before, so the first glyph is not kerned.
    m_PreviousChar = -1;
    m_LineStart = m_WordStart = m_LastChar = 0;
    m_PendingBreaks = 0;
    m_CursorX = m_CursorY = m_LineWidth = m_WordWidth = m_WordX = m_LargestWidth = 0.0f;
    m_VertexEnd = 0;
    m_Fits = Snap(m_BaseLineHeight) <= m_Settings.heightLimit;
    return m_Fits;
}

bool TextMeshGenerator::Layout()
{
    // Runs one step past the last character: that step closes the last line as a line break would.
    for (int32_t i = 0; i <= m_MaxCharacters; ++i)
    {
        // Takes i by reference and may move it past tags and images, even to the end of the text,
        // so i is tested again below.
        if (!ApplyFormatRuns(i))
            return false;
        // Recorded before the character moves the cursor, as the caret stands in front of it.
        m_Characters[size_t(i)].cursorPos = Vector2f(m_CursorX, m_CursorY);
        if (i < m_MaxCharacters)
        {
            const uint16_t c = m_Text[i];
            bool ok = true;
            if (c == '\t')
                ok = Tab(i);
            else if (c == ' ')
                Space(i);
            else if (c == '\n')
                ok = LineEnd(i);
            else
                ok = Glyph(i, c);
            if (ok)
                continue;
            // A tab or glyph fails through Wrap, which has already cleared m_Fits. A line break
            // that fails goes on to the lines below, which clear it.
            if (c != '\n')
                return false;
        }
        else if (LineEnd(i))
            continue;
        m_Fits = m_Fits && i == m_MaxCharacters;
        return m_Fits;
    }
    return m_Fits;
}

// Writes positions only; colour and uv are up to the caller. The corners go round from (x0, y0) by
// way of (x1, y0). Character 3 fills vertices 12 to 15 and sets m_VertexEnd to 16.
void TextMeshGenerator::WriteQuad(int32_t i, float x0, float y0, float x1, float y1)
{
    UIVertex* quad = m_Vertices + 4 * i;
    quad[0].position = Vector3f(x0, y0, 0.0f);
    quad[1].position = Vector3f(x1, y0, 0.0f);
    quad[2].position = Vector3f(x1, y1, 0.0f);
    quad[3].position = Vector3f(x0, y1, 0.0f);
    m_VertexEnd = 4 * i + 4;
}

// Adds the quad's two triangles: character 2 gives 9, 10, 8 and 10, 11, 8. Spaces, tabs, line
// breaks and markup do not come here, so their quads are not drawn.
void TextMeshGenerator::AddIndices(int32_t i, int32_t material)
{
    if (!m_Settings.buildIndices)
        return;
    dynamic_array<uint16_t>& list = m_Buffers.indices[material];
    const uint16_t base = uint16_t(4 * i);
    const size_t at = list.size();
    list.resize_uninitialized(at + 6);
    uint16_t* out = list.data() + at;
    out[0] = uint16_t(base + 1);
    out[1] = uint16_t(base + 2);
    out[2] = base;
    out[3] = uint16_t(base + 2);
    out[4] = uint16_t(base + 3);
    out[5] = base;
}

// Applies the runs that start at or before i and moves i past their markup. In "<b>x</b>"
// characters 0 to 2 get empty quads and i becomes 3; the closing run starts at 4 and waits for the
// next call.
bool TextMeshGenerator::ApplyFormatRuns(int32_t& i)
{
    const dynamic_array<TextFormatRun>& runs = m_Buffers.runs;
    while (size_t(m_NextRun) < runs.size() && runs[size_t(m_NextRun)].start <= i)
    {
        const TextFormatRun& run = runs[size_t(m_NextRun++)];
        m_Formats.Apply(run);
        m_TopLineHeight = LineHeightForSize(Top().size);
        m_TopSpaceAdvance = Snap(m_Font.GetGlyphAdvance(' ', Top().size, uint32_t(Top().style)));
        if ((run.flags & kFormatImage) && !run.IsClosing())
        {
            // Layout records a caret after this method has moved i on, so the image's own slot has
            // to be filled here.
            m_Characters[size_t(i)].cursorPos = Vector2f(m_CursorX, m_CursorY);
            if (!InlineImage(i, run))
                return false;
            // Steps over the slot that holds the image, so the loop below empties just the rest of
            // the tag. The image's closing run has length 0 and pops its format in the next round.
            ++i;
        }
        // Markup keeps its slots, without size, so that vertices and carets still go by text
        // index.
        for (; i < run.start + run.length; ++i)
        {
            WriteQuad(i, m_CursorX, m_CursorY, m_CursorX, m_CursorY);
            m_Characters[size_t(i)] = UICharInfo{Vector2f(m_CursorX, m_CursorY), 0.0f};
            m_Buffers.lineHeights[size_t(i)] = 0.0f;
        }
    }
    // Stored before the character is laid out, because Glyph and Wrap read it to find the height
    // of a line.
    m_Buffers.lineHeights[size_t(i)] = m_TopLineHeight;
    return true;
}

// Places an image in the line like a glyph. Its height is the size in force; its width follows
// from the tag's proportions, so size 20 with width 2 and height 1 is 40 wide.
bool TextMeshGenerator::InlineImage(int32_t i, const TextFormatRun& run)
{
    const TextFormat& top = Top();
    float size = Snap(float(top.size));
    if (size == 0.0f)
        size = m_FontSize != 0 ? float(m_FontSize) : m_Ascent;
    // How far the image reaches below the baseline: font size 16 with ascent 13 gives 3, so an
    // image of size 16 spans from 13 above to 3 below.
    const float drop = Snap(float(m_FontSize) - m_Ascent);
    // An image of height 0 has no proportions: it takes no width.
    const float width = run.imageHeight != 0.0f ? Snap(size * (run.imageWidth / run.imageHeight)) : 0.0f;
    const float x = m_CursorX;
    const float y = m_CursorY;
    WriteQuad(i, x, y + drop - size, x + width, y + drop);
    UIVertex* quad = m_Vertices + 4 * i;
    const float ix = run.imageX, iy = run.imageY, iw = run.imageWidth, ih = run.imageHeight;
    // The upper corners take the larger v: positions grow downwards while v runs the other way.
    quad[0].uv0 = Vector2f(ix, iy + ih);
    quad[1].uv0 = Vector2f(ix + iw, iy + ih);
    quad[2].uv0 = Vector2f(ix + iw, iy);
    quad[3].uv0 = Vector2f(ix, iy);
    for (int32_t k = 0; k < 4; ++k)
        quad[k].color = top.color;
    AddIndices(i, top.material);

    const float lineHeight = LineHeightForSize(TruncateToInt(size));
    m_Buffers.lineHeights[size_t(i)] = lineHeight;
    if (lineHeight > m_CurrentLineHeight)
        m_CurrentLineHeight = size;
    m_Characters[size_t(i)].charWidth = width;
    // The first image or glyph after spaces or tabs starts a word; Wrap carries everything from
    // m_WordStart on to the next line.
    if (m_PendingBreaks > 0)
    {
        m_WordStart = i;
        m_WordX = m_CursorX;
        m_PendingBreaks = 0;
    }
    if (m_Settings.widthLimit > 0.0f && m_CursorX + width > m_Settings.widthLimit && !Wrap(i))
        return false;
    m_WordWidth += width;
    m_CursorX += width;
    m_LineWidth += width;
    // The next glyph is thereby not kerned against the character before the image.
    m_PreviousChar = 0;
    return true;
}

bool TextMeshGenerator::Glyph(int32_t i, uint16_t c)
{
    const TextFormat& top = Top();
    // One lookup for the rectangles and the advance.
    const CharacterInfo* glyph = m_Font.GetGlyph(c, top.size, uint32_t(top.style));
    // With no glyph these stay zero: the quad has no area and the cursor does not move.
    Rectf vert(0.0f, 0.0f, 0.0f, 0.0f);
    Rectf uv(0.0f, 0.0f, 0.0f, 0.0f);
    bool flipped = false;
    float advance = 0.0f;
    if (glyph != nullptr)
    {
        vert = glyph->vert;
        uv = glyph->uv;
        flipped = glyph->flipped;
        advance = Snap(glyph->advance * m_Font.GetTracking());
    }
    m_Characters[size_t(i)].charWidth = advance;
    // A glyph without ink still advances; a missing one takes no room.
    if (vert.width == 0.0f)
    {
        vert.width = advance;
        vert.height = 0.0f;
    }
    // Kerning moves this glyph, so it is applied before the quad is written. The line and word
    // widths take it too, because they have to follow the cursor.
    if (m_HasKerning && m_PreviousChar != -1)
    {
        float kerning = m_Font.GetKerning(uint16_t(m_PreviousChar), c);
        if (m_EffectiveSize != 0)
            kerning *= m_FontSize != 0 ? float(top.size / m_FontSize) : 0.0f;
        kerning = Snap(kerning);
        m_CursorX += kerning;
        m_LineWidth += kerning;
        m_WordWidth += kerning;
    }

    // Glyph rectangles have y upwards, hence the minus signs. Each edge is rounded by itself, so
    // both land on the pixel grid: y 11.4 with height -14 gives topY -11 and bottomY 3.
    float left, right, topY, bottomY;
    if (m_Settings.pixelSnap)
    {
        const float scale = m_Settings.pixelScale;
        left = Snap(vert.x);
        right = Snap(vert.x + vert.width);
        if (scale == 1.0f)
        {
            topY = Floor(-vert.y + 0.5f);
            bottomY = Floor(0.5f - (vert.y + vert.height));
        }
        else
        {
            topY = std::floor(-vert.y * scale + 0.5f) / scale;
            bottomY = std::floor(0.5f - (vert.y + vert.height) * scale) / scale;
        }
    }
    else
    {
        left = vert.x;
        right = vert.x + vert.width;
        topY = -vert.y;
        bottomY = -(vert.y + vert.height);
    }
    WriteQuad(i, m_CursorX + left, m_CursorY + topY, m_CursorX + right, m_CursorY + bottomY);
    UIVertex* quad = m_Vertices + 4 * i;
    if (!flipped)
    {
        quad[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
        quad[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
        quad[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
        quad[3].uv0 = Vector2f(uv.x, uv.y);
    }
    else
    {
        // A flipped glyph lies turned in the atlas: along the quad's first edge v changes and u
        // stays the same.
        quad[0].uv0 = Vector2f(uv.x + uv.width, uv.y);
        quad[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
        quad[2].uv0 = Vector2f(uv.x, uv.y + uv.height);
        quad[3].uv0 = Vector2f(uv.x, uv.y);
    }
    for (int32_t k = 0; k < 4; ++k)
        quad[k].color = top.color;
    AddIndices(i, top.material);

    // Glyphs raise the height of the line; spaces and tabs in a larger size do not.
    m_CurrentLineHeight = std::max(m_CurrentLineHeight, m_Buffers.lineHeights[size_t(i)]);
    if (m_PendingBreaks > 0)
    {
        m_WordStart = i;
        m_WordX = m_CursorX;
        m_PendingBreaks = 0;
    }
    // Tested after the quad is written but before the cursor advances: Wrap moves this quad with
    // its word, and the advance is then added on the new line.
    if (m_Settings.widthLimit > 0.0f && m_CursorX + advance > m_Settings.widthLimit && !Wrap(i))
        return false;
    m_WordWidth += advance;
    m_CursorX += advance;
    m_LineWidth += advance;
    m_PreviousChar = c;
    return true;
}

void TextMeshGenerator::Space(int32_t i)
{
    const float advance = m_TopSpaceAdvance;
    WriteQuad(i, m_CursorX, m_CursorY, m_CursorX + advance, m_CursorY);
    m_Characters[size_t(i)].charWidth = advance;
    // The first space of a gap marks the character before it as the last that counts, so a wrapped
    // line is aligned without the gap. In "ab  cd" that is character 1, whichever space comes
    // later.
    if (m_PendingBreaks++ == 0)
        m_LastChar = i - 1;
    m_LineWidth += advance;
    m_WordWidth = 0.0f;
    m_CursorX += advance;
}

bool TextMeshGenerator::Tab(int32_t i)
{
    // Unlike a space, a tab that opens a gap counts in the line's alignment itself.
    if (m_PendingBreaks++ == 0)
        m_LastChar = i;
    // A tab width below one pixel would divide by zero: the tab stays put.
    const float x = m_TabWidth > 0.0f ? Snap((std::floor(m_CursorX / m_TabWidth) + 1.0f) * m_TabWidth) : m_CursorX;
    // The new x is measured from the start of the line, so it replaces the width. With stops every
    // 20, a cursor at 45 goes to 60, and one at 40 also goes to 60.
    m_LineWidth = x;
    WriteQuad(i, x, m_CursorY, x, m_CursorY);
    m_WordWidth = 0.0f;
    m_Characters[size_t(i)].charWidth = x - m_CursorX;
    m_CursorX = x;
    if (m_Settings.widthLimit > 0.0f && x > m_Settings.widthLimit)
        return Wrap(i);
    return true;
}

// Ends a line at a line break or at the end of the text: aligns it, lowers it to its baseline,
// records it and resets the state for the next one.
bool TextMeshGenerator::LineEnd(int32_t i)
{
    WriteQuad(i, m_CursorX, m_CursorY, m_CursorX, m_CursorY);
    m_Characters[size_t(i)].charWidth = 0.0f;
    // The line break's own slot moves with the line but does not count for its width.
    AlignLine(m_LineStart, i - 1, i);
    const float baseline = m_FontLineSpacing != 0.0f ? Snap(m_CurrentLineHeight / m_FontLineSpacing * m_Ascent) : 0.0f;
    MoveCharacters(m_LineStart, i, 0.0f, baseline, false);
    m_Lines.push_back(UILineInfo{m_LineStart, TruncateToInt(m_CurrentLineHeight), m_CursorY});
    m_LargestWidth = std::max(m_LargestWidth, m_LineWidth);
    const float lineHeight = Snap(m_CurrentLineHeight);
    if (m_CursorY + lineHeight > m_Settings.heightLimit && !m_Settings.keepOverflowingLines)
    {
        CutAt(m_LineStart);
        return false;
    }
    m_CursorY += lineHeight + Snap(m_ExtraLeading);
    m_CursorX = 0.0f;
    m_LineWidth = 0.0f;
    m_PendingBreaks = 0;
    m_CurrentLineHeight = m_BaseLineHeight;
    m_LineStart = m_WordStart = m_LastChar = i + 1;
    m_WordX = 0.0f;
    return true;
}

// Moves the current word, up to and including character i, to a new line and finishes the old one.
// The caller adds the width of i afterwards.
bool TextMeshGenerator::Wrap(int32_t i)
{
    // A single word wider than the line is split here.
    if (m_WordStart == m_LineStart)
    {
        // Character i becomes the word to carry over. This counts as not fitting, although the
        // layout goes on.
        m_WordStart = i;
        m_WordWidth = 0.0f;
        m_WordX = m_CursorX;
        m_LastChar = i - 1;
        m_Fits = false;
    }
    const float* heights = m_Buffers.lineHeights.data();
    // m_CurrentLineHeight may already include the word that leaves, so both heights are taken
    // afresh: the old line from the characters before the word, the new one from the word itself.
    float height = heights[m_LineStart];
    for (int32_t k = m_LineStart + 1; k < m_WordStart; ++k)
        height = std::max(height, heights[k]);
    float next = m_BaseLineHeight;
    for (int32_t k = m_WordStart; k <= i; ++k)
        next = std::max(next, heights[k]);

    const float baseline = m_FontLineSpacing != 0.0f ? Snap(height / m_FontLineSpacing * m_Ascent) : 0.0f;
    // When a single character overruns an empty line, nothing stands before it to be moved.
    if (m_WordStart > m_LineStart)
        MoveCharacters(m_LineStart, m_WordStart - 1, 0.0f, baseline, false);
    m_Lines.push_back(UILineInfo{m_LineStart, TruncateToInt(height), m_CursorY});
    AlignLine(m_LineStart, m_LastChar, m_WordStart - 1);
    m_LargestWidth = std::max(m_LargestWidth, m_WordX);

    const float advance = Snap(height) + Snap(m_ExtraLeading);
    m_CursorY += advance;
    // Asks whether the new line would fit; if it is cut, the finished line above stays.
    if (m_CursorY + Snap(next) > m_Settings.heightLimit)
    {
        m_Fits = false;
        if (!m_Settings.keepOverflowingLines)
        {
            CutAt(m_WordStart);
            return false;
        }
    }
    // Brings the word to x = 0 of the new line, carets included. A word that began at 80 with the
    // cursor at 110 leaves the cursor at 30.
    MoveCharacters(m_WordStart, i, -m_WordX, advance, true);
    m_CursorX -= m_WordX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_WordStart;
    m_WordX = 0.0f;
    m_LastChar = m_WordStart;
    m_CurrentLineHeight = next;
    return true;
}

// Moves first to last so that the line sits at x = 0 by its left edge, middle or right edge;
// lastThatCounts ends the measured part. A line from 0 to 100 moves by -50 when centred. An empty
// line stays where it is.
void TextMeshGenerator::AlignLine(int32_t first, int32_t lastThatCounts, int32_t last)
{
    if (lastThatCounts < first)
        return;
    const UICharInfo& end = m_Characters[size_t(lastThatCounts)];
    // Geometry alignment measures the drawn quads; otherwise the caret positions and advances
    // count, blank margins of the glyphs included.
    const float right = m_Settings.geometryAlignment ? m_Vertices[4 * lastThatCounts + 1].position.x
                                                     : end.cursorPos.x + end.charWidth;
    const float left = m_Settings.geometryAlignment ? m_Vertices[4 * first].position.x
                                                    : m_Characters[size_t(first)].cursorPos.x;
    float dx;
    switch (m_Settings.alignment)
    {
    case 0: dx = -left; break;
    case 1: dx = -(left + right) * 0.5f; break;
    case 2: dx = -right; break;
    default: return;
    }
    MoveCharacters(first, last, Snap(dx), 0.0f, true);
}

void TextMeshGenerator::MoveCharacters(int32_t first, int32_t last, float dx, float dy, bool carets)
{
    // Left-aligned lines often need no move at all, which saves the walk over their vertices.
    if (dx == 0.0f && dy == 0.0f)
        return;
    for (int32_t k = first; k <= last; ++k)
    {
        UIVertex* quad = m_Vertices + 4 * k;
        for (int32_t v = 0; v < 4; ++v)
        {
            quad[v].position.x += dx;
            quad[v].position.y += dy;
        }
        if (carets)
        {
            m_Characters[size_t(k)].cursorPos.x += dx;
            m_Characters[size_t(k)].cursorPos.y += dy;
        }
    }
}

// Keeps the characters before first: a cut at 10 leaves 10 carets and heights and sets m_VertexEnd
// to 44.
void TextMeshGenerator::CutAt(int32_t first)
{
    m_Characters.resize_uninitialized(size_t(first));
    m_Buffers.lineHeights.resize_uninitialized(size_t(first));
    m_VertexEnd = 4 * first + 4;
}

Rectf TextMeshGenerator::GetTextBounds() const
{
    // Each line end adds the extra leading, and the last one is taken off again: three lines of 20
    // with leading 10 leave the cursor at 90, and the block is 80 high. Valid after Layout.
    const float height = m_CursorY - Snap(m_ExtraLeading);
    const float width = Snap(m_LargestWidth);
    switch (m_Settings.alignment)
    {
    case 0: return Rectf(0.0f, 0.0f, width, height);
    case 1: return Rectf(-Snap(m_LargestWidth * 0.5f), 0.0f, width, height);
    case 2: return Rectf(-width, 0.0f, std::fabs(width), height);
    default: return Rectf(0.0f, 0.0f, 0.0f, height);
    }
}
