/*
 * Maintains the clip stack and derives from it what GUI code sees of the mouse and where its
 * geometry lands. Begin records the event's absolute mouse positions and puts the screen entry on
 * the stack; Push, Pop and SetMatrix change the stack or the matrix and then have Apply recompute
 * everything from those absolute positions, so nested clips add no rounding error to each other.
 * During a repaint Apply also loads the viewport, the projection and the clip rectangle, which is
 * one variable shared by all clip states. End hands the event its screen position back.
 */
#include "Runtime/IMGUI/GUIClipState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// The whole screen, wide enough for any window dragged off it.
const GUIClipEntry kScreenEntry = {Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f),
                                   Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f), Vector2f(10000.0f, 10000.0f),
                                   Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)};

Rectf s_GUIClipRect(0.0f, 0.0f, 0.0f, 0.0f);

// Transforms the point as (x, y, 0, 1) and divides by w, so perspective matrices work too. A w
// within 1e-7 of zero has no usable quotient and gives (0, 0).
Vector2f Project(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) > 1e-7f)
        return Vector2f(x / w, y / w);
    return Vector2f(0.0f, 0.0f);
}

Vector2f MousePosition(const InputEvent& event)
{
    return Vector2f(event.mousePositionX, event.mousePositionY);
}

void SetMousePosition(InputEvent& event, const Vector2f& p)
{
    event.mousePositionX = p.x;
    event.mousePositionY = p.y;
}

void SetDelta(InputEvent& event, const Vector2f& d)
{
    event.deltaX = d.x;
    event.deltaY = d.y;
}
}

// The scale is held by reference, so the float passed in must outlive this object.
GUIClipState::GUIClipState(const float& pixelsPerPoint)
    : m_Stack(kMemUtility), m_AbsoluteMousePosition(0.0f, 0.0f), m_PreviousMousePosition(0.0f, 0.0f),
      m_VisibleRect(0.0f, 0.0f, 0.0f, 0.0f), m_MouseInside(0), m_PixelsPerPoint(pixelsPerPoint)
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
}

Vector2f GUIClipState::Unclip(const Vector2f& position) const
{
    if (m_Stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipEntry& top = m_Stack.back();
    const Vector2f p = Project(m_InverseMatrix, position);
    // On the screen entry the two offsets cancel: x 50 gives 50 + 10000 - 10000 = 50. In a clip at
    // x 100 with scroll offset -20, x 130 gives 130 - 100 + 20 = 50.
    return Vector2f(p.x - top.physicalRect.x - top.scrollOffset.x, p.y - top.physicalRect.y - top.scrollOffset.y);
}

void GUIClipState::Apply(InputEvent& event)
{
    if (m_Stack.empty())
        return;
    const GUIClipEntry& top = m_Stack.back();
    SetMousePosition(event, Unclip(m_AbsoluteMousePosition));
    // Physical rectangles are stored in the space before the GUI matrix, so the mouse has to go
    // through the inverse before it is compared with one.
    const Vector2f inner = Project(m_InverseMatrix, m_AbsoluteMousePosition);
    m_MouseInside = top.physicalRect.Contains(inner.x, inner.y) ? ~0 : 0;
    // A wheel event carries the wheel's movement in its delta; writing the mouse movement there
    // would lose it.
    if (event.type != InputEvent::kScrollWheel)
    {
        // Both positions go through the same clip and matrix, so the delta is scaled like the
        // position: under a GUI matrix scaling by 2, a move of 10 on screen becomes 5.
        const Vector2f previous = Unclip(m_PreviousMousePosition);
        SetDelta(event, Vector2f(event.mousePositionX - previous.x, event.mousePositionY - previous.y));
    }
    // The physical rectangle seen from inside the clip: with scroll offset -20 the visible part
    // starts at 20.
    m_VisibleRect = Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.physicalRect.width, top.physicalRect.height);
    if (event.type == InputEvent::kRepaint)
        LoadRepaintMatrices(top);
}

