// The style's drawing: background, content (text and image), cursor,
// selection and composition underline, in the current GUI clip.
#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GUITextureDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Vertex/VertexFormat.h"

namespace
{
// Each pass in DrawText hands this mask to the mesh draw, so text uses only position, colour and
// the first texture coordinate set.
const uint32_t kGUITextChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
const Rectf kWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);
ShaderPropertyName s_GUIStyleColorName("_Color");
ShaderPropertyName s_GUIStyleMainTexName("_MainTex");

// Halves the alpha while the colour is still in floats, then packs it: with the GUI disabled,
// alpha 0.8 becomes 0.4. DrawContent does its own halving because it needs the text colour as
// floats.
ColorRGBA32 DisabledAware(ColorRGBAf color, const GUIState& gui)
{
    if (gui.m_Enabled == 0)
        color.a *= 0.5f;
    return ColorRGBA32(color);
}

// Stretches the built-in white texture with zero borders and tints it. Carets, selection bands and
// underlines all come through here, and it sets no clip rectangle itself.
void DrawWhiteRect(const Rectf& rect, const ColorRGBAf& color)
{
    DrawGUITexture(rect, GetBuiltinWhiteTexture(), kWholeTexture, 0, 0, 0, 0, ColorRGBA32(color),
                   GetGUIClipMaterial());
}

// Rounds both edges and takes the size from their difference, so neighbours that share an edge
// still share it after rounding. With x 10.4 and width 20.3 the edges become 10 and 31, giving
// width 21; a neighbour starting at 30.7 also lands on 31.
Rectf RoundedRect(const Rectf& position, float width, float height)
{
    const float x = std::floor(position.x + 0.5f);
    const float y = std::floor(position.y + 0.5f);
    return Rectf(x, y, std::floor(position.x + width + 0.5f) - x, std::floor(position.y + height + 0.5f) - y);
}
}

void GUIStyle::DrawBackground(GUIState& gui, const Rectf& rect, const GUIStyleState& state) const
{
    // Set before the texture test, so the visible rectangle is in force even when the state has no
    // background.
    SetGUIClipRect(gui.m_Clip.GetVisibleRect());
    Texture2D* background = GetGUIStyleStateBackground(state);
    if (background == nullptr)
        return;
    const ColorRGBA32 color = DisabledAware(gui.m_Color * gui.m_BackgroundColor, gui);
    // Overflow grows the drawn background beyond the control without changing its layout: left 4
    // and right 6 on a width of 100 move x back by 4 and give width 110.
    const Rectf outer(rect.x - float(m_Overflow.left), rect.y - float(m_Overflow.top),
                      rect.width + (float(m_Overflow.left) + float(m_Overflow.right)),
                      rect.height + (float(m_Overflow.top) + float(m_Overflow.bottom)));
    DrawGUITexture(outer, background, kWholeTexture, m_Border.left, m_Border.right, m_Border.top, m_Border.bottom,
                   color, GetGUIClipMaterial());
}

