/*
 * Lays out text in a box by running a new TextMeshGenerator over the same reused buffers, once for
 * a fixed size or repeatedly for best fit, and keeps the output of the last run. Populate converts
 * the text, sizes the arrays, searches for the size, then turns the y-down layout into y-up
 * positions relative to the pivot.
 */
#include "Runtime/TextRendering/NativeTextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/TextRendering/Font.h"

namespace
{
NativeTextGenerator::PassObserver s_PassObserver = nullptr;

// floor(v) as a font size, at most 500; a value that is no number is 0.
int32_t FloorToSize(float value)
{
    // The negated test also catches NaN, which fails every comparison and must not reach the
    // integer cast.
    if (!(value > -1.0e9f))
        return 0;
    return int32_t(std::min(std::floor(value), float(Font::kMaxFontSize)));
}

// Halves round up: 2.5 gives 3 and -2.5 gives -2.
float SnapToPixel(float value)
{
    return std::floor(value + 0.5f);
}
}

NativeTextGenerator::NativeTextGenerator() = default;

void NativeTextGenerator::SetPassObserver(PassObserver observer)
{
    s_PassObserver = observer;
}

// Layout runs only after Prepare succeeds, but bounds, vertex count and line height are read
// either way, since Populate uses the last pass even when it did not fit.
NativeTextGenerator::PassResult NativeTextGenerator::RunPass(Font& font, int32_t length, const TextMeshSettings& settings)
{
    TextMeshGenerator generator(m_Text.data(), length, font, settings, m_Vertices.data(), int32_t(m_Vertices.size()),
                                m_Characters, m_Lines, m_Buffers);
    if (s_PassObserver != nullptr)
        s_PassObserver(generator.GetEffectiveSize());
    PassResult result;
    result.fits = generator.Prepare();
    if (result.fits)
        result.fits = generator.Layout();
    result.bounds = generator.GetTextBounds();
    result.vertexCount = generator.GetVertexCount();
    result.currentLineHeight = generator.GetCurrentLineHeight();
    return result;
}

