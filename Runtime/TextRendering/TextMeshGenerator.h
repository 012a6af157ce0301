#pragma once
// One layout run of a text: construct with the text and settings, Prepare
// (markup, glyphs made present, limits), Layout once, read the results.
//
// Layout works in a y-down space whose origin is the top-left corner of the
// text block; lengths are pixels of the effective font size. Every character
// writes one quad of four vertices in order (glyphs and inline images draw;
// spaces, tabs, line ends and markup characters set positions only), so the
// output must hold four vertices per character plus four. Lines wrap at
// word starts when a width limit is set, and lines that do not fit the
// height limit are dropped unless overflowing lines are kept. Lines are
// aligned around x = 0.
//
// The arrays the layout fills belong to the caller and keep their memory
// across runs, so a run allocates nothing once they have grown. Main thread:
// the font may rebuild its atlas while the glyphs are made present.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/TextRendering/TextFormat.h"
#include "Runtime/TextRendering/UIVertex.h"

class Font;

struct TextMeshSettings
{
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t fontSize = 0;        // 0: the font's own size
    float sizeRatio = 1.0f;      // multiplies the font size (best fit)
    float scale = 1.0f;          // multiplies sizes given in markup
    int32_t alignment = 0;       // 0 left, 1 centre, 2 right
    float widthLimit = 0.0f;     // wraps only when > 0
    float heightLimit = 0.0f;
    bool richText = false;
    bool pixelSnap = false;
    float pixelScale = 1.0f;
    int32_t style = 0;           // FontStyle bits: 1 bold, 2 italic
    int32_t tabSize = 4;         // in spaces
    float lineSpacing = 1.0f;    // multiplies the line height
    bool keepOverflowingLines = false;
    bool geometryAlignment = false;
    // Whether to fill the per-material index lists (a mesh needs them; a
    // label's vertices are drawn as quads without them).
    bool buildIndices = true;
};

// Working storage the layout reuses from run to run.
struct TextLayoutBuffers
{
    enum { kMaxMaterials = 8 };
    dynamic_array<TextFormatRun> runs;
    dynamic_array<uint32_t> runScratch;
    dynamic_array<TextFormat> formats;
    dynamic_array<float> lineHeights;
    dynamic_array<uint16_t> indices[kMaxMaterials];
};

class TextMeshGenerator
{
public:
    enum { kMaxCharacters = 16382 };

    // text: UTF-16 units. vertices: at least four entries; its size is the
    // capacity. characters and lines receive the carets and lines.
    TextMeshGenerator(const uint16_t* text, int32_t length, Font& font, const TextMeshSettings& settings,
                      UIVertex* vertices, int32_t vertexCapacity, dynamic_array<UICharInfo>& characters,
                      dynamic_array<UILineInfo>& lines, TextLayoutBuffers& buffers);

    // True when the first line fits the height.
    bool Prepare();
    // True when everything fitted (wrapping a word wider than the line, or a
    // dropped line, counts as not fitting).
    bool Layout();
    // x, y = 0, width, height of the laid-out block (see the alignment).
    Rectf GetTextBounds() const;

    int32_t GetVertexCount() const { return m_VertexEnd; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    int32_t GetEffectiveSize() const { return m_EffectiveSize; }
    // The line height in force at the end: the base height, or that of a
    // line that was dropped.
    float GetCurrentLineHeight() const { return m_CurrentLineHeight; }
    const dynamic_array<uint16_t>& GetIndices(int32_t material) const { return m_Buffers.indices[material]; }

private:
    float Snap(float value) const;
    float LineHeightForSize(int32_t size) const;
    const TextFormat& Top() const { return m_Formats.Top(); }
    void WriteQuad(int32_t i, float x0, float y0, float x1, float y1);
    void AddIndices(int32_t i, int32_t material);
    bool ApplyFormatRuns(int32_t& i);
    bool InlineImage(int32_t i, const TextFormatRun& run);
    bool Glyph(int32_t i, uint16_t c);
    void Space(int32_t i);
    bool Tab(int32_t i);
    bool LineEnd(int32_t i);
    bool Wrap(int32_t i);
    void AlignLine(int32_t first, int32_t lastThatCounts, int32_t last);
    void MoveCharacters(int32_t first, int32_t last, float dx, float dy, bool carets);
    // Drops the characters from `first` on (the quad of `first` stays written).
    void CutAt(int32_t first);

    const uint16_t* m_Text;
    int32_t m_Length;
    Font& m_Font;
    TextMeshSettings m_Settings;
    UIVertex* m_Vertices;
    int32_t m_VertexCapacity;
    dynamic_array<UICharInfo>& m_Characters;
    dynamic_array<UILineInfo>& m_Lines;
    TextLayoutBuffers& m_Buffers;
    TextFormatStack m_Formats;

    int32_t m_EffectiveSize;
    int32_t m_MaxCharacters = 0;
    int32_t m_MaterialCount = 1;
    int32_t m_NextRun = 0;
    float m_TabWidth = 0.0f;
    float m_FontLineSpacing = 0.0f;
    float m_Ascent = 0.0f;
    int32_t m_FontSize = 0;
    bool m_HasKerning = false;

    int32_t m_PreviousChar = -1;
    int32_t m_LineStart = 0;
    int32_t m_WordStart = 0;
    int32_t m_LastChar = 0;
    int32_t m_PendingBreaks = 0;
    float m_CursorX = 0.0f;
    float m_CursorY = 0.0f;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_WordX = 0.0f;
    float m_LargestWidth = 0.0f;
    float m_BaseLineHeight = 0.0f;
    // The line height of the top format's size (changes only with the runs).
    float m_TopLineHeight = 0.0f;
    // The snapped advance of a space in the top format.
    float m_TopSpaceAdvance = 0.0f;
    float m_CurrentLineHeight = 0.0f;
    float m_ExtraLeading = 0.0f;
    bool m_Fits = true;
    int32_t m_VertexEnd = 0;
};