// Draws the cached mesh by moving the view matrix rather than the vertices, so one layout can be
// placed anywhere. Nothing is drawn, and no device state touched, when the material, the mesh, its
// vertices or the device is absent.
void GUIStyle::DrawText(const Rectf& textRect, CachedTextMesh& layout, const ColorRGBAf& color) const
{
    Material* material = GetGUIClipTextMaterial();
    Mesh* mesh = layout.GetMesh();
    if (material == nullptr || mesh == nullptr || mesh->GetVertexCount() == 0 || !IsGfxDevice())
        return;
    // Colour and atlas are set on the material before the pass loop, since ApplyPass is what puts
    // the material to use.
    material->SetColor(s_GUIStyleColorName.GetID(), color);
    if (Font* font = PPtr<Font>::FromInstanceID(layout.GetFontInstanceID()))
    {
        const Texture* atlas = PPtr<Texture>::FromInstanceID(font->GetTexture());
        material->SetTexture(s_GUIStyleMainTexName.GetID(), atlas, font->GetTexture());
    }
    GfxDevice& device = GetGfxDevice();
    // Both matrices are saved here and put back after the last pass, so drawing that follows does
    // not inherit the text placement.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Vector2f offset = layout.GetAnchorOffset(textRect);
    Matrix4x4f placement;
    placement.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(placement);
    const int32_t passes = material->GetPassCount();
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        // A pass that yields no channel bindings is skipped, and the remaining passes still run.
        const VertexChannelBindings* channels = material->ApplyPass(pass, GetDefaultPassContext(), 0);
        if (channels != nullptr)
            DrawMeshImmediate(*channels, *mesh, kGUITextChannels);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Measures text and image first, lets CalcContentRects place them together, then picks a clip and
// draws text before image. A missing part keeps a size of zero and takes no part in the drawing.
void GUIStyle::DrawContent(GUIState& gui, const Rectf& rect, const GUIContentData& content,
                           const GUIStyleState& state) const
{
    ColorRGBAf tint = gui.m_Color * gui.m_ContentColor;
    // Derived from the tint before the disabled halving below; deriving it afterwards would halve
    // the text alpha twice.
    ColorRGBAf textColor = state.textColor * tint;
    if (gui.m_Enabled == 0)
    {
        tint.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    const Rectf contentRect = GetContentRect(rect);
    CachedTextMesh* layout = nullptr;
    Vector2f textSize(0.0f, 0.0f);
    if (m_ImagePosition != kImageOnly && content.text.GetLength() > 0)
    {
        // The layout may come back null, in which case the text size stays zero and the text is
        // skipped further down.
        layout = RequestLayout(gui, content.text, contentRect, content.image, textColor);
        if (layout != nullptr)
            textSize = Vector2f(layout->GetBounds().width, layout->GetBounds().height);
    }
    Texture* image = content.image != 0 ? PPtr<Texture>::FromInstanceID(content.image) : nullptr;
    Vector2f imageSize(0.0f, 0.0f);
    if (image != nullptr && m_ImagePosition != kTextOnly)
        imageSize = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));

    Rectf imageRect, textRect;
    const Vector2f contentSize = CalcContentRects(contentRect, imageSize, textSize, m_ImagePosition, m_Alignment,
                                                  m_ContentOffset, imageRect, textRect);

    const Rectf& visible = gui.m_Clip.GetVisibleRect();
    bool clipped = false;
    // The narrower clip is used only when the content exceeds its rectangle in some direction:
    // content 120 wide in a rectangle 100 wide is cut, while content that fits gets the plain
    // visible rectangle.
    if (m_Clipping != 0 && (contentRect.width < contentSize.x || contentRect.height < contentSize.y))
    {
        Rectf clip(contentRect.x + m_ContentOffset.x + m_ClipOffset.x, contentRect.y + m_ContentOffset.y + m_ClipOffset.y,
                   contentRect.width, contentRect.height);
        clip.Intersect(visible);
        // An empty intersection means nothing could show. Returning before SetGUIClipRect leaves
        // the clip untouched, so there is nothing to put back.
        if (clip.width == 0.0f || clip.height == 0.0f)
            return;
        SetGUIClipRect(clip);
        clipped = true;
    }
    else
    {
        SetGUIClipRect(visible);
    }
    if (layout != nullptr && textRect.width != 0.0f)
        DrawText(textRect, *layout, textColor);
    if (image != nullptr && imageRect.width != 0.0f)
        DrawGUITexture(imageRect, image, kWholeTexture, 0, 0, 0, 0, ColorRGBA32(tint), GetGUIClipMaterial());
    // Put the visible rectangle back so later drawing is not cut to this control's content.
    if (clipped)
        SetGUIClipRect(visible);
}

void GUIStyle::Draw(GUIState& gui, const Rectf& position, const GUIContentData& content, bool isHover,
                    bool isActive, bool on, bool hasKeyboardFocus) const
{
    // A fixed size of zero means the style sets none, and the caller's size is used.
    const float width = m_FixedWidth != 0.0f ? m_FixedWidth : position.width;
    const float height = m_FixedHeight != 0.0f ? m_FixedHeight : position.height;
    const Rectf rect = RoundedRect(position, width, height);
    // Only vertical culling: rows of controls above or below the visible
    // area are skipped, anything partly visible is drawn whole.
    const Rectf& visible = gui.m_Clip.GetVisibleRect();
    if (rect.y + rect.height < visible.y || rect.y > visible.y + visible.height)
        return;
    // Hover also needs hoverAllowed, which the window code switches per window during repaint so
    // that controls covered by another window do not light up.
    const GUIStyleState& state =
        ChooseState(gui, isHover && gui.m_IDState->hoverAllowed, isActive, on, hasKeyboardFocus);
    DrawBackground(gui, rect, state);
    DrawContent(gui, rect, content, state);
}

