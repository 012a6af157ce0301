#pragma once
// The native half of a managed TextGenerator: lays a label out inside a
// rectangle (wrapping or overflowing each way, best-fit sizing, an anchor
// and a pivot) and keeps the vertices, carets and lines of its last
// completed Populate. Positions are y-up, relative to the pivot.
//
// The arrays keep their memory from call to call: a label populated again
// at the same length allocates nothing. Main thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/UIVertex.h"

class Font;

struct TextGenerationSettings
{
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t fontSize = 0;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    int32_t style = 0;
    bool richText = false;
    bool bestFit = false;
    int32_t minSize = 0;
    int32_t maxSize = 0;
    int32_t verticalOverflow = 0;    // 0 truncate, 1 overflow
    int32_t horizontalOverflow = 0;  // 0 wrap, 1 overflow
    bool measuredBounds = false;     // an overflowing axis reports the text's size
    int32_t anchor = 0;              // TextAnchor 0-8
    Vector2f extents = Vector2f(0.0f, 0.0f);
    Vector2f pivot = Vector2f(0.0f, 0.0f);  // fractions of the rectangle, (0, 0) lower left
    bool keepOverflowingLines = false;
    bool geometryAlignment = false;
};

class NativeTextGenerator
{
public:
    NativeTextGenerator();

    // text: UTF-8 (invalid sequences read as U+FFFD). Without a font the
    // results stay as they were and the generator is not valid. Returns
    // whether it is valid.
    bool Populate(const char* text, size_t byteCount, Font* font, const TextGenerationSettings& settings);

    bool IsValid() const { return m_Valid; }
    int32_t GetVertexCount() const { return m_Valid ? m_VertexCount : 0; }
    int32_t GetLineCount() const { return m_Valid ? int32_t(m_Lines.size()) : 0; }
    float GetExtentsWidth() const { return m_ExtentsWidth; }
    float GetExtentsHeight() const { return m_ExtentsHeight; }
    int32_t GetBestFitFontSize() const { return m_BestFitFontSize; }
    const dynamic_array<UIVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<UICharInfo>& GetCharacters() const { return m_Characters; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }

    // Test hook: called with each layout pass's effective size.
    typedef void (*PassObserver)(int32_t size);
    static void SetPassObserver(PassObserver observer);

private:
    struct PassResult
    {
        bool fits;
        Rectf bounds;
        int32_t vertexCount;
        float currentLineHeight;
    };
    PassResult RunPass(Font& font, int32_t length, const TextMeshSettings& settings);

    dynamic_array<UIVertex> m_Vertices;
    dynamic_array<UICharInfo> m_Characters;
    dynamic_array<UILineInfo> m_Lines;
    bool m_Valid = false;
    float m_ExtentsWidth = 0.0f;
    float m_ExtentsHeight = 0.0f;
    int32_t m_VertexCount = 0;
    int32_t m_BestFitFontSize = 0;

    dynamic_array<uint16_t> m_Text;
    TextLayoutBuffers m_Buffers;
};
