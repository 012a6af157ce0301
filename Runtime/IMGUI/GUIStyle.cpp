// The style record, its states and fonts, the content layout and the
// measuring routines (GUIStyleDraw.cpp draws).
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Instance IDs of the fallback fonts, 0 while unset. GetFont tries the settable default first and
// then the built-in font.
int32_t s_DefaultFont = 0;
int32_t s_BuiltinFont = 0;

// Shares of the free space put before the content, indexed by alignment in rows of three.
// Alignment 5 gives 1.0 across and 0.5 down, which is the right edge at middle height.
const float kHorizontalFactors[9] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
const float kVerticalFactors[9] = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};

// Accepts null, so ChooseState can test a state it has not picked yet.
bool HasBackground(const GUIStyleState* state)
{
    return state != nullptr && GetGUIStyleStateBackground(*state) != nullptr;
}

// Rounds to a whole number with halves going up: 33 at scale 0.5 is 16.5 and becomes 17.
float ScaledSize(float size, float scale)
{
    return std::floor(size * scale + 0.5f);
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
}

void SetGUIStyleDefaultFont(int32_t fontInstanceID)
{
    s_DefaultFont = fontInstanceID;
}

int32_t GetGUIStyleDefaultFont()
{
    return s_DefaultFont;
}

// An alignment outside 0..8 gives 0, the left edge here and the top edge in the vertical
// counterpart.
float GetGUIAlignmentHorizontalFactor(int32_t alignment)
{
    return alignment >= 0 && alignment < 9 ? kHorizontalFactors[alignment] : 0.0f;
}

float GetGUIAlignmentVerticalFactor(int32_t alignment)
{
    return alignment >= 0 && alignment < 9 ? kVerticalFactors[alignment] : 0.0f;
}

Texture2D* GetGUIStyleStateBackground(const GUIStyleState& state)
{
    return PPtr<Texture2D>::FromInstanceID(state.background.instanceID);
}

// The order of this table is the meaning of the index: the four plain states, then their "on"
// counterparts four places later. The pointer leads into the style itself and is valid only as
// long as the style.
GUIStyleState* GUIStyle::GetState(int32_t index)
{
    GUIStyleState* states[kStateCount] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                          &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    return index >= 0 && index < kStateCount ? states[index] : nullptr;
}

RectOffset* GUIStyle::GetOffset(int32_t index)
{
    RectOffset* offsets[kOffsetCount] = {&m_Border, &m_Margin, &m_Padding, &m_Overflow};
    return index >= 0 && index < kOffsetCount ? offsets[index] : nullptr;
}

// Tries the style's own font, the default font, the built-in font found earlier, and last a load
// of the built-in font. An ID whose font no longer exists falls through to the next choice, and
// null comes back only when the load fails too.
Font* GUIStyle::GetFont() const
{
    if (Font* font = PPtr<Font>::FromInstanceID(m_Font.instanceID))
        return font;
    if (s_DefaultFont != 0)
        if (Font* font = PPtr<Font>::FromInstanceID(s_DefaultFont))
            return font;
    if (s_BuiltinFont != 0)
        if (Font* font = PPtr<Font>::FromInstanceID(s_BuiltinFont))
            return font;
    if (Font* font = GetBuiltinResourceManager().GetResource<Font>("Arial.ttf"))
    {
        // Keeping the ID and not the pointer lets a destroyed font be noticed and loaded again.
        s_BuiltinFont = font->GetInstanceID();
        return font;
    }
    LogString("Couldn't load default font or font material!");
    return nullptr;
}

float GUIStyle::GetLineHeight() const
{
    const Font* font = GetFont();
    if (font == nullptr)
        return 0.0f;
    // Scales the spacing by the size ratio: a font of size 16 with spacing 18, used at size 32,
    // gives 36. A font that reports size 0 has no ratio to scale by, and its spacing is returned
    // as it is.
    if (m_FontSize != 0 && font->GetFontSize() != 0)
        return font->GetLineSpacing() * float(std::min(m_FontSize, int32_t(Font::kMaxFontSize))) /
               float(font->GetFontSize());
    return font->GetLineSpacing();
}