void GUIClipState::LoadRepaintMatrices(const GUIClipEntry& top)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    float width = 0.0f;
    float height = 0.0f;
    // An active render texture sets the size, otherwise the screen does; with neither, both sizes
    // stay 0.
    const RenderTexture* target = RenderTexture::GetActive();
    if (target != nullptr)
    {
        width = float(target->GetWidth());
        height = float(target->GetHeight());
    }
    else if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        width = float(screen->GetWidth());
        height = float(screen->GetHeight());
    }
    device.SetViewport(RectInt(0, 0, int32_t(width), int32_t(height)));
    // Both sizes are divisors below.
    if (width <= 0.0f || height <= 0.0f)
        return;

    // The share of the target the clip covers: a clip 200 wide on a target of 800 gives 0.25.
    const Vector3f s(std::max(top.physicalRect.width, 0.0f) / width, std::max(top.physicalRect.height, 0.0f) / height,
                     1.0f);
    const Vector2f c = Project(m_Matrix, Vector2f(top.physicalRect.x - top.renderOffset.x,
                                                  top.physicalRect.y - top.renderOffset.y));
    Matrix4x4f placed;
    placed.SetTranslate(Vector3f(s.x * c.x, s.y * c.y, 0.0f));
    placed.Scale(s);
    // Points are column vectors, so the right-hand factor acts first: geometry goes through the
    // GUI matrix, then is scaled and moved to the clip's place.
    const Matrix4x4f m = placed * m_Matrix;

    const Vector2f o = Project(m_Matrix, Vector2f(-top.scrollOffset.x, -top.scrollOffset.y));
    // A scale of 0 counts as 1, as it divides the extents below: 800 wide at scale 2 spans 400
    // units.
    const float ppp = m_PixelsPerPoint != 0.0f ? m_PixelsPerPoint : 1.0f;
    const float left = s.x * o.x;
    const float topEdge = s.y * o.y;
    const float right = left + top.physicalRect.width / ppp;
    const float bottom = topEdge + top.physicalRect.height / ppp;
    Matrix4x4f ortho;
    // GUI y grows downwards, so bottom is the larger value and the projection puts small y at the
    // top.
    ortho.SetOrtho(left, right, bottom, topEdge, -1.0f, 100.0f);
    Matrix4x4f projection = ortho * m;
    ApplyHalfTexelOffset(false, projection, target == nullptr);
    device.SetProjectionMatrix(projection);
    // The projection already holds the whole transform; a view matrix left over from earlier
    // drawing would be applied on top of it.
    device.SetViewMatrix(Matrix4x4f::identity());
    SetGUIClipRect(m_VisibleRect);
}

void GUIClipState::Begin(InputEvent& event)
{
    m_AbsoluteMousePosition = MousePosition(event);
    // The event has only its position and delta, so the earlier position is worked out: x 100 with
    // delta 4 came from 96.
    m_PreviousMousePosition = Vector2f(event.mousePositionX - event.deltaX, event.mousePositionY - event.deltaY);
    // Both matrices are reset before Apply, which reads the inverse to place the mouse.
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Stack.clear();
    m_Stack.push_back(kScreenEntry);
    Apply(event);
}

