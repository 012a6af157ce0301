#pragma once
// How canvases reach the screen (CanvasManager's draw and emit entry points
// are in CanvasDrawing.cpp): overlay canvases are drawn per display after
// that display's cameras; camera and world canvases become intermediate
// renderers, one per batch, which the cameras sort and draw with the scene.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

namespace UI
{
class Canvas;

// The sort key an emitted renderer carries: the sorting layer value +
// 32768 in the upper 16 bits, the sorting order + 32768 in the lower.
uint32_t ComputeCanvasSortKey(int32_t sortingLayerValue, int32_t sortingOrder);

// The projection an overlay canvas draws with: pixels of the screen (origin
// lower left, depth -1000..1000) times the root canvas's local-to-world.
Matrix4x4f GetOverlayProjection(const Canvas& canvas, float screenWidth, float screenHeight);
}  // namespace UI