// Later tests override earlier ones: hover, then keyboard focus, then active, then disabled. A
// state counts only if its background texture exists, so a style that sets just a hover text
// colour keeps its normal look under the mouse.
const GUIStyleState& GUIStyle::ChooseState(const GUIState& gui, bool isHover, bool isActive, bool on,
                                           bool hasKeyboardFocus) const
{
    const GUIStyleState* state = nullptr;
    if (!on)
    {
        if (isHover && HasBackground(&m_Hover))
            state = &m_Hover;
        if (hasKeyboardFocus)
        {
            // A focused control without a focused background borrows the hover look, even when the
            // mouse is elsewhere.
            if (HasBackground(&m_Focused))
                state = &m_Focused;
            else if (HasBackground(&m_Hover))
                state = &m_Hover;
        }
        // Active shows only while the mouse is over the control; dragging off it brings back the
        // focused or normal look.
        if (isHover && isActive && HasBackground(&m_Active))
            state = &m_Active;
        if (gui.m_Enabled == 0)
            state = &m_Normal;
        // The state is still null when nothing above applied, which the test treats like a missing
        // background.
        return HasBackground(state) ? *state : m_Normal;
    }
    if (isHover && HasBackground(&m_OnHover))
        state = &m_OnHover;
    if (hasKeyboardFocus)
    {
        if (HasBackground(&m_OnFocused))
            state = &m_OnFocused;
        else if (HasBackground(&m_OnHover))
            state = &m_OnHover;
    }
    if (isHover && isActive && HasBackground(&m_OnActive))
        state = &m_OnActive;
    // A disabled control that is on keeps its "on" look. If that state has no background either,
    // the last line falls back to the plain normal state.
    if (gui.m_Enabled == 0 || !HasBackground(state))
        state = &m_OnNormal;
    return HasBackground(state) ? *state : m_Normal;
}

// The size is not clamped: padding larger than the rect gives a negative width or height, and
// callers here have to cope with that.
Rectf GUIStyle::GetContentRect(const Rectf& r) const
{
    return Rectf(r.x + float(m_Padding.left), r.y + float(m_Padding.top),
                 r.width - float(m_Padding.left) - float(m_Padding.right),
                 r.height - float(m_Padding.top) - float(m_Padding.bottom));
}

// Measuring does not choose a state, so the normal state's text colour is used whatever state
// would be drawn.
ColorRGBAf GUIStyle::MeasuringColor(const GUIState& gui) const
{
    ColorRGBAf color = gui.m_Color * gui.m_ContentColor * m_Normal.textColor;
    if (gui.m_Enabled == 0)
        color.a *= 0.5f;
    return color;
}

// Works out the wrap width, which stays 0 without word wrap. An image on the left takes its scaled
// width off first: a 200 x 40 content rect and an 80 x 80 image give scale 0.5, an image 40 wide
// and a wrap width of 160. A null result means there is no layout to measure, and callers must
// test for it.
CachedTextMesh* GUIStyle::RequestLayout(const GUIState& gui, const UTF16String& text, const Rectf& contentRect,
                                        int32_t imageID, const ColorRGBAf& color) const
{
    float wrapWidth = 0.0f;
    if (m_WordWrap)
    {
        if (m_ImagePosition == kImageOnly)
            return nullptr;
        wrapWidth = contentRect.width;
        const Texture* image = imageID != 0 ? PPtr<Texture>::FromInstanceID(imageID) : nullptr;
        // The size tests keep the divisions below from dividing by zero.
        if (m_ImagePosition == kImageLeft && image != nullptr && image->GetDataWidth() > 0 &&
            image->GetDataHeight() > 0)
        {
            const float iw = float(image->GetDataWidth());
            const float ih = float(image->GetDataHeight());
            const float scale = Clamp01(std::min(contentRect.width / iw, contentRect.height / ih));
            wrapWidth -= ScaledSize(iw, scale);
        }
    }
    return RequestLayoutWithWrap(gui, text, wrapWidth, color);
}

