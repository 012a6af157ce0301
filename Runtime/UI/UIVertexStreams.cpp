#include "Runtime/UI/UIVertexStreams.h"

#include <algorithm>

namespace UI
{
namespace
{
// Positions as stored, or times scale and then (x, y) plus offset when
// shift (in that order: the products are rounded before the sums).
struct KeepPosition
{
    Vector3f operator()(const Vector3f& p) const { return p; }
};
struct PlacePosition
{
    float scale, offsetX, offsetY;
    bool shift;
    Vector3f operator()(const Vector3f& p) const
    {
        Vector3f placed(p.x * scale, p.y * scale, p.z * scale);
        if (shift)
        {
            placed.x += offsetX;
            placed.y += offsetY;
        }
        return placed;
    }
};

template<class Position>
void SplitRecords(const UIVertex* vertices, int32_t count, const UIVertexStreams& streams, const Position& position)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const UIVertex& v = vertices[i];
        streams.positions[i] = position(v.position);
        streams.colors[i] = v.color;
        streams.uv0[i] = v.uv0;
        streams.uv1[i] = v.uv1;
        streams.normals[i] = v.normal;
        streams.tangents[i] = v.tangent;
    }
}
}

void SplitUIVertexStream(const UIVertex* vertices, int32_t count, const UIVertexStreams& streams)
{
    SplitRecords(vertices, count, streams, KeepPosition());
}

void SplitPlacedUIVertexStream(const UIVertex* vertices, int32_t count, const UIVertexStreams& streams, float scale,
                               float offsetX, float offsetY, bool shift)
{
    SplitRecords(vertices, count, streams, PlacePosition{scale, offsetX, offsetY, shift});
}

int32_t GetUsableStreamLength(const ConstUIVertexStreams& streams)
{
    int32_t length = streams.counts[0];
    for (int32_t count : streams.counts)
        length = std::min(length, count);
    return std::max(length, 0);
}

int32_t FindIndexOutside(const int32_t* indices, int32_t count, int32_t length)
{
    for (int32_t j = 0; j < count; ++j)
        if (indices[j] < 0 || indices[j] >= length)
            return j;
    return -1;
}

void CreateUIVertexStream(const ConstUIVertexStreams& streams, const int32_t* indices, int32_t count,
                          UIVertex* vertices)
{
    for (int32_t j = 0; j < count; ++j)
    {
        const int32_t i = indices[j];
        UIVertex& v = vertices[j];
        v.position = streams.positions[i];
        v.normal = streams.normals[i];
        v.color = streams.colors[i];
        v.uv0 = streams.uv0[i];
        v.uv1 = streams.uv1[i];
        v.tangent = streams.tangents[i];
    }
}
}  // namespace UI