// Works out hover, active and focus from the control ID, draws, then registers tooltips. The mouse
// must be inside both the control and the current clip to count as over it.
void GUIStyle::DrawWithControlID(GUIState& gui, const Rectf& position, const GUIContentData& content,
                                 int32_t controlID, bool on) const
{
    const InputEvent& event = gui.GetEvent();
    const ControlIDState& ids = *gui.m_IDState;
    const bool mouseInside = position.Contains(event.mousePositionX, event.mousePositionY);
    bool isHover = false;
    bool underMouse = false;
    if (mouseInside && gui.m_Clip.IsMouseInside())
    {
        gui.m_MouseOverGUI = 1;
        // While some control is hot, only that one may look hovered. With hotControl 7, control 3
        // under the mouse gets no hover look, yet underMouse still lets it show its tooltip.
        isHover = controlID == ids.hotControl || ids.hotControl == 0;
        underMouse = true;
    }
    // A hot control looks pressed only while the mouse is over it, so dragging off it drops the
    // pressed look though it stays hot.
    const bool isActive = controlID == ids.hotControl && mouseInside && gui.m_Enabled != 0;
    const bool hasKeyboardFocus =
        controlID == gui.m_KeyboardControl && gui.m_Enabled != 0 && gui.m_WindowHasFocus != 0;
    Draw(gui, position, content, isHover, isActive, on, hasKeyboardFocus);
    if (content.tooltip.GetLength() > 0)
    {
        if (controlID == ids.hotControl || underMouse)
            gui.SetMouseTooltip(content.tooltip);
        if (hasKeyboardFocus)
            gui.SetKeyboardTooltip(content.tooltip);
    }
}

void GUIStyle::DrawCursor(GUIState& gui, const Rectf& position, const GUIContentData& content, int32_t cursorIndex,
                          const ColorRGBAf& cursorColor) const
{
    if (gui.m_Enabled == 0)
        return;
    const Vector2f p = GetCursorPixelPosition(gui, position, content, cursorIndex);
    // The caret is one pixel wide and one line high. The clip offset is subtracted from the
    // position, as in the selection and composition drawing.
    DrawWhiteRect(Rectf(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y, 1.0f, GetLineHeight()),
                  cursorColor * gui.m_Color);
}

// Sets the clip for selection drawing and returns the rectangle whose left and right edges bound
// full lines. When clipped comes back true, the caller must restore the visible rectangle once it
// is done.
Rectf GUIStyle::SelectionClip(const GUIState& gui, const Rectf& rect, bool& clipped) const
{
    const Rectf& visible = gui.m_Clip.GetVisibleRect();
    SetGUIClipRect(visible);
    Rectf c = GetContentRect(rect);
    clipped = false;
    if (m_Clipping != 0)
    {
        // Cut first, then moved: the opposite order from the content's clip.
        c.Intersect(visible);
        c.x += m_ContentOffset.x + m_ClipOffset.x;
        c.y += m_ContentOffset.y + m_ClipOffset.y;
        SetGUIClipRect(c);
        clipped = true;
    }
    return c;
}

// Draws a caret when both indices are equal, otherwise a band over one or more lines. The indices
// may come in either order, since they are sorted by min and max.
void GUIStyle::DrawSelection(GUIState& gui, const Rectf& rect, const GUIContentData& content, int32_t first,
                             int32_t last, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    if (gui.m_Enabled == 0)
        return;
    bool clipped = false;
    const Rectf c = SelectionClip(gui, rect, clipped);
    const float lineHeight = GetLineHeight();
    auto positionOf = [&](int32_t index) {
        const Vector2f p = GetCursorPixelPosition(gui, rect, content, index);
        return Vector2f(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y);
    };
    if (first == last)
    {
        const Vector2f p = positionOf(first);
        float x = p.x;
        // At the end of the text a caret on or past the right edge moves in by one pixel.
        if (first == content.text.GetLength() && x >= rect.x + rect.width)
            x -= 1.0f;
        DrawWhiteRect(Rectf(x, p.y, 1.0f, lineHeight), cursorColor * gui.m_Color);
    }
    else
    {
        const ColorRGBAf color = selectionColor * gui.m_Color;
        const Vector2f p1 = positionOf(std::min(first, last));
        const Vector2f p2 = positionOf(std::max(first, last));
        // On one line a single rectangle is enough: from x 10 to x 50 it is 41 wide, the extra
        // pixel covering the end position.
        if (p1.y == p2.y)
        {
            DrawWhiteRect(Rectf(p1.x, p1.y, p2.x - p1.x + 1.0f, lineHeight), color);
        }
        else
        {
            DrawWhiteRect(Rectf(p1.x, p1.y, c.x + c.width - p1.x, lineHeight), color);
            // The whole lines in between, as one block. With line height 15, p1.y 0 and p2.y 45 it
            // starts at 15 and is 30 high; for two adjacent lines the height comes to 0.
            DrawWhiteRect(Rectf(c.x, p1.y + lineHeight, c.width, p2.y - p1.y - lineHeight), color);
            // A selection ending at the very start of a line would otherwise leave a one-pixel
            // sliver there.
            if (p2.x != c.x)
                DrawWhiteRect(Rectf(c.x, p2.y, p2.x - c.x + 1.0f, lineHeight), color);
        }
    }
    if (clipped)
        SetGUIClipRect(gui.m_Clip.GetVisibleRect());
}