// The request points at the units of the given text without copying them, so the text has to
// outlive the call. A missing text module or font gives null.
CachedTextMesh* GUIStyle::RequestLayoutWithWrap(const GUIState& gui, const UTF16String& text, float wrapWidth,
                                                const ColorRGBAf& color) const
{
    ITextRendering* module = GetITextRendering();
    if (module == nullptr)
        return nullptr;
    Font* font = GetFont();
    if (font == nullptr)
        return nullptr;
    TextMeshRequest request;
    request.text = text.GetUnits();
    request.length = text.GetLength();
    request.font = font;
    request.anchor = m_Alignment;
    request.alignment = 3;
    request.richText = m_RichText;
    request.pixelCorrect = true;
    request.color = ColorRGBA32(color);
    request.fontSize = m_FontSize;
    request.wrapWidth = wrapWidth;
    request.tabSize = 16.0f;
    request.lineSpacing = 1.0f;
    request.pixelScale = gui.m_PixelsPerPoint;
    request.style = m_FontStyle;
    return module->GetTextGenerator(request);
}

// Works in two steps: the first switch scales the image and finds the size of the whole block,
// then the block is aligned in the rect and the second switch places image and text inside it. The
// block size is returned, before any alignment or offset.
Vector2f CalcContentRects(const Rectf& c, Vector2f imageSize, Vector2f textSize, int32_t imagePosition,
                          int32_t alignment, const Vector2f& contentOffset, Rectf& imageRect, Rectf& textRect)
{
    float iw = imageSize.x;
    float ih = imageSize.y;
    const float tw = textSize.x;
    const float th = textSize.y;
    float cw = 0.0f;
    float ch = 0.0f;
    // Cleared first, so that a part which is absent or has no width comes back as an empty rect.
    imageRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    textRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const bool scalable = iw > 0.0f && ih > 0.0f;
    switch (imagePosition)
    {
        case kImageLeft:
            if (scalable)
            {
                // Text keeps its full width and the image shrinks into the rest, never growing. In
                // a 100 x 20 rect with text 60 wide, a 32 x 32 image gets min(40/32, 20/32) =
                // 0.625 and becomes 20 x 20, making the block 80 wide. Text wider than the rect
                // clamps the scale to 0 and the image disappears.
                const float s = Clamp01(std::min((c.width - tw) / iw, c.height / ih));
                iw = ScaledSize(iw, s);
                ih = ScaledSize(ih, s);
            }
            cw = iw + tw;
            ch = std::max(ih, th);
            break;
        case kImageAbove:
            if (scalable)
            {
                // Here the text keeps its height: in a 100 x 50 rect with text 18 high, a 64 x 64
                // image gets 32/64 = 0.5, becomes 32 x 32 and fills the height exactly.
                const float s = Clamp01(std::min(c.width / iw, (c.height - th) / ih));
                iw = ScaledSize(iw, s);
                ih = ScaledSize(ih, s);
            }
            cw = std::max(iw, tw);
            ch = ih + th;
            break;
        case kImageOnly:
            if (scalable)
            {
                // Has no lower limit: a rect of negative size gives a negative scale, and the iw >
                // 0 test below then leaves the image rect empty.
                const float s = std::min(std::min(c.width / iw, c.height / ih), 1.0f);
                iw = ScaledSize(iw, s);
                ih = ScaledSize(ih, s);
            }
            cw = iw;
            ch = ih;
            break;
        case kTextOnly:
            cw = tw;
            ch = th;
            break;
        default:
            break;
    }
    // Rounds the corner to a whole position. For a rect at x 10, 100 wide, with a centred block of
    // 80, x is 10 + 0.5 * 20 = 20. A centred block wider than the rect makes the difference
    // negative and sticks out equally on both sides.
    const float x =
        std::floor(c.x + GetGUIAlignmentHorizontalFactor(alignment) * (c.width - cw) + contentOffset.x + 0.5f);
    const float y =
        std::floor(c.y + GetGUIAlignmentVerticalFactor(alignment) * (c.height - ch) + contentOffset.y + 0.5f);
    switch (imagePosition)
    {
        case kImageLeft:
            if (iw > 0.0f)
                imageRect = Rectf(x, y + (ch - ih) * 0.5f, iw, ih);
            // Text starts one unit after the image. That gap is not part of cw, so image and text
            // together span one unit more than the returned width.
            if (tw > 0.0f)
                textRect = Rectf(iw > 0.0f ? x + iw + 1.0f : x, y + (ch - th) * 0.5f, tw, th);
            break;
        case kImageAbove:
            // Alignment moves only the block as a whole; inside it the narrower of image and text
            // is centred over the other, rounded again to a whole position.
            if (iw > 0.0f)
                imageRect = Rectf(std::floor(x + (cw - iw) * 0.5f + 0.5f), y, iw, ih);
            if (tw > 0.0f)
                textRect = Rectf(std::floor(x + (cw - tw) * 0.5f + 0.5f), y + ih, tw, th);
            break;
        case kImageOnly:
            if (iw > 0.0f)
                imageRect = Rectf(std::floor(x + (cw - iw) * 0.5f + 0.5f), y, iw, ih);
            break;
        case kTextOnly:
            if (tw > 0.0f)
                textRect = Rectf(x, y, tw, th);
            break;
        default:
            break;
    }
    return Vector2f(cw, ch);
}