void GUIClipState::End(InputEvent& event)
{
    if (event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (m_Stack.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        if (m_Stack.size() > 1)
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    // Takes off a single entry; after an imbalance the rest stays until Begin or Clear empties the
    // stack.
    if (!m_Stack.empty())
        m_Stack.resize_uninitialized(m_Stack.size() - 1);
    SetMousePosition(event, m_AbsoluteMousePosition);
    // Begin computed the previous position as position minus delta, so this difference restores
    // the delta the event came with, for wheel events too.
    SetDelta(event, Vector2f(m_AbsoluteMousePosition.x - m_PreviousMousePosition.x,
                             m_AbsoluteMousePosition.y - m_PreviousMousePosition.y));
}

void GUIClipState::Push(InputEvent& event, const Rectf& r, Vector2f& scrollOffset, const Vector2f& renderOffset)
{
    if (m_Stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry parent = m_Stack.back();
    const Rectf& pr = parent.physicalRect;
    // From the parent's coordinates to those of the physical rectangles.
    float x0 = r.x + pr.x + parent.scrollOffset.x;
    if (x0 < pr.x)
    {
        // The edge is cut but the content must not shift. With the parent at 100 and r.x -30, x0
        // is 70: it becomes 100 and the scroll offset takes -30, so the clip's left edge reads as
        // 30 inside it. The caller gets the changed offset back through the reference.
        scrollOffset.x += x0 - pr.x;
        x0 = pr.x;
    }
    float y0 = r.y + pr.y + parent.scrollOffset.y;
    if (y0 < pr.y)
    {
        scrollOffset.y += y0 - pr.y;
        y0 = pr.y;
    }
    // The far edge is cut to the parent but kept from falling below the near one. With a parent
    // from 100 to 300 and a rectangle at 250, 50 wide, x0 is 350 and the cut edge 300, so x1
    // becomes 350 and the width 0, not negative.
    const float x1 = std::max(std::min(pr.x + r.x + r.width + parent.scrollOffset.x, pr.x + pr.width), x0);
    const float y1 = std::max(std::min(pr.y + r.y + r.height + parent.scrollOffset.y, pr.y + pr.height), y0);

    GUIClipEntry entry;
    entry.physicalRect = Rectf(x0, y0, x1 - x0, y1 - y0);
    entry.screenRect = r;
    entry.scrollOffset = scrollOffset;
    // The screen entry starts this sum at 0, although its own scroll offset is 10000, so only
    // pushed clips count.
    entry.globalScrollOffset = Vector2f(parent.globalScrollOffset.x + scrollOffset.x,
                                        parent.globalScrollOffset.y + scrollOffset.y);
    entry.renderOffset = Vector2f(parent.renderOffset.x + renderOffset.x, parent.renderOffset.y + renderOffset.y);
    m_Stack.push_back(entry);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    // The bottom entry is the screen's, which Pop must leave for End to take off.
    if (m_Stack.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.resize_uninitialized(m_Stack.size() - 1);
    Apply(event);
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // Inverted into a local first, so a refused matrix leaves the old matrix and its inverse as a
    // matching pair.
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    // The mouse position already in the event was computed with the old matrix.
    if (!m_Stack.empty())
        Apply(event);
}

void GUIClipState::Clear()
{
    m_Stack.clear();
}

void SetGUIClipRect(const Rectf& rect)
{
    // Stored even without a device, so GetGUIClipRect answers the last rectangle set.
    s_GUIClipRect = rect;
    const float infinity = std::numeric_limits<float>::infinity();
    Matrix4x4f c;
    c.SetIdentity();
    // The clip texture is 16 texels wide with a border of one, so the inner part runs from 1/16 =
    // 0.0625 and is 14/16 = 0.875 long. For x 20 and width 140 the scale is 0.00625 and the offset
    // 0.0625 - 0.125 = -0.0625: x 20 maps to 0.0625 and x 160 to 0.9375, while anything beyond
    // falls on the transparent border.
    c.Get(0, 0) = rect.width > 0.0f ? 0.875f / rect.width : infinity;
    c.Get(1, 1) = rect.height > 0.0f ? 0.875f / rect.height : infinity;
    c.Get(0, 3) = 0.0625f - rect.x * c.Get(0, 0);
    c.Get(1, 3) = 0.0625f - rect.y * c.Get(1, 1);
    c.Get(2, 2) = 0.0f;
    c.Get(2, 3) = 1.0f;
    c.Get(3, 3) = 1.0f;
    if (IsGfxDevice())
        GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClip, c);
}

const Rectf& GetGUIClipRect()
{
    return s_GUIClipRect;
}
