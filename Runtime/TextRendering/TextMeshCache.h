#pragma once
// Text drawn every frame is laid out once: the cache keeps one mesh per
// distinct text and settings, made by the layout engine on the first request
// and handed back to every equal request after it. Entries not asked for in
// more than five frames go at the per-frame trim; all go when a font atlas
// changes (the glyph uvs in them are stale then).
//
// Meshes and carets are in layout coordinates: y grows downwards from the
// top of the block, lines are aligned around x = 0. Clients place the block
// with GetAnchorOffset and their own matrices.
//
// Main thread only. An entry pointer stays valid until the next Trim or Clear.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
class Mesh;

// The text and settings of one cache request. text is UTF-16.
struct TextMeshRequest
{
    const uint16_t* text = nullptr;
    int32_t length = 0;
    Font* font = nullptr;       // null: the built-in font
    int32_t anchor = 0;         // 0-8; 9 matches an entry of any anchor and alignment
    int32_t alignment = 0;      // 0 left, 1 centre, 2 right; 3 follows the anchor's column
    bool richText = false;
    bool pixelCorrect = false;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t fontSize = 0;       // 0: the font's own size
    float wrapWidth = 0.0f;     // 0: no wrapping
    float tabSize = 4.0f;
    float lineSpacing = 1.0f;
    float pixelScale = 1.0f;
    int32_t style = 0;
};

class CachedTextMesh
{
public:
    ~CachedTextMesh();

    // Null until generated; may hold no vertices for an empty text.
    Mesh* GetMesh() const { return m_Mesh; }
    // x, y, width, height of the laid-out block.
    const Rectf& GetBounds() const { return m_Bounds; }
    int32_t GetFontInstanceID() const { return m_Font; }
    int32_t GetAnchor() const { return m_Anchor; }
    int32_t GetAlignment() const { return m_Alignment; }
    int32_t GetFontSize() const { return m_FontSize; }
    int32_t GetStyle() const { return m_Style; }
    int32_t GetLastUsedFrame() const { return m_LastUsedFrame; }
    const dynamic_array<Vector2f>& GetCaretPositions() const { return m_Carets; }

    // Where the block's layout origin goes inside rect (y down): by the
    // anchor's column and row; (0, 0) for an anchor outside 0-8.
    Vector2f GetAnchorOffset(const Rectf& rect) const;
    // The caret before character index (clamped to the text) inside rect.
    Vector2f GetCursorPosition(const Rectf& rect, int32_t index) const;
    // The character index nearest to point inside rect.
    int32_t GetCursorIndex(const Rectf& rect, const Vector2f& point) const;

private:
    friend struct TextMeshCacheAccess;
    CachedTextMesh() = default;
    CachedTextMesh(const CachedTextMesh&) = delete;
    CachedTextMesh& operator=(const CachedTextMesh&) = delete;

    bool Matches(const TextMeshRequest& request, int32_t fontID) const;
    void Generate(Font& font);
    Mesh* LiveMesh() const;

    Mesh* m_Mesh = nullptr;
    int32_t m_MeshID = 0;
    int32_t m_Font = 0;
    Rectf m_Bounds = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    int32_t m_Anchor = 0;
    bool m_PixelCorrect = false;
    float m_WrapWidth = 0.0f;
    int32_t m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_RichText = false;
    int32_t m_FontSize = 0;
    float m_PixelScale = 1.0f;
    int32_t m_Style = 0;
    ColorRGBA32 m_Color;
    dynamic_array<uint16_t> m_Text{kMemUtility};
    dynamic_array<Vector2f> m_Carets{kMemDynamicArray};
    int32_t m_LastUsedFrame = 0;
};

namespace TextMeshCache
{
// The entry of the request's text and settings, generated on first request;
// null when there is no font at all (no built-in font either).
CachedTextMesh* Get(const TextMeshRequest& request);
// Deletes entries last used more than five frames ago (once per frame).
void Trim();
// Deletes every entry.
void Clear();
int32_t GetEntryCount();
}

// The player-loop hook that trims the cache.
void TextRenderingFrameUpdate();