// A constraint of 0 means no limit on that side.
Vector2f GUIStyle::CalcSize(GUIState& gui, const GUIContentData& content) const
{
    return CalcSizeWithConstraints(gui, content, Vector2f(0.0f, 0.0f));
}

Vector2f GUIStyle::CalcSizeWithConstraints(GUIState& gui, const GUIContentData& content,
                                           const Vector2f& constraints) const
{
    // With both sides fixed the content cannot matter, so no text layout is requested.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);

    float tw = 0.0f, th = 0.0f;
    if (content.text.GetLength() > 0 && m_ImagePosition != kImageOnly)
    {
        // No width is known yet, so the content rect comes from an empty one and is as wide as
        // minus the padding. A word-wrapping style with padding 4 and 4 passes a wrap width of -8,
        // and the image scale in RequestLayout clamps to 0, so the image takes nothing off.
        const Rectf contentRect = GetContentRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
        if (CachedTextMesh* layout =
                RequestLayout(gui, content.text, contentRect, content.image, MeasuringColor(gui)))
        {
            tw = layout->GetBounds().width;
            th = layout->GetBounds().height;
        }
    }
    const Texture* image = content.image != 0 ? PPtr<Texture>::FromInstanceID(content.image) : nullptr;
    float iw = 0.0f, ih = 0.0f;
    if (image != nullptr && m_ImagePosition != kTextOnly)
    {
        iw = float(image->GetDataWidth());
        ih = float(image->GetDataHeight());
    }
    const float cw = constraints.x;
    const float ch = constraints.y;
    Vector2f size(0.0f, 0.0f);
    switch (m_ImagePosition)
    {
        // The limits shrink only the image, in proportion. With limits 100 x 40, text 40 wide and
        // an 80 x 80 image, height decides and the image becomes 40 x 40, total width 80. With
        // only the width limited to 100, an 80 x 40 image next to the same text becomes 60 x 30.
        case kImageLeft:
        {
            float w = iw, h = ih;
            if (iw > 0.0f)
            {
                if (ch > 0.0f && ih > ch)
                {
                    // When both limits are exceeded, the ratios tell which side has to shrink
                    // more: the width branch is taken if cw / iw is not above ch / ih.
                    if (cw > 0.0f && tw + iw > cw && ch / ih >= cw / iw)
                    {
                        w = cw - tw;
                        h = ih * w / iw;
                    }
                    else
                    {
                        w = iw * ch / ih;
                        h = ch;
                    }
                }
                else if (cw > 0.0f && tw + iw > cw)
                {
                    w = cw - tw;
                    h = ih * w / iw;
                }
            }
            size = Vector2f(tw + w, std::max(th, h));
            break;
        }
        // The text takes its height off the limit first: with limits 100 x 60 and text 20 high, an
        // 80 x 80 image becomes 40 x 40 and the total height is 60.
        case kImageAbove:
        {
            float w = iw, h = ih;
            if (ih > 0.0f)
            {
                if (ch > 0.0f && th + ih > ch)
                {
                    if (cw > 0.0f && iw > cw && ch / ih >= cw / iw)
                    {
                        w = cw;
                        h = ih * cw / iw;
                    }
                    else
                    {
                        w = iw * (ch - th) / ih;
                        h = ch - th;
                    }
                }
                else if (cw > 0.0f && iw > cw)
                {
                    w = cw;
                    h = ih * cw / iw;
                }
            }
            size = Vector2f(std::max(tw, w), th + h);
            break;
        }
        case kImageOnly: size = Vector2f(iw, ih); break;
        case kTextOnly: size = Vector2f(tw, th); break;
        default: break;
    }
    // Empty content still gets the height of one text line, so a control without text or image
    // does not collapse to its padding.
    if (m_ImagePosition != kImageOnly && image == nullptr && content.text.GetLength() == 0)
        size.y = GetLineHeight();
    size.x += float(m_Padding.left) + float(m_Padding.right);
    size.y += float(m_Padding.top) + float(m_Padding.bottom);
    // Comes after the padding, because a fixed size is the full outer size and replaces the padded
    // one.
    if (m_FixedWidth != 0.0f)
        size.x = m_FixedWidth;
    if (m_FixedHeight != 0.0f)
        size.y = m_FixedHeight;
    return size;
}

