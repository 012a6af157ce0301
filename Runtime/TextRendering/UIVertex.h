#pragma once
// The text layout's output records, shared with managed code byte for byte:
// a vertex (60 bytes), a character's caret (12) and a line (12).

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;

    // Position at the origin, normal (0, 0, -1), white, tangent (1, 0, 0, -1).
    static UIVertex Default()
    {
        UIVertex vertex;
        vertex.position = Vector3f(0.0f, 0.0f, 0.0f);
        vertex.normal = Vector3f(0.0f, 0.0f, -1.0f);
        vertex.color = ColorRGBA32(255, 255, 255, 255);
        vertex.uv0 = Vector2f(0.0f, 0.0f);
        vertex.uv1 = Vector2f(0.0f, 0.0f);
        vertex.tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
        return vertex;
    }
};
static_assert(sizeof(UIVertex) == 60, "UIVertex is shared with managed code");

struct UICharInfo
{
    // The caret before the character; y is the top of its line.
    Vector2f cursorPos;
    // How far the character moved the cursor (0 for a line end).
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12, "UICharInfo is shared with managed code");

struct UILineInfo
{
    int32_t startCharIdx;
    // The line height truncated towards zero.
    int32_t height;
    float topY;
};
static_assert(sizeof(UILineInfo) == 12, "UILineInfo is shared with managed code");
