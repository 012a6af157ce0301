#pragma once
// The clip stack of one display's GUI: nested rectangles (the whole screen,
// then GUI windows) with their scroll and render offsets, plus the GUI
// matrix scripts may set. It rewrites the current event's mouse position
// into the innermost clip's coordinates as clips are pushed and popped,
// knows whether the mouse lies inside that clip, and during a repaint loads
// the projection that takes GUI geometry to the screen and the rectangle
// outside of which the GUI shaders make pixels transparent.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class InputEvent;
class Material;
class Texture2D;

struct GUIClipEntry
{
    Rectf physicalRect;          // screen GUI coordinates, cut to the parent
    Rectf screenRect;            // as the caller gave it
    Vector2f scrollOffset;
    Vector2f globalScrollOffset; // sum of scroll offsets from the bottom
    Vector2f renderOffset;       // summed render offsets
};

class GUIClipState
{
public:
    // pixelsPerPoint: the owning GUI state's, read at every repaint.
    explicit GUIClipState(const float& pixelsPerPoint);

    // Start of a GUI call: the whole-screen entry alone, identity matrix.
    void Begin(InputEvent& event);
    // End of a GUI call, with the balance check (skipped for ignored and
    // used events); restores the event's screen mouse position.
    void End(InputEvent& event);
    // Enters a clip; scrollOffset takes the overhang of a rectangle that
    // starts before its parent.
    void Push(InputEvent& event, const Rectf& screenRect, Vector2f& scrollOffset, const Vector2f& renderOffset);
    void Pop(InputEvent& event);
    // A matrix without inverse is refused (logged); the old one stays.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    // Empties the stack without checks (after an exception in a GUI call).
    void Clear();
    // A screen position in the innermost clip's coordinates; (0, 0) on an
    // empty stack.
    Vector2f Unclip(const Vector2f& position) const;

    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInside() const { return m_MouseInside != 0; }
    int32_t GetCount() const { return int32_t(m_Stack.size()); }
    const GUIClipEntry& GetTop() const { return m_Stack.back(); }

private:
    void Apply(InputEvent& event);
    void LoadRepaintMatrices(const GUIClipEntry& top);

    dynamic_array<GUIClipEntry> m_Stack;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_PreviousMousePosition;
    Rectf m_VisibleRect;
    int32_t m_MouseInside;
    const float& m_PixelsPerPoint;
};

// The rectangle outside of which GUI shaders clip, in the coordinates of
// the current clip; written into the device's "_GUIClipTextureMatrix" as
// the map of rect onto the clip texture's inner texels.
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();

// The GUI drawing resources, made on first use and kept for the process:
// the 16 x 16 "TavixGUIClip" texture (a transparent one-texel border, set as
// the global "_GUIClipTexture") and the blit, clip and clip-text materials
// of the built-in GUI shaders (null, logged, when a shader is missing).
Texture2D* EnsureGUIClipTexture();
Material* GetGUIBlitMaterial();
Material* GetGUIClipMaterial();
Material* GetGUIClipTextMaterial();
// Destroys the four (engine shut-down; tests).
void ReleaseGUIDrawingResources();
// Makes given materials the GUI's (a host with materials of its own, tests
// without the built-in resources); null leaves a material to be made from
// its built-in shader.
void SetGUIDrawingMaterials(Material* blit, Material* clip, Material* clipText);