// The width matters only through word wrapping. The image counts with its full texture height,
// without the scaling that CalcContentRects applies.
float GUIStyle::CalcHeight(GUIState& gui, const GUIContentData& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    const Texture* image = content.image != 0 ? PPtr<Texture>::FromInstanceID(content.image) : nullptr;
    const float ih = image != nullptr ? float(image->GetDataHeight()) : 0.0f;
    float th = 0.0f;
    if (content.text.GetLength() > 0)
    {
        // The generous height leaves the width to limit a left-hand image in RequestLayout. For
        // width 120 with padding 10 on each side and a 50 x 50 image, the scale clamps to 1 and
        // the text wraps at 100 - 50 = 50.
        const Rectf contentRect = GetContentRect(Rectf(0.0f, 0.0f, width, 1000.0f));
        if (CachedTextMesh* layout =
                RequestLayout(gui, content.text, contentRect, content.image, MeasuringColor(gui)))
            th = layout->GetBounds().height;
    }
    float height = 0.0f;
    switch (m_ImagePosition)
    {
        case kImageLeft: height = std::max(ih, th); break;
        case kImageAbove: height = ih + th; break;
        case kImageOnly: height = ih; break;
        case kTextOnly: height = th; break;
        default: break;
    }
    return height + (float(m_Padding.top) + float(m_Padding.bottom));
}