void GUIStyle::DrawComposition(GUIState& gui, const Rectf& rect, const GUIContentData& content, int32_t first,
                               int32_t last, const GUIStyleState& state) const
{
    if (gui.m_Enabled == 0)
        return;
    // Without a line height (no font) there is nothing to underline, and
    // stepping by it would never end.
    const float lineHeight = GetLineHeight();
    if (!(lineHeight > 0.0f))
        return;
    bool clipped = false;
    const Rectf c = SelectionClip(gui, rect, clipped);
    const ColorRGBAf color = state.textColor * gui.m_Color * gui.m_ContentColor;
    Vector2f p1 = GetCursorPixelPosition(gui, rect, content, std::min(first, last));
    Vector2f p2 = GetCursorPixelPosition(gui, rect, content, std::max(first, last));
    p1 = Vector2f(p1.x - m_ClipOffset.x, p1.y - m_ClipOffset.y);
    p2 = Vector2f(p2.x - m_ClipOffset.x, p2.y - m_ClipOffset.y);
    // The underline is 3% of the line height but at least one pixel, and its bottom sits at 95% of
    // the line. Height 20 gives thickness 1 and drop 18; height 50 gives 1.5 and 46.
    const float thickness = std::max(lineHeight * 0.03f, 1.0f);
    const float drop = lineHeight * 0.95f - thickness;
    const float step = std::ceil(lineHeight);
    float x = p1.x;
    float y = p1.y;
    // Underlines each line before the last out to the right edge. The 0.01 slack keeps float
    // rounding from adding a line: from y 0 to 40 with step 20 it draws at 0 and 20, and the
    // statement after the loop draws at 40.
    while (double(y) < double(p2.y) - 0.01)
    {
        DrawWhiteRect(Rectf(x, y + drop, c.x + c.width - x + 1.0f, thickness), color);
        y += step;
        x = c.x;
    }
    DrawWhiteRect(Rectf(x, y + drop, p2.x - x + 1.0f, thickness), color);
    if (clipped)
        SetGUIClipRect(gui.m_Clip.GetVisibleRect());
}

void GUIStyle::DrawWithTextSelection(GUIState& gui, const Rectf& position, const GUIContentData& content,
                                     bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                     bool drawSelectionAsComposition, int32_t firstSelected, int32_t lastSelected,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    const float width = m_FixedWidth != 0.0f ? m_FixedWidth : position.width;
    const float height = m_FixedHeight != 0.0f ? m_FixedHeight : position.height;
    // Here the size is rounded on its own, not from the edges as in RoundedRect: x 10.4 with width
    // 20.3 gives width 20, not 21.
    const Rectf rect(std::floor(position.x + 0.5f), std::floor(position.y + 0.5f), std::floor(width + 0.5f),
                     std::floor(height + 0.5f));
    const GUIStyleState& state = ChooseState(gui, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(gui, rect, state);
    // Selection, caret and underline appear only with keyboard focus. They go between background
    // and content, so the text stays on top of the selection band.
    if (hasKeyboardFocus)
    {
        if (drawSelectionAsComposition)
        {
            DrawComposition(gui, rect, content, firstSelected, lastSelected, state);
            // Passing the same index twice selects the caret branch of DrawSelection, so a
            // composition shows its underline plus a caret at its end.
            DrawSelection(gui, rect, content, lastSelected, lastSelected, cursorColor, selectionColor);
        }
        else
        {
            DrawSelection(gui, rect, content, firstSelected, lastSelected, cursorColor, selectionColor);
        }
    }
    DrawContent(gui, rect, content, state);
}
