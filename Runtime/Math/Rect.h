#pragma once
// Axis-aligned rectangle (x, y of the lower-left corner, width, height).
// Pure value type: any thread.

#include "Runtime/Math/Vector2.h"

template<class T>
struct RectT
{
    T x = 0;
    T y = 0;
    T width = 0;
    T height = 0;

    constexpr RectT() = default;
    constexpr RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    T GetXMax() const { return x + width; }
    T GetYMax() const { return y + height; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }

    // Inside when x <= px < x + width and y <= py < y + height.
    bool Contains(T px, T py) const { return px >= x && px < x + width && py >= y && py < y + height; }

    // Replaces this rectangle by its intersection with r; a negative width
    // or height becomes 0.
    void Intersect(const RectT& r)
    {
        const T x0 = x > r.x ? x : r.x;
        const T y0 = y > r.y ? y : r.y;
        const T x1 = GetXMax() < r.GetXMax() ? GetXMax() : r.GetXMax();
        const T y1 = GetYMax() < r.GetYMax() ? GetYMax() : r.GetYMax();
        x = x0;
        y = y0;
        width = x1 - x0 > 0 ? x1 - x0 : 0;
        height = y1 - y0 > 0 ? y1 - y0 : 0;
    }

    bool operator==(const RectT& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const RectT& r) const { return !(*this == r); }
};

using Rectf = RectT<float>;
using RectInt = RectT<int>;