bool NativeTextGenerator::Populate(const char* text, size_t byteCount, Font* font, const TextGenerationSettings& settings)
{
    // Cleared first, so the exit without a font leaves the generator invalid.
    m_Valid = false;
    if (font == nullptr)
        return false;
    if (text == nullptr)
        byteCount = 0;

    // Column and row come from anchor % 3 and anchor / 3, so 5 means right column, middle row.
    // Values out of range become 0, the upper left.
    int32_t anchor = settings.anchor;
    if (anchor < 0 || anchor > 8)
        anchor = 0;
    const float scale = settings.scaleFactor;
    const float boxWidth = settings.extents.x * scale + 0.0001f;
    const float boxHeight = settings.extents.y * scale + 0.0001f;
    const float widthLimit = settings.horizontalOverflow == 1 ? FLT_MAX : boxWidth;
    const float heightLimit = settings.verticalOverflow == 1 ? FLT_MAX : boxHeight;

    // With both axes overflowing there is no box to fit into, so the requested size is used.
    const bool bestFit = settings.bestFit && !(settings.horizontalOverflow == 1 && settings.verticalOverflow == 1);
    // A maxSize below minSize counts as minSize. Sizes 10 to 40 at scale 1.5 give low 15 and high
    // 60, and a start of 75 is clamped to 60.
    int32_t low = FloorToSize(float(settings.minSize) * scale);
    int32_t high = FloorToSize(float(std::max(settings.minSize, settings.maxSize)) * scale);
    int32_t start = FloorToSize(float(settings.fontSize) * scale);
    if (bestFit)
        start = std::min(std::max(start, low), high);

    // UTF-16 never needs more units than the UTF-8 text has bytes; four
    // vertices per byte and four for the end of the text.
    m_Text.resize_uninitialized(byteCount + 1);
    const int32_t length = int32_t(ConvertUTF8toUTF16Replacing(text, byteCount, m_Text.data()));
    m_Vertices.resize_initialized(4 * byteCount + 4, UIVertex::Default());

    TextMeshSettings pass;
    pass.color = settings.color;
    pass.fontSize = start;
    pass.scale = scale;
    pass.alignment = anchor % 3;
    pass.widthLimit = widthLimit;
    pass.heightLimit = heightLimit;
    pass.richText = settings.richText;
    pass.pixelSnap = true;
    pass.pixelScale = 1.0f;
    pass.style = settings.style;
    pass.tabSize = 4;
    pass.lineSpacing = settings.lineSpacing;
    pass.keepOverflowingLines = settings.keepOverflowingLines;
    pass.geometryAlignment = settings.geometryAlignment;
    pass.buildIndices = false;

    int32_t size = start;
    // fontSize stays at start in each pass and only this ratio changes. A start of 0 must not be
    // divided by.
    pass.sizeRatio = start != 0 ? float(size) / float(start) : 1.0f;
    PassResult result = RunPass(*font, length, pass);
    // Binary search between the smallest and largest size for the largest
    // that fits; the last pass is the result.
    while (bestFit && low < high)
    {
        if (result.fits)
            low = size;
        else
            high = size - 1;
        // Rounds up so that low = size always makes progress; rounding down would loop forever at
        // high = low + 1. From 10 to 40, a start of 14 that fits leads to 27; if that fails, 20 is
        // next. The loop ends with a pass at low, the smallest size if none fits.
        size = low + (high - low + 1) / 2;
        pass.sizeRatio = start != 0 ? float(size) / float(start) : 1.0f;
        result = RunPass(*font, length, pass);
    }
    m_BestFitFontSize = size;

    // A text whose line does not fit hangs from the top.
    if (result.currentLineHeight > heightLimit && anchor >= 3)
        anchor %= 3;
    const float width = settings.horizontalOverflow == 1 && settings.measuredBounds ? result.bounds.width : boxWidth;
    const float height = settings.verticalOverflow == 1 && settings.measuredBounds ? result.bounds.height : boxHeight;
    m_ExtentsWidth = width;
    m_ExtentsHeight = height;

    const int32_t column = anchor % 3;
    const int32_t row = anchor / 3;
    // Negative when the text is taller than the box, so middle text then sticks out equally above
    // and below.
    const float leftover = height - result.bounds.height;
    // Lines are already aligned around x = 0 by pass.alignment, so the column needs only the box
    // width, not the text's. Only the anchor part is snapped; the pivot part may stay fractional.
    const float offsetX = SnapToPixel(column == 0 ? 0.0f : (column == 1 ? width * 0.5f : width)) - settings.pivot.x * width;
    // pivot.y counts from the bottom but the layout from the top, hence 1 - pivot.y. With height
    // 50, pivot.y 0 and upper anchor, the offset is -50 and a vertex at 0 ends at 50.
    const float offsetY =
        SnapToPixel(row == 0 ? 0.0f : (row == 1 ? leftover * 0.5f : leftover)) - (1.0f - settings.pivot.y) * height;

    m_VertexCount = result.vertexCount;
    for (int32_t v = 0; v < m_VertexCount; ++v)
    {
        Vector3f& position = m_Vertices[size_t(v)].position;
        position.x += offsetX;
        position.y = -(position.y + offsetY);
    }
    for (UICharInfo& character : m_Characters)
    {
        character.cursorPos.x += offsetX;
        character.cursorPos.y = -(character.cursorPos.y + offsetY);
    }
    for (UILineInfo& line : m_Lines)
        line.topY = -(line.topY + offsetY);
    // Cuts the worst-case array to the vertices really written, so its size matches m_VertexCount.
    m_Vertices.resize_uninitialized(size_t(m_VertexCount));
    m_Valid = true;
    return true;
}
