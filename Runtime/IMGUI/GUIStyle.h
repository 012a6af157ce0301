#pragma once
// The native GUI style: how a control looks (a background texture and text
// colour for each of eight interaction states, borders, margins, padding,
// overflow, font, alignment, image placement, clipping, fixed sizes) and the
// routines that draw content (text, image or both) in a rectangle with it
// (background nine-sliced through the GUI clip material, text through the
// text mesh cache and the clip-text material, cursor, selection and
// composition underline) and measure content (size, height for a width,
// minimum and maximum width, cursor positions). Drawing happens only in
// repaint passes, in the current GUI clip's coordinates; text layouts come
// through the text module (ITextRendering), and without it text is empty.
//
// The stored fields are GUIStyleData's (Runtime/Mono/GUIStyleData.h). The
// managed GUIStyle owns one record; the states and offsets live inside it
// (their pointers stay valid as long as the style). Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/GUIStyleData.h"
#include "Runtime/Utilities/UTF16String.h"

class CachedTextMesh;
class Font;
class GUIState;
class Texture;
class Texture2D;

// The content a control shows: text, tooltip (UTF-16) and an image
// (texture instance ID, 0 for none).
struct GUIContentData
{
    UTF16String text;
    UTF16String tooltip;
    int32_t image = 0;
};

// A state's background when it resolves to a live or loadable texture
// (a state "exists" for drawing only then).
Texture2D* GetGUIStyleStateBackground(const GUIStyleState& state);

class GUIStyle : public GUIStyleData
{
public:
    enum { kStateCount = 8, kOffsetCount = 4 };

    GUIStyle() = default;
    GUIStyle(const GUIStyle& other) = default;
    GUIStyle& operator=(const GUIStyle& other) = default;

    // 0 normal, 1 hover, 2 active, 3 focused, 4 onNormal ... 7 onFocused;
    // null outside 0-7.
    GUIStyleState* GetState(int32_t index);
    // 0 border, 1 margin, 2 padding, 3 overflow; null outside 0-3.
    RectOffset* GetOffset(int32_t index);

    // The style's font when it resolves, else the default font, else the
    // built-in "Arial.ttf" (loaded once); null and logged when none exists.
    Font* GetFont() const;
    // The font's line spacing, scaled to fontSize (at most 500) when both
    // sizes are set; 0 without a font.
    float GetLineHeight() const;
    // The state drawn for the flags (a state counts only with a background).
    const GUIStyleState& ChooseState(const GUIState& gui, bool isHover, bool isActive, bool on,
                                     bool hasKeyboardFocus) const;

    void Draw(GUIState& gui, const Rectf& position, const GUIContentData& content, bool isHover, bool isActive,
              bool on, bool hasKeyboardFocus) const;
    void DrawWithControlID(GUIState& gui, const Rectf& position, const GUIContentData& content, int32_t controlID,
                           bool on) const;
    void DrawCursor(GUIState& gui, const Rectf& position, const GUIContentData& content, int32_t cursorIndex,
                    const ColorRGBAf& cursorColor) const;
    void DrawWithTextSelection(GUIState& gui, const Rectf& position, const GUIContentData& content, bool isHover,
                               bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                               int32_t firstSelected, int32_t lastSelected, const ColorRGBAf& cursorColor,
                               const ColorRGBAf& selectionColor) const;

    Vector2f CalcSize(GUIState& gui, const GUIContentData& content) const;
    // A constraint of 0 or less means none.
    Vector2f CalcSizeWithConstraints(GUIState& gui, const GUIContentData& content, const Vector2f& constraints) const;
    float CalcHeight(GUIState& gui, const GUIContentData& content, float width) const;
    // Without the text module the outputs keep their values.
    void CalcMinMaxWidth(GUIState& gui, const GUIContentData& content, float& minWidth, float& maxWidth) const;
    Vector2f GetCursorPixelPosition(GUIState& gui, const Rectf& position, const GUIContentData& content,
                                    int32_t cursorStringIndex) const;
    int32_t GetCursorStringIndex(GUIState& gui, const Rectf& position, const GUIContentData& content,
                                 const Vector2f& cursorPixelPosition) const;
    int32_t GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const;

    // The rectangle inside the padding.
    Rectf GetContentRect(const Rectf& r) const;

private:
    // A layout of the text for a content rectangle; null without text
    // module, font or text.
    CachedTextMesh* RequestLayout(const GUIState& gui, const UTF16String& text, const Rectf& contentRect,
                                  int32_t imageID, const ColorRGBAf& color) const;
    CachedTextMesh* RequestLayoutWithWrap(const GUIState& gui, const UTF16String& text, float wrapWidth,
                                          const ColorRGBAf& color) const;
    ColorRGBAf MeasuringColor(const GUIState& gui) const;
    void DrawBackground(GUIState& gui, const Rectf& rect, const GUIStyleState& state) const;
    void DrawContent(GUIState& gui, const Rectf& rect, const GUIContentData& content,
                     const GUIStyleState& state) const;
    void DrawText(const Rectf& textRect, CachedTextMesh& layout, const ColorRGBAf& color) const;
    // The clip of selection and composition drawing; false when clipping
    // leaves nothing.
    Rectf SelectionClip(const GUIState& gui, const Rectf& rect, bool& clipped) const;
    void DrawSelection(GUIState& gui, const Rectf& rect, const GUIContentData& content, int32_t first, int32_t last,
                       const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawComposition(GUIState& gui, const Rectf& rect, const GUIContentData& content, int32_t first,
                         int32_t last, const GUIStyleState& state) const;
};

// The font every style without a font of its own uses (0: none).
void SetGUIStyleDefaultFont(int32_t fontInstanceID);
int32_t GetGUIStyleDefaultFont();

// The horizontal and vertical factors of an alignment (0 to 8; any other
// value gives 0, 0).
float GetGUIAlignmentHorizontalFactor(int32_t alignment);
float GetGUIAlignmentVerticalFactor(int32_t alignment);

// Where the image and the text go inside the content rectangle c for their
// sizes, the image placement, alignment and content offset; the image may
// shrink. An empty rectangle (0 width) means that part is not drawn. The
// size the content takes (image and text together) is returned.
Vector2f CalcContentRects(const Rectf& c, Vector2f imageSize, Vector2f textSize, int32_t imagePosition,
                          int32_t alignment, const Vector2f& contentOffset, Rectf& imageRect, Rectf& textRect);