// The smallest and largest useful width for automatic layout, padding included. A fixed width
// answers both without measuring.
void GUIStyle::CalcMinMaxWidth(GUIState& gui, const GUIContentData& content, float& minWidth,
                               float& maxWidth) const
{
    if (m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    // Leaves both results untouched, so callers should set them beforehand.
    if (GetITextRendering() == nullptr)
        return;
    float textWidth = 0.0f;
    // Wrap width 0 measures the text unwrapped, whatever the style's word wrap setting, which
    // gives the largest width.
    if (content.text.GetLength() > 0)
        if (CachedTextMesh* layout =
                RequestLayoutWithWrap(gui, content.text, 0.0f, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)))
            textWidth = layout->GetBounds().width;
    // Wrapping text may be squeezed to 32 but is not forced up to it: text 200 wide gives 32 and
    // 200, text 20 wide gives 20 and 20.
    float low = m_WordWrap ? std::min(textWidth, 32.0f) : textWidth;
    float high = textWidth;
    if (const Texture* image = content.image != 0 ? PPtr<Texture>::FromInstanceID(content.image) : nullptr)
    {
        const float g = float(image->GetDataWidth());
        // An image alone replaces the text's widths, one above the text sets a lower bound, one on
        // the left adds to both. With 32 and 200 from the text, a left image 16 wide and padding 4
        // and 4 lead to 56 and 224. A text-only style ignores the image.
        if (m_ImagePosition == kImageOnly)
            low = high = g;
        else if (m_ImagePosition == kImageAbove)
        {
            low = std::max(low, g);
            high = std::max(high, g);
        }
        else if (m_ImagePosition == kImageLeft)
        {
            low += g;
            high += g;
        }
    }
    const float padding = float(m_Padding.left) + float(m_Padding.right);
    minWidth = low + padding;
    maxWidth = high + padding;
}

// Lays the text out as measuring does and asks the text module for the place of the character
// index. Without a module or layout the result is (0, 0), which does not include the position of
// the rect.
Vector2f GUIStyle::GetCursorPixelPosition(GUIState& gui, const Rectf& position, const GUIContentData& content,
                                          int32_t cursorStringIndex) const
{
    ITextRendering* text = GetITextRendering();
    const Rectf contentRect = GetContentRect(position);
    CachedTextMesh* layout =
        text != nullptr ? RequestLayout(gui, content.text, contentRect, content.image, MeasuringColor(gui)) : nullptr;
    if (layout == nullptr)
        return Vector2f(0.0f, 0.0f);
    const float rect[4] = {contentRect.x, contentRect.y, contentRect.width, contentRect.height};
    float x = 0.0f, y = 0.0f;
    text->GetCursorPosition(*layout, rect, cursorStringIndex, x, y);
    // The same two offsets are subtracted in GetCursorStringIndex; change both together, or a
    // click and the cursor it sets no longer agree.
    return Vector2f(x + m_ContentOffset.x + m_ClipOffset.x, y + m_ContentOffset.y + m_ClipOffset.y);
}

// The inverse of GetCursorPixelPosition, over the same content rect and layout request. Without a
// layout it gives 0, the start of the text.
int32_t GUIStyle::GetCursorStringIndex(GUIState& gui, const Rectf& position, const GUIContentData& content,
                                       const Vector2f& cursorPixelPosition) const
{
    ITextRendering* text = GetITextRendering();
    const Rectf contentRect = GetContentRect(position);
    CachedTextMesh* layout =
        text != nullptr ? RequestLayout(gui, content.text, contentRect, content.image, MeasuringColor(gui)) : nullptr;
    if (layout == nullptr)
        return 0;
    const float rect[4] = {contentRect.x, contentRect.y, contentRect.width, contentRect.height};
    // Takes the offsets off the point first, as the layout knows nothing of them.
    return text->GetCursorIndex(*layout, rect, cursorPixelPosition.x - m_ContentOffset.x - m_ClipOffset.x,
                                cursorPixelPosition.y - m_ContentOffset.y - m_ClipOffset.y);
}

// Works on the plain text with the style's font, size and font style, and without requesting a
// layout. The padding comes off first: width 100 with 6 on each side leaves 88 for characters.
int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const
{
    ITextRendering* module = GetITextRendering();
    if (module == nullptr)
        return 0;
    Font* font = GetFont();
    if (font == nullptr)
        return 0;
    return module->CountCharactersInWidth(*font, text.GetUnits(), text.GetLength(), m_FontSize, m_FontStyle,
                                          width - float(m_Padding.left) - float(m_Padding.right));
}
