#pragma once
// UI vertex streams: a list of UIVertex records and the same vertices as
// six per-channel streams with an index list, the two forms the UI
// library's vertex helper converts between. The script calls fill the
// managed lists (UIBindings.cpp); these are the loops they run.
//
// Any thread; the functions touch only what they are given.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

namespace UI
{
// The managed UIVertex, and the canvas vertex buffer's layout.
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60, "UIVertex is 60 bytes");

// Six per-channel streams, each with its own element count.
template<class Pointer3, class PointerColor, class Pointer2, class Pointer4>
struct UIVertexStreamsT
{
    Pointer3 positions;
    PointerColor colors;
    Pointer2 uv0;
    Pointer2 uv1;
    Pointer3 normals;
    Pointer4 tangents;
    int32_t counts[6];  // positions, colours, uv0, uv1, normals, tangents
};
typedef UIVertexStreamsT<Vector3f*, ColorRGBA32*, Vector2f*, Vector4f*> UIVertexStreams;
typedef UIVertexStreamsT<const Vector3f*, const ColorRGBA32*, const Vector2f*, const Vector4f*> ConstUIVertexStreams;

// Writes count vertices' channels into the streams, which hold at least
// count elements each.
void SplitUIVertexStream(const UIVertex* vertices, int32_t count, const UIVertexStreams& streams);
// The same with the positions (x, y, z) times scale, then, when shift, (x, y)
// plus offset: the placement of text quads given in pixels on the canvas's
// units.
void SplitPlacedUIVertexStream(const UIVertex* vertices, int32_t count, const UIVertexStreams& streams, float scale,
                               float offsetX, float offsetY, bool shift);

// The number of elements every stream has (the smallest count, 0 for a
// negative one): an index is usable when it is below it.
int32_t GetUsableStreamLength(const ConstUIVertexStreams& streams);

// The position in indices of the first index outside [0, length), or -1.
int32_t FindIndexOutside(const int32_t* indices, int32_t count, int32_t length);

// Vertex j takes every channel from the stream elements at indices[j]; the
// indices must all be usable (FindIndexOutside).
void CreateUIVertexStream(const ConstUIVertexStreams& streams, const int32_t* indices, int32_t count,
                          UIVertex* vertices);
}  // namespace UI
